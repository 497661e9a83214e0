extends Node3D
## Shows a [TessmarkWorld] and lets bodies collide with it.
##
## Owns the world, keeps one [MeshInstance3D] and one [StaticBody3D] per mesh
## region, and every frame rebuilds the regions that changed on worker threads,
## swapping in the finished meshes within [member frame_budget_ms]. Cells are in
## the node's local space: one cell is one unit, cell (x, y, z) spans
## (x, y, z) to (x + 1, y + 1, z + 1).

## Emitted when regions got new meshes this frame.
signal regions_rebuilt(regions: PackedInt32Array)

## Reach of the pickaxe and the construction gun, in cells (fixed by the world).
const PICKAXE_REACH := 2.0
const GUN_REACH := 6.0

## Seed of the generated world.
@export var world_seed: int = 1234
## Number of ore veins the generator paints.
@export_range(0, 400) var ore_factor: int = 40
## Whether the generated world has lava sources.
@export var include_lava: bool = true
## Generate a world from the settings above when the node enters the tree.
@export var generate_on_ready: bool = true
## The team whose collision is built: its own gate is left open.
@export_range(0, 2) var player_team: int = 1:
	set = set_player_team
## Time each frame may spend swapping in finished meshes, in milliseconds.
@export_range(0.5, 33.0, 0.5) var frame_budget_ms: float = 4.0
## Colour faces by their block (colour times shade); off gives the shade alone,
## for a material of your own that textures faces by their texture id.
@export var tint_with_block_colors: bool = true
## Material of the region meshes; a vertex-colour material when empty.
@export var terrain_material: Material

## The voxel world shown by this node.
var world: TessmarkWorld = TessmarkWorld.new()

var _meshes: Array[MeshInstance3D] = []
var _shapes: Array[CollisionShape3D] = []
# Per region, the newest job started and the job whose meshes are shown (0: none).
var _latest_job: PackedInt64Array = PackedInt64Array()
var _shown_job: PackedInt64Array = PackedInt64Array()
var _jobs_running: int = 0


func _ready() -> void:
	if terrain_material == null:
		terrain_material = _vertex_color_material()
	_latest_job.resize(TessmarkBlocks.REGION_COUNT)
	_shown_job.resize(TessmarkBlocks.REGION_COUNT)
	for region in TessmarkBlocks.REGION_COUNT:
		_add_region_nodes(region)
	if generate_on_ready:
		generate()


func _process(_delta: float) -> void:
	update_meshes()


## Replaces the world with a freshly generated one from the exported settings.
func generate() -> void:
	world.generate_cave_map(include_lava, ore_factor, world_seed)


## Replaces the world with [param blocks] (262 144 block ids, as
## [method TessmarkWorld.load_blocks] takes them); false if the size is wrong.
func load_blocks(blocks: PackedByteArray) -> bool:
	return world.load_blocks(blocks)


## Starts mesh jobs for changed regions and swaps in finished meshes within the
## frame budget. Called every frame; call it yourself to advance without frames.
func update_meshes() -> void:
	for region in world.take_dirty_regions():
		_start_job(region)
	_take_finished_jobs()


## Rebuilds every region, for example after the collision team changed.
func rebuild_all() -> void:
	for region in TessmarkBlocks.REGION_COUNT:
		_start_job(region)


## Whether every region shows the meshes of its newest job.
func is_up_to_date() -> bool:
	return _jobs_running == 0 and _shown_job == _latest_job


## The job id of the meshes [param region] shows, 0 before its first mesh.
func shown_job(region: int) -> int:
	return _shown_job[region]


## The [MeshInstance3D] of [param region].
func region_mesh(region: int) -> MeshInstance3D:
	return _meshes[region]


func set_player_team(team: int) -> void:
	if team == player_team:
		return
	player_team = team
	if is_inside_tree():
		rebuild_all()


## The cell under [param screen_point] as [method TessmarkWorld.raycast] reports it:
## "hit" (the cell) and "place" (the empty cell in front of it), or empty.
func cell_under_screen_point(camera: Camera3D, screen_point: Vector2,
		max_distance: float = 96.0) -> Dictionary:
	var ray := _local_ray(camera, screen_point)
	return world.raycast(ray[0], ray[1], max_distance)


## Digs the block under [param screen_point] with the pickaxe, from the camera.
## The player's amounts are read, not changed: add the reported "ore", "cash"
## and "weight" yourself.
func dig_at_screen_point(camera: Camera3D, screen_point: Vector2, player_ore: int,
		player_ore_max: int, player_weight: int, player_weight_max: int,
		mine_lava: bool = false) -> Dictionary:
	var ray := _local_ray(camera, screen_point)
	return world.use_pickaxe(ray[0], ray[1], mine_lava, player_ore, player_ore_max,
			player_weight, player_weight_max)


