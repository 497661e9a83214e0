extends SceneTree
## One engine of a scripted match, started by the match suite:
##   godot --headless --path tests/engine --script res://match/match_peer.gd -- \
##       --role server|client --dir <folder> [--name N] [--team T] [--ticks N]
##       [--corrupt-at TICK] [--rogue] [--realtime] [--time-limit SECONDS]
## The server listens on 127.0.0.1 (a port the system picks, written to
## <folder>/port), plays bots of both teams, detonations and lava, and runs
## its ticks at [constant TICK_RATE] a frame each, as fast as
## [constant FRAMES_PER_SECOND] allows (with --realtime: [constant TICK_RATE]
## a second). A client joins, digs, builds and sets off
## explosives as a player of its team; --corrupt-at changes its world around
## the match once, --rogue also sends bad packets and floods of requests.
## Every engine writes its figures to <folder>/<name>.json and quits on its
## own: the server when its ticks are done and every client has reported,
## a client once it has applied the server's last tick; each after
## [constant TIME_LIMIT_SEC] (or --time-limit) at the latest.

const LOOPBACK := "127.0.0.1"
const TICK_RATE := 20
const FRAMES_PER_SECOND := 60
const TIME_LIMIT_SEC := 75
const WORLD_SEED := 4242
const ORE_FACTOR := 40
const MAX_CLIENTS := 4
# The server keeps ticking until every client has played this many ticks.
const TICKS_AFTER_JOIN := 200
# Bots: how often they dig, and how far they look.
const BOT_TICKS := 4
const BOT_AVOID_RADIUS := 3.0
const BOT_MAX_CLIMB := 4.0
const BOT_STARTS: Array[Vector2i] = [
	Vector2i(16, 16), Vector2i(48, 16), Vector2i(16, 48), Vector2i(48, 48),
]
const SERVER_BLAST_TICKS := 100
const VIRUS_TICKS := Vector2i(600, 660)
const DETONATION_RADIUS := 2
# Players: a request every this many frames, and a rogue's flood.
const PLAYER_FRAMES := 3
const FLOOD_FRAMES := 240
const FLOOD_SIZE := 300

var _options: Dictionary = {}
var _match: TessmarkMatch
var _started_msec: int = 0
var _frames: int = 0
var _rng := RandomNumberGenerator.new()
var _total_ticks: int = 0
var _final_tick: int = -1
# JSON numbers are doubles: 64-bit fingerprints travel as text.
var _final_fingerprint: String = ""
var _join_ticks: Dictionary[int, int] = {}
var _bots: Array[Dictionary] = []
var _explosives: Array[Vector3i] = []
var _corrupted: bool = false
var _desync_ticks: Array[int] = []
var _snapshot_ticks: Array[int] = []
var _refusals: Dictionary[String, int] = {}
var _requests_sent: int = 0
var _bad_packets_sent: int = 0
var _done: bool = false
var _ticking_since_msec: int = -1


func _initialize() -> void:
	_options = _parse_options(OS.get_cmdline_user_args())
	_started_msec = Time.get_ticks_msec()
	Engine.max_fps = FRAMES_PER_SECOND
	_rng.seed = hash(_options.get("name", "server"))
	_match = TessmarkMatch.new()
	_match.auto_tick = false
	_match.tick_rate = TICK_RATE
	var peer := ENetMultiplayerPeer.new()
	if _options["role"] == "server":
		peer.set_bind_ip(LOOPBACK)
		if peer.create_server(0, MAX_CLIENTS) != OK:
			_finish({"error": "no server"})
			return
		_match.multiplayer_peer = peer
		_match.world.generate_cave_map(true, ORE_FACTOR, WORLD_SEED)
		_match.tick_started.connect(_on_server_tick)
		_match.request_refused.connect(func(_peer: int, reason: String) -> void:
			var kind := reason.get_slice(":", 0).left(40)
			_refusals[kind] = _refusals.get(kind, 0) + 1)
		peer.peer_connected.connect(func(id: int) -> void: _join_ticks[id] = _match.tick)
		_total_ticks = int(_options.get("ticks", "1200"))
		_start_bots()
		_write("port", str(peer.host.get_local_port()))
	else:
		if peer.create_client(LOOPBACK, int(_options["port"])) != OK:
			_finish({"error": "no client"})
			return
		_match.multiplayer_peer = peer
		_match.desync_detected.connect(func(at_tick: int, _e: int, _a: int) -> void:
			_desync_ticks.append(at_tick))
		_match.snapshot_loaded.connect(func(at_tick: int) -> void: _snapshot_ticks.append(at_tick))
		_match.call_applied.connect(_on_call_applied)
	root.add_child(_match)


