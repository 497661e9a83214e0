@tool
class_name TessmarkTerrain
extends Node3D
## Shows a [TessmarkWorld] and lets bodies of either team collide with it.
##
## Owns the world ([member world]) and keeps one [MeshInstance3D] per mesh
## region and, for each team whose collision it builds, a [StaticBody3D] on
## that team's physics layers with one [CollisionShape3D] per region. Every
## frame it starts a mesh job for each changed region (at most one per region
## at a time: a region that changes while its job runs gets a new job once
## that job's result arrives) and turns finished jobs into meshes and shapes,
## one step at a time, stopping before a step would overrun
## [member frame_budget_ms]. Cells are in the node's local space: one cell is
## one unit, cell (x, y, z) spans (x, y, z) to (x + 1, y + 1, z + 1).
##
## The region meshes hand their material the block colour as [code]COLOR[/code],
## the face's shade in [code]CUSTOM0.r[/code] and its texture id in
## [code]CUSTOM1[/code]; [code]tessmark_terrain.gdshaderinc[/code] reads them for
## a shader of your own. In the editor the node shows the world its settings
## generate and regenerates it when they change; collision is built only in
## the running game.

## Emitted when regions got new render meshes this frame (their collision
## follows within the next steps).
signal regions_rebuilt(regions: PackedInt32Array)

## Which teams' collision the node builds.
enum CollisionTeams {
	PLAYER_TEAM, ## The team of [member player_team] (none for team 0).
	TEAM_1, ## Team 1: its gates are open.
	TEAM_2, ## Team 2: its gates are open.
	BOTH_TEAMS, ## Each team on its own physics layers.
	NONE, ## No collision at all.
}

## Reach of the pickaxe and the construction gun, in cells (fixed by the world).
const PICKAXE_REACH := 2.0
const GUN_REACH := 6.0
## The material of the region meshes when [member terrain_material] is empty.
const DEFAULT_MATERIAL := preload("res://addons/tessmark/tessmark_terrain_material.tres")
## Formats of the region meshes' custom arrays: shades as floats (kept above
## 1.0), texture ids as bytes.
const RENDER_MESH_FLAGS := (Mesh.ARRAY_CUSTOM_RGBA_FLOAT << Mesh.ARRAY_FORMAT_CUSTOM0_SHIFT) \
		| (Mesh.ARRAY_CUSTOM_RGBA8_UNORM << Mesh.ARRAY_FORMAT_CUSTOM1_SHIFT)
## The teams of the game.
const TEAMS: Array[int] = [1, 2]

## In the editor, how long the world settings must rest before the preview
## is generated again, so that typing a seed does not regenerate per key.
const EDIT_SETTLE_MSEC := 400
# How fast the learnt step costs follow new measurements.
const COST_LEARNING_RATE := 0.25
# Steps are costed per element plus this many elements, for their fixed part.
const STEP_BASE_ELEMENTS := 256.0

@export_group("World")
## Seed of the generated world.
@export var world_seed: int = 1234:
	set = set_world_seed
## Number of ore veins the generator paints.
@export_range(0, 400) var ore_factor: int = 40:
	set = set_ore_factor
## Whether the generated world has lava sources.
@export var include_lava: bool = true:
	set = set_include_lava
## Generate a world from the settings above when the node enters the tree
## (in the editor too, as a preview).
@export var generate_on_ready: bool = true

@export_group("Teams and collision")
## The local player's team: the construction gun builds for it, and its
## collision is built when [member collision_teams] is [code]PLAYER_TEAM[/code].
@export_range(0, 2) var player_team: int = 1:
	set = set_player_team
## Whose collision is built. Changing it rebuilds collision only.
@export var collision_teams: CollisionTeams = CollisionTeams.PLAYER_TEAM:
	set = set_collision_teams
## Physics layers of team 1's collision; a team 1 body's mask includes them.
@export_flags_3d_physics var team1_collision_layer: int = 1:
	set = set_team1_collision_layer
## Physics layers of team 2's collision.
@export_flags_3d_physics var team2_collision_layer: int = 2:
	set = set_team2_collision_layer

