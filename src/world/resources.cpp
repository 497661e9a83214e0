#include "world/resources.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

#include "world/avoid_zones.hpp"
#include "world/block_masks.hpp"
#include "world/catalogue.hpp"

namespace tessmark {
namespace {

// How far beside a resource a bot looks for a standing place.
constexpr int kMaxApproachSteps = 8;
// Each cell walked through on the way in costs as much as this much distance.
constexpr float kDigStepCost = 1.5f;

struct ResourceKind {
  std::int32_t cash_value;
  // Distance counts less for more valuable blocks.
  float score_divisor;
};

std::optional<ResourceKind> resource_kind(BlockId v, bool search_ore) {
  if (search_ore) {
    if (is_ore(v)) return ResourceKind{0, 1.0f};
    return std::nullopt;
  }
  if (!is_precious(v)) return std::nullopt;
  const auto cash = static_cast<std::int32_t>(precious_cash_value(v));
  return ResourceKind{cash, static_cast<float>(cash)};
}

// Orders every float, NaNs included, so equal inputs sort the same on every run.
std::int32_t total_order_key(float f) {
  const auto bits = std::bit_cast<std::int32_t>(f);
  return bits ^ static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 31) >> 1);
}

bool cell_less(Cell a, Cell b) {
  if (a.x != b.x) return a.x < b.x;
  if (a.y != b.y) return a.y < b.y;
  return a.z < b.z;
}

constexpr Point cell_centre(int x, int y, int z) {
  return {static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, static_cast<float>(z) + 0.5f};
}

// Air cells as bit masks: one bit per x along each row of fixed y and z, and
// one bit per z along each row of fixed x and y. A standing place is two air
// cells over a floor, so the nearest one in a direction falls out of a few
// bit operations instead of a walk of up to eight cells, which matters with
// thousands of ore blocks buried in dirt.
class AirMasks {
 public:
  void build(const World& world) {
    for (int z = 0; z < kGridSize; ++z) {
      for (int y = 0; y < kGridSize; ++y) {
        along_x_[static_cast<std::size_t>(y + kGridSize * z)] =
            row_mask_of(world.blocks.data() + cell_index(0, y, z), id(Block::Air));
      }
    }
    for (int y = 0; y < kGridSize; ++y) transpose_layer(y);
  }

  // Bit x: cell (x, y, z) holds air.
  std::uint64_t along_x(int y, int z) const {
    return along_x_[static_cast<std::size_t>(y + kGridSize * z)];
  }
  // Bit z: cell (x, y, z) holds air.
  std::uint64_t along_z(int x, int y) const {
    return along_z_[static_cast<std::size_t>(x + kGridSize * y)];
  }

 private:
  // Turns the layer's rows along x (indexed by z) into rows along z (indexed by x).
  void transpose_layer(int y) {
    BitSquare m;
    for (int z = 0; z < kGridSize; ++z) m[static_cast<std::size_t>(z)] = along_x(y, z);
    transpose(m);
    for (int x = 0; x < kGridSize; ++x) {
      along_z_[static_cast<std::size_t>(x + kGridSize * y)] = m[static_cast<std::size_t>(x)];
    }
  }

  std::array<std::uint64_t, kGridSize * kGridSize> along_x_{};
  std::array<std::uint64_t, kGridSize * kGridSize> along_z_{};
};

// Reused per thread: the masks are rebuilt by every search.
AirMasks& air_masks() {
  thread_local AirMasks masks;
  return masks;
}

struct ScoredTarget {
  std::int32_t score_key;
  AccessibleResourceTarget target;
  float score;
};

// The order of the results: lower score first; resource cells are unique,
// so this order is fully determined.
bool ranks_before(const ScoredTarget& a, const ScoredTarget& b) {
  if (a.score_key != b.score_key) return a.score_key < b.score_key;
  return cell_less(a.target.resource_position, b.target.resource_position);
}

