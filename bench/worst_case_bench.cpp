// The worst case of every script method: adversarial arguments (far
// origins, NaN and infinite vectors, unlimited distances, the largest
// budgets and radii, long avoid lists) on a generated world and on grids
// built to be hard: one block kind everywhere, or a checkerboard. Every call
// goes through the stand-in engine as a script's variant call would, result
// values included; resetting the world between calls is not timed.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine_host.hpp"

namespace {

using tessmark::host::CallError;
using tessmark::host::EngineHost;
using tessmark::host::Object;
using tessmark::host::Value;
using tessmark::host::Vec3;

constexpr int kSide = 64;
constexpr int kCells = kSide * kSide * kSide;
constexpr std::int64_t kIntMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kIntMin = std::numeric_limits<std::int32_t>::min();
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const float kInfF = std::numeric_limits<float>::infinity();
const float kNaNF = std::numeric_limits<float>::quiet_NaN();

// Block ids by name.
constexpr std::uint8_t kAir = 0, kDirt = 1, kLadder = 6, kExplosive = 7, kLava = 19;

enum class Grid {
  kGenerated, kExplosives, kLavaFilled, kLadders, kAirFilled, kDirtFilled, kChecker, kLavaChecker,
  kFloor,  // a dirt floor at y 1 under open air: bots can walk everywhere
};

const char* grid_name(Grid g) {
  switch (g) {
    case Grid::kGenerated: return "generated";
    case Grid::kExplosives: return "explosives";
    case Grid::kLavaFilled: return "lava";
    case Grid::kLadders: return "ladders";
    case Grid::kAirFilled: return "air";
    case Grid::kDirtFilled: return "dirt";
    case Grid::kChecker: return "checker";
    case Grid::kLavaChecker: return "lava_checker";
    case Grid::kFloor: return "floor";
  }
  return "?";
}

// Dirt and air (or dirt and lava) alternating in all three directions: every
// solid cell shows all six faces, none of which can merge.
std::vector<std::uint8_t> checkerboard(std::uint8_t odd) {
  std::vector<std::uint8_t> bytes(kCells);
  for (int i = 0; i < kCells; ++i) {
    const int x = i % kSide, y = (i / kSide) % kSide, z = i / (kSide * kSide);
    bytes[static_cast<std::size_t>(i)] = (x + y + z) % 2 == 0 ? kDirt : odd;
  }
  return bytes;
}

// One loaded library and world, reset to a grid between calls.
class Fixture {
 public:
  explicit Fixture(Grid grid) : grid_(grid) {
    if (!host_.load()) return;
    world_ = host_.instantiate("TessmarkWorld");
    switch (grid) {
      case Grid::kGenerated:
        reset();
        return;
      case Grid::kExplosives: fill(kExplosive); return;
      case Grid::kLavaFilled: fill(kLava); return;
      case Grid::kLadders: fill(kLadder); return;
      case Grid::kAirFilled: fill(kAir); return;
      case Grid::kDirtFilled: fill(kDirt); return;
      case Grid::kChecker: bytes_ = Value::bytes(checkerboard(kAir)); break;
      case Grid::kLavaChecker: bytes_ = Value::bytes(checkerboard(kLava)); break;
      case Grid::kFloor: {
        std::vector<std::uint8_t> bytes(kCells, kAir);
        for (int i = 0; i < 2 * kSide; ++i)
          for (int z = 0; z < kSide; ++z) bytes[static_cast<std::size_t>(i + kSide * kSide * z)] = kDirt;
        bytes_ = Value::bytes(bytes);
        break;
      }
    }
    reset();
  }
  ~Fixture() {
    if (world_ != nullptr) host_.free_object(world_);
  }
  Fixture(const Fixture&) = delete;
  Fixture& operator=(const Fixture&) = delete;

  bool ok() const { return world_ != nullptr; }

  // Back to the grid, dirty flags cleared, virus mode off.
  void reset() {
    if (grid_ == Grid::kGenerated) {
      call("generate_cave_map", {Value(true), 12, 424242});
    } else {
      call("load_blocks", {bytes_});
    }
    call("set_tessmark_virus", {Value(false)});
    call("take_dirty_regions", {});
  }

