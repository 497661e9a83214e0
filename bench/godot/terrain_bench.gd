extends Node
## Times TessmarkTerrain in the running engine, at 60 frames a second, and
## prints its figures; see README.md in this folder.
##   godot --headless --path bench/godot -- [--node current|baseline] [--both-teams]
## "baseline" is the node as it was before its meshes were handed to the
## engine as packed arrays (baseline/tessmark_terrain_baseline.gd), kept to
## measure side by side.

const SEED := 1234
const ORE_FACTOR := 40
const FRAMES_PER_SECOND := 60
const BUDGET_MS := 1.0
const REBUILD_RUNS := 5
const DIGS := 40
const LAVA_FRAMES := 10 * FRAMES_PER_SECOND
const FRAME_LIMIT := 2000
const DOWN := Vector3(0.0, -1.0, 0.0)
const BASELINE_SCRIPT := "res://baseline/tessmark_terrain_baseline.gd"

var _terrain: Node3D
var _world: TessmarkWorld


func _ready() -> void:
	Engine.max_fps = FRAMES_PER_SECOND
	var args := OS.get_cmdline_user_args()
	var node_kind := "current"
	if args.has("--node"):
		node_kind = args[args.find("--node") + 1]
	_terrain = load(BASELINE_SCRIPT).new() if node_kind == "baseline" else TessmarkTerrain.new()
	_terrain.generate_on_ready = false
	_terrain.frame_budget_ms = BUDGET_MS
	if args.has("--both-teams"):
		_terrain.collision_teams = TessmarkTerrain.CollisionTeams.BOTH_TEAMS
	add_child(_terrain)
	# The bench drives the node's frame work itself, to time it.
	_terrain.set_process(false)
	_world = _terrain.world
	print("node: ", node_kind, " (both teams' collision)" if args.has("--both-teams") else "")
	await _full_rebuilds()
	await _pickaxe_uses()
	await _lava_steps()
	get_tree().quit()


# Figure 1: every region of a freshly generated world, 1 ms budget.
func _full_rebuilds() -> void:
	var totals := PackedFloat64Array()
	var worst_frames := PackedFloat64Array()
	var frame_counts := PackedFloat64Array()
	var frame_times := PackedFloat64Array()
	_world.generate_cave_map(true, ORE_FACTOR, SEED)
	for run in REBUILD_RUNS:
		# The first run meshes the world just generated; the others rebuild it.
		if run > 0:
			_terrain.rebuild_all()
		var total := 0.0
		var worst := 0.0
		var frames := 0
		while frames < FRAME_LIMIT:
			var spent := _timed_update()
			frame_times.append(spent)
			total += spent
			worst = maxf(worst, spent)
			frames += 1
			if _terrain.is_up_to_date():
				break
			await get_tree().process_frame
		totals.append(total)
		worst_frames.append(worst)
		frame_counts.append(frames)
	_print_figure("full rebuild: main-thread ms in all", totals)
	_print_figure("full rebuild: largest main-thread ms in one frame", worst_frames)
	_print_figure("full rebuild: frames", frame_counts)
	_print_figure("full rebuild: main-thread ms per frame", frame_times)


# Figure 2: a pickaxe use until the region shows its new mesh.
func _pickaxe_uses() -> void:
	var frame_counts := PackedFloat64Array()
	var totals := PackedFloat64Array()
	for dig in DIGS:
		var top := _top_dirt_cell(8 + dig % 48, TessmarkBlocks.MIDDLE - 8 + 8 * (dig / 48))
		if top.x < 0:
			continue
		await get_tree().process_frame
		var region := TessmarkBlocks.region_of(top)
		var shown_before: int = _terrain.shown_job(region)
		var eye := Vector3(top) + Vector3(0.5, 1.5, 0.5)
		var start := Time.get_ticks_usec()
		_world.use_pickaxe(eye, DOWN, false, 0, 1000, 0, 10)
		var total := (Time.get_ticks_usec() - start) / 1000.0
		var frames := 0
		var shown_after := -1
		while frames < FRAME_LIMIT:
			total += _timed_update()
			if shown_after < 0 and _terrain.shown_job(region) != shown_before:
				shown_after = frames
			if shown_after >= 0 and _terrain.is_up_to_date():
				break
			await get_tree().process_frame
			frames += 1
		frame_counts.append(shown_after)
		totals.append(total)
	_print_figure("pickaxe: frames after the dig until its mesh shows", frame_counts)
	_print_figure("pickaxe: main-thread ms from the dig until all is built", totals)


