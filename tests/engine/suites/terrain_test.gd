extends EngineTest
## TessmarkTerrain in the engine: its meshes and collision against the world
## they show, both teams' collision, a team switch, sustained edits and the
## node before it is ready.

const SETTLE_SECONDS := 20.0
const TEAM1_LAYER := 1 << 3
const TEAM2_LAYER := 1 << 5
# A row of blocks along x at y = z = 20: a team 1 gate, a team 2 gate, Dirt.
const ROW_Y := 20
const ROW_Z := 20
const TEAM1_GATE_X := 20
const TEAM2_GATE_X := 24
const DIRT_X := 28


func test_meshes_and_collision_match_the_world_after_edits() -> void:
	var terrain := _terrain(TessmarkTerrain.CollisionTeams.BOTH_TEAMS)
	var world := terrain.world
	world.generate_cave_map(true, 4, 77)
	check(await _settle(terrain), "the generated world settles")
	# Edits in many regions, some while their jobs run: dig, build, lava.
	for step in 30:
		var cell := Vector3i(4 + step * 2, 40 - step, 10 + step)
		world.set_block(cell.x, cell.y, cell.z, TessmarkBlocks.AIR if step % 2 == 0
				else TessmarkBlocks.TEAM1_GATE if step % 3 == 0 else TessmarkBlocks.TEAM2_GATE)
		world.do_lava_stuff()
		terrain.update_meshes()
		await wait_frames(1)
	check(await _settle(terrain), "the edited world settles")
	_check_matches_world(terrain)
	terrain.free()


func test_each_team_collides_on_its_layer_through_its_own_gate() -> void:
	var terrain := _terrain(TessmarkTerrain.CollisionTeams.BOTH_TEAMS)
	terrain.load_blocks(_gate_row())
	check(await _settle(terrain), "the gate row settles")
	await get_tree().physics_frame
	await get_tree().physics_frame
	check_eq(terrain.collision_body(1).collision_layer, TEAM1_LAYER, "team 1 body's layers")
	check_eq(terrain.collision_body(2).collision_layer, TEAM2_LAYER, "team 2 body's layers")
	# A team's own gate is open; the other team's gate and Dirt are not.
	check_eq(_first_hit_x(TEAM1_LAYER), float(TEAM2_GATE_X), "team 1 passes its gate, stops at 2's")
	check_eq(_first_hit_x(TEAM2_LAYER), float(TEAM1_GATE_X), "team 2 stops at team 1's gate")
	check_eq(_first_hit_x(TEAM1_LAYER | TEAM2_LAYER), float(TEAM1_GATE_X), "both layers")
	terrain.free()


func test_a_team_switch_rebuilds_collision_only() -> void:
	var terrain := _terrain(TessmarkTerrain.CollisionTeams.PLAYER_TEAM)
	terrain.player_team = 1
	terrain.load_blocks(_gate_row())
	check(await _settle(terrain), "the gate row settles")
	var region := TessmarkBlocks.region_of(Vector3i(TEAM1_GATE_X, ROW_Y, ROW_Z))
	var shown := terrain.shown_job(region)
	var mesh := terrain.region_mesh(region).mesh
	var rebuilt: Array[PackedInt32Array] = []
	terrain.regions_rebuilt.connect(func(regions: PackedInt32Array) -> void: rebuilt.append(regions))
	check(terrain.has_collision(1) and not terrain.has_collision(2), "team 1's collision only")

	terrain.player_team = 2
	check_eq(terrain.jobs_in_flight(), 0, "a team switch starts no mesh job")
	check(terrain.has_collision(2) and not terrain.has_collision(1), "team 2's collision only")
	check(terrain.region_collision(region, 1).shape == null, "team 1's shapes are dropped")
	check(await _settle(terrain), "team 2's collision is built")
	check_eq(terrain.shown_job(region), shown, "the render mesh's job is unchanged")
	check(terrain.region_mesh(region).mesh == mesh and rebuilt.is_empty(),
			"no render mesh was rebuilt")
	await get_tree().physics_frame
	await get_tree().physics_frame
	check_eq(_first_hit_x(TEAM2_LAYER), float(TEAM1_GATE_X), "team 2 stops at team 1's gate")
	check_eq(_first_hit_x(TEAM1_LAYER), -1.0, "nothing is left on team 1's layer")

	terrain.collision_teams = TessmarkTerrain.CollisionTeams.BOTH_TEAMS
	check(await _settle(terrain), "both teams' collision is built")
	_check_matches_world(terrain)
	terrain.collision_teams = TessmarkTerrain.CollisionTeams.NONE
	check(not terrain.has_collision(1) and not terrain.has_collision(2)
			and terrain.region_collision(region, 2).shape == null, "no collision at all")
	terrain.free()


