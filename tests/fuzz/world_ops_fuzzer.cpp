// Fuzzes the model: the input decodes into a sequence of world operations
// with arbitrary arguments. After every operation the world's invariants are
// checked, and where the tests keep a plain version of an operation (the
// raycast, the lava step, detonation, meshing, the resource search) the fast
// result must equal it.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "fuzz_input.hpp"
#include "plain_versions.hpp"
#include "world/bot_paths.hpp"
#include "world/catalogue.hpp"
#include "world/detonation.hpp"
#include "world/grid.hpp"
#include "world/lava.hpp"
#include "world/meshing.hpp"
#include "world/radar.hpp"
#include "world/raycast.hpp"
#include "world/resources.hpp"
#include "world/tools.hpp"

namespace tessmark::fuzz {
namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "world invariant broken: %s\n", what);
  std::abort();
}

void check(bool ok, const char* what) {
  if (!ok) fail(what);
}

using Flags = std::array<std::uint8_t, kRegionCount>;

// The number of cells holding `block`, eight cells per step: the whole-grid
// counts run after many operations, and a byte-wise count under
// AddressSanitizer cost a tenth of the fuzzer's time.
std::size_t count_cells(const std::vector<BlockId>& blocks, BlockId block) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u, kLow7 = 0x7F7F7F7F7F7F7F7Fu;
  std::size_t n = 0;
  for (std::size_t i = 0; i + 8 <= blocks.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, blocks.data() + i, 8);
    const std::uint64_t x = w ^ (kOnes * block);  // zero bytes where the cell is `block`
    const std::uint64_t nonzero = ((x & kLow7) + kLow7) | x;
    n += 8 - static_cast<std::size_t>(std::popcount(nonzero & ~kLow7));
  }
  return n;
}

// Marks the region of a cell, if the cell lies in the grid.
void mark(Flags& flags, int x, int y, int z) {
  if (in_grid(x, y, z)) flags[static_cast<std::size_t>(region_of(x, y, z))] = 1;
}

// The regions the changes in the eight cells from `index` (a multiple of 8,
// so one piece of one row of one region) must mark: each changed cell marks
// its own region and those of its six face neighbours. Across y and z the
// neighbours of all eight lie in the same regions; across x only the first
// and last cell can reach another region.
void add_required_regions(int index, std::uint64_t changed_bytes, Flags& flags) {
  const Cell c = cell_at_index(index);
  mark(flags, c.x, c.y, c.z);
  mark(flags, c.x, c.y - 1, c.z);
  mark(flags, c.x, c.y + 1, c.z);
  mark(flags, c.x, c.y, c.z - 1);
  mark(flags, c.x, c.y, c.z + 1);
  if ((changed_bytes & 0xFF) != 0) mark(flags, c.x - 1, c.y, c.z);
  if ((changed_bytes >> 56) != 0) mark(flags, c.x + 8, c.y, c.z);
}

// How an operation may change the world.
enum class Effect {
  kNone,       // reads only
  kCells,      // interior cells through the cell-write rule
  kBulk,       // any cell, counter restated (load_blocks, reset_empty)
};

// The world under test and what it looked like after the last operation.
struct Harness {
  World world;
  std::vector<BlockId> before = world.blocks;
  Flags flags_before = world.dirty_regions;
  std::array<std::uint64_t, kRegionCount> writes_before = world.region_writes;
  std::uint64_t lava_cells = 0;
  std::vector<int> changed;  // cell indices changed by the last operation

  // A new world, reusing the memory of the last one.
  void start(std::uint8_t rules) {
    world.blocks.assign(kCellCount, id(Block::Air));
    world.dirty_regions.fill(1);
    world.lava_count = 0;
    world.tessmark_virus = false;
    // The lava rules are fixed for a world's life; vary them between worlds.
    world.lava_ignites_fuel = (rules & 1) == 0;
    world.plug_converts_lava = (rules & 2) == 0;
    world.lava_spreads_on_lava = (rules & 4) != 0;
    before.assign(world.blocks.begin(), world.blocks.end());
    flags_before = world.dirty_regions;
    writes_before = world.region_writes;
    lava_cells = 0;
  }

