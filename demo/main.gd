class_name TessmarkDemo
extends Node3D
## The Tessmark demo: a generated cave world (the scene's Terrain, which the
## editor previews, with both teams' collision), and, built in code, a fly
## camera, the pickaxe and the construction gun, explosives, lava, a digging
## bot and the prospecting radar. Run with `-- --smoke` for the scripted check
## instead, with `-- --server PORT` to host a match (team 1) or with
## `-- --join HOST:PORT` to join one (team 2).

const PLAYER_TEAM := 1
const PLAYER_ORE_MAX := 1000
const PLAYER_WEIGHT_MAX := 10
const EXPLOSION_RADIUS := 3
const LAVA_STEP_SECONDS := 0.5
const RADAR_SECONDS := 0.25
const BOT_SPEED := 4.0
const BOT_MAX_NODES := 12288
const MATCH_MAX_CLIENTS := 7
const CLIENT_TEAM := 2
const BUILD_BLOCKS := {
	KEY_1: TessmarkBlocks.GREEN_BLOCK,
	KEY_2: TessmarkBlocks.LADDER,
	KEY_3: TessmarkBlocks.EXPLOSIVE,
	KEY_4: TessmarkBlocks.TEAM1_BLOCK,
}
const BLOCK_NAMES := {
	TessmarkBlocks.GREEN_BLOCK: "green block",
	TessmarkBlocks.LADDER: "ladder",
	TessmarkBlocks.EXPLOSIVE: "explosive",
	TessmarkBlocks.TEAM1_BLOCK: "team 1 block",
	TessmarkBlocks.PRECIOUS_LOW: "precious (low)",
	TessmarkBlocks.PRECIOUS_HIGH: "precious (high)",
}
const INPUT_KEYS := {
	&"fly_forward": KEY_W,
	&"fly_back": KEY_S,
	&"fly_left": KEY_A,
	&"fly_right": KEY_D,
	&"fly_down": KEY_Q,
	&"fly_up": KEY_E,
	&"fly_fast": KEY_SHIFT,
	&"detonate": KEY_F,
}

var terrain: TessmarkTerrain
var camera: FlyCamera
var bot: MeshInstance3D
var hud: Label
var player_ore: int = 200
var player_cash: int = 0
var player_weight: int = 0
var build_block: int = TessmarkBlocks.GREEN_BLOCK

## The match this demo plays in, or null when it plays alone.
var match_node: TessmarkMatch
var player_team: int = PLAYER_TEAM

var _bot_path := PackedVector3Array()
var _radar: Dictionary = {}
var _match_line: String = ""


func _ready() -> void:
	_add_input_actions()
	var peer := _match_peer(OS.get_cmdline_user_args())
	if peer != null and peer.get_unique_id() != TessmarkMatch.SERVER_PEER:
		player_team = CLIENT_TEAM
	terrain = $Terrain
	terrain.player_team = player_team
	# A client's world is replaced by the server's snapshot when it arrives.
	if peer != null:
		_add_match(peer)
	_add_camera_and_light()
	_add_bot()
	_add_hud()
	if "--smoke" in OS.get_cmdline_user_args():
		# The scripted session drives the world itself: no lava or radar timers.
		var smoke := SmokeRun.new()
		smoke.name = "SmokeRun"
		smoke.demo = self
		add_child(smoke)
		return
	# In a match the server steps the lava with its ticks.
	if match_node == null:
		_add_timer(LAVA_STEP_SECONDS, _on_lava_timer)
	_add_timer(RADAR_SECONDS, _on_radar_timer)


func _unhandled_input(event: InputEvent) -> void:
	var click := event as InputEventMouseButton
	if click != null and click.pressed:
		match click.button_index:
			MOUSE_BUTTON_LEFT:
				_dig()
			MOUSE_BUTTON_RIGHT:
				_build()
			MOUSE_BUTTON_MIDDLE:
				_send_bot()
	var key := event as InputEventKey
	if key != null and key.pressed and not key.echo and BUILD_BLOCKS.has(key.keycode):
		build_block = BUILD_BLOCKS[key.keycode]
	if event.is_action_pressed(&"detonate"):
		_detonate()


func _process(delta: float) -> void:
	_walk_bot(delta)
	if match_node != null:
		var role := "hosting, %d clients" % match_node.client_count() \
				if match_node.is_authority() else ("in step" if match_node.is_synced() else "joining")
		_match_line = "   match: team %d, tick %d, %s" % [player_team, match_node.tick, role]
	_update_hud()