func _process(_delta: float) -> bool:
	if _done:
		return true
	_frames += 1
	if Time.get_ticks_msec() - _started_msec > 1000 * int(_options.get("time-limit", TIME_LIMIT_SEC)):
		_finish({"error": "time limit"})
		return true
	if _options["role"] == "server":
		_serve()
	else:
		_play()
	return false


#region Server

func _serve() -> void:
	var last_join: int = _join_ticks.values().max() if not _join_ticks.is_empty() else 0
	var end_tick := maxi(_total_ticks, last_join + TICKS_AFTER_JOIN)
	# The last tick is one with a fingerprint, so every peer can compare.
	end_tick = ceili(float(end_tick) / _match.hash_interval_ticks) * _match.hash_interval_ticks
	var clients := int(_options.get("clients", "0"))
	if _final_tick < 0 and not _join_ticks.is_empty():
		if (_join_ticks.size() < clients or _match.tick < end_tick) and _tick_due():
			_match.advance_tick()
		# Requests that come in later are applied but never sent: the
		# fingerprint of the last tick sent is the one every peer must have.
		if _join_ticks.size() >= clients and _match.tick >= end_tick:
			_final_tick = _match.tick
			_final_fingerprint = str(_match.fingerprint())
			_write("final", JSON.stringify({"tick": _final_tick, "fingerprint": _final_fingerprint}))
	if _final_tick < 0:
		return
	# Keep the connections up until every client has its last tick.
	var reported := 0
	for file in DirAccess.get_files_at(_options["dir"]):
		if file.ends_with(".json") and file != "server.json":
			reported += 1
	if reported >= clients:
		var cost_usec := Time.get_ticks_usec()
		_match.fingerprint()
		cost_usec = Time.get_ticks_usec() - cost_usec
		var snapshot := TessmarkCallCodec.compress_blocks(_match.world.get_blocks())
		_finish({"tick": _final_tick, "fingerprint": _final_fingerprint, "fingerprint_usec": cost_usec,
				"snapshot_bytes_now": snapshot.size(), "refusals": _refusals,
				"generated_snapshot_bytes": _generated_snapshot_size()})


# One tick a frame, or with --realtime as many as [constant TICK_RATE] a second
# of wall time since the first.
func _tick_due() -> bool:
	if "realtime" not in _options:
		return true
	if _ticking_since_msec < 0:
		_ticking_since_msec = Time.get_ticks_msec()
	return _match.tick < (Time.get_ticks_msec() - _ticking_since_msec) * TICK_RATE / 1000.0


func _on_server_tick(at_tick: int) -> void:
	if at_tick == VIRUS_TICKS.x or at_tick == VIRUS_TICKS.y:
		_match.set_tessmark_virus(at_tick == VIRUS_TICKS.x)
	if at_tick % BOT_TICKS == 0:
		_move_bots()
	if at_tick % SERVER_BLAST_TICKS == 0:
		var column := Vector2i(_rng.randi_range(8, 55), _rng.randi_range(8, 55))
		var top := _top_cell(column)
		_match.set_block(top.x, top.y, top.z, TessmarkBlocks.EXPLOSIVE)
		_match.detonate_at(top.x, top.y, top.z, DETONATION_RADIUS + 1)


# Two bots a team: each digs its way to the nearest ore it can reach, keeping
# clear of the other bots' targets.
func _start_bots() -> void:
	for i in BOT_STARTS.size():
		var top := _top_cell(BOT_STARTS[i])
		_bots.append({"team": 1 + i % 2, "position": TessmarkTerrain.bot_point(top),
				"target": Vector3.INF})


