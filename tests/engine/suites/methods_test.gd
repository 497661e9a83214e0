extends EngineTest
## Every method of TessmarkWorld called two ways: typed, as GDScript calls a
## method of a known class (the engine's pointer call), and untyped through
## Object.callv (the engine's variant call). Each pair of calls runs on two
## equal worlds; the results and the worlds after must agree, and the result
## must be what the method promises.

const SEED := 1234
const ORE_FACTOR := 40
## The floor of the flat world: Dirt at this height under Air.
const FLOOR_Y := 10
const BOT_TEAM := 1
const BOT_MAX_NODES := 12288
const DOWN := Vector3(0.0, -1.0, 0.0)
const MESH_KEYS: PackedStringArray = ["vertices", "normals", "uvs", "colors", "shade_colors",
		"texture_ids", "indices"]
const MESH_TYPES: Array[int] = [TYPE_PACKED_VECTOR3_ARRAY, TYPE_PACKED_VECTOR3_ARRAY,
		TYPE_PACKED_VECTOR2_ARRAY, TYPE_PACKED_COLOR_ARRAY, TYPE_PACKED_COLOR_ARRAY,
		TYPE_PACKED_INT32_ARRAY, TYPE_PACKED_INT32_ARRAY]

## The world the last [method _both] left after its typed call.
var world: TessmarkWorld


func test_grid_methods() -> void:
	var fresh := TessmarkWorld.new()
	check_eq(fresh.lava_count(), 0, "a new world has no lava")
	check_eq(fresh.take_dirty_regions(), PackedInt32Array(range(64)), "a new world has every region dirty")
	check_eq(fresh.take_dirty_regions(), PackedInt32Array(), "taking dirty regions clears them")

	check_eq(_both("reset_empty", [275], func(w: TessmarkWorld) -> Variant:
			w.reset_empty(275)
			return null), null, "reset_empty returns nothing")
	check_eq(world.block_at(1, 1, 1), TessmarkBlocks.LAVA, "reset_empty(275) fills with Lava")
	check_eq(world.lava_count(), 64 * 64 * 64, "reset_empty(275) counts every cell as lava")

	check_eq(_both("set_block", [5, 6, 7, 257], func(w: TessmarkWorld) -> Variant:
			return w.set_block(5, 6, 7, 257)), true, "set_block on an interior cell")
	check_eq(world.block_at(5, 6, 7), TessmarkBlocks.DIRT, "set_block keeps the low byte of 257")
	check_eq(_both("set_block", [0, 6, 7, 1], func(w: TessmarkWorld) -> Variant:
			return w.set_block(0, 6, 7, 1)), false, "set_block on a border cell")
	check_eq(_both("block_at", [5, 6, 7], func(w: TessmarkWorld) -> Variant:
			return w.block_at(5, 6, 7), _set_explosive_at_5_6_7), TessmarkBlocks.EXPLOSIVE, "block_at")
	check_eq(_both("block_at", [-1, 6, 7], func(w: TessmarkWorld) -> Variant:
			return w.block_at(-1, 6, 7)), 0, "block_at outside the world")
	check_eq(_both("lava_count", [], func(w: TessmarkWorld) -> Variant:
			return w.lava_count(), _set_explosive_at_5_6_7), _lava_in_generated_world(),
			"lava_count of the generated world")
	check_eq(_both("take_dirty_regions", [], func(w: TessmarkWorld) -> Variant:
			return w.take_dirty_regions(), _set_explosive_at_5_6_7), PackedInt32Array([0]),
			"take_dirty_regions after one edit")

	var blocks := PackedByteArray()
	blocks.resize(64 * 64 * 64)
	blocks[5 + 64 * 6 + 4096 * 7] = TessmarkBlocks.LAVA
	check_eq(_both("load_blocks", [blocks], func(w: TessmarkWorld) -> Variant:
			return w.load_blocks(blocks)), true, "load_blocks of a whole grid")
	check_eq(world.block_at(5, 6, 7), TessmarkBlocks.LAVA, "load_blocks puts cell (x, y, z) at x + 64 y + 4096 z")
	check_eq(world.lava_count(), 1, "load_blocks recounts the lava")
	check_eq(_both("load_blocks", [PackedByteArray([1, 2, 3])], func(w: TessmarkWorld) -> Variant:
			return w.load_blocks(PackedByteArray([1, 2, 3]))), false, "load_blocks of a short array")

	check_eq(_both("generate_cave_map", [false, 7, 99], func(w: TessmarkWorld) -> Variant:
			return w.generate_cave_map(false, 7, 99)), true, "generate_cave_map")
	check_eq(world.lava_count(), 0, "a world generated without lava has none")

	var saved: PackedByteArray = _both("get_blocks", [], func(w: TessmarkWorld) -> Variant:
			return w.get_blocks(), _set_explosive_at_5_6_7)
	check_eq(saved.size(), 64 * 64 * 64, "get_blocks returns every cell")
	check_eq(saved[5 + 64 * 6 + 4096 * 7], TessmarkBlocks.EXPLOSIVE, "get_blocks in load_blocks order")
	var copy := TessmarkWorld.new()
	check(copy.load_blocks(saved) and copy.get_blocks() == saved, "load_blocks(get_blocks()) gives the world back")
	saved[5 + 64 * 6 + 4096 * 7] = TessmarkBlocks.AIR
	check_eq(world.block_at(5, 6, 7), TessmarkBlocks.EXPLOSIVE, "changing the array changes nothing in the world")

	check_eq(_both("set_tessmark_virus", [true], func(w: TessmarkWorld) -> Variant:
			w.set_tessmark_virus(true)
			return null), null, "set_tessmark_virus returns nothing")
	check_eq(world.take_dirty_regions(), PackedInt32Array(), "set_tessmark_virus marks nothing dirty")


