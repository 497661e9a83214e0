/*
 * Paints layer y as a square image with scale pixels a cell. Every cell with a nonzero id is
 * filled with its block colour, and id 0 leaves the air background showing.
 */
#include "slice.hpp"

#include "palette.hpp"

namespace tessmark::preview {

Image draw_slice(const World& world, int y, int scale) {
  Image image(kGridSize * scale, kGridSize * scale, kSliceAir);
  for (int z = 0; z < kGridSize; ++z) {
    for (int x = 0; x < kGridSize; ++x) {
      const BlockId block = world.block_at(x, y, z);
      if (block != 0) image.fill_rect(x * scale, z * scale, scale, scale, block_colour(block));
    }
  }
  return image;
}

}  // namespace tessmark::preview
