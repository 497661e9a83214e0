extends EngineTest
## A match of three engines on 127.0.0.1: a server with bots of both teams,
## lava and detonations, a client whose world gets corrupted, and a client
## that joins late and sends bad packets and floods. Each engine is
## res://match/match_peer.gd, runs under its own time limit and reports in a
## file; the match ends with equal worlds everywhere. 60 seconds of ticks at
## 20 a second, run at 60 a second.
##
## With the environment variable [constant WINDOWS_CLIENT_VARIABLE] naming a
## Windows engine, a Linux run starts the two clients in that engine under
## Wine (in the Wine prefix the environment names): a Linux server and Windows
## clients must end with the same worlds.

const PEER_SCRIPT := "res://match/match_peer.gd"
const MATCH_TICKS := 1200
const CORRUPT_AT_TICK := 300
# Bounds of the waits: the server's port, the late joiner, the whole match.
const START_LIMIT_MSEC := 20000
const LATE_JOIN_DELAY_SEC := 6.0
const MATCH_LIMIT_MSEC := 90000
const POLL_SEC := 0.1
const EXIT_LIMIT_MSEC := 10000
const PEERS: Array[String] = ["server", "first", "late"]
const WINDOWS_CLIENT_VARIABLE := "TESSMARK_MATCH_WINDOWS_CLIENT"

var _pids: Array[int] = []


func test_three_engines_end_a_match_with_equal_worlds() -> void:
	var dir := _fresh_run_dir()
	_start(dir, ["--role", "server", "--name", "server", "--clients", "2",
			"--ticks", str(MATCH_TICKS)])
	var port := await _read_when_written(dir.path_join("port"), START_LIMIT_MSEC)
	if not check(not port.is_empty(), "the server listens"):
		await _stop(dir)
		return
	var client_engine := _windows_client_engine()
	if not client_engine.is_empty():
		print("match of engines: the clients run in %s under Wine" % client_engine)
	_start(dir, ["--role", "client", "--name", "first", "--team", "1", "--port", port,
			"--corrupt-at", str(CORRUPT_AT_TICK)], client_engine)
	await get_tree().create_timer(LATE_JOIN_DELAY_SEC).timeout
	_start(dir, ["--role", "client", "--name", "late", "--team", "2", "--port", port, "--rogue"],
			client_engine)
	var results := {}
	var deadline := Time.get_ticks_msec() + MATCH_LIMIT_MSEC
	while results.size() < PEERS.size() and Time.get_ticks_msec() < deadline:
		await get_tree().create_timer(POLL_SEC).timeout
		for peer in PEERS:
			var path := dir.path_join(peer + ".json")
			if peer not in results and FileAccess.file_exists(path):
				results[peer] = JSON.parse_string(FileAccess.get_file_as_string(path))
	await _stop(dir)
	if not check_eq(results.size(), PEERS.size(), "every engine reported: %s" % [results.keys()]):
		return
	for peer in PEERS:
		check(not results[peer].has("error"),
				"%s ran to its end: %s" % [peer, results[peer].get("error")])
	var server: Dictionary = results["server"]
	var first: Dictionary = results["first"]
	var late: Dictionary = results["late"]

	check(server["tick"] >= MATCH_TICKS, "the server ran %d ticks" % server["tick"])
	for client: Dictionary in [first, late]:
		check_eq(client["tick"], server["tick"], client["name"] + " applied the last tick")
		check_eq(client["fingerprint"], server["fingerprint"],
				client["name"] + "'s world is the server's")
	check((first["desyncs"] as Array).size() >= 1 and first["desyncs"][0] >= CORRUPT_AT_TICK,
			"the corrupted client was told: %s" % [first["desyncs"]])
	check((first["snapshots"] as Array).size() >= 2, "and resynced: %s" % [first["snapshots"]])
	check(late["snapshots"][0] > 0, "the late client joined at tick %d" % late["snapshots"][0])
	check_eq(late["desyncs"], [], "the late client never desynced")
	var refusals: Dictionary = server["refusals"]
	for reason in ["more than", "unknown message 77", "only the server sends ticks",
			"unknown method 99", "do_lava_stuff is the server's", "detonate_at",
			"use_construction_gun"]:
		check(refusals.keys().any(func(kind: String) -> bool: return kind.begins_with(reason)),
				"the server refused '%s': %s" % [reason, refusals])
	check(server["stats"]["requests_accepted"] > 0, "and applied the rest")
	_print_figures(server, [first, late])


