extends EngineTest
## Calls TessmarkWorld refuses: the wrong number or types of arguments, an int
## outside 32 bits, a call from another thread. Each prints one error naming
## the method, changes nothing and gives the neutral result.

const SEED := 1234
const INT32_OVERFLOW := 2147483648

var world: TessmarkWorld


# A fresh generated world in [member world], its dirty regions taken.
func _new_world() -> void:
	world = TessmarkWorld.new()
	world.generate_cave_map(true, 40, SEED)
	world.take_dirty_regions()


func test_variant_calls_with_wrong_arguments() -> void:
	# [method, arguments, what is wrong]
	var cases: Array[Array] = [
		["set_block", [5, 5, 5], "too few arguments"],
		["block_at", [5, 5, 5, 5], "too many arguments"],
		["lava_count", [1], "too many arguments"],
		["set_block", ["5", 5, 5, TessmarkBlocks.LAVA], "a String for an int"],
		["set_block", [INT32_OVERFLOW, 5, 5, TessmarkBlocks.LAVA], "an int of 2^31"],
		["set_block", [5, 5, -INT32_OVERFLOW - 1, TessmarkBlocks.LAVA], "an int below -2^31"],
		["reset_empty", [Vector3.ONE], "a Vector3 for an int"],
		["load_blocks", [[1, 2, 3]], "an Array for a PackedByteArray"],
		["raycast", [1, Vector3.DOWN, 10.0], "an int for a Vector3"],
		["find_accessible_precious_resource", [Vector3.ONE, null, 1.0, 1.0], "null for a PackedVector3Array"],
		["use_pickaxe", [Vector3.ONE, Vector3.DOWN, false, 0, 100, 0, INT32_OVERFLOW], "an int of 2^31"],
		["detonate_at", [5, 5, 5], "too few arguments"],
		["get_blocks", [0], "too many arguments"],
	]
	for case in cases:
		_new_world()
		var before := _fingerprint()
		expect_errors_begin("TessmarkWorld.%s with %s" % [case[0], case[2]])
		var result: Variant = world.callv(case[0], case[1])
		var errors := expect_errors_end()
		_check_refused(case[0], case[2], result, null, errors, before)


func test_pointer_calls_with_ints_outside_32_bits() -> void:
	_new_world()
	var before := _fingerprint()
	expect_errors_begin("typed set_block with x = 2^31")
	var set: bool = world.set_block(INT32_OVERFLOW, 5, 5, TessmarkBlocks.LAVA)
	_check_refused("set_block", "x = 2^31", set, false, expect_errors_end(), before)
	expect_errors_begin("typed block_at with z = -2^31 - 1")
	var block: int = world.block_at(5, 5, -INT32_OVERFLOW - 1)
	_check_refused("block_at", "z = -2^31 - 1", block, 0, expect_errors_end(), before)
	expect_errors_begin("typed start_region_mesh_job with region = 2^40")
	var job: int = world.start_region_mesh_job(1 << 40, 1)
	_check_refused("start_region_mesh_job", "region = 2^40", job, 0, expect_errors_end(), before)
	expect_errors_begin("typed detonate_at with radius = 2^31")
	var blast: Dictionary = world.detonate_at(5, 5, 5, INT32_OVERFLOW)
	_check_refused("detonate_at", "radius = 2^31", blast, {}, expect_errors_end(), before)


func test_calls_from_another_thread() -> void:
	_new_world()
	var before := _fingerprint()
	var results: Array = []
	var thread := Thread.new()
	expect_errors_begin("TessmarkWorld.set_block and block_at from another thread")
	thread.start(func() -> void:
		results.append(world.set_block(5, 5, 5, TessmarkBlocks.LAVA))
		results.append(world.block_at(5, 5, 5)))
	thread.wait_to_finish()
	var errors := expect_errors_end()
	check_eq(results, [false, 0], "calls from another thread give neutral results")
	check_eq(errors.size(), 2, "one error per refused call: %s" % [errors])
	check(Array(errors).all(func(error: String) -> bool: return "thread" in error),
			"the errors say why: %s" % [errors])
	check_eq(_fingerprint(), before, "calls from another thread change nothing")
	check(world.set_block(5, 5, 5, TessmarkBlocks.LAVA), "the main thread still may")


func _check_refused(method: String, what: String, result: Variant, neutral: Variant,
		errors: PackedStringArray, before: Array) -> void:
	check_eq(result, neutral, "%s with %s: neutral result" % [method, what])
	check(errors.size() >= 1 and ("TessmarkWorld.%s" % method) in errors[0],
			"%s with %s: the error names the method: %s" % [method, what, errors])
	check_eq(_fingerprint(), before, "%s with %s: the world is unchanged" % [method, what])


# All a script can see of the world: its cells, its lava and its dirty
# regions (taken).
func _fingerprint() -> Array:
	return [world.get_blocks(), world.lava_count(), world.take_dirty_regions()]
