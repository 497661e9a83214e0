// What a TessmarkTerrain region mesh hands its material, for shaders of your
// own: COLOR is the block colour (sRGB, from the face's texture id), CUSTOM0.r
// the face's shade (0.2 to 0.8 by the face's direction; lava and a few bright
// faces go above 1.0) and CUSTOM1.r the face's texture id as a byte (read it
// with tessmark_texture_id). UV counts cells across the face, so a texture
// repeats once per cell.

// The texture id of a face, from CUSTOM1 in vertex().
int tessmark_texture_id(vec4 custom1) {
	return int(round(custom1.r * 255.0));
}

// The shade of a face, from CUSTOM0 in vertex().
float tessmark_shade(vec4 custom0) {
	return custom0.r;
}

// An sRGB colour as the renderer's ALBEDO wants it. Forward+ and Mobile shade
// in linear space: the sRGB curve is undone, extended above 1.0 so that bright
// faces stay brighter than white. Compatibility shades in sRGB space, as it is.
vec3 tessmark_srgb_to_linear(vec3 color) {
#if CURRENT_RENDERER == RENDERER_COMPATIBILITY
	return color;
#else
	vec3 curve = pow((max(color, vec3(0.0)) + vec3(0.055)) / 1.055, vec3(2.4));
	return mix(curve, color / 12.92, lessThan(color, vec3(0.04045)));
#endif
}

// Block colour times shade, as the renderer's ALBEDO wants it.
vec3 tessmark_face_color(vec4 color, vec4 custom0) {
	return tessmark_srgb_to_linear(color.rgb * tessmark_shade(custom0));
}
