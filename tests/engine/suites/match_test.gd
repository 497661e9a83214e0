extends EngineTest
## TessmarkMatch in one engine: its call codec, the server's checks of
## requests, and a match of a server and clients over ENet on 127.0.0.1, each
## with a peer of its own.

const Method := TessmarkCallCodec.Method
const LOOPBACK := "127.0.0.1"
const WORLD_SEED := 1234
const ORE_FACTOR := 40
# Bounds of every wait for the network: frames and milliseconds.
const MAX_WAIT_FRAMES := 600
const MAX_WAIT_MSEC := 10000
# A pickaxe request as a client sends it, and a cell of the world to aim it at.
const DIG_COLUMN := Vector2i(30, 30)

var _refusals: Array[String] = []


#region Codec

func test_every_call_decodes_to_the_arguments_it_was_encoded_from() -> void:
	var blocks := _generated_world().get_blocks()
	var cases: Array[Array] = [
		[Method.GENERATE_CAVE_MAP, [true, 40, -123456789]],
		[Method.LOAD_BLOCKS, [blocks]],
		[Method.RESET_EMPTY, [TessmarkBlocks.DIRT]],
		[Method.SET_BLOCK, [1, 62, -7, TessmarkBlocks.LAVA]],
		[Method.SET_TESSMARK_VIRUS, [true]],
		[Method.DO_LAVA_STUFF, []],
		[Method.USE_PICKAXE, [Vector3(30.25, 41.5, -0.125), Vector3(0.1, -1, 1e-7), true,
				0, 1000, 2147483647, 10]],
		[Method.USE_CONSTRUCTION_GUN, [Vector3(1, 2, 3), Vector3(-1, 0, 0),
				TessmarkBlocks.TEAM2_GATE, 2, 500, 1000, false]],
		[Method.DETONATE_AT, [20, 21, 22, -5]],
	]
	var stream := PackedByteArray()
	for case in cases:
		for source: int in [0, 2147483647]:
			var bytes := TessmarkCallCodec.encode_call(case[0], case[1], source)
			stream.append_array(bytes)
			var decoded := TessmarkCallCodec.decode_calls(bytes)
			var what := "%s from peer %d" % [TessmarkCallCodec.METHOD_NAMES[case[0]], source]
			if check(decoded.ok() and decoded.calls.size() == 1, what + " decodes: " + decoded.error):
				var call := decoded.calls[0]
				check_eq(call.method, case[0], what + ": method")
				check_eq(call.source, source, what + ": source")
				check_eq(call.args, case[1], what + ": arguments")
	var all := TessmarkCallCodec.decode_calls(stream)
	check_eq(all.calls.size(), 2 * cases.size(), "calls back to back decode one by one")
	# Block ids keep their low 8 bits, as the world itself does.
	var wide := TessmarkCallCodec.encode_call(Method.SET_BLOCK, [5, 5, 5, 256 + TessmarkBlocks.ORE])
	check_eq(TessmarkCallCodec.decode_calls(wide).calls[0].args[3], TessmarkBlocks.ORE,
			"a block id of 258 travels as 2")


func test_bytes_that_are_no_call_decode_to_an_error_and_no_call() -> void:
	var pickaxe := TessmarkCallCodec.encode_call(Method.USE_PICKAXE,
			[Vector3.ONE, Vector3.DOWN, false, 0, 0, 0, 0])
	var bad_bool := pickaxe.duplicate()
	bad_bool[1 + 24] = 2
	var bad_blocks := TessmarkCallCodec.encode_call(Method.LOAD_BLOCKS,
			[_generated_world().get_blocks()])
	bad_blocks[40] ^= 0xff
	var short_blocks := PackedByteArray([Method.LOAD_BLOCKS, 3, 0, 0, 0, 1, 2, 3])
	var cases: Array[Array] = [
		[PackedByteArray([0x7f]), "unknown method 127"],
		[pickaxe.slice(0, 20), "use_pickaxe: truncated"],
		[PackedByteArray([Method.USE_PICKAXE | TessmarkCallCodec.SOURCE_FLAG, 1, 2]), "truncated"],
		[bad_bool, "mine_lava is not a bool"],
		[PackedByteArray([Method.SET_TESSMARK_VIRUS, 7]), "enabled is not a bool"],
		[PackedByteArray([Method.LOAD_BLOCKS, 0xff, 0xff, 0xff, 0x7f]), "load_blocks: truncated"],
		[pickaxe + PackedByteArray([0x7f]), "unknown method 127"],
	]
	for case in cases:
		_check_decode_error(case[0], case[1])
	# The engine's inflater reports data it cannot inflate itself.
	expect_errors_begin("block arrays that do not inflate")
	_check_decode_error(bad_blocks, "does not decompress")
	_check_decode_error(short_blocks, "does not decompress")
	expect_errors_end()


