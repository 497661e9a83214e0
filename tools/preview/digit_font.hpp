#pragma once
// A tiny built-in font for seed labels: the ten digits and the minus sign,
// three by five dots each.

#include <string_view>

#include "image.hpp"

namespace tessmark::preview {

inline constexpr int kGlyphWidth = 3;
inline constexpr int kGlyphHeight = 5;

// Width of `text` drawn with dots of `dot` pixels: one blank dot between glyphs.
int text_width(std::string_view text, int dot);

// Draws `text` with its top-left corner at (left, top); characters the font
// lacks are left blank.
void draw_text(Image& image, int left, int top, std::string_view text, int dot, Rgb colour);

}  // namespace tessmark::preview
