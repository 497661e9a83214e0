// The eight grid methods through the engine, each by pointer call and by
// variant call.

#include <cstdint>
#include <vector>

#include "host_fixture.hpp"

namespace tessmark::host {
namespace {

// The id counted by lava_count; set_block with 275 stores it too, because 275 = 256 + 19 keeps
// only the low byte.
constexpr std::int64_t kLava = 19;
// 64 cells per side; get_blocks and load_blocks use one byte per cell, and the tests index cell
// (x, y, z) as x + 64*y + 4096*z.
constexpr int kCells = 64 * 64 * 64;

// Region ids 0 to 63 in ascending order, the list take_dirty_regions gives when every region is
// dirty.
std::vector<std::int32_t> all_regions() {
  std::vector<std::int32_t> regions;
  for (int r = 0; r < 64; ++r) regions.push_back(r);
  return regions;
}

class GridMethods : public HostTest, public ::testing::WithParamInterface<CallPath> {
 protected:
  // Each call goes through the call path given by the test parameter, so every test body runs once
  // for each path.
  Value run(const std::string& method, const std::vector<Value>& args = {}) {
    return invoke(GetParam(), method, args);
  }
};

TEST_P(GridMethods, FreshWorldHasNoLavaAndEveryRegionDirtyOnce) {
  EXPECT_EQ(run("lava_count").as_int(), 0);
  EXPECT_EQ(run("take_dirty_regions").int32_values(), all_regions());
  // Taking the dirty regions clears them, so a second take straight after the first is empty.
  EXPECT_EQ(run("take_dirty_regions").int32_values(), std::vector<std::int32_t>{});
  EXPECT_EQ(run("block_at", {5, 5, 5}).as_int(), 0);
}

TEST_P(GridMethods, BlockIdsKeepTheLowEightBits) {
  // 257 = 256 + 1 is stored as 1, and -1 is stored as 255.
  EXPECT_TRUE(run("set_block", {5, 5, 5, 257}).as_bool());
  EXPECT_EQ(run("block_at", {5, 5, 5}).as_int(), 1);
  EXPECT_TRUE(run("set_block", {5, 5, 5, 275}).as_bool());
  EXPECT_EQ(run("block_at", {5, 5, 5}).as_int(), kLava);
  EXPECT_EQ(run("lava_count").as_int(), 1);
  EXPECT_TRUE(run("set_block", {5, 5, 5, -1}).as_bool());
  EXPECT_EQ(run("block_at", {5, 5, 5}).as_int(), 255);
  EXPECT_EQ(run("lava_count").as_int(), 0);
}

TEST_P(GridMethods, BorderAndOutsideCellsAreNotWritten) {
  // Coordinate 0 or 63 lies on the border and -1 lies outside; set_block returns false for both.
  EXPECT_FALSE(run("set_block", {0, 5, 5, 1}).as_bool());
  EXPECT_FALSE(run("set_block", {5, 5, -1, 1}).as_bool());
  EXPECT_FALSE(run("set_block", {5, 63, 5, 1}).as_bool());
  run("reset_empty", {1});
  EXPECT_EQ(run("block_at", {0, 5, 5}).as_int(), 0);
  EXPECT_EQ(run("block_at", {1, 5, 5}).as_int(), 1);
}

TEST_P(GridMethods, ResetEmptyFillsWithTheLowByte) {
  // The dirty flags are drained first, so the later take shows only what reset_empty marked.
  run("take_dirty_regions");
  run("reset_empty", {275});
  EXPECT_EQ(run("lava_count").as_int(), kCells);
  EXPECT_EQ(run("block_at", {30, 30, 30}).as_int(), kLava);
  EXPECT_EQ(run("take_dirty_regions").int32_values(), all_regions());
}

TEST_P(GridMethods, LoadBlocksTakesExactlyOneGrid) {
  std::vector<std::uint8_t> grid(kCells, 0);
  // Index 5 + 320 + 20480 = 20805 is cell (5, 5, 5), and index 0 is the corner cell (0, 0, 0).
  grid[5 + 64 * 5 + 4096 * 5] = 19;
  grid[0] = 19;  // border bytes are stored and counted
  run("take_dirty_regions");
  EXPECT_TRUE(run("load_blocks", {Value::bytes(grid)}).as_bool());
  EXPECT_EQ(run("block_at", {5, 5, 5}).as_int(), kLava);
  EXPECT_EQ(run("lava_count").as_int(), 2);
  // Both changed cells lie in region 0, so only that region is marked dirty.
  EXPECT_EQ(run("take_dirty_regions").int32_values(), std::vector<std::int32_t>{0});

  // A grid one byte short (262143 bytes) and an empty array are both refused, leaving the lava
  // count and the dirty flags unchanged.
  grid.pop_back();
  EXPECT_FALSE(run("load_blocks", {Value::bytes(grid)}).as_bool());
  EXPECT_FALSE(run("load_blocks", {Value::bytes({})}).as_bool());
  EXPECT_EQ(run("lava_count").as_int(), 2);
  EXPECT_EQ(run("take_dirty_regions").int32_values(), std::vector<std::int32_t>{});
}

TEST_P(GridMethods, GetBlocksIsTheInverseOfLoadBlocks) {
  // Border bytes, lava and ids without rules of their own all come back.
  std::vector<std::uint8_t> grid(kCells, 0);
  // i * 7 % 256 runs through all 256 byte values, because 7 is odd.
  for (std::size_t i = 0; i < grid.size(); ++i) grid[i] = static_cast<std::uint8_t>(i * 7 % 256);
  ASSERT_TRUE(run("load_blocks", {Value::bytes(grid)}).as_bool());
  EXPECT_EQ(run("get_blocks").byte_values(), grid);

  // A generated world goes out and back in unchanged: nothing to re-mesh.
  run("generate_cave_map", {true, 12, 424242});
  const std::vector<std::uint8_t> generated = run("get_blocks").byte_values();
  const std::int64_t lava = run("lava_count").as_int();
  run("reset_empty", {0});
  run("take_dirty_regions");
  ASSERT_TRUE(run("load_blocks", {Value::bytes(generated)}).as_bool());
  EXPECT_EQ(run("get_blocks").byte_values(), generated);
  EXPECT_EQ(run("lava_count").as_int(), lava);
  // Loading bytes equal to the current grid must mark no region dirty.
  run("take_dirty_regions");
  ASSERT_TRUE(run("load_blocks", {Value::bytes(generated)}).as_bool());
  EXPECT_EQ(run("take_dirty_regions").int32_values(), std::vector<std::int32_t>{});
}

TEST_P(GridMethods, GetBlocksIsASnapshotNotAView) {
  run("set_block", {5, 5, 5, 2});
  // The copy keeps 2 after the cell is set to 3.
  const std::vector<std::uint8_t> before = run("get_blocks").byte_values();
  run("set_block", {5, 5, 5, 3});
  EXPECT_EQ(before[5 + 64 * 5 + 4096 * 5], 2);
  EXPECT_EQ(run("get_blocks").byte_values()[5 + 64 * 5 + 4096 * 5], 3);
}

TEST_P(GridMethods, VirusFlagChangesNoCellAndNoDirtyFlag) {
  run("take_dirty_regions");
  run("set_tessmark_virus", {true});
  EXPECT_EQ(run("take_dirty_regions").int32_values(), std::vector<std::int32_t>{});
  EXPECT_EQ(run("lava_count").as_int(), 0);
}

// Each test runs once for each entry of kBothPaths, with the test name taken from call_path_name.
INSTANTIATE_TEST_SUITE_P(BothCallPaths, GridMethods, ::testing::ValuesIn(kBothPaths),
                         call_path_name);

}  // namespace
}  // namespace tessmark::host
