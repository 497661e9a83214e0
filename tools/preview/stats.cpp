/*
 * Counts a world's cells by block id and derives the lava, ore, precious and largest-cave totals.
 * It prints them as aligned text or as JSON. Both printers take their rows from the same two
 * Figure lists, so a figure added to a list appears in both formats. The first list holds the
 * named blocks plus one row for all other ids, and the second holds the totals.
 */
#include "stats.hpp"

#include <cstddef>
#include <iomanip>
#include <sstream>
#include <string_view>
#include <vector>

#include "block_names.hpp"
#include "caves.hpp"
#include "world/catalogue.hpp"

namespace tessmark::preview {
namespace {

struct Figure {
  std::string_view key;  // JSON key
  std::string_view label;
  std::uint64_t value;
};

std::vector<Figure> block_figures(const WorldStats& stats) {
  std::vector<Figure> figures;
  for (std::size_t v = 0; v < kBlockNames.size(); ++v)
    figures.push_back({kBlockNames[v], kBlockNames[v], stats.cells_by_id[v]});
  std::uint64_t unnamed = 0;
  // Ids past the end of the name list are summed into one row. If the names cover every id, this
  // row is zero.
  for (std::size_t v = kBlockNames.size(); v < stats.cells_by_id.size(); ++v) unnamed += stats.cells_by_id[v];
  figures.push_back({kUnnamedBlocks, kUnnamedBlocks, unnamed});
  return figures;
}

std::vector<Figure> total_figures(const WorldStats& stats) {
  return {{"lava_cells", "lava cells", stats.lava_cells},
          {"ore_cells", "ore cells", stats.ore_cells},
          {"precious_cells", "precious cells", stats.precious_cells},
          {"precious_value", "precious value", stats.precious_value},
          {"largest_cave", "largest cave", stats.largest_cave}};
}

}  // namespace

WorldStats compute_stats(const World& world) {
  WorldStats stats;
  // The lava total is taken from the world's own counter, not from these id counts.
  for (BlockId v : world.blocks) ++stats.cells_by_id[v];
  stats.lava_cells = world.lava_count;
  stats.ore_cells = stats.cells_by_id[id(Block::Ore)];
  for (BlockId v : {id(Block::PreciousLow), id(Block::PreciousHigh)}) {
    stats.precious_cells += stats.cells_by_id[v];
    // Worth is cells times the id's cash value: 3 cells worth 5 each add 15.
    stats.precious_value += stats.cells_by_id[v] * static_cast<std::uint64_t>(precious_cash_value(v));
  }
  stats.largest_cave = largest_cave_size(world);
  return stats;
}

std::string stats_text(const WorldStats& stats) {
  std::ostringstream out;
  const auto write = [&out](const std::vector<Figure>& figures) {
    for (const Figure& f : figures)
      out << std::left << std::setw(16) << f.label << std::right << std::setw(8) << f.value << '\n';
  };
  write(block_figures(stats));
  out << '\n';
  write(total_figures(stats));
  return out.str();
}

std::string stats_json(const WorldStats& stats) {
  std::ostringstream out;
  const auto write = [&out](const std::vector<Figure>& figures, std::string_view indent) {
    for (std::size_t i = 0; i < figures.size(); ++i)
      out << indent << '"' << figures[i].key << "\": " << figures[i].value
          << (i + 1 < figures.size() ? ",\n" : "\n");
  };
  out << "{\n  \"blocks\": {\n";
  write(block_figures(stats), "    ");
  out << "  },\n";
  write(total_figures(stats), "  ");
  out << "}\n";
  return out.str();
}

}  // namespace tessmark::preview
