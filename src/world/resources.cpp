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
// nearly every test, never do. A box that still holds many positions (a
// crowd, or any long list under a wide radius) is searched through a tree
// of ever smaller bounds around its positions, built only as far as tests
// reach into it.
class AvoidZones {
 public:
  // Some of a box's positions, and the tight bounds around them.
  struct Node {
    std::array<float, 3> lo, hi;
    // Where they lie in the boxed list.
    std::uint32_t first, last;
    // Its first child; the others follow it.
    std::uint32_t children;
    // 0 while the node is tested position by position.
    std::uint32_t child_count;
  };

  // A crowded box: what plain tests of it have cost so far, and its tree
  // once it has one.
  struct CrowdedBox {
    std::uint32_t looked;
    std::uint32_t tree;
  };

  // The lists live in `storage`, which keeps its memory from search to
  // search and only grows, so that no search pays for clearing it.
  struct Storage {
    std::vector<Point> near, boxed, scratch;
    std::vector<std::uint8_t> octants;
    std::vector<std::uint32_t> box_of_position, box_start;
    std::vector<CrowdedBox> crowded;
    std::vector<Node> nodes;
  };

  AvoidZones(std::span<const Point> positions, float radius, Storage& storage)
      : storage_(storage) {
    const float r = radius > 0.0f ? radius : 0.0f;  // NaN counts as 0
    radius_squared_ = r * r;
    if (!(radius_squared_ > 0.0f)) return;  // nothing is strictly inside radius 0
    // Every tested point lies at least one unit inside the grid's bounding
    // box, so a position farther from the box than the radius along any
    // axis (with room for single-precision rounding) can never avoid one.
    const double reach_to_box = static_cast<double>(r) * 1.001 + 1.0;
    // In single precision: its rounding is far inside the unit of slack.
    const auto low = static_cast<float>(-reach_to_box);
    const auto high = static_cast<float>(kGridSize + reach_to_box);
    Point* const out = at_least(storage.near, positions.size());
    near_ = std::span<const Point>(out, keep_in_reach(positions, low, high, out));
    // With an infinite square every position avoids every point, and the
    // first one settles each test.
    if (near_.size() > kPlainListLength && std::isfinite(radius_squared_)) {
      pending_sort_ = r;
      plain_budget_ = near_.size() / kPlainBudgetShare;
      split_budget_ = near_.size() * kSplitBudgetShare;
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
      const float radius = *pending_sort_;
      pending_sort_.reset();
      sort_into_boxes(radius);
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
    if (own >= 0 && box_avoids(own, p)) return true;
    for (int z = lo[2]; z <= hi[2]; ++z) {
      for (int y = lo[1]; y <= hi[1]; ++y) {
        const int row = boxes_[0] * (y + boxes_[1] * z);
        // Boxes along x are stored one after another: one run of
        // positions, tested as it is when it is short (the own box again,
        // at worst) and box by box otherwise.
        const std::uint32_t first = box_start_[static_cast<std::size_t>(row + lo[0])];
        const std::uint32_t last = box_start_[static_cast<std::size_t>(row + hi[0] + 1)];
        if (last - first <= kLeafLength || !trees_allowed()) {
          if (any_within(boxed_.subspan(first, last - first), p)) return true;
          continue;
        }
        for (int x = lo[0]; x <= hi[0]; ++x) {
          if (row + x != own && box_avoids(row + x, p)) return true;
        }
      }
    }
    return false;
  }

 private:
  // Shorter lists are tested position by position.
  static constexpr std::size_t kPlainListLength = 16;
  // A box with more positions than this may get a tree; a node with no
  // more is tested position by position.
  static constexpr std::size_t kLeafLength = 16;
  // The trees may move each position this many times (in all) as they are
  // split. Sensible crowds need a few moves; the limit keeps inputs built to
  // split one node after another from costing more than their tests.
  static constexpr std::size_t kSplitBudgetShare = 4;
  // A box this crowded gets its tree at once: one test that finds none of
  // its positions within reach costs more than the tree's first bounds.
  static constexpr std::size_t kTreeFirstLength = 1024;
  static constexpr std::uint32_t kNoTree = 0xFFFFFFFFu;
  // Plain tests may look at this share of a long list (in all) before it is
  // sorted into boxes: a sort costs about three times a look at every
  // position, and a far smaller share keeps what a list that must be
  // sorted anyway pays for trying small.
  static constexpr std::size_t kPlainBudgetShare = 8;
  // At most this many boxes along an axis.
  static constexpr double kMostBoxes = 40.0;

  // Four positions are twelve coordinates: three vectors of four, whose
  // slots hold x y z x, y z x y and z x y z.
  using Lanes = float __attribute__((vector_size(16)));
  static_assert(sizeof(Point) == 3 * sizeof(float) && sizeof(Lanes) == 4 * sizeof(float));

  // The k-th vector of the four positions from `first` on.
  static Lanes slots(std::span<const Point> positions, std::size_t first, std::size_t k) {
    Lanes v;
    std::memcpy(&v, reinterpret_cast<const char*>(positions.data() + first) + sizeof v * k, sizeof v);
    return v;
  }

  // Copies the positions with every coordinate within [low, high] to out,
  // and returns how many. A NaN coordinate fails every comparison, and
  // every distance test too: such a position is dropped with the far ones.
  // Units standing together often share one position: a run of equal
  // positions keeps only its first, since the rest are kept exactly when it
  // is (comparing bits, so -0 and 0 count as different). Written without
  // branches, since whether a position is kept is as random as the list,
  // and four positions at a time: their twelve coordinates are compared as
  // three vectors, and the lanes of each position gathered after.
  static std::size_t keep_in_reach(std::span<const Point> positions, float low, float high,
                                   Point* out) {
    using Flags = std::int32_t __attribute__((vector_size(16)));
    const Lanes lo{low, low, low, low}, hi{high, high, high, high};
    std::size_t kept = 0, i = 0;
    const auto keep = [&](std::size_t at, bool in_reach) {
      const bool repeated = at > 0 && same_bits(positions[at], positions[at - 1]);
      out[kept] = positions[at];
      kept += (in_reach & !repeated) ? 1 : 0;
    };
    for (; i + 4 <= positions.size(); i += 4) {
      std::array<Flags, 3> in;
      for (std::size_t k = 0; k < 3; ++k) {
        const Lanes v = slots(positions, i, k);
        in[k] = (v >= lo) & (v <= hi);
      }
      // The x, y and z of the four positions: slots 0, 3, 6, 9 and so on.
      const Flags xs = __builtin_shufflevector(__builtin_shufflevector(in[0], in[1], 0, 3, 6, 6), in[2], 0, 1, 2, 5);
      const Flags ys = __builtin_shufflevector(__builtin_shufflevector(in[0], in[1], 1, 4, 7, 7), in[2], 0, 1, 2, 6);
      const Flags zs = __builtin_shufflevector(__builtin_shufflevector(in[0], in[1], 2, 5, 5, 5), in[2], 0, 1, 4, 7);
      const Flags all = xs & ys & zs;
      for (std::size_t j = 0; j < 4; ++j) keep(i + j, all[j] != 0);
    }
    for (; i < positions.size(); ++i) {
      const Point a = positions[i];
      keep(i, (a.x >= low) & (a.x <= high) & (a.y >= low) & (a.y <= high) & (a.z >= low) & (a.z <= high));
    }
    return kept;
  }

  static bool same_bits(Point a, Point b) {
    return ((std::bit_cast<std::uint32_t>(a.x) ^ std::bit_cast<std::uint32_t>(b.x)) |
            (std::bit_cast<std::uint32_t>(a.y) ^ std::bit_cast<std::uint32_t>(b.y)) |
            (std::bit_cast<std::uint32_t>(a.z) ^ std::bit_cast<std::uint32_t>(b.z))) == 0;
  }

  std::span<const Point> box(int index) const {
    const std::uint32_t first = box_start_[static_cast<std::size_t>(index)];
    const std::uint32_t last = box_start_[static_cast<std::size_t>(index) + 1];
    return boxed_.subspan(first, last - first);
  }

  // The trees' bounds are tested in double precision with a margin far
  // above the rounding of the single-precision distance test, which needs a
  // normal square: a smaller radius only ever catches a position that
  // coincides with the point, and its boxes are tested position by position.
  bool trees_allowed() const { return radius_squared_ >= std::numeric_limits<float>::min(); }

  // A crowded box is tested position by position until that has cost as
  // much as building its tree's first bounds: where zones overlap, as under
  // a wide radius over a spread-out list, a test mostly ends at one of the
  // first positions, and a tree would cost more than it saves. A box of a
  // thousand positions or more gets its tree at once.
  bool box_avoids(int index, Point p) {
    const std::span<const Point> list = box(index);
    if (list.size() <= kLeafLength || !trees_allowed()) return any_within(list, p);
    if (crowded_.empty()) {  // the first crowded box of this search
      CrowdedBox* const boxes = at_least(storage_.crowded, box_start_.size());
      std::fill_n(boxes, box_start_.size(), CrowdedBox{0, kNoTree});
      crowded_ = std::span<CrowdedBox>(boxes, box_start_.size());
    }
    CrowdedBox& crowded = crowded_[static_cast<std::size_t>(index)];
    const auto first = box_start_[static_cast<std::size_t>(index)];
    const auto last = box_start_[static_cast<std::size_t>(index) + 1];
    if (crowded.tree == kNoTree && list.size() >= kTreeFirstLength) crowded.tree = add_node(first, last);
    if (crowded.tree != kNoTree) return node_avoids(crowded.tree, p);
    const std::size_t looked = positions_before_one_within(list, p);
    crowded.looked += static_cast<std::uint32_t>(std::min(looked + 1, list.size()));
    if (crowded.looked >= list.size()) crowded.tree = add_node(first, last);
    return looked < list.size();
  }

  // Whether a position of the node lies strictly within the radius of p,
  // settled by its bounds where they allow it.
  bool node_avoids(std::uint32_t index, Point p) {
    const std::array<double, 3> at{p.x, p.y, p.z};
    double nearest = 0.0, farthest = 0.0;
    {
      const Node& node = storage_.nodes[index];
      for (std::size_t a = 0; a < 3; ++a) {
        const double below = node.lo[a] - at[a], above = at[a] - node.hi[a];
        const double gap = std::max({below, above, 0.0});
        const double reach = std::max(std::fabs(below), std::fabs(above));
        nearest += gap * gap;
        farthest += reach * reach;
      }
    }
    // Every single-precision distance test lies within a few parts in ten
    // million of the true square.
    const double r2 = radius_squared_;
    if (nearest * (1.0 - 1e-5) >= r2) return false;
    if (farthest * (1.0 + 1e-5) < r2) return true;
    if (storage_.nodes[index].child_count == 0 && !split(index)) {
      const Node& node = storage_.nodes[index];
      return any_within(boxed_.subspan(node.first, node.last - node.first), p);
    }
    const std::uint32_t first = storage_.nodes[index].children;
    const std::uint32_t count = storage_.nodes[index].child_count;
    for (std::uint32_t c = first; c < first + count; ++c) {
      if (node_avoids(c, p)) return true;
    }
    return false;
  }

  // A node with its tight bounds.
  std::uint32_t add_node(std::uint32_t first, std::uint32_t last) {
    const Bounds b = bounds_of(std::span<const Point>(boxed_data_ + first, last - first));
    const Node node{b.lo, b.hi, first, last, 0, 0};
    storage_.nodes.push_back(node);
    return static_cast<std::uint32_t>(storage_.nodes.size() - 1);
  }

  // Splits a node at the middle of its bounds along every axis with room,
  // into up to eight children; false when it stays a list of positions.
  bool split(std::uint32_t index) {
    const Node node = storage_.nodes[index];
    const std::uint32_t count = node.last - node.first;
    if (count <= kLeafLength || count > split_budget_) return false;
    std::array<float, 3> middle{};
    bool any_room = false;
    for (std::size_t a = 0; a < 3; ++a) {
      const float lo = node.lo[a], hi = node.hi[a];
      // Positions at or past the middle go to the upper half; an axis with
      // no room keeps them all in the lower one. When the middle rounds to
      // the low bound, the high bound splits the axis instead.
      const float mid = lo + (hi - lo) * 0.5f;
      middle[a] = !(hi > lo) ? std::numeric_limits<float>::infinity() : mid > lo ? mid : hi;
      any_room = any_room || hi > lo;
    }
    if (!any_room) {
      // Every position is the same: one of them answers for all.
      storage_.nodes[index].last = node.first + 1;
      return false;
    }
    split_budget_ -= count;
    const auto octant = [&middle](Point v) {
      return static_cast<std::uint32_t>(v.x >= middle[0]) |
             static_cast<std::uint32_t>(v.y >= middle[1]) << 1 |
             static_cast<std::uint32_t>(v.z >= middle[2]) << 2;
    };
    // A counting sort into the eight children, through the scratch lists.
    Point* const positions = boxed_data_ + node.first;
    std::uint8_t* const octants = at_least(storage_.octants, count);
    std::array<std::uint32_t, 9> start{};
    for (std::uint32_t i = 0; i < count; ++i) {
      octants[i] = static_cast<std::uint8_t>(octant(positions[i]));
      ++start[octants[i] + 1u];
    }
    for (std::size_t o = 1; o < start.size(); ++o) start[o] += start[o - 1];
    Point* const scratch = at_least(storage_.scratch, count);
    std::array<std::uint32_t, 8> next{};
    std::copy_n(start.begin(), 8, next.begin());
    for (std::uint32_t i = 0; i < count; ++i) scratch[next[octants[i]]++] = positions[i];
    std::copy_n(scratch, count, positions);

    const auto children = static_cast<std::uint32_t>(storage_.nodes.size());
    for (std::size_t o = 0; o < 8; ++o) {
      if (start[o + 1] > start[o]) add_node(node.first + start[o], node.first + start[o + 1]);
    }
    Node& parent = storage_.nodes[index];
    parent.children = children;
    parent.child_count = static_cast<std::uint32_t>(storage_.nodes.size()) - children;
    return true;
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

  struct Bounds {
    std::array<float, 3> lo, hi;
  };

  // The tight bounds of a list of at least one position.
  static Bounds bounds_of(std::span<const Point> positions) {
    // Each lane keeps the bounds of one coordinate slot, and the four slots
    // of each axis are merged at the end. A plain loop does not vectorize.
    const Point p0 = positions[0];
    Lanes lo[3] = {{p0.x, p0.y, p0.z, p0.x}, {p0.y, p0.z, p0.x, p0.y}, {p0.z, p0.x, p0.y, p0.z}};
    Lanes hi[3] = {lo[0], lo[1], lo[2]};
    std::size_t i = 0;
    for (; i + 4 <= positions.size(); i += 4) {
      for (std::size_t k = 0; k < 3; ++k) {
        const Lanes v = slots(positions, i, k);
        lo[k] = v < lo[k] ? v : lo[k];
        hi[k] = hi[k] < v ? v : hi[k];
      }
    }
    Bounds b{{p0.x, p0.y, p0.z}, {p0.x, p0.y, p0.z}};
    for (std::size_t slot = 0; slot < 12; ++slot) {
      const std::size_t a = slot % 3;
      b.lo[a] = std::min(b.lo[a], lo[slot / 4][slot % 4]);
      b.hi[a] = std::max(b.hi[a], hi[slot / 4][slot % 4]);
    }
    for (; i < positions.size(); ++i) {
      for (std::size_t a = 0; a < 3; ++a) {
        b.lo[a] = std::min(b.lo[a], coordinate(positions[i], a));
        b.hi[a] = std::max(b.hi[a], coordinate(positions[i], a));
      }
    }
    return b;
  }

  static float coordinate(Point p, std::size_t axis) {
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
  }

  template <typename T>
  static T* at_least(std::vector<T>& v, std::size_t n) {
    if (v.size() < n) v.resize(n);
    return v.data();
  }

  // A counting sort of the positions into boxes laid from the corner of
  // their bounds, x fastest. The boxes are at least one radius wide, so
  // that a test looks at most three boxes along each axis, and there are
  // not many more boxes than positions, since every box costs its share of
  // the sort. A crowd smaller than a box fills just one, and is not sorted.
  void sort_into_boxes(float r) {
    Storage& storage = storage_;
    const std::size_t n = near_.size();
    const Bounds all = bounds_of(near_);
    double widest = 0.0;
    for (std::size_t a = 0; a < 3; ++a) {
      widest = std::max(widest, static_cast<double>(all.hi[a]) - static_cast<double>(all.lo[a]));
    }
    const double most_boxes = std::clamp(std::cbrt(static_cast<double>(n) / 2.0), 1.0, kMostBoxes);
    const double per_box = 1.0 / std::max(static_cast<double>(r), widest / most_boxes);
    per_box_ = static_cast<float>(per_box);
    for (std::size_t a = 0; a < 3; ++a) {
      low_[a] = all.lo[a];
      const double span = static_cast<double>(all.hi[a]) - static_cast<double>(all.lo[a]);
      boxes_[a] = static_cast<int>(span * per_box) + 1;
      last_box_[a] = static_cast<float>(boxes_[a] - 1);
    }
    // A position strictly inside the radius differs from the point by less
    // than this on every axis, with room for the rounding of the distance
    // test and of the box arithmetic.
    reach_ = r * 1.0001f + 0.01f;
    storage.nodes.clear();

    const auto box_count = static_cast<std::size_t>(boxes_[0] * boxes_[1] * boxes_[2]);
    std::uint32_t* const start = at_least(storage.box_start, box_count + 1);
    box_start_ = std::span<const std::uint32_t>(start, box_count + 1);
    start[box_count] = static_cast<std::uint32_t>(n);
    if (box_count == 1) {
      start[0] = 0;
      boxed_ = near_;
      boxed_data_ = storage.near.data();
      return;
    }
    // Count into each box's entry, sum up to where each box ends, then
    // place the positions from the back, each box's end moving to its start.
    std::fill_n(start, box_count, 0u);
    std::uint32_t* const box_of_position = at_least(storage.box_of_position, n);
    for (std::size_t i = 0; i < n; ++i) {
      const auto index = static_cast<std::uint32_t>(box_index(near_[i]));
      box_of_position[i] = index;
      ++start[index];
    }
    for (std::size_t b = 1; b < box_count; ++b) start[b] += start[b - 1];
    Point* const boxed = at_least(storage.boxed, n);
    for (std::size_t i = n; i-- > 0;) boxed[--start[box_of_position[i]]] = near_[i];
    boxed_ = std::span<const Point>(boxed, n);
    boxed_data_ = boxed;
  }

  int box_index(Point p) const {
    return box_of(0, p.x) + boxes_[0] * (box_of(1, p.y) + boxes_[1] * box_of(2, p.z));
  }

  Storage& storage_;
  float radius_squared_ = 0.0f;
  std::span<const Point> near_;
  // The radius a long list is to be sorted into boxes for, until it is: on
  // the first test that finds the plain list too costly.
  std::optional<float> pending_sort_;
  std::size_t plain_budget_ = 0;
  // The boxes, when the list is long: the positions grouped by box, and
  // where each box's group starts (one more entry than there are boxes;
  // empty when the list is tested position by position).
  std::span<const Point> boxed_;
  Point* boxed_data_ = nullptr;
  std::span<const std::uint32_t> box_start_;
  // The crowded boxes, once a test has reached one (one entry per box).
  std::span<CrowdedBox> crowded_;
  std::size_t split_budget_ = 0;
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
