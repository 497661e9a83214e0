class_name TessmarkMatch
extends Node
## Plays one [TessmarkWorld] between a server and its clients over a
## [MultiplayerPeer] of the high-level multiplayer ([ENetMultiplayerPeer] or
## any other), in packets of its own: it needs no RPCs and no scene
## multiplayer, only the peer.
##
## The server is the authority. Every change to the world goes through this
## node: on the server, its world-changing methods ([method set_block],
## [method use_pickaxe], [method do_lava_stuff], ...) apply the call at once
## and queue it for the current tick; at the end of each tick the tick's
## calls go to every client in one packet, and the clients apply them in the
## same order. Since every call gives the same result on every platform, the
## worlds stay equal without sending any cells.
##
## Players ask for actions with [method request_pickaxe],
## [method request_construction] and [method request_detonation], on the
## server and on clients alike. The server checks each request (its bytes,
## every argument's range, a rate limit per peer) and applies what it
## accepts; what it refuses is reported by [signal request_refused].
##
## A client that joins gets a compressed snapshot of the world and the tick it
## belongs to, then the calls of every later tick. Every
## [member hash_interval_ticks] ticks the server sends its world's
## [method fingerprint]; a client whose world differs emits
## [signal desync_detected] and is sent a fresh snapshot.
##
## Without a [member multiplayer_peer] the node is a server without clients:
## the same code plays a single-player game.
## Reads (raycasts, radar, bot paths, resource searches, meshes) go to
## [member world] directly on every peer. Change the world only through this
## node while a match runs: a change made around it is a desync.

## A call was applied to the world, on the server or on a client. [param tick]
## is the tick it belongs to, [param source_peer] the peer whose request it
## was (0: the server's own call; [constant SERVER_PEER]: a request of the
## server's own player), [param result] what the world returned.
signal call_applied(tick: int, source_peer: int, method: StringName, result: Variant)
## Server: tick [param tick] begins; calls made now belong to it.
signal tick_started(tick: int)
## Server: a request of [param peer_id] was refused for [param reason].
signal request_refused(peer_id: int, reason: String)
## Client: the world was replaced by the server's snapshot of tick [param tick].
signal snapshot_loaded(tick: int)
## Client: after tick [param tick] this world's fingerprint was [param actual],
## the server's [param expected]; a fresh snapshot has been asked for.
signal desync_detected(tick: int, expected: int, actual: int)

## The peer id of the server.
const SERVER_PEER := 1
## Largest request a client may send, in bytes (a pickaxe use, the largest
## call a client may ask for, is 42).
const MAX_REQUEST_BYTES := 64
## How far outside the world a tool may be used from, in cells.
const TOOL_ORIGIN_MARGIN := 8.0
## Teams a player can be on.
const TEAMS: Array[int] = [1, 2]

# Tick packet: tick number, flags, then the fingerprint when flagged, then calls.
const _TICK_HEADER_SIZE := 5
const _FINGERPRINT_SIZE := 8
const _HAS_FINGERPRINT := 1
# Snapshot packet: tick number, virus mode, then the compressed block ids.
const _SNAPSHOT_HEADER_SIZE := 5
const _RATE_LIMIT_REFUSAL := "more than %d requests a second"

# The first byte of every packet.
enum _Message { TICK = 1, SNAPSHOT, REQUEST, SNAPSHOT_REQUEST }

## The connection to the other peers: a server's (unique id 1) or a client's,
## such as an [ENetMultiplayerPeer] from
## [method ENetMultiplayerPeer.create_server] or
## [method ENetMultiplayerPeer.create_client], set once it is created. The node
## polls it every frame and reads every packet that arrives on it, so give the
## match a peer of its own. Null: a server without clients.
var multiplayer_peer: MultiplayerPeer:
	set = set_multiplayer_peer