func _check_decode_error(bytes: PackedByteArray, error: String) -> void:
	var decoded := TessmarkCallCodec.decode_calls(bytes)
	check(not decoded.ok() and error in decoded.error and decoded.calls.is_empty(),
			"%s: got '%s', expected '%s'" % [bytes.slice(0, 8), decoded.error, error])

#endregion

#region Requests

func test_the_server_refuses_requests_out_of_type_or_range_and_changes_nothing() -> void:
	var server := _offline_server()
	server.allow_sandbox = false
	var top := _top_cell(server.world, DIG_COLUMN)
	var aim := Vector3(top) + Vector3(0.5, 1.5, 0.5)
	var dig := func(origin: Vector3, direction: Vector3, amounts: Array) -> PackedByteArray:
		return TessmarkCallCodec.encode_call(Method.USE_PICKAXE, [origin, direction, false] + amounts)
	var build := func(team: int, amount: int, sandbox: bool) -> PackedByteArray:
		return TessmarkCallCodec.encode_call(Method.USE_CONSTRUCTION_GUN,
				[aim, Vector3.DOWN, TessmarkBlocks.GREEN_BLOCK, team, amount, amount, sandbox])
	var blast := func(x: int, radius: int) -> PackedByteArray:
		return TessmarkCallCodec.encode_call(Method.DETONATE_AT, [x, top.y, top.z, radius])
	var valid_dig: PackedByteArray = dig.call(aim, Vector3.DOWN, [0, 100, 0, 10])
	var cases: Array[Array] = [
		[42, "not int"],
		["use_pickaxe", "not String"],
		[[Method.USE_PICKAXE, aim], "not Array"],
		[{"method": 6}, "not Dictionary"],
		[null, "not Nil"],
		[PackedInt32Array([6]), "not PackedInt32Array"],
		[PackedByteArray(), "1 to 64 bytes, not 0"],
		[valid_dig + valid_dig, "1 to 64 bytes, not 84"],
		[PackedByteArray([99]), "unknown method 99"],
		[TessmarkCallCodec.encode_call(Method.SET_BLOCK, [top.x, top.y, top.z, 0]), "server's alone"],
		[TessmarkCallCodec.encode_call(Method.DO_LAVA_STUFF, []), "server's alone"],
		[TessmarkCallCodec.encode_call(Method.RESET_EMPTY, [0]), "server's alone"],
		[TessmarkCallCodec.encode_call(Method.GENERATE_CAVE_MAP, [true, 1, 1]), "server's alone"],
		[TessmarkCallCodec.encode_call(Method.DETONATE_AT, [1, 1, 1, 1], 5), "names no peer"],
		[valid_dig.slice(0, 30), "truncated"],
		[dig.call(Vector3(NAN, 40, 30), Vector3.DOWN, [0, 100, 0, 10]), "finite"],
		[dig.call(aim, Vector3(INF, 0, 0), [0, 100, 0, 10]), "finite"],
		[dig.call(Vector3(30, 1e9, 30), Vector3.DOWN, [0, 100, 0, 10]), "outside the world"],
		[dig.call(aim, Vector3.ZERO, [0, 100, 0, 10]), "direction is zero"],
		[dig.call(aim, Vector3.DOWN, [-1, 100, 0, 10]), "player amount -1"],
		[dig.call(aim, Vector3.DOWN, [0, 100, 0, 2147483647]), "player amount 2147483647"],
		[build.call(3, 100, false), "team 3 is not a team"],
		[build.call(0, 100, false), "team 0 is not a team"],
		[build.call(1, -100, false), "player amount -100"],
		[build.call(1, 100, true), "sandbox building is off"],
		[blast.call(0, 2), "cell coordinate 0"],
		[blast.call(63, 2), "cell coordinate 63"],
		[blast.call(top.x, -1), "radius -1"],
		[blast.call(top.x, 4), "radius 4 is outside 0..3"],
	]
	var before := server.fingerprint()
	for case in cases:
		_refusals.clear()
		check(not server.receive_request(7, case[0]), "%s is refused" % [case[1]])
		check(_refusals.size() == 1 and case[1] in _refusals[0],
				"refusal of '%s' says so: %s" % [case[1], _refusals])
	check_eq(server.fingerprint(), before, "refused requests change nothing")
	check_eq(server.stats[&"requests_refused"], cases.size(), "every refusal is counted")
	check(server.receive_request(7, valid_dig), "a request in range is applied")
	check_eq(server.world.block_at(top.x, top.y, top.z), TessmarkBlocks.AIR, "and digs")
	server.queue_free()


