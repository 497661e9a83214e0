/*
 * Lays out a grid of isometric tiles, at most kSheetColumns a row, each with a band beneath it for
 * its seed's digits. It fills the grid by generating every seed in turn into one reused World. The
 * constructor sizes the image from the renderer's view plus the label band, draw_tile places a
 * view and centres its label, and take_image moves the finished picture out.
 */
#include "sheet.hpp"

#include <algorithm>
#include <string>

#include "digit_font.hpp"
#include "ground.hpp"
#include "palette.hpp"

namespace tessmark::preview {
namespace {

constexpr int kLabelGap = 2;  // dots above and below a label

int label_band(int dot) { return (kGlyphHeight + 2 * kLabelGap) * dot; }

}  // namespace

ContactSheet::ContactSheet(int tile_count, int scale)
    : renderer_(scale),
      columns_(std::min(tile_count, kSheetColumns)),
      dot_(std::max(1, scale)),
      tile_width_(renderer_.view().width()),
      tile_height_(renderer_.view().height() + label_band(dot_)) {
  // Division rounded up: 23 tiles in 10 columns give 3 rows.
  const int rows = (tile_count + columns_ - 1) / columns_;
  image_ = Image(columns_ * tile_width_, rows * tile_height_, kBackground);
}

int ContactSheet::view_left(int index) const { return (index % columns_) * tile_width_; }
int ContactSheet::view_top(int index) const { return (index / columns_) * tile_height_; }

void ContactSheet::draw_tile(int index, std::int32_t seed, const World& world) {
  const int left = view_left(index), top = view_top(index);
  renderer_.draw(world, default_cut_layer(world), image_, left, top);
  const std::string label = std::to_string(seed);
  draw_text(image_, left + (tile_width_ - text_width(label, dot_)) / 2,
            top + renderer_.view().height() + kLabelGap * dot_, label, dot_, kLabelColour);
}

Image draw_seed_sheet(SeedRange seeds, const GenerationSettings& settings, int scale) {
  const int count = static_cast<int>(seeds.count());
  ContactSheet sheet(count, scale);
  World world;
  GenerationSettings each = settings;
  for (int i = 0; i < count; ++i) {
    // The sum is done in 64 bits, then cast back to the seed's 32-bit type.
    each.seed = static_cast<std::int32_t>(std::int64_t{seeds.first} + i);
    generate_world(world, each);
    sheet.draw_tile(i, each.seed, world);
  }
  return sheet.take_image();
}

}  // namespace tessmark::preview
