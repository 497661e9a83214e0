#include "world/raycast.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "world/catalogue.hpp"

namespace tessmark {

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr int kLowestInterior = 1;
constexpr int kHighestInterior = kGridSize - 2;

// The grid boundary a ray meets next along one axis, as a float. Widened so
// that a saturated cell coordinate cannot overflow.
float next_boundary(std::int32_t cell, float d) {
  const std::int64_t b = d > 0.0f ? std::int64_t{cell} + 1 : std::int64_t{cell};
  return static_cast<float>(b);
}

// An axis whose crossing lies at an infinite (or undefined) distance is never
// stepped along again.
bool never_steps(float t_max) { return !(t_max < kInfinity); }

// --- Far rays ----------------------------------------------------------------
//
// A ray from far outside the grid crosses millions of cells before it gets
// near. Their crossing distances are sums of one step per axis, each rounded
// to single precision, and which cell comes next depends on those rounded
// sums. Within one power of two the rounding adds the same number of units
// every time, so the sum after any number of steps, and how many steps it
// takes to pass a distance, follow binade by binade without taking the steps.

constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();

// One binade's worth of steps of `delta` from `t`: t = m units of u, and each
// step adds `inc` units while the sum stays below 2^24 units.
struct BinadeRun {
  double unit = 0.0;
  double m = 0.0;
  double inc = 0.0;
  std::uint64_t steps = 0;  // steps that stay within the binade
};

// False when a step from t rounds a tie against an odd last unit; one plain
// step then makes the last unit even, after which every step adds the same.
bool binade_run(float t, float delta, BinadeRun& run) {
  if (!std::isnormal(t) || t < 0.0f) return false;
  int exponent = 0;
  std::frexp(t, &exponent);  // t in [2^(e-1), 2^e)
  run.unit = std::ldexp(1.0, exponent - 24);
  run.m = static_cast<double>(t) / run.unit;
  const double units = static_cast<double>(delta) / run.unit;
  const double whole = std::floor(units);
  const double fraction = units - whole;
  const bool odd = std::fmod(run.m + whole, 2.0) != 0.0;
  if (fraction < 0.5) {
    run.inc = whole;
  } else if (fraction > 0.5) {
    run.inc = whole + 1.0;
  } else {
    if (std::fmod(run.m, 2.0) != 0.0) return false;
    run.inc = odd ? whole + 1.0 : whole;
  }
  if (run.inc == 0.0) return false;
  constexpr double kTop = 16777215.0;  // the largest unit count in a binade
  run.steps = run.m + run.inc > kTop ? 0 : static_cast<std::uint64_t>(std::floor((kTop - run.m) / run.inc));
  return true;
}

// Steps of `delta` added to `t` until the sum first passes `limit` (is above
// it, or with `inclusive` at or above it); returns the number of steps and
// leaves the sum in `t`. kNever when the sum stops growing short of that.
std::uint64_t steps_to_pass(float& t, float delta, float limit, bool inclusive) {
  const auto passed = [&](float v) { return inclusive ? v >= limit : v > limit; };
  std::uint64_t k = 0;
  while (!passed(t)) {
    const float next = t + delta;
    if (next == t) return kNever;
    t = next;
    ++k;
    BinadeRun run;
    if (passed(t) || !binade_run(t, delta, run) || run.steps == 0) continue;
    // The first j with m + j * inc past the limit, if it comes within the run.
    const double bound = static_cast<double>(limit) / run.unit;
    std::uint64_t j = run.steps;
    if (bound < run.m + static_cast<double>(run.steps) * run.inc) {
      j = static_cast<std::uint64_t>(std::max(0.0, std::floor((bound - run.m) / run.inc)));
      const auto value_passes = [&](std::uint64_t n) {
        const double v = run.m + static_cast<double>(n) * run.inc;
        return inclusive ? v >= bound : v > bound;
      };
      while (j > 0 && value_passes(j - 1)) --j;
      while (!value_passes(j)) ++j;
    }
    t = static_cast<float>((run.m + static_cast<double>(j) * run.inc) * run.unit);
    k += j;
  }
  return k;
}

// The sum after `n` steps of `delta` from `t` (fewer if it stops growing).
float after_steps(float t, float delta, std::uint64_t n) {
  while (n > 0) {
    const float next = t + delta;
    if (next == t) return t;
    t = next;
    --n;
    BinadeRun run;
    if (n == 0 || !binade_run(t, delta, run)) continue;
    const std::uint64_t j = std::min(n, run.steps);
    t = static_cast<float>((run.m + static_cast<double>(j) * run.inc) * run.unit);
    n -= j;
  }
  return t;
}

// Where the walk goes next: crossing distance first, then axis x, y, z, the
// order in which the walk takes crossings that lie at the same distance.
struct Crossing {
  float t;
  std::size_t axis;
  friend bool operator<(const Crossing& a, const Crossing& b) {
    return a.t < b.t || (a.t == b.t && a.axis < b.axis);
  }
};

// Outside the interior, takes at once every step that the walk would take
// before any of these: its first step into the interior; the step that takes
// an axis past the interior's far side; a step whose crossing no longer
// grows; a step beyond max_distance. Every cell skipped lies outside the
// interior, so nothing is examined; the walk then goes on exactly as if it
// had taken the steps one by one.
void skip_outside_cells(std::array<std::int32_t, 3>& cell, const std::array<std::int32_t, 3>& step,
                        std::array<float, 3>& t_max, const std::array<float, 3>& t_delta,
                        float max_distance) {
  for (std::size_t a = 0; a < 3; ++a) {
    if (std::isnan(t_max[a]) || t_max[a] < 0.0f) return;  // left to the plain walk
  }
  std::optional<Crossing> entry;  // the latest first step into the interior range
  std::optional<Crossing> bound;  // the earliest step the skip must stop before
  const auto stop_before = [&](Crossing c) {
    if (!bound || c < *bound) bound = c;
  };
  for (std::size_t a = 0; a < 3; ++a) {
    if (never_steps(t_max[a])) continue;
    const std::int64_t c = cell[a];
    const std::int64_t to_near = step[a] > 0 ? kLowestInterior - c : c - kHighestInterior;
    const std::int64_t to_far = step[a] > 0 ? kHighestInterior - c : c - kLowestInterior;
    if (to_far < 0) return;  // moving away: the walk is over at once
    stop_before({after_steps(t_max[a], t_delta[a], kNever), a});
    stop_before({after_steps(t_max[a], t_delta[a], static_cast<std::uint64_t>(to_far)), a});
    if (to_near > 0) {
      const Crossing in{after_steps(t_max[a], t_delta[a], static_cast<std::uint64_t>(to_near - 1)), a};
      if (!entry || *entry < in) entry = in;
    }
  }
  if (!entry || !bound) return;
  const Crossing target = std::min(*entry, *bound);
  // Per axis, the crossings ahead of the target (below its distance, or at
  // it when the axis comes first) and within max_distance.
  std::array<std::uint64_t, 3> steps{};
  std::array<float, 3> reached = t_max;
  for (std::size_t a = 0; a < 3; ++a) {
    if (never_steps(t_max[a])) continue;
    steps[a] = steps_to_pass(reached[a], t_delta[a], target.t, a >= target.axis);
    float within = t_max[a];
    const std::uint64_t in_reach = steps_to_pass(within, t_delta[a], max_distance, false);
    if (in_reach < steps[a]) {
      steps[a] = in_reach;
      reached[a] = within;
    }
    if (steps[a] == kNever) return;  // no crossing stalls before the target; kept for safety
  }
  for (std::size_t a = 0; a < 3; ++a) {
    const auto n = static_cast<std::int64_t>(steps[a]);
    cell[a] = static_cast<std::int32_t>(cell[a] + (step[a] > 0 ? n : -n));
    t_max[a] = reached[a];
  }
}

}  // namespace