# The point the player aims at: the screen centre while the mouse is captured.
func _aim_point() -> Vector2:
	if Input.mouse_mode == Input.MOUSE_MODE_CAPTURED:
		return get_viewport().get_visible_rect().size * 0.5
	return get_viewport().get_mouse_position()


func _dig() -> void:
	if match_node != null:
		var ray := _aim_ray()
		match_node.request_pickaxe(ray[0], ray[1], false, player_ore, PLAYER_ORE_MAX,
				player_weight, PLAYER_WEIGHT_MAX)
		return
	var result := terrain.dig_at_screen_point(camera, _aim_point(), player_ore, PLAYER_ORE_MAX,
			player_weight, PLAYER_WEIGHT_MAX)
	if result["changed"]:
		player_ore += result["ore"]
		player_cash += result["cash"]
		player_weight += result["weight"]


func _build() -> void:
	if match_node != null:
		var ray := _aim_ray()
		match_node.request_construction(ray[0], ray[1], _team_block(build_block), player_team,
				player_ore, PLAYER_ORE_MAX)
		return
	var result := terrain.build_at_screen_point(camera, _aim_point(), build_block, player_ore,
			PLAYER_ORE_MAX)
	if result["changed"]:
		player_ore -= result["cost"]


func _detonate() -> void:
	var aimed := terrain.cell_under_screen_point(camera, _aim_point())
	if not aimed.has("hit"):
		return
	var cell: Vector3 = aimed["hit"]
	if terrain.world.block_at(int(cell.x), int(cell.y), int(cell.z)) == TessmarkBlocks.EXPLOSIVE:
		if match_node != null:
			match_node.request_detonation(int(cell.x), int(cell.y), int(cell.z), EXPLOSION_RADIUS)
		else:
			terrain.world.detonate_at(int(cell.x), int(cell.y), int(cell.z), EXPLOSION_RADIUS)


# Sends the bot along a mining path to stand on the aimed cell.
func _send_bot() -> void:
	var aimed := terrain.cell_under_screen_point(camera, _aim_point())
	if not aimed.has("hit"):
		return
	var destination := TessmarkTerrain.bot_point(Vector3i(aimed["hit"]))
	_bot_path = terrain.world.find_bot_mining_path(bot.position, destination, PLAYER_TEAM,
			BOT_MAX_NODES)


## Whether the bot is on its way somewhere.
func is_bot_walking() -> bool:
	return not _bot_path.is_empty()


func _walk_bot(delta: float) -> void:
	if _bot_path.is_empty():
		return
	var target := _bot_path[0]
	bot.position = bot.position.move_toward(target, BOT_SPEED * delta)
	if bot.position.is_equal_approx(target):
		_bot_path.remove_at(0)
		_dig_bot_body(target)


# A mining path runs through diggable blocks: the bot clears its two body cells.
func _dig_bot_body(point: Vector3) -> void:
	var support := TessmarkTerrain.bot_support(point)
	for height in [1, 2]:
		var cell := support + Vector3i(0, height, 0)
		if terrain.world.block_at(cell.x, cell.y, cell.z) == TessmarkBlocks.AIR:
			continue
		if match_node != null:
			# A pickaxe swung from inside the cell digs that cell.
			match_node.request_pickaxe(Vector3(cell) + Vector3(0.5, 0.5, 0.5), Vector3.DOWN, false,
					player_ore, PLAYER_ORE_MAX, player_weight, PLAYER_WEIGHT_MAX)
		else:
			terrain.world.set_block(cell.x, cell.y, cell.z, TessmarkBlocks.AIR)


func _on_lava_timer() -> void:
	terrain.world.do_lava_stuff()


func _on_radar_timer() -> void:
	_radar = terrain.world.scan_prospecting_radar(terrain.to_local(camera.global_position),
			-camera.global_transform.basis.z)


func _update_hud() -> void:
	var radar_line := "Radar: nothing within %.0f cells" % _radar.get("distance", 30.0)
	if _radar.get("found", false):
		radar_line = "Radar: %s at %s, nearest precious %.1f cells away" % [
				BLOCK_NAMES[_radar["block_type"]], _radar["position"], _radar["distance"]]
	hud.text = "\n".join(PackedStringArray([
			radar_line,
			"Ore %d / %d   cash %d   weight %d / %d   building: %s" % [player_ore, PLAYER_ORE_MAX,
					player_cash, player_weight, PLAYER_WEIGHT_MAX, BLOCK_NAMES[build_block]],
			"Lava cells: %d%s" % [terrain.world.lava_count(), _match_line],
			"WASD QE fly, Shift fast, Tab mouse look | left dig, right build (1-4 block),"
					+ " middle send bot, F detonate aimed explosive",
	]))


