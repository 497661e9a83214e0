#pragma once
// The raycast walk written the plain way, kept to check the real one against.

#include <cmath>
#include <limits>
#include <optional>

#include "world/raycast.hpp"

namespace tessmark::testing {

// The walk exactly as the game states it, with no shortcut of any kind; it
// ends only because the distance is finite.
inline std::optional<RaycastHit> literal_walk(const World& w, Vec3 o, Vec3 dir, float max_distance) {
  if (max_distance <= 0.0f) return std::nullopt;
  const float len = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
  if (len <= 1.1920929e-07f) return std::nullopt;
  const float d[3] = {dir.x / len, dir.y / len, dir.z / len};
  const float org[3] = {o.x, o.y, o.z};
  const Cell start = cell_of_point(o.x, o.y, o.z);
  int cell[3] = {start.x, start.y, start.z};
  int step[3];
  float t_max[3], t_delta[3];
  for (int a = 0; a < 3; ++a) {
    step[a] = d[a] > 0.0f ? 1 : -1;
    if (std::fabs(d[a]) <= 1.1920929e-07f) {
      t_max[a] = t_delta[a] = std::numeric_limits<float>::infinity();
    } else {
      t_max[a] = (static_cast<float>(d[a] > 0.0f ? cell[a] + 1 : cell[a]) - org[a]) / d[a];
      t_delta[a] = 1.0f / std::fabs(d[a]);
    }
  }
  std::optional<Cell> previous;
  for (;;) {
    if (is_interior(cell[0], cell[1], cell[2])) {
      const Cell here{cell[0], cell[1], cell[2]};
      if (w.at(cell_index(here)) != 0) return RaycastHit{here, previous};
      previous = here;
    }
    const int a = t_max[0] <= t_max[1] && t_max[0] <= t_max[2] ? 0 : t_max[2] < t_max[1] ? 2 : 1;
    if (t_max[a] > max_distance) return std::nullopt;
    cell[a] += step[a];
    t_max[a] += t_delta[a];
  }
}

}  // namespace tessmark::testing
