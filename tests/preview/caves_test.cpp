#include "caves.hpp"

#include <gtest/gtest.h>

#include "test_worlds.hpp"

namespace tessmark::preview {
namespace {

TEST(LargestCave, CountsFaceConnectedAirBelowTheGround) {
  EXPECT_EQ(largest_cave_size(World{}), 0u);  // all sky

  World world = ground_to_layer_40();
  EXPECT_EQ(largest_cave_size(world), 0u);
  dig(world, {10, 10, 10}, {12, 12, 12});  // 27 cells
  dig(world, {13, 13, 13}, {16, 13, 13});  // touches the cube only at a corner: 4 cells
  EXPECT_EQ(largest_cave_size(world), 27u);

  dig(world, {13, 12, 12}, {13, 13, 12});  // two cells join them through faces
  EXPECT_EQ(largest_cave_size(world), 27u + 2 + 4);

  // A wide pit is open sky, not a cave, and joins nothing: the chamber off
  // its side is a cave of its own.
  dig(world, {30, 35, 30}, {39, 40, 39});
  dig(world, {40, 36, 30}, {41, 38, 31});
  EXPECT_EQ(largest_cave_size(world), 33u);

  // A shaft is open to the sky; the chamber it leads into is a cave.
  dig(world, {50, 20, 50}, {52, 40, 52});  // 189 cells
  dig(world, {53, 20, 50}, {56, 22, 52});  // 36 cells
  EXPECT_EQ(largest_cave_size(world), 36u);
}

}  // namespace
}  // namespace tessmark::preview
