extends EngineTest
## Background mesh jobs in the engine: results equal to the immediate meshes,
## a world freed or a game quit while jobs run.

const SEED := 1234
const TEAM := 1
const FRAME_LIMIT := 1200


func test_jobs_of_all_regions_equal_the_immediate_meshes() -> void:
	var world := TessmarkWorld.new()
	world.generate_cave_map(true, 40, SEED)
	var started: Dictionary = {}
	for region in TessmarkBlocks.REGION_COUNT:
		started[world.start_region_mesh_job(region, TEAM)] = region
	check_eq(started.keys(), range(1, 65), "job ids 1 to 64")
	# Jobs mesh the world of their start: an edit after it shows in no result.
	# (5, 5, 5) lies inside region 0, on none of its faces.
	var render_before := world.build_region_debug_mesh(0)
	var edited := TessmarkBlocks.EXPLOSIVE if world.block_at(5, 5, 5) == TessmarkBlocks.AIR else TessmarkBlocks.AIR
	world.set_block(5, 5, 5, edited)
	check(world.build_region_debug_mesh(0) != render_before, "the edit changes region 0's mesh")
	var results := await _take_results(world, started.size())
	check_eq(results.size(), started.size(), "every job delivers")
	var mismatched := PackedStringArray()
	for result in results:
		var region: int = result["region"]
		check_eq(started.get(result["job_id"]), region, "job %d meshes the region it was given" % result["job_id"])
		if region == 0:
			check_eq(result["render"], render_before, "region 0's job meshes the world of its start")
			continue
		if result["render"] != world.build_region_debug_mesh(region):
			mismatched.append("render %d" % region)
		if result["collision"] != world.build_region_collision_mesh(region, TEAM):
			mismatched.append("collision %d" % region)
	check_eq(mismatched, PackedStringArray(), "job meshes that differ from the immediate ones")


func test_a_world_freed_with_jobs_running() -> void:
	var doomed := TessmarkWorld.new()
	doomed.generate_cave_map(true, 40, SEED)
	var doomed_id := doomed.get_instance_id()
	for region in TessmarkBlocks.REGION_COUNT:
		doomed.start_region_mesh_job(region, TEAM)
	doomed = null
	check(not is_instance_id_valid(doomed_id), "the world is freed as its last reference goes")
	# Another world's jobs run on the same workers and get only their own results.
	var world := TessmarkWorld.new()
	world.generate_cave_map(false, 3, SEED + 1)
	var job := world.start_region_mesh_job(21, TEAM)
	var results := await _take_results(world, 1)
	check(results.size() == 1 and results[0]["job_id"] == job and results[0]["region"] == 21,
			"the other world gets its one result")
	await wait_frames(10)
	check_eq(world.take_region_mesh_job_result(), {}, "and nothing of the freed world's jobs")


func test_quitting_with_jobs_running() -> void:
	# A node left in the tree starts a thousand jobs as the game quits and the
	# tree is torn down; the world goes with the node. The run's clean exit,
	# after the last suite, is the check.
	var quitter := JobsAtQuit.new()
	quitter.world.generate_cave_map(true, 40, SEED)
	get_tree().root.add_child.call_deferred(quitter)
	await get_tree().process_frame
	check(quitter.is_inside_tree(), "the node waits in the tree for the game to quit")


## Starts many mesh jobs when it leaves the tree.
class JobsAtQuit extends Node:
	var world := TessmarkWorld.new()

	func _exit_tree() -> void:
		for _round in 16:
			for region in TessmarkBlocks.REGION_COUNT:
				world.start_region_mesh_job(region, TEAM)


# Takes [param count] results, waiting frames between tries.
func _take_results(world: TessmarkWorld, count: int) -> Array[Dictionary]:
	var results: Array[Dictionary] = []
	for _frame in FRAME_LIMIT:
		var result := world.take_region_mesh_job_result()
		while not result.is_empty():
			results.append(result)
			result = world.take_region_mesh_job_result()
		if results.size() >= count:
			break
		await get_tree().process_frame
	return results