func test_sustained_edits_keep_one_job_per_region() -> void:
	var terrain := _terrain(TessmarkTerrain.CollisionTeams.BOTH_TEAMS)
	var world := terrain.world
	world.generate_cave_map(true, 4, 77)
	check(await _settle(terrain), "the generated world settles")
	# A cell of region 21 flips every frame, faster than its jobs come back.
	var most := 0
	for frame in 200:
		var block := TessmarkBlocks.DIRT if frame % 2 == 0 else TessmarkBlocks.AIR
		world.set_block(20, 20, 20, block)
		terrain.update_meshes()
		most = maxi(most, terrain.jobs_in_flight())
		await wait_frames(1)
	check_eq(most, 1, "one job in flight for a region changed every frame")
	check(await _settle(terrain), "the edits settle")
	_check_matches_world(terrain)
	# A lava step every frame, many regions changing.
	world.set_block(32, 60, 32, TessmarkBlocks.LAVA)
	for frame in 200:
		world.do_lava_stuff()
		terrain.update_meshes()
		most = maxi(most, terrain.jobs_in_flight())
		await wait_frames(1)
	check(most <= TessmarkBlocks.REGION_COUNT, "never more jobs than regions (most: %d)" % most)
	check(await _settle(terrain), "the lava settles")
	_check_matches_world(terrain)
	terrain.free()


func test_a_node_not_yet_ready_works() -> void:
	var terrain := TessmarkTerrain.new()
	check(terrain.world != null, "the world exists before the node enters the tree")
	terrain.load_blocks(_gate_row())
	var deadline := Time.get_ticks_msec() + int(SETTLE_SECONDS * 1000.0)
	terrain.update_meshes()
	while not terrain.is_up_to_date() and Time.get_ticks_msec() < deadline:
		OS.delay_msec(1)
		terrain.update_meshes()
	check(terrain.is_up_to_date(), "meshes come without frames")
	var region := TessmarkBlocks.region_of(Vector3i(TEAM1_GATE_X, ROW_Y, ROW_Z))
	check(terrain.region_mesh(region).mesh != null, "the gate row has a mesh")
	check(terrain.region_collision(region, 1).shape != null, "and team 1's collision")
	check_eq(terrain.cell_center(Vector3(1, 2, 3)), Vector3(1.5, 2.5, 3.5), "cell centre")
	check_eq(terrain.get_child_count(), 0, "the region nodes are the node's own, not children")
	var copy := terrain.duplicate() as TessmarkTerrain
	check_eq(copy.get_child_count(true), terrain.get_child_count(true),
			"a copy has one set of region nodes")
	copy.free()

	var world := terrain.world
	expect_errors_begin("the world of a terrain cannot be replaced")
	terrain.world = TessmarkWorld.new()
	var errors := expect_errors_end()
	check(errors.size() == 1 and "cannot be replaced" in errors[0],
			"replacing the world is refused with one error (%s)" % errors)
	check(terrain.world == world, "the world is still the node's own")
	terrain.free()


func test_configuration_warnings() -> void:
	# Settings, the number of warnings.
	var cases := [
		[TessmarkTerrain.CollisionTeams.PLAYER_TEAM, 1, 1, 2, 0],
		[TessmarkTerrain.CollisionTeams.PLAYER_TEAM, 0, 1, 2, 1],
		[TessmarkTerrain.CollisionTeams.TEAM_2, 1, 1, 0, 1],
		[TessmarkTerrain.CollisionTeams.BOTH_TEAMS, 1, 3, 2, 1],
		[TessmarkTerrain.CollisionTeams.NONE, 0, 0, 0, 0],
	]
	for settings: Array in cases:
		var terrain := TessmarkTerrain.new()
		terrain.collision_teams = settings[0]
		terrain.player_team = settings[1]
		terrain.team1_collision_layer = settings[2]
		terrain.team2_collision_layer = settings[3]
		check_eq(terrain._get_configuration_warnings().size(), settings[4],
				"warnings for %s" % [settings.slice(0, 4)])
		terrain.free()


# A terrain in the tree that the test drives: no world of its own, collision
# on the test's layers.
func _terrain(teams: TessmarkTerrain.CollisionTeams) -> TessmarkTerrain:
	var terrain := TessmarkTerrain.new()
	terrain.generate_on_ready = false
	terrain.collision_teams = teams
	terrain.team1_collision_layer = TEAM1_LAYER
	terrain.team2_collision_layer = TEAM2_LAYER
	add_child(terrain)
	return terrain


