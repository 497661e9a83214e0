/*
 * A brute-force resource search used as a test oracle. It scans every interior cell for the wanted
 * block ids and checks each candidate point against every avoid position. For each resource it
 * keeps the lowest-scoring target among four sideways approaches and one from below, then sorts by
 * score and resource position and cuts to the limit.
 */
#pragma once
// The resource search written the plain way, kept to check the real one
// against: every avoid position tested for every point, no boxes, no trees.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "world/catalogue.hpp"
#include "world/resources.hpp"

namespace tessmark::testing {

// The search in its plainest form: every cell looked at one by one, a map
// for the best target per resource, a stable sort.
inline std::vector<AccessibleResourceTarget> reference_resources(
    const World& world, Point origin, const std::vector<Point>& avoid, float radius,
    float max_vertical_delta, bool ore, std::size_t limit) {
  if (limit == 0) return {};
  // A NaN or negative radius becomes 0. The strict comparison in avoided can then never hold, so
  // nothing is avoided.
  const float r = std::isnan(radius) ? 0.0f : std::max(radius, 0.0f);
  const float r2 = r * r;
  const float vmax = std::isnan(max_vertical_delta) ? 0.0f : std::max(max_vertical_delta, 0.0f);
  auto avoided = [&](Point p) {
    for (const Point& a : avoid) {
      const float dx = p.x - a.x, dy = p.y - a.y, dz = p.z - a.z;
      // The strict > lets a point lie exactly on the radius. Any NaN in the squared distance
      // compares false, so such avoid positions never match.
      if (r2 > dx * dx + dy * dy + dz * dz) return true;
    }
    return false;
  };
  auto air = [&](int x, int y, int z) { return world.at(x, y, z) == 0; };
  auto floor = [&](int x, int y, int z) {
    return world.at(x, y, z) != 0 && world.at(x, y, z) != 19;
  };
  auto key = [](float f) {
    std::int32_t i;
    std::memcpy(&i, &f, 4);
    // Turns the float's bits into an int that orders like the float itself, with NaNs placed at
    // fixed spots. NaN scores still give one repeatable order.
    return i < 0 ? static_cast<std::int32_t>(i ^ 0x7FFFFFFF) : i;
  };
  auto cell_key = [](Cell c) { return std::tuple(c.x, c.y, c.z); };
  std::map<std::tuple<int, int, int>, std::pair<float, AccessibleResourceTarget>> best;
  auto offer = [&](float score, const AccessibleResourceTarget& t) {
    const auto k = cell_key(t.resource_position);
    auto it = best.find(k);
    // A later offer replaces the kept one only on a lower score, or on an equal score with a
    // smaller work cell. A full tie keeps the earlier offer, so direction order decides.
    if (it == best.end()) {
      best.emplace(k, std::pair(score, t));
    } else if (key(score) < key(it->second.first) ||
               (key(score) == key(it->second.first) &&
                cell_key(t.work_position) < cell_key(it->second.second.work_position))) {
      it->second = {score, t};
    }
  };
  // The ranges leave room for the y-1, y-2 and y-3 floor checks and the y+1 head cell without
  // leaving the grid.
  for (int z = 1; z <= 62; ++z)
    for (int y = 2; y <= 61; ++y)
      for (int x = 1; x <= 62; ++x) {
        const BlockId b = world.at(x, y, z);
        const bool wanted = ore ? b == 2 : (b == 3 || b == 4);
        if (!wanted) continue;
        const float divisor = ore ? 1.0f : (b == 3 ? 100.0f : 1000.0f);
        const std::int32_t cash = ore ? 0 : (b == 3 ? 100 : 1000);
        if (avoided({x + 0.5f, y + 0.5f, z + 0.5f})) continue;
        const int dirs[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        for (const auto& d : dirs) {
          int k = 1;
          // Walks outward up to 8 columns for two air cells over a floor. Leaving the grid sets k
          // to 9, meaning no standing place on this side.
          for (; k <= 8; ++k) {
            const int wx = x + k * d[0], wz = z + k * d[1];
            if (wx < 1 || wx > 62 || wz < 1 || wz > 62) {
              k = 9;
              break;
            }
            if (air(wx, y, wz) && air(wx, y + 1, wz) && floor(wx, y - 1, wz)) break;
          }
          if (k > 8) continue;
          std::optional<Cell> work;
          bool failed = false;
          // Walks back toward the resource. The first non-air cell at feet or head height is the
          // work cell. At t == 0 that is the resource itself. An avoided or floorless column ends
          // the side.
          for (int t = k - 1; t >= 0 && !work && !failed; --t) {
            const int tx = x + t * d[0], tz = z + t * d[1];
            if (avoided({tx + 0.5f, y + 0.5f, tz + 0.5f}) || !floor(tx, y - 1, tz)) failed = true;
            else if (!air(tx, y, tz)) work = Cell{tx, y, tz};
            else if (!air(tx, y + 1, tz)) work = Cell{tx, y + 1, tz};
          }
          if (failed || !work || !is_minable_work_cell(world.at(work->x, work->y, work->z))) {
            continue;
          }
          const Point a{(x + k * d[0]) + 0.5f, y + 0.95f, (z + k * d[1]) + 0.5f};
          // Written as a negated <= so a NaN height difference also rejects the target.
          if (avoided(a) || !(std::fabs(a.y - origin.y) <= vmax)) continue;
          const float dist = std::sqrt((a.x - origin.x) * (a.x - origin.x) +
                                       (a.y - origin.y) * (a.y - origin.y) +
                                       (a.z - origin.z) * (a.z - origin.z));
          // Each column dug through counts as 1.5 units. For example, k = 3 gives dig 3, adding 9
          // to the squared distance.
          const float dig = (k - 1) * 1.5f;
          offer((dig * dig + dist * dist) / divisor, {{x, y, z}, *work, a, b, cash, dist});
        }
        // The approach from below needs two air cells under the resource and a floor under those.
        // The resource itself is the work cell.
        if (y >= 4 && air(x, y - 1, z) && air(x, y - 2, z) && floor(x, y - 3, z)) {
          const Point a{x + 0.5f, y - 1.05f, z + 0.5f};
          if (!avoided(a) && std::fabs(a.y - origin.y) <= vmax) {
            const float dist = std::sqrt((a.x - origin.x) * (a.x - origin.x) +
                                         (a.y - origin.y) * (a.y - origin.y) +
                                         (a.z - origin.z) * (a.z - origin.z));
            offer((dist * dist) / divisor, {{x, y, z}, {x, y, z}, a, b, cash, dist});
          }
        }
      }
  std::vector<std::pair<float, AccessibleResourceTarget>> list;
  for (const auto& [k, v] : best) list.push_back(v);
  // The map already yields resources in position order; the comparator makes that the tie-break on
  // equal score keys.
  std::stable_sort(list.begin(), list.end(), [&](const auto& l, const auto& r2nd) {
    if (key(l.first) != key(r2nd.first)) return key(l.first) < key(r2nd.first);
    return cell_key(l.second.resource_position) < cell_key(r2nd.second.resource_position);
  });
  std::vector<AccessibleResourceTarget> out;
  for (std::size_t i = 0; i < std::min(limit, list.size()); ++i) out.push_back(list[i].second);
  return out;
}

}  // namespace tessmark::testing
