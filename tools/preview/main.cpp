// tessmark-preview: pictures and figures of a Tessmark world, made from the
// engine-free model alone.

#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "arguments.hpp"
#include "ground.hpp"
#include "isometric.hpp"
#include "png_writer.hpp"
#include "sheet.hpp"
#include "slice.hpp"
#include "stats.hpp"
#include "world_source.hpp"

namespace {

using namespace tessmark::preview;

// Exit statuses: 0 for success, 1 when saving or writing the picture fails, and 2 for bad
// arguments or a world that cannot be loaded.
constexpr int kDone = 0;
constexpr int kWriteFailed = 1;
constexpr int kBadArguments = 2;

// Prints one line on stderr and returns the status, so callers can write return complain(...).
int complain(const std::string& message, int status, bool point_to_help = false) {
  std::cerr << "tessmark-preview: " << message << (point_to_help ? " (see --help)" : "") << '\n';
  return status;
}

Image draw_picture(const Options& o, const tessmark::World& world) {
  switch (o.picture) {
    case Picture::Slice:
      return draw_slice(world, o.slice_y, o.scale);
    case Picture::Sheet:
      return draw_seed_sheet(o.sheet, o.generation, o.scale);
    case Picture::Isometric:
      break;
  }
  // Isometric leaves the switch and draws here, at cut_y if one was given, otherwise at the
  // world's default cut layer.
  return draw_isometric(world, o.cut_y ? *o.cut_y : default_cut_layer(world), o.scale);
}

int run(const Options& o) {
  tessmark::World world;
  std::string error;
  // A sheet generates its own world for each seed, so nothing is built or loaded here, and any
  // figures come from a default-constructed World.
  if (o.picture != Picture::Sheet) {
    if (o.load_path.empty()) {
      generate_world(world, o.generation);
    } else if (!load_world(world, o.load_path, error)) {
      return complain(error, kBadArguments);
    }
  }
  // JSON takes precedence when both JSON and text figures are asked for.
  if (o.json) {
    std::cout << stats_json(compute_stats(world));
  } else if (o.stats) {
    std::cout << stats_text(compute_stats(world));
  }
  // Flushed so the figures reach stdout before any error line that a later step writes to stderr.
  std::cout.flush();
  // Saving comes before drawing, and a failed save ends the run without drawing.
  if (!o.save_path.empty() && !save_world(world, o.save_path, error)) return complain(error, kWriteFailed);
  if (o.draw && !write_png(o.output, draw_picture(o, world), error)) return complain(error, kWriteFailed);
  return kDone;
}

}  // namespace

int main(int argc, char** argv) {
  // Skips argv[0], the program name, and also copes with argc being 0.
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const ParsedArguments parsed = parse_arguments(args);
  if (!parsed.error.empty()) return complain(parsed.error, kBadArguments, true);
  if (parsed.options.help) {
    std::cout << usage();
    return kDone;
  }
  return run(parsed.options);
}
