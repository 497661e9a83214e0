extends SceneTree
## Times the ways a mesh dictionary of TessmarkWorld can become an engine mesh
## and a collision shape, over the 64 regions of a generated world:
##   godot --headless --path bench/godot --script res://mesh_forms_bench.gd
## Prints the median of several passes for each form, in microseconds per world.

const PASSES := 7
const SEED := 1234
const ORE_FACTOR := 40

var _render: Array[Dictionary] = []
var _collision: Array[Dictionary] = []


func _initialize() -> void:
	var world := TessmarkWorld.new()
	world.generate_cave_map(true, ORE_FACTOR, SEED)
	var render_vertices := 0
	var collision_indices := 0
	for region in TessmarkBlocks.REGION_COUNT:
		_render.append(world.build_region_debug_mesh(region).duplicate(true))
		_collision.append(world.build_region_collision_mesh(region, 1).duplicate(true))
		render_vertices += (_render[region]["vertices"] as PackedVector3Array).size()
		collision_indices += (_collision[region]["indices"] as PackedInt32Array).size()
	print("world: %d render vertices, %d collision indices" % [render_vertices, collision_indices])
	_report("render: vertex colours tinted by a script loop", _render_tinted_by_loop)
	_report("render: colours, shades and texture ids as engine arrays", _render_custom_arrays)
	_report("collision: script loop de-indexes, set_faces", _collision_script_loop)
	_report("collision: ArrayMesh.create_trimesh_shape", _collision_trimesh_of_array_mesh)
	_report("collision: SurfaceTool.deindex, set_faces", _collision_surface_tool)
	_report("collision: set_faces of triangles given de-indexed", _collision_given_faces())
	quit()


func _report(what: String, build: Callable) -> void:
	var times := PackedFloat64Array()
	for _pass in PASSES:
		var start := Time.get_ticks_usec()
		for region in TessmarkBlocks.REGION_COUNT:
			build.call(region)
		times.append(Time.get_ticks_usec() - start)
	times.sort()
	print("%-58s median %8.0f us  (min %8.0f, max %8.0f)" % [what, times[PASSES / 2], times[0],
			times[PASSES - 1]])


func _render_tinted_by_loop(region: int) -> void:
	var mesh := _render[region]
	var vertices: PackedVector3Array = mesh["vertices"]
	if vertices.is_empty():
		return
	var shades: PackedColorArray = mesh["shade_colors"]
	var colors: PackedColorArray = mesh["colors"]
	for i in colors.size():
		colors[i] *= shades[i]
	var arrays: Array = []
	arrays.resize(Mesh.ARRAY_MAX)
	arrays[Mesh.ARRAY_VERTEX] = vertices
	arrays[Mesh.ARRAY_NORMAL] = mesh["normals"]
	arrays[Mesh.ARRAY_TEX_UV] = mesh["uvs"]
	arrays[Mesh.ARRAY_COLOR] = colors
	arrays[Mesh.ARRAY_INDEX] = mesh["indices"]
	var array_mesh := ArrayMesh.new()
	array_mesh.add_surface_from_arrays(Mesh.PRIMITIVE_TRIANGLES, arrays)


func _render_custom_arrays(region: int) -> void:
	var mesh := _render[region]
	var vertices: PackedVector3Array = mesh["vertices"]
	if vertices.is_empty():
		return
	var arrays: Array = []
	arrays.resize(Mesh.ARRAY_MAX)
	arrays[Mesh.ARRAY_VERTEX] = vertices
	arrays[Mesh.ARRAY_NORMAL] = mesh["normals"]
	arrays[Mesh.ARRAY_TEX_UV] = mesh["uvs"]
	arrays[Mesh.ARRAY_COLOR] = mesh["colors"]
	arrays[Mesh.ARRAY_CUSTOM0] = (mesh["shade_colors"] as PackedColorArray).to_byte_array().to_float32_array()
	arrays[Mesh.ARRAY_CUSTOM1] = (mesh["texture_ids"] as PackedInt32Array).to_byte_array()
	arrays[Mesh.ARRAY_INDEX] = mesh["indices"]
	var flags := (Mesh.ARRAY_CUSTOM_RGBA_FLOAT << Mesh.ARRAY_FORMAT_CUSTOM0_SHIFT) \
			| (Mesh.ARRAY_CUSTOM_RGBA8_UNORM << Mesh.ARRAY_FORMAT_CUSTOM1_SHIFT)
	var array_mesh := ArrayMesh.new()
	array_mesh.add_surface_from_arrays(Mesh.PRIMITIVE_TRIANGLES, arrays, [], {}, flags)


func _collision_script_loop(region: int) -> void:
	var vertices: PackedVector3Array = _collision[region]["vertices"]
	var indices: PackedInt32Array = _collision[region]["indices"]
	if indices.is_empty():
		return
	var faces := PackedVector3Array()
	faces.resize(indices.size())
	for i in indices.size():
		faces[i] = vertices[indices[i]]
	var shape := ConcavePolygonShape3D.new()
	shape.set_faces(faces)


func _collision_trimesh_of_array_mesh(region: int) -> void:
	var indices: PackedInt32Array = _collision[region]["indices"]
	if indices.is_empty():
		return
	var arrays: Array = []
	arrays.resize(Mesh.ARRAY_MAX)
	arrays[Mesh.ARRAY_VERTEX] = _collision[region]["vertices"]
	arrays[Mesh.ARRAY_INDEX] = indices
	var array_mesh := ArrayMesh.new()
	array_mesh.add_surface_from_arrays(Mesh.PRIMITIVE_TRIANGLES, arrays)
	var shape := array_mesh.create_trimesh_shape()
	assert(shape.get_faces().size() == indices.size())


# The node's own way: TessmarkTerrain.collision_faces de-indexes with SurfaceTool.
func _collision_surface_tool(region: int) -> void:
	var faces := TessmarkTerrain.collision_faces(_collision[region])
	if faces.is_empty():
		return
	var shape := ConcavePolygonShape3D.new()
	shape.set_faces(faces)


func _collision_given_faces() -> Callable:
	var all_faces: Array[PackedVector3Array] = []
	for region in TessmarkBlocks.REGION_COUNT:
		var vertices: PackedVector3Array = _collision[region]["vertices"]
		var indices: PackedInt32Array = _collision[region]["indices"]
		var faces := PackedVector3Array()
		faces.resize(indices.size())
		for i in indices.size():
			faces[i] = vertices[indices[i]]
		all_faces.append(faces)
	return func(region: int) -> void:
		if all_faces[region].is_empty():
			return
		var shape := ConcavePolygonShape3D.new()
		shape.set_faces(all_faces[region])
