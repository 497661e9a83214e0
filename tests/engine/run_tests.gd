extends SceneTree
## Runs every res://suites/*_test.gd in name order:
##   godot --headless --path tests/engine --script res://run_tests.gd [-- --only <substring>]
## Each suite (an [EngineTest]) is added to the tree fresh, its test_ methods
## are awaited in source order, then it is freed. Prints one FAIL line per
## failed check and ends with "ENGINE TESTS: <passed> passed, <failed> failed";
## exit code 0 when nothing failed and at least one check ran, 1 otherwise.
## An engine error or warning printed while a test runs, outside the windows
## it marks as expecting errors, fails that test.

const SUITES_DIR := "res://suites"
const SUMMARY := "ENGINE TESTS: %d passed, %d failed"

var _unexpected := UnexpectedErrors.new()


## Counts the errors and warnings printed outside expected-errors windows,
## from any thread.
class UnexpectedErrors extends Logger:
	var _mutex := Mutex.new()
	var _count: int = 0

	func _log_error(_function: String, _file: String, _line: int, _code: String, _rationale: String,
			_editor_notify: bool, error_type: int, _script_backtraces: Array[ScriptBacktrace]) -> void:
		# A window expects engine errors, never script errors or warnings.
		if EngineTest.expecting_errors and error_type == ERROR_TYPE_ERROR:
			return
		_mutex.lock()
		_count += 1
		_mutex.unlock()

	func count() -> int:
		_mutex.lock()
		var counted := _count
		_mutex.unlock()
		return counted


func _initialize() -> void:
	_run.call_deferred()


func _run() -> void:
	OS.add_logger(_unexpected)
	var only := _only_filter()
	var passed := 0
	var failed := 0
	for path in _suite_paths(only):
		var script := load(path) as GDScript
		if script == null or not script.can_instantiate():
			print("FAIL %s: the suite does not load" % path)
			failed += 1
			continue
		var instance: Object = script.new()
		var suite := instance as EngineTest
		if suite == null:
			print("FAIL %s: the suite does not extend EngineTest" % path)
			failed += 1
			if not instance is RefCounted:
				instance.free()
			continue
		suite.name = path.get_file().get_basename()
		root.add_child(suite)
		print("suite ", suite.suite_name())
		for test in _test_names(script):
			suite.current_test = test
			var errors_before := _unexpected.count()
			await suite.call(test)
			var errors := _unexpected.count() - errors_before
			if errors > 0:
				suite.check(false, "%d engine errors or warnings printed outside expected-errors windows" % errors)
		passed += suite.passed
		failed += suite.failed
		suite.free()
		# Let objects queued for deletion by the suite go before the next one.
		await process_frame
	if passed + failed == 0:
		print("FAIL no checks ran (filter '%s')" % only)
		failed += 1
	print(SUMMARY % [passed, failed])
	OS.remove_logger(_unexpected)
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