// One way in to a resource as the blocks allow it, before the avoid zones
// are asked: testing a point against them costs more than the rest of the
// scan, so they are asked last, and only for a resource that can still make
// the result.
struct Approach {
  ScoredTarget scored;
  // Walking in along (dx, dz), the columns from `outermost` down to
  // `innermost` steps out are crossed (none when coming from below).
  int dx = 0, dz = 0;
  int outermost = -1, innermost = 0;
};

class ResourceScan {
 public:
  // The scan's tests may sort the avoid list into boxes on the way.
  ResourceScan(const World& world, const AirMasks& air, Point origin, AvoidZones& avoid,
               float max_vertical_delta)
      : world_(world),
        air_(air),
        origin_(origin),
        avoid_(avoid),
        max_vertical_delta_(max_vertical_delta > 0.0f ? max_vertical_delta : 0.0f) {}

  // The best target of the resource at (x, y, z), if a bot can get at it
  // and it ranks before `bound` (when there is one).
  std::optional<ScoredTarget> best_target(int x, int y, int z, ResourceKind kind,
                                          const ScoredTarget* bound) const {
    if (bound && too_far_to_beat(x, y, z, kind, *bound)) return std::nullopt;
    std::array<Approach, 5> ways;
    std::size_t count = 0;
    constexpr int dxs[4] = {-1, 1, 0, 0};
    constexpr int dzs[4] = {0, 0, -1, 1};
    for (int d = 0; d < 4; ++d) {
      if (auto a = side_approach(x, y, z, dxs[d], dzs[d], kind)) ways[count++] = *a;
    }
    if (auto a = approach_from_below(x, y, z, kind)) ways[count++] = *a;
    // The best is the first way in this order that the avoid zones leave
    // open: lower score, then the smaller work cell, then the earlier way.
    const auto earlier = [](const Approach& a, const Approach& b) {
      if (a.scored.score_key != b.scored.score_key) return a.scored.score_key < b.scored.score_key;
      return cell_less(a.scored.target.work_position, b.scored.target.work_position);
    };
    for (std::size_t i = 1; i < count; ++i) {  // a stable insertion sort of at most five
      for (std::size_t j = i; j > 0 && earlier(ways[j], ways[j - 1]); --j) std::swap(ways[j], ways[j - 1]);
    }
    for (std::size_t i = 0; i < count; ++i) {
      const Approach& a = ways[i];
      // The rest rank no better than this one.
      if (bound && !ranks_before(a.scored, *bound)) return std::nullopt;
      if (i == 0 && avoid_.avoids(cell_centre(x, y, z))) return std::nullopt;
      if (clear_of_avoid_zones(x, y, z, a)) return a.scored;
    }
    return std::nullopt;
  }

 private:
  bool is_air(int x, int y, int z) const { return is_empty(world_.at(x, y, z)); }
  bool is_floor(int x, int y, int z) const { return is_approach_floor(world_.at(x, y, z)); }

  // Every way in to a resource stands within 8.1 cells of its centre, and
  // a score is at least the squared distance from the origin over the
  // divisor: a resource farther out than that allows cannot beat `bound`,
  // and is passed over without looking at its ways in. Worked out in double
  // precision with a margin far above the rounding of the scores; only for
  // finite scores and positive divisors.
  bool too_far_to_beat(int x, int y, int z, ResourceKind kind, const ScoredTarget& bound) const {
    if (!std::isfinite(bound.score) || !(kind.score_divisor > 0.0f)) return false;
    const double dx = x + 0.5 - static_cast<double>(origin_.x);
    const double dy = y + 0.5 - static_cast<double>(origin_.y);
    const double dz = z + 0.5 - static_cast<double>(origin_.z);
    const double reach = std::sqrt(dx * dx + dy * dy + dz * dz) - 8.1;
    if (!(reach > 0.0)) return false;  // NaN too
    const double lowest = reach * reach / static_cast<double>(kind.score_divisor);
    return lowest * (1.0 - 1e-4) > static_cast<double>(bound.score);
  }

  bool within_height(Point a) const { return std::fabs(a.y - origin_.y) <= max_vertical_delta_; }

