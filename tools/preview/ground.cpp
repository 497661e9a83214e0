#include "ground.hpp"

#include <algorithm>

namespace tessmark::preview {

GroundHeights ground_heights(const World& world) {
  GroundHeights heights{};
  for (int z = 1; z < kGridSize - 1; ++z) {
    for (int x = 1; x < kGridSize - 1; ++x) {
      int y = kGridSize - 2;
      while (y >= 1 && world.at(x, y, z) == 0) --y;
      heights[static_cast<std::size_t>(x + kGridSize * z)] = static_cast<std::int8_t>(std::max(y, 0));
    }
  }
  return heights;
}

int default_cut_layer(const World& world) {
  const GroundHeights heights = ground_heights(world);
  int cut = kGridSize - 2;
  for (int z = 1; z < kGridSize - 1; ++z) {
    for (int x = 1; x < kGridSize - 1; ++x) {
      const int ground = heights[static_cast<std::size_t>(x + kGridSize * z)];
      if (ground > 0) cut = std::min(cut, ground);
    }
  }
  return cut;
}

}  // namespace tessmark::preview
