#pragma once
// One layer seen from straight above: a square of pixels per cell, x to the
// right and z downward, coloured by block. Cells read as block_at reads them,
// so the border shows as air.

#include "image.hpp"
#include "world/grid.hpp"

namespace tessmark::preview {

Image draw_slice(const World& world, int y, int scale);

}  // namespace tessmark::preview
