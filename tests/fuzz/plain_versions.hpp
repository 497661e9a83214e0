#pragma once
// The plain versions the world fuzzer compares with, behind calls of their
// own: they are built without sanitizers and coverage (see CMakeLists.txt),
// since they are the yardstick rather than the code under test, and they
// walk the whole grid after many operations.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "world/grid.hpp"
#include "world/meshing.hpp"
#include "world/raycast.hpp"
#include "world/resources.hpp"

namespace tessmark::fuzz::plain {

std::optional<RaycastHit> raycast(const World& world, Vec3 origin, Vec3 direction, float max_distance);
std::vector<Cell> detonation(World& world, std::int32_t x, std::int32_t y, std::int32_t z,
                             std::int32_t radius);
void lava_step(World& world);
DebugMeshData region_mesh(const std::vector<BlockId>& blocks, std::int32_t region, bool render,
                          std::int32_t team);
std::vector<AccessibleResourceTarget> resources(const World& world, Point origin,
                                                const std::vector<Point>& avoid, float radius,
                                                float max_vertical_delta, bool ore, std::size_t limit);

}  // namespace tessmark::fuzz::plain
