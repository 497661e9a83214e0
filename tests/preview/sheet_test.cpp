/*
 * Checks the preview's contact sheet and digit font. A sheet of seeds must hold, tile by tile, the
 * same pixels as each seed's isometric preview drawn alone, with a label strip below each picture.
 * ContactSheet must wrap after ten tiles per row, and each digit and the minus sign must draw as a
 * distinct, non-empty glyph.
 */
#include "sheet.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "digit_font.hpp"
#include "ground.hpp"
#include "palette.hpp"

namespace tessmark::preview {
namespace {

constexpr int kScale = 1;

// The pixels of a rectangle of a picture, row after row.
std::vector<Rgb> crop(const Image& image, int left, int top, int width, int height) {
  // Pixels come out row by row, left to right, the same order as Image::pixels, so a crop compares
  // directly with a whole image of the same size.
  std::vector<Rgb> pixels;
  for (int y = top; y < top + height; ++y)
    for (int x = left; x < left + width; ++x) pixels.push_back(image.at(x, y));
  return pixels;
}

// Seeds s and -s make the same world: the tiles of -1 and 1 are the same
// picture, and only their labels tell them apart.
TEST(SeedSheet, EachTileIsTheSeedsPreviewWithItsSeedBelow) {
  const Image sheet = draw_seed_sheet({-1, 1}, GenerationSettings{}, kScale);
  const ContactSheet layout(3, kScale);
  const IsometricView view(kScale);
  ASSERT_EQ(sheet.width, layout.image().width);
  ASSERT_EQ(sheet.height, layout.image().height);

  std::vector<std::vector<Rgb>> labels;
  for (int i = 0; i < 3; ++i) {
    World world;
    // Tile i shows seed i - 1, so the pair {-1, 1} yields three tiles, for seeds -1, 0 and 1,
    // matching the three-tile layout checked above.
    generate_world(world, GenerationSettings{.seed = i - 1});
    const Image alone = draw_isometric(world, default_cut_layer(world), kScale);
    const int left = layout.view_left(i), top = layout.view_top(i);
    EXPECT_EQ(crop(sheet, left, top, view.width(), view.height()), alone.pixels) << "tile " << i;
    // With a single row of tiles, the label strip runs from the bottom of the picture to the
    // bottom of the sheet.
    labels.push_back(crop(sheet, left, top + view.height(), view.width(), sheet.height - view.height()));
  }
  EXPECT_NE(labels[0], labels[2]);  // "-1" and "1"
  for (const auto& label : labels)
    EXPECT_NE(std::count(label.begin(), label.end(), kLabelColour), 0);
}

TEST(SeedSheet, TenTilesARow) {
  const ContactSheet one(1, kScale), ten(10, kScale), eleven(11, kScale), hundred(100, kScale);
  EXPECT_EQ(ten.image().width, 10 * one.image().width);
  EXPECT_EQ(ten.image().height, one.image().height);
  EXPECT_EQ(eleven.image().width, ten.image().width);
  EXPECT_EQ(eleven.image().height, 2 * one.image().height);
  EXPECT_EQ(hundred.image().height, 10 * one.image().height);
  // The eleventh tile (index 10) wraps to the start of the second row.
  EXPECT_EQ(eleven.view_left(10), 0);
  EXPECT_EQ(eleven.view_top(10), one.image().height);
  EXPECT_EQ(hundred.view_left(99), 9 * one.image().width);
}

TEST(DigitFont, EveryCharacterHasItsOwnGlyph) {
  std::set<std::string> glyphs;
  for (char c : std::string("0123456789-")) {
    Image image(kGlyphWidth, kGlyphHeight, Rgb{});
    draw_text(image, 0, 0, std::string(1, c), 1, Rgb{255, 255, 255});
    std::string dots;
    // Each glyph becomes a string of '.' for background and '#' for ink, so two characters collide
    // in the set only if their bitmaps are identical.
    for (const Rgb& p : image.pixels) dots += p == Rgb{} ? '.' : '#';
    EXPECT_NE(dots.find('#'), std::string::npos) << c;
    glyphs.insert(dots);
  }
  EXPECT_EQ(glyphs.size(), 11u);
  // Three characters at scale 2: 3 * 4 * 2 = 24, less 2 at the end, giving 22.
  EXPECT_EQ(text_width("-12", 2), 3 * 4 * 2 - 2);
}

}  // namespace
}  // namespace tessmark::preview
