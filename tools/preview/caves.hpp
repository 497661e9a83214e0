#pragma once
// Caves: interior air cells below the ground of their column (ground.hpp),
// joined through shared faces. Air open to the sky is no cave.

#include <cstdint>

#include "world/grid.hpp"

namespace tessmark::preview {

// Cell count of the largest cave; 0 when there is none.
std::uint64_t largest_cave_size(const World& world);

}  // namespace tessmark::preview