## The terrain that shows the world; its [member TessmarkTerrain.world] is the
## match's world. Without one, the node keeps a world of its own.
@export var terrain: TessmarkTerrain
## Ticks per second of game time.
@export_range(1, 240) var tick_rate: int = 20
## Run ticks from [method Node._process] at [member tick_rate]; off, the server
## runs a tick only when [method advance_tick] is called.
@export var auto_tick: bool = true
## Most ticks run in one frame to catch up after a slow frame.
@export_range(1, 60) var max_ticks_per_frame: int = 4
## Ticks between two fingerprints the server sends.
@export_range(1, 1200) var hash_interval_ticks: int = 20
## Server: ticks between two lava steps; 0 leaves lava to the game.
@export_range(0, 1200) var lava_interval_ticks: int = 10
## Server: requests a peer may send per second of ticks (and at most this many
## at once).
@export_range(1, 1000) var max_requests_per_second: int = 20
## Server: the largest detonation radius a client may ask for.
@export_range(0, 62) var max_detonation_radius: int = 3
## Server: the largest player amount (ore, weight and their maxima) a request
## may carry.
@export_range(0, 2147483647) var max_player_amount: int = 100000
## Server: whether clients may build in sandbox mode (blocks for free).
@export var allow_sandbox: bool = false
## Server: print a line for every refused request (rate-limit refusals once a
## second per peer).
@export var print_refusals: bool = true

## Server: the last tick run. Client: the tick the world is at.
var tick: int = 0
## Server: the last tick whose packet went out (ticks with no calls and no
## fingerprint send nothing).
var last_sent_tick: int = 0
## Counters for figures: payload bytes of ticks and snapshots, sent (server)
## or received (client), requests accepted and refused, desyncs.
var stats: Dictionary = {
	&"ticks": 0, &"tick_bytes": 0, &"snapshots": 0, &"snapshot_bytes": 0,
	&"requests_accepted": 0, &"requests_refused": 0, &"desyncs": 0,
}

var world: TessmarkWorld:
	get:
		return terrain.world if terrain != null else _own_world

var _own_world := TessmarkWorld.new()
# Whether lava runs in virus mode: the one piece of world state that is not a
# block id, so snapshots and fingerprints carry it.
var _virus: bool = false
# Server: the encoded calls of the tick being filled.
var _pending := PackedByteArray()
var _tick_time: float = 0.0
# Server: per client, its request budget and whether it waits for a snapshot.
var _peers: Dictionary[int, PeerState] = {}
# Client: the world matches a tick of the server's.
var _synced: bool = false
var _is_server: bool = true


class PeerState:
	extends RefCounted
	var request_tokens: float = 0.0
	var wants_snapshot: bool = true
	var last_snapshot_tick: int = -1
	var rate_limit_reported: bool = false


func _ready() -> void:
	if is_authority():
		world.set_tessmark_virus(_virus)


func _process(delta: float) -> void:
	_poll_network()
	if not auto_tick or not is_authority():
		return
	var period := 1.0 / tick_rate
	_tick_time += delta
	var ran := 0
	while _tick_time >= period and ran < max_ticks_per_frame:
		_tick_time -= period
		advance_tick()
		ran += 1
	# Behind by more than a frame's ticks: let the rest go rather than stall.
	_tick_time = minf(_tick_time, period)


func set_multiplayer_peer(peer: MultiplayerPeer) -> void:
	if multiplayer_peer != null:
		multiplayer_peer.peer_connected.disconnect(_on_peer_connected)
		multiplayer_peer.peer_disconnected.disconnect(_on_peer_disconnected)
	multiplayer_peer = peer
	_is_server = peer == null or peer.get_unique_id() == SERVER_PEER
	_peers.clear()
	_pending.clear()
	_synced = false
	if peer != null:
		peer.peer_connected.connect(_on_peer_connected)
		peer.peer_disconnected.connect(_on_peer_disconnected)


## Server: the number of clients connected.
func client_count() -> int:
	return _peers.size()


## Whether this peer is the match's server (also without any network).
func is_authority() -> bool:
	return _is_server


