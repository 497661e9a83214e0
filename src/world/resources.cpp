#include "world/resources.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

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

float squared_distance(Point a, Point b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}

// The places a bot must keep away from. Positions too far from the grid to
// matter are dropped up front, and a long list is sorted into boxes at least
// one radius wide, so that a test looks only at the positions in the few
// boxes its radius reaches: a search then costs about its candidates plus
// its positions, not their product. The sort waits until plain tests have
// proved costly, which wide zones, where the first few positions settle
// nearly every test, never do.
class AvoidZones {
 public:
  // The lists live in `storage`, which keeps its memory from search to
  // search and only grows, so that no search pays for clearing it.
  struct Storage {
    std::vector<Point> near, boxed;
    std::vector<std::uint32_t> box_of_position, box_start;
  };

  AvoidZones(std::span<const Point> positions, float radius, Storage& storage) {
    const float r = radius > 0.0f ? radius : 0.0f;  // NaN counts as 0
    radius_squared_ = r * r;
    if (!(radius_squared_ > 0.0f)) return;  // nothing is strictly inside radius 0
    // Every tested point lies at least one unit inside the grid's bounding
    // box, so a position farther from the box than the radius (with room for
    // single-precision rounding) can never avoid one.
    const double reach_to_box = static_cast<double>(r) * 1.001 + 1.0;
    // In single precision: its rounding is far inside the unit of slack, and
    // a gap too large to square is far away anyway.
    const auto reach_squared = static_cast<float>(reach_to_box * reach_to_box);
    // Written without branches: whether a position is kept is as random as
    // the list, and a mispredicted branch per position costs more than the test.
    Point* const out = at_least(storage.near, positions.size());
    std::size_t kept = 0;
    for (std::size_t i = 0; i < positions.size(); ++i) {
      const Point a = positions[i];
      const float gx = gap_to_grid(a.x), gy = gap_to_grid(a.y), gz = gap_to_grid(a.z);
      // A position with a NaN coordinate fails every distance test: drop it.
      const bool is_number = (a.x == a.x) & (a.y == a.y) & (a.z == a.z);
      const bool in_reach = is_number & (gx * gx + gy * gy + gz * gz <= reach_squared);
      // Units standing together often share one position: a run of equal
      // positions keeps only its first, since the rest are kept exactly
      // when it is. Comparing bits, so -0 and 0 count as different.
      const bool repeated = i > 0 && same_bits(a, positions[i - 1]);
      out[kept] = a;
      kept += (in_reach & !repeated) ? 1 : 0;
    }
    near_ = std::span<const Point>(out, kept);
    if (near_.size() > kPlainListLength && r < kLargestBoxedRadius) {
      pending_sort_ = PendingSort{r, reach_to_box, &storage};
      plain_budget_ = near_.size() / kPlainBudgetShare;
    }
  }

  // Strictly inside the radius: a point at exactly the radius is not avoided.
  bool avoids(Point p) {
    if (box_start_.empty()) {
      if (!pending_sort_) return any_within(near_, p);
      // The boxes wait until plain tests have looked at a share of the list:
      // when the zones are wide, nearly every point lies in the first few
      // positions' zones, and sorting would cost more than all the tests.
      const std::span<const Point> affordable = near_.first(std::min(plain_budget_, near_.size()));
      const std::size_t looked = positions_before_one_within(affordable, p);
      if (looked < affordable.size()) {
        plain_budget_ -= looked + 1;
        return true;
      }
      const PendingSort sort = *pending_sort_;
      pending_sort_.reset();
      sort_into_boxes(sort.radius, sort.reach_to_box, *sort.storage);
    }
    const std::array<float, 3> at{p.x, p.y, p.z};
    std::array<int, 3> lo{}, hi{};
    for (std::size_t a = 0; a < 3; ++a) {
      lo[a] = box_of(a, at[a] - reach_);
      hi[a] = box_of(a, at[a] + reach_);
    }
    // With many boxes in reach, the point's own box first: with a large
    // radius a position there is most likely close enough.
    const int spread = (hi[0] - lo[0] + 1) * (hi[1] - lo[1] + 1) * (hi[2] - lo[2] + 1);
    const int own = spread > 8 ? box_index(p) : -1;
    if (own >= 0 && any_within(box(own), p)) return true;
    for (int z = lo[2]; z <= hi[2]; ++z) {
      for (int y = lo[1]; y <= hi[1]; ++y) {
        const int row = boxes_[0] * (y + boxes_[1] * z);
        if (own < 0) {
          // Boxes along x are stored one after another: one run of positions.
          const std::uint32_t first = box_start_[static_cast<std::size_t>(row + lo[0])];
          const std::uint32_t last = box_start_[static_cast<std::size_t>(row + hi[0] + 1)];
          if (any_within(boxed_.subspan(first, last - first), p)) return true;
          continue;
        }
        for (int x = lo[0]; x <= hi[0]; ++x) {
          if (row + x != own && any_within(box(row + x), p)) return true;
        }
      }
    }
    return false;
  }