func _move_bots() -> void:
	for bot in _bots:
		var avoid := PackedVector3Array()
		for other in _bots:
			if not is_same(other, bot) and other["target"] != Vector3.INF:
				avoid.append(other["target"])
		var found := _match.world.find_accessible_ore_resource(bot["position"], avoid,
				BOT_AVOID_RADIUS, BOT_MAX_CLIMB)
		if not found.get("found", false):
			bot["target"] = Vector3.INF
			continue
		var work: Vector3i = found["work_position"]
		var resource: Vector3i = found["resource_position"]
		bot["target"] = Vector3(resource)
		var aim := Vector3(work) + Vector3(0.5, 0.5, 0.5)
		var origin := aim + Vector3(0.0, 1.5, 0.0)
		var dug := _match.use_pickaxe(origin, Vector3.DOWN, false, 0, 1000, 0, 10)
		if not dug.get("changed", false):
			_match.set_block(work.x, work.y, work.z, TessmarkBlocks.AIR)
		if work == resource:
			bot["position"] = found["approach_position"]
			# Bots mark their ground with their team's blocks.
			var block := TessmarkBlocks.TEAM1_BLOCK if bot["team"] == 1 else TessmarkBlocks.TEAM2_BLOCK
			_match.use_construction_gun(origin, Vector3.DOWN, block, bot["team"], 100, 1000, false)


func _generated_snapshot_size() -> int:
	var world := TessmarkWorld.new()
	world.generate_cave_map(true, ORE_FACTOR, WORLD_SEED)
	return TessmarkCallCodec.compress_blocks(world.get_blocks()).size()

#endregion

#region Client

func _play() -> void:
	var final := _read_json("final")
	if not final.is_empty() and _match.is_synced() and _match.tick >= int(final["tick"]):
		_finish_client()
		return
	if not _match.is_synced():
		return
	var corrupt_at := int(_options.get("corrupt-at", "-1"))
	if corrupt_at >= 0 and not _corrupted and _match.tick >= corrupt_at:
		# Around the match: the server never hears of this.
		_corrupted = true
		_match.world.set_block(32, 32, 32, TessmarkBlocks.BEDROCK)
		_match.world.set_block(33, 32, 32, TessmarkBlocks.PRECIOUS_HIGH)
	if "rogue" in _options and _frames % FLOOD_FRAMES == 0:
		_misbehave()
	if _frames % PLAYER_FRAMES == 0:
		_act()


# One action of a player of the team: dig a column's top, build on it, or set
# off an explosive this player built.
func _act() -> void:
	var team := int(_options.get("team", "1"))
	var top := _top_cell(Vector2i(_rng.randi_range(4, 59), _rng.randi_range(4, 59)))
	var above := Vector3(top) + Vector3(0.5, 1.5, 0.5)
	var choice := _rng.randi_range(0, 9)
	if choice < 5:
		_match.request_pickaxe(above, Vector3.DOWN, choice == 0, 0, 1000, 0, 10)
	elif choice < 8 or _explosives.is_empty():
		var blocks: Array[int] = [TessmarkBlocks.EXPLOSIVE, TessmarkBlocks.GREEN_BLOCK,
				TessmarkBlocks.LADDER, TessmarkBlocks.TEAM1_BLOCK if team == 1 else TessmarkBlocks.TEAM2_BLOCK]
		_match.request_construction(above, Vector3.DOWN, blocks[_rng.randi() % blocks.size()],
				team, 500, 1000)
	else:
		var cell: Vector3i = _explosives.pop_front()
		_match.request_detonation(cell.x, cell.y, cell.z, DETONATION_RADIUS)
	_requests_sent += 1


func _on_call_applied(_at_tick: int, source: int, method: StringName, result: Variant) -> void:
	if source != _match.multiplayer_peer.get_unique_id() or method != &"use_construction_gun":
		return
	var built: Dictionary = result
	if built.get("changed", false) and built["block_type"] == TessmarkBlocks.EXPLOSIVE:
		_explosives.append(Vector3i(built["place"]))


