#pragma once
// A contact sheet: small isometric views of a run of seeds, ten to a row,
// each labelled with its seed, for picking seeds at a glance.

#include <cstdint>
#include <utility>

#include "image.hpp"
#include "isometric.hpp"
#include "world/grid.hpp"
#include "world_source.hpp"

namespace tessmark::preview {

inline constexpr int kMaxSheetSeeds = 100;
inline constexpr int kSheetColumns = 10;

// Seeds `first` to `last`, both included.
struct SeedRange {
  std::int32_t first = 0;
  std::int32_t last = 0;
  std::int64_t count() const { return std::int64_t{last} - first + 1; }
};

class ContactSheet {
 public:
  // Room for `tile_count` views (1..kMaxSheetSeeds) at `scale` pixels a cell.
  ContactSheet(int tile_count, int scale);

  // Draws tile `index`: the world cut away at its default layer, and the seed
  // below it.
  void draw_tile(int index, std::int32_t seed, const World& world);

  // Top-left corner of a tile's view in the sheet.
  int view_left(int index) const;
  int view_top(int index) const;

  const Image& image() const { return image_; }
  Image take_image() { return std::move(image_); }

 private:
  IsometricRenderer renderer_;
  int columns_;
  int dot_;
  int tile_width_;
  int tile_height_;
  Image image_;
};

// Generates each seed of the range with the other settings and draws the sheet.
Image draw_seed_sheet(SeedRange seeds, const GenerationSettings& settings, int scale);

}  // namespace tessmark::preview