 private:
  // Shorter lists are tested position by position.
  static constexpr std::size_t kPlainListLength = 16;
  // Beyond this radius every box would hold the whole list.
  static constexpr float kLargestBoxedRadius = 1e4f;
  // Plain tests may look at this share of a long list (in all) before it is
  // sorted into boxes: a sort costs about three times a look at every
  // position, and a far smaller share keeps what a list that must be
  // sorted anyway pays for trying small.
  static constexpr std::size_t kPlainBudgetShare = 8;
  // At most this many boxes along an axis.
  static constexpr double kMostBoxes = 40.0;

  static bool same_bits(Point a, Point b) {
    return ((std::bit_cast<std::uint32_t>(a.x) ^ std::bit_cast<std::uint32_t>(b.x)) |
            (std::bit_cast<std::uint32_t>(a.y) ^ std::bit_cast<std::uint32_t>(b.y)) |
            (std::bit_cast<std::uint32_t>(a.z) ^ std::bit_cast<std::uint32_t>(b.z))) == 0;
  }

  // How far v lies outside 0..64 (meaningless for NaN, which the caller
  // drops). Negative distances are cleared by their sign bit: compilers
  // turn a comparison here into a branch, which is mispredicted as often as
  // positions fall outside and cost most of the filtering.
  static float gap_to_grid(float v) {
    constexpr float kHalf = static_cast<float>(kGridSize) / 2.0f;
    const auto bits = std::bit_cast<std::uint32_t>(std::fabs(v - kHalf) - kHalf);
    const auto negative = static_cast<std::uint32_t>(static_cast<std::int32_t>(bits) >> 31);
    return std::bit_cast<float>(bits & ~negative);
  }

  std::span<const Point> box(int index) const {
    const std::uint32_t first = box_start_[static_cast<std::size_t>(index)];
    const std::uint32_t last = box_start_[static_cast<std::size_t>(index) + 1];
    return boxed_.subspan(first, last - first);
  }

  bool any_within(std::span<const Point> list, Point p) const {
    return positions_before_one_within(list, p) < list.size();
  }