std::optional<RaycastHit> raycast(const World& world, Vec3 origin, Vec3 direction, float max_distance) {
  if (max_distance <= 0.0f) return std::nullopt;
  const float len =
      std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
  if (len <= kFloatEpsilon) return std::nullopt;
  const std::array<float, 3> d{direction.x / len, direction.y / len, direction.z / len};
  const std::array<float, 3> o{origin.x, origin.y, origin.z};

  const Cell start = cell_of_point(origin.x, origin.y, origin.z);
  std::array<std::int32_t, 3> cell{start.x, start.y, start.z};
  std::array<std::int32_t, 3> step{};
  std::array<float, 3> t_max{};
  std::array<float, 3> t_delta{};
  for (std::size_t a = 0; a < 3; ++a) {
    step[a] = d[a] > 0.0f ? 1 : -1;
    if (std::fabs(d[a]) <= kFloatEpsilon) {
      t_max[a] = t_delta[a] = kInfinity;
    } else {
      t_max[a] = (next_boundary(cell[a], d[a]) - o[a]) / d[a];
      t_delta[a] = 1.0f / std::fabs(d[a]);
    }
  }
  if (max_distance < 0.0f || std::isnan(max_distance)) return std::nullopt;

  const auto interior_on = [&](std::size_t a) {
    return cell[a] >= kLowestInterior && cell[a] <= kHighestInterior;
  };
  // Outside the interior on an axis it is moving away from (or never moves
  // along): no interior cell can be examined again, whatever the distance.
  const auto gone_for_good = [&] {
    for (std::size_t a = 0; a < 3; ++a) {
      if (cell[a] < kLowestInterior && (step[a] < 0 || never_steps(t_max[a]))) return true;
      if (cell[a] > kHighestInterior && (step[a] > 0 || never_steps(t_max[a]))) return true;
    }
    return false;
  };

  std::optional<Cell> previous;
  bool skipped = false;
  for (;;) {
    const bool interior = interior_on(0) && interior_on(1) && interior_on(2);
    if (interior) {
      const Cell here{cell[0], cell[1], cell[2]};
      if (is_solid(world.at(cell_index(here)))) return RaycastHit{here, previous};
      previous = here;
    } else if (gone_for_good()) {
      return std::nullopt;
    } else if (!skipped) {
      // Once is enough: the walk then enters the interior, or ends, within a step.
      skip_outside_cells(cell, step, t_max, t_delta, max_distance);
      skipped = true;
    }

    std::size_t axis = 1;
    if (t_max[0] <= t_max[1] && t_max[0] <= t_max[2]) {
      axis = 0;
    } else if (t_max[2] < t_max[1]) {
      axis = 2;
    }
    const float t = t_max[axis];
    // NaN and infinite crossings are never reached: the walk ends there.
    if (!(t <= max_distance) || t == kInfinity) return std::nullopt;

    // Far from the grid, t_max can grow so large that adding t_delta no longer
    // changes it. The walk then steps this one axis forever at the same t, so
    // jump straight to where it would enter the interior.
    if (!interior && t_max[axis] + t_delta[axis] == t_max[axis]) {
      for (std::size_t a = 0; a < 3; ++a) {
        if (a != axis && !interior_on(a)) return std::nullopt;
      }
      cell[axis] = step[axis] > 0 ? kLowestInterior : kHighestInterior;
      continue;
    }

    cell[axis] += step[axis];
    t_max[axis] += t_delta[axis];
  }
}

}  // namespace tessmark
