#pragma once
// The command line of tessmark-preview: what to show of which world.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "sheet.hpp"
#include "world_source.hpp"

namespace tessmark::preview {

enum class Picture { Isometric, Slice, Sheet };

struct Options {
  bool help = false;

  // The world: generated unless load_path is set.
  GenerationSettings generation;
  std::string load_path;

  // The picture.
  bool draw = true;
  Picture picture = Picture::Isometric;
  std::string output = "world.png";
  std::optional<int> cut_y;  // unset: the default cut layer of the world
  int slice_y = 0;
  SeedRange sheet;
  int scale = 6;  // pixels per cell edge

  // Figures and the saved grid.
  bool stats = false;
  bool json = false;
  std::string save_path;
};

struct ParsedArguments {
  Options options;
  std::string error;  // one line; empty when the arguments are good
};

// Parses the arguments that follow the program name.
ParsedArguments parse_arguments(std::span<const std::string_view> args);

// The --help text.
std::string_view usage();

}  // namespace tessmark::preview