  Value call(const std::string& method, const std::vector<Value>& args) {
    CallError error;
    Value result = host_.call(world_, method, args, &error);
    if (error.error != tessmark::host::kCallOk) failed_ = method;
    return result;
  }

  const std::string& failed() const { return failed_; }

 private:
  void fill(std::uint8_t block) {
    bytes_ = Value::bytes(std::vector<std::uint8_t>(kCells, block));
    reset();
  }
  Grid grid_;
  EngineHost host_;
  Object* world_ = nullptr;
  Value bytes_;
  std::string failed_;
};

using Clock = std::chrono::steady_clock;

// Times one call per iteration. `before` runs untimed ahead of each call;
// mutating calls reset the world there.
void time_calls(benchmark::State& state, Grid grid, const std::string& method,
                const std::vector<Value>& args, bool mutates,
                const std::function<void(Fixture&)>& before = {}) {
  Fixture fixture(grid);
  if (!fixture.ok()) {
    state.SkipWithError("library did not load");
    return;
  }
  for (auto _ : state) {
    if (mutates) fixture.reset();
    if (before) before(fixture);
    const auto start = Clock::now();
    Value result = fixture.call(method, args);
    const auto end = Clock::now();
    benchmark::DoNotOptimize(result);
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  if (!fixture.failed().empty()) state.SkipWithError(("refused: " + fixture.failed()).c_str());
}

// The result of a background job is timed once it has arrived: calls that
// find the queue still empty are not counted.
void time_mesh_job_results(benchmark::State& state, Grid grid, std::int64_t region,
                           std::int64_t team) {
  Fixture fixture(grid);
  if (!fixture.ok()) {
    state.SkipWithError("library did not load");
    return;
  }
  for (auto _ : state) {
    fixture.call("start_region_mesh_job", {Value(region), Value(team)});
    for (;;) {
      const auto start = Clock::now();
      Value result = fixture.call("take_region_mesh_job_result", {});
      const auto end = Clock::now();
      if (!result.keys().empty()) {
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
}

Value vec(float x, float y, float z) { return Value(Vec3{x, y, z}); }

std::vector<Vec3> random_avoid(std::size_t n) {
  std::mt19937 rng(16);
  std::uniform_real_distribution<float> coord(-8.0f, 72.0f);
  std::vector<Vec3> out(n);
  for (Vec3& p : out) p = {coord(rng), coord(rng), coord(rng)};
  return out;
}

std::vector<Vec3> cluster_avoid(std::size_t n, Vec3 at, float spread) {
  std::mt19937 rng(17);
  std::uniform_real_distribution<float> offset(-spread, spread);
  std::vector<Vec3> out(n);
  for (Vec3& p : out) p = {at.x + offset(rng), at.y + offset(rng), at.z + offset(rng)};
  return out;
}

// Grids each method is tried on.
constexpr Grid kAllGrids[] = {Grid::kGenerated, Grid::kExplosives, Grid::kLavaFilled,    Grid::kLadders,
                              Grid::kAirFilled,       Grid::kDirtFilled,       Grid::kChecker, Grid::kLavaChecker};

struct Case {
  std::string name;
  std::string method;
  std::vector<Value> args;
  bool mutates = false;
  std::vector<Grid> grids{std::begin(kAllGrids), std::end(kAllGrids)};
  int iterations = 20;
};

std::vector<Case> cases() {
  const Vec3 centre{32.5f, 32.5f, 32.5f};
  const Value none = Value::vector3s(std::vector<Vec3>{});
  const Value avoid_random = Value::vector3s(random_avoid(100000));
  const Value avoid_spot = Value::vector3s(std::vector<Vec3>(100000, centre));
  const Value avoid_origin_spot = Value::vector3s(std::vector<Vec3>(100000, Vec3{1.5f, 1.5f, 1.5f}));
  // 100 000 distinct positions packed around a cell corner next to the
  // centre: every test point nearby lies just out of their radius, so a
  // search that only sorts them into boxes would test them all, again and again.
  const Value avoid_cluster = Value::vector3s(cluster_avoid(100000, Vec3{32.0f, 32.0f, 32.0f}, 0.04f));
  // The same crowd under wider radii, where every point on a sphere around
  // it lies just in or just out of reach of some of its positions; a looser
  // crowd; and crowds far outside the grid whose huge radius reaches just
  // into it.
  const Value avoid_wide_cluster = Value::vector3s(cluster_avoid(100000, Vec3{32.0f, 32.0f, 32.0f}, 0.5f));
  std::vector<Vec3> split_cluster = cluster_avoid(100000, Vec3{32.0f, 32.0f, 32.0f}, 0.04f);
  // Two more positions lay the boxes' edges through the crowd.
  split_cluster.push_back({11.9f, 11.9f, 11.9f});
  split_cluster.push_back({72.0f, 72.0f, 72.0f});
  const Value avoid_split_cluster = Value::vector3s(split_cluster);
  const Value avoid_far_cluster = Value::vector3s(cluster_avoid(100000, Vec3{-20008.0f, 32.0f, 32.0f}, 0.5f));
  const Value avoid_far_cluster_1e6 =
      Value::vector3s(cluster_avoid(100000, Vec3{-1000010.0f, 32.0f, 32.0f}, 0.5f));
  std::vector<Case> out;
  const auto add = [&](Case c) { out.push_back(std::move(c)); };

  // The grid methods.
  add({"reset_empty/lava", "reset_empty", {kLava}, true});
  add({"reset_empty/int_min", "reset_empty", {Value(kIntMin)}, true});
  add({"load_blocks/checkerboard", "load_blocks", {Value::bytes(checkerboard(kLava))}, true});
  add({"load_blocks/wrong_size_4MB", "load_blocks", {Value::bytes(std::vector<std::uint8_t>(4 << 20, 7))}, true});
  add({"set_tessmark_virus/true", "set_tessmark_virus", {Value(true)}, true, {Grid::kAirFilled}});
  add({"set_block/lava_interior", "set_block", {31, 31, 31, kLava}, true});
  add({"set_block/int_limits", "set_block", {Value(kIntMax), Value(kIntMin), Value(kIntMax), Value(kIntMax)}, true});
  add({"block_at/int_limits", "block_at", {Value(kIntMin), Value(kIntMax), Value(kIntMin)}, false});
  add({"lava_count", "lava_count", {}, false});
  add({"take_dirty_regions/all_dirty", "take_dirty_regions", {}, true, {Grid::kAirFilled},});
  out.back().mutates = false;  // the first call takes all 64; the rest find none
  add({"take_dirty_regions/after_reset", "take_dirty_regions", {}, false, {Grid::kAirFilled}});

  // Generation.
  for (const std::int64_t factor : {std::int64_t{12}, std::int64_t{1000}, kIntMax}) {
    Case c{"generate_cave_map/ore_factor_" + std::to_string(factor), "generate_cave_map",
           {Value(true), Value(factor), 424242}, true, {Grid::kAirFilled}, 3};
    add(c);
  }

  // Meshes: every region of the checkerboards is as full as a region gets.
  for (const std::int64_t region : {std::int64_t{21}, std::int64_t{0}, kIntMax, kIntMin}) {
    add({"build_region_debug_mesh/region_" + std::to_string(region), "build_region_debug_mesh",
         {Value(region)}, false});
    for (const std::int64_t team : {std::int64_t{1}, kIntMin}) {
      add({"build_region_collision_mesh/region_" + std::to_string(region) + "_team_" +
               std::to_string(team),
           "build_region_collision_mesh", {Value(region), Value(team)}, false});
    }
  }
  add({"start_region_mesh_job/region_21", "start_region_mesh_job", {21, 1}, false});
  add({"start_region_mesh_job/region_int_max", "start_region_mesh_job", {Value(kIntMax), 1}, false});
  add({"take_region_mesh_job_result/empty", "take_region_mesh_job_result", {}, false, {Grid::kAirFilled}});

  // The raycast.
  struct Ray {
    std::string name;
    Vec3 origin, direction;
    double reach;
  };
  const Ray rays[] = {
      {"far_diagonal_unlimited", {-1e6f, -1e6f, -1e6f}, {1, 1, 1}, kInf},
      {"far_diagonal_1e30", {-1e6f, -1e6f, -1e6f}, {1, 1, 1}, 1e30},
      {"far_skew_unlimited", {-3e6f, -1e6f, -2e5f}, {1, 0.37f, 0.071f}, kInf},
      {"far_positive_unlimited", {1e7f, 1e7f, 1e7f}, {-1, -1, -1}, kInf},
      {"edge_of_range_unlimited", {-1e30f, 32.5f, 32.5f}, {1, 0, 0}, kInf},
      {"float_max_unlimited", {-3.4e38f, -3.4e38f, -3.4e38f}, {1, 1, 1}, kInf},
      {"far_passing_by", {-1e6f, 100.5f, 32.5f}, {1, 1e-7f, 0}, kInf},
      {"centre_unlimited", centre, {0.3f, -0.7f, 0.2f}, kInf},
      {"nan_direction", centre, {kNaNF, 1, 0}, kInf},
      {"nan_origin", {kNaNF, kNaNF, kNaNF}, {1, 1, 1}, kInf},
      {"infinite_origin", {-kInfF, 32.5f, 32.5f}, {1, 0, 0}, kInf},
      {"infinite_direction", centre, {kInfF, 1, 0}, kInf},
      {"nan_reach", centre, {1, 0, 0}, kNaN},
  };
  for (const Ray& r : rays) {
    add({"raycast/" + r.name, "raycast",
         {Value(r.origin), Value(r.direction), Value(r.reach)}, false});
  }

  // The radar.
  add({"scan_prospecting_radar/centre", "scan_prospecting_radar", {Value(centre), vec(0.3f, -0.5f, 0.8f)}, false});
  add({"scan_prospecting_radar/far_nan", "scan_prospecting_radar", {vec(-1e30f, kNaNF, kInfF), vec(kNaNF, kInfF, 0)}, false});

  // Resources.
  struct Avoid {
    std::string name;
    Value positions;
    double radius;
  };
  const Avoid avoids[] = {
      {"no_avoid", none, 0.0},
      {"spot_at_centre_r1.5", avoid_spot, 1.5},
      {"spot_near_origin_r1.5", avoid_origin_spot, 1.5},
      {"spot_at_centre_r20", avoid_spot, 20.0},
      {"cluster_at_corner_r0.8", avoid_cluster, 0.8},
      {"random_r0.3", avoid_random, 0.3},
      {"random_r1.5", avoid_random, 1.5},
      {"random_r8", avoid_random, 8.0},
      {"random_r40", avoid_random, 40.0},
      {"random_r_inf", avoid_random, kInf},
      {"cluster_r10.2", avoid_cluster, 10.2},
      {"cluster_r20.1", avoid_cluster, 20.1},
      {"wide_cluster_r10", avoid_wide_cluster, 10.0},
      {"split_cluster_r20.1", avoid_split_cluster, 20.1},
      {"far_cluster_r2e4", avoid_far_cluster, 2e4},
      {"far_cluster_r1e6", avoid_far_cluster_1e6, 1e6},
  };
  for (const Avoid& a : avoids) {
    const std::vector<Value> base{Value(centre), a.positions, Value(a.radius), Value(kInf)};
    std::vector<Value> many = base;
    many.push_back(Value(kIntMax));
    add({"find_accessible_ore_resource/" + a.name, "find_accessible_ore_resource", base});
    add({"find_accessible_precious_resource/" + a.name, "find_accessible_precious_resource", base});
    add({"find_accessible_precious_resources/" + a.name + "_limit_int_max",
         "find_accessible_precious_resources", many});
    for (std::size_t i = out.size() - 3; i < out.size(); ++i) out[i].iterations = 5;
  }

  // Bot paths.
  struct Path {
    std::string name;
    Vec3 from, to;
    std::int64_t nodes;
  };
  const Path paths[] = {
      {"corner_to_corner", {1.5f, 2.95f, 1.5f}, {62.5f, 60.95f, 62.5f}, kIntMax},
      {"across_the_floor", {2.5f, 2.95f, 2.5f}, {61.5f, 2.95f, 61.5f}, kIntMax},
      {"centre_to_far", centre, {1e30f, -1e30f, 1e30f}, kIntMax},
      {"nan_points", {kNaNF, kNaNF, kNaNF}, {kNaNF, kInfF, -kInfF}, kIntMax},
      {"unreachable_inside", {1.5f, 2.95f, 1.5f}, {61.5f, 2.95f, 61.5f}, kIntMax},
  };
  for (const Path& p : paths) {
    for (const char* method : {"find_bot_surface_path", "find_bot_mining_path"}) {
      Case c{std::string(method) + "/" + p.name, method, {Value(p.from), Value(p.to), 1, Value(p.nodes)}};
      c.grids.push_back(Grid::kFloor);
      add(c);
    }
  }

  // The tools.
  add({"use_pickaxe/centre_down", "use_pickaxe",
       {Value(centre), vec(0, -1, 0), Value(true), Value(kIntMax), Value(kIntMax), Value(kIntMin), Value(kIntMax)}, true});
  add({"use_pickaxe/far_nan", "use_pickaxe",
       {vec(-1e30f, kNaNF, kInfF), vec(kInfF, kNaNF, 1), Value(true), Value(kIntMin), Value(kIntMax), Value(kIntMax), Value(kIntMin)}, true});
  add({"use_construction_gun/centre_down", "use_construction_gun",
       {Value(centre), vec(0, -1, 0), 7, 1, Value(kIntMax), Value(kIntMax), Value(true)}, true});
  add({"use_construction_gun/far_nan", "use_construction_gun",
       {vec(kNaNF, 1e30f, -1e30f), vec(1, 1, kNaNF), Value(kIntMin), Value(kIntMax), 0, 0, Value(false)}, true});

  // Detonation: from the centre and from a corner, every radius up to the largest.
  for (const std::int64_t radius : {std::int64_t{1}, std::int64_t{8}, std::int64_t{40}, kIntMax}) {
    for (const char* where : {"centre", "corner"}) {
      const bool centred = std::string(where) == "centre";
      Case c{"detonate_at/" + std::string(where) + "_radius_" + std::to_string(radius), "detonate_at",
             {centred ? 31 : 1, centred ? 31 : 1, centred ? 31 : 1, Value(radius)}, true};
      c.iterations = 10;
      add(c);
    }
  }

  add({"do_lava_stuff", "do_lava_stuff", {}, true});
  return out;
}

// A single explosive in every grid that has none, so that detonate_at has
// something to set off.
std::function<void(Fixture&)> before_call(const Case& c, Grid grid) {
  if (c.method == "detonate_at" && grid != Grid::kExplosives) {
    return [args = c.args](Fixture& f) { f.call("set_block", {args[0], args[1], args[2], kExplosive}); };
  }
  if (c.method == "do_lava_stuff" && c.name.find("virus") != std::string::npos) {
    return [](Fixture& f) { f.call("set_tessmark_virus", {Value(true)}); };
  }
  return {};
}

void register_all() {
  std::vector<Case> all = cases();
  Case virus{"do_lava_stuff/virus", "do_lava_stuff", {}, true};
  all.push_back(virus);
  for (const Case& c : all) {
    for (const Grid grid : c.grids) {
      const std::string name = c.name + "/" + grid_name(grid);
      benchmark::RegisterBenchmark(name.c_str(),
                                   [c, grid](benchmark::State& state) {
                                     time_calls(state, grid, c.method, c.args, c.mutates,
                                                before_call(c, grid));
                                   })
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->Iterations(c.iterations);
    }
  }
  for (const Grid grid : kAllGrids) {
    for (const std::int64_t team : {std::int64_t{1}, std::int64_t{2}}) {
      const std::string name = "take_region_mesh_job_result/region_21_team_" + std::to_string(team) +
                               "/" + grid_name(grid);
      benchmark::RegisterBenchmark(name.c_str(),
                                   [grid, team](benchmark::State& state) {
                                     time_mesh_job_results(state, grid, 21, team);
                                   })
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->Iterations(10);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  register_all();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