## Client: whether the world matches a tick of the server's (a snapshot has
## arrived and no desync is pending). Always true on the server.
func is_synced() -> bool:
	return is_authority() or _synced


## A cheap digest of the world, equal on peers with equal worlds: the engine's
## hash of every block id, the lava count and the lava mode packed in one int.
func fingerprint() -> int:
	return (hash(world.get_blocks()) << 32) | (world.lava_count() << 1) | int(_virus)


## Server: runs the next tick: emits [signal tick_started] for game code to
## add its calls, steps lava when it is due, then sends the tick's calls (and
## the fingerprint when due) to every client, and the snapshots clients wait
## for.
func advance_tick() -> void:
	if not _require_authority(&"advance_tick"):
		return
	tick += 1
	for peer: PeerState in _peers.values():
		peer.request_tokens = minf(peer.request_tokens + float(max_requests_per_second) / tick_rate,
				max_requests_per_second)
		if tick % tick_rate == 0:
			peer.rate_limit_reported = false
	tick_started.emit(tick)
	if lava_interval_ticks > 0 and tick % lava_interval_ticks == 0:
		do_lava_stuff()
	var with_fingerprint := tick % hash_interval_ticks == 0
	if not _pending.is_empty() or with_fingerprint:
		_send_tick(with_fingerprint)
	_pending.clear()
	_send_snapshots()


#region Server calls

## Server: [method TessmarkWorld.generate_cave_map] for every peer.
func generate_cave_map(include_lava: bool, ore_factor: int, seed: int) -> bool:
	if not _require_authority(&"generate_cave_map") or not _require_int32([ore_factor, seed]):
		return false
	return _record(TessmarkCallCodec.Method.GENERATE_CAVE_MAP, [include_lava, ore_factor, seed])


## Server: [method TessmarkWorld.load_blocks] for every peer (sent compressed).
func load_blocks(blocks: PackedByteArray) -> bool:
	if not _require_authority(&"load_blocks"):
		return false
	if blocks.size() != TessmarkCallCodec.BLOCK_COUNT:
		return false
	return _record(TessmarkCallCodec.Method.LOAD_BLOCKS, [blocks])


## Server: [method TessmarkWorld.reset_empty] for every peer.
func reset_empty(fill_type: int) -> void:
	if _require_authority(&"reset_empty") and _require_int32([fill_type]):
		_record(TessmarkCallCodec.Method.RESET_EMPTY, [fill_type])


## Server: [method TessmarkWorld.set_block] for every peer.
func set_block(x: int, y: int, z: int, block_type: int) -> bool:
	if not _require_authority(&"set_block") or not _require_int32([x, y, z, block_type]):
		return false
	return _record(TessmarkCallCodec.Method.SET_BLOCK, [x, y, z, block_type])


## Server: [method TessmarkWorld.set_tessmark_virus] for every peer.
func set_tessmark_virus(enabled: bool) -> void:
	if _require_authority(&"set_tessmark_virus"):
		_record(TessmarkCallCodec.Method.SET_TESSMARK_VIRUS, [enabled])


## Server: [method TessmarkWorld.do_lava_stuff] for every peer.
func do_lava_stuff() -> void:
	if _require_authority(&"do_lava_stuff"):
		_record(TessmarkCallCodec.Method.DO_LAVA_STUFF, [])


## Server: [method TessmarkWorld.use_pickaxe] for every peer, unchecked.
func use_pickaxe(origin: Vector3, direction: Vector3, mine_lava: bool, player_ore: int,
		player_ore_max: int, player_weight: int, player_weight_max: int) -> Dictionary:
	var args := [origin, direction, mine_lava, player_ore, player_ore_max, player_weight,
			player_weight_max]
	if not _require_authority(&"use_pickaxe") or not _require_int32(args.slice(3)):
		return {}
	return _record(TessmarkCallCodec.Method.USE_PICKAXE, args)


