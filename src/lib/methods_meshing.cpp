// The region mesh methods: meshes built at once from the live world, and
// background jobs that build them from a snapshot and are collected later.

#include <system_error>

#include "godot/method_failure.hpp"
#include "mesh_jobs.hpp"
#include "tessmark_world.hpp"
#include "world/meshing.hpp"

namespace tessmark {

godot::Dictionary TessmarkWorld::build_region_debug_mesh(std::int32_t region) const {
  // Builds into the member scratch mesh, so repeated calls reuse its buffers, then copies into the
  // kept render arrays.
  tessmark::build_region_debug_mesh(world, region, mesh_scratch);
  return render_arrays_.build(mesh_scratch);
}

godot::Dictionary TessmarkWorld::build_region_collision_mesh(std::int32_t region,
                                                             std::int32_t player_team) const {
  tessmark::build_region_collision_mesh(world, region, player_team, mesh_scratch);
  // Collision meshes use their own kept arrays, so a returned render dictionary's arrays are not
  // written by a collision build.
  return collision_arrays_.build(mesh_scratch);
}

std::int64_t TessmarkWorld::start_region_mesh_job(std::int32_t region, std::int32_t player_team) {
  // Counted even when the region is rejected below.
  ++mesh_job_calls_;
  // An invalid region returns 0 and takes no job id.
  if (!is_region(region)) return 0;
  // The id is taken before the submit, so a submit that throws still uses up this id.
  const std::int64_t job_id = next_mesh_job_id++;
  try {
    mesh_job_pool->submit({mesh_job_snapshots.of(world, world_version()), mesh_job_results, job_id,
                           region, player_team});
  } catch (const std::system_error&) {
    // Only a refused thread becomes a script-visible failure; std::bad_alloc from the snapshot or
    // the queue passes on as it is.
    throw godot::MethodFailure("failed to spawn thread");
  }
  return job_id;
}

godot::Dictionary TessmarkWorld::take_region_mesh_job_result() {
  ++mesh_job_calls_;
  godot::Dictionary out;
  std::optional<RegionMeshJobResult> result = mesh_job_results->pop();
  // When no job has finished, the script gets an empty dictionary.
  if (!result) return out;
  out.set("job_id", result->job_id);
  out.set("region", static_cast<std::int64_t>(result->region));
  out.set("render", render_arrays_.build(result->render));
  out.set("collision", collision_arrays_.build(result->collision));
  // Handed back only after both builds have copied out of it, so later jobs can build into these
  // meshes.
  mesh_job_pool->give_back(std::move(*result));
  return out;
}

}  // namespace tessmark
