#include "ground.hpp"

#include <gtest/gtest.h>

#include "test_worlds.hpp"

namespace tessmark::preview {
namespace {

TEST(DefaultCutLayer, IsTheLowestSurfaceOverAnyColumn) {
  World world = ground_to_layer_40();
  EXPECT_EQ(default_cut_layer(world), 40);
  dig(world, {7, 30, 9}, {9, 32, 11});  // a cave
  EXPECT_EQ(default_cut_layer(world), 40);
  dig(world, {20, 1, 20}, {25, 40, 25});  // a shaft 6 columns wide, down to the border
  EXPECT_EQ(default_cut_layer(world), 40);
  dig(world, {40, 33, 40}, {46, 40, 46});  // a pit 7 columns wide is open sky
  EXPECT_EQ(default_cut_layer(world), 32);
  dig(world, {50, 20, 1}, {62, 40, 62});  // a valley along the side
  EXPECT_EQ(default_cut_layer(world), 19);
  EXPECT_EQ(default_cut_layer(World{}), 62);
}

}  // namespace
}  // namespace tessmark::preview
