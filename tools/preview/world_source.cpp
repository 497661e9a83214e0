/*
 * Supplies the World in one of two ways: by running the game's cave generator with the settings,
 * or by reading a file of exactly kCellCount bytes and handing it to load_blocks. save_world
 * writes the grid's blocks back out in that same form.
 */
#include "world_source.hpp"

#include <filesystem>
#include <system_error>
#include <vector>

#include "cave/generator.hpp"
#include "file_io.hpp"

namespace tessmark::preview {

void generate_world(World& world, const GenerationSettings& settings) {
  generate_cave_map(world, settings.lava, settings.ore_factor, settings.seed);
}

bool load_world(World& world, const std::string& path, std::string& error) {
  std::vector<std::uint8_t> bytes;
  if (!read_file(path, kCellCount, bytes, error)) return false;
  if (bytes.size() != kCellCount) {
    std::error_code ec;
    // A longer read means the file is larger than a grid, so its true size is asked of the
    // filesystem. If that query fails, the message says "more" instead of a number.
    const auto size = bytes.size() > kCellCount ? std::filesystem::file_size(path, ec) : bytes.size();
    error = "'" + path + "' is not a saved world: it has " + (ec ? "more" : std::to_string(size)) +
            " bytes, a world has exactly " + std::to_string(kCellCount);
    return false;
  }
  if (!world.load_blocks(bytes)) {
    error = "'" + path + "' was refused by load_blocks";
    return false;
  }
  return true;
}

bool save_world(const World& world, const std::string& path, std::string& error) {
  return write_file(path, world.blocks, error);
}

}  // namespace tessmark::preview
