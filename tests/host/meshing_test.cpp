// Region meshes and background mesh jobs through the engine: the mesh
// dictionaries' keys, order and array types, job ids and results, the world
// each job sees, and jobs that outlive their world object or run into the
// library's unloading.

#include <chrono>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/values.hpp"
#include "host_fixture.hpp"

namespace tessmark::host {
namespace {

const std::vector<std::string> kMeshKeys{"vertices", "normals",     "uvs",    "colors",
                                         "shade_colors", "texture_ids", "indices"};
const std::vector<std::int32_t> kMeshTypes{kPackedVector3Array, kPackedVector3Array,
                                           kPackedVector2Array, kPackedColorArray,
                                           kPackedColorArray,   kPackedInt32Array,
                                           kPackedInt32Array};

// Seven arrays in order with their engine types, sized for `quads` quads.
void expect_mesh_dictionary(const Value& mesh, std::size_t quads, const std::string& what) {
  ASSERT_EQ(mesh.type(), kDictionary) << what;
  ASSERT_EQ(mesh.keys(), kMeshKeys) << what;
  for (std::size_t k = 0; k < kMeshKeys.size(); ++k) {
    const Value array = mesh.at(kMeshKeys[k]);
    EXPECT_EQ(array.type(), kMeshTypes[k]) << what << " " << kMeshKeys[k];
    EXPECT_EQ(array.size(), (kMeshKeys[k] == "indices" ? 6 : 4) * quads) << what << " " << kMeshKeys[k];
  }
}

// Every array bit for bit.
void expect_same_mesh(const Value& actual, const Value& expected, const std::string& what) {
  ASSERT_EQ(actual.keys(), kMeshKeys) << what;
  for (const std::string& key : kMeshKeys)
    EXPECT_EQ(actual.at(key).packed_bytes(), expected.at(key).packed_bytes()) << what << " " << key;
}

class MeshMethods : public HostTest, public ::testing::WithParamInterface<CallPath> {
 protected:
  Value run(const std::string& method, const std::vector<Value>& args = {}) {
    return invoke(GetParam(), method, args);
  }