func test_lava_steps() -> void:
	var pour := func(w: TessmarkWorld) -> void:
		_make_flat_world(w)
		w.set_block(40, FLOOR_Y + 3, 40, TessmarkBlocks.LAVA)
	check_eq(_both("do_lava_stuff", [], func(w: TessmarkWorld) -> Variant:
			w.do_lava_stuff()
			return null, pour), null, "do_lava_stuff returns nothing")
	check_eq(world.block_at(40, FLOOR_Y + 2, 40), TessmarkBlocks.LAVA, "lava falls one cell in a step")
	check_eq(world.lava_count(), 2, "lava leaves no hole as it falls")
	var virus := func(w: TessmarkWorld) -> void:
		pour.call(w)
		w.set_tessmark_virus(true)
	_both("do_lava_stuff", [], func(w: TessmarkWorld) -> Variant:
			w.do_lava_stuff()
			return null, virus)
	check_eq(world.lava_count(), 7, "virus lava grows into the six cells around it")


func test_meshes() -> void:
	var floor_region := TessmarkBlocks.region_of(Vector3i(12, FLOOR_Y, 20))
	var render: Dictionary = _both("build_region_debug_mesh", [floor_region],
			func(w: TessmarkWorld) -> Variant: return w.build_region_debug_mesh(floor_region),
			_make_flat_world)
	_check_mesh(render, "render mesh of a floor region")
	check(not (render["vertices"] as PackedVector3Array).is_empty(), "a floor region has faces")
	var collision: Dictionary = _both("build_region_collision_mesh", [floor_region, 2],
			func(w: TessmarkWorld) -> Variant: return w.build_region_collision_mesh(floor_region, 2),
			_make_flat_world)
	_check_mesh(collision, "collision mesh of a floor region")
	check(not (collision["indices"] as PackedInt32Array).is_empty(), "a floor region collides")
	for region in [-1, 64]:
		var empty: Dictionary = _both("build_region_debug_mesh", [region],
				func(w: TessmarkWorld) -> Variant: return w.build_region_debug_mesh(region))
		_check_mesh(empty, "render mesh of region %d" % region)
		check(empty.values().all(func(array: Variant) -> bool: return array.is_empty()),
				"region %d has no faces" % region)