func test_a_host_player_requests_through_the_same_checks() -> void:
	var server := _offline_server()
	var top := _top_cell(server.world, DIG_COLUMN)
	var applied: Array[Array] = []
	server.call_applied.connect(
			func(at_tick: int, source: int, method: StringName, result: Variant) -> void:
				applied.append([at_tick, source, method, result]))
	check(server.request_pickaxe(Vector3(top) + Vector3(0.5, 1.5, 0.5), Vector3.DOWN, false,
			0, 100, 0, 10), "the host's own dig is applied")
	check(not server.request_detonation(top.x, top.y, top.z, 50), "a blast too wide is refused")
	check_eq(applied.size(), 1, "one call applied")
	if applied.size() == 1:
		check_eq(applied[0].slice(0, 3), [1, TessmarkMatch.SERVER_PEER, &"use_pickaxe"],
				"it belongs to the next tick and names the host")
		check_eq((applied[0][3] as Dictionary).get("changed"), true, "and dug")
	server.queue_free()

#endregion

#region Matches over ENet

func test_clients_follow_the_server_tick_by_tick() -> void:
	var sides := await _enet_match(["First"])
	if sides.is_empty():
		return
	var server := sides[0]
	var first := sides[1]
	check_eq(first.fingerprint(), server.fingerprint(), "the joined client's world is the server's")

	var applied_on_client: Array[StringName] = []
	first.call_applied.connect(func(_t: int, _s: int, method: StringName, _r: Variant) -> void:
		applied_on_client.append(method))
	# Every world-changing call of the server, and requests of the client.
	var top := _top_cell(server.world, DIG_COLUMN)
	server.set_block(top.x, top.y + 1, top.z, TessmarkBlocks.EXPLOSIVE)
	server.set_block(top.x + 2, top.y + 1, top.z, TessmarkBlocks.LAVA)
	server.do_lava_stuff()
	server.set_tessmark_virus(true)
	server.do_lava_stuff()
	server.detonate_at(top.x, top.y + 1, top.z, 2)
	server.use_construction_gun(Vector3(top) + Vector3(0.5, 3.5, 0.5), Vector3.DOWN,
			TessmarkBlocks.TEAM1_BLOCK, 1, 100, 100, false)
	server.use_pickaxe(Vector3(top) + Vector3(0.5, 3.5, 0.5), Vector3.DOWN, true, 0, 100, 0, 10)
	first.request_construction(Vector3(top) + Vector3(0.5, 5.5, 0.5), Vector3.DOWN,
			TessmarkBlocks.EXPLOSIVE, 2, 200, 1000)
	await _run_ticks(server, [first], 3)
	first.request_detonation(top.x, top.y, top.z, 2)
	first.request_pickaxe(Vector3(top) + Vector3(1.5, 2.5, 0.5), Vector3.DOWN, false, 0, 100, 0, 10)
	await _run_ticks(server, [first], server.hash_interval_ticks)
	check_eq(first.fingerprint(), server.fingerprint(), "equal worlds after every kind of call")
	check(applied_on_client.size() >= 10, "the client applied every call: %s" % [applied_on_client])
	check_eq(first.stats[&"desyncs"], 0, "no desync")

	# Bulk changes travel too.
	server.generate_cave_map(false, 3, 99)
	await _run_ticks(server, [first], 2)
	check_eq(first.world.get_blocks(), server.world.get_blocks(), "a generated world")
	var blocks := _generated_world().get_blocks()
	blocks[TessmarkBlocks.SIZE * 2 + 5] = TessmarkBlocks.LAVA
	server.load_blocks(blocks)
	server.reset_empty(TessmarkBlocks.DIRT)
	server.load_blocks(blocks)
	await _run_ticks(server, [first], 2)
	check_eq(first.world.get_blocks(), blocks, "a loaded world")
	check_eq(first.world.lava_count(), server.world.lava_count(), "and its lava count")

	# A client joining now gets the world as it is, lava mode included, and
	# the ticks after it: virus lava on open ground grows upward too.
	server.set_tessmark_virus(true)
	server.set_block(top.x, top.y + 1, top.z, TessmarkBlocks.LAVA)
	await _run_ticks(server, [first], 1)
	var late := await _joined_client("Late", _port_of(server), server)
	if check(late != null, "a late client joins"):
		for _step in 3:
			server.do_lava_stuff()
		await _run_ticks(server, [first, late], server.hash_interval_ticks)
		check_eq(late.fingerprint(), server.fingerprint(), "the late client caught up")
		check_eq(late.tick, server.last_sent_tick, "to the server's last tick")
		check_eq(late.stats[&"desyncs"], 0, "without a desync")
	_end([server, first, late])


