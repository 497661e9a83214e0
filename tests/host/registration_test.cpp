// What the engine learns when it loads the library, and how the library
// comes and goes with the initialisation levels.

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "host_fixture.hpp"

namespace tessmark::host {
namespace {

// One argument as the engine should record it: its name, its variant type code and a metadata
// code, which is kInt32 or kFloat32 for sized numbers and 0 for every other type.
struct ExpectedArgument {
  const char* name;
  std::int32_t type;
  std::int32_t metadata;
};

// The whole row is compared with the engine's record; when result is kNil the record must have no
// return, and result_metadata is then never checked.
struct ExpectedMethod {
  const char* name;
  std::uint32_t flags;
  std::vector<ExpectedArgument> arguments;
  std::int32_t result;  // kNil: no result
  std::int32_t result_metadata;
};

// The metadata and flag words are compared as exact integers. In the table, read-only queries such
// as block_at, raycast and the finders use kConst, and methods that edit the world or take queued
// results use kNormal.
constexpr std::int32_t kInt32 = 3, kInt64 = 4, kFloat32 = 9;
constexpr std::uint32_t kNormal = 1, kConst = 5;

// Shared argument records, so that coordinates and rays are spelled once; a change here changes
// every row that uses them.
const ExpectedArgument kX{"x", kInt, kInt32}, kY{"y", kInt, kInt32}, kZ{"z", kInt, kInt32};
const ExpectedArgument kOrigin{"origin", kVector3, 0}, kDirection{"direction", kVector3, 0};
// The four resource finder arguments. The plural finder extends this list, so any reorder here
// moves both signatures together.
const std::vector<ExpectedArgument> kResourceArguments = {
    kOrigin,
    {"avoid_positions", kPackedVector3Array, 0},
    {"avoid_radius", kFloat, kFloat32},
    {"max_vertical_delta", kFloat, kFloat32}};
const std::vector<ExpectedArgument> kPathArguments = {
    kOrigin,
    {"destination", kVector3, 0},
    {"player_team", kInt, kInt32},
    {"max_nodes", kInt, kInt32}};

// The plural finder's arguments are the singular finder's four in the same order, followed by a
// trailing "limit".
std::vector<ExpectedArgument> resource_arguments_with_limit() {
  std::vector<ExpectedArgument> arguments = kResourceArguments;
  arguments.push_back({"limit", kInt, kInt32});
  return arguments;
}

// The script API in registration order, as scripts and the editor see it.
const std::vector<ExpectedMethod> kMethodTable = {
    {"reset_empty", kNormal, {{"fill_type", kInt, kInt32}}, kNil, 0},
    {"load_blocks", kNormal, {{"blocks", kPackedByteArray, 0}}, kBool, 0},
    {"generate_cave_map",
     kNormal,
     {{"include_lava", kBool, 0}, {"ore_factor", kInt, kInt32}, {"seed", kInt, kInt32}},
     kBool,
     0},
    {"set_tessmark_virus", kNormal, {{"enabled", kBool, 0}}, kNil, 0},
    {"set_block", kNormal, {kX, kY, kZ, {"block_type", kInt, kInt32}}, kBool, 0},
    {"block_at", kConst, {kX, kY, kZ}, kInt, kInt32},
    {"lava_count", kConst, {}, kInt, kInt32},
    {"take_dirty_regions", kNormal, {}, kPackedInt32Array, 0},
    {"build_region_debug_mesh", kConst, {{"region", kInt, kInt32}}, kDictionary, 0},
    {"build_region_collision_mesh",
     kConst,
     {{"region", kInt, kInt32}, {"player_team", kInt, kInt32}},
     kDictionary,
     0},
    {"start_region_mesh_job",
     kNormal,
     {{"region", kInt, kInt32}, {"player_team", kInt, kInt32}},
     kInt,
     kInt64},
    {"take_region_mesh_job_result", kNormal, {}, kDictionary, 0},
    {"raycast", kConst, {kOrigin, kDirection, {"max_distance", kFloat, kFloat32}}, kDictionary, 0},
    {"scan_prospecting_radar", kConst, {kOrigin, {"look_vector", kVector3, 0}}, kDictionary, 0},
    {"find_accessible_precious_resource", kConst, kResourceArguments, kDictionary, 0},
    {"find_accessible_precious_resources", kConst, resource_arguments_with_limit(), kArray, 0},
    {"find_accessible_ore_resource", kConst, kResourceArguments, kDictionary, 0},
    {"find_bot_surface_path", kConst, kPathArguments, kPackedVector3Array, 0},
    {"find_bot_mining_path", kConst, kPathArguments, kPackedVector3Array, 0},
    {"use_pickaxe",
     kNormal,
     {kOrigin,
      kDirection,
      {"mine_lava", kBool, 0},
      {"player_ore", kInt, kInt32},
      {"player_ore_max", kInt, kInt32},
      {"player_weight", kInt, kInt32},
      {"player_weight_max", kInt, kInt32}},
     kDictionary,
     0},
    {"use_construction_gun",
     kNormal,
     {kOrigin,
      kDirection,
      {"block_type", kInt, kInt32},
      {"player_team", kInt, kInt32},
      {"player_ore", kInt, kInt32},
      {"player_ore_max", kInt, kInt32},
      {"sandbox", kBool, 0}},
     kDictionary,
     0},
    {"detonate_at", kNormal, {kX, kY, kZ, {"radius", kInt, kInt32}}, kDictionary, 0},
    {"do_lava_stuff", kNormal, {}, kNil, 0},
    {"get_blocks", kConst, {}, kPackedByteArray, 0},
};

// The records are matched by position, so the table must list methods in the order the library
// registers them; for example methods[0] must be reset_empty. A virtual lookup with a null name is
// expected to answer null.
TEST_F(HostTest, OneClassDerivedFromRefCountedWithTheMethodTable) {
  EXPECT_EQ(host.class_names(), std::set<std::string>{"TessmarkWorld"});
  const ClassRecord& record = *host.find_class("TessmarkWorld");
  EXPECT_EQ(record.parent, "RefCounted");
  EXPECT_TRUE(record.is_exposed);
  EXPECT_FALSE(record.is_virtual || record.is_abstract || record.is_runtime);
  EXPECT_EQ(record.get_virtual(record.userdata, nullptr, 0), nullptr);

  // This pins the table's own length. The next assertion stops the test before the loop indexes
  // past record.methods when the counts differ.
  ASSERT_EQ(kMethodTable.size(), 24u);
  ASSERT_EQ(record.methods.size(), kMethodTable.size());
  for (std::size_t i = 0; i < kMethodTable.size(); ++i) {
    const ExpectedMethod& want = kMethodTable[i];
    const MethodRecord& got = record.methods[i];
    // Labels every failure inside this iteration with the method's name.
    SCOPED_TRACE(want.name);
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.flags, want.flags);
    EXPECT_EQ(got.default_argument_count, 0u);
    // has_return must agree with whether the table gives a result; the result's type and metadata
    // are compared only when there is one.
    EXPECT_EQ(got.has_return, want.result != kNil);
    if (got.has_return) {
      EXPECT_EQ(got.result.type, want.result);
      EXPECT_EQ(got.result.metadata, want.result_metadata);
    }
    // ASSERT rather than EXPECT, so that a shorter recorded list ends the test before
    // got.arguments[a] is read out of range.
    ASSERT_EQ(got.arguments.size(), want.arguments.size());
    for (std::size_t a = 0; a < want.arguments.size(); ++a) {
      EXPECT_EQ(got.arguments[a].name, want.arguments[a].name);
      EXPECT_EQ(got.arguments[a].type, want.arguments[a].type);
      EXPECT_EQ(got.arguments[a].metadata, want.arguments[a].metadata);
    }
  }
}

// host.looked_up holds every interface function name the library fetched, so a substring match
// finds any property, signal or constant registration function it asked for.
TEST_F(HostTest, RegistersNoPropertiesSignalsOrConstants) {
  // The library never asks for the functions that would register them.
  for (const std::string& name : host.looked_up) {
    EXPECT_EQ(name.find("property"), std::string::npos) << name;
    EXPECT_EQ(name.find("signal"), std::string::npos) << name;
    EXPECT_EQ(name.find("constant"), std::string::npos) << name;
  }
  // Each interface function is looked up once, at load.
  std::vector<std::string> sorted = host.looked_up;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
}

// Loads and unloads with no object in between.
class Lifecycle : public ::testing::Test {
 protected:
  // Tests that already unloaded reach this second unload too, so it must be harmless on an
  // unloaded host. It then requires no interface faults and no engine bodies or names left alive.
  void TearDown() override {
    host.unload();
    EXPECT_EQ(host.faults, std::vector<std::string>{});
    EXPECT_EQ(live_bodies(), 0);
    EXPECT_EQ(live_names(), 0);
  }
  EngineHost host;
};

// Expected class sets for each entry of classes_after_level.
const std::set<std::string> kNone;
const std::set<std::string> kWorld{"TessmarkWorld"};

TEST_F(Lifecycle, StartupRunsEveryLevelAndTheClassLivesFromSceneToSceneDeinit) {
  ASSERT_TRUE(host.load(LoadMode::kStartup));
  // The library reports Scene as its minimum level, which is where hot loading begins.
  EXPECT_EQ(host.minimum_level, kScene);
  host.unload();
  EXPECT_EQ(host.initialized, (std::vector<std::int32_t>{kCore, kServers, kScene, kEditor}));
  EXPECT_EQ(host.deinitialized, (std::vector<std::int32_t>{kEditor, kScene, kServers, kCore}));
  // After Core, Servers, Scene, Editor; then after deinit of Editor, Scene, Servers, Core.
  EXPECT_EQ(host.classes_after_level, (std::vector<std::set<std::string>>{
                                          kNone, kNone, kWorld, kWorld, kWorld, kNone, kNone,
                                          kNone}));
}

// A hot load runs only the levels from the minimum upward, so Core and Servers are neither
// initialized nor deinitialized.
TEST_F(Lifecycle, HotLoadStartsAtTheMinimumLevel) {
  ASSERT_TRUE(host.load(LoadMode::kHotLoad));
  EXPECT_EQ(host.initialized, (std::vector<std::int32_t>{kScene, kEditor}));
  EXPECT_EQ(host.class_names(), kWorld);
  host.unload();
  EXPECT_EQ(host.deinitialized, (std::vector<std::int32_t>{kEditor, kScene}));
  EXPECT_EQ(host.class_names(), kNone);
}

// Each round makes a fresh object and expects lava_count 1 after setting one block to 19, so a
// world or count kept from the previous load would show up as a wrong count.
TEST_F(Lifecycle, LoadsAgainAfterUnloading) {
  for (LoadMode mode : {LoadMode::kStartup, LoadMode::kHotLoad, LoadMode::kStartup}) {
    ASSERT_TRUE(host.load(mode));
    Object* world = host.instantiate("TessmarkWorld");
    ASSERT_NE(world, nullptr);
    EXPECT_TRUE(host.ptrcall(world, "set_block", {3, 3, 3, 19}).as_bool());
    EXPECT_EQ(host.ptrcall(world, "lava_count", {}).as_int(), 1);
    host.free_object(world);
    host.unload();
    EXPECT_EQ(host.class_names(), kNone);
  }
  EXPECT_EQ(host.errors, std::vector<std::string>{});
}

// Withholding one interface function makes its lookup fail. The load must then fail, report
// exactly one error naming that function and leave nothing loaded; the same host then loads
// normally once the function is available again.
TEST_F(Lifecycle, EntryRefusesAnEngineWithoutAFunctionItNeeds) {
  host.withheld = {"classdb_register_extension_class5"};
  EXPECT_FALSE(host.load());
  EXPECT_FALSE(host.loaded());
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_NE(host.errors[0].find("classdb_register_extension_class5"), std::string::npos);

  host.withheld.clear();
  host.errors.clear();
  ASSERT_TRUE(host.load());  // and loads once the engine has it
  EXPECT_EQ(host.class_names(), kWorld);
}

// The same refusal, caused by a missing built-in method getter.
TEST_F(Lifecycle, EntryRefusesAnEngineWithoutABuiltInMethod) {
  host.withheld = {"variant_get_ptr_builtin_method"};
  EXPECT_FALSE(host.load());
  EXPECT_EQ(host.errors.size(), 1u);
}

// Each extension object sits on its own RefCounted engine object. A block set in one world must
// read 0 through the other object, and freeing both must bring live_objects back to 0.
TEST_F(Lifecycle, ObjectsAreAttachedToARefCountedEngineObject) {
  ASSERT_TRUE(host.load());
  Object* world = host.instantiate("TessmarkWorld");
  EXPECT_EQ(world->engine_class, "RefCounted");
  EXPECT_EQ(world->extension_class, "TessmarkWorld");
  Object* second = host.instantiate("TessmarkWorld");
  EXPECT_NE(world->instance, second->instance);  // each object has its own world
  host.ptrcall(world, "set_block", {4, 4, 4, 2});
  EXPECT_EQ(host.ptrcall(second, "block_at", {4, 4, 4}).as_int(), 0);
  host.free_object(second);
  host.free_object(world);
  EXPECT_EQ(host.live_objects, 0);
}

}  // namespace
}  // namespace tessmark::host