func test_aiming_tools() -> void:
	var eye := Vector3(12.5, FLOOR_Y + 2.5, 20.5)
	var ray: Dictionary = _both("raycast", [eye, DOWN, 10.0], func(w: TessmarkWorld) -> Variant:
			return w.raycast(eye, DOWN, 10.0), _make_flat_world)
	check_eq(ray, {"hit": Vector3(12, FLOOR_Y, 20), "place": Vector3(12, FLOOR_Y + 1, 20)},
			"raycast down onto the floor")
	check_eq(_both("raycast", [eye, Vector3.ZERO, 10.0], func(w: TessmarkWorld) -> Variant:
			return w.raycast(eye, Vector3.ZERO, 10.0), _make_flat_world), {}, "raycast without a direction")

	var dug: Dictionary = _both("use_pickaxe", [eye, DOWN, false, -5, 1000, 0, 10],
			func(w: TessmarkWorld) -> Variant: return w.use_pickaxe(eye, DOWN, false, -5, 1000, 0, 10),
			_make_flat_world)
	check_eq(dug, {"changed": true, "block_type": TessmarkBlocks.DIRT, "ore": 0, "cash": 0, "weight": 0,
			"cost": 0, "hit": Vector3(12, FLOOR_Y, 20), "place": Vector3(12, FLOOR_Y + 1, 20)},
			"the pickaxe digs the floor")
	check_eq(world.block_at(12, FLOOR_Y, 20), TessmarkBlocks.AIR, "the dug cell is Air")
	check_eq(dug.keys(), ["changed", "block_type", "ore", "cash", "weight", "cost", "hit", "place"],
			"the pickaxe's keys in order")

	var built: Dictionary = _both("use_construction_gun",
			[eye, DOWN, TessmarkBlocks.GREEN_BLOCK, 1, 1000, 1000, false],
			func(w: TessmarkWorld) -> Variant:
				return w.use_construction_gun(eye, DOWN, TessmarkBlocks.GREEN_BLOCK, 1, 1000, 1000, false),
			_make_flat_world)
	check(built["changed"] and built["place"] == Vector3(12, FLOOR_Y + 1, 20),
			"the gun builds in front of the floor: %s" % built)
	check(built["cost"] > 0, "building costs ore: %s" % built)
	check_eq(world.block_at(12, FLOOR_Y + 1, 20), TessmarkBlocks.GREEN_BLOCK, "the built cell")

	var far: Dictionary = _both("use_pickaxe", [eye + Vector3(0, 20, 0), DOWN, false, 0, 1000, 0, 10],
			func(w: TessmarkWorld) -> Variant:
				return w.use_pickaxe(eye + Vector3(0, 20, 0), DOWN, false, 0, 1000, 0, 10),
			_make_flat_world)
	check_eq(far, {"changed": false, "block_type": 0, "ore": 0, "cash": 0, "weight": 0, "cost": 0},
			"the pickaxe out of reach")


func test_explosives_and_radar() -> void:
	var mine := func(w: TessmarkWorld) -> void:
		_make_flat_world(w)
		w.set_block(30, FLOOR_Y, 30, TessmarkBlocks.EXPLOSIVE)
	var blast: Dictionary = _both("detonate_at", [30, FLOOR_Y, 30, 2], func(w: TessmarkWorld) -> Variant:
			return w.detonate_at(30, FLOOR_Y, 30, 2), mine)
	var cells: PackedVector3Array = blast["changed_cells"]
	check_eq(blast.keys(), ["changed", "changed_count", "changed_cells"], "detonation keys in order")
	check(blast["changed"] and blast["changed_count"] == cells.size() and cells.size() == 13,
			"the blast clears the floor's disc of radius 2: %s" % blast)
	check(Vector3(30, FLOOR_Y, 30) in cells, "the explosive itself is cleared")
	check(Array(cells).all(func(cell: Vector3) -> bool:
			return world.block_at(int(cell.x), int(cell.y), int(cell.z)) == TessmarkBlocks.AIR),
			"every reported cell is Air")
	check_eq(_both("detonate_at", [31, FLOOR_Y, 30, 2], func(w: TessmarkWorld) -> Variant:
			return w.detonate_at(31, FLOOR_Y, 30, 2), _make_flat_world),
			{"changed": false, "changed_count": 0, "changed_cells": PackedVector3Array()},
			"no explosive, no blast")

	var gem := func(w: TessmarkWorld) -> void:
		_make_flat_world(w)
		w.set_block(30, 30, 20, TessmarkBlocks.PRECIOUS_HIGH)
	var origin := Vector3(30.5, 30.5, 25.5)
	var look := Vector3(0.0, 0.0, -1.0)
	var radar: Dictionary = _both("scan_prospecting_radar", [origin, look], func(w: TessmarkWorld) -> Variant:
			return w.scan_prospecting_radar(origin, look), gem)
	check(radar["found"] and radar["value"] == 1000 and radar["block_type"] == TessmarkBlocks.PRECIOUS_HIGH,
			"the radar finds the gem: %s" % radar)
	check_eq(radar.get("position"), Vector3i(30, 30, 20), "the radar reports the gem's cell")
	check_eq(typeof(radar["distance"]), TYPE_FLOAT, "the radar's distance is a float")