  // Checks the invariants after an operation and takes the new state as the
  // starting point of the next one.
  void settle(Effect effect) {
    changed.clear();
    Flags required{};
    bool any_change = false;
    if (std::memcmp(world.blocks.data(), before.data(), before.size()) != 0) {
      any_change = true;
      constexpr std::size_t kWord = sizeof(std::uint64_t);
      static_assert(std::endian::native == std::endian::little, "byte k of a word is cell k");
      for (std::size_t i = 0; i < before.size(); i += kWord) {
        std::uint64_t a, b;
        std::memcpy(&a, world.blocks.data() + i, kWord);
        std::memcpy(&b, before.data() + i, kWord);
        if (a == b) continue;
        add_required_regions(static_cast<int>(i), a ^ b, required);
        // Earlier copies of the world catch up by the write counts.
        const Cell c = cell_at_index(static_cast<int>(i));  // eight cells of one region's row
        const auto region = static_cast<std::size_t>(region_of(c.x, c.y, c.z));
        check(world.region_writes[region] != writes_before[region],
              "a region whose cells changed counts a write");
        if (effect == Effect::kBulk) continue;
        for (std::size_t k = i; k < i + kWord; ++k) {
          const BlockId was = before[k], now = world.blocks[k];
          if (was == now) continue;
          changed.push_back(static_cast<int>(k));
          lava_cells += (now == id(Block::Lava) ? 1 : 0);
          lava_cells -= (was == id(Block::Lava) ? 1 : 0);
        }
      }
      before = world.blocks;
    }
    check(world.lava_count == lava_cells, "the lava counter equals the number of Lava cells");
    if (effect == Effect::kBulk) {
      for (std::size_t r = 0; r < kRegionCount; ++r)
        check(world.region_writes[r] != writes_before[r], "a bulk operation counts a write everywhere");
    }
    writes_before = world.region_writes;
    if (effect == Effect::kNone) {
      check(!any_change, "a read-only operation changed no cell");
      check(world.dirty_regions == flags_before, "a read-only operation marked no region");
      return;
    }
    if (effect == Effect::kCells) {
      for (const int index : changed)
        check(is_interior(cell_at_index(index)), "border cells change through bulk operations only");
    }
    // A change marks exactly its own region and the face-adjacent ones the
    // rule names; nothing else is marked, and no mark is taken away.
    for (std::size_t r = 0; r < kRegionCount; ++r) {
      const std::uint8_t want = flags_before[r] | required[r];
      check(world.dirty_regions[r] == want, "changed cells mark exactly their regions dirty");
    }
    flags_before = world.dirty_regions;
  }

  // After a bulk operation the counter is restated from the whole grid.
  void recount() {
    lava_cells = count_cells(world.blocks, id(Block::Lava));
  }
};

Vec3 any_vec3(FuzzInput& in) { return {in.any_float(), in.any_float(), in.any_float()}; }
Point any_point(FuzzInput& in) { return {in.any_float(), in.any_float(), in.any_float()}; }

// A whole grid described in a few bytes: a palette of blocks laid out by a
// hash of coarse cells, so that the fuzzer can reach caves, pools, slabs and
// clusters of explosives without spelling out 262 144 bytes.
std::vector<BlockId> patterned_grid(FuzzInput& in) {
  BlockId palette[8];
  const unsigned colours = 1 + in.below(8);
  for (unsigned i = 0; i < colours; ++i) palette[i] = in.block();
  const unsigned sx = 1 + in.below(8), sy = 1 + in.below(8), sz = 1 + in.below(8);
  const std::uint32_t seed = in.byte();
  const bool solid_border = in.flag();
  std::vector<BlockId> grid(kCellCount);
  for (int z = 0; z < kGridSize; ++z)
    for (int y = 0; y < kGridSize; ++y)
      for (int x = 0; x < kGridSize; ++x) {
        std::uint32_t h = (static_cast<unsigned>(x) / sx) * 73856093u ^
                          (static_cast<unsigned>(y) / sy) * 19349663u ^
                          (static_cast<unsigned>(z) / sz) * 83492791u ^ seed * 2654435761u;
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        h ^= h >> 15;
        BlockId b = palette[h % colours];
        if (solid_border && !is_interior(x, y, z)) b = id(Block::Bedrock);
        grid[static_cast<std::size_t>(cell_index(x, y, z))] = b;
      }
  return grid;
}

void check_mesh(const DebugMeshData& mesh) {
  const std::size_t n = mesh.vertices.size();
  check(mesh.normals.size() == n && mesh.uvs.size() == n && mesh.colors.size() == n &&
            mesh.shade_colors.size() == n && mesh.texture_ids.size() == n,
        "mesh arrays have one entry per vertex");
  check(n % 4 == 0 && mesh.indices.size() == n / 4 * 6, "six indices per quad");
  for (const std::int32_t i : mesh.indices)
    check(i >= 0 && static_cast<std::size_t>(i) < n, "every index names a vertex");
  for (const MeshVec3& v : mesh.vertices)
    check(v.x >= 0 && v.x <= 64 && v.y >= 0 && v.y <= 64 && v.z >= 0 && v.z <= 64,
          "vertices lie on the grid");
}

