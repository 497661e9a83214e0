/*
 * Keeps the 64^3 block grid, its lava counter, per-region dirty flags and per-region write counts
 * in step. Single cells change through write_cell, which marks the cell's region and any
 * face-neighbour region dirty. Bulk loads compare against the stored grid so only regions with
 * changed cells are marked, then bump every write count. An older copy catches up by copying just
 * the regions whose write count differs, and take_dirty_regions hands out and clears the flags.
 */
#include "world/grid.hpp"

#include <algorithm>
#include <cstring>

#include "world/catalogue.hpp"

namespace tessmark {

void World::write_cell(int x, int y, int z, BlockId value) {
  BlockId& cell = blocks[static_cast<std::size_t>(cell_index(x, y, z))];
  const BlockId old = cell;
  // An unchanged value counts no write and marks nothing, so catch_up_with will not copy the
  // region for it.
  if (old == value) return;
  cell = value;
  ++region_writes[static_cast<std::size_t>(region_of(x, y, z))];
  // The counter rises whenever a lava value is written and falls only when lava is replaced by
  // something else.
  if (is_lava(value)) {
    ++lava_count;
  } else if (is_lava(old) && lava_count > 0) {
    --lava_count;
  }
  mark_cell_and_neighbors_dirty(x, y, z);
}

// A cell on a region face also dirties the region across it: x = 16 lies in region 1, but x - 1 =
// 15 lies in region 0, so both are marked. Offsets that leave the grid are skipped.
void World::mark_cell_and_neighbors_dirty(int x, int y, int z) {
  static constexpr int kOffsets[7][3] = {{0, 0, 0},  {-1, 0, 0}, {1, 0, 0}, {0, -1, 0},
                                         {0, 1, 0},  {0, 0, -1}, {0, 0, 1}};
  for (const auto& o : kOffsets) {
    // Widen first: callers may pass any 32-bit coordinate.
    const long long nx = static_cast<long long>(x) + o[0];
    const long long ny = static_cast<long long>(y) + o[1];
    const long long nz = static_cast<long long>(z) + o[2];
    if (nx < 0 || nx >= kGridSize || ny < 0 || ny >= kGridSize || nz < 0 || nz >= kGridSize)
      continue;
    dirty_regions[static_cast<std::size_t>(
        region_of(static_cast<int>(nx), static_cast<int>(ny), static_cast<int>(nz)))] = 1;
  }
}

bool World::set_block(int x, int y, int z, BlockId value) {
  // Border cells are refused with false, leaving the grid, counters and flags untouched.
  if (!is_interior(x, y, z)) return false;
  write_cell(x, y, z, value);
  return true;
}

BlockId World::block_at(int x, int y, int z) const {
  // Any cell outside the interior, including the border, reads as block 0.
  return is_interior(x, y, z) ? at(x, y, z) : BlockId{0};
}

bool World::load_blocks(std::span<const BlockId> data) {
  if (data.size() != static_cast<std::size_t>(kCellCount)) return false;
  // Compare before copying so a reload of a nearly identical grid (the same
  // seed regenerated) leaves almost nothing to re-mesh. Equal stretches are
  // skipped a word at a time.
  const BlockId* incoming = data.data();
  const BlockId* stored = blocks.data();
  constexpr int kWord = sizeof(std::uint64_t);
  const auto all_dirty = [this] {
    return std::all_of(dirty_regions.begin(), dirty_regions.end(), [](std::uint8_t f) { return f != 0; });
  };
  // Eight cells are compared per step; 262 144 is a multiple of 8, so no tail is left.
  for (int i = 0; i < kCellCount; i += kWord) {
    // Once every region is dirty, nothing is left to mark.
    if (i % (kGridSize * kGridSize) == 0 && all_dirty()) break;
    std::uint64_t a, b;
    std::memcpy(&a, incoming + i, kWord);
    std::memcpy(&b, stored + i, kWord);
    if (a == b) continue;
    for (int j = i; j < i + kWord; ++j) {
      if (incoming[j] != stored[j]) mark_changed_cell(j);
    }
  }
  // Counted from the incoming data rather than adjusted per cell, since individual changes were
  // not tracked through write_cell.
  lava_count = static_cast<std::uint64_t>(std::count(data.begin(), data.end(), id(Block::Lava)));
  std::memcpy(blocks.data(), incoming, static_cast<std::size_t>(kCellCount));
  count_a_write_everywhere();
  return true;
}

void World::mark_changed_cell(int index) {
  const Cell c = cell_at_index(index);
  // A cell away from every region face can only mark its own region; once
  // that is dirty there is nothing left to do.
  const auto inside = [](int v) { return static_cast<unsigned>(v % kRegionSize) - 1u < kRegionSize - 2u; };
  if (inside(c.x) && inside(c.y) && inside(c.z) &&
      dirty_regions[static_cast<std::size_t>(region_of(c.x, c.y, c.z))] != 0)
    return;
  mark_cell_and_neighbors_dirty(c.x, c.y, c.z);
}

void World::reset_empty(BlockId fill) {
  std::fill(blocks.begin(), blocks.end(), fill);
  lava_count = is_lava(fill) ? static_cast<std::uint64_t>(kCellCount) : 0;
  dirty_regions.fill(1);
  // Every region's count moves on, so any earlier copy will copy every region in catch_up_with.
  count_a_write_everywhere();
}

void World::count_a_write_everywhere() {
  for (std::uint64_t& writes : region_writes) ++writes;
}

void World::catch_up_with(const World& later) {
  for (int r = 0; r < kRegionCount; ++r) {
    if (region_writes[static_cast<std::size_t>(r)] == later.region_writes[static_cast<std::size_t>(r)]) {
      continue;
    }
    const Cell o = region_origin(r);
    for (int z = o.z; z < o.z + kRegionSize; ++z) {
      for (int y = o.y; y < o.y + kRegionSize; ++y) {
        const auto row = static_cast<std::size_t>(cell_index(o.x, y, z));
        // With x varying fastest, a region row is 16 contiguous bytes starting at its origin x.
        std::memcpy(blocks.data() + row, later.blocks.data() + row, kRegionSize);
      }
    }
  }
  // Counts, flags and lava settings are taken wholesale, so this world ends up matching `later`
  // exactly in all of them.
  region_writes = later.region_writes;
  dirty_regions = later.dirty_regions;
  lava_count = later.lava_count;
  tessmark_virus = later.tessmark_virus;
  lava_ignites_fuel = later.lava_ignites_fuel;
  plug_converts_lava = later.plug_converts_lava;
  lava_spreads_on_lava = later.lava_spreads_on_lava;
}

std::vector<std::int32_t> World::take_dirty_regions() {
  // Region numbers come out in ascending order, and their flags are cleared, so an immediate
  // second call returns an empty list.
  std::vector<std::int32_t> taken;
  for (int r = 0; r < kRegionCount; ++r) {
    if (dirty_regions[static_cast<std::size_t>(r)] != 0) {
      taken.push_back(r);
      dirty_regions[static_cast<std::size_t>(r)] = 0;
    }
  }
  return taken;
}

}  // namespace tessmark