func _print_figures(server: Dictionary, clients: Array[Dictionary]) -> void:
	print("match: %d ticks (%.0f s of game time) in %.1f s; fingerprint %s equal on %d engines"
			% [server["tick"], server["tick"] / 20.0, server["wall_msec"] / 1000.0,
			server["fingerprint"], clients.size() + 1])
	print("match: snapshot of the generated world %d bytes, fingerprint %d us"
			% [server["generated_snapshot_bytes"], server["fingerprint_usec"]])
	for client in clients:
		var game_seconds: float = (client["tick"] - client["snapshots"][0]) / 20.0
		var stats: Dictionary = client["stats"]
		print(("match: %s: %.0f B/s on the wire in, %.0f B/s of tick payload, %d snapshots"
				+ " (%d B), %d requests sent over %.0f s") % [client["name"], client["wire_bytes_received"] / game_seconds,
				(stats["tick_bytes"]) / game_seconds, stats["snapshots"], stats["snapshot_bytes"],
				client["requests_sent"], game_seconds])


func _fresh_run_dir() -> String:
	var dir := OS.get_user_data_dir().path_join("match_run_%d" % OS.get_process_id())
	_clear(dir)
	DirAccess.make_dir_recursive_absolute(dir)
	return dir


# Starts an engine of the match; in [param windows_engine] under Wine when
# that is not empty (the engine sees this system's files on drive Z:).
func _start(dir: String, args: Array[String], windows_engine: String = "") -> void:
	var project := ProjectSettings.globalize_path("res://")
	var drive := "Z:" if not windows_engine.is_empty() else ""
	var command: Array[String] = ["--headless", "--path", drive + project,
			"--script", PEER_SCRIPT, "--", "--dir", drive + dir]
	if windows_engine.is_empty():
		_pids.append(OS.create_process(OS.get_executable_path(), command + args))
	else:
		_pids.append(OS.create_process("wine", [windows_engine] + command + args))


# The Windows engine the clients run in, or "" for this engine.
func _windows_client_engine() -> String:
	if OS.get_name() == "Windows":
		return ""
	return OS.get_environment(WINDOWS_CLIENT_VARIABLE)


func _read_when_written(path: String, limit_msec: int) -> String:
	var deadline := Time.get_ticks_msec() + limit_msec
	while Time.get_ticks_msec() < deadline:
		if FileAccess.file_exists(path):
			return FileAccess.get_file_as_string(path).strip_edges()
		await get_tree().create_timer(POLL_SEC).timeout
	return ""


# Waits for the engines to quit, ends any still running, and removes the
# run's files.
func _stop(dir: String) -> void:
	var deadline := Time.get_ticks_msec() + EXIT_LIMIT_MSEC
	while _pids.any(OS.is_process_running) and Time.get_ticks_msec() < deadline:
		await get_tree().create_timer(POLL_SEC).timeout
	for pid in _pids:
		if pid > 0 and OS.is_process_running(pid):
			check(false, "engine %d had not quit by itself" % pid)
			OS.kill(pid)
	_pids.clear()
	_clear(dir)


static func _clear(dir: String) -> void:
	if not DirAccess.dir_exists_absolute(dir):
		return
	for file in DirAccess.get_files_at(dir):
		DirAccess.remove_absolute(dir.path_join(file))
	DirAccess.remove_absolute(dir)