void check_raycast_hit(const World& world, const std::optional<RaycastHit>& hit) {
  if (!hit) return;
  check(is_interior(hit->cell) && is_solid(world.at(cell_index(hit->cell))),
        "a raycast hits a solid interior cell");
  if (!hit->previous) return;
  const Cell p = *hit->previous;
  check(is_interior(p) && is_empty(world.at(cell_index(p))), "the place cell is empty and interior");
  const int apart = std::abs(p.x - hit->cell.x) + std::abs(p.y - hit->cell.y) + std::abs(p.z - hit->cell.z);
  check(apart == 1, "the place cell shares a face with the hit");
}

// The plain walk ends only for finite reaches, finite directions and origins
// whose crossings grow; compare there.
bool literal_walk_ends(Vec3 origin, Vec3 direction, float max_distance) {
  const auto near = [](float v) { return std::fabs(v) <= 256.0f; };
  const float len2 = direction.x * direction.x + direction.y * direction.y + direction.z * direction.z;
  return near(origin.x) && near(origin.y) && near(origin.z) && std::isfinite(len2) &&
         !std::isnan(max_distance) && max_distance <= 512.0f;
}

void raycast_op(Harness& h, FuzzInput& in) {
  const Vec3 origin = any_vec3(in), direction = any_vec3(in);
  const float reach = in.any_float();
  const std::optional<RaycastHit> got = raycast(h.world, origin, direction, reach);
  check_raycast_hit(h.world, got);
  if (literal_walk_ends(origin, direction, reach)) {
    const std::optional<RaycastHit> want = plain::raycast(h.world, origin, direction, reach);
    check(got.has_value() == want.has_value(), "raycast finds what the plain walk finds");
    if (got) {
      check(got->cell == want->cell && got->previous == want->previous,
            "raycast hits the cell the plain walk hits");
    }
  }
  h.settle(Effect::kNone);
}

void tool_op(Harness& h, FuzzInput& in, bool pickaxe) {
  const Vec3 origin = any_vec3(in), direction = any_vec3(in);
  const auto amount = [&] { return static_cast<std::uint32_t>(std::max(in.any_int(), 0)); };
  const ToolResult r =
      pickaxe ? use_pickaxe(h.world, origin, direction, in.flag(), amount(), amount(), amount(), amount())
              : use_construction_gun(h.world, origin, direction, in.block(), in.any_int(), amount(),
                                     amount(), in.flag());
  h.settle(Effect::kCells);
  check(h.changed.size() <= 1, "a tool changes at most one cell");
  if (!h.changed.empty()) {
    const Cell c = cell_at_index(h.changed[0]);
    check(r.changed, "a tool that changed a cell says so");
    check(pickaxe ? r.hit == c : r.place == c, "a tool changes the cell it aims at");
  }
  if (!r.hit) check(!r.changed && !r.place, "no hit, no change");
}

// Chains longer than this would overflow the stack in the plain version,
// which sets off each explosive by recursion.
constexpr long kDeepestPlainChain = 2'000;

void detonation_op(Harness& h, FuzzInput& in) {
  const std::int32_t x = in.coordinate(), y = in.coordinate(), z = in.coordinate();
  const std::int32_t radius = in.any_int();
  const auto explosives = static_cast<long long>(count_cells(h.world.blocks, id(Block::Explosive)));
  // The plain version rescans the ball for every explosive in the chain and
  // recurses once per explosive; compare only where that stays small, in
  // time and in stack depth (a grid of explosives chains them all).
  const long long r = std::clamp<long long>(radius, 0, 62);
  const long long ball = std::min<long long>((2 * r + 1) * (2 * r + 1) * (2 * r + 1), 62LL * 62 * 62);
  const bool compare = explosives * ball <= 4'000'000 && explosives <= kDeepestPlainChain;
  World plain = compare ? h.world : World{};
  const std::vector<Cell> got = detonate_at_cells(h.world, x, y, z, radius);
  if (compare) {
    const std::vector<Cell> want = plain::detonation(plain, x, y, z, radius);
    check(got == want, "detonation clears the cells the plain version clears, in its order");
    check(h.world.blocks == plain.blocks && h.world.dirty_regions == plain.dirty_regions &&
              h.world.lava_count == plain.lava_count,
          "detonation leaves the world the plain version leaves");
  }
  h.settle(Effect::kCells);
  check(got.size() == h.changed.size(), "every cleared cell is listed once");
}