@export_group("Meshes")
## Main-thread time each frame may spend turning finished jobs into meshes
## and shapes, in milliseconds.
@export_range(0.25, 33.0, 0.25) var frame_budget_ms: float = 2.0
## Material of the region meshes; the addon's terrain material when empty.
@export var terrain_material: Material:
	set = set_terrain_material

## The voxel world shown by this node. It cannot be replaced: change its
## blocks instead ([method generate], [method load_blocks] or its own methods).
var world: TessmarkWorld:
	get:
		return _world
	set(_value):
		push_error("TessmarkTerrain.world cannot be replaced; change its blocks instead.")

var _world := TessmarkWorld.new()
var _mesh_instances: Array[MeshInstance3D] = []
var _array_meshes: Array[ArrayMesh] = []
# Per team (index team - 1): its body and its shape nodes, one per region.
var _bodies: Array[StaticBody3D] = []
var _shape_nodes: Array[Array] = [[], []]
# Teams whose collision exists or is being built.
var _collision_built: Array[bool] = [false, false]

# Per region: the job in flight (0: none) and the team of its collision, whether
# the region changed while it ran, and the job whose meshes are shown (0: none).
var _job_in_flight := PackedInt64Array()
var _job_team := PackedInt32Array()
var _changed_during_job := PackedByteArray()
var _shown_job := PackedInt64Array()
var _jobs_in_flight: int = 0
# The result being turned into meshes, a step per call; let go once done.
var _taken: Dictionary = {}
var _taken_team: int = 0
var _taken_step: int = 0
# Collision shapes to build from the live world: region * 4 + team, in order.
var _collision_queue: Dictionary[int, bool] = {}
# Triangles de-indexed in one step and handed to their shape in the next.
var _faces_region: int = -1
var _faces_team: int = 0
var _faces := PackedVector3Array()

# Learnt costs in microseconds: a take; per render vertex, per collision index
# de-indexed and per triangle corner handed to a shape (each plus
# STEP_BASE_ELEMENTS); a collision mesh built from the live world.
var _take_cost_us: float = 150.0
var _render_cost_us: float = 0.05
var _deindex_cost_us: float = 0.1
var _shape_cost_us: float = 0.15
var _world_collision_cost_us: float = 100.0

var _regenerate_at_msec: int = 0


func _init() -> void:
	var region_count := TessmarkBlocks.REGION_COUNT
	_job_in_flight.resize(region_count)
	_job_team.resize(region_count)
	_changed_during_job.resize(region_count)
	_shown_job.resize(region_count)
	_array_meshes.resize(region_count)
	for region in region_count:
		var instance := MeshInstance3D.new()
		instance.name = "RegionMesh%d" % region
		instance.material_override = _material()
		add_child(instance, false, Node.INTERNAL_MODE_BACK)
		_mesh_instances.append(instance)
	for team in TEAMS:
		var body := StaticBody3D.new()
		body.name = "Team%dCollision" % team
		body.collision_layer = _team_layer(team)
		body.collision_mask = 0
		add_child(body, false, Node.INTERNAL_MODE_BACK)
		_bodies.append(body)
		for region in region_count:
			var shape_node := CollisionShape3D.new()
			shape_node.name = "Region%d" % region
			body.add_child(shape_node)
			_shape_nodes[team - 1].append(shape_node)
	_update_collision_teams()


func _ready() -> void:
	if generate_on_ready:
		generate()


func _process(_delta: float) -> void:
	if _regenerate_at_msec > 0 and Time.get_ticks_msec() >= _regenerate_at_msec:
		_regenerate_at_msec = 0
		generate()
	update_meshes()


func _get_configuration_warnings() -> PackedStringArray:
	var warnings := PackedStringArray()
	if collision_teams == CollisionTeams.PLAYER_TEAM and player_team == 0:
		warnings.append("Player team 0 has no collision: pick team 1 or 2, or set Collision Teams.")
	for team in _teams_wanted():
		if _team_layer(team) == 0:
			warnings.append("Team %d's collision is on no physics layer: nothing collides with it."
					% team)
	if collision_teams == CollisionTeams.BOTH_TEAMS \
			and team1_collision_layer & team2_collision_layer != 0:
		warnings.append("Both teams' collision shares physics layers: a body on them meets the"
				+ " other team's closed gates too.")
	return warnings


