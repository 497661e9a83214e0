#include "ground.hpp"

#include <algorithm>
#include <cstddef>

namespace tessmark::preview {
namespace {

constexpr int kFirst = 1;
constexpr int kLast = kGridSize - 2;
constexpr int kReach = (kNarrowestSky - 1) / 2;

std::size_t column(int x, int z) { return static_cast<std::size_t>(x + kGridSize * z); }

// Each interior column takes the highest (or lowest) height within reach
// along x, then along z: a square window, done as two passes.
template <class Pick>
GroundHeights within_reach(const GroundHeights& heights, Pick pick) {
  GroundHeights along_x{}, result{};
  for (int z = kFirst; z <= kLast; ++z) {
    for (int x = kFirst; x <= kLast; ++x) {
      std::int8_t h = heights[column(x, z)];
      for (int n = std::max(x - kReach, kFirst); n <= std::min(x + kReach, kLast); ++n)
        h = pick(h, heights[column(n, z)]);
      along_x[column(x, z)] = h;
    }
  }
  for (int z = kFirst; z <= kLast; ++z) {
    for (int x = kFirst; x <= kLast; ++x) {
      std::int8_t h = along_x[column(x, z)];
      for (int n = std::max(z - kReach, kFirst); n <= std::min(z + kReach, kLast); ++n)
        h = pick(h, along_x[column(x, n)]);
      result[column(x, z)] = h;
    }
  }
  return result;
}

}  // namespace

GroundHeights ground_heights(const World& world) {
  GroundHeights ground{};
  for (int z = kFirst; z <= kLast; ++z) {
    for (int x = kFirst; x <= kLast; ++x) {
      int y = kLast;
      while (y >= kFirst && world.at(x, y, z) == 0) --y;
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
      if (height > 0) cut = std::min(cut, height);
    }
  }
  return cut;
}

}  // namespace tessmark::preview
