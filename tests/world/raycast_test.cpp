#include "world/raycast.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "world/catalogue.hpp"
#include "world/raycast_reference.hpp"

namespace tessmark {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct Case {
  std::string name;
  Vec3 origin;
  Vec3 direction;
  float max_distance;
  std::vector<Cell> solid;  // interior cells set to Dirt
  std::optional<Cell> hit;
  std::optional<Cell> place;
};

void expect_cast(const Case& c) {
  World world;
  for (const Cell& s : c.solid) world.set_block(s.x, s.y, s.z, id(Block::Dirt));
  const std::optional<RaycastHit> got = raycast(world, c.origin, c.direction, c.max_distance);
  ASSERT_EQ(got.has_value(), c.hit.has_value()) << c.name;
  if (!got) return;
  EXPECT_EQ(got->cell, *c.hit) << c.name;
  EXPECT_EQ(got->previous, c.place) << c.name;
}

TEST(Raycast, FiniteCasts) {
  const Vec3 mid{10.5f, 10.5f, 10.5f};
  const Vec3 east{1.0f, 0.0f, 0.0f};
  const std::vector<Cell> wall{{13, 10, 10}};
  const Case cases[] = {
      {"all air", mid, east, 6.0f, {}, std::nullopt, std::nullopt},
      {"hit with place", mid, east, 6.0f, wall, Cell{13, 10, 10}, Cell{12, 10, 10}},
      {"boundary beyond reach", mid, east, 2.0f, wall, std::nullopt, std::nullopt},
      {"boundary exactly at reach", mid, east, 2.5f, wall, Cell{13, 10, 10}, Cell{12, 10, 10}},
      {"direction length ignored", mid, {40.0f, 0.0f, 0.0f}, 6.0f, wall, Cell{13, 10, 10}, Cell{12, 10, 10}},
      {"zero direction", mid, {0.0f, 0.0f, 0.0f}, 6.0f, {{10, 10, 10}}, std::nullopt, std::nullopt},
      {"tiny direction", mid, {1e-8f, 0.0f, 0.0f}, 6.0f, {{10, 10, 10}}, std::nullopt, std::nullopt},
      {"zero distance", mid, east, 0.0f, {{10, 10, 10}}, std::nullopt, std::nullopt},
      {"negative distance", mid, east, -1.0f, {{10, 10, 10}}, std::nullopt, std::nullopt},
      {"NaN distance", mid, east, kNaN, {{10, 10, 10}}, std::nullopt, std::nullopt},
      {"origin inside solid", mid, east, 6.0f, {{10, 10, 10}}, Cell{10, 10, 10}, std::nullopt},
      {"enters the grid straight into a solid cell", {-3.5f, 10.5f, 10.5f}, east, 20.0f, {{1, 10, 10}},
       Cell{1, 10, 10}, std::nullopt},
      {"enters the grid through air", {-3.5f, 10.5f, 10.5f}, east, 20.0f, {{3, 10, 10}}, Cell{3, 10, 10},
       Cell{2, 10, 10}},
      {"negative direction", mid, {-1.0f, 0.0f, 0.0f}, 6.0f, {{7, 10, 10}}, Cell{7, 10, 10}, Cell{8, 10, 10}},
      {"downward", mid, {0.0f, -1.0f, 0.0f}, 6.0f, {{10, 5, 10}}, Cell{10, 5, 10}, Cell{10, 6, 10}},
      // Equal crossing distances step x, then y, then z.
      {"diagonal steps x first", mid, {1.0f, 1.0f, 1.0f}, 6.0f, {{11, 10, 10}}, Cell{11, 10, 10},
       Cell{10, 10, 10}},
      {"diagonal steps y before z", mid, {1.0f, 1.0f, 1.0f}, 6.0f, {{11, 11, 10}, {11, 10, 11}},
       Cell{11, 11, 10}, Cell{11, 10, 10}},
      {"diagonal then z", mid, {1.0f, 1.0f, 1.0f}, 6.0f, {{11, 11, 11}}, Cell{11, 11, 11}, Cell{11, 11, 10}},
      {"NaN direction, solid origin", mid, {kNaN, 1.0f, 0.0f}, 6.0f, {{10, 10, 10}}, Cell{10, 10, 10},
       std::nullopt},
      {"NaN direction, air origin", mid, {1.0f, kNaN, 0.0f}, 6.0f, {{11, 10, 10}, {10, 9, 10}}, std::nullopt,
       std::nullopt},
      {"infinite direction", mid, {kInf, 0.0f, 0.0f}, 6.0f, {{11, 10, 10}, {9, 10, 10}}, std::nullopt,
       std::nullopt},
      {"NaN origin", {kNaN, 10.5f, 10.5f}, east, 6.0f, {{1, 10, 10}, {2, 10, 10}}, std::nullopt, std::nullopt},
      {"infinite origin", {-kInf, 10.5f, 10.5f}, east, 1e30f, {{1, 10, 10}}, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) expect_cast(c);
}

TEST(Raycast, BorderCellsAreNeverHit) {
  World world;
  world.reset_empty(id(Block::Dirt));  // fills the border too
  std::vector<BlockId> blocks(world.blocks);
  for (int i = 0; i < kCellCount; ++i) {
    if (is_interior(cell_at_index(i))) blocks[static_cast<std::size_t>(i)] = id(Block::Air);
  }
  world.load_blocks(blocks);
  for (const Vec3 dir : {Vec3{1, 0, 0}, Vec3{-1, 0, 0}, Vec3{0.3f, 1, -0.2f}}) {
    EXPECT_FALSE(raycast(world, {32.5f, 32.5f, 32.5f}, dir, 100.0f)) << dir.x;
    EXPECT_FALSE(raycast(world, {32.5f, 32.5f, 32.5f}, dir, kInf)) << dir.x;
  }
  // Running along the x = 63 border plane, full of Dirt.
  EXPECT_FALSE(raycast(world, {63.5f, 10.5f, 10.5f}, {0, 0, 1}, 100.0f));
}

// With no distance limit a walk must still end, and it must find exactly what
// a long enough finite walk finds.
TEST(Raycast, UnboundedDistanceEndsWithTheFiniteResult) {
  const Vec3 mid{10.5f, 10.5f, 10.5f};
  const Case cases[] = {
      {"all air, axis", mid, {1, 0, 0}, kInf, {}, std::nullopt, std::nullopt},
      {"all air, diagonal", mid, {-0.3f, 0.7f, 0.1f}, kInf, {}, std::nullopt, std::nullopt},
      {"all air, nearly axis", mid, {1.0f, 1e-7f, 0.0f}, kInf, {}, std::nullopt, std::nullopt},
      {"all air, huge distance", mid, {0, 0, -1}, 3e38f, {}, std::nullopt, std::nullopt},
      {"hit far inside", mid, {1, 0, 0}, kInf, {{60, 10, 10}}, Cell{60, 10, 10}, Cell{59, 10, 10}},
      {"moving away from a solid", mid, {1, 0, 0}, kInf, {{5, 10, 10}}, std::nullopt, std::nullopt},
      // The squared length overflows, so the ray has no direction: only the
      // origin's own cell counts.
      {"direction too long to measure", mid, {1e30f, 0, 0}, kInf, {{9, 10, 10}, {11, 10, 10}}, std::nullopt,
       std::nullopt},
      {"from far outside", {-1e6f, 10.5f, 10.5f}, {1, 0, 0}, kInf, {{5, 10, 10}}, Cell{5, 10, 10},
       Cell{4, 10, 10}},
      // Crossing distances this large no longer grow when stepped.
      {"from the float range's edge", {-1e30f, 10.5f, 10.5f}, {1, 0, 0}, kInf, {{5, 10, 10}},
       Cell{5, 10, 10}, Cell{4, 10, 10}},
      {"from the far positive side", {1e30f, 10.5f, 10.5f}, {-1, 0, 0}, kInf, {{58, 10, 10}},
       Cell{58, 10, 10}, Cell{59, 10, 10}},
      {"far outside on two axes", {-1e30f, 1e30f, 10.5f}, {1, 0, 0}, kInf, {{5, 10, 10}}, std::nullopt,
       std::nullopt},
      {"far outside, short reach", {-1e30f, 10.5f, 10.5f}, {1, 0, 0}, 1e29f, {{5, 10, 10}}, std::nullopt,
       std::nullopt},
  };
  for (const Case& c : cases) expect_cast(c);

  Case finite = cases[4];
  finite.max_distance = 1000.0f;
  expect_cast(finite);
}

// Crossing distances keep growing for millions of steps before they stall;
// the walk from there must still reach the grid.
TEST(Raycast, FarOriginWithGrowingCrossingsEnds) {
  expect_cast({"far", {-3e7f, 20.5f, 20.5f}, {1, 0, 0}, kInf, {{30, 20, 20}}, Cell{30, 20, 20},
               Cell{29, 20, 20}});
}

TEST(Raycast, MatchesTheLiteralWalkWithOrWithoutALimit) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> coord(-20.0f, 84.0f), axis(-1.0f, 1.0f);
  World w;
  for (int i = 0; i < 2500; ++i) {
    w.set_block(static_cast<int>(1 + rng() % 62), static_cast<int>(1 + rng() % 62), static_cast<int>(1 + rng() % 62),
                static_cast<BlockId>(1 + rng() % 255));
  }
  for (int round = 0; round < 3000; ++round) {
    Vec3 origin{coord(rng), coord(rng), coord(rng)};
    Vec3 dir{axis(rng), axis(rng), axis(rng)};
    if (round % 4 == 1) dir.y = 0.0f;                                      // flat rays
    if (round % 4 == 2) origin.z = static_cast<float>(rng() % 70) - 3.0f;  // on a cell face
    if (round % 8 == 3) dir = {1.0f, 1.0f, -1.0f};                         // ties
    const float reach = round % 2 == 0 ? 6.0f : 1000.0f;
    const auto want = testing::literal_walk(w, origin, dir, reach);
    const auto got = raycast(w, origin, dir, reach);
    ASSERT_EQ(got.has_value(), want.has_value()) << round;
    if (want) {
      ASSERT_EQ(got->cell, want->cell) << round;
      ASSERT_EQ(got->previous, want->previous) << round;
    }
    if (reach > 500.0f) {
      const auto unbounded = raycast(w, origin, dir, kInf);
      ASSERT_EQ(unbounded.has_value(), want.has_value()) << round;
      if (want) {
        ASSERT_EQ(unbounded->cell, want->cell) << round;
      }
    }
  }
}

// Rays from thousands of cells away reach the grid after sums of many rounded
// steps; the walk must land in exactly the cells the plain walk lands in,
// whatever the limit, including limits that end the walk just before or just
// after it enters.
TEST(Raycast, FarRaysMatchTheLiteralWalk) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f), axis(-1.0f, 1.0f);
  World w;
  for (int i = 0; i < 4000; ++i) {
    w.set_block(static_cast<int>(1 + rng() % 62), static_cast<int>(1 + rng() % 62),
                static_cast<int>(1 + rng() % 62), id(Block::Dirt));
  }
  const auto same = [](const std::optional<RaycastHit>& a, const std::optional<RaycastHit>& b) {
    return a.has_value() == b.has_value() && (!a || (a->cell == b->cell && a->previous == b->previous));
  };
  for (int round = 0; round < 600; ++round) {
    // An origin up to 30 000 cells out, aimed at a random point of the grid.
    const float reach_out = std::pow(10.0f, 1.0f + 3.5f * unit(rng));
    Vec3 dir{axis(rng), axis(rng), axis(rng)};
    if (round % 5 == 1) dir = {1.0f, 1.0f, 1.0f};
    if (round % 5 == 2) dir.z = 0.0f;
    if (round % 5 == 3) dir = {axis(rng), 1e-3f * axis(rng), 1.0f};
    const float len = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
    const Vec3 aim{64.0f * unit(rng), 64.0f * unit(rng), 64.0f * unit(rng)};
    Vec3 origin{aim.x - dir.x / len * reach_out, aim.y - dir.y / len * reach_out,
                aim.z - dir.z / len * reach_out};
    if (round % 7 == 4) origin.x = std::floor(origin.x);  // on a cell face
    const World& world = round % 3 == 0 ? World{} : w;
    const float limits[] = {reach_out - 40.0f, reach_out - 2.0f, reach_out, reach_out + 3.0f,
                            reach_out + 200.0f};
    for (const float limit : limits) {
      if (!(limit > 0.0f)) continue;
      const auto want = literal_walk(world, origin, dir, limit);
      ASSERT_TRUE(same(raycast(world, origin, dir, limit), want)) << round << ' ' << limit;
    }
    // With no limit: what a limit past the far side of the grid gives.
    const auto want = literal_walk(world, origin, dir, reach_out + 200.0f);
    ASSERT_TRUE(same(raycast(world, origin, dir, kInf), want)) << round;
  }
}

// A step of 1.25 at crossing distances of a few million is an exact tie
// between two sums, rounded to the even one: the walk must follow those
// roundings as the plain walk does.
TEST(Raycast, FarRaysThroughRoundingTies) {
  World w;
  for (int x = 1; x <= 62; x += 3) w.set_block(x, 30, 31, id(Block::Dirt));
  const Vec3 dir{0.8f, 0.6f, 0.0f};
  for (const Vec3 aim : {Vec3{10.3f, 30.5f, 31.5f}, Vec3{40.7f, 30.01f, 31.5f}, Vec3{62.9f, 30.9f, 31.5f}}) {
    const float far = 6e6f;
    const Vec3 origin{aim.x - 0.8f * far, aim.y - 0.6f * far, aim.z};
    const auto want = literal_walk(w, origin, dir, far + 200.0f);
    const auto got = raycast(w, origin, dir, kInf);
    ASSERT_EQ(got.has_value(), want.has_value());
    if (want) {
      EXPECT_EQ(got->cell, want->cell);
      EXPECT_EQ(got->previous, want->previous);
    }
  }
}

}  // namespace
}  // namespace tessmark