## Replaces the world with a freshly generated one from the exported settings.
func generate() -> void:
	_world.generate_cave_map(include_lava, ore_factor, world_seed)


## Replaces the world with [param blocks] (262 144 block ids, as
## [method TessmarkWorld.load_blocks] takes them); false if the size is wrong.
func load_blocks(blocks: PackedByteArray) -> bool:
	return _world.load_blocks(blocks)


## Starts mesh jobs for changed regions and turns finished jobs into meshes and
## shapes within the frame budget. Called every frame; call it yourself to
## advance without frames.
func update_meshes() -> void:
	for region in _world.take_dirty_regions():
		_request_job(region)
	var start := Time.get_ticks_usec()
	var budget_us := frame_budget_ms * 1000.0
	var rebuilt := PackedInt32Array()
	var results_waiting := _jobs_in_flight > 0
	var first_step := true
	while true:
		var estimate := _next_step_cost_us(results_waiting)
		if estimate < 0.0:
			break
		# The first step always runs, so that a step larger than the budget
		# still happens, in a frame of its own.
		if not first_step and Time.get_ticks_usec() - start + estimate > budget_us:
			break
		first_step = false
		if _faces_region >= 0:
			_apply_faces()
		elif not _taken.is_empty():
			_apply_taken_step(rebuilt)
		elif results_waiting:
			results_waiting = _take_result()
		else:
			_build_queued_collision()
	if not rebuilt.is_empty():
		regions_rebuilt.emit(rebuilt)


## Rebuilds every region's meshes and collision.
func rebuild_all() -> void:
	for region in TessmarkBlocks.REGION_COUNT:
		_request_job(region)


## Whether every region shows the meshes of its latest job and every collision
## shape is built (changes not yet collected by [method update_meshes] aside).
func is_up_to_date() -> bool:
	return _jobs_in_flight == 0 and _taken.is_empty() and _collision_queue.is_empty() \
			and _faces_region < 0


## Number of mesh jobs started and not yet collected: at most one per region.
func jobs_in_flight() -> int:
	return _jobs_in_flight


## The job id of the meshes [param region] shows, 0 before its first mesh.
func shown_job(region: int) -> int:
	return _shown_job[region]


## The [MeshInstance3D] of [param region].
func region_mesh(region: int) -> MeshInstance3D:
	return _mesh_instances[region]


## The body holding [param team]'s collision (team 1 or 2).
func collision_body(team: int) -> StaticBody3D:
	return _bodies[team - 1]


## The collision shape node of [param region] for [param team] (1 or 2); its
## shape is null while the team's collision is not built or the region has none.
func region_collision(region: int, team: int) -> CollisionShape3D:
	return _shape_nodes[team - 1][region]


## The collision shape node of [param region] for [member player_team] (team 1's
## for team 0).
func region_collision_shape(region: int) -> CollisionShape3D:
	return region_collision(region, player_team if player_team in TEAMS else TEAMS[0])


## Whether [param team]'s collision is built (or being built).
func has_collision(team: int) -> bool:
	return _collision_built[team - 1]


func set_world_seed(value: int) -> void:
	world_seed = value
	_world_settings_changed()


func set_ore_factor(value: int) -> void:
	ore_factor = value
	_world_settings_changed()


func set_include_lava(value: bool) -> void:
	include_lava = value
	_world_settings_changed()


func set_player_team(team: int) -> void:
	player_team = team
	_update_collision_teams()
	update_configuration_warnings()


func set_collision_teams(teams: CollisionTeams) -> void:
	collision_teams = teams
	_update_collision_teams()
	update_configuration_warnings()


func set_team1_collision_layer(layer: int) -> void:
	team1_collision_layer = layer
	if not _bodies.is_empty():
		_bodies[0].collision_layer = layer
	update_configuration_warnings()


func set_team2_collision_layer(layer: int) -> void:
	team2_collision_layer = layer
	if not _bodies.is_empty():
		_bodies[1].collision_layer = layer
	update_configuration_warnings()