func test_bot_searches() -> void:
	var from := TessmarkTerrain.bot_point(Vector3i(10, FLOOR_Y, 20))
	var to := TessmarkTerrain.bot_point(Vector3i(15, FLOOR_Y, 20))
	for method in ["find_bot_surface_path", "find_bot_mining_path"]:
		var path: PackedVector3Array = _both(method, [from, to, BOT_TEAM, BOT_MAX_NODES],
				func(w: TessmarkWorld) -> Variant:
					if method == "find_bot_surface_path":
						return w.find_bot_surface_path(from, to, BOT_TEAM, BOT_MAX_NODES)
					return w.find_bot_mining_path(from, to, BOT_TEAM, BOT_MAX_NODES),
				_make_flat_world)
		check(path.size() == 6 and path[0] == from and path[path.size() - 1] == to,
				"%s walks five cells over the floor: %s" % [method, path])
		var nowhere: PackedVector3Array = _both(method, [from, to, BOT_TEAM, 0],
				func(w: TessmarkWorld) -> Variant:
					if method == "find_bot_surface_path":
						return w.find_bot_surface_path(from, to, BOT_TEAM, 0)
					return w.find_bot_mining_path(from, to, BOT_TEAM, 0),
				_make_flat_world)
		check_eq(nowhere, PackedVector3Array(), "%s with no nodes to search" % method)


func test_resource_searches() -> void:
	var origin := TessmarkTerrain.bot_point(Vector3i(10, FLOOR_Y, 20))
	var avoid := PackedVector3Array()
	var finds := func(w: TessmarkWorld) -> void:
		_make_flat_world(w)
		w.set_block(20, FLOOR_Y + 1, 20, TessmarkBlocks.PRECIOUS_HIGH)
		w.set_block(14, FLOOR_Y + 1, 24, TessmarkBlocks.ORE)
	var precious: Dictionary = _both("find_accessible_precious_resource", [origin, avoid, 0.0, 10.0],
			func(w: TessmarkWorld) -> Variant:
				return w.find_accessible_precious_resource(origin, avoid, 0.0, 10.0), finds)
	check_eq(precious.keys(), ["found", "resource_position", "work_position", "approach_position",
			"block_type", "cash_value", "distance"], "a found resource's keys in order")
	check_eq(precious.get("resource_position"), Vector3i(20, FLOOR_Y + 1, 20), "the gem is found")
	check_eq(precious.get("cash_value"), 1000, "the gem's cash value")
	check_eq(typeof(precious.get("approach_position")), TYPE_VECTOR3, "the approach is a point")

	var all: Array[Dictionary] = _both("find_accessible_precious_resources", [origin, avoid, 0.0, 10.0, 5],
			func(w: TessmarkWorld) -> Variant:
				return w.find_accessible_precious_resources(origin, avoid, 0.0, 10.0, 5), finds)
	check(all.is_typed() and all.get_typed_builtin() == TYPE_DICTIONARY, "the list is an Array[Dictionary]")
	check(all.size() == 1 and all[0] == precious, "the list holds the one gem: %s" % [all])

	var ore: Dictionary = _both("find_accessible_ore_resource", [origin, avoid, 0.0, 10.0],
			func(w: TessmarkWorld) -> Variant:
				return w.find_accessible_ore_resource(origin, avoid, 0.0, 10.0), finds)
	check(ore["found"] and ore["resource_position"] == Vector3i(14, FLOOR_Y + 1, 24)
			and ore["block_type"] == TessmarkBlocks.ORE, "the ore is found: %s" % ore)

	var gem_avoided := PackedVector3Array([Vector3(20.5, FLOOR_Y + 1.5, 20.5)])
	check_eq(_both("find_accessible_precious_resource", [origin, gem_avoided, 3.0, 10.0],
			func(w: TessmarkWorld) -> Variant:
				return w.find_accessible_precious_resource(origin, gem_avoided, 3.0, 10.0), finds),
			{"found": false}, "a gem inside an avoid zone is passed over")


