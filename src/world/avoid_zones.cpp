#include "world/avoid_zones.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace tessmark {
namespace {

// Shorter lists are tested position by position.
constexpr std::size_t kPlainListLength = 16;
// A box with more positions than this may get a tree; a node with no
// more is tested position by position.
constexpr std::size_t kLeafLength = 16;
// The trees may move each position this many times (in all) as they are
// split. Sensible crowds need a few moves; the limit keeps inputs built to
// split one node after another from costing more than their tests.
constexpr std::size_t kSplitBudgetShare = 4;
// A box this crowded gets its tree at once: one test that finds none of
// its positions within reach costs more than the tree's first bounds.
constexpr std::size_t kTreeFirstLength = 1024;
constexpr std::uint32_t kNoTree = 0xFFFFFFFFu;
// Plain tests may look at this share of a long list (in all) before it is
// sorted into boxes: a sort costs about three times a look at every
// position, and a far smaller share keeps what a list that must be
// sorted anyway pays for trying small.
constexpr std::size_t kPlainBudgetShare = 8;
// At most this many boxes along an axis.
constexpr double kMostBoxes = 40.0;

// Four positions are twelve coordinates: three vectors of four, whose
// slots hold x y z x, y z x y and z x y z.
using Lanes = float __attribute__((vector_size(16)));
static_assert(sizeof(Point) == 3 * sizeof(float) && sizeof(Lanes) == 4 * sizeof(float));

// The k-th vector of the four positions from `first` on.
Lanes slots(std::span<const Point> positions, std::size_t first, std::size_t k) {
  Lanes v;
  std::memcpy(&v, reinterpret_cast<const char*>(positions.data() + first) + sizeof v * k, sizeof v);
  return v;
}

bool same_bits(Point a, Point b) {
  return ((std::bit_cast<std::uint32_t>(a.x) ^ std::bit_cast<std::uint32_t>(b.x)) |
          (std::bit_cast<std::uint32_t>(a.y) ^ std::bit_cast<std::uint32_t>(b.y)) |
          (std::bit_cast<std::uint32_t>(a.z) ^ std::bit_cast<std::uint32_t>(b.z))) == 0;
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
std::size_t keep_in_reach(std::span<const Point> positions, float low, float high, Point* out) {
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


struct Bounds {
  std::array<float, 3> lo, hi;
};

float coordinate(Point p, std::size_t axis) {
  return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

// The tight bounds of a list of at least one position.
Bounds bounds_of(std::span<const Point> positions) {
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


template <typename T>
T* at_least(std::vector<T>& v, std::size_t n) {
  if (v.size() < n) v.resize(n);
  return v.data();
}

}  // namespace

AvoidZones::AvoidZones(std::span<const Point> positions, float radius, Storage& storage)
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
bool AvoidZones::avoids(Point p) {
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

std::span<const Point> AvoidZones::box(int index) const {
  const std::uint32_t first = box_start_[static_cast<std::size_t>(index)];
  const std::uint32_t last = box_start_[static_cast<std::size_t>(index) + 1];
  return boxed_.subspan(first, last - first);
}

// The trees' bounds are tested in double precision with a margin far
// above the rounding of the single-precision distance test, which needs a
// normal square: a smaller radius only ever catches a position that
// coincides with the point, and its boxes are tested position by position.
bool AvoidZones::trees_allowed() const { return radius_squared_ >= std::numeric_limits<float>::min(); }

// A crowded box is tested position by position until that has cost as
// much as building its tree's first bounds: where zones overlap, as under
// a wide radius over a spread-out list, a test mostly ends at one of the
// first positions, and a tree would cost more than it saves. A box of a
// thousand positions or more gets its tree at once.
bool AvoidZones::box_avoids(int index, Point p) {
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
bool AvoidZones::node_avoids(std::uint32_t index, Point p) {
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
std::uint32_t AvoidZones::add_node(std::uint32_t first, std::uint32_t last) {
  const Bounds b = bounds_of(std::span<const Point>(boxed_data_ + first, last - first));
  const Node node{b.lo, b.hi, first, last, 0, 0};
  storage_.nodes.push_back(node);
  return static_cast<std::uint32_t>(storage_.nodes.size() - 1);
}

// Splits a node at the middle of its bounds along every axis with room,
// into up to eight children; false when it stays a list of positions.
bool AvoidZones::split(std::uint32_t index) {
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

bool AvoidZones::any_within(std::span<const Point> list, Point p) const {
  return positions_before_one_within(list, p) < list.size();
}

// How many positions of the list come before the first whose zone holds
// p; the list's length when none does.
std::size_t AvoidZones::positions_before_one_within(std::span<const Point> list, Point p) const {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (radius_squared_ > squared_distance(p, list[i])) return i;
  }
  return list.size();
}

// The box along axis a holding coordinate v, clamped to the boxes there
// are. Positions and test ranges go through this one rule, so a position
// within a range always lies in one of the range's boxes.
int AvoidZones::box_of(std::size_t a, float v) const {
  const float b = (v - low_[a]) * per_box_;
  return b >= 0.0f ? static_cast<int>(std::min(b, last_box_[a])) : 0;  // NaN too
}

// A counting sort of the positions into boxes laid from the corner of
// their bounds, x fastest. The boxes are at least one radius wide, so
// that a test looks at most three boxes along each axis, and there are
// not many more boxes than positions, since every box costs its share of
// the sort. A crowd smaller than a box fills just one, and is not sorted.
void AvoidZones::sort_into_boxes(float r) {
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

int AvoidZones::box_index(Point p) const {
  return box_of(0, p.x) + boxes_[0] * (box_of(1, p.y) + boxes_[1] * box_of(2, p.z));
}

}  // namespace tessmark
