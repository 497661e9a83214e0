class_name SmokeRun
extends Node
## The scripted session of `godot --headless --path demo -- --smoke`: generates
## a world, waits for every region's meshes from the mesh jobs, aims, digs and
## builds from the camera, sets off an explosive, switches the player's team,
## runs the lava, asks for bot paths and scans with the radar, checking what it
## can: among others that the shown meshes and collision shapes are those of
## the world once edits settle. Any engine or script error printed during the
## session fails it. Quits with exit code 0 when every check passed and 1
## otherwise; the last line printed is "N passed, M failed".

## Frames to wait for the meshes to catch up before giving up.
const FRAME_LIMIT := 3000
## A session that has not finished by then (a script error stops it) fails.
const WATCHDOG_SECONDS := 120.0
const LAVA_STEPS := 100
const PLAYER_ORE_MAX := 1000
const PLAYER_WEIGHT_MAX := 10
const EXPLOSION_RADIUS := 2
## Blocks an explosion leaves standing.
const BLAST_PROOF: Array[int] = [TessmarkBlocks.PRECIOUS_LOW, TessmarkBlocks.PRECIOUS_HIGH,
		TessmarkBlocks.TEAM1_ARMOR, TessmarkBlocks.TEAM2_ARMOR, TessmarkBlocks.TEAM1_WALL,
		TessmarkBlocks.TEAM2_WALL, TessmarkBlocks.BEDROCK]
const DOWN := Vector3(0.0, -1.0, 0.0)

## The demo under test; set before the node enters the tree.
var demo: TessmarkDemo

var terrain: TessmarkTerrain
var camera: Camera3D

var _passed: int = 0
var _failed: int = 0
var _rebuilt: Dictionary = {}
var _errors := ErrorCounter.new()


## Counts the errors and warnings the engine prints, from any thread.
class ErrorCounter extends Logger:
	var _mutex := Mutex.new()
	var _count: int = 0

	func _log_error(_function: String, _file: String, _line: int, _code: String, _rationale: String,
			_editor_notify: bool, _error_type: int, _script_backtraces: Array[ScriptBacktrace]) -> void:
		_mutex.lock()
		_count += 1
		_mutex.unlock()

	func count() -> int:
		_mutex.lock()
		var counted := _count
		_mutex.unlock()
		return counted


func _ready() -> void:
	terrain = demo.terrain
	camera = demo.camera
	OS.add_logger(_errors)
	get_tree().create_timer(WATCHDOG_SECONDS).timeout.connect(_on_watchdog)
	terrain.regions_rebuilt.connect(_on_regions_rebuilt)
	_run()


func _exit_tree() -> void:
	OS.remove_logger(_errors)


