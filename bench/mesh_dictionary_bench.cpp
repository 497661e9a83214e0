// Turning finished meshes into the engine dictionaries scripts receive: the
// main thread's share of every region mesh. Runs the binding layer against
// the stand-in engine, without loading the library.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "cave/generator.hpp"
#include "engine/engine_host.hpp"
#include "engine/interface_functions.hpp"
#include "godot/engine.hpp"
#include "mesh_dictionary.hpp"
#include "world/meshing.hpp"

namespace {

using tessmark::DebugMeshData;

std::vector<DebugMeshData> meshes_of_generated_world(bool render) {
  tessmark::World world;
  tessmark::generate_cave_map(world, true, 12, 424242);
  std::vector<DebugMeshData> meshes;
  for (int r = 0; r < tessmark::kRegionCount; ++r)
    meshes.push_back(render ? tessmark::build_region_debug_mesh(world, r)
                            : tessmark::build_region_collision_mesh(world, r, 1));
  return meshes;
}

void convert_all(benchmark::State& state, bool render, bool fresh) {
  tessmark::host::EngineHost engine;
  std::string missing;
  if (!tessmark::godot::bind_engine(&tessmark::host::get_proc_address, engine.library_token(),
                                    missing)) {
    state.SkipWithError(("engine lacks " + missing).c_str());
    return;
  }
  const std::vector<DebugMeshData> meshes = meshes_of_generated_world(render);
  // Each dictionary is let go before the next, as a game does once it has
  // handed the arrays to a mesh; `fresh` starts every mesh on new arrays.
  tessmark::MeshDictionaryArrays kept;
  const auto convert = [](tessmark::MeshDictionaryArrays& arrays, const DebugMeshData& mesh) {
    const tessmark::godot::Dictionary dictionary = arrays.build(mesh);
    benchmark::DoNotOptimize(dictionary.raw());
  };
  for (auto _ : state) {
    for (const DebugMeshData& mesh : meshes) {
      if (fresh) {
        tessmark::MeshDictionaryArrays new_arrays;
        convert(new_arrays, mesh);
      } else {
        convert(kept, mesh);
      }
    }
  }
}

void BM_MeshToDictionaryRenderAllRegions(benchmark::State& state) { convert_all(state, true, false); }
BENCHMARK(BM_MeshToDictionaryRenderAllRegions)->Unit(benchmark::kMillisecond);

void BM_MeshToDictionaryCollisionAllRegions(benchmark::State& state) { convert_all(state, false, false); }
BENCHMARK(BM_MeshToDictionaryCollisionAllRegions)->Unit(benchmark::kMillisecond);

void BM_MeshToDictionaryRenderAllRegionsFreshArrays(benchmark::State& state) {
  convert_all(state, true, true);
}
BENCHMARK(BM_MeshToDictionaryRenderAllRegionsFreshArrays)->Unit(benchmark::kMillisecond);

}  // namespace