func set_terrain_material(material: Material) -> void:
	terrain_material = material
	for instance in _mesh_instances:
		instance.material_override = _material()


## The cell under [param screen_point] as [method TessmarkWorld.raycast] reports it:
## "hit" (the cell) and "place" (the empty cell in front of it), or empty.
func cell_under_screen_point(camera: Camera3D, screen_point: Vector2,
		max_distance: float = 96.0) -> Dictionary:
	var ray := _local_ray(camera, screen_point)
	return _world.raycast(ray[0], ray[1], max_distance)


## Digs the block under [param screen_point] with the pickaxe, from the camera.
## The player's amounts are read, not changed: add the reported "ore", "cash"
## and "weight" yourself.
func dig_at_screen_point(camera: Camera3D, screen_point: Vector2, player_ore: int,
		player_ore_max: int, player_weight: int, player_weight_max: int,
		mine_lava: bool = false) -> Dictionary:
	var ray := _local_ray(camera, screen_point)
	return _world.use_pickaxe(ray[0], ray[1], mine_lava, player_ore, player_ore_max,
			player_weight, player_weight_max)


## Builds [param block_type] in front of the block under [param screen_point]
## with the construction gun, for [member player_team]. Subtract the reported
## "cost" from the player's ore when "changed" is true.
func build_at_screen_point(camera: Camera3D, screen_point: Vector2, block_type: int,
		player_ore: int, player_ore_max: int, sandbox: bool = false) -> Dictionary:
	var ray := _local_ray(camera, screen_point)
	return _world.use_construction_gun(ray[0], ray[1], block_type, player_team, player_ore,
			player_ore_max, sandbox)


## The centre of [param cell] in global space.
func cell_center(cell: Vector3) -> Vector3:
	return _global_transform() * (cell + Vector3(0.5, 0.5, 0.5))


## Where a bot standing on the cell [param support] is, as the bot searches of
## [TessmarkWorld] take and return its position: the horizontal centre of the
## cell, 0.95 above its top.
static func bot_point(support: Vector3i) -> Vector3:
	return Vector3(support) + Vector3(0.5, 1.95, 0.5)


## The cell a bot at [param point] stands on, by the bot searches' rule.
static func bot_support(point: Vector3) -> Vector3i:
	return Vector3i(floori(point.x), floori(point.y - 0.96), floori(point.z))


## The surface arrays of a render mesh dictionary of [TessmarkWorld], for
## [method ArrayMesh.add_surface_from_arrays] with [constant RENDER_MESH_FLAGS]:
## the block colours as [code]COLOR[/code], the shades in [code]CUSTOM0[/code],
## the texture ids in [code]CUSTOM1[/code]. The engine converts every array.
static func render_arrays(mesh: Dictionary) -> Array:
	var arrays: Array = []
	arrays.resize(Mesh.ARRAY_MAX)
	arrays[Mesh.ARRAY_VERTEX] = mesh["vertices"]
	arrays[Mesh.ARRAY_NORMAL] = mesh["normals"]
	arrays[Mesh.ARRAY_TEX_UV] = mesh["uvs"]
	arrays[Mesh.ARRAY_COLOR] = mesh["colors"]
	# Each shade's four floats as they are; each texture id's four bytes (little
	# endian, so the id first and zeros after) as an RGBA8 value.
	arrays[Mesh.ARRAY_CUSTOM0] = (mesh["shade_colors"] as PackedColorArray).to_byte_array() \
			.to_float32_array()
	arrays[Mesh.ARRAY_CUSTOM1] = (mesh["texture_ids"] as PackedInt32Array).to_byte_array()
	arrays[Mesh.ARRAY_INDEX] = mesh["indices"]
	return arrays


## The triangles of a collision mesh dictionary of [TessmarkWorld], three
## corners each, as [method ConcavePolygonShape3D.set_faces] takes them;
## de-indexed by the engine.
static func collision_faces(mesh: Dictionary) -> PackedVector3Array:
	var indices: PackedInt32Array = mesh["indices"]
	if indices.is_empty():
		return PackedVector3Array()
	var arrays: Array = []
	arrays.resize(Mesh.ARRAY_MAX)
	arrays[Mesh.ARRAY_VERTEX] = mesh["vertices"]
	arrays[Mesh.ARRAY_INDEX] = indices
	var tool := SurfaceTool.new()
	tool.create_from_arrays(arrays)
	tool.deindex()
	return tool.commit_to_arrays()[Mesh.ARRAY_VERTEX]


