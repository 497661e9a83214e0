#pragma once
// The ground of a column of interior cells is its highest solid cell. Air
// above it is open sky; air below it lies underground, in caves and tunnels.

#include <array>
#include <cstdint>

#include "world/grid.hpp"

namespace tessmark::preview {

// Ground height of every column, indexed x + 64 * z; 0 for a column with no
// solid interior cell (y = 0 is border, never interior).
using GroundHeights = std::array<std::int8_t, kGridSize * kGridSize>;
GroundHeights ground_heights(const World& world);

// The highest layer that holds no sky in any column: cutting the world away
// above it opens a full cross-section, so caves show. 62 for a world with
// no solid interior cell.
int default_cut_layer(const World& world);

}  // namespace tessmark::preview
