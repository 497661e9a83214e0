// tessmark-preview's pictures: world generation, drawing and PNG encoding
// timed apart, and the whole single preview and 100-seed sheet.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ground.hpp"
#include "isometric.hpp"
#include "png_writer.hpp"
#include "sheet.hpp"
#include "world_source.hpp"

namespace {

using namespace tessmark::preview;
using tessmark::World;

constexpr int kPreviewScale = 6;
constexpr int kSheetScale = 2;
constexpr SeedRange kHundredSeeds{1, 100};

// Built once, on first use, and shared by the draw and encode benchmarks, so that world generation
// stays out of their timings.
const World& default_world() {
  static const World world = [] {
    World w;
    generate_world(w, GenerationSettings{});
    return w;
  }();
  return world;
}

void BM_GenerateDefaultWorld(benchmark::State& state) {
  // The same World is regenerated in every iteration, so the timing covers generation into an
  // existing record, not constructing one.
  World world;
  for (auto _ : state) {
    generate_world(world, GenerationSettings{});
    benchmark::DoNotOptimize(world.blocks.data());
  }
}
BENCHMARK(BM_GenerateDefaultWorld)->Unit(benchmark::kMillisecond);

// Cut layer, meshes and pixels of one preview, from a generated world.
void BM_DrawDefaultPreview(benchmark::State& state) {
  const World& world = default_world();
  for (auto _ : state) {
    Image image = draw_isometric(world, default_cut_layer(world), kPreviewScale);
    benchmark::DoNotOptimize(image.pixels.data());
  }
}
BENCHMARK(BM_DrawDefaultPreview)->Unit(benchmark::kMillisecond);

void BM_EncodeDefaultPreview(benchmark::State& state) {
  const World& world = default_world();
  // Drawn once before the loop so that only encode_png is timed; `bytes` keeps the last encoded
  // size for the png_bytes counter.
  const Image image = draw_isometric(world, default_cut_layer(world), kPreviewScale);
  std::string error;
  std::size_t bytes = 0;
  for (auto _ : state) bytes = encode_png(image, error).size();
  state.counters["png_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeDefaultPreview)->Unit(benchmark::kMillisecond);

// What `tessmark-preview` does by default, short of the file write.
void BM_WholeDefaultPreview(benchmark::State& state) {
  World world;
  std::string error;
  for (auto _ : state) {
    // Unlike the draw and encode benchmarks, generation is timed here too, with the same default
    // settings as default_world.
    generate_world(world, GenerationSettings{});
    const Image image = draw_isometric(world, default_cut_layer(world), kPreviewScale);
    benchmark::DoNotOptimize(encode_png(image, error).data());
  }
}
BENCHMARK(BM_WholeDefaultPreview)->Unit(benchmark::kMillisecond);

// The 100 tiles of a sheet drawn from worlds generated beforehand.
void BM_DrawHundredSeedSheet(benchmark::State& state) {
  // Generated outside the timed loop; world i gets seed first + i, so index 0 gets seed 1 and
  // index 99 gets seed 100, the same seed draw_tile is given.
  std::vector<World> worlds(static_cast<std::size_t>(kHundredSeeds.count()));
  GenerationSettings settings;
  for (std::size_t i = 0; i < worlds.size(); ++i) {
    settings.seed = kHundredSeeds.first + static_cast<std::int32_t>(i);
    generate_world(worlds[i], settings);
  }
  for (auto _ : state) {
    // A new sheet in each iteration, so building it is part of the timing.
    ContactSheet sheet(static_cast<int>(worlds.size()), kSheetScale);
    for (std::size_t i = 0; i < worlds.size(); ++i)
      sheet.draw_tile(static_cast<int>(i), kHundredSeeds.first + static_cast<std::int32_t>(i), worlds[i]);
    benchmark::DoNotOptimize(sheet.image().pixels.data());
  }
}
BENCHMARK(BM_DrawHundredSeedSheet)->Unit(benchmark::kMillisecond);

// `tessmark-preview --sheet 1-100`, short of the file write.
void BM_WholeHundredSeedSheet(benchmark::State& state) {
  std::string error;
  for (auto _ : state) {
    // draw_seed_sheet is given only the seed range and settings, so generating all 100 worlds
    // falls inside this timing, together with the encoding.
    const Image image = draw_seed_sheet(kHundredSeeds, GenerationSettings{}, kSheetScale);
    benchmark::DoNotOptimize(encode_png(image, error).data());
  }
}
BENCHMARK(BM_WholeHundredSeedSheet)->Unit(benchmark::kMillisecond);

}  // namespace