  // Jobs finish on their own time; poll like a game loop would.
  Value next_job_result() {
    for (int tries = 0; tries < 20000; ++tries) {
      Value result = run("take_region_mesh_job_result");
      if (result.size() != 0) return result;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ADD_FAILURE() << "no job result arrived";
    return run("take_region_mesh_job_result");
  }
};

TEST_P(MeshMethods, MeshDictionaryHoldsSevenTypedArraysInOrder) {
  ASSERT_TRUE(run("set_block", {20, 20, 20, 2}).as_bool());  // Ore, in region 21
  const Value render = run("build_region_debug_mesh", {21});
  expect_mesh_dictionary(render, 6, "render");
  EXPECT_EQ(render.at("texture_ids").int32_values(), std::vector<std::int32_t>(24, 2));
  EXPECT_EQ(render.at("vertices").vec3_values()[0], (Vec3{21, 20, 20}));
  EXPECT_EQ(render.at("normals").vec3_values()[0], (Vec3{1, 0, 0}));
  EXPECT_EQ(render.at("indices").int32_values()[5], 2);
  expect_mesh_dictionary(run("build_region_collision_mesh", {21, 1}), 6, "collision");
}

TEST_P(MeshMethods, RegionsOutsideTheGridGiveSevenEmptyArrays) {
  run("reset_empty", {1});
  for (const int region : {64, -1, 1000}) {
    expect_mesh_dictionary(run("build_region_debug_mesh", {region}), 0, std::to_string(region));
    expect_mesh_dictionary(run("build_region_collision_mesh", {region, 1}), 0, std::to_string(region));
  }
  expect_mesh_dictionary(run("build_region_debug_mesh", {0}), 3 * 15 * 15, "region 0");
}

TEST_P(MeshMethods, AGateIsOpenOnlyInItsTeamsCollisionMesh) {
  ASSERT_TRUE(run("set_block", {30, 30, 30, 20}).as_bool());  // Team1Gate, region 21
  expect_mesh_dictionary(run("build_region_collision_mesh", {21, 1}), 0, "team 1");
  expect_mesh_dictionary(run("build_region_collision_mesh", {21, 2}), 6, "team 2");
  expect_mesh_dictionary(run("build_region_collision_mesh", {21, 0}), 6, "team 0");
}

TEST_P(MeshMethods, JobIdsCountFromOneAndRefusedRegionsUseNone) {
  EXPECT_EQ(run("take_region_mesh_job_result").size(), 0u);
  EXPECT_EQ(run("start_region_mesh_job", {5, 1}).as_int(), 1);
  EXPECT_EQ(run("start_region_mesh_job", {64, 1}).as_int(), 0);
  EXPECT_EQ(run("start_region_mesh_job", {-1, 1}).as_int(), 0);
  EXPECT_EQ(run("start_region_mesh_job", {6, 2}).as_int(), 2);
  std::set<std::int64_t> ids;
  for (int n = 0; n < 2; ++n) {
    const Value result = next_job_result();
    ASSERT_EQ(result.keys(), (std::vector<std::string>{"job_id", "region", "render", "collision"}));
    const std::int64_t id = result.at("job_id").as_int();
    EXPECT_EQ(result.at("region").as_int(), id == 1 ? 5 : 6);
    EXPECT_TRUE(ids.insert(id).second) << id;
  }
  EXPECT_EQ(ids, (std::set<std::int64_t>{1, 2}));
  EXPECT_EQ(run("take_region_mesh_job_result").size(), 0u);
}

// A job meshes the world as it was when it started.
TEST_P(MeshMethods, JobResultIsTheMeshOfTheWorldAtItsStart) {
  for (const Vec3& c : {Vec3{20, 20, 5}, Vec3{21, 20, 5}, Vec3{25, 25, 7}})
    run("set_block", {static_cast<int>(c.x), static_cast<int>(c.y), static_cast<int>(c.z), 2});
  run("set_block", {26, 25, 7, 20});  // Team1Gate
  run("set_block", {18, 18, 3, 19});  // Lava
  const Value render = run("build_region_debug_mesh", {5});
  const Value collision = run("build_region_collision_mesh", {5, 1});
  EXPECT_EQ(run("start_region_mesh_job", {5, 1}).as_int(), 1);
  run("set_block", {22, 22, 8, 1});
  run("set_block", {20, 20, 5, 0});
  const Value result = next_job_result();
  EXPECT_EQ(result.at("job_id").as_int(), 1);
  EXPECT_EQ(result.at("region").as_int(), 5);
  expect_mesh_dictionary(result.at("render"), render.at("vertices").size() / 4, "render");
  expect_same_mesh(result.at("render"), render, "render");
  expect_same_mesh(result.at("collision"), collision, "collision");
  EXPECT_EQ(run("take_region_mesh_job_result").size(), 0u);
}

// Starts with no edit in between may share one copy of the world; an edit
// before the next start must still reach that job, and only that job.
TEST_P(MeshMethods, EditsBetweenTwoStartsShowOnlyInTheLaterJob) {
  run("set_block", {20, 20, 5, 2});  // Ore, region 5
  const Value render_before = run("build_region_debug_mesh", {5});
  const Value collision_before = run("build_region_collision_mesh", {5, 1});
  EXPECT_EQ(run("start_region_mesh_job", {5, 1}).as_int(), 1);
  EXPECT_EQ(run("start_region_mesh_job", {5, 1}).as_int(), 2);
  run("set_block", {20, 20, 5, 0});
  run("set_block", {22, 22, 8, 20});  // Team1Gate: open for team 1 only
  const Value render_after = run("build_region_debug_mesh", {5});
  const Value collision_after = run("build_region_collision_mesh", {5, 1});
  ASSERT_NE(render_after.at("vertices").vec3_values(), render_before.at("vertices").vec3_values());
  EXPECT_EQ(run("start_region_mesh_job", {5, 1}).as_int(), 3);
  std::set<std::int64_t> ids;
  for (int n = 0; n < 3; ++n) {
    const Value result = next_job_result();
    const std::int64_t id = result.at("job_id").as_int();
    EXPECT_TRUE(ids.insert(id).second) << id;
    const bool later = id == 3;
    expect_same_mesh(result.at("render"), later ? render_after : render_before,
                     "render of job " + std::to_string(id));
    expect_same_mesh(result.at("collision"), later ? collision_after : collision_before,
                     "collision of job " + std::to_string(id));
  }
  EXPECT_EQ(run("take_region_mesh_job_result").size(), 0u);
}

// Jobs write their meshes into the engine's arrays by a path of their own:
// on a generated world, every region's job result equals the immediate
// methods' dictionaries bit for bit, for a team with and without gates.
TEST_P(MeshMethods, JobResultsOfAGeneratedWorldEqualTheImmediateMeshes) {
  ASSERT_TRUE(run("generate_cave_map", {true, 12, 424242}).as_bool());
  run("set_block", {30, 30, 30, 20});  // Team1Gate
  std::map<std::int64_t, std::pair<std::int64_t, std::int64_t>> region_and_team;  // by job id
  for (std::int64_t region = 0; region < 64; ++region) {
    const std::int64_t team = region % 3;
    region_and_team[run("start_region_mesh_job", {region, team}).as_int()] = {region, team};
  }
  for (std::size_t n = 0; n < region_and_team.size(); ++n) {
    const Value result = next_job_result();
    const auto [region, team] = region_and_team.at(result.at("job_id").as_int());
    const std::string what = "region " + std::to_string(region);
    expect_same_mesh(result.at("render"), run("build_region_debug_mesh", {region}), what);
    expect_same_mesh(result.at("collision"), run("build_region_collision_mesh", {region, team}), what);
  }
}

// The engine arrays of one mesh are written again for the next mesh of its
// kind; a result the script still holds must not change with them.
TEST_P(MeshMethods, HeldMeshesStayAsTheyWereWhileLaterOnesAreBuilt) {
  ASSERT_TRUE(run("generate_cave_map", {true, 12, 424242}).as_bool());
  using Bytes = std::map<std::string, std::vector<std::uint8_t>>;
  const auto bytes_of = [](const Value& mesh) {
    Bytes bytes;
    for (const std::string& key : kMeshKeys) bytes[key] = mesh.at(key).packed_bytes();
    return bytes;
  };
  EXPECT_EQ(run("start_region_mesh_job", {9, 1}).as_int(), 1);
  const Value held_render = run("build_region_debug_mesh", {5});
  const Value held_collision = run("build_region_collision_mesh", {5, 1});
  const Value held_job = next_job_result();
  const Bytes render = bytes_of(held_render), collision = bytes_of(held_collision),
              job_render = bytes_of(held_job.at("render")), job_collision = bytes_of(held_job.at("collision"));
  ASSERT_FALSE(render.at("vertices").empty());
  ASSERT_FALSE(job_collision.at("vertices").empty());

  for (std::int64_t region : {4, 6, 40, 63, 5}) {
    run("start_region_mesh_job", {region, 2});
    run("build_region_debug_mesh", {region});
    run("build_region_collision_mesh", {region, 0});
    next_job_result();
  }
  run("build_region_debug_mesh", {-1});  // seven empty arrays
  EXPECT_EQ(bytes_of(held_render), render);
  EXPECT_EQ(bytes_of(held_collision), collision);
  EXPECT_EQ(bytes_of(held_job.at("render")), job_render);
  EXPECT_EQ(bytes_of(held_job.at("collision")), job_collision);
}

INSTANTIATE_TEST_SUITE_P(BothCallPaths, MeshMethods, ::testing::ValuesIn(kBothPaths),
                         call_path_name);

// Hundreds of jobs started with edits in between, results taken while
// others still run, a second world object on the same workers, both objects
// freed with jobs in flight, and the library shut down right after with jobs
// still queued and running: every result arrives at most once and shows the
// world of its start, nothing crashes or leaks, and no worker is left
// running the unloaded code.
TEST_F(HostTest, MeshJobsOutliveTheirWorldAndEndBeforeUnload) {
  const auto edit = [&](Object* target, int i) {
    host.ptrcall(target, "set_block", {1 + (i * 7) % 62, 1 + (i * 13) % 62, 1 + (i * 29) % 62, i % 22});
  };
  for (int i = 0; i < 400; ++i) edit(world, i);
  std::set<std::int64_t> seen;
  std::map<std::int64_t, std::vector<Vec3>> vertices_at_start;  // of a sample of jobs
  const auto take_one = [&] {
    const Value result = host.ptrcall(world, "take_region_mesh_job_result", {});
    if (result.size() == 0) return;
    const std::int64_t id = result.at("job_id").as_int();
    EXPECT_TRUE(seen.insert(id).second) << "job " << id << " delivered twice";
    EXPECT_EQ(result.at("region").as_int(), (id - 1) % 64);
    const auto expected = vertices_at_start.find(id);
    if (expected != vertices_at_start.end()) {
      EXPECT_EQ(result.at("render").at("vertices").vec3_values(), expected->second) << "job " << id;
    }
  };
  Object* other = host.instantiate("TessmarkWorld");
  ASSERT_NE(other, nullptr);
  host.ptrcall(other, "reset_empty", {1});
  for (int i = 0; i < 300; ++i) {
    if (i % 8 == 0) edit(world, 400 + i);
    if (i % 40 == 0) {
      vertices_at_start[i + 1] =
          host.ptrcall(world, "build_region_debug_mesh", {i % 64}).at("vertices").vec3_values();
    }
    EXPECT_EQ(host.ptrcall(world, "start_region_mesh_job", {i % 64, i % 3}).as_int(), i + 1);
    if (i % 6 == 0) {
      edit(other, i);
      host.ptrcall(other, "start_region_mesh_job", {i % 64, 2});
    }
    if (i % 5 == 0) take_one();
  }
  host.free_object(other);
  for (int i = 0; i < 20; ++i) take_one();
  host.free_object(world);
  world = nullptr;
  host.unload();
  EXPECT_LE(seen.size(), 300u);
  EXPECT_EQ(host.errors, std::vector<std::string>{});
}

}  // namespace
}  // namespace tessmark::host
