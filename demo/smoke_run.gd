class_name SmokeRun
extends Node
## The scripted session of `godot --headless --path demo -- --smoke`: generates
## a world, waits for every region's meshes from the mesh jobs, digs, builds,
## sets off an explosive, runs the lava, asks for a bot path and scans with the
## radar, checking what it can. Quits with exit code 0 when every check passed
## and 1 otherwise; the last line printed is "N passed, M failed".

## Frames to wait for the meshes to catch up before giving up.
const FRAME_LIMIT := 3000
## A session that has not finished by then (a script error stops it) fails.
const WATCHDOG_SECONDS := 120.0
const LAVA_STEPS := 100
const PLAYER_ORE_MAX := 1000
const DOWN := Vector3(0.0, -1.0, 0.0)

## The terrain under test; set before the node enters the tree.
var terrain: TessmarkTerrain

var _passed: int = 0
var _failed: int = 0
var _rebuilt: Dictionary = {}


func _ready() -> void:
	get_tree().create_timer(WATCHDOG_SECONDS).timeout.connect(_on_watchdog)
	terrain.regions_rebuilt.connect(_on_regions_rebuilt)
	_run()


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

	# Dig the top of a Dirt column from just above it.
	var top := _top_dirt_cell(world)
	_check(top != Vector3i(-1, -1, -1), "a Dirt column to dig was found")
	var eye := Vector3(top) + Vector3(0.5, 1.5, 0.5)
	var region := TessmarkBlocks.region_of(top)
	var job_before := terrain.shown_job(region)
	_rebuilt.clear()
	var dug := world.use_pickaxe(eye, DOWN, false, 0, PLAYER_ORE_MAX, 0, 10)
	_check(dug["changed"] and dug["block_type"] == TessmarkBlocks.DIRT, "the pickaxe digs Dirt")
	_check(world.block_at(top.x, top.y, top.z) == TessmarkBlocks.AIR, "the dug cell is Air")
	_check(await _meshes_catch_up(), "the meshes catch up after digging")
	_check(_rebuilt.has(region) and terrain.shown_job(region) > job_before,
			"digging rebuilt the cell's region")

	# Build a green block where the Dirt was.
	var built := world.use_construction_gun(eye, DOWN, TessmarkBlocks.GREEN_BLOCK, 1,
			PLAYER_ORE_MAX, PLAYER_ORE_MAX, false)
	var place: Vector3 = built.get("place", Vector3(-1.0, -1.0, -1.0))
	_check(built["changed"] and world.block_at(int(place.x), int(place.y), int(place.z))
			== TessmarkBlocks.GREEN_BLOCK, "the construction gun builds a green block")

	# Set off an explosive below it.
	var blast := top - Vector3i(0, 3, 0)
	world.set_block(blast.x, blast.y, blast.z, TessmarkBlocks.EXPLOSIVE)
	var detonation := world.detonate_at(blast.x, blast.y, blast.z, 2)
	_check(detonation["changed"] and detonation["changed_count"] > 0
			and world.block_at(blast.x, blast.y, blast.z) == TessmarkBlocks.AIR,
			"the explosive goes off (%d cells)" % detonation["changed_count"])

	# Lava poured into the crater flows.
	world.set_block(blast.x, blast.y, blast.z, TessmarkBlocks.LAVA)
	var lava_before := world.lava_count()
	for _step in LAVA_STEPS:
		world.do_lava_stuff()
	_check(world.lava_count() > lava_before,
			"lava flows in %d steps (%d to %d cells)" % [LAVA_STEPS, lava_before, world.lava_count()])
	_check(await _meshes_catch_up(), "the meshes catch up after the lava")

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

	_finish()


# Starts jobs for whatever changed and waits until every region shows them.
func _meshes_catch_up() -> bool:
	terrain.update_meshes()
	for _frame in FRAME_LIMIT:
		if terrain.is_up_to_date():
			return true
		await get_tree().process_frame
	return false


# The topmost cell of the first column (along x at z = 32) whose top is Dirt.
func _top_dirt_cell(world: TessmarkWorld) -> Vector3i:
	var z := TessmarkBlocks.MIDDLE
	for x in range(8, TessmarkBlocks.SIZE - 8):
		var y := TessmarkBlocks.SIZE - 2
		while y > 1 and world.block_at(x, y, z) == TessmarkBlocks.AIR:
			y -= 1
		if world.block_at(x, y, z) == TessmarkBlocks.DIRT:
			return Vector3i(x, y, z)
	return Vector3i(-1, -1, -1)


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
	print("%d passed, %d failed" % [_passed, _failed])
	get_tree().quit(0 if _failed == 0 else 1)


func _on_regions_rebuilt(regions: PackedInt32Array) -> void:
	for region in regions:
		_rebuilt[region] = true


func _on_watchdog() -> void:
	_check(false, "the session finished within %d seconds" % WATCHDOG_SECONDS)
	_finish()