func test_mesh_job_calls() -> void:
	var region := TessmarkBlocks.region_of(Vector3i(12, FLOOR_Y, 20))
	var first: int = _both("start_region_mesh_job", [region, 1], func(w: TessmarkWorld) -> Variant:
			return w.start_region_mesh_job(region, 1), _make_flat_world)
	check_eq(first, 1, "the first job of a world is job 1")
	check_eq(world.start_region_mesh_job(64, 1), 0, "no job for region 64")
	var typed: Dictionary = await _next_job_result(world)
	var untyped: Dictionary = {}
	var other := TessmarkWorld.new()
	_make_flat_world(other)
	other.callv("start_region_mesh_job", [region, 1])
	for _frame in 600:
		untyped = other.callv("take_region_mesh_job_result", [])
		if not untyped.is_empty():
			break
		await get_tree().process_frame
	check_eq(typed.keys(), ["job_id", "region", "render", "collision"], "a job result's keys in order")
	check_eq(untyped, typed, "typed and untyped job results")
	check_eq(typed.get("render"), world.build_region_debug_mesh(region), "the job's render mesh")
	check_eq(typed.get("collision"), world.build_region_collision_mesh(region, 1), "the job's collision mesh")
	check_eq(world.take_region_mesh_job_result(), {}, "nothing more to take")


func test_generated_world_results() -> void:
	var generated := TessmarkWorld.new()
	_generate(generated)
	var empty_regions := 0
	for region in TessmarkBlocks.REGION_COUNT:
		var render: Dictionary = _same_world_both(generated, "build_region_debug_mesh", [region],
				func(w: TessmarkWorld) -> Variant: return w.build_region_debug_mesh(region))
		for team in [1, 2]:
			_same_world_both(generated, "build_region_collision_mesh", [region, team],
					func(w: TessmarkWorld) -> Variant: return w.build_region_collision_mesh(region, team))
		if (render["vertices"] as PackedVector3Array).is_empty():
			empty_regions += 1
	check(empty_regions < TessmarkBlocks.REGION_COUNT, "the generated world has faces")

	var middle := TessmarkBlocks.MIDDLE
	var origin := TessmarkTerrain.bot_point(_top_solid_cell(generated, middle, middle))
	var avoid := PackedVector3Array()
	var found: Array[Dictionary] = _same_world_both(generated, "find_accessible_precious_resources",
			[origin, avoid, 0.0, 64.0, 50], func(w: TessmarkWorld) -> Variant:
				return w.find_accessible_precious_resources(origin, avoid, 0.0, 64.0, 50))
	check(not found.is_empty(), "precious blocks are reachable from the middle of the surface")
	for target in found:
		var cell: Vector3i = target["resource_position"]
		check(target["found"] and generated.block_at(cell.x, cell.y, cell.z) == target["block_type"]
				and target["block_type"] in [TessmarkBlocks.PRECIOUS_LOW, TessmarkBlocks.PRECIOUS_HIGH],
				"a found resource is a precious block where it says: %s" % target)
	var radar: Dictionary = _same_world_both(generated, "scan_prospecting_radar", [origin, DOWN],
			func(w: TessmarkWorld) -> Variant: return w.scan_prospecting_radar(origin, DOWN))
	check(radar.has("found"), "the radar answers on the generated world")
	var goal := TessmarkTerrain.bot_point(_top_solid_cell(generated, middle + 6, middle))
	var path: PackedVector3Array = _same_world_both(generated, "find_bot_mining_path",
			[origin, goal, BOT_TEAM, BOT_MAX_NODES], func(w: TessmarkWorld) -> Variant:
				return w.find_bot_mining_path(origin, goal, BOT_TEAM, BOT_MAX_NODES))
	check(path.size() >= 2 and path[0] == origin and path[path.size() - 1] == goal,
			"a mining path over the surface, %s to %s: %s" % [origin, goal, path])


signal lava_tick


func test_calls_through_callables_and_signals() -> void:
	var made := ClassDB.instantiate(&"TessmarkWorld") as TessmarkWorld
	check(made != null and made.lava_count() == 0, "ClassDB.instantiate makes a world")
	var set_lava := Callable(made, &"set_block")
	check_eq(set_lava.get_argument_count(), 4, "a method's callable knows its arguments")
	check_eq(set_lava.call(5, 5, 5, TessmarkBlocks.LAVA), true, "a call through a Callable")
	check_eq(made.block_at.bind(5, 5).call(5), TessmarkBlocks.LAVA, "a call through a bound Callable")
	made.set_block.call_deferred(6, 5, 5, TessmarkBlocks.LAVA)
	await get_tree().process_frame
	check_eq(made.block_at(6, 5, 5), TessmarkBlocks.LAVA, "a deferred call")
	lava_tick.connect(made.do_lava_stuff)
	lava_tick.emit()
	check_eq(made.block_at(5, 4, 5), TessmarkBlocks.LAVA, "a signal steps the lava")
	lava_tick.disconnect(made.do_lava_stuff)

	# A world made on a loading thread is used on the main thread.
	var loaded: Array[TessmarkWorld] = []
	var thread := Thread.new()
	thread.start(func() -> void: loaded.append(TessmarkWorld.new()))
	thread.wait_to_finish()
	check(loaded[0].generate_cave_map(true, ORE_FACTOR, SEED) and loaded[0].lava_count() == _lava_in_generated_world(),
			"a world made on another thread works on the main thread")