func _run() -> void:
	var world := terrain.world
	_check(await _meshes_catch_up(), "the meshes of the generated world arrive through jobs")
	var meshed := 0
	var with_faces := 0
	for region in TessmarkBlocks.REGION_COUNT:
		if terrain.shown_job(region) > 0:
			meshed += 1
		if terrain.region_mesh(region).mesh != null:
			with_faces += 1
	_check(meshed == TessmarkBlocks.REGION_COUNT, "every region has a mesh (%d of 64)" % meshed)
	_check(with_faces > 0, "some regions have faces (%d)" % with_faces)
	_check_shown_world("the generated world")

	# Aim at the top of a Dirt column from a camera above it, dig it, build on it.
	var top := _top_dirt_cell(world, 8)
	_check(top != Vector3i(-1, -1, -1), "a Dirt column to dig was found")
	var centre := _look_down_at(top)
	var aimed := terrain.cell_under_screen_point(camera, centre)
	_check(aimed == {"hit": Vector3(top), "place": Vector3(top + Vector3i.UP)},
			"the screen centre aims at the column's top (%s)" % aimed)
	var region := TessmarkBlocks.region_of(top)
	var job_before := terrain.shown_job(region)
	_rebuilt.clear()
	var dug := terrain.dig_at_screen_point(camera, centre, 0, PLAYER_ORE_MAX, 0, PLAYER_WEIGHT_MAX)
	_check(dug["changed"] and dug["block_type"] == TessmarkBlocks.DIRT, "the pickaxe digs Dirt from the camera")
	_check(world.block_at(top.x, top.y, top.z) == TessmarkBlocks.AIR, "the dug cell is Air")
	_check(await _meshes_catch_up(), "the meshes catch up after digging")
	_check(_rebuilt.has(region) and terrain.shown_job(region) > job_before,
			"digging rebuilt the cell's region")
	var built := terrain.build_at_screen_point(camera, centre, TessmarkBlocks.GREEN_BLOCK,
			PLAYER_ORE_MAX, PLAYER_ORE_MAX)
	_check(built["changed"] and built.get("place") == Vector3(top)
			and world.block_at(top.x, top.y, top.z) == TessmarkBlocks.GREEN_BLOCK,
			"the construction gun, aimed at the cell below, builds a green block where the Dirt was")

	# Set off an explosive below it, next to a gem and a pocket of Air.
	var blast := top - Vector3i(0, 4, 0)
	world.set_block(blast.x + 1, blast.y, blast.z, TessmarkBlocks.PRECIOUS_LOW)
	world.set_block(blast.x, blast.y, blast.z + 1, TessmarkBlocks.AIR)
	world.set_block(blast.x, blast.y, blast.z, TessmarkBlocks.EXPLOSIVE)
	var expected_cells := _cells_a_blast_clears(world, blast, EXPLOSION_RADIUS)
	var detonation := world.detonate_at(blast.x, blast.y, blast.z, EXPLOSION_RADIUS)
	var cleared := _sorted_cells(detonation["changed_cells"])
	_check(detonation["changed"] and detonation["changed_count"] == cleared.size(),
			"the explosive goes off (%d cells)" % detonation["changed_count"])
	_check(cleared == expected_cells, "the blast clears exactly the breakable cells of its ball (%d of %d)"
			% [cleared.size(), expected_cells.size()])
	_check(cleared.all(func(cell: Vector3i) -> bool: return world.block_at(cell.x, cell.y, cell.z) == 0)
			and world.block_at(blast.x + 1, blast.y, blast.z) == TessmarkBlocks.PRECIOUS_LOW,
			"the cleared cells are Air and the gem still stands")

	# A Team1Gate in the crater: open to team 1, solid to team 2.
	world.set_block(blast.x, blast.y, blast.z, TessmarkBlocks.TEAM1_GATE)
	_check(await _meshes_catch_up(), "the meshes catch up after the blast")
	_check_collision(1, "team 1")
	var gate_region := TessmarkBlocks.region_of(blast)
	var team1_faces := _shape_faces(gate_region)
	terrain.player_team = 2
	_check(await _meshes_catch_up(), "the meshes catch up after the team change")
	_check_collision(2, "team 2")
	_check(_shape_faces(gate_region).size() > team1_faces.size(),
			"team 2 collides with team 1's gate (%d faces against %d)"
			% [_shape_faces(gate_region).size() / 3, team1_faces.size() / 3])
	terrain.player_team = 1

	# Lava poured into the crater flows.
	world.set_block(blast.x, blast.y - 1, blast.z, TessmarkBlocks.LAVA)
	var lava_before := world.lava_count()
	for _step in LAVA_STEPS:
		world.do_lava_stuff()
	_check(world.lava_count() > lava_before,
			"lava flows in %d steps (%d to %d cells)" % [LAVA_STEPS, lava_before, world.lava_count()])
	_check(await _meshes_catch_up(), "the meshes catch up after the lava")
	_check_shown_world("the world after digging, building, the blast and the lava")
	_check_collision(1, "team 1 again")

	# A bot walks a corridor dug for it.
	var from := _dig_corridor(world, Vector3i(10, 39, 11), 10)
	var to := from + Vector3(10.0, 0.0, 0.0)
	var surface_path := world.find_bot_surface_path(from, to, 1, 12288)
	var mining_path := world.find_bot_mining_path(from, to, 1, 12288)
	_check(surface_path.size() == 11 and surface_path[surface_path.size() - 1] == to,
			"a surface path runs the corridor (%d points)" % surface_path.size())
	_check(mining_path.size() == 11, "a mining path runs the corridor (%d points)" % mining_path.size())

	# The radar finds a gem placed in front of it.
	world.set_block(30, 30, 20, TessmarkBlocks.PRECIOUS_HIGH)
	var radar := world.scan_prospecting_radar(Vector3(30.5, 30.5, 25.5), Vector3(0.0, 0.0, -1.0))
	_check(radar["found"] and radar["value"] == 1000 and radar["distance"] <= 5.0,
			"the radar finds the gem (%s)" % radar)

	await _play()
	_finish()


