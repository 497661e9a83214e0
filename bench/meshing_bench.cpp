#include <benchmark/benchmark.h>

#include <cstdint>

#include "cave/generator.hpp"
#include "world/catalogue.hpp"
#include "world/grid.hpp"
#include "world/meshing.hpp"
#include "world/meshing_reference.hpp"

namespace {

using tessmark::World;

// A busy generated world: caves, tunnels, ore, rock and lava.
const World& bench_world() {
  static const World world = [] {
    World w;
    tessmark::generate_cave_map(w, true, 12, 424242);
    return w;
  }();
  return world;
}

// Dirt, or lava, and air alternating in all three directions: every solid
// cell shows all six faces, none of which can merge.
const World& checkerboard_world(tessmark::Block odd) {
  static World worlds[2];
  World& w = worlds[odd == tessmark::Block::Air ? 0 : 1];
  for (int z = 0; z < tessmark::kGridSize; ++z)
    for (int y = 0; y < tessmark::kGridSize; ++y)
      for (int x = 0; x < tessmark::kGridSize; ++x)
        w.blocks[static_cast<std::size_t>(tessmark::cell_index(x, y, z))] =
            static_cast<tessmark::BlockId>((x + y + z) % 2 == 0 ? tessmark::Block::Dirt : odd);
  return w;
}

// One record reused region after region, as the game's main thread does.
template <class Build>
void mesh_all_regions(benchmark::State& state, const World& world, Build build) {
  tessmark::DebugMeshData mesh;
  std::int64_t quads = 0;
  for (auto _ : state) {
    quads = 0;
    for (int r = 0; r < tessmark::kRegionCount; ++r) {
      build(world, r, mesh);
      quads += static_cast<std::int64_t>(mesh.vertices.size() / 4);
      benchmark::DoNotOptimize(mesh.vertices.data());
    }
  }
  state.counters["quads"] = static_cast<double>(quads);
}

void BM_RenderMeshesAllRegions(benchmark::State& state) {
  mesh_all_regions(state, bench_world(), [](const World& w, int r, tessmark::DebugMeshData& mesh) {
    tessmark::build_region_debug_mesh(w, r, mesh);
  });
}
BENCHMARK(BM_RenderMeshesAllRegions)->Unit(benchmark::kMillisecond);

void BM_CollisionMeshesAllRegions(benchmark::State& state) {
  mesh_all_regions(state, bench_world(), [](const World& w, int r, tessmark::DebugMeshData& mesh) {
    tessmark::build_region_collision_mesh(w, r, 1, mesh);
  });
}
BENCHMARK(BM_CollisionMeshesAllRegions)->Unit(benchmark::kMillisecond);

// The plain versions the tests compare with, as the yardstick: a mesher's
// figure divided by its plain one is steadier on a busy machine than either.
// They too write into the one reused record.
void plain_region_mesh(const World& w, int region, bool render, int team,
                       tessmark::DebugMeshData& mesh) {
  mesh.clear();
  const tessmark::CellBox box = tessmark::region_box(region);
  for (int d = 0; d < tessmark::kFaceDirectionCount; ++d)
    tessmark::reference::append_greedy_region_faces(w.blocks, mesh, d, box.x0, box.y0, box.z0,
                                                    box.x1, box.y1, box.z1, render, team);
}

void BM_PlainRenderMeshesAllRegions(benchmark::State& state) {
  mesh_all_regions(state, bench_world(), [](const World& w, int r, tessmark::DebugMeshData& mesh) {
    plain_region_mesh(w, r, true, 0, mesh);
  });
}
BENCHMARK(BM_PlainRenderMeshesAllRegions)->Unit(benchmark::kMillisecond);

void BM_PlainCollisionMeshesAllRegions(benchmark::State& state) {
  mesh_all_regions(state, bench_world(), [](const World& w, int r, tessmark::DebugMeshData& mesh) {
    plain_region_mesh(w, r, false, 1, mesh);
  });
}
BENCHMARK(BM_PlainCollisionMeshesAllRegions)->Unit(benchmark::kMillisecond);

// The fullest a region gets: 2 048 solid cells of six unmergeable faces each.
void BM_RenderMeshCheckerboardRegion(benchmark::State& state) {
  const World& world = checkerboard_world(tessmark::Block::Air);
  tessmark::DebugMeshData mesh;
  for (auto _ : state) {
    tessmark::build_region_debug_mesh(world, 21, mesh);
    benchmark::DoNotOptimize(mesh.vertices.data());
  }
  state.counters["quads"] = static_cast<double>(mesh.vertices.size() / 4);
}
BENCHMARK(BM_RenderMeshCheckerboardRegion)->Unit(benchmark::kMicrosecond);

void BM_CollisionMeshCheckerboardRegion(benchmark::State& state) {
  const World& world = checkerboard_world(tessmark::Block::Air);
  tessmark::DebugMeshData mesh;
  for (auto _ : state) {
    tessmark::build_region_collision_mesh(world, 21, 1, mesh);
    benchmark::DoNotOptimize(mesh.vertices.data());
  }
  state.counters["quads"] = static_cast<double>(mesh.vertices.size() / 4);
}
BENCHMARK(BM_CollisionMeshCheckerboardRegion)->Unit(benchmark::kMicrosecond);

// Dirt and lava: every face of both shows in a render mesh.
void BM_RenderMeshLavaCheckerboardRegion(benchmark::State& state) {
  const World& world = checkerboard_world(tessmark::Block::Lava);
  tessmark::DebugMeshData mesh;
  for (auto _ : state) {
    tessmark::build_region_debug_mesh(world, 21, mesh);
    benchmark::DoNotOptimize(mesh.vertices.data());
  }
  state.counters["quads"] = static_cast<double>(mesh.vertices.size() / 4);
}
BENCHMARK(BM_RenderMeshLavaCheckerboardRegion)->Unit(benchmark::kMicrosecond);

// A fresh record per region, as a background job builds them: includes
// allocating and freeing the arrays.
void BM_RenderMeshesAllRegionsFreshRecords(benchmark::State& state) {
  const World& world = bench_world();
  for (auto _ : state) {
    for (int r = 0; r < tessmark::kRegionCount; ++r) {
      const tessmark::DebugMeshData mesh = tessmark::build_region_debug_mesh(world, r);
      benchmark::DoNotOptimize(mesh.vertices.data());
    }
  }
}
BENCHMARK(BM_RenderMeshesAllRegionsFreshRecords)->Unit(benchmark::kMillisecond);

}  // namespace