## Server: [method TessmarkWorld.use_construction_gun] for every peer, unchecked.
func use_construction_gun(origin: Vector3, direction: Vector3, block_type: int,
		player_team: int, player_ore: int, player_ore_max: int, sandbox: bool) -> Dictionary:
	var args := [origin, direction, block_type, player_team, player_ore, player_ore_max, sandbox]
	if not _require_authority(&"use_construction_gun") or not _require_int32(args.slice(2, 6)):
		return {}
	return _record(TessmarkCallCodec.Method.USE_CONSTRUCTION_GUN, args)


## Server: [method TessmarkWorld.detonate_at] for every peer, unchecked.
func detonate_at(x: int, y: int, z: int, radius: int) -> Dictionary:
	if not _require_authority(&"detonate_at") or not _require_int32([x, y, z, radius]):
		return {}
	return _record(TessmarkCallCodec.Method.DETONATE_AT, [x, y, z, radius])

#endregion

#region Player requests

## Asks the server to use the pickaxe for this peer's player (arguments as
## [method TessmarkWorld.use_pickaxe] takes them). On the server it is checked
## and applied at once; on a client it is sent, and the outcome comes back
## with the tick as [signal call_applied] (or as a refusal on the server).
## Returns false when the request could not be sent or was refused here.
func request_pickaxe(origin: Vector3, direction: Vector3, mine_lava: bool, player_ore: int,
		player_ore_max: int, player_weight: int, player_weight_max: int) -> bool:
	return _request(TessmarkCallCodec.Method.USE_PICKAXE, [origin, direction, mine_lava,
			player_ore, player_ore_max, player_weight, player_weight_max])


## Asks the server to build [param block_type] with the construction gun
## (arguments as [method TessmarkWorld.use_construction_gun] takes them).
func request_construction(origin: Vector3, direction: Vector3, block_type: int,
		player_team: int, player_ore: int, player_ore_max: int, sandbox: bool = false) -> bool:
	return _request(TessmarkCallCodec.Method.USE_CONSTRUCTION_GUN, [origin, direction,
			block_type, player_team, player_ore, player_ore_max, sandbox])


## Asks the server to set off the explosive in cell (x, y, z).
func request_detonation(x: int, y: int, z: int, radius: int) -> bool:
	return _request(TessmarkCallCodec.Method.DETONATE_AT, [x, y, z, radius])


## Server: checks the request [param payload] of [param peer_id] as it came
## from the network and applies it when it passes; true when applied. The
## node calls this for every request packet; other transports may too.
## Requests of the server's own player and of peers the node does not know
## have no rate limit.
func receive_request(peer_id: int, payload: Variant) -> bool:
	if not is_authority():
		return false
	var reason := _refusal_reason(peer_id, payload)
	if not reason.is_empty():
		_refuse(peer_id, reason)
		return false
	var call: TessmarkCallCodec.Call = TessmarkCallCodec.decode_calls(payload, 0, true).calls[0]
	stats[&"requests_accepted"] += 1
	_apply_and_queue(call.method, call.args, peer_id)
	return true

#endregion

#region Network

func _poll_network() -> void:
	if multiplayer_peer == null \
			or multiplayer_peer.get_connection_status() == MultiplayerPeer.CONNECTION_DISCONNECTED:
		_synced = _synced and is_authority()
		return
	multiplayer_peer.poll()
	# Bounded: packets that arrive while these are handled wait for the next frame.
	var count := multiplayer_peer.get_available_packet_count()
	for _packet in count:
		var sender := multiplayer_peer.get_packet_peer()
		var packet := multiplayer_peer.get_packet()
		if is_authority():
			_receive_from_client(sender, packet)
		elif sender == SERVER_PEER:
			_receive_from_server(packet)


