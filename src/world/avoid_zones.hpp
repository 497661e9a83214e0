#pragma once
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

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "world/bot_placement.hpp"
#include "world/grid.hpp"

namespace tessmark {

// The distance test of the zones, squared: single precision, in this order.
inline float squared_distance(Point a, Point b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}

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

  AvoidZones(std::span<const Point> positions, float radius, Storage& storage);

  // Strictly inside the radius: a point at exactly the radius is not avoided.
  bool avoids(Point p);

 private:
  std::span<const Point> box(int index) const;

  // The trees' bounds are tested in double precision with a margin far
  // above the rounding of the single-precision distance test, which needs a
  // normal square: a smaller radius only ever catches a position that
  // coincides with the point, and its boxes are tested position by position.
  bool trees_allowed() const;

  // A crowded box is tested position by position until that has cost as
  // much as building its tree's first bounds: where zones overlap, as under
  // a wide radius over a spread-out list, a test mostly ends at one of the
  // first positions, and a tree would cost more than it saves. A box of a
  // thousand positions or more gets its tree at once.
  bool box_avoids(int index, Point p);

  // Whether a position of the node lies strictly within the radius of p,
  // settled by its bounds where they allow it.
  bool node_avoids(std::uint32_t index, Point p);

  // A node with its tight bounds.
  std::uint32_t add_node(std::uint32_t first, std::uint32_t last);

  // Splits a node at the middle of its bounds along every axis with room,
  // into up to eight children; false when it stays a list of positions.
  bool split(std::uint32_t index);

  bool any_within(std::span<const Point> list, Point p) const;

  // How many positions of the list come before the first whose zone holds
  // p; the list's length when none does.
  std::size_t positions_before_one_within(std::span<const Point> list, Point p) const;

  // The box along axis a holding coordinate v, clamped to the boxes there
  // are. Positions and test ranges go through this one rule, so a position
  // within a range always lies in one of the range's boxes.
  int box_of(std::size_t a, float v) const;

  // A counting sort of the positions into boxes laid from the corner of
  // their bounds, x fastest. The boxes are at least one radius wide, so
  // that a test looks at most three boxes along each axis, and there are
  // not many more boxes than positions, since every box costs its share of
  // the sort. A crowd smaller than a box fills just one, and is not sorted.
  void sort_into_boxes(float r);

  int box_index(Point p) const;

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

}  // namespace tessmark
