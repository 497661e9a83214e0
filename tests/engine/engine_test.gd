class_name EngineTest
extends Node
## Base of the engine test suites in res://suites/. The runner (run_tests.gd)
## adds a fresh suite to the tree, awaits each method whose name starts with
## [code]test_[/code] in source order, then frees the suite.

## Printed to stderr, the stream engine errors go to, around calls that print
## an engine error on purpose; the outer runner accepts ERROR lines only
## between these two markers, and fails a window that holds none.
const EXPECTED_ERRORS_BEGIN := "TESSMARK EXPECTED ERRORS BEGIN: "
const EXPECTED_ERRORS_END := "TESSMARK EXPECTED ERRORS END"

## Whether an expected-errors window is open (the runner counts errors
## printed outside one as failures).
static var expecting_errors: bool = false

var passed: int = 0
var failed: int = 0
## The test being run, named in failure lines.
var current_test: String = ""

var _window: ErrorLog = null


## Collects the engine errors printed while it is added to the OS loggers,
## from any thread.
class ErrorLog extends Logger:
	var _mutex := Mutex.new()
	var _errors := PackedStringArray()

	func _log_error(function: String, _file: String, _line: int, code: String, rationale: String,
			_editor_notify: bool, error_type: int, _script_backtraces: Array[ScriptBacktrace]) -> void:
		if error_type != ERROR_TYPE_ERROR:
			return
		_mutex.lock()
		_errors.append("%s: %s" % [function, rationale if not rationale.is_empty() else code])
		_mutex.unlock()

	func errors() -> PackedStringArray:
		_mutex.lock()
		var copy := _errors.duplicate()
		_mutex.unlock()
		return copy


## Counts a check; prints a FAIL line naming [param what] when
## [param condition] is false.
func check(condition: bool, what: String) -> bool:
	if condition:
		passed += 1
	else:
		failed += 1
		print("FAIL %s.%s: %s" % [suite_name(), current_test, what])
	return condition


## [method check] that [param actual] equals [param expected] (same type, same value).
func check_eq(actual: Variant, expected: Variant, what: String) -> bool:
	var same: bool = typeof(actual) == typeof(expected) and actual == expected
	return check(same, "%s: got %s (%s), expected %s (%s)" % [what, _short(actual),
			type_string(typeof(actual)), _short(expected), type_string(typeof(expected))])


## Waits [param count] process frames: [code]await wait_frames(3)[/code].
func wait_frames(count: int) -> void:
	for _frame in count:
		await get_tree().process_frame


## Opens a window in which engine errors are expected (see the constants above).
func expect_errors_begin(what: String) -> void:
	assert(_window == null, "expected-error windows do not nest")
	printerr(EXPECTED_ERRORS_BEGIN + what)
	_window = ErrorLog.new()
	OS.add_logger(_window)
	expecting_errors = true


## Closes the window opened by [method expect_errors_begin] and returns the
## errors printed in it, each as "<function>: <message>".
func expect_errors_end() -> PackedStringArray:
	expecting_errors = false
	OS.remove_logger(_window)
	var errors := _window.errors()
	_window = null
	printerr(EXPECTED_ERRORS_END)
	return errors


## The suite's name: its file name without "_test.gd".
func suite_name() -> String:
	return (get_script() as Script).resource_path.get_file().trim_suffix("_test.gd")


static func _short(value: Variant) -> String:
	var text := str(value)
	return text if text.length() <= 600 else text.left(600) + "..."