func _receive_from_client(peer_id: int, packet: PackedByteArray) -> void:
	var kind: int = packet[0] if not packet.is_empty() else -1
	match kind:
		_Message.REQUEST:
			receive_request(peer_id, packet.slice(1))
		_Message.SNAPSHOT_REQUEST:
			var peer: PeerState = _peers.get(peer_id)
			if peer != null:
				peer.wants_snapshot = true
		_:
			# Counted against the peer's request budget like any request.
			var reason := _rate_limit_reason(peer_id)
			if reason.is_empty():
				reason = "unknown message %d (%d bytes)" % [kind, packet.size()]
				if kind == _Message.TICK or kind == _Message.SNAPSHOT:
					reason = "only the server sends ticks and snapshots (%d bytes)" % packet.size()
			_refuse(peer_id, reason)


func _receive_from_server(packet: PackedByteArray) -> void:
	var kind: int = packet[0] if not packet.is_empty() else -1
	match kind:
		_Message.TICK:
			_receive_tick(packet.slice(1))
		_Message.SNAPSHOT:
			_receive_snapshot(packet.slice(1))
		_:
			push_error("TessmarkMatch: the server sent an unknown message %d" % kind)


func _receive_tick(bytes: PackedByteArray) -> void:
	if not _synced:
		return
	if bytes.size() < _TICK_HEADER_SIZE:
		_resync("a tick packet of %d bytes" % bytes.size())
		return
	var packet_tick: int = bytes.decode_u32(0)
	if packet_tick <= tick:
		return
	var flags: int = bytes[4]
	var calls_at := _TICK_HEADER_SIZE + (_FINGERPRINT_SIZE if flags & _HAS_FINGERPRINT else 0)
	if bytes.size() < calls_at:
		_resync("tick %d is truncated" % packet_tick)
		return
	var decoded := TessmarkCallCodec.decode_calls(bytes, calls_at)
	if not decoded.ok():
		_resync("tick %d does not decode: %s" % [packet_tick, decoded.error])
		return
	stats[&"ticks"] += 1
	stats[&"tick_bytes"] += bytes.size() + 1
	tick = packet_tick
	for call in decoded.calls:
		_apply(call.method, call.args, call.source)
	if flags & _HAS_FINGERPRINT:
		var expected: int = bytes.decode_s64(_TICK_HEADER_SIZE)
		var actual := fingerprint()
		if actual != expected:
			stats[&"desyncs"] += 1
			desync_detected.emit(tick, expected, actual)
			_resync("")


func _receive_snapshot(bytes: PackedByteArray) -> void:
	var blocks := PackedByteArray()
	if bytes.size() > _SNAPSHOT_HEADER_SIZE and bytes[4] <= 1:
		blocks = TessmarkCallCodec.decompress_blocks(bytes.slice(_SNAPSHOT_HEADER_SIZE))
	if blocks.is_empty():
		push_error("TessmarkMatch: the server sent a snapshot that does not decompress")
		return
	stats[&"snapshots"] += 1
	stats[&"snapshot_bytes"] += bytes.size() + 1
	world.load_blocks(blocks)
	_virus = bytes[4] == 1
	world.set_tessmark_virus(_virus)
	tick = bytes.decode_u32(0)
	_synced = true
	snapshot_loaded.emit(tick)


func _on_peer_connected(peer_id: int) -> void:
	if is_authority():
		var peer := PeerState.new()
		peer.request_tokens = max_requests_per_second
		_peers[peer_id] = peer


func _on_peer_disconnected(peer_id: int) -> void:
	_peers.erase(peer_id)
	if peer_id == SERVER_PEER and not is_authority():
		_synced = false


func _send(peer_id: int, kind: _Message, payload: PackedByteArray) -> int:
	var packet := PackedByteArray([kind])
	packet.append_array(payload)
	multiplayer_peer.transfer_mode = MultiplayerPeer.TRANSFER_MODE_RELIABLE
	multiplayer_peer.transfer_channel = 0
	multiplayer_peer.set_target_peer(peer_id)
	multiplayer_peer.put_packet(packet)
	return packet.size()