void lava_op(Harness& h) {
  // The plain step visits Lava cells only: without one (the counter is
  // checked to match the grid) it changes nothing, and so must the step.
  if (h.world.lava_count == 0) {
    do_lava_stuff(h.world);
    h.settle(Effect::kNone);
    return;
  }
  World plain = h.world;
  do_lava_stuff(h.world);
  plain::lava_step(plain);
  check(h.world.blocks == plain.blocks && h.world.dirty_regions == plain.dirty_regions &&
            h.world.lava_count == plain.lava_count,
        "the lava step equals the plain step");
  h.settle(Effect::kCells);
}

void path_op(Harness& h, FuzzInput& in, bool mining) {
  const Point origin = any_point(in), destination = any_point(in);
  const std::int32_t team = in.any_int();
  const auto max_nodes = static_cast<std::uint32_t>(in.any_int());
  const std::vector<Point> path = find_bot_path(h.world, origin, destination, team, max_nodes, mining);
  h.settle(Effect::kNone);
  if (path.empty()) return;
  check(path.back() == destination, "a path ends at the destination as passed");
  std::optional<Cell> last;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const Cell c = bot_support_of_point(path[i]);
    check(c.x >= 2 && c.x <= 61 && c.z >= 2 && c.z <= 61 && c.y >= 1 && c.y <= 61,
          "path points lie in the search box");
    const bool stands = bot_path_surface_is_valid(h.world, c, team, mining) ||
                        (!mining && bot_ladder_position_is_valid(h.world, c, team));
    check(stands, "path points are places a bot may stand");
    if (i + 1 < path.size()) check(path[i] == bot_reference_point(c), "path points are cell points");
    if (last) {
      const int dx = std::abs(c.x - last->x), dy = std::abs(c.y - last->y), dz = std::abs(c.z - last->z);
      check(dx + dz <= 1 && dy <= 1 && dx + dy + dz >= 1, "path steps are single moves");
    }
    last = c;
  }
}

// Equal targets, where a NaN distance or approach coordinate (from a NaN
// origin) equals any other NaN.
bool same_targets(const std::vector<AccessibleResourceTarget>& a,
                  const std::vector<AccessibleResourceTarget>& b) {
  const auto same = [](float x, float y) { return x == y || (x != x && y != y); };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](const auto& s, const auto& t) {
    return s.resource_position == t.resource_position && s.work_position == t.work_position &&
           same(s.approach_position.x, t.approach_position.x) &&
           same(s.approach_position.y, t.approach_position.y) &&
           same(s.approach_position.z, t.approach_position.z) && s.block_type == t.block_type &&
           s.cash_value == t.cash_value && same(s.distance, t.distance);
  });
}

void resource_op(Harness& h, FuzzInput& in) {
  const Point origin = any_point(in);
  std::vector<Point> avoid(in.below(24));
  const bool one_spot = in.flag();
  for (Point& p : avoid) p = one_spot && !avoid.empty() ? avoid.front() : any_point(in);
  if (in.below(4) == 0) {
    // A crowd: up to a few hundred positions around one, spread by any
    // amount, from a few bytes. Long lists are sorted into boxes, and a
    // crowded box into a tree.
    const Point at = any_point(in);
    const float spread = in.any_float();
    std::uint32_t state = in.byte();
    const auto offset = [&state, spread] {
      state = state * 1664525u + 1013904223u;
      return (static_cast<float>(state >> 8) * 0x1p-23f - 1.0f) * spread;
    };
    for (unsigned n = in.below(400); n > 0; --n) {
      const float dx = offset(), dy = offset(), dz = offset();
      avoid.push_back({at.x + dx, at.y + dy, at.z + dz});
    }
  }
  const float radius = in.any_float(), vertical = in.any_float();
  const bool ore = in.flag();
  const std::size_t limit = in.below(4) == 0 ? static_cast<std::size_t>(std::max(in.any_int(), 0)) : 1;
  const std::vector<AccessibleResourceTarget> found =
      find_accessible_resources(h.world, origin, avoid, radius, vertical, ore, limit);
  h.settle(Effect::kNone);
  check(found.size() <= limit, "at most limit targets");
  check(same_targets(found, plain::resources(h.world, origin, avoid, radius, vertical, ore, limit)),
        "the resource search equals the plain one");
  for (const AccessibleResourceTarget& t : found) {
    const BlockId b = h.world.at(cell_index(t.resource_position));
    check(is_interior(t.resource_position) && b == t.block_type &&
              (ore ? b == id(Block::Ore) : is_precious(b)),
          "a target is a resource of the kind searched for");
    check(is_interior(t.work_position), "the work cell is interior");
  }
}

