#include "stats.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "caves.hpp"
#include "world/catalogue.hpp"
#include "world_source.hpp"

namespace tessmark::preview {
namespace {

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
    EXPECT_EQ(stats.precious_value, 100 * counts[3] + 1000 * counts[4]);
  }
}

// The default world's known make-up.
TEST(Stats, OfTheDefaultWorld) {
  World world;
  generate_world(world, GenerationSettings{});
  const WorldStats stats = compute_stats(world);
  EXPECT_EQ(stats.cells_by_id[0], 76547u);
  EXPECT_EQ(stats.cells_by_id[1], 155070u);
  EXPECT_EQ(stats.cells_by_id[2], 14252u);
  EXPECT_EQ(stats.cells_by_id[3], 351u);
  EXPECT_EQ(stats.cells_by_id[4], 9u);
  EXPECT_EQ(stats.cells_by_id[5], 15896u);
  EXPECT_EQ(stats.lava_cells, 19u);
  EXPECT_EQ(stats.precious_value, 44100u);

  const std::string text = stats_text(stats);
  EXPECT_NE(text.find("Air                76547\n"), std::string::npos) << text;
  EXPECT_NE(text.find("PreciousHigh           9\n"), std::string::npos) << text;
  EXPECT_NE(text.find("unnamed                0\n"), std::string::npos) << text;
  EXPECT_NE(text.find("lava cells            19\n"), std::string::npos) << text;

  const std::string json = stats_json(stats);
  EXPECT_EQ(json.rfind("{\n  \"blocks\": {\n    \"Air\": 76547,\n    \"Dirt\": 155070,\n", 0), 0u) << json;
  EXPECT_NE(json.find("    \"Team2Gate\": 0,\n    \"unnamed\": 0\n  },\n  \"lava_cells\": 19,\n"),
            std::string::npos) << json;
  EXPECT_NE(json.find("  \"precious_value\": 44100,\n  \"largest_cave\": " +
                      std::to_string(stats.largest_cave) + "\n}\n"),
            std::string::npos) << json;
}

// Dirt up to layer 40 in every interior column, with hollows dug into it.
World ground_to_layer_40() {
  World world;
  for (int z = 1; z <= 62; ++z)
    for (int y = 1; y <= 40; ++y)
      for (int x = 1; x <= 62; ++x) world.set_block(x, y, z, id(Block::Dirt));
  return world;
}

void dig_box(World& world, Cell from, Cell to) {
  for (int z = from.z; z <= to.z; ++z)
    for (int y = from.y; y <= to.y; ++y)
      for (int x = from.x; x <= to.x; ++x) world.set_block(x, y, z, id(Block::Air));
}

TEST(LargestCave, CountsFaceConnectedAirBelowTheGround) {
  EXPECT_EQ(largest_cave_size(World{}), 0u);  // all sky

  World world = ground_to_layer_40();
  EXPECT_EQ(largest_cave_size(world), 0u);
  dig_box(world, {10, 10, 10}, {12, 12, 12});  // 27 cells
  dig_box(world, {13, 13, 13}, {16, 13, 13});  // touches the cube only at a corner: 4 cells
  EXPECT_EQ(largest_cave_size(world), 27u);

  dig_box(world, {13, 12, 12}, {13, 13, 12});  // two cells join them through faces
  EXPECT_EQ(largest_cave_size(world), 27u + 2 + 4);

  // A wide pit is open sky, not a cave, and joins nothing: the chamber off
  // its side is a cave of its own.
  dig_box(world, {30, 35, 30}, {39, 40, 39});
  dig_box(world, {40, 36, 30}, {41, 38, 31});
  EXPECT_EQ(largest_cave_size(world), 33u);

  // A shaft is open to the sky; the chamber it leads into is a cave.
  dig_box(world, {50, 20, 50}, {52, 40, 52});  // 189 cells
  dig_box(world, {53, 20, 50}, {56, 22, 52});  // 36 cells
  EXPECT_EQ(largest_cave_size(world), 36u);
}

}  // namespace
}  // namespace tessmark::preview