# Starts a job for the region, or marks it for another once its job is back.
func _request_job(region: int) -> void:
	if _job_in_flight[region] != 0:
		_changed_during_job[region] = 1
		return
	var team := _job_collision_team()
	var job_id: int = _world.start_region_mesh_job(region, team)
	if job_id > 0:
		_job_in_flight[region] = job_id
		_job_team[region] = team
		_changed_during_job[region] = 0
		_jobs_in_flight += 1


# The cost of the next step in microseconds, or -1 with nothing to do.
func _next_step_cost_us(results_waiting: bool) -> float:
	if _faces_region >= 0:
		return _shape_cost_us * (_faces.size() + STEP_BASE_ELEMENTS)
	if not _taken.is_empty():
		if _taken_step == 0:
			var vertices: PackedVector3Array = _taken["render"]["vertices"]
			return _render_cost_us * (vertices.size() + STEP_BASE_ELEMENTS)
		var indices: PackedInt32Array = _taken["collision"]["indices"]
		return _deindex_cost_us * (indices.size() + STEP_BASE_ELEMENTS)
	if results_waiting:
		return _take_cost_us
	if not _collision_queue.is_empty():
		return _world_collision_cost_us
	return -1.0


# Takes one finished job; false when none was waiting.
func _take_result() -> bool:
	var start := Time.get_ticks_usec()
	var result: Dictionary = _world.take_region_mesh_job_result()
	if result.is_empty():
		return false
	_take_cost_us = lerpf(_take_cost_us, Time.get_ticks_usec() - start, COST_LEARNING_RATE)
	var region: int = result["region"]
	_jobs_in_flight -= 1
	_job_in_flight[region] = 0
	_taken = result
	_taken_team = _job_team[region]
	_taken_step = 0
	if _changed_during_job[region] != 0:
		_request_job(region)
	return true


# Shows the taken result's render mesh (step 0), then de-indexes its collision
# (step 1) for the next step to hand to the shape, and lets the result go.
func _apply_taken_step(rebuilt: PackedInt32Array) -> void:
	var region: int = _taken["region"]
	var start := Time.get_ticks_usec()
	if _taken_step == 0:
		var render: Dictionary = _taken["render"]
		_show_render_mesh(region, render)
		var elements := (render["vertices"] as PackedVector3Array).size() + STEP_BASE_ELEMENTS
		_render_cost_us = _learnt(_render_cost_us, start, elements)
		_shown_job[region] = _taken["job_id"]
		rebuilt.append(region)
		_taken_step = 1
		return
	var job_team := _taken_team
	if _collision_built[job_team - 1]:
		var collision: Dictionary = _taken["collision"]
		_faces = collision_faces(collision)
		_faces_region = region
		_faces_team = job_team
		var elements := (collision["indices"] as PackedInt32Array).size() + STEP_BASE_ELEMENTS
		_deindex_cost_us = _learnt(_deindex_cost_us, start, elements)
	for team in TEAMS:
		if team != job_team and _collision_built[team - 1]:
			_collision_queue[region * 4 + team] = true
	_taken = {}


# Hands the de-indexed triangles to their region's shape.
func _apply_faces() -> void:
	var start := Time.get_ticks_usec()
	if _collision_built[_faces_team - 1]:
		_show_collision(_faces_region, _faces_team, _faces)
	_shape_cost_us = _learnt(_shape_cost_us, start, _faces.size() + STEP_BASE_ELEMENTS)
	_faces_region = -1
	_faces = PackedVector3Array()


