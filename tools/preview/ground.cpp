/*
 * Finds each interior column's ground height and, from those heights, the default cut layer of the
 * isometric view. ground_heights scans each column down from layer 62 to its first non-air cell.
 * default_cut_layer first takes the highest ground within reach and then the lowest of those, each
 * over a square window; this fills pits narrower than the window. It then returns the lowest
 * non-zero result.
 */
#include "ground.hpp"

#include <algorithm>
#include <cstddef>

namespace tessmark::preview {
namespace {

constexpr int kFirst = 1;
constexpr int kLast = kGridSize - 2;
// With kNarrowestSky 7, kReach is 3: three columns on each side, seven in all.
constexpr int kReach = (kNarrowestSky - 1) / 2;

std::size_t column(int x, int z) { return static_cast<std::size_t>(x + kGridSize * z); }

// Each interior column takes the highest (or lowest) height within reach
// along one axis.
template <class Pick>
GroundHeights within_reach_along(const GroundHeights& heights, bool along_z, Pick pick) {
  GroundHeights result{};
  for (int z = kFirst; z <= kLast; ++z) {
    for (int x = kFirst; x <= kLast; ++x) {
      const int at = along_z ? z : x;
      std::int8_t h = heights[column(x, z)];
      // The window is clipped to interior columns, so columns near the edge see fewer neighbours.
      for (int n = std::max(at - kReach, kFirst); n <= std::min(at + kReach, kLast); ++n)
        h = pick(h, heights[along_z ? column(x, n) : column(n, z)]);
      result[column(x, z)] = h;
    }
  }
  return result;
}

// The same over a square window: along x, then along z.
template <class Pick>
GroundHeights within_reach(const GroundHeights& heights, Pick pick) {
  // A maximum or minimum over a square equals one taken along x followed by one taken along z.
  return within_reach_along(within_reach_along(heights, false, pick), true, pick);
}

}  // namespace

GroundHeights ground_heights(const World& world) {
  GroundHeights ground{};
  for (int z = kFirst; z <= kLast; ++z) {
    for (int x = kFirst; x <= kLast; ++x) {
      int y = kLast;
      while (y >= kFirst && world.at(x, y, z) == 0) --y;
      // An all-air column stops at y = 0 and records 0.
      ground[column(x, z)] = static_cast<std::int8_t>(std::max(y, 0));
    }
  }
  return ground;
}

int default_cut_layer(const World& world) {
  const auto higher = [](std::int8_t a, std::int8_t b) { return std::max(a, b); };
  const auto lower = [](std::int8_t a, std::int8_t b) { return std::min(a, b); };
  const GroundHeights surface = within_reach(within_reach(ground_heights(world), higher), lower);
  int cut = kLast;
  for (int z = kFirst; z <= kLast; ++z) {
    for (int x = kFirst; x <= kLast; ++x) {
      const int height = surface[column(x, z)];
      // Zero means no solid cell and is skipped; if every column is 0, the cut stays at 62.
      if (height > 0) cut = std::min(cut, height);
    }
  }
  return cut;
}

}  // namespace tessmark::preview
