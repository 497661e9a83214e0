#pragma once
// The colours of the pictures. Blocks look as the game's render meshes paint
// them: the colour and shade come from the mesher itself, so a change to the
// game's look shows here without a second table to keep in step.

#include "image.hpp"
#include "world/grid.hpp"
#include "world/meshing.hpp"

namespace tessmark::preview {

inline constexpr Rgb kBackground{22, 24, 30};
// Air in a slice: darker than every block colour the mesher uses.
inline constexpr Rgb kSliceAir{0, 0, 0};
inline constexpr Rgb kLabelColour{230, 230, 230};

// A mesh colour times its shade, clamped to 1 (lava's shade is above 1).
Rgb shaded_rgb(const MeshColor& colour, const MeshColor& shade);

// The unshaded colour of a block's top face, as a render mesh paints it.
Rgb block_colour(BlockId block);

}  // namespace tessmark::preview
