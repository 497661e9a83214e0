#pragma once
// Small hand-built worlds for the ground and cave rules.

#include "world/catalogue.hpp"
#include "world/grid.hpp"

namespace tessmark::preview {

// Dirt up to layer 40 in every interior column.
inline World ground_to_layer_40() {
  World world;
  for (int z = 1; z <= 62; ++z)
    for (int y = 1; y <= 40; ++y)
      for (int x = 1; x <= 62; ++x) world.set_block(x, y, z, id(Block::Dirt));
  return world;
}

// Empties the box from `from` to `to`, both corners included.
inline void dig(World& world, Cell from, Cell to) {
  for (int z = from.z; z <= to.z; ++z)
    for (int y = from.y; y <= to.y; ++y)
      for (int x = from.x; x <= to.x; ++x) world.set_block(x, y, z, id(Block::Air));
}

}  // namespace tessmark::preview
