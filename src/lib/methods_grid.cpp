// The simple script methods over the block grid.

#include "conversions.hpp"
#include "tessmark_world.hpp"

namespace tessmark {

// The script's 32-bit fill type goes through low_byte before it reaches the grid.
void TessmarkWorld::reset_empty(std::int32_t fill_type) { world.reset_empty(low_byte(fill_type)); }

bool TessmarkWorld::load_blocks(const godot::PackedByteArray& blocks) {
  // The blocks are read in place from the packed array with no copy here; the result is what the
  // world reports for that load.
  return world.load_blocks(blocks.view());
}

godot::PackedByteArray TessmarkWorld::get_blocks() const {
  // Copies the whole grid into a new packed array on every call.
  return godot::PackedByteArray::from(world.blocks);
}

void TessmarkWorld::set_tessmark_virus(bool enabled) { world.tessmark_virus = enabled; }

bool TessmarkWorld::set_block(std::int32_t x, std::int32_t y, std::int32_t z,
                              std::int32_t block_type) {
  return world.set_block(x, y, z, low_byte(block_type));
}

std::int32_t TessmarkWorld::block_at(std::int32_t x, std::int32_t y, std::int32_t z) const {
  return world.block_at(x, y, z);
}

std::int32_t TessmarkWorld::lava_count() const {
  return static_cast<std::int32_t>(world.lava_count);
}

// The regions come back as a vector and are copied once into a packed array; none gives an empty
// array.
godot::PackedInt32Array TessmarkWorld::take_dirty_regions() {
  const std::vector<std::int32_t> regions = world.take_dirty_regions();
  return godot::PackedInt32Array::from(regions);
}

}  // namespace tessmark
