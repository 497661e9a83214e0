#pragma once
// The ground of a column of interior cells is its highest solid cell; air
// above it is open sky, air below it lies underground.

#include <array>
#include <cstdint>

#include "world/grid.hpp"

namespace tessmark::preview {

// Ground height of every interior column, indexed x + 64 * z; 0 for a column
// with no solid interior cell (y = 0 is border, never interior).
using GroundHeights = std::array<std::int8_t, kGridSize * kGridSize>;
GroundHeights ground_heights(const World& world);

// Shafts and gaps narrower than this many columns are not taken for open sky
// by default_cut_layer.
inline constexpr int kNarrowestSky = 7;

// The highest layer that holds no open sky: cutting the world away above it
// opens a full cross-section below the ground, so caves show. The ground is
// first closed over narrow shafts and gaps (the highest ground within reach,
// then the lowest of those within reach), so that one cave mouth does not
// pull the cut down to the bottom, while a broad valley keeps its floor.
// 62 for a world with no solid interior cell.
int default_cut_layer(const World& world);

}  // namespace tessmark::preview