# A player's turn through the demo's own input handling, the mouse on the
# screen centre: a left click digs, key 3 and a right click build an
# explosive, F sets it off, and a middle click sends the bot next door.
func _play() -> void:
	var world := terrain.world
	var top := _top_dirt_cell(world, TessmarkBlocks.MIDDLE + 8)
	var centre := _look_down_at(top)
	_push_mouse_motion(centre)
	_push_click(MOUSE_BUTTON_LEFT, centre)
	_check(world.block_at(top.x, top.y, top.z) == TessmarkBlocks.AIR, "a left click digs the aimed Dirt")
	var ore_before := demo.player_ore
	_push_key(KEY_3)
	_push_click(MOUSE_BUTTON_RIGHT, centre)
	_check(world.block_at(top.x, top.y, top.z) == TessmarkBlocks.EXPLOSIVE and demo.player_ore < ore_before,
			"key 3 and a right click build an explosive for ore (%d to %d)" % [ore_before, demo.player_ore])
	_push_key(KEY_F)
	_check(world.block_at(top.x, top.y, top.z) == TessmarkBlocks.AIR, "F sets off the aimed explosive")

	var start := TessmarkTerrain.bot_support(demo.bot.position)
	var next_door := _top_solid_cell(world, start.x + 1, start.z)
	centre = _look_down_at(next_door)
	_push_mouse_motion(centre)
	_push_click(MOUSE_BUTTON_MIDDLE, centre)
	_check(demo.is_bot_walking(), "a middle click sends the bot from %s to stand on %s" % [start, next_door])
	for _frame in FRAME_LIMIT:
		if not demo.is_bot_walking():
			break
		await get_tree().process_frame
	_check(demo.bot.position.is_equal_approx(TessmarkTerrain.bot_point(next_door)),
			"the bot arrives (at %s)" % demo.bot.position)
	_check(await _meshes_catch_up(), "the meshes catch up after the player's turn")
	_check_shown_world("the world after the player's turn")


func _push_mouse_motion(point: Vector2) -> void:
	var motion := InputEventMouseMotion.new()
	motion.position = point
	motion.global_position = point
	Input.parse_input_event(motion)
	Input.flush_buffered_events()


func _push_click(button: MouseButton, point: Vector2) -> void:
	for pressed in [true, false]:
		var click := InputEventMouseButton.new()
		click.button_index = button
		click.pressed = pressed
		click.position = point
		click.global_position = point
		Input.parse_input_event(click)
	Input.flush_buffered_events()


func _push_key(key: Key) -> void:
	for pressed in [true, false]:
		var event := InputEventKey.new()
		event.keycode = key
		event.physical_keycode = key
		event.pressed = pressed
		Input.parse_input_event(event)
	Input.flush_buffered_events()


# Starts jobs for whatever changed and waits until every region shows them.
func _meshes_catch_up() -> bool:
	terrain.update_meshes()
	for _frame in FRAME_LIMIT:
		if terrain.is_up_to_date():
			return true
		await get_tree().process_frame
	return false


# Puts the camera a cell and a half above [param cell], looking straight down
# at it, and returns the screen point it aims with: the centre.
func _look_down_at(cell: Vector3i) -> Vector2:
	var eye := terrain.cell_center(Vector3(cell)) + Vector3(0.0, 1.5, 0.0)
	camera.global_transform = Transform3D(Basis.looking_at(DOWN, Vector3.FORWARD), eye)
	return camera.get_viewport().get_visible_rect().size * 0.5


# Every region's shown mesh holds the vertices and triangles of the world's
# render mesh of that region, and a region without faces shows none.
func _check_shown_world(what: String) -> void:
	var differing := PackedInt32Array()
	for region in TessmarkBlocks.REGION_COUNT:
		var expected := terrain.world.build_region_debug_mesh(region)
		var shown := terrain.region_mesh(region).mesh as ArrayMesh
		var vertices: PackedVector3Array = expected["vertices"]
		if shown == null or vertices.is_empty():
			if (shown == null) != vertices.is_empty():
				differing.append(region)
			continue
		var arrays := shown.surface_get_arrays(0)
		if arrays[Mesh.ARRAY_VERTEX] != vertices or arrays[Mesh.ARRAY_INDEX] != expected["indices"]:
			differing.append(region)
	_check(differing.is_empty(), "the shown meshes are those of %s (regions differing: %s)" % [what, differing])


