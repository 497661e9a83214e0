#pragma once
// Figures of a world: how many cells hold each block, lava, ore and precious
// totals, and the largest cave; as aligned text or as JSON.

#include <array>
#include <cstdint>
#include <string>

#include "world/grid.hpp"

namespace tessmark::preview {

struct WorldStats {
  // Every cell of the grid, border included, counted by id.
  std::array<std::uint64_t, 256> cells_by_id{};
  std::uint64_t lava_cells = 0;       // the world's own lava counter
  std::uint64_t ore_cells = 0;
  std::uint64_t precious_cells = 0;   // PreciousLow and PreciousHigh
  std::uint64_t precious_value = 0;   // their cash value to the pickaxe
  std::uint64_t largest_cave = 0;     // cells
};

WorldStats compute_stats(const World& world);

std::string stats_text(const WorldStats& stats);
std::string stats_json(const WorldStats& stats);

}  // namespace tessmark::preview
