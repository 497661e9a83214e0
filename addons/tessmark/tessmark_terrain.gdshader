// The default material of TessmarkTerrain's region meshes: each face in its
// block colour times its shade, unlit (the shade already lights a face by
// its direction). Shades above 1.0 are kept, so lava is brighter than white
// and glows where the environment has glow on.
shader_type spatial;
render_mode unshaded;

#include "res://addons/tessmark/tessmark_terrain.gdshaderinc"

varying vec3 face_color;

void vertex() {
	face_color = tessmark_face_color(COLOR, CUSTOM0);
}

void fragment() {
	ALBEDO = face_color;
}
