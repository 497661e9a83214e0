#pragma once
// Detonation written the plain way, kept to check the real one against.

#include <algorithm>
#include <vector>

#include "world/catalogue.hpp"
#include "world/grid.hpp"

namespace tessmark::testing {

// The rule as the game states it: scan the whole cube of offsets, and set off
// an explosive by recursion the moment the scan meets it. Only the offsets
// are limited to those that can land inside the grid, so large radii stay cheap.
inline void reference_inner(World& w, int x, int y, int z, long long r, std::vector<Cell>& out) {
  if (!is_interior(x, y, z) || !is_explosive(w.at(x, y, z))) return;
  w.write_cell(x, y, z, 0);
  out.push_back({x, y, z});
  const auto lo = [r](int c) { return static_cast<int>(std::max<long long>(-r, -c)); };
  const auto hi = [r](int c) { return static_cast<int>(std::min<long long>(r, kGridSize - 1 - c)); };
  for (int dx = lo(x); dx <= hi(x); ++dx) {
    for (int dy = lo(y); dy <= hi(y); ++dy) {
      for (int dz = lo(z); dz <= hi(z); ++dz) {
        if (static_cast<long long>(dx) * dx + dy * dy + dz * dz > r * r) continue;
        const int cx = x + dx, cy = y + dy, cz = z + dz;
        if (!is_interior(cx, cy, cz)) continue;
        const BlockId b = w.at(cx, cy, cz);
        if (is_cleared_by_blast(b)) {
          w.write_cell(cx, cy, cz, 0);
          out.push_back({cx, cy, cz});
        } else if (is_explosive(b)) {
          reference_inner(w, cx, cy, cz, r, out);
        }
      }
    }
  }
}

inline std::vector<Cell> reference_detonation(World& w, int x, int y, int z, int radius) {
  std::vector<Cell> out;
  if (!is_interior(x, y, z) || !is_explosive(w.at(x, y, z))) return out;
  reference_inner(w, x, y, z, std::max(radius, 0), out);
  return out;
}

}  // namespace tessmark::testing
