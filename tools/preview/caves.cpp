#include "caves.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "ground.hpp"

namespace tessmark::preview {

std::uint64_t largest_cave_size(const World& world) {
  const GroundHeights ground = ground_heights(world);
  // A cave cell not yet reached by a flood fill.
  std::vector<std::uint8_t> open(kCellCount, 0);
  for (int z = 1; z < kGridSize - 1; ++z)
    for (int x = 1; x < kGridSize - 1; ++x)
      for (int y = 1; y < ground[static_cast<std::size_t>(x + kGridSize * z)]; ++y)
        if (world.at(x, y, z) == 0) open[static_cast<std::size_t>(cell_index(x, y, z))] = 1;

  // Border cells are never open, so a face neighbour of an open cell is always
  // inside the grid.
  constexpr std::array<int, 6> kSteps{1, -1, kGridSize, -kGridSize, kGridSize * kGridSize,
                                      -kGridSize * kGridSize};
  std::vector<int> stack;
  std::uint64_t largest = 0;
  for (int start = 0; start < kCellCount; ++start) {
    if (!open[static_cast<std::size_t>(start)]) continue;
    open[static_cast<std::size_t>(start)] = 0;
    stack.assign(1, start);
    std::uint64_t size = 0;
    while (!stack.empty()) {
      const int cell = stack.back();
      stack.pop_back();
      ++size;
      for (int step : kSteps) {
        const int next = cell + step;
        if (!open[static_cast<std::size_t>(next)]) continue;
        open[static_cast<std::size_t>(next)] = 0;
        stack.push_back(next);
      }
    }
    largest = std::max(largest, size);
  }
  return largest;
}

}  // namespace tessmark::preview