# Figure 3: a lava step every frame for ten seconds.
func _lava_steps() -> void:
	_world.generate_cave_map(true, ORE_FACTOR, SEED)
	while not _terrain.is_up_to_date():
		_terrain.update_meshes()
		await get_tree().process_frame
	var memory_before := _memory()
	var frame_times := PackedFloat64Array()
	var deltas := PackedFloat64Array()
	var last := Time.get_ticks_usec()
	var lava_before := _world.lava_count()
	var vertices_before := _shown_vertices()
	var most_jobs := 0
	for _frame in LAVA_FRAMES:
		var start := Time.get_ticks_usec()
		_world.do_lava_stuff()
		frame_times.append((Time.get_ticks_usec() - start) / 1000.0 + _timed_update())
		if _terrain.has_method("jobs_in_flight"):
			most_jobs = maxi(most_jobs, _terrain.jobs_in_flight())
		else:
			most_jobs = maxi(most_jobs, _terrain.get("_jobs_running"))
		await get_tree().process_frame
		var now := Time.get_ticks_usec()
		deltas.append((now - last) / 1000.0)
		last = now
	var memory_after := _memory()
	print("lava: %d cells before, %d after; %d render vertices shown before, %d after" % [
			lava_before, _world.lava_count(), vertices_before, _shown_vertices()])
	print("lava: most jobs in flight %d" % most_jobs)
	_print_figure("lava: main-thread ms per frame (lava step and meshes)", frame_times)
	_print_figure("lava: frame time ms", deltas)
	for key: String in memory_before:
		print("lava: %s before %d, after %d" % [key, memory_before[key], memory_after[key]])


func _shown_vertices() -> int:
	var count := 0
	for region in TessmarkBlocks.REGION_COUNT:
		var mesh: Mesh = _terrain.region_mesh(region).mesh
		if mesh != null:
			count += mesh.surface_get_array_len(0)
	return count


func _timed_update() -> float:
	var start := Time.get_ticks_usec()
	_terrain.update_meshes()
	return (Time.get_ticks_usec() - start) / 1000.0


func _memory() -> Dictionary:
	return {
		"resident KiB": _resident_kib(),
		"engine static bytes": int(Performance.get_monitor(Performance.MEMORY_STATIC)),
		"objects": int(Performance.get_monitor(Performance.OBJECT_COUNT)),
	}


static func _resident_kib() -> int:
	var status := FileAccess.open("/proc/self/status", FileAccess.READ)
	if status == null:
		return -1
	while not status.eof_reached():
		var line := status.get_line()
		if line.begins_with("VmRSS:"):
			return line.get_slice(":", 1).strip_edges().get_slice(" ", 0).to_int()
	return -1


func _top_dirt_cell(x: int, z: int) -> Vector3i:
	var y := TessmarkBlocks.SIZE - 2
	while y > 1 and _world.block_at(x, y, z) == TessmarkBlocks.AIR:
		y -= 1
	if _world.block_at(x, y, z) == TessmarkBlocks.DIRT:
		return Vector3i(x, y, z)
	return Vector3i(-1, -1, -1)


static func _print_figure(what: String, values: PackedFloat64Array) -> void:
	var sorted := values.duplicate()
	sorted.sort()
	var count := sorted.size()
	if count == 0:
		print("%s: no values" % what)
		return
	print("%-56s median %8.3f  p99 %8.3f  max %8.3f  (n %d)" % [what, sorted[count / 2],
			sorted[mini(count - 1, int(count * 0.99))], sorted[count - 1], count])