func _send_tick(with_fingerprint: bool) -> void:
	if _peers.is_empty():
		return
	var packet := PackedByteArray()
	packet.resize(_TICK_HEADER_SIZE + (_FINGERPRINT_SIZE if with_fingerprint else 0))
	packet.encode_u32(0, tick)
	packet[4] = _HAS_FINGERPRINT if with_fingerprint else 0
	if with_fingerprint:
		packet.encode_s64(_TICK_HEADER_SIZE, fingerprint())
	packet.append_array(_pending)
	var size := _send(MultiplayerPeer.TARGET_PEER_BROADCAST, _Message.TICK, packet)
	last_sent_tick = tick
	stats[&"ticks"] += 1
	stats[&"tick_bytes"] += size * _peers.size()


# Snapshots go out between ticks, after the tick's packet: a client that loads
# one then applies exactly the ticks after it.
func _send_snapshots() -> void:
	var snapshot := PackedByteArray()
	for peer_id: int in _peers:
		var peer := _peers[peer_id]
		# At most one snapshot per peer per fingerprint interval.
		if not peer.wants_snapshot or (peer.last_snapshot_tick >= 0
				and tick - peer.last_snapshot_tick < hash_interval_ticks):
			continue
		if snapshot.is_empty():
			snapshot.resize(_SNAPSHOT_HEADER_SIZE)
			snapshot.encode_u32(0, tick)
			snapshot[4] = int(_virus)
			snapshot.append_array(TessmarkCallCodec.compress_blocks(world.get_blocks()))
		var size := _send(peer_id, _Message.SNAPSHOT, snapshot)
		peer.wants_snapshot = false
		peer.last_snapshot_tick = tick
		stats[&"snapshots"] += 1
		stats[&"snapshot_bytes"] += size


# Client: drop the world until the server's next snapshot.
func _resync(reason: String) -> void:
	if not reason.is_empty():
		push_error("TessmarkMatch: " + reason)
	_synced = false
	_send(SERVER_PEER, _Message.SNAPSHOT_REQUEST, PackedByteArray())

#endregion


func _request(method: TessmarkCallCodec.Method, args: Array) -> bool:
	var ints := args.filter(func(value: Variant) -> bool: return value is int)
	if not TessmarkCallCodec.fits_int32(ints):
		push_error("TessmarkMatch: %s: an int outside the 32-bit range"
				% TessmarkCallCodec.METHOD_NAMES[method])
		return false
	var payload := TessmarkCallCodec.encode_call(method, args)
	if is_authority():
		return receive_request(SERVER_PEER, payload)
	if not _synced:
		return false
	_send(SERVER_PEER, _Message.REQUEST, payload)
	return true


# Spends one of the peer's requests; why not, when its budget is used up.
func _rate_limit_reason(peer_id: int) -> String:
	var peer: PeerState = _peers.get(peer_id)
	if peer == null:
		return ""
	if peer.request_tokens < 1.0:
		return _RATE_LIMIT_REFUSAL % max_requests_per_second
	peer.request_tokens -= 1.0
	return ""


# Why the server refuses [param payload] from [param peer_id], or "" to accept.
func _refusal_reason(peer_id: int, payload: Variant) -> String:
	var limited := _rate_limit_reason(peer_id)
	if not limited.is_empty():
		return limited
	if typeof(payload) != TYPE_PACKED_BYTE_ARRAY:
		return "a request is a PackedByteArray, not %s" % type_string(typeof(payload))
	var bytes: PackedByteArray = payload
	if bytes.is_empty() or bytes.size() > MAX_REQUEST_BYTES:
		return "a request has 1 to %d bytes, not %d" % [MAX_REQUEST_BYTES, bytes.size()]
	var decoded := TessmarkCallCodec.decode_calls(bytes, 0, true)
	if not decoded.ok():
		return decoded.error
	if decoded.calls.size() != 1:
		return "a request is one call, not %d" % decoded.calls.size()
	var call := decoded.calls[0]
	var problem := _argument_problem(call)
	return "" if problem.is_empty() else "%s: %s" % [call.method_name(), problem]


