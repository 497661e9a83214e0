/*
 * Checks detonate_at_cells, which clears an explosive and the blast-clearable blocks within a
 * radius, chaining through further explosives. The tests fix the ball size for small radii, the
 * order in which cells are listed, the cases where nothing happens, which blocks survive, and how
 * dirty regions are marked. A randomised test then compares the list, grid, lava counter and dirty
 * regions against testing::reference_detonation.
 */
#include "world/detonation.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "world/catalogue.hpp"
#include "world/detonation_reference.hpp"

namespace tessmark {
namespace {

using Cells = std::vector<Cell>;

// Draining dirty regions after setup leaves only the marks made by the detonation itself for later
// checks.
World dirt_world_with_explosive(Cell at) {
  World w;
  w.reset_empty(id(Block::Dirt));
  w.set_block(at.x, at.y, at.z, id(Block::Explosive));
  w.take_dirty_regions();
  return w;
}

TEST(Detonation, BallSizes) {
  struct Case {
    int radius;
    std::size_t cleared;
  };
  // Cleared cells are those with dx² + dy² + dz² <= r². Radius 1 gives the centre and six face
  // neighbours (7); radius 2 adds 12 edge, 8 corner and 6 distance-2 cells (33); radius 3 gives
  // 123. A negative radius acts as 0 and clears only the explosive.
  const Case cases[] = {{-5, 1}, {0, 1}, {1, 7}, {2, 33}, {3, 123}};
  for (const Case& c : cases) {
    World w = dirt_world_with_explosive({30, 30, 30});
    const Cells got = detonate_at_cells(w, 30, 30, 30, c.radius);
    EXPECT_EQ(got.size(), c.cleared) << c.radius;
    EXPECT_EQ(got.front(), (Cell{30, 30, 30})) << c.radius;
    std::size_t air = 0;
    // The world held no air before, so the count of air cells equals the number of cells changed,
    // which must match the length of the list.
    for (int i = 0; i < kCellCount; ++i) air += w.at(i) == 0;
    EXPECT_EQ(air, c.cleared) << c.radius;
  }
}

TEST(Detonation, ChainedExplosiveComesInWhereTheScanMeetsIt) {
  World w;
  w.set_block(20, 20, 20, id(Block::Explosive));
  w.set_block(19, 20, 20, id(Block::Dirt));
  w.set_block(20, 21, 20, id(Block::Dirt));
  w.set_block(21, 20, 20, id(Block::Explosive));
  w.set_block(22, 20, 20, id(Block::Dirt));
  // The scan runs over offsets in x, then y, then z. (19,20,20) and (20,21,20) are cleared first;
  // the explosive at (21,20,20) then chains at once, and its own ball clears (22,20,20) before the
  // outer scan goes on.
  EXPECT_EQ(detonate_at_cells(w, 20, 20, 20, 1),
            (Cells{{20, 20, 20}, {19, 20, 20}, {20, 21, 20}, {21, 20, 20}, {22, 20, 20}}));
}

TEST(Detonation, NothingHappensWithoutAnInteriorExplosive) {
  struct Case {
    Cell at;
  };
  World w;
  w.reset_empty(id(Block::Explosive));  // border cells hold explosives too
  w.set_block(30, 30, 30, id(Block::Dirt));
  w.take_dirty_regions();
  const World before = w;
  // Dirt at the centre, border cells, cells beyond the grid and the lowest int coordinate: none of
  // these starts a blast, even with a huge radius.
  const Cell starts[] = {{30, 30, 30}, {63, 5, 5}, {0, 5, 5}, {5, -1, 5}, {5, 5, 64},
                         {std::numeric_limits<std::int32_t>::min(), 5, 5}};
  for (const Cell& s : starts) {
    EXPECT_TRUE(detonate_at_cells(w, s.x, s.y, s.z, 1000).empty());
    EXPECT_EQ(w.blocks, before.blocks);
    EXPECT_TRUE(w.take_dirty_regions().empty());
  }
}

TEST(Detonation, LeavesBorderBlastProofAndUnnamedBlocks) {
  World w;
  w.reset_empty(id(Block::Dirt));
  // These bytes are placed at x = 2 to 10 on the row y = z = 2, all inside the radius-20 ball
  // around (1, 1, 1).
  const BlockId kept[] = {3, 4, 10, 11, 12, 13, 17, 22, 255};
  int x = 2;
  for (BlockId b : kept) w.set_block(x++, 2, 2, b);
  w.set_block(1, 1, 1, id(Block::Explosive));
  w.set_block(3, 3, 3, id(Block::Lava));
  w.set_block(4, 3, 3, id(Block::Lava));
  ASSERT_EQ(w.lava_count, 2u);
  const World before = w;

  const Cells got = detonate_at_cells(w, 1, 1, 1, 20);
  // Both lava cells lie in the ball, and clearing them brings the counter down to zero.
  EXPECT_EQ(w.lava_count, 0u);
  for (int i = 0; i < kCellCount; ++i) {
    const Cell c = cell_at_index(i);
    const BlockId was = before.at(i);
    const bool in_ball = (c.x - 1) * (c.x - 1) + (c.y - 1) * (c.y - 1) + (c.z - 1) * (c.z - 1) <= 400;
    // Border cells keep their dirt even inside the ball; only interior cells that the blast
    // clears, or that are explosive, become air.
    const bool cleared = is_interior(c) && in_ball && (is_cleared_by_blast(was) || is_explosive(was));
    ASSERT_EQ(w.at(i), cleared ? 0 : was) << c.x << ' ' << c.y << ' ' << c.z;
  }
  std::set<std::tuple<int, int, int>> distinct;
  for (const Cell& c : got) distinct.insert({c.x, c.y, c.z});
  EXPECT_EQ(distinct.size(), got.size());
}

TEST(Detonation, ClearingOnARegionFaceMarksTheRegionAcross) {
  World w;
  w.set_block(15, 20, 20, id(Block::Explosive));
  w.set_block(16, 20, 20, id(Block::Dirt));
  w.take_dirty_regions();
  EXPECT_EQ(detonate_at_cells(w, 15, 20, 20, 1).size(), 2u);
  // (15,20,20) is on region 20's +x face and (16,20,20) on region 21's -x face, so clearing both
  // marks exactly regions 20 and 21.
  EXPECT_EQ(w.take_dirty_regions(), (std::vector<std::int32_t>{20, 21}));
}

// Every interior cell an explosive: one chain reaches all of them. With the
// largest radius each explosive's ball is the whole interior.
TEST(Detonation, ChainThroughTheWholeGrid) {
  for (int radius : {1, std::numeric_limits<std::int32_t>::max()}) {
    World w;
    w.reset_empty(id(Block::Explosive));
    const Cells got = detonate_at_cells(w, 31, 31, 31, radius);
    // All 62³ = 238328 interior cells are listed, while the explosive border stays.
    EXPECT_EQ(got.size(), 62u * 62u * 62u) << radius;
    for (int i = 0; i < kCellCount; ++i) {
      ASSERT_EQ(w.at(i), is_interior(cell_at_index(i)) ? 0 : id(Block::Explosive)) << radius;
    }
  }
}

// Random worlds of explosives among every kind of block: the same list, grid,
// lava counter and dirty regions as the rule written out directly.
TEST(Detonation, MatchesTheDirectRule) {
  std::mt19937 rng(1234);
  const int radii[] = {0, 1, 2, 3, 4, 5, 7, 9, 12, 60, 106, 107, 5000, std::numeric_limits<std::int32_t>::max()};
  for (int round = 0; round < 14; ++round) {
    const int radius = radii[static_cast<std::size_t>(round) % std::size(radii)];
    // Large balls get few explosives so the direct rule stays quick. The
    // blocks fill a corner box, alternating corners, so the grid's border
    // and its far side both take part.
    const int explosive_permille = radius > 12 ? 5 : 60;
    // The box is [0, 21]³ or [42, 63]³, so it touches either the low or the high border.
    const int lo = round % 2 == 0 ? 0 : 42;
    const int hi = lo + 21;
    World w;
    std::vector<BlockId> blocks(kCellCount);
    for (int i = 0; i < kCellCount; ++i) {
      const Cell c = cell_at_index(i);
      if (std::min({c.x, c.y, c.z}) < lo || std::max({c.x, c.y, c.z}) > hi) continue;
      const int roll = static_cast<int>(rng() % 1000);
      // Rolls below the explosive share give explosives, rolls below 700 give a random id from 0
      // to 23, and the rest give air; cells outside the box stay air.
      blocks[static_cast<std::size_t>(i)] = roll < explosive_permille ? id(Block::Explosive)
                                            : roll < 700             ? static_cast<BlockId>(rng() % 24)
                                                                     : id(Block::Air);
    }
    // Coordinates run from max(lo, 1) to max(lo, 1) + 19, that is 1..20 or 42..61, so the start is
    // interior and inside the box.
    const auto pick = [&] { return static_cast<int>(std::max(lo, 1) + rng() % 20); };
    const Cell start{pick(), pick(), pick()};
    blocks[static_cast<std::size_t>(cell_index(start))] = id(Block::Explosive);
    w.load_blocks(blocks);
    w.take_dirty_regions();
    World expected = w;

    const Cells got = detonate_at_cells(w, start.x, start.y, start.z, radius);
    const Cells want = testing::reference_detonation(expected, start.x, start.y, start.z, radius);
    // The order of the list must match too, not only the set of cells.
    ASSERT_EQ(got, want) << "round " << round << " radius " << radius;
    ASSERT_EQ(w.blocks, expected.blocks) << round;
    ASSERT_EQ(w.lava_count, expected.lava_count) << round;
    ASSERT_EQ(w.dirty_regions, expected.dirty_regions) << round;
  }
}

}  // namespace
}  // namespace tessmark
