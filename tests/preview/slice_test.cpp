#include "slice.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

#include "palette.hpp"
#include "world/catalogue.hpp"
#include "world_source.hpp"

namespace tessmark::preview {
namespace {

using Colour = std::tuple<int, int, int>;

Colour key(Rgb c) { return {c.r, c.g, c.b}; }

// Every cell of a slice is a square of one colour, and that colour names the
// block block_at reads there: x runs to the right, z downward.
TEST(Slice, EveryCellShowsTheBlockThatBlockAtReads) {
  World world;
  generate_world(world, GenerationSettings{});

  // The ids a generated world holds, told apart by their slice colours.
  std::map<Colour, BlockId> id_of_colour{{key(kSliceAir), 0}};
  for (Block b : {Block::Dirt, Block::Ore, Block::PreciousLow, Block::PreciousHigh, Block::HardRock,
                  Block::Lava})
    id_of_colour.emplace(key(block_colour(id(b))), id(b));
  ASSERT_EQ(id_of_colour.size(), 7u) << "two generated blocks share a slice colour";

  constexpr int kScale = 3;
  std::set<BlockId> seen;
  for (int y : {0, 1, 9, 23, 40, 54, 62, 63}) {
    SCOPED_TRACE(y);
    const Image image = draw_slice(world, y, kScale);
    ASSERT_EQ(image.width, 64 * kScale);
    ASSERT_EQ(image.height, 64 * kScale);
    for (int z = 0; z < 64; ++z) {
      for (int x = 0; x < 64; ++x) {
        const Rgb corner = image.at(x * kScale, z * kScale);
        for (int dz = 0; dz < kScale; ++dz)
          for (int dx = 0; dx < kScale; ++dx)
            ASSERT_EQ(image.at(x * kScale + dx, z * kScale + dz), corner) << x << ", " << z;
        const auto found = id_of_colour.find(key(corner));
        ASSERT_NE(found, id_of_colour.end()) << x << ", " << z;
        ASSERT_EQ(found->second, world.block_at(x, y, z)) << x << ", " << z;
        seen.insert(found->second);
      }
    }
  }
  EXPECT_GE(seen.size(), 5u);  // the layers above show air, dirt, ore, rock and more
}

}  // namespace
}  // namespace tessmark::preview