# Frames until every change is collected and shown.
func _settle(terrain: TessmarkTerrain) -> bool:
	var deadline := Time.get_ticks_msec() + int(SETTLE_SECONDS * 1000.0)
	while Time.get_ticks_msec() < deadline:
		terrain.update_meshes()
		if terrain.is_up_to_date():
			return true
		await wait_frames(1)
	return false


# Every region's render mesh and each built team's collision equal what the
# world builds now.
func _check_matches_world(terrain: TessmarkTerrain) -> void:
	var world := terrain.world
	var wrong_meshes := PackedInt32Array()
	var wrong_shapes := PackedStringArray()
	var bright_faces := 0
	for region in TessmarkBlocks.REGION_COUNT:
		var expected := world.build_region_debug_mesh(region)
		var shown := terrain.region_mesh(region).mesh as ArrayMesh
		if not _mesh_equals(shown, expected):
			wrong_meshes.append(region)
		if shown != null:
			var shades: PackedFloat32Array = shown.surface_get_arrays(0)[Mesh.ARRAY_CUSTOM0]
			bright_faces += int(Array(shades).max() > 1.0)
		for team in TessmarkTerrain.TEAMS:
			if not terrain.has_collision(team):
				continue
			var shape := terrain.region_collision(region, team).shape as ConcavePolygonShape3D
			var faces := shape.get_faces() if shape != null else PackedVector3Array()
			if faces != _faces(world.build_region_collision_mesh(region, team)):
				wrong_shapes.append("%d/%d" % [region, team])
	check(wrong_meshes.is_empty(), "render meshes match the world (wrong: %s)" % wrong_meshes)
	check(wrong_shapes.is_empty(), "collision matches the world (wrong: %s)" % wrong_shapes)
	if world.lava_count() > 0:
		check(bright_faces > 0, "lava's shade above 1.0 reaches the mesh")


# The engine mesh holds the dictionary's arrays: positions, indices, uvs,
# shades and texture ids exactly; colours to the engine's 8 bits.
static func _mesh_equals(shown: ArrayMesh, expected: Dictionary) -> bool:
	var vertices: PackedVector3Array = expected["vertices"]
	if shown == null or vertices.is_empty():
		return shown == null and vertices.is_empty()
	var arrays := shown.surface_get_arrays(0)
	var same: bool = arrays[Mesh.ARRAY_VERTEX] == vertices \
			and arrays[Mesh.ARRAY_INDEX] == expected["indices"] \
			and arrays[Mesh.ARRAY_TEX_UV] == expected["uvs"] \
			and arrays[Mesh.ARRAY_CUSTOM0] == (expected["shade_colors"] as PackedColorArray) \
					.to_byte_array().to_float32_array() \
			and arrays[Mesh.ARRAY_CUSTOM1] == (expected["texture_ids"] as PackedInt32Array) \
					.to_byte_array()
	var colors: PackedColorArray = arrays[Mesh.ARRAY_COLOR]
	var expected_colors: PackedColorArray = expected["colors"]
	if not same or colors.size() != expected_colors.size():
		return false
	for i in colors.size():
		var difference := colors[i] - expected_colors[i]
		if maxf(maxf(absf(difference.r), absf(difference.g)), maxf(absf(difference.b),
				absf(difference.a))) > 1.01 / 255.0:
			return false
	return true


# The triangles of a collision mesh dictionary, corner by corner.
static func _faces(mesh: Dictionary) -> PackedVector3Array:
	var vertices: PackedVector3Array = mesh["vertices"]
	var faces := PackedVector3Array()
	for index in mesh["indices"] as PackedInt32Array:
		faces.append(vertices[index])
	return faces


# A world of Air but for the gate row.
static func _gate_row() -> PackedByteArray:
	var blocks := PackedByteArray()
	blocks.resize(TessmarkBlocks.SIZE * TessmarkBlocks.SIZE * TessmarkBlocks.SIZE)
	var row := TessmarkBlocks.SIZE * ROW_Y + TessmarkBlocks.SIZE * TessmarkBlocks.SIZE * ROW_Z
	blocks[row + TEAM1_GATE_X] = TessmarkBlocks.TEAM1_GATE
	blocks[row + TEAM2_GATE_X] = TessmarkBlocks.TEAM2_GATE
	blocks[row + DIRT_X] = TessmarkBlocks.DIRT
	return blocks


# Where a ray along +x through the gate row first meets collision on the
# layers, or -1.
func _first_hit_x(layers: int) -> float:
	var from := Vector3(2.0, ROW_Y + 0.5, ROW_Z + 0.5)
	var query := PhysicsRayQueryParameters3D.create(from, from + Vector3(60.0, 0.0, 0.0), layers)
	var hit := get_viewport().world_3d.direct_space_state.intersect_ray(query)
	return (hit["position"] as Vector3).x if hit.has("position") else -1.0