# --- Helpers -------------------------------------------------------------------

# Calls a const method typed and untyped on the same world; checks that both
# give the same result and returns it.
func _same_world_both(w: TessmarkWorld, method: String, args: Array, typed: Callable) -> Variant:
	var typed_result: Variant = typed.call(w)
	check_eq(w.callv(method, args), typed_result, "%s%s: untyped call against typed call" % [method, args])
	return typed_result


# The topmost cell of column (x, z) that is not Air.
static func _top_solid_cell(w: TessmarkWorld, x: int, z: int) -> Vector3i:
	var y := TessmarkBlocks.SIZE - 2
	while y > 1 and w.block_at(x, y, z) == TessmarkBlocks.AIR:
		y -= 1
	return Vector3i(x, y, z)


# Calls [param method] with [param args] untyped on one world and [param typed]
# on an equal one (both made by [param prepare], or generated from SEED), checks
# that the results and the worlds after agree, keeps the typed call's world in
# [member world] and returns its result.
func _both(method: String, args: Array, typed: Callable, prepare: Callable = _generate) -> Variant:
	var typed_world := TessmarkWorld.new()
	var untyped_world := TessmarkWorld.new()
	prepare.call(typed_world)
	prepare.call(untyped_world)
	var typed_result: Variant = typed.call(typed_world)
	var untyped_result: Variant = untyped_world.callv(method, args)
	check_eq(untyped_result, typed_result, "%s%s: untyped call against typed call" % [method, args])
	check_eq(_fingerprint(untyped_world), _fingerprint(typed_world),
			"%s%s: the worlds after an untyped and a typed call" % [method, args])
	world = typed_world
	return typed_result


# The generated world, its dirty regions taken.
func _generate(w: TessmarkWorld) -> void:
	w.generate_cave_map(true, ORE_FACTOR, SEED)
	w.take_dirty_regions()


func _set_explosive_at_5_6_7(w: TessmarkWorld) -> void:
	_generate(w)
	w.set_block(5, 6, 7, TessmarkBlocks.EXPLOSIVE)


func _lava_in_generated_world() -> int:
	var generated := TessmarkWorld.new()
	_generate(generated)
	return generated.lava_count()


# Air everywhere but a Dirt floor over the whole interior at FLOOR_Y; its
# dirty regions taken.
static func _make_flat_world(w: TessmarkWorld) -> void:
	var blocks := PackedByteArray()
	blocks.resize(64 * 64 * 64)
	for z in range(1, 63):
		for x in range(1, 63):
			blocks[x + 64 * FLOOR_Y + 4096 * z] = TessmarkBlocks.DIRT
	w.load_blocks(blocks)
	w.take_dirty_regions()


# All a script can see of a world: its cells, its lava and its dirty regions
# (taken).
static func _fingerprint(w: TessmarkWorld) -> Array:
	return [w.get_blocks(), w.lava_count(), w.take_dirty_regions()]


func _check_mesh(mesh: Dictionary, what: String) -> void:
	check_eq(mesh.keys(), Array(MESH_KEYS), "%s: keys in order" % what)
	for i in MESH_KEYS.size():
		check_eq(typeof(mesh.get(MESH_KEYS[i])), MESH_TYPES[i], "%s: type of %s" % [what, MESH_KEYS[i]])
	var vertices: PackedVector3Array = mesh.get("vertices", PackedVector3Array())
	var indices: PackedInt32Array = mesh.get("indices", PackedInt32Array())
	check(indices.size() % 3 == 0, "%s: whole triangles" % what)
	check(Array(indices).all(func(i: int) -> bool: return i >= 0 and i < vertices.size()),
			"%s: indices within the vertices" % what)


func _next_job_result(w: TessmarkWorld) -> Dictionary:
	for _frame in 600:
		var result := w.take_region_mesh_job_result()
		if not result.is_empty():
			return result
		await get_tree().process_frame
	check(false, "a mesh job delivered within 600 frames")
	return {}