# Builds one queued collision mesh from the live world and de-indexes it, for
# the next step to hand to the shape.
func _build_queued_collision() -> void:
	var key: int = _collision_queue.keys()[0]
	_collision_queue.erase(key)
	@warning_ignore("integer_division")
	var region := key / 4
	var team := key % 4
	if not _collision_built[team - 1]:
		return
	var start := Time.get_ticks_usec()
	_faces = collision_faces(_world.build_region_collision_mesh(region, team))
	_faces_region = region
	_faces_team = team
	_world_collision_cost_us = lerpf(_world_collision_cost_us, Time.get_ticks_usec() - start,
			COST_LEARNING_RATE)


func _show_render_mesh(region: int, mesh: Dictionary) -> void:
	var instance := _mesh_instances[region]
	if (mesh["vertices"] as PackedVector3Array).is_empty():
		instance.mesh = null
		return
	var array_mesh := _array_meshes[region]
	if array_mesh == null:
		array_mesh = ArrayMesh.new()
		_array_meshes[region] = array_mesh
	array_mesh.clear_surfaces()
	array_mesh.add_surface_from_arrays(Mesh.PRIMITIVE_TRIANGLES, render_arrays(mesh), [], {},
			RENDER_MESH_FLAGS)
	instance.mesh = array_mesh


func _show_collision(region: int, team: int, faces: PackedVector3Array) -> void:
	var shape_node: CollisionShape3D = _shape_nodes[team - 1][region]
	if faces.is_empty():
		shape_node.shape = null
		return
	var shape := shape_node.shape as ConcavePolygonShape3D
	if shape == null:
		shape = ConcavePolygonShape3D.new()
	shape.set_faces(faces)
	shape_node.shape = shape


# Builds the collision of teams newly wanted (from the live world, without
# touching the render meshes) and drops that of teams no longer wanted.
func _update_collision_teams() -> void:
	if _bodies.is_empty():
		return
	var wanted := _teams_wanted()
	for team in TEAMS:
		var was_built: bool = _collision_built[team - 1]
		var now_built := team in wanted
		_collision_built[team - 1] = now_built
		if now_built and not was_built:
			# A region with a job in flight gets every team's collision when the
			# job is back; one never meshed has none to build.
			for region in TessmarkBlocks.REGION_COUNT:
				if _shown_job[region] != 0 and _job_in_flight[region] == 0:
					_collision_queue[region * 4 + team] = true
		elif was_built and not now_built:
			for shape_node: CollisionShape3D in _shape_nodes[team - 1]:
				shape_node.shape = null


# The teams whose collision the settings ask for; none in the editor.
func _teams_wanted() -> Array[int]:
	var teams: Array[int] = []
	if Engine.is_editor_hint():
		return teams
	match collision_teams:
		CollisionTeams.PLAYER_TEAM:
			if player_team in TEAMS:
				teams.append(player_team)
		CollisionTeams.TEAM_1:
			teams.append(1)
		CollisionTeams.TEAM_2:
			teams.append(2)
		CollisionTeams.BOTH_TEAMS:
			teams.assign(TEAMS)
	return teams


# The team whose collision a new job builds: the first one built.
func _job_collision_team() -> int:
	for team in TEAMS:
		if _collision_built[team - 1]:
			return team
	return TEAMS[0]


func _team_layer(team: int) -> int:
	return team1_collision_layer if team == 1 else team2_collision_layer


func _material() -> Material:
	return terrain_material if terrain_material != null else DEFAULT_MATERIAL


func _world_settings_changed() -> void:
	if Engine.is_editor_hint() and is_inside_tree() and generate_on_ready:
		_regenerate_at_msec = Time.get_ticks_msec() + EDIT_SETTLE_MSEC


# The cost per element of a step that started at [param start_usec].
func _learnt(cost_per_element: float, start_usec: int, elements: float) -> float:
	var measured := (Time.get_ticks_usec() - start_usec) / elements
	return lerpf(cost_per_element, measured, COST_LEARNING_RATE)


func _global_transform() -> Transform3D:
	return global_transform if is_inside_tree() else transform


# Origin and direction of the camera ray through a screen point, in local space.
func _local_ray(camera: Camera3D, screen_point: Vector2) -> Array[Vector3]:
	var to_world := _global_transform()
	var origin := to_world.affine_inverse() * camera.project_ray_origin(screen_point)
	var direction := to_world.basis.inverse() * camera.project_ray_normal(screen_point)
	return [origin, direction]