## Builds [param block_type] in front of the block under [param screen_point]
## with the construction gun, for [member player_team]. Subtract the reported
## "cost" from the player's ore when "changed" is true.
func build_at_screen_point(camera: Camera3D, screen_point: Vector2, block_type: int,
		player_ore: int, player_ore_max: int, sandbox: bool = false) -> Dictionary:
	var ray := _local_ray(camera, screen_point)
	return world.use_construction_gun(ray[0], ray[1], block_type, player_team, player_ore,
			player_ore_max, sandbox)


## The centre of [param cell] in global space.
func cell_center(cell: Vector3) -> Vector3:
	return to_global(cell + Vector3(0.5, 0.5, 0.5))


## Where a bot standing on the cell [param support] is, as the bot searches of
## [TessmarkWorld] take and return its position: the horizontal centre of the
## cell, 0.95 above its top.
static func bot_point(support: Vector3i) -> Vector3:
	return Vector3(support) + Vector3(0.5, 1.95, 0.5)


## The cell a bot at [param point] stands on, by the bot searches' rule.
static func bot_support(point: Vector3) -> Vector3i:
	return Vector3i(floori(point.x), floori(point.y - 0.96), floori(point.z))


## An [ArrayMesh] of a mesh dictionary of [TessmarkWorld], or null when it has
## no faces. With [param tint], vertex colours are block colour times shade.
static func build_render_mesh(mesh: Dictionary, material: Material, tint: bool) -> ArrayMesh:
	var vertices: PackedVector3Array = mesh["vertices"]
	if vertices.is_empty():
		return null
	var shades: PackedColorArray = mesh["shade_colors"]
	var colors := shades
	if tint:
		colors = mesh["colors"]
		for i in colors.size():
			colors[i] *= shades[i]
	var arrays: Array = []
	arrays.resize(Mesh.ARRAY_MAX)
	arrays[Mesh.ARRAY_VERTEX] = vertices
	arrays[Mesh.ARRAY_NORMAL] = mesh["normals"]
	arrays[Mesh.ARRAY_TEX_UV] = mesh["uvs"]
	arrays[Mesh.ARRAY_COLOR] = colors
	arrays[Mesh.ARRAY_INDEX] = mesh["indices"]
	var array_mesh := ArrayMesh.new()
	array_mesh.add_surface_from_arrays(Mesh.PRIMITIVE_TRIANGLES, arrays)
	array_mesh.surface_set_material(0, material)
	return array_mesh


## A trimesh collision shape of a mesh dictionary of [TessmarkWorld], or null
## when it has no faces.
static func build_collision_shape(mesh: Dictionary) -> ConcavePolygonShape3D:
	var vertices: PackedVector3Array = mesh["vertices"]
	var indices: PackedInt32Array = mesh["indices"]
	if indices.is_empty():
		return null
	var faces := PackedVector3Array()
	faces.resize(indices.size())
	for i in indices.size():
		faces[i] = vertices[indices[i]]
	var shape := ConcavePolygonShape3D.new()
	shape.set_faces(faces)
	return shape


func _start_job(region: int) -> void:
	var job_id: int = world.start_region_mesh_job(region, player_team)
	if job_id > 0:
		_latest_job[region] = job_id
		_jobs_running += 1


func _take_finished_jobs() -> void:
	var deadline := Time.get_ticks_usec() + int(frame_budget_ms * 1000.0)
	var rebuilt := PackedInt32Array()
	while _jobs_running > 0 and Time.get_ticks_usec() < deadline:
		var result: Dictionary = world.take_region_mesh_job_result()
		if result.is_empty():
			break
		_jobs_running -= 1
		var region: int = result["region"]
		var job_id: int = result["job_id"]
		# Jobs finish in any order: an older job's meshes never replace newer ones.
		if job_id < _latest_job[region]:
			continue
		_meshes[region].mesh = build_render_mesh(result["render"], terrain_material,
				tint_with_block_colors)
		_shapes[region].shape = build_collision_shape(result["collision"])
		_shown_job[region] = job_id
		rebuilt.append(region)
	if not rebuilt.is_empty():
		regions_rebuilt.emit(rebuilt)


func _add_region_nodes(region: int) -> void:
	var mesh_instance := MeshInstance3D.new()
	mesh_instance.name = "RegionMesh%d" % region
	add_child(mesh_instance)
	_meshes.append(mesh_instance)
	var body := StaticBody3D.new()
	body.name = "RegionBody%d" % region
	add_child(body)
	var shape := CollisionShape3D.new()
	body.add_child(shape)
	_shapes.append(shape)


# Origin and direction of the camera ray through a screen point, in local space.
func _local_ray(camera: Camera3D, screen_point: Vector2) -> Array[Vector3]:
	var origin := to_local(camera.project_ray_origin(screen_point))
	var direction := global_transform.basis.inverse() * camera.project_ray_normal(screen_point)
	return [origin, direction]


static func _vertex_color_material() -> StandardMaterial3D:
	var material := StandardMaterial3D.new()
	material.vertex_color_use_as_albedo = true
	# The world's shade colours already light each face by its direction.
	material.shading_mode = BaseMaterial3D.SHADING_MODE_UNSHADED
	return material
