#include "isometric.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "palette.hpp"
#include "world/catalogue.hpp"

namespace tessmark::preview {
namespace {

constexpr int kScale = 4;

Rgb pixel_at(const Image& image, const IsometricView& view, float x, float y, float z) {
  const ScreenPoint p = view.project(x, y, z);
  return image.at(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)));
}

TEST(IsometricView, HoldsTheInteriorCubeWithAOneCellMargin) {
  const IsometricView view(kScale);
  EXPECT_EQ(view.width(), 438);  // ceil(124 * cos 30 * 4) + 2 * 4
  EXPECT_EQ(view.height(), 504);
  // The top, bottom, left and right corners of the meshed cube.
  EXPECT_FLOAT_EQ(view.project(1, 63, 1).y, 4.0f);
  EXPECT_FLOAT_EQ(view.project(63, 1, 63).y, 500.0f);
  EXPECT_NEAR(view.project(1, 1, 63).x, 4.0f, 1e-3);
  EXPECT_NEAR(view.project(63, 1, 1).x, 433.55f, 1e-2);
  // Larger x goes right and down, larger z left and down, larger y up.
  const ScreenPoint o = view.project(30, 30, 30);
  EXPECT_GT(view.project(31, 30, 30).x, o.x);
  EXPECT_GT(view.project(31, 30, 30).y, o.y);
  EXPECT_LT(view.project(30, 30, 31).x, o.x);
  EXPECT_LT(view.project(30, 31, 30).y, o.y);
}

// One block of each colour the game paints, in a row across the picture with
// nothing in front of them: the colours of their top, +X and +Z faces, as
// the render mesh's colour times its shade (0.8 on top, 0.6 on X sides, 0.4
// on Z sides, 1.2 everywhere for lava).
TEST(IsometricPicture, FacesHaveTheirShadedColoursWhereTheBlocksAre) {
  struct Case {
    Block block;
    Rgb top, side_x, side_z;
  };
  const std::vector<Case> cases{
      {Block::Dirt, {92, 69, 49}, {69, 52, 37}, {46, 35, 24}},
      {Block::Ore, {126, 126, 139}, {95, 95, 104}, {63, 63, 69}},
      {Block::PreciousLow, {194, 143, 37}, {145, 107, 28}, {97, 71, 18}},
      {Block::PreciousHigh, {53, 159, 194}, {40, 119, 145}, {27, 80, 97}},
      {Block::HardRock, {59, 61, 69}, {44, 46, 52}, {30, 31, 35}},
      {Block::Ladder, {118, 73, 33}, {89, 55, 24}, {59, 37, 16}},
      {Block::Explosive, {167, 24, 20}, {125, 18, 15}, {84, 12, 10}},
      {Block::GreenBlock, {51, 173, 92}, {38, 130, 69}, {26, 87, 46}},
      {Block::LavaPlug, {10, 10, 11}, {15, 15, 17}, {10, 10, 11}},
      {Block::Team1Block, {167, 16, 16}, {125, 12, 12}, {84, 8, 8}},
      {Block::Team2Block, {16, 41, 167}, {12, 31, 125}, {8, 20, 84}},
      {Block::Bedrock, {65, 69, 78}, {49, 52, 58}, {33, 35, 39}},
      {Block::Lava, {255, 55, 12}, {255, 55, 12}, {255, 55, 12}},
      {Block::Team1Gate, {204, 204, 204}, {153, 153, 153}, {102, 102, 102}},
  };
  World world;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const int x = 10 + 3 * static_cast<int>(i), z = 50 - 3 * static_cast<int>(i);
    world.set_block(x, 20, z, id(cases[i].block));
  }
  const Image image = draw_isometric(world, 62, kScale);
  const IsometricView view(kScale);
  ASSERT_EQ(image.width, view.width());
  ASSERT_EQ(image.height, view.height());

  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(static_cast<int>(cases[i].block));
    const float x = 10.0f + 3.0f * static_cast<float>(i), z = 50.0f - 3.0f * static_cast<float>(i);
    EXPECT_EQ(pixel_at(image, view, x + 0.5f, 21.0f, z + 0.5f), cases[i].top);
    EXPECT_EQ(pixel_at(image, view, x + 1.0f, 20.5f, z + 0.5f), cases[i].side_x);
    EXPECT_EQ(pixel_at(image, view, x + 0.5f, 20.5f, z + 1.0f), cases[i].side_z);
    // Just above the block there is nothing.
    EXPECT_EQ(pixel_at(image, view, x + 0.5f, 22.5f, z + 0.5f), kBackground);
  }
  EXPECT_EQ(image.at(0, 0), kBackground);
  EXPECT_EQ(image.at(image.width - 1, image.height - 1), kBackground);
}

// The ore block floats in front of the gem's top face. Its +X side is drawn
// before that top face (+X faces come first in a mesh): only the depth buffer
// keeps the nearer side on top.
TEST(IsometricPicture, NearerFacesHideFartherOnesWhateverTheirOrder) {
  World world;
  world.set_block(30, 28, 30, id(Block::PreciousHigh));  // both in region 21
  world.set_block(31, 30, 31, id(Block::Ore));
  const IsometricView view(8);
  const Image image = draw_isometric(world, 62, 8);
  // The point of the ore's side in front of the gem's top point (30.65, 29, 30.3).
  EXPECT_EQ(pixel_at(image, view, 32.0f, 30.35f, 31.65f), (Rgb{95, 95, 104}));
  EXPECT_EQ(pixel_at(image, view, 31.0f, 28.5f, 30.5f), (Rgb{40, 119, 145}));  // the gem's +X side
}

TEST(IsometricPicture, CutAwayRemovesTheLayersAboveAndOpensTheOnesBelow) {
  World world;
  world.set_block(40, 20, 10, id(Block::Dirt));
  world.set_block(40, 21, 10, id(Block::Ore));
  const IsometricView view(kScale);

  const Image whole = draw_isometric(world, 62, kScale);
  EXPECT_EQ(pixel_at(whole, view, 40.5f, 22.0f, 10.5f), (Rgb{126, 126, 139}));

  const Image cut = draw_isometric(world, 20, kScale);
  EXPECT_EQ(pixel_at(cut, view, 40.5f, 22.0f, 10.5f), kBackground);
  EXPECT_EQ(pixel_at(cut, view, 40.5f, 21.0f, 10.5f), (Rgb{92, 69, 49}));  // the dirt's top

  const Image nothing = draw_isometric(world, 0, kScale);
  EXPECT_EQ(pixel_at(nothing, view, 40.5f, 20.5f, 10.5f), kBackground);
}

TEST(IsometricRenderer, DrawsIntoAPlaceOfALargerPicture) {
  World world;
  world.set_block(20, 20, 20, id(Block::Ore));
  IsometricRenderer renderer(kScale);
  const IsometricView& view = renderer.view();
  Image alone(view.width(), view.height(), kBackground);
  renderer.draw(world, 62, alone);
  Image larger(view.width() + 50, view.height() + 30, kBackground);
  renderer.draw(world, 62, larger, 50, 30);
  for (int y = 0; y < view.height(); ++y)
    for (int x = 0; x < view.width(); ++x) ASSERT_EQ(larger.at(x + 50, y + 30), alone.at(x, y));
}

}  // namespace
}  // namespace tessmark::preview
