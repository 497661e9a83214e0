/*
 * Registers the TessmarkWorld class with the engine and binds each script method to a member
 * function under a script name and a list of argument names. register_tessmark_world must run
 * before scripts can use the class, and unregister_tessmark_world removes the class again.
 */
#include "tessmark_world.hpp"

#include "godot/class_binding.hpp"
#include "godot/method_binding.hpp"

namespace tessmark {

using godot::bind_method;

// The script API of TessmarkWorld, in the order scripts see it.
void register_tessmark_world() {
  // The class is registered first, and its methods are bound to it afterwards.
  godot::ClassBinding<TessmarkWorld>::register_class();
  // The template argument is the member function to call, the string is the name scripts call it
  // by, and the list names its arguments in parameter order.
  bind_method<&TessmarkWorld::reset_empty>("reset_empty", {"fill_type"});
  bind_method<&TessmarkWorld::load_blocks>("load_blocks", {"blocks"});
  // Binds three named arguments: include_lava, ore_factor and seed.
  bind_method<&TessmarkWorld::generate_cave_map>("generate_cave_map",
                                                 {"include_lava", "ore_factor", "seed"});
  bind_method<&TessmarkWorld::set_tessmark_virus>("set_tessmark_virus", {"enabled"});
  bind_method<&TessmarkWorld::set_block>("set_block", {"x", "y", "z", "block_type"});
  bind_method<&TessmarkWorld::block_at>("block_at", {"x", "y", "z"});
  // An empty list binds a method that takes no arguments.
  bind_method<&TessmarkWorld::lava_count>("lava_count", {});
  bind_method<&TessmarkWorld::take_dirty_regions>("take_dirty_regions", {});
  // Both mesh methods return a dictionary built on the calling thread from the live world.
  bind_method<&TessmarkWorld::build_region_debug_mesh>("build_region_debug_mesh", {"region"});
  bind_method<&TessmarkWorld::build_region_collision_mesh>("build_region_collision_mesh",
                                                           {"region", "player_team"});
  // The background form returns a job id, which is later matched against the "job_id" of a taken
  // result.
  bind_method<&TessmarkWorld::start_region_mesh_job>("start_region_mesh_job",
                                                     {"region", "player_team"});
  bind_method<&TessmarkWorld::take_region_mesh_job_result>("take_region_mesh_job_result", {});
  bind_method<&TessmarkWorld::raycast>("raycast", {"origin", "direction", "max_distance"});
  bind_method<&TessmarkWorld::scan_prospecting_radar>("scan_prospecting_radar", {"origin", "look_vector"});
  // Each of these three resource searches takes the same four leading arguments; only the plural
  // form adds a limit.
  bind_method<&TessmarkWorld::find_accessible_precious_resource>(
      "find_accessible_precious_resource",
      {"origin", "avoid_positions", "avoid_radius", "max_vertical_delta"});
  bind_method<&TessmarkWorld::find_accessible_precious_resources>(
      "find_accessible_precious_resources",
      {"origin", "avoid_positions", "avoid_radius", "max_vertical_delta", "limit"});
  bind_method<&TessmarkWorld::find_accessible_ore_resource>(
      "find_accessible_ore_resource",
      {"origin", "avoid_positions", "avoid_radius", "max_vertical_delta"});
  // Both path methods take the same four arguments and differ only in whether the bot may dig.
  bind_method<&TessmarkWorld::find_bot_surface_path>(
      "find_bot_surface_path", {"origin", "destination", "player_team", "max_nodes"});
  bind_method<&TessmarkWorld::find_bot_mining_path>(
      "find_bot_mining_path", {"origin", "destination", "player_team", "max_nodes"});
  // Binds seven named arguments, from origin through player_weight_max.
  bind_method<&TessmarkWorld::use_pickaxe>("use_pickaxe", {"origin", "direction", "mine_lava", "player_ore",
                                                          "player_ore_max", "player_weight", "player_weight_max"});
  bind_method<&TessmarkWorld::use_construction_gun>("use_construction_gun",
                                                    {"origin", "direction", "block_type", "player_team",
                                                     "player_ore", "player_ore_max", "sandbox"});
  bind_method<&TessmarkWorld::detonate_at>("detonate_at", {"x", "y", "z", "radius"});
  bind_method<&TessmarkWorld::do_lava_stuff>("do_lava_stuff", {});
  // get_blocks is bound last, which puts it at the end of the script API order.
  bind_method<&TessmarkWorld::get_blocks>("get_blocks", {});
}

// Removes the class registered in register_tessmark_world.
void unregister_tessmark_world() { godot::ClassBinding<TessmarkWorld>::unregister_class(); }

}  // namespace tessmark
