/*
 * Checks World's grid: cell and region numbering, which reads and writes are allowed, and the lava
 * counter that follows writes. It also covers the dirty-region marks a change leaves on its own
 * region and on the regions across any face it touches. Further tests cover bulk loading and
 * resetting, point-to-cell conversion, and catch_up_with, which brings an earlier copy level with
 * the world by copying the regions written since.
 */
#include "world/grid.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "world/catalogue.hpp"

namespace tessmark {
namespace {

using Regions = std::vector<std::int32_t>;

// A new world has every region marked; draining them once gives a clean start, so each test sees
// only its own marks.
World collected_world() {
  World w;
  w.take_dirty_regions();
  return w;
}

int count_lava(const World& w) {
  int n = 0;
  for (BlockId b : w.blocks) n += is_lava(b);
  return n;
}

TEST(Grid, NewWorldIsAirWithEveryRegionDirtyOnce) {
  World w;
  EXPECT_EQ(w.lava_count, 0u);
  EXPECT_FALSE(w.tessmark_virus);
  EXPECT_TRUE(w.lava_ignites_fuel);
  EXPECT_TRUE(w.plug_converts_lava);
  EXPECT_FALSE(w.lava_spreads_on_lava);
  for (int i = 0; i < kCellCount; ++i) ASSERT_EQ(w.at(i), 0);
  // Four regions per axis gives 4³ = 64, listed in ascending order.
  Regions all(64);
  for (int r = 0; r < 64; ++r) all[static_cast<std::size_t>(r)] = r;
  EXPECT_EQ(w.take_dirty_regions(), all);
  EXPECT_EQ(w.take_dirty_regions(), Regions{});
}

TEST(Grid, IndexAndRegionNumbering) {
  // x varies fastest: index = x + 64 * y + 4096 * z.
  EXPECT_EQ(cell_index(1, 2, 3), 1 + 64 * 2 + 4096 * 3);
  EXPECT_EQ(cell_at_index(cell_index(7, 63, 12)), (Cell{7, 63, 12}));
  // Regions are 16 cells on a side and are numbered x / 16 + 4 * (y / 16) + 16 * (z / 16).
  EXPECT_EQ(region_of(15, 15, 15), 0);
  EXPECT_EQ(region_of(16, 0, 0), 1);
  EXPECT_EQ(region_of(0, 16, 0), 4);
  EXPECT_EQ(region_of(0, 0, 16), 16);
  EXPECT_EQ(region_of(63, 63, 63), 63);
  for (int r = 0; r < kRegionCount; ++r) {
    const Cell o = region_origin(r);
    EXPECT_EQ(region_of(o.x, o.y, o.z), r);
    EXPECT_EQ(region_of(o.x + 15, o.y + 15, o.z + 15), r);
  }
}

// A change marks its own region and the face-adjacent regions across each
// region face the cell touches, never diagonal ones.
TEST(Grid, SetBlockMarksOwnAndFaceAdjacentRegions) {
  struct Case {
    Cell cell;
    Regions expected;
  };
  // For example, (48, 32, 31) lies in region 3 + 8 + 16 = 27. x = 48 is on its low x face (region
  // 26), y = 32 on its low y face (23) and z = 31 on its high z face (43). (15,15,15) touches
  // three faces of region 0 but marks no diagonal region.
  const Case cases[] = {
      {{1, 1, 1}, {0}},
      {{15, 1, 1}, {0, 1}},
      {{16, 1, 1}, {0, 1}},
      {{15, 15, 15}, {0, 1, 4, 16}},
      {{62, 62, 62}, {63}},
      {{48, 32, 31}, {23, 26, 27, 43}},
  };
  for (const Case& c : cases) {
    World w = collected_world();
    EXPECT_TRUE(w.set_block(c.cell.x, c.cell.y, c.cell.z, id(Block::HardRock)));
    EXPECT_EQ(w.take_dirty_regions(), c.expected) << c.cell.x << "," << c.cell.y << "," << c.cell.z;
  }
}

TEST(Grid, MarkingSkipsNeighboursOutsideTheGrid) {
  World w = collected_world();
  // Neighbours below zero lie outside the grid and are skipped, so only region 0 is marked.
  w.mark_cell_and_neighbors_dirty(0, 0, 0);
  EXPECT_EQ(w.take_dirty_regions(), Regions{0});
  w.mark_cell_and_neighbors_dirty(-1, 5, 5);  // only (0, 5, 5) is inside
  EXPECT_EQ(w.take_dirty_regions(), Regions{0});
  // Extreme coordinates must not wrap around to a cell inside the grid; nothing is marked.
  w.mark_cell_and_neighbors_dirty(2147483647, -2147483647 - 1, 5);
  EXPECT_EQ(w.take_dirty_regions(), Regions{});
}

TEST(Grid, OutOfRangeCellsAreNeitherWrittenNorRead) {
  // Cells with a coordinate of 0 or 63 are border cells; the others lie outside the grid,
  // including the int extremes.
  const Cell outside[] = {{0, 5, 5},  {63, 5, 5},  {5, 5, -1}, {5, 0, 5},
                          {5, 63, 5}, {5, 5, 64},  {-2147483647 - 1, 5, 5}, {5, 2147483647, 5}};
  World w = collected_world();
  w.reset_empty(id(Block::Dirt));
  w.take_dirty_regions();
  const World before = w;
  for (const Cell& c : outside) {
    EXPECT_FALSE(w.set_block(c.x, c.y, c.z, id(Block::Lava)));
    // reset_empty filled the border with dirt, yet block_at still reads 0 there.
    EXPECT_EQ(w.block_at(c.x, c.y, c.z), 0) << "border cells read as air";
  }
  EXPECT_EQ(w.blocks, before.blocks);
  EXPECT_EQ(w.lava_count, before.lava_count);
  EXPECT_EQ(w.take_dirty_regions(), Regions{});
}

TEST(Grid, LavaCounterFollowsWrites) {
  World w = collected_world();
  EXPECT_TRUE(w.set_block(5, 5, 5, id(Block::Lava)));
  EXPECT_EQ(w.lava_count, 1u);
  EXPECT_EQ(w.block_at(5, 5, 5), id(Block::Lava));
  w.take_dirty_regions();

  // Rewriting the same value changes nothing, but still counts as a write.
  EXPECT_TRUE(w.set_block(5, 5, 5, id(Block::Lava)));
  EXPECT_EQ(w.lava_count, 1u);
  EXPECT_EQ(w.take_dirty_regions(), Regions{});

  EXPECT_TRUE(w.set_block(5, 5, 5, id(Block::Air)));
  EXPECT_EQ(w.lava_count, 0u);

  // A counter already at zero does not wrap when lava placed behind its back goes.
  w.blocks[static_cast<std::size_t>(cell_index(6, 6, 6))] = id(Block::Lava);
  w.write_cell(6, 6, 6, id(Block::Dirt));
  EXPECT_EQ(w.lava_count, 0u);
}

TEST(Grid, AnyByteCanBeStored) {
  World w;
  for (int v : {22, 200, 255}) {
    EXPECT_TRUE(w.set_block(3, 4, 5, static_cast<BlockId>(v)));
    EXPECT_EQ(w.block_at(3, 4, 5), v);
  }
}

TEST(Grid, ResetEmptyFillsBorderAndRestatesCounter) {
  World w = collected_world();
  w.tessmark_virus = true;
  w.reset_empty(id(Block::Lava));
  // 64³ = 262144: the reset fills the border too, and every one of those cells counts as lava.
  EXPECT_EQ(w.lava_count, 262144u);
  EXPECT_EQ(w.take_dirty_regions().size(), 64u);
  EXPECT_TRUE(w.tessmark_virus) << "reset leaves the mode alone";

  w.reset_empty(id(Block::Dirt));
  EXPECT_EQ(w.lava_count, 0u);
  EXPECT_EQ(w.at(0, 0, 0), id(Block::Dirt));
  // at reads the stored border byte, while block_at reports border cells as air.
  EXPECT_EQ(w.block_at(0, 0, 0), 0);
  EXPECT_EQ(w.block_at(1, 1, 1), id(Block::Dirt));
}

TEST(Grid, LoadBlocksRefusesWrongLengths) {
  World w = collected_world();
  w.set_block(9, 9, 9, id(Block::Lava));
  w.take_dirty_regions();
  const World before = w;
  // Lengths tried are empty, one short of, and one past 64³ = 262144 cells.
  for (std::size_t n : {std::size_t{0}, std::size_t{262143}, std::size_t{262145}}) {
    std::vector<BlockId> data(n, id(Block::Dirt));
    EXPECT_FALSE(w.load_blocks(data)) << n;
  }
  EXPECT_EQ(w.blocks, before.blocks);
  EXPECT_EQ(w.lava_count, 1u);
  EXPECT_EQ(w.take_dirty_regions(), Regions{});
}

TEST(Grid, LoadBlocksMarksOnlyChangedCells) {
  World w = collected_world();
  std::vector<BlockId> data(w.blocks);
  EXPECT_TRUE(w.load_blocks(data));
  EXPECT_EQ(w.take_dirty_regions(), Regions{}) << "identical data marks nothing";

  data[static_cast<std::size_t>(cell_index(15, 15, 15))] = id(Block::Ore);
  EXPECT_TRUE(w.load_blocks(data));
  // One changed cell at a corner of region 0 marks the same four regions that set_block does
  // there.
  EXPECT_EQ(w.take_dirty_regions(), (Regions{0, 1, 4, 16}));
}

TEST(Grid, LoadBlocksStoresBorderAndUnnamedIdsAndCountsAllLava) {
  World w = collected_world();
  std::vector<BlockId> data(kCellCount, 0);
  data[static_cast<std::size_t>(cell_index(0, 0, 0))] = id(Block::Lava);
  data[static_cast<std::size_t>(cell_index(63, 10, 10))] = 250;
  data[static_cast<std::size_t>(cell_index(30, 30, 30))] = id(Block::Lava);
  EXPECT_TRUE(w.load_blocks(data));
  EXPECT_EQ(w.blocks, data);
  // Lava on the border counts as well.
  EXPECT_EQ(w.lava_count, 2u);
  EXPECT_EQ(w.lava_count, static_cast<std::uint64_t>(count_lava(w)));
  // (0,0,0) marks region 0. (63,10,10) marks only region 3, since the region past its x face would
  // lie outside the grid. (30,30,30) is 14 cells into region 21 on each axis, so it touches no
  // face.
  EXPECT_EQ(w.take_dirty_regions(), (Regions{0, 3, 21}));
}

TEST(Grid, VirusFlagTouchesNoCellOrFlag) {
  World w = collected_world();
  const World before = w;
  w.tessmark_virus = true;
  EXPECT_EQ(w.blocks, before.blocks);
  EXPECT_EQ(w.take_dirty_regions(), Regions{});
}

TEST(Grid, WorldIsAnIndependentCopy) {
  World a;
  World b = a;
  a.set_block(5, 5, 5, id(Block::Lava));
  EXPECT_EQ(b.block_at(5, 5, 5), 0);
  EXPECT_EQ(b.lava_count, 0u);
}

TEST(Grid, CellOfPointFloorsAndSaturates) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // -0.5 floors to -1 rather than truncating to 0.
  EXPECT_EQ(cell_of_point(1.5f, -0.5f, 0.0f), (Cell{1, -1, 0}));
  // NaN gives 0, and the infinities give the int extremes.
  EXPECT_EQ(cell_of_point(nan, inf, -inf), (Cell{0, 2147483647, -2147483647 - 1}));
  // Values beyond int range saturate; -2147483648 is exactly the lowest int.
  EXPECT_EQ(cell_of_point(3e9f, -3e9f, -2147483648.0f), (Cell{2147483647, -2147483647 - 1, -2147483647 - 1}));
  // Negatives and NaN give 0; 7.9 truncates to 7.
  EXPECT_EQ(trunc_sat_usize(-1.0f), 0u);
  EXPECT_EQ(trunc_sat_usize(nan), 0u);
  EXPECT_EQ(trunc_sat_usize(7.9f), 7u);
}

// A copy taken earlier and left alone catches up with the world by copying
// the regions written since: after single writes on region faces and
// corners, writes that change nothing, bulk loads and resets, and after
// catching up several times in a row.
TEST(Grid, AnEarlierCopyCatchesUpWithTheWorld) {
  World world;
  // 500 writes of id 3 are scattered over the interior before the copy is taken.
  for (int i = 0; i < 500; ++i) world.set_block(1 + i % 62, 1 + (i * 7) % 62, 1 + (i * 13) % 62, 3);
  World copy = world;
  const auto expect_caught_up = [&](const char* after) {
    copy.catch_up_with(world);
    EXPECT_EQ(copy.blocks, world.blocks) << after;
    EXPECT_EQ(copy.dirty_regions, world.dirty_regions) << after;
    EXPECT_EQ(copy.lava_count, world.lava_count) << after;
    EXPECT_EQ(copy.tessmark_virus, world.tessmark_virus) << after;
    // Every field compared here must match, not only the cells.
    EXPECT_EQ(copy.region_writes, world.region_writes) << after;
  };
  // x = 15 is a high x face, y = 16 a low y face and z = 31 a high z face.
  world.set_block(15, 16, 31, id(Block::Lava));  // on three region faces
  world.set_block(1, 1, 1, id(Block::Ore));
  world.set_block(62, 62, 62, id(Block::Dirt));
  world.tessmark_virus = true;
  expect_caught_up("single writes");

  const auto writes = world.region_writes;
  world.set_block(1, 1, 1, id(Block::Ore));  // already ore
  EXPECT_EQ(world.region_writes, writes) << "a write that changes nothing";
  // Draining the marks changes dirty_regions, which the copy must also follow.
  world.take_dirty_regions();
  expect_caught_up("taking the dirty regions");

  std::vector<BlockId> grid(kCellCount, id(Block::HardRock));
  grid[static_cast<std::size_t>(cell_index(0, 0, 0))] = id(Block::Lava);
  // A load with lava in one border cell and hard rock everywhere else.
  ASSERT_TRUE(world.load_blocks(grid));
  expect_caught_up("a load");
  world.reset_empty(id(Block::Air));
  world.set_block(40, 40, 40, id(Block::PreciousLow));
  expect_caught_up("a reset and a write");
}

}  // namespace
}  // namespace tessmark
