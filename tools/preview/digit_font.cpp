/*
 * Draws short labels of digits and minus signs with a built-in 3-by-5 dot font. glyph_of maps a
 * character to its rows of dots, and draw_text paints each set dot as a dot-by-dot square through
 * Image::fill_rect. text_width gives the width that draw_text steps over, without the trailing
 * gap.
 */
#include "digit_font.hpp"

#include <array>
#include <cstdint>

namespace tessmark::preview {
namespace {

// One row per entry, top first; the high bit of three is the left dot.
using Glyph = std::array<std::uint8_t, kGlyphHeight>;

constexpr std::array<Glyph, 10> kDigits{{
    {0b111, 0b101, 0b101, 0b101, 0b111},  // 0
    {0b010, 0b110, 0b010, 0b010, 0b111},  // 1
    {0b111, 0b001, 0b111, 0b100, 0b111},  // 2
    {0b111, 0b001, 0b111, 0b001, 0b111},  // 3
    {0b101, 0b101, 0b111, 0b001, 0b001},  // 4
    {0b111, 0b100, 0b111, 0b001, 0b111},  // 5
    {0b111, 0b100, 0b111, 0b101, 0b111},  // 6
    {0b111, 0b001, 0b010, 0b010, 0b010},  // 7
    {0b111, 0b101, 0b111, 0b101, 0b111},  // 8
    {0b111, 0b101, 0b111, 0b001, 0b111},  // 9
}};
constexpr Glyph kMinus{0b000, 0b000, 0b111, 0b000, 0b000};
constexpr Glyph kBlank{};

// Any other character, a space included, gets the all-zero glyph but still takes up its width.
const Glyph& glyph_of(char c) {
  if (c >= '0' && c <= '9') return kDigits[static_cast<std::size_t>(c - '0')];
  return c == '-' ? kMinus : kBlank;
}

}  // namespace

int text_width(std::string_view text, int dot) {
  if (text.empty()) return 0;
  // Each glyph takes three dots plus one gap, and the last gap is dropped: "-12" at dot 2 is 3 * 4
  // * 2 - 2 = 22 pixels.
  return static_cast<int>(text.size()) * (kGlyphWidth + 1) * dot - dot;
}

void draw_text(Image& image, int left, int top, std::string_view text, int dot, Rgb colour) {
  for (char c : text) {
    const Glyph& glyph = glyph_of(c);
    for (int row = 0; row < kGlyphHeight; ++row) {
      for (int col = 0; col < kGlyphWidth; ++col) {
        // Bit 2 is the left column, so column 0 shifts by 2 and column 2 by 0.
        if ((glyph[static_cast<std::size_t>(row)] >> (kGlyphWidth - 1 - col)) & 1)
          image.fill_rect(left + col * dot, top + row * dot, dot, dot, colour);
      }
    }
    left += (kGlyphWidth + 1) * dot;
  }
}

}  // namespace tessmark::preview
