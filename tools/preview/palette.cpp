/*
 * Builds a table of 256 block colours once, on first use, by having the game's mesher paint one
 * upward quad of each id and turning its float colour into bytes. shaded_rgb does the same
 * float-to-byte step for a colour multiplied by a shade.
 */
#include "palette.hpp"

#include <algorithm>
#include <array>

#include "world/catalogue.hpp"

namespace tessmark::preview {
namespace {

std::uint8_t to_byte(float v) {
  return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Asks the mesher for one top quad of the block and keeps its colour.
std::array<Rgb, 256> make_block_colours() {
  std::array<Rgb, 256> colours{};
  DebugMeshData quad;
  for (int v = 0; v < 256; ++v) {
    const auto block = static_cast<BlockId>(v);
    quad.clear();
    append_debug_quad(quad, FaceDirection::PosY, 0, 0, 0, 1, 1, block,
                      face_texture_id(block, FaceDirection::PosY, false), false);
    const MeshColor& c = quad.colors.front();
    colours[static_cast<std::size_t>(v)] = {to_byte(c.r), to_byte(c.g), to_byte(c.b)};
  }
  return colours;
}

}  // namespace

Rgb shaded_rgb(const MeshColor& colour, const MeshColor& shade) {
  return {to_byte(colour.r * shade.r), to_byte(colour.g * shade.g), to_byte(colour.b * shade.b)};
}

Rgb block_colour(BlockId block) {
  static const std::array<Rgb, 256> colours = make_block_colours();
  return colours[block];
}

}  // namespace tessmark::preview