  // How many positions of the list come before the first whose zone holds
  // p; the list's length when none does.
  std::size_t positions_before_one_within(std::span<const Point> list, Point p) const {
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (radius_squared_ > squared_distance(p, list[i])) return i;
    }
    return list.size();
  }

  // The box along axis a holding coordinate v, clamped to the boxes there
  // are. Positions and test ranges go through this one rule, so a position
  // within a range always lies in one of the range's boxes.
  int box_of(std::size_t a, float v) const {
    const float b = (v - low_[a]) * per_box_;
    return b >= 0.0f ? static_cast<int>(std::min(b, last_box_[a])) : 0;  // NaN too
  }

  template <typename T>
  static T* at_least(std::vector<T>& v, std::size_t n) {
    if (v.size() < n) v.resize(n);
    return v.data();
  }

  // A counting sort of the positions into boxes that cover every position
  // that can reach the grid, x fastest. The boxes are at least one radius
  // wide, so that a test looks at most three boxes along each axis, and
  // there are not many more boxes than positions, since every box costs
  // its share of the sort.
  void sort_into_boxes(float r, double reach_to_box, Storage& storage) {
    const double low = -reach_to_box, span = kGridSize + 2.0 * reach_to_box;
    const double most_boxes = std::clamp(std::cbrt(static_cast<double>(near_.size()) / 2.0), 1.0, kMostBoxes);
    const double per_box = 1.0 / std::max(static_cast<double>(r), span / most_boxes);
    per_box_ = static_cast<float>(per_box);
    const int boxes = static_cast<int>(span * per_box) + 1;
    for (std::size_t a = 0; a < 3; ++a) {
      low_[a] = static_cast<float>(low);
      boxes_[a] = boxes;
      last_box_[a] = static_cast<float>(boxes - 1);
    }
    // A position strictly inside the radius differs from the point by less
    // than this on every axis, with room for the rounding of the distance
    // test and of the box arithmetic.
    reach_ = r * 1.0001f + 0.01f;

    // Count into each box's entry, sum up to where each box ends, then
    // place the positions from the back, each box's end moving to its start.
    const std::size_t n = near_.size();
    const auto box_count = static_cast<std::size_t>(boxes * boxes * boxes);
    std::uint32_t* const start = at_least(storage.box_start, box_count + 1);
    std::fill_n(start, box_count, 0u);
    start[box_count] = static_cast<std::uint32_t>(n);
    std::uint32_t* const box_of_position = at_least(storage.box_of_position, n);
    for (std::size_t i = 0; i < n; ++i) {
      const auto index = static_cast<std::uint32_t>(box_index(near_[i]));
      box_of_position[i] = index;
      ++start[index];
    }
    for (std::size_t b = 1; b < box_count; ++b) start[b] += start[b - 1];
    Point* const boxed = at_least(storage.boxed, n);
    for (std::size_t i = n; i-- > 0;) boxed[--start[box_of_position[i]]] = near_[i];
    box_start_ = std::span<const std::uint32_t>(start, box_count + 1);
    boxed_ = std::span<const Point>(boxed, n);
  }

  int box_index(Point p) const {
    return box_of(0, p.x) + boxes_[0] * (box_of(1, p.y) + boxes_[1] * box_of(2, p.z));
  }

  // What sorting a long list into boxes needs, until it is done: on the
  // first test that finds the plain list too costly.
  struct PendingSort {
    float radius;
    double reach_to_box;
    Storage* storage;
  };

  float radius_squared_ = 0.0f;
  std::span<const Point> near_;
  std::optional<PendingSort> pending_sort_;
  std::size_t plain_budget_ = 0;
  // The boxes, when the list is long: the positions grouped by box, and
  // where each box's group starts (one more entry than there are boxes;
  // empty when the list is tested position by position).
  std::span<const Point> boxed_;
  std::span<const std::uint32_t> box_start_;
  std::array<float, 3> low_{};
  std::array<int, 3> boxes_{};
  std::array<float, 3> last_box_{};
  float per_box_ = 1.0f;
  float reach_ = 0.0f;
};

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
            air_bits(world.blocks.data() + cell_index(0, y, z));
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
  static_assert(kGridSize == 64, "one row of cells is one 64-bit mask");
  static_assert(std::endian::native == std::endian::little, "bytes load into masks in x order");

  // Eight cells at a time: the classic zero-byte test leaves 0x80 in every
  // air byte, and one multiply gathers those eight bits.
  static std::uint64_t air_bits(const BlockId* row) {
    static_assert(id(Block::Air) == 0, "the zero-byte test finds air");
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    std::uint64_t bits = 0;
    for (int word = 0; word < kGridSize / 8; ++word) {
      std::uint64_t v;
      std::memcpy(&v, row + 8 * word, 8);
      const std::uint64_t zero_bytes = ~(((v & kLow7) + kLow7) | v | kLow7);
      bits |= (((zero_bytes >> 7) * 0x0102040810204080ull) >> 56) << (8 * word);
    }
    return bits;
  }

  // Turns the layer's rows along x (indexed by z) into rows along z (indexed
  // by x): a 64 x 64 bit matrix transpose by swapping ever smaller blocks.
  void transpose_layer(int y) {
    std::array<std::uint64_t, 64> m;
    for (int z = 0; z < 64; ++z) m[static_cast<std::size_t>(z)] = along_x(y, z);
    std::uint64_t keep = 0x00000000FFFFFFFFull;
    for (int j = 32; j != 0; j >>= 1, keep ^= keep << j) {
      for (int k = 0; k < 64; k = ((k | j) + 1) & ~j) {
        auto& lo = m[static_cast<std::size_t>(k)];
        auto& hi = m[static_cast<std::size_t>(k | j)];
        const std::uint64_t t = ((lo >> j) ^ hi) & keep;
        lo ^= t << j;
        hi ^= t;
      }
    }
    for (int x = 0; x < 64; ++x) {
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
  thread_local std::vector<int> rows;  // start index of every row that may hold one
  rows.clear();
  for (int z = 1; z <= kGridSize - 2; ++z) {
    for (int y = 2; y <= kGridSize - 3; ++y) {
      const BlockId* row = world.blocks.data() + cell_index(0, y, z);
      std::uint8_t row_has_any = 0;
      for (int x = 0; x < kGridSize; ++x) {
        row_has_any |=
            static_cast<std::uint8_t>(static_cast<BlockId>(row[x] - first_id) <= id_span);
      }
      if (row_has_any != 0) rows.push_back(cell_index(0, y, z));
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
  for (const int start : rows) {
    const Cell at = cell_at_index(start);
    const BlockId* row = world.blocks.data() + start;
    for (int x = 1; x <= kGridSize - 2; ++x) {
      if (!wanted[row[x]]) continue;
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
