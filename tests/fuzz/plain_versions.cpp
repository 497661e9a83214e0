/*
 * Forwards each plain call to the matching reference routine in world, passing the arguments
 * through and returning its result, so the world fuzzer can reach the plain versions behind calls
 * of their own.
 */
#include "plain_versions.hpp"

#include "world/detonation_reference.hpp"
#include "world/lava_reference.hpp"
#include "world/meshing_reference.hpp"
#include "world/raycast_reference.hpp"
#include "world/resources_reference.hpp"

namespace tessmark::fuzz::plain {

std::optional<RaycastHit> raycast(const World& world, Vec3 origin, Vec3 direction, float max_distance) {
  return testing::literal_walk(world, origin, direction, max_distance);
}

// Clears cells in the world it is given; the world fuzzer passes a copy of the world under test
// and then compares blocks, dirty flags and lava count.
std::vector<Cell> detonation(World& world, std::int32_t x, std::int32_t y, std::int32_t z,
                             std::int32_t radius) {
  return testing::reference_detonation(world, x, y, z, radius);
}

// Changes the given world in place and returns nothing, so a caller compares by copying the world
// before the step.
void lava_step(World& world) { testing::do_lava_stuff_by_visiting_every_cell(world); }

DebugMeshData region_mesh(const std::vector<BlockId>& blocks, std::int32_t region, bool render,
                          std::int32_t team) {
  return reference::region_mesh(blocks, region, render, team);
}

std::vector<AccessibleResourceTarget> resources(const World& world, Point origin,
                                                const std::vector<Point>& avoid, float radius,
                                                float max_vertical_delta, bool ore, std::size_t limit) {
  return testing::reference_resources(world, origin, avoid, radius, max_vertical_delta, ore, limit);
}

}  // namespace tessmark::fuzz::plain