# Every region's collision shape holds the triangles of the world's collision
# mesh of that region for [param team], and a region without faces has none.
func _check_collision(team: int, what: String) -> void:
	var differing := PackedInt32Array()
	for region in TessmarkBlocks.REGION_COUNT:
		var mesh := terrain.world.build_region_collision_mesh(region, team)
		var vertices: PackedVector3Array = mesh["vertices"]
		var expected := PackedVector3Array()
		for index in mesh["indices"] as PackedInt32Array:
			expected.append(vertices[index])
		if _shape_faces(region) != expected:
			differing.append(region)
	_check(differing.is_empty(), "the collision shapes are those of %s (regions differing: %s)"
			% [what, differing])


func _shape_faces(region: int) -> PackedVector3Array:
	var shape := terrain.region_collision_shape(region).shape as ConcavePolygonShape3D
	return shape.get_faces() if shape != null else PackedVector3Array()


# The cells a blast at [param center] clears: those of the ball of
# [param radius] that hold a block that is not blast-proof. No other explosive
# may be in the ball.
static func _cells_a_blast_clears(world: TessmarkWorld, center: Vector3i, radius: int) -> Array[Vector3i]:
	var cells: Array[Vector3i] = []
	for z in range(-radius, radius + 1):
		for y in range(-radius, radius + 1):
			for x in range(-radius, radius + 1):
				var cell := center + Vector3i(x, y, z)
				var block := world.block_at(cell.x, cell.y, cell.z)
				if x * x + y * y + z * z <= radius * radius and TessmarkBlocks.is_interior(cell) \
						and block != TessmarkBlocks.AIR and block not in BLAST_PROOF:
					cells.append(cell)
	cells.sort()
	return cells


static func _sorted_cells(points: PackedVector3Array) -> Array[Vector3i]:
	var cells: Array[Vector3i] = []
	for point in points:
		cells.append(Vector3i(point))
	cells.sort()
	return cells


# The topmost cell of the first column (along x from [param from_x], at
# z = 32) whose top is Dirt.
static func _top_dirt_cell(world: TessmarkWorld, from_x: int) -> Vector3i:
	var z := TessmarkBlocks.MIDDLE
	for x in range(from_x, TessmarkBlocks.SIZE - 8):
		var top := _top_solid_cell(world, x, z)
		if world.block_at(top.x, top.y, top.z) == TessmarkBlocks.DIRT:
			return top
	return Vector3i(-1, -1, -1)


# The topmost cell of column (x, z) that is not Air.
static func _top_solid_cell(world: TessmarkWorld, x: int, z: int) -> Vector3i:
	var y := TessmarkBlocks.SIZE - 2
	while y > 1 and world.block_at(x, y, z) == TessmarkBlocks.AIR:
		y -= 1
	return Vector3i(x, y, z)


# A corridor along +x: a Dirt floor at start.y with two cells of Air above it.
# Returns where a bot stands at its start.
func _dig_corridor(world: TessmarkWorld, start: Vector3i, length: int) -> Vector3:
	for i in length + 1:
		var x := start.x + i
		world.set_block(x, start.y, start.z, TessmarkBlocks.DIRT)
		world.set_block(x, start.y + 1, start.z, TessmarkBlocks.AIR)
		world.set_block(x, start.y + 2, start.z, TessmarkBlocks.AIR)
	return TessmarkTerrain.bot_point(start)


func _check(ok: bool, what: String) -> void:
	if ok:
		_passed += 1
		print("PASS ", what)
	else:
		_failed += 1
		printerr("FAIL ", what)


func _finish() -> void:
	var errors := _errors.count()
	_check(errors == 0, "no engine or script error during the session (%d)" % errors)
	print("%d passed, %d failed" % [_passed, _failed])
	get_tree().quit(0 if _failed == 0 else 1)


func _on_regions_rebuilt(regions: PackedInt32Array) -> void:
	for region in regions:
		_rebuilt[region] = true


func _on_watchdog() -> void:
	_check(false, "the session finished within %d seconds" % WATCHDOG_SECONDS)
	_finish()
