#pragma once
// TessmarkWorld, the one object game scripts hold: a World plus the
// bookkeeping of background mesh jobs. Each script method is an ordinary
// member function; its engine glue is derived from its signature when it is
// registered in tessmark_world.cpp.

#include <cstdint>
#include <memory>

#include "godot/access.hpp"
#include "godot/dictionary.hpp"
#include "godot/dictionary_array.hpp"
#include "godot/packed_arrays.hpp"
#include "godot/values.hpp"
#include "mesh_dictionary.hpp"
#include "mesh_jobs.hpp"
#include "world/grid.hpp"
#include "world/meshing.hpp"

namespace tessmark {

class TessmarkWorld {
 public:
  static constexpr const char* kClassName = "TessmarkWorld";
  static constexpr const char* kParentClassName = "RefCounted";

  World world;

  // Shared access for const methods, exclusive for the others.
  godot::AccessTracker access;

  // Grid (methods_grid.cpp).
  void reset_empty(std::int32_t fill_type);
  bool load_blocks(const godot::PackedByteArray& blocks);
  void set_tessmark_virus(bool enabled);
  bool set_block(std::int32_t x, std::int32_t y, std::int32_t z, std::int32_t block_type);
  std::int32_t block_at(std::int32_t x, std::int32_t y, std::int32_t z) const;
  std::int32_t lava_count() const;
  godot::PackedInt32Array take_dirty_regions();
  // Every cell's block id in cell-index order: what load_blocks takes back.
  godot::PackedByteArray get_blocks() const;

  // Region meshes (methods_meshing.cpp).
  godot::Dictionary build_region_debug_mesh(std::int32_t region) const;
  godot::Dictionary build_region_collision_mesh(std::int32_t region, std::int32_t player_team) const;
  std::int64_t start_region_mesh_job(std::int32_t region, std::int32_t player_team);
  godot::Dictionary take_region_mesh_job_result();

  // Finished background mesh jobs waiting to be taken, and the id the next
  // job gets.
  std::shared_ptr<MeshJobQueue> mesh_job_results = std::make_shared<MeshJobQueue>();
  std::int64_t next_mesh_job_id = 1;
  // The world copy jobs share while the world stays unchanged, and the
  // workers that run them.
  WorldSnapshots mesh_job_snapshots;
  MeshJobPool* mesh_job_pool = &shared_mesh_job_pool();

  // Changes whenever the world may have changed: every exclusive call may
  // change it, except the two job methods, which count themselves back out.
  std::uint64_t world_version() const { return access.exclusive_calls() - mesh_job_calls_; }

  // Generation (methods_generation.cpp).
  bool generate_cave_map(bool include_lava, std::int32_t ore_factor, std::int32_t seed);

  // Play: the raycast, the radar, the player's tools and detonation (methods_play.cpp).
  godot::Dictionary raycast(godot::Vector3 origin, godot::Vector3 direction, float max_distance) const;
  godot::Dictionary scan_prospecting_radar(godot::Vector3 origin, godot::Vector3 look_vector) const;
  godot::Dictionary use_pickaxe(godot::Vector3 origin, godot::Vector3 direction, bool mine_lava,
                                std::int32_t player_ore, std::int32_t player_ore_max,
                                std::int32_t player_weight, std::int32_t player_weight_max);
  godot::Dictionary use_construction_gun(godot::Vector3 origin, godot::Vector3 direction,
                                         std::int32_t block_type, std::int32_t player_team,
                                         std::int32_t player_ore, std::int32_t player_ore_max,
                                         bool sandbox);
  godot::Dictionary detonate_at(std::int32_t x, std::int32_t y, std::int32_t z, std::int32_t radius);

  // Lava (methods_lava.cpp).
  void do_lava_stuff();

  // Bots and resources (methods_bots.cpp).
  godot::Dictionary find_accessible_precious_resource(
      godot::Vector3 origin, const godot::PackedVector3Array& avoid_positions, float avoid_radius,
      float max_vertical_delta) const;
  godot::DictionaryArray find_accessible_precious_resources(
      godot::Vector3 origin, const godot::PackedVector3Array& avoid_positions, float avoid_radius,
      float max_vertical_delta, std::int32_t limit) const;
  godot::Dictionary find_accessible_ore_resource(godot::Vector3 origin,
                                                 const godot::PackedVector3Array& avoid_positions,
                                                 float avoid_radius,
                                                 float max_vertical_delta) const;
  godot::PackedVector3Array find_bot_surface_path(godot::Vector3 origin, godot::Vector3 destination,
                                                  std::int32_t player_team,
                                                  std::int32_t max_nodes) const;
  godot::PackedVector3Array find_bot_mining_path(godot::Vector3 origin, godot::Vector3 destination,
                                                 std::int32_t player_team,
                                                 std::int32_t max_nodes) const;

 private:
  // Reused by the immediate mesh methods so that meshing region after region
  // does not allocate and free the arrays every time. Main thread only.
  mutable DebugMeshData mesh_scratch;
  // The engine arrays of the last render and collision mesh handed out,
  // refilled for the next one. Main thread only.
  mutable MeshDictionaryArrays render_arrays_, collision_arrays_;

  std::uint64_t mesh_job_calls_ = 0;
};

// Announces TessmarkWorld and its script methods to the engine, and takes
// them back.
void register_tessmark_world();
void unregister_tessmark_world();

}  // namespace tessmark
