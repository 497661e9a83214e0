extends SceneTree
## Runs every res://suites/*_test.gd in name order:
##   godot --headless --path tests/engine --script res://run_tests.gd [-- --only <substring>]
## Each suite (an [EngineTest]) is added to the tree fresh, its test_ methods
## are awaited in source order, then it is freed. Prints one FAIL line per
## failed check and ends with "ENGINE TESTS: <passed> passed, <failed> failed";
## exit code 0 when nothing failed and at least one check ran, 1 otherwise.

const SUITES_DIR := "res://suites"
const SUMMARY := "ENGINE TESTS: %d passed, %d failed"


func _initialize() -> void:
	_run.call_deferred()


func _run() -> void:
	var only := _only_filter()
	var passed := 0
	var failed := 0
	for path in _suite_paths(only):
		var script := load(path) as GDScript
		if script == null or not script.can_instantiate():
			print("FAIL %s: the suite does not load" % path)
			failed += 1
			continue
		var suite := script.new() as EngineTest
		if suite == null:
			print("FAIL %s: the suite does not extend EngineTest" % path)
			failed += 1
			continue
		suite.name = path.get_file().get_basename()
		root.add_child(suite)
		print("suite ", suite.suite_name())
		for test in _test_names(script):
			suite.current_test = test
			await suite.call(test)
		passed += suite.passed
		failed += suite.failed
		suite.free()
		# Let objects queued for deletion by the suite go before the next one.
		await process_frame
	if passed + failed == 0:
		print("FAIL no checks ran (filter '%s')" % only)
		failed += 1
	print(SUMMARY % [passed, failed])
	quit(0 if failed == 0 else 1)


func _only_filter() -> String:
	var args := OS.get_cmdline_user_args()
	var at := args.find("--only")
	return args[at + 1] if at >= 0 and at + 1 < args.size() else ""


func _suite_paths(only: String) -> PackedStringArray:
	var paths := PackedStringArray()
	for file in DirAccess.get_files_at(SUITES_DIR):
		if file.ends_with("_test.gd") and (only.is_empty() or only in file):
			paths.append(SUITES_DIR.path_join(file))
	paths.sort()
	return paths


# The suite's test_ methods in the order its source declares them.
func _test_names(script: GDScript) -> PackedStringArray:
	var names := PackedStringArray()
	for line in script.source_code.split("\n"):
		if line.begins_with("func test_"):
			names.append(line.trim_prefix("func ").get_slice("(", 0).strip_edges())
	return names
