/*
 * Checks block statistics. compute_stats must tally each cell id exactly as a plain loop over the
 * grid does, both for a generated world and for one loaded from arbitrary bytes. The default
 * world's tallies, and its text and JSON renderings, must also match fixed values.
 */
#include "stats.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "world/catalogue.hpp"
#include "world_source.hpp"

namespace tessmark::preview {
namespace {

// One counter for each possible BlockId value, so every byte, named or not, has a slot.
std::array<std::uint64_t, 256> plain_count(const std::vector<BlockId>& blocks) {
  std::array<std::uint64_t, 256> counts{};
  for (BlockId v : blocks) ++counts[v];
  return counts;
}

TEST(Stats, CountsEqualAPlainCountOfTheGrid) {
  // A generated world, and a loaded one with border bytes and unnamed ids.
  World generated;
  generate_world(generated, GenerationSettings{});
  std::vector<BlockId> bytes(kCellCount);
  // A deterministic spread of byte values over every cell, border included, so ids with no name
  // and border cells take part.
  for (int i = 0; i < kCellCount; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<BlockId>((i * 7919) >> 5);
  World loaded;
  ASSERT_TRUE(loaded.load_blocks(bytes));

  for (const World* world : {&generated, &loaded}) {
    const auto counts = plain_count(world->blocks);
    const WorldStats stats = compute_stats(*world);
    EXPECT_EQ(stats.cells_by_id, counts);
    EXPECT_EQ(stats.lava_cells, counts[19]);
    EXPECT_EQ(stats.ore_cells, counts[2]);
    EXPECT_EQ(stats.precious_cells, counts[3] + counts[4]);
    // For the default world this gives 100 * 351 + 1000 * 9 = 44100, the value checked below.
    EXPECT_EQ(stats.precious_value, 100 * counts[3] + 1000 * counts[4]);
  }
}

// The default world's known make-up.
TEST(Stats, OfTheDefaultWorld) {
  World world;
  generate_world(world, GenerationSettings{});
  const WorldStats stats = compute_stats(world);
  // Exact counts pin the generator's output for default settings; any change to generation changes
  // them.
  EXPECT_EQ(stats.cells_by_id[0], 76547u);
  EXPECT_EQ(stats.cells_by_id[1], 155070u);
  EXPECT_EQ(stats.cells_by_id[2], 14252u);
  EXPECT_EQ(stats.cells_by_id[3], 351u);
  EXPECT_EQ(stats.cells_by_id[4], 9u);
  EXPECT_EQ(stats.cells_by_id[5], 15896u);
  EXPECT_EQ(stats.lava_cells, 19u);
  EXPECT_EQ(stats.precious_value, 44100u);

  const std::string text = stats_text(stats);
  // Names are padded so the counts end in a fixed column, right-aligned.
  EXPECT_NE(text.find("Air                76547\n"), std::string::npos) << text;
  EXPECT_NE(text.find("PreciousHigh           9\n"), std::string::npos) << text;
  EXPECT_NE(text.find("unnamed                0\n"), std::string::npos) << text;
  EXPECT_NE(text.find("lava cells            19\n"), std::string::npos) << text;

  const std::string json = stats_json(stats);
  // rfind with position 0 can only match at the start, so this is a starts-with check.
  EXPECT_EQ(json.rfind("{\n  \"blocks\": {\n    \"Air\": 76547,\n    \"Dirt\": 155070,\n", 0), 0u) << json;
  EXPECT_NE(json.find("    \"Team2Gate\": 0,\n    \"unnamed\": 0\n  },\n  \"lava_cells\": 19,\n"),
            std::string::npos) << json;
  // largest_cave is read back from the stats rather than pinned, so only its formatting and its
  // place as the last field are checked.
  EXPECT_NE(json.find("  \"precious_value\": 44100,\n  \"largest_cave\": " +
                      std::to_string(stats.largest_cave) + "\n}\n"),
            std::string::npos) << json;
}

}  // namespace
}  // namespace tessmark::preview