func test_a_client_terrain_shows_the_world_of_the_match() -> void:
	var sides := await _enet_match([])
	if sides.is_empty():
		return
	var server := sides[0]
	var terrain := TessmarkTerrain.new()
	terrain.generate_on_ready = false
	add_child(terrain)
	var client := await _joined_client("Shown", _port_of(server), server, terrain)
	if not check(client != null, "a client with a terrain joins"):
		terrain.queue_free()
		return _end([server])
	check_eq(terrain.world.get_blocks(), server.world.get_blocks(),
			"the terrain's world is the match's")
	var cell := _top_cell(server.world, DIG_COLUMN) + Vector3i.UP
	var rebuilt := PackedInt32Array()
	terrain.regions_rebuilt.connect(func(regions: PackedInt32Array) -> void:
		rebuilt.append_array(regions))
	server.set_block(cell.x, cell.y, cell.z, TessmarkBlocks.GREEN_BLOCK)
	await _run_ticks(server, [client], 1)
	await _wait_frames_until(func() -> bool:
		return TessmarkBlocks.region_of(cell) in rebuilt and terrain.is_up_to_date())
	check(TessmarkBlocks.region_of(cell) in rebuilt,
			"the changed region got new meshes: %s" % [rebuilt])
	check_eq(terrain.world.block_at(cell.x, cell.y, cell.z), TessmarkBlocks.GREEN_BLOCK,
			"showing the server's block")
	terrain.queue_free()
	_end([server, client])


func test_a_corrupted_client_is_told_and_resynced() -> void:
	var sides := await _enet_match(["Client"])
	if sides.is_empty():
		return
	var server := sides[0]
	var client := sides[1]
	var desyncs: Array[int] = []
	client.desync_detected.connect(func(at_tick: int, _e: int, _a: int) -> void:
		desyncs.append(at_tick))
	var reloaded: Array[int] = []
	client.snapshot_loaded.connect(func(at_tick: int) -> void: reloaded.append(at_tick))
	# Changed around the match: the server never hears of it.
	client.world.set_block(10, 10, 10, TessmarkBlocks.BEDROCK)
	client.world.set_block(11, 10, 10, TessmarkBlocks.LAVA)
	await _run_ticks(server, [client], server.hash_interval_ticks)
	check(desyncs.size() == 1 and desyncs[0] % server.hash_interval_ticks == 0,
			"the next fingerprint shows the difference: %s" % [desyncs])
	await _wait_until(func() -> bool: return client.is_synced(), server)
	check_eq(reloaded.size(), 1, "one fresh snapshot")
	check_eq(client.fingerprint(), server.fingerprint(), "the world is the server's again")
	await _run_ticks(server, [client], server.hash_interval_ticks)
	check_eq(desyncs.size(), 1, "and stays so")
	_end([server, client])