  // Column 0 is the resource's own, whose centre is tested on its own.
  bool clear_of_avoid_zones(int x, int y, int z, const Approach& a) const {
    for (int t = a.outermost; t >= a.innermost; --t) {
      if (t != 0 && avoid_.avoids(cell_centre(x + t * a.dx, y, z + t * a.dz))) return false;
    }
    return !avoid_.avoids(a.scored.target.approach_position);
  }

  float distance_from_origin(Point a) const { return std::sqrt(squared_distance(a, origin_)); }

  // Steps to the nearest standing place in direction (dx, dz): two air cells
  // over a floor, at most eight steps out and never past the interior; 0 if
  // there is none.
  int steps_to_spot(int x, int y, int z, int dx, int dz) const {
    const bool along_x = dx != 0;
    const int from = along_x ? x : z;
    const int step = along_x ? dx : dz;
    auto row = [&](int height) {
      return along_x ? air_.along_x(height, z) : air_.along_z(x, height);
    };
    // Air at body height and above it, something under it.
    std::uint64_t spots = row(y) & row(y + 1) & ~row(y - 1);
    const int nearest = step < 0 ? std::max(1, from - kMaxApproachSteps) : from + 1;
    const int farthest = step < 0 ? from - 1 : std::min(kGridSize - 2, from + kMaxApproachSteps);
    if (nearest > farthest) return 0;
    spots &= (~0ull >> (63 - farthest)) & (~0ull << nearest);
    while (spots != 0) {
      const int at = step < 0 ? 63 - std::countl_zero(spots) : std::countr_zero(spots);
      const int wx = along_x ? at : x, wz = along_x ? z : at;
      if (is_floor(wx, y - 1, wz)) return std::abs(at - from);  // not lava
      spots &= ~(1ull << at);
    }
    return 0;
  }

  // A standing place up to eight columns out in direction (dx, dz), and the
  // first block in the way back to the resource.
  std::optional<Approach> side_approach(int x, int y, int z, int dx, int dz, ResourceKind kind) const {
    const int steps = steps_to_spot(x, y, z, dx, dz);
    if (steps == 0) return std::nullopt;

    // Walk back in: every column needs a floor, and the first solid cell at
    // body height is where the digging starts.
    std::optional<Cell> work;
    int t = steps - 1;
    for (; t >= 0; --t) {
      const int tx = x + t * dx, tz = z + t * dz;
      if (!is_floor(tx, y - 1, tz)) return std::nullopt;
      if (!is_air(tx, y, tz)) {
        work = Cell{tx, y, tz};
      } else if (!is_air(tx, y + 1, tz)) {
        work = Cell{tx, y + 1, tz};
      }
      if (work) break;
    }
    if (!work || !is_minable_work_cell(world_.at(cell_index(*work)))) return std::nullopt;

    const Point approach{static_cast<float>(x + steps * dx) + 0.5f, static_cast<float>(y) + 0.95f,
                         static_cast<float>(z + steps * dz) + 0.5f};
    if (!within_height(approach)) return std::nullopt;
    const float distance = distance_from_origin(approach);
    const float dig = static_cast<float>(steps - 1) * kDigStepCost;
    const float score = (dig * dig + distance * distance) / kind.score_divisor;
    return Approach{scored(x, y, z, *work, approach, distance, score, kind), dx, dz, steps - 1, t};
  }

  // Standing in a two-cell pocket right under the resource.
  std::optional<Approach> approach_from_below(int x, int y, int z, ResourceKind kind) const {
    if (y < 4 || !is_air(x, y - 1, z) || !is_air(x, y - 2, z) || !is_floor(x, y - 3, z)) {
      return std::nullopt;
    }
    const Point approach{static_cast<float>(x) + 0.5f, static_cast<float>(y) - 1.05f,
                         static_cast<float>(z) + 0.5f};
    if (!within_height(approach)) return std::nullopt;
    const float distance = distance_from_origin(approach);
    const float score = (distance * distance) / kind.score_divisor;
    return Approach{scored(x, y, z, Cell{x, y, z}, approach, distance, score, kind)};
  }

