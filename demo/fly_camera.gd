class_name FlyCamera
extends Camera3D
## A free-flying camera: WASD to move, Q and E down and up, Shift to go fast.
## While the mouse is captured (Tab toggles it) the mouse turns the camera.

## Flying speed in cells per second.
@export var speed: float = 8.0
## Speed factor while Shift is held.
@export var fast_factor: float = 3.0
## Radians turned per pixel of mouse motion.
@export var mouse_sensitivity: float = 0.003

var _yaw: float = 0.0
var _pitch: float = 0.0


func _ready() -> void:
	_yaw = rotation.y
	_pitch = rotation.x


func _unhandled_input(event: InputEvent) -> void:
	var motion := event as InputEventMouseMotion
	if motion != null and Input.mouse_mode == Input.MOUSE_MODE_CAPTURED:
		_yaw -= motion.relative.x * mouse_sensitivity
		_pitch = clampf(_pitch - motion.relative.y * mouse_sensitivity, -1.5, 1.5)
		rotation = Vector3(_pitch, _yaw, 0.0)
	var key := event as InputEventKey
	if key != null and key.pressed and not key.echo and key.keycode == KEY_TAB:
		var captured := Input.mouse_mode == Input.MOUSE_MODE_CAPTURED
		Input.mouse_mode = Input.MOUSE_MODE_VISIBLE if captured else Input.MOUSE_MODE_CAPTURED


func _process(delta: float) -> void:
	var input := Vector3(
			Input.get_axis(&"fly_left", &"fly_right"),
			Input.get_axis(&"fly_down", &"fly_up"),
			Input.get_axis(&"fly_forward", &"fly_back"))
	var velocity := global_transform.basis * input * speed
	if Input.is_action_pressed(&"fly_fast"):
		velocity *= fast_factor
	global_position += velocity * delta