# Bad packets and a flood of requests.
func _misbehave() -> void:
	var peer := _match.multiplayer_peer
	peer.transfer_mode = MultiplayerPeer.TRANSFER_MODE_RELIABLE
	peer.set_target_peer(TessmarkMatch.SERVER_PEER)
	var packets: Array[PackedByteArray] = [
		PackedByteArray([77, 1, 2]),
		PackedByteArray([1, 0, 0, 0, 0, 0]),
		PackedByteArray([3, 99]),
		PackedByteArray([3, TessmarkCallCodec.Method.DO_LAVA_STUFF]),
		PackedByteArray([3, TessmarkCallCodec.Method.DETONATE_AT, 1, 2]),
		PackedByteArray([3]) + TessmarkCallCodec.encode_call(TessmarkCallCodec.Method.DETONATE_AT,
				[0, 0, 0, 50]),
	]
	for packet in packets:
		peer.put_packet(packet)
		_bad_packets_sent += 1
	_match.request_construction(Vector3(32.5, 62.5, 32.5), Vector3.DOWN, TessmarkBlocks.GREEN_BLOCK,
			7, 100, 100)
	for i in FLOOD_SIZE:
		_match.request_pickaxe(Vector3(32.5, 62.5, 32.5), Vector3.DOWN, false, 0, 1000, 0, 10)
	_requests_sent += 1 + FLOOD_SIZE


func _finish_client() -> void:
	var peer := _match.multiplayer_peer as ENetMultiplayerPeer
	var received := peer.host.pop_statistic(ENetConnection.HOST_TOTAL_RECEIVED_DATA)
	var sent := peer.host.pop_statistic(ENetConnection.HOST_TOTAL_SENT_DATA)
	_finish({"tick": _match.tick, "fingerprint": str(_match.fingerprint()), "desyncs": _desync_ticks,
			"snapshots": _snapshot_ticks, "stats": _match.stats, "wire_bytes_received": received,
			"wire_bytes_sent": sent, "requests_sent": _requests_sent,
			"bad_packets_sent": _bad_packets_sent})

#endregion


func _top_cell(column: Vector2i) -> Vector3i:
	for y in range(TessmarkBlocks.SIZE - 2, 0, -1):
		if _match.world.block_at(column.x, y, column.y) != TessmarkBlocks.AIR:
			return Vector3i(column.x, y, column.y)
	return Vector3i(column.x, 1, column.y)


func _finish(result: Dictionary) -> void:
	if _done:
		return
	_done = true
	result["name"] = _options.get("name", "server")
	result["wall_msec"] = Time.get_ticks_msec() - _started_msec
	if _match != null and _match.is_authority():
		result["stats"] = _match.stats
	_write(result["name"] + ".json", JSON.stringify(result))
	print("match peer %s: %s" % [result["name"], JSON.stringify(result)])
	if _match != null and _match.multiplayer_peer != null:
		_match.multiplayer_peer.close()
	quit()


func _path(file: String) -> String:
	return (_options["dir"] as String).path_join(file)


# Written under another name first: the other engines read complete files only.
func _write(file: String, text: String) -> void:
	var out := FileAccess.open(_path(file + ".part"), FileAccess.WRITE)
	out.store_string(text)
	out.close()
	DirAccess.rename_absolute(_path(file + ".part"), _path(file))


func _read_json(file: String) -> Dictionary:
	if not FileAccess.file_exists(_path(file)):
		return {}
	var parsed: Variant = JSON.parse_string(FileAccess.get_file_as_string(_path(file)))
	return parsed if parsed is Dictionary else {}


static func _parse_options(args: PackedStringArray) -> Dictionary:
	var options := {}
	var i := 0
	while i < args.size():
		var key := args[i].trim_prefix("--")
		if i + 1 < args.size() and not args[i + 1].begins_with("--"):
			options[key] = args[i + 1]
			i += 2
		else:
			options[key] = "true"
			i += 1
	return options