void mesh_op(Harness& h, FuzzInput& in, bool render) {
  const std::int32_t region = in.below(4) == 0 ? in.any_int() : in.in_range(0, 63);
  const std::int32_t team = in.below(2) == 0 ? in.in_range(0, 3) : in.any_int();
  const DebugMeshData mesh = render ? build_region_debug_mesh(h.world, region)
                                    : build_region_collision_mesh(h.world, region, team);
  check_mesh(mesh);
  check(mesh == plain::region_mesh(h.world.blocks, region, render, team),
        "the region mesh equals the plain one");
  h.settle(Effect::kNone);
}

void run_one(Harness& h, FuzzInput& in) {
  World& w = h.world;
  switch (in.below(20)) {
    case 0:
    case 1: {
      const int x = in.coordinate(), y = in.coordinate(), z = in.coordinate();
      const bool interior = w.set_block(x, y, z, in.block());
      check(interior == is_interior(x, y, z), "set_block accepts exactly the interior cells");
      h.settle(Effect::kCells);
      break;
    }
    case 2: {  // a small box of one block, written cell by cell
      const int x = in.coordinate(), y = in.coordinate(), z = in.coordinate();
      const int dx = static_cast<int>(in.below(6)), dy = static_cast<int>(in.below(6)),
                dz = static_cast<int>(in.below(6));
      const BlockId b = in.block();
      for (int i = 0; i <= dx; ++i)
        for (int j = 0; j <= dy; ++j)
          for (int k = 0; k <= dz; ++k)
            w.set_block(static_cast<int>(std::min<long long>(x + 0LL + i, 1 << 30)),
                        static_cast<int>(std::min<long long>(y + 0LL + j, 1 << 30)),
                        static_cast<int>(std::min<long long>(z + 0LL + k, 1 << 30)), b);
      h.settle(Effect::kCells);
      break;
    }
    case 3: {
      if (in.below(4) == 0) {
        static constexpr std::size_t kLengths[] = {0, 1, kCellCount - 1, kCellCount + 1, 4096};
        const std::vector<BlockId> wrong(kLengths[in.below(std::size(kLengths))], in.block());
        check(!w.load_blocks(wrong), "load_blocks refuses any other length");
        h.settle(Effect::kNone);
      } else {
        const std::vector<BlockId> grid = patterned_grid(in);
        check(w.load_blocks(grid), "load_blocks takes a whole grid");
        check(w.blocks == grid, "load_blocks stores the grid as given");
        h.recount();
        h.settle(Effect::kBulk);
      }
      break;
    }
    case 4: {
      w.reset_empty(in.block());
      h.recount();
      std::fill(h.flags_before.begin(), h.flags_before.end(), 1);
      h.settle(Effect::kBulk);
      break;
    }
    case 5:
      w.tessmark_virus = in.flag();
      h.settle(Effect::kNone);
      break;
    case 6:
    case 7:
      lava_op(h);
      break;
    case 8:
      tool_op(h, in, true);
      break;
    case 9:
      tool_op(h, in, false);
      break;
    case 10:
      detonation_op(h, in);
      break;
    case 11:
      raycast_op(h, in);
      break;
    case 12: {
      const RadarScanResult r = scan_prospecting_radar(w, any_vec3(in), radar_fan(any_vec3(in)),
                                                       kRadarMaxDistance, kRadarStep);
      if (r.found) {
        check(is_interior(r.position) && is_precious(w.at(cell_index(r.position))) &&
                  r.block == w.at(cell_index(r.position)),
              "the radar reports a precious block where it is");
      }
      h.settle(Effect::kNone);
      break;
    }
    case 13:
      path_op(h, in, false);
      break;
    case 14:
      path_op(h, in, true);
      break;
    case 15:
      resource_op(h, in);
      break;
    case 16:
      mesh_op(h, in, true);
      break;
    case 17:
      mesh_op(h, in, false);
      break;
    default: {
      const std::vector<std::int32_t> regions = w.take_dirty_regions();
      std::vector<std::int32_t> marked;
      for (int r = 0; r < kRegionCount; ++r)
        if (h.flags_before[static_cast<std::size_t>(r)] != 0) marked.push_back(r);
      check(regions == marked, "take_dirty_regions returns the marked regions in order");
      h.flags_before.fill(0);
      h.settle(Effect::kNone);
      break;
    }
  }
}

}  // namespace
}  // namespace tessmark::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessmark::fuzz;
  FuzzInput in(data, size);
  static Harness h;
  h.start(in.byte());
  // At least one operation, at most a few dozen.
  for (int ops = 0; ops < 48; ++ops) {
    run_one(h, in);
    if (in.empty()) break;
  }
  return 0;
}
