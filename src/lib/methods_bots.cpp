// The bot methods: paths for walking and digging bots, and the best
// reachable ore or precious blocks as result dictionaries.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

#include "tessmark_world.hpp"
#include "world/bot_paths.hpp"
#include "world/resources.hpp"

namespace tessmark {
namespace {

Point to_point(godot::Vector3 v) { return {v.x, v.y, v.z}; }

godot::Vector3i to_vector3i(Cell c) { return {c.x, c.y, c.z}; }

// Read in place: a long avoid list is not copied for every search.
std::span<const Point> as_points(const godot::PackedVector3Array& array) {
  // Stops the build if Point and Vector3 differ in size, alignment or trivial copyability, which
  // the cast below relies on.
  static_assert(sizeof(Point) == sizeof(godot::Vector3) && alignof(Point) == alignof(godot::Vector3));
  static_assert(std::is_trivially_copyable_v<Point> && std::is_trivially_copyable_v<godot::Vector3>);
  // The view borrows the packed array's storage, so the returned span is valid only while the
  // avoid array lives unchanged, here for one search call.
  const auto view = array.view();
  return {reinterpret_cast<const Point*>(view.data()), view.size()};
}

// Converts point by point into engine vectors and then copies once into a packed array; an empty
// path gives an empty array, because from skips assign when there are no items.
godot::PackedVector3Array to_packed(const std::vector<Point>& points) {
  std::vector<godot::Vector3> vectors;
  vectors.reserve(points.size());
  for (const Point& p : points) vectors.push_back({p.x, p.y, p.z});
  return godot::PackedVector3Array::from(vectors);
}

// "found" first; a missing target has no other key.
godot::Dictionary resource_target_to_dictionary(
    const std::optional<AccessibleResourceTarget>& target) {
  godot::Dictionary d;
  // Set before the early return, so a missing target gives a dictionary whose only key is "found",
  // set to false.
  d.set("found", target.has_value());
  if (!target) return d;
  d.set("resource_position", to_vector3i(target->resource_position));
  d.set("work_position", to_vector3i(target->work_position));
  // The approach position keeps its float components and goes out as a Vector3, unlike the two
  // cell positions.
  d.set("approach_position",
        godot::Vector3{target->approach_position.x, target->approach_position.y,
                       target->approach_position.z});
  // Block type and cash value widen to 64-bit script integers, and distance widens to double.
  d.set("block_type", std::int64_t{target->block_type});
  d.set("cash_value", std::int64_t{target->cash_value});
  d.set("distance", static_cast<double>(target->distance));
  return d;
}

std::vector<AccessibleResourceTarget> find_resources(const World& world, godot::Vector3 origin,
                                                     const godot::PackedVector3Array& avoid,
                                                     float avoid_radius, float max_vertical_delta,
                                                     bool search_ore, std::size_t limit) {
  // A zero limit returns an empty list without running the search.
  if (limit == 0) return {};
  return find_accessible_resources(world, to_point(origin), as_points(avoid), avoid_radius,
                                   max_vertical_delta, search_ore, limit);
}

godot::Dictionary best_resource(const World& world, godot::Vector3 origin,
                                const godot::PackedVector3Array& avoid, float avoid_radius,
                                float max_vertical_delta, bool search_ore) {
  const auto found =
      find_resources(world, origin, avoid, avoid_radius, max_vertical_delta, search_ore, 1);
  // Asks for at most one target and turns an empty result into a "found": false dictionary.
  return resource_target_to_dictionary(found.empty() ? std::nullopt : std::optional(found.front()));
}

// Scripts may ask for any budget; below 1 counts as 1.
godot::PackedVector3Array bot_path(const World& world, godot::Vector3 origin,
                                   godot::Vector3 destination, std::int32_t player_team,
                                   std::int32_t max_nodes, bool mining) {
  // The clamp runs before the unsigned cast: max_nodes of 0 or -5 becomes a budget of 1, and 500
  // stays 500.
  return to_packed(find_bot_path(world, to_point(origin), to_point(destination), player_team,
                                 static_cast<std::uint32_t>(std::max(max_nodes, 1)), mining));
}

}  // namespace

godot::Dictionary TessmarkWorld::find_accessible_precious_resource(
    godot::Vector3 origin, const godot::PackedVector3Array& avoid_positions, float avoid_radius,
    float max_vertical_delta) const {
  // Passing false for search_ore selects precious blocks.
  return best_resource(world, origin, avoid_positions, avoid_radius, max_vertical_delta, false);
}

godot::DictionaryArray TessmarkWorld::find_accessible_precious_resources(
    godot::Vector3 origin, const godot::PackedVector3Array& avoid_positions, float avoid_radius,
    float max_vertical_delta, std::int32_t limit) const {
  // A negative limit clamps to 0 and so returns an empty array; a limit of 3 is passed on as 3.
  const auto found =
      find_resources(world, origin, avoid_positions, avoid_radius, max_vertical_delta, false,
                     static_cast<std::size_t>(std::max(limit, 0)));
  godot::DictionaryArray targets;
  // Each target becomes its own dictionary with "found" true, in the order the search returned
  // them.
  for (const AccessibleResourceTarget& target : found) {
    targets.push_back(resource_target_to_dictionary(target));
  }
  return targets;
}

godot::Dictionary TessmarkWorld::find_accessible_ore_resource(
    godot::Vector3 origin, const godot::PackedVector3Array& avoid_positions, float avoid_radius,
    float max_vertical_delta) const {
  // Passing true for search_ore selects ore.
  return best_resource(world, origin, avoid_positions, avoid_radius, max_vertical_delta, true);
}

godot::PackedVector3Array TessmarkWorld::find_bot_surface_path(godot::Vector3 origin,
                                                               godot::Vector3 destination,
                                                               std::int32_t player_team,
                                                               std::int32_t max_nodes) const {
  // Passing false for mining gives the walking path.
  return bot_path(world, origin, destination, player_team, max_nodes, false);
}

godot::PackedVector3Array TessmarkWorld::find_bot_mining_path(godot::Vector3 origin,
                                                              godot::Vector3 destination,
                                                              std::int32_t player_team,
                                                              std::int32_t max_nodes) const {
  // Passing true for mining gives the digging path.
  return bot_path(world, origin, destination, player_team, max_nodes, true);
}

}  // namespace tessmark
