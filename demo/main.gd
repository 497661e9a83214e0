class_name TessmarkDemo
extends Node3D
## The Tessmark demo: a generated cave world (the scene's Terrain, which the
## editor previews, with both teams' collision), and, built in code, a fly
## camera, the pickaxe and the construction gun, explosives, lava, a digging
## bot and the prospecting radar. Run with `-- --smoke` for the scripted check
## instead.

const PLAYER_TEAM := 1
const PLAYER_ORE_MAX := 1000
const PLAYER_WEIGHT_MAX := 10
const EXPLOSION_RADIUS := 3
const LAVA_STEP_SECONDS := 0.5
const RADAR_SECONDS := 0.25
const BOT_SPEED := 4.0
const BOT_MAX_NODES := 12288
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

var _bot_path := PackedVector3Array()
var _radar: Dictionary = {}


func _ready() -> void:
	_add_input_actions()
	terrain = $Terrain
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
	_update_hud()


# The point the player aims at: the screen centre while the mouse is captured.
func _aim_point() -> Vector2:
	if Input.mouse_mode == Input.MOUSE_MODE_CAPTURED:
		return get_viewport().get_visible_rect().size * 0.5
	return get_viewport().get_mouse_position()


func _dig() -> void:
	var result := terrain.dig_at_screen_point(camera, _aim_point(), player_ore, PLAYER_ORE_MAX,
			player_weight, PLAYER_WEIGHT_MAX)
	if result["changed"]:
		player_ore += result["ore"]
		player_cash += result["cash"]
		player_weight += result["weight"]


func _build() -> void:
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
		if terrain.world.block_at(cell.x, cell.y, cell.z) != TessmarkBlocks.AIR:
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
			"Lava cells: %d" % terrain.world.lava_count(),
			"WASD QE fly, Shift fast, Tab mouse look | left dig, right build (1-4 block),"
					+ " middle send bot, F detonate aimed explosive",
	]))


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


# The bot starts standing on the first solid cell below the middle of the sky.
func _add_bot() -> void:
	var capsule := CapsuleMesh.new()
	capsule.radius = 0.3
	capsule.height = 1.8
	bot = MeshInstance3D.new()
	bot.name = "Bot"
	bot.mesh = capsule
	# A child of the terrain: the bot searches take and give cell positions.
	terrain.add_child(bot)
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