# The first argument of a player's call that is out of its range, or "".
func _argument_problem(call: TessmarkCallCodec.Call) -> String:
	var args := call.args
	match call.method:
		TessmarkCallCodec.Method.USE_PICKAXE, TessmarkCallCodec.Method.USE_CONSTRUCTION_GUN:
			var problem := _aim_problem(args[0], args[1])
			if not problem.is_empty():
				return problem
	match call.method:
		TessmarkCallCodec.Method.USE_PICKAXE:
			for i in range(3, 7):
				if args[i] < 0 or args[i] > max_player_amount:
					return "player amount %d is outside 0..%d" % [args[i], max_player_amount]
		TessmarkCallCodec.Method.USE_CONSTRUCTION_GUN:
			if args[3] not in TEAMS:
				return "team %d is not a team" % args[3]
			for i in range(4, 6):
				if args[i] < 0 or args[i] > max_player_amount:
					return "player amount %d is outside 0..%d" % [args[i], max_player_amount]
			if args[6] and not allow_sandbox:
				return "sandbox building is off"
		TessmarkCallCodec.Method.DETONATE_AT:
			for i in 3:
				if not _is_interior_coordinate(args[i]):
					return "cell coordinate %d is outside 1..%d" % [args[i], TessmarkBlocks.SIZE - 2]
			if args[3] < 0 or args[3] > max_detonation_radius:
				return "radius %d is outside 0..%d" % [args[3], max_detonation_radius]
	return ""


func _aim_problem(origin: Vector3, direction: Vector3) -> String:
	if not origin.is_finite() or not direction.is_finite():
		return "origin and direction must be finite"
	var low := -TOOL_ORIGIN_MARGIN
	var high := TessmarkBlocks.SIZE + TOOL_ORIGIN_MARGIN
	for axis in 3:
		if origin[axis] < low or origin[axis] > high:
			return "origin %s is outside the world" % origin
	if direction.is_zero_approx():
		return "direction is zero"
	return ""


static func _is_interior_coordinate(value: int) -> bool:
	return value >= 1 and value <= TessmarkBlocks.SIZE - 2


func _refuse(peer_id: int, reason: String) -> void:
	stats[&"requests_refused"] += 1
	request_refused.emit(peer_id, reason)
	if not print_refusals:
		return
	var peer: PeerState = _peers.get(peer_id)
	if reason == _RATE_LIMIT_REFUSAL % max_requests_per_second and peer != null:
		if peer.rate_limit_reported:
			return
		peer.rate_limit_reported = true
	print("TessmarkMatch: refused a request of peer %d: %s" % [peer_id, reason])


# Server: applies a call and queues it for the current tick. The world gets
# the call as clients will decode it, so both see the same arguments.
func _record(method: TessmarkCallCodec.Method, args: Array) -> Variant:
	return _apply_and_queue(method, args, 0)


func _apply_and_queue(method: TessmarkCallCodec.Method, args: Array, source: int) -> Variant:
	var bytes := TessmarkCallCodec.encode_call(method, args, source)
	var call := TessmarkCallCodec.decode_calls(bytes).calls[0]
	if not _peers.is_empty():
		_pending.append_array(bytes)
	return _apply(call.method, call.args, source, tick + 1)


func _apply(method: TessmarkCallCodec.Method, args: Array, source: int,
		at_tick: int = tick) -> Variant:
	var result: Variant = world.callv(TessmarkCallCodec.METHOD_NAMES[method], args)
	if method == TessmarkCallCodec.Method.SET_TESSMARK_VIRUS:
		_virus = args[0]
	call_applied.emit(at_tick, source, TessmarkCallCodec.METHOD_NAMES[method], result)
	return result


func _require_authority(method: StringName) -> bool:
	if is_authority():
		return true
	push_error("TessmarkMatch.%s: only the server changes the world; clients send requests"
			% method)
	return false


func _require_int32(values: Array) -> bool:
	if TessmarkCallCodec.fits_int32(values):
		return true
	push_error("TessmarkMatch: an int outside the 32-bit range")
	return false