  ScoredTarget scored(int x, int y, int z, Cell work, Point approach, float distance, float score,
                      ResourceKind kind) const {
    return {total_order_key(score),
            {Cell{x, y, z}, work, approach, world_.at(x, y, z), kind.cash_value, distance},
            score};
  }

  const World& world_;
  const AirMasks& air_;
  Point origin_;
  AvoidZones& avoid_;
  float max_vertical_delta_;
};

}  // namespace

std::vector<AccessibleResourceTarget> find_accessible_resources(
    const World& world, Point origin, std::span<const Point> avoid_positions, float avoid_radius,
    float max_vertical_delta, bool search_ore, std::size_t limit) {
  if (limit == 0) return {};
  // Resources are rare: rows are first tested as a whole against the id
  // range of the kind searched for, which the compiler turns into a few
  // vector compares.
  std::array<bool, 256> wanted{};
  int lowest = 256, highest = -1;
  for (int v = 0; v < 256; ++v) {
    wanted[v] = resource_kind(static_cast<BlockId>(v), search_ore).has_value();
    if (wanted[v]) lowest = std::min(lowest, v), highest = std::max(highest, v);
  }
  if (highest < 0) return {};
  const auto first_id = static_cast<BlockId>(lowest);
  const auto id_span = static_cast<BlockId>(highest - lowest);
  // Every row that holds one: its start index, and a bit for each x where
  // one lies, so that the scan below goes straight from one to the next.
  struct ResourceRow {
    int start;
    std::uint64_t at;
  };
  thread_local std::vector<ResourceRow> rows;
  rows.clear();
  for (int z = 1; z <= kGridSize - 2; ++z) {
    for (int y = 2; y <= kGridSize - 3; ++y) {
      const BlockId* row = world.blocks.data() + cell_index(0, y, z);
      std::uint8_t row_has_any = 0;
      for (int x = 0; x < kGridSize; ++x) {
        row_has_any |=
            static_cast<std::uint8_t>(static_cast<BlockId>(row[x] - first_id) <= id_span);
      }
      if (row_has_any == 0) continue;
      std::uint64_t at = 0;
      for (int x = 1; x <= kGridSize - 2; ++x) {
        at |= static_cast<std::uint64_t>(wanted[row[x]]) << x;
      }
      rows.push_back({cell_index(0, y, z), at});
    }
  }
  // A world without the resource costs nothing more, however long the avoid list.
  if (rows.empty()) return {};

  thread_local AvoidZones::Storage avoid_storage;  // keeps its memory from call to call
  AvoidZones avoid(avoid_positions, avoid_radius, avoid_storage);
  AirMasks& air = air_masks();
  air.build(world);
  const ResourceScan scan(world, air, origin, avoid, max_vertical_delta);

  // The scan visits every resource exactly once, so the best target of each
  // is settled before the next resource is looked at. When one target is
  // wanted, only a resource that ranks before the best so far is kept.
  thread_local std::vector<ScoredTarget> found;  // keeps its capacity from call to call
  found.clear();
  for (const ResourceRow& r : rows) {
    const Cell at = cell_at_index(r.start);
    const BlockId* row = world.blocks.data() + r.start;
    for (std::uint64_t left = r.at; left != 0; left &= left - 1) {
      const int x = std::countr_zero(left);
      const ScoredTarget* bound = limit == 1 && !found.empty() ? &found.back() : nullptr;
      if (auto best = scan.best_target(x, at.y, at.z, *resource_kind(row[x], search_ore), bound)) {
        found.push_back(*best);
      }
    }
  }

  const std::size_t kept = std::min(limit, found.size());
  std::partial_sort(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(kept), found.end(),
                    ranks_before);
  std::vector<AccessibleResourceTarget> targets;
  targets.reserve(kept);
  for (std::size_t i = 0; i < kept; ++i) targets.push_back(found[i].target);
  return targets;
}

}  // namespace tessmark