func test_a_flood_and_bad_packets_leave_the_server_and_other_peers_unharmed() -> void:
	var sides := await _enet_match(["Rogue", "Honest"])
	if sides.is_empty():
		return
	var server := sides[0]
	var rogue := sides[1]
	var honest := sides[2]
	server.print_refusals = false
	var rogue_id := rogue.multiplayer_peer.get_unique_id()
	var honest_id := honest.multiplayer_peer.get_unique_id()
	var refused := {}
	server.request_refused.connect(func(peer: int, reason: String) -> void:
		refused[peer] = refused.get(peer, []) + [reason])
	var accepted := {}
	server.call_applied.connect(func(_t: int, source: int, _m: StringName, _r: Variant) -> void:
		accepted[source] = accepted.get(source, 0) + 1)

	# Packets that are no request, and requests that are no call.
	var garbage: Array[PackedByteArray] = [
		PackedByteArray([0]),
		PackedByteArray([250, 1, 2, 3]),
		PackedByteArray([1, 0, 0, 0, 9, 0]),
		PackedByteArray([2, 0, 0, 0, 1, 0, 1, 2]),
		PackedByteArray([3]),
		PackedByteArray([3, 200, 1]),
		PackedByteArray([3, Method.SET_BLOCK, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 17]),
	]
	for packet in garbage:
		_send_raw(rogue, packet)
	# Then a full request budget again.
	await _run_ticks(server, [rogue, honest], server.max_requests_per_second)
	check_eq((refused.get(rogue_id, []) as Array).size(), garbage.size(),
			"every bad packet refused: %s" % [refused.get(rogue_id)])

	# A flood: the rogue asks for a thousand digs in one frame, the honest
	# client for three; the rogue gets its budget, the honest client everything.
	refused.clear()
	accepted.clear()
	var columns: Array[Vector2i] = [Vector2i(12, 12), Vector2i(20, 44), Vector2i(44, 20)]
	for column in columns:
		var cell := _top_cell(honest.world, column)
		honest.request_pickaxe(Vector3(cell) + Vector3(0.5, 1.5, 0.5), Vector3.DOWN, false, 0, 100, 0, 10)
	var flood := 1000
	for i in flood:
		rogue.request_pickaxe(Vector3(32.5, 62.5, 32.5), Vector3.DOWN, false, 0, 100, 0, 10)
	# No tick may refill the rogue's budget before the flood is in.
	var all_in := func() -> bool:
		return accepted.get(rogue_id, 0) + (refused.get(rogue_id, []) as Array).size() >= flood \
				and accepted.get(honest_id, 0) >= columns.size()
	await _wait_frames_until(all_in)
	await _run_ticks(server, [rogue, honest], server.hash_interval_ticks)
	check_eq(accepted.get(honest_id, 0), columns.size(), "every honest request applied")
	check_eq(accepted.get(rogue_id, 0), server.max_requests_per_second, "the rogue's budget applied")
	var rogue_refusals: Array = refused.get(rogue_id, [])
	check_eq(rogue_refusals.size(), flood - server.max_requests_per_second, "the rest refused")
	check(rogue_refusals.all(func(reason: String) -> bool: return reason.begins_with("more than")),
			"for the rate limit")
	check_eq(honest.fingerprint(), server.fingerprint(), "the honest client is in step")
	check_eq(rogue.fingerprint(), server.fingerprint(), "so is the rogue")

	var top := _top_cell(server.world, DIG_COLUMN)
	check(honest.request_pickaxe(Vector3(top) + Vector3(0.5, 1.5, 0.5), Vector3.DOWN, false,
			0, 100, 0, 10), "the honest client still plays")
	await _run_ticks(server, [rogue, honest], server.hash_interval_ticks)
	check_eq(server.world.block_at(top.x, top.y, top.z), TessmarkBlocks.AIR, "and digs")
	check_eq(honest.fingerprint(), server.fingerprint(), "in step with the server")
	check_eq(honest.stats[&"desyncs"] + rogue.stats[&"desyncs"], 0, "nobody desynced")
	_end([server, rogue, honest])

#endregion

#region Helpers

func _generated_world() -> TessmarkWorld:
	var world := TessmarkWorld.new()
	world.generate_cave_map(true, ORE_FACTOR, WORLD_SEED)
	return world


# The highest solid cell of a column.
func _top_cell(world: TessmarkWorld, column: Vector2i) -> Vector3i:
	for y in range(TessmarkBlocks.SIZE - 2, 0, -1):
		if world.block_at(column.x, y, column.y) != TessmarkBlocks.AIR:
			return Vector3i(column.x, y, column.y)
	return Vector3i(column.x, 1, column.y)


