extends EngineTest
## TessmarkWorld as the engine's class database, and so the editor, sees it.

## Every script method, in registration order, as "name(arg: Type, ...) ->
## Return", with " const" for methods that only read the world. A new method
## is one more row.
const SIGNATURES: PackedStringArray = [
	"reset_empty(fill_type: int) -> void",
	"load_blocks(blocks: PackedByteArray) -> bool",
	"generate_cave_map(include_lava: bool, ore_factor: int, seed: int) -> bool",
	"set_tessmark_virus(enabled: bool) -> void",
	"set_block(x: int, y: int, z: int, block_type: int) -> bool",
	"block_at(x: int, y: int, z: int) -> int const",
	"lava_count() -> int const",
	"take_dirty_regions() -> PackedInt32Array",
	"build_region_debug_mesh(region: int) -> Dictionary const",
	"build_region_collision_mesh(region: int, player_team: int) -> Dictionary const",
	"start_region_mesh_job(region: int, player_team: int) -> int",
	"take_region_mesh_job_result() -> Dictionary",
	"raycast(origin: Vector3, direction: Vector3, max_distance: float) -> Dictionary const",
	"scan_prospecting_radar(origin: Vector3, look_vector: Vector3) -> Dictionary const",
	"find_accessible_precious_resource(origin: Vector3, avoid_positions: PackedVector3Array,"
			+ " avoid_radius: float, max_vertical_delta: float) -> Dictionary const",
	"find_accessible_precious_resources(origin: Vector3, avoid_positions: PackedVector3Array,"
			+ " avoid_radius: float, max_vertical_delta: float, limit: int) -> Array[Dictionary] const",
	"find_accessible_ore_resource(origin: Vector3, avoid_positions: PackedVector3Array,"
			+ " avoid_radius: float, max_vertical_delta: float) -> Dictionary const",
	"find_bot_surface_path(origin: Vector3, destination: Vector3, player_team: int,"
			+ " max_nodes: int) -> PackedVector3Array const",
	"find_bot_mining_path(origin: Vector3, destination: Vector3, player_team: int,"
			+ " max_nodes: int) -> PackedVector3Array const",
	"use_pickaxe(origin: Vector3, direction: Vector3, mine_lava: bool, player_ore: int,"
			+ " player_ore_max: int, player_weight: int, player_weight_max: int) -> Dictionary",
	"use_construction_gun(origin: Vector3, direction: Vector3, block_type: int, player_team: int,"
			+ " player_ore: int, player_ore_max: int, sandbox: bool) -> Dictionary",
	"detonate_at(x: int, y: int, z: int, radius: int) -> Dictionary",
	"do_lava_stuff() -> void",
	"get_blocks() -> PackedByteArray const",
]


func test_a_ref_counted_class_scripts_can_create() -> void:
	check(ClassDB.class_exists(&"TessmarkWorld"), "the class is registered")
	check_eq(ClassDB.get_parent_class(&"TessmarkWorld"), &"RefCounted", "parent class")
	check(ClassDB.can_instantiate(&"TessmarkWorld"), "scripts can create it")
	check_eq(ClassDB.get_inheriters_from_class(&"TessmarkWorld"), PackedStringArray(),
			"classes derived from it")
	var world := TessmarkWorld.new()
	check(world is RefCounted and world.get_class() == "TessmarkWorld", "a new object is a TessmarkWorld")


func test_methods_as_the_editor_sees_them() -> void:
	var seen := PackedStringArray()
	for method: Dictionary in ClassDB.class_get_method_list(&"TessmarkWorld", true):
		seen.append(_signature(method))
		check_eq(method["default_args"], [], "%s has no default arguments" % method["name"])
	for i in maxi(seen.size(), SIGNATURES.size()):
		var expected: String = SIGNATURES[i] if i < SIGNATURES.size() else "(none)"
		var actual: String = seen[i] if i < seen.size() else "(none)"
		check_eq(actual, expected, "method %d" % (i + 1))


func test_no_properties_signals_or_constants() -> void:
	check_eq(ClassDB.class_get_property_list(&"TessmarkWorld", true), [], "properties")
	check_eq(ClassDB.class_get_signal_list(&"TessmarkWorld", true), [], "signals")
	check_eq(ClassDB.class_get_integer_constant_list(&"TessmarkWorld", true), PackedStringArray(),
			"constants")


# "name(arg: Type, ...) -> Return[ const]" of a method as the class database lists it.
static func _signature(method: Dictionary) -> String:
	var args := PackedStringArray()
	for arg: Dictionary in method["args"]:
		args.append("%s: %s" % [arg["name"], _type_name(arg)])
	var text := "%s(%s) -> %s" % [method["name"], ", ".join(args), _type_name(method["return"])]
	if method["flags"] & METHOD_FLAG_CONST:
		text += " const"
	return text


static func _type_name(info: Dictionary) -> String:
	var type: int = info["type"]
	if type == TYPE_NIL:
		return "Variant" if info["usage"] & PROPERTY_USAGE_NIL_IS_VARIANT else "void"
	if type == TYPE_ARRAY and info["hint"] == PROPERTY_HINT_ARRAY_TYPE:
		return "Array[%s]" % info["hint_string"]
	return type_string(type)