# The block the player builds: team 1's own block becomes team 2's for team 2.
func _team_block(block: int) -> int:
	if block == TessmarkBlocks.TEAM1_BLOCK and player_team == CLIENT_TEAM:
		return TessmarkBlocks.TEAM2_BLOCK
	return block


# Origin and direction of the aimed ray in the terrain's space.
func _aim_ray() -> Array[Vector3]:
	var point := _aim_point()
	return [terrain.to_local(camera.project_ray_origin(point)),
			terrain.global_transform.basis.inverse() * camera.project_ray_normal(point)]


# An ENet peer for `--server PORT` or `--join HOST:PORT`, or null.
func _match_peer(args: PackedStringArray) -> ENetMultiplayerPeer:
	var peer := ENetMultiplayerPeer.new()
	var server_at := args.find("--server")
	var join_at := args.find("--join")
	var error := ERR_UNCONFIGURED
	if server_at >= 0 and server_at + 1 < args.size():
		error = peer.create_server(int(args[server_at + 1]), MATCH_MAX_CLIENTS)
	elif join_at >= 0 and join_at + 1 < args.size():
		var address := args[join_at + 1]
		error = peer.create_client(address.get_slice(":", 0), int(address.get_slice(":", 1)))
	else:
		return null
	if error != OK:
		push_error("Could not start the match: %s" % error_string(error))
		return null
	return peer


func _add_match(peer: ENetMultiplayerPeer) -> void:
	match_node = TessmarkMatch.new()
	match_node.name = "Match"
	match_node.terrain = terrain
	match_node.multiplayer_peer = peer
	match_node.call_applied.connect(_on_match_call_applied)
	match_node.snapshot_loaded.connect(func(at_tick: int) -> void:
		print("Joined the match at tick %d as team %d" % [at_tick, player_team])
		_bot_path.clear()
		_place_bot(), CONNECT_ONE_SHOT)
	add_child(match_node)
	if match_node.is_authority():
		print("Hosting a match on port %d as team %d" % [peer.host.get_local_port(), player_team])


# Our own requests come back with the tick: credit what they gained or cost.
func _on_match_call_applied(_tick: int, source: int, _method: StringName, result: Variant) -> void:
	if source != match_node.multiplayer_peer.get_unique_id() or not result is Dictionary:
		return
	var outcome: Dictionary = result
	if outcome.get("changed", false):
		player_ore += outcome.get("ore", 0) - outcome.get("cost", 0)
		player_cash += outcome.get("cash", 0)
		player_weight += outcome.get("weight", 0)


func _add_input_actions() -> void:
	for action: StringName in INPUT_KEYS:
		if InputMap.has_action(action):
			continue
		InputMap.add_action(action)
		var key := InputEventKey.new()
		key.physical_keycode = INPUT_KEYS[action]
		InputMap.action_add_event(action, key)


func _add_camera_and_light() -> void:
	camera = FlyCamera.new()
	camera.name = "Camera"
	# Above the world's near edge, in the terrain's cells.
	camera.position = terrain.to_global(Vector3(32.0, 72.0, 80.0))
	camera.rotation = Vector3(-0.6, 0.0, 0.0)
	add_child(camera)
	var light := DirectionalLight3D.new()
	light.name = "Sun"
	light.rotation = Vector3(-1.0, 0.5, 0.0)
	add_child(light)


# The bot starts standing on the first solid cell below the middle of the sky
# (a client's, once the server's world has arrived).
func _add_bot() -> void:
	var capsule := CapsuleMesh.new()
	capsule.radius = 0.3
	capsule.height = 1.8
	bot = MeshInstance3D.new()
	bot.name = "Bot"
	bot.mesh = capsule
	# A child of the terrain: the bot searches take and give cell positions.
	terrain.add_child(bot)
	_place_bot()


func _place_bot() -> void:
	var middle := TessmarkBlocks.MIDDLE
	var support := TessmarkBlocks.SIZE - 2
	while support > 1 and terrain.world.block_at(middle, support, middle) == TessmarkBlocks.AIR:
		support -= 1
	bot.position = TessmarkTerrain.bot_point(Vector3i(middle, support, middle))


func _add_hud() -> void:
	var layer := CanvasLayer.new()
	layer.name = "Hud"
	add_child(layer)
	hud = Label.new()
	hud.position = Vector2(12.0, 8.0)
	layer.add_child(hud)


func _add_timer(seconds: float, on_timeout: Callable) -> void:
	var timer := Timer.new()
	timer.wait_time = seconds
	timer.autostart = true
	timer.timeout.connect(on_timeout)
	add_child(timer)