# A match node under this suite, on [param peer] (null: offline).
func _new_match(node_name: String, peer: MultiplayerPeer,
		terrain: TessmarkTerrain = null) -> TessmarkMatch:
	var match_node := TessmarkMatch.new()
	match_node.name = node_name
	match_node.terrain = terrain
	match_node.auto_tick = false
	match_node.multiplayer_peer = peer
	add_child(match_node)
	match_node.request_refused.connect(func(_peer: int, reason: String) -> void:
		_refusals.append(reason))
	return match_node


func _offline_server() -> TessmarkMatch:
	var server := _new_match("Offline", null)
	server.print_refusals = false
	server.world.generate_cave_map(true, ORE_FACTOR, WORLD_SEED)
	return server


func _enet_server() -> TessmarkMatch:
	var peer := ENetMultiplayerPeer.new()
	peer.set_bind_ip(LOOPBACK)
	# Port 0: the system picks a free one.
	if not check_eq(peer.create_server(0), OK, "a server on 127.0.0.1"):
		return null
	var server := _new_match("Server", peer)
	server.world.generate_cave_map(true, ORE_FACTOR, WORLD_SEED)
	return server


# A server on 127.0.0.1 and a joined client per name: [server, clients...];
# empty, with everything ended, when one of them does not start or join.
func _enet_match(client_names: Array[String]) -> Array[TessmarkMatch]:
	var server := _enet_server()
	if server == null:
		return []
	var sides: Array[TessmarkMatch] = [server]
	for client_name in client_names:
		var client := await _joined_client(client_name, _port_of(server), server)
		if not check(client != null and client.is_synced(),
				client_name + " joins and loads the snapshot"):
			_end(sides)
			return []
		sides.append(client)
	return sides


func _port_of(server: TessmarkMatch) -> int:
	return (server.multiplayer_peer as ENetMultiplayerPeer).host.get_local_port()


# A client connected to the server on [param port] that has loaded its
# snapshot, or null when that does not happen in time.
func _joined_client(side_name: String, port: int, server: TessmarkMatch,
		terrain: TessmarkTerrain = null) -> TessmarkMatch:
	var peer := ENetMultiplayerPeer.new()
	if not check_eq(peer.create_client(LOOPBACK, port), OK, side_name + " connects"):
		return null
	var client := _new_match(side_name, peer, terrain)
	if await _wait_until(func() -> bool: return client.is_synced(), server):
		return client
	return null


# Runs server ticks, a frame each, until [param done] holds; false when the
# bounds run out first.
func _wait_until(done: Callable, server: TessmarkMatch) -> bool:
	var deadline := Time.get_ticks_msec() + MAX_WAIT_MSEC
	for _frame in MAX_WAIT_FRAMES:
		if done.call():
			return true
		if Time.get_ticks_msec() > deadline:
			break
		server.advance_tick()
		await get_tree().process_frame
	return done.call()


# Waits frames, without ticks, until [param done] holds or the bounds run out.
func _wait_frames_until(done: Callable) -> void:
	var deadline := Time.get_ticks_msec() + MAX_WAIT_MSEC
	for _frame in MAX_WAIT_FRAMES:
		if done.call() or Time.get_ticks_msec() > deadline:
			return
		await get_tree().process_frame


# Runs [param count] server ticks, then waits until every client has applied
# the last of them.
func _run_ticks(server: TessmarkMatch, clients: Array[TessmarkMatch], count: int) -> void:
	for _tick in count:
		server.advance_tick()
		await get_tree().process_frame
	var target := server.tick
	var caught_up := func() -> bool:
		return clients.all(func(client: TessmarkMatch) -> bool:
			return client.is_synced() and client.tick >= mini(server.last_sent_tick, target))
	var deadline := Time.get_ticks_msec() + MAX_WAIT_MSEC
	for _frame in MAX_WAIT_FRAMES:
		if caught_up.call() or Time.get_ticks_msec() > deadline:
			break
		await get_tree().process_frame


# Sends [param packet] as it is from a client's peer to the server.
func _send_raw(client: TessmarkMatch, packet: PackedByteArray) -> void:
	client.multiplayer_peer.set_target_peer(TessmarkMatch.SERVER_PEER)
	client.multiplayer_peer.put_packet(packet)


func _end(matches: Array) -> void:
	for match_node: TessmarkMatch in matches:
		if match_node != null:
			match_node.multiplayer_peer.close()
			match_node.queue_free()

#endregion
