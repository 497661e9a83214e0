#pragma once
// Where the previewed world comes from: the game's generator, or a saved
// grid of 262 144 block ids in cell-index order, the same bytes load_blocks
// takes in the game.

#include <cstdint>
#include <string>

#include "world/grid.hpp"

namespace tessmark::preview {

struct GenerationSettings {
  std::int32_t seed = 424242;
  std::int32_t ore_factor = 12;
  bool lava = true;
};

// Generates as generate_cave_map does in the game.
void generate_world(World& world, const GenerationSettings& settings);

// Loads a saved grid through load_blocks. A file of any other size than a
// whole grid is refused and leaves the world unchanged.
bool load_world(World& world, const std::string& path, std::string& error);

// Writes the grid's bytes, ready for load_blocks.
bool save_world(const World& world, const std::string& path, std::string& error);

}  // namespace tessmark::preview
