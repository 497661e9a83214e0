#pragma once
// The names of the block ids, as the game's design uses them.

#include <array>
#include <string_view>

#include "world/catalogue.hpp"

namespace tessmark::preview {

inline constexpr std::array<std::string_view, kNamedBlockCount> kBlockNames{
    "Air",        "Dirt",       "Ore",        "PreciousLow", "PreciousHigh", "HardRock",
    "Ladder",     "Explosive",  "GreenBlock", "Fuel",        "Team1Armor",   "Team2Armor",
    "Team1Wall",  "Team2Wall",  "LavaPlug",   "Team1Block",  "Team2Block",   "Bedrock",
    "Rubble",     "Lava",       "Team1Gate",  "Team2Gate",
};
static_assert(kBlockNames[id(Block::Lava)] == "Lava" && kBlockNames[id(Block::Team2Gate)] == "Team2Gate");

// Ids 22..255 are counted together under this name.
inline constexpr std::string_view kUnnamedBlocks = "unnamed";

}  // namespace tessmark::preview
