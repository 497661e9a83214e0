// Background mesh jobs below the engine: the result queue, world snapshots
// and the worker pool on their own, then TessmarkWorld's job methods bound
// straight to the stand-in engine, where the object's insides can be seen.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "bound_engine_test.hpp"
#include "mesh_jobs.hpp"
#include "tessmark_world.hpp"
#include "world/catalogue.hpp"
#include "world/meshing.hpp"

namespace tessmark {
namespace {

using host::Value;

World busy_world() {
  World w;
  for (int i = 0; i < 3000; ++i)
    w.set_block(1 + (i * 7) % 62, 1 + (i * 13) % 62, 1 + (i * 29) % 62,
                static_cast<BlockId>(1 + i % 21));
  return w;
}

// Jobs finish on their own time; wait for a condition like a game loop would.
template <typename Done>
bool eventually(Done done) {
  for (int tries = 0; tries < 30000; ++tries) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

TEST(MeshJobQueue, HandsOutResultsOldestFirst) {
  MeshJobQueue queue;
  EXPECT_FALSE(queue.pop().has_value());
  for (std::int64_t id = 1; id <= 3; ++id) queue.push({{}, {}, id, static_cast<std::int32_t>(id * 10)});
  for (std::int64_t id = 1; id <= 3; ++id) {
    const auto result = queue.pop();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->job_id, id);
    EXPECT_EQ(result->region, id * 10);
  }
  EXPECT_FALSE(queue.pop().has_value());
}

TEST(MeshJobSnapshots, OneCopyPerWorldStateWhileAnyJobHoldsIt) {
  World world = busy_world();
  WorldSnapshots snapshots;
  std::vector<WorldSnapshot> held;
  for (int i = 0; i < 64; ++i) held.push_back(snapshots.of(world, 7));
  EXPECT_EQ(snapshots.copies_made(), 1u);
  EXPECT_EQ(held.front(), held.back());

  world.set_block(5, 5, 5, id(Block::Ore));
  WorldSnapshot after = snapshots.of(world, 8);
  EXPECT_EQ(snapshots.copies_made(), 2u);
  EXPECT_EQ(held.front()->block_at(5, 5, 5), id(Block::Air));
  EXPECT_EQ(after->block_at(5, 5, 5), id(Block::Ore));

  // The copy goes with its last holder; the next start copies again.
  const std::weak_ptr<const World> watch = after;
  after.reset();
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(snapshots.of(world, 8)->block_at(5, 5, 5), id(Block::Ore));
  EXPECT_EQ(snapshots.copies_made(), 3u);
}

// Snapshots let go are kept and brought up to date for later starts; each
// must still equal the world of its start, cell for cell, whichever spare it
// came from and however many regions changed since.
TEST(MeshJobSnapshots, ReusedSnapshotsEqualTheWorldOfTheirStart) {
  World world = busy_world();
  WorldSnapshots snapshots;
  std::vector<WorldSnapshot> held;
  for (std::uint64_t version = 1; version <= 40; ++version) {
    // One to a few cells, across region faces; now and then a whole reload.
    for (std::uint64_t i = 0; i < version % 5; ++i) {
      const int c = 1 + static_cast<int>((version * 37 + i * 11) % 62);
      world.set_block(c, 63 - c, (c * 5) % 62 + 1, static_cast<BlockId>(version % 22));
    }
    if (version % 13 == 0) world.reset_empty(static_cast<BlockId>(version % 7));
    held.push_back(snapshots.of(world, version));
    ASSERT_EQ(held.back()->blocks, world.blocks) << version;
    EXPECT_EQ(held.back()->lava_count, world.lava_count) << version;
    // Let go of snapshots in varying order, so spares of several ages come back.
    if (version % 3 != 0) held.erase(held.begin());
    if (version % 4 == 0) held.clear();
  }
}

// Results are taken while other jobs run and the world is edited between
// starts: every job delivers once, with the meshes of the world at its start,
// also when it builds into the arrays of results taken before.
TEST(MeshJobPool, EveryJobDeliversTheMeshesOfTheWorldAtItsStart) {
  MeshJobPool pool(2);
  WorldSnapshots snapshots;
  auto queue = std::make_shared<MeshJobQueue>();
  World world = busy_world();
  std::uint64_t version = 1;
  std::map<std::uint64_t, World> world_at;  // by version
  std::map<std::int64_t, std::uint64_t> version_of_job;
  std::set<std::int64_t> delivered;
  const auto take_all = [&] {
    while (auto result = queue->pop()) {
      const std::int64_t job = result->job_id;
      EXPECT_TRUE(delivered.insert(job).second) << job;
      const World& seen = world_at.at(version_of_job.at(job));
      EXPECT_EQ(result->region, job % 64);
      EXPECT_TRUE(result->render == build_region_debug_mesh(seen, result->region)) << job;
      EXPECT_TRUE(result->collision == build_region_collision_mesh(seen, result->region,
                                                                   static_cast<std::int32_t>(job % 3)))
          << job;
      pool.give_back(std::move(*result));
    }
  };
  constexpr std::size_t kJobs = 160;
  for (std::int64_t job = 1; job <= static_cast<std::int64_t>(kJobs); ++job) {
    if (job % 16 == 1) {
      const int c = 2 + static_cast<int>(job % 60);
      world.set_block(c, c, c, static_cast<BlockId>(1 + job % 21));
      ++version;
      world_at.emplace(version, world);
    }
    version_of_job[job] = version;
    pool.submit({snapshots.of(world, version), queue, job, static_cast<std::int32_t>(job % 64),
                 static_cast<std::int32_t>(job % 3)});
    if (job % 8 == 0) take_all();
  }
  EXPECT_TRUE(eventually([&] {
    take_all();
    return delivered.size() == kJobs;
  }));
}

// Jobs of one world object on a pool of the test's own.
class MeshJobPoolJobs : public ::testing::Test {
 protected:
  // Queues jobs 1..count, all on one snapshot of `world` that only the jobs
  // hold.
  void submit_jobs(MeshJobPool& pool, std::int64_t count) {
    const WorldSnapshot snapshot = snapshots.of(world, 1);
    watch_snapshot = snapshot;
    for (std::int64_t job = 1; job <= count; ++job)
      pool.submit({snapshot, queue, job, static_cast<std::int32_t>(job % 64), 1});
  }

  WorldSnapshots snapshots;
  const World world = busy_world();
  std::shared_ptr<MeshJobQueue> queue = std::make_shared<MeshJobQueue>();
  std::weak_ptr<const World> watch_snapshot;
};

// The world object goes away with jobs queued: they deliver nothing, and the
// queue and the snapshot are freed once the jobs have run or been skipped,
// without anyone waiting for them.
TEST_F(MeshJobPoolJobs, JobsOfAFreedWorldObjectLetGoOfEverything) {
  MeshJobPool pool(1);
  submit_jobs(pool, 40);
  const std::weak_ptr<MeshJobQueue> watch_queue = queue;
  queue.reset();
  EXPECT_TRUE(eventually([&] { return watch_queue.expired() && watch_snapshot.expired(); }));
}

// Stopping drops what is still queued and joins the workers; a running job
// finishes first. With one worker jobs run in start order, so what arrived
// is a prefix of the jobs.
TEST_F(MeshJobPoolJobs, StopDropsQueuedJobsAndTheNextJobStartsAWorkerAgain) {
  MeshJobPool pool(1);
  submit_jobs(pool, 50);
  EXPECT_EQ(pool.workers(), 1u);
  pool.stop();
  EXPECT_EQ(pool.workers(), 0u);
  EXPECT_TRUE(watch_snapshot.expired());
  std::int64_t next = 1;
  while (auto result = queue->pop()) EXPECT_EQ(result->job_id, next++);

  pool.submit({snapshots.of(world, 1), queue, 51, 5, 1});
  EXPECT_EQ(pool.workers(), 1u);
  std::optional<RegionMeshJobResult> last;
  ASSERT_TRUE(eventually([&] { return (last = queue->pop()).has_value(); }));
  EXPECT_EQ(last->job_id, 51);
}

TEST_F(MeshJobPoolJobs, APoolThatCannotStartAWorkerRefusesTheJob) {
  MeshJobPool pool(0);
  EXPECT_THROW(submit_jobs(pool, 1), std::system_error);
  EXPECT_TRUE(watch_snapshot.expired());  // nothing was queued
  EXPECT_FALSE(queue->pop().has_value());
}

// TessmarkWorld registered with the stand-in engine and called the way the
// engine calls it.
class MeshJobMethods : public BoundEngineTest {
 protected:
  void SetUp() override {
    BoundEngineTest::SetUp();
    register_tessmark_world();
    object = engine.instantiate(TessmarkWorld::kClassName);
    ASSERT_NE(object, nullptr);
    self = static_cast<TessmarkWorld*>(object->instance);
  }
  void TearDown() override {
    engine.free_object(object);
    unregister_tessmark_world();
    EXPECT_EQ(engine.errors, std::vector<std::string>{});
    BoundEngineTest::TearDown();
  }

  Value call(const std::string& method, const std::vector<Value>& args = {}) {
    return engine.ptrcall(object, method, args);
  }

  // Takes results until `count` have arrived; their job ids.
  std::vector<std::int64_t> take_results(std::size_t count) {
    std::vector<std::int64_t> ids;
    EXPECT_TRUE(eventually([&] {
      const Value result = call("take_region_mesh_job_result");
      if (result.size() != 0) ids.push_back(result.at("job_id").as_int());
      return ids.size() == count;
    }));
    return ids;
  }

  host::Object* object = nullptr;
  TessmarkWorld* self = nullptr;
};

// Starts share the last snapshot unless the world may have changed since:
// every call that takes the world exclusively may change it, but the job
// methods themselves do not.
TEST_F(MeshJobMethods, OnlyCallsThatMayChangeTheWorldChangeItsVersion) {
  const std::vector<std::uint8_t> blocks(kCellCount, id(Block::Dirt));
  const Value origin(host::Vec3{30.5f, 40.5f, 30.5f}), down(host::Vec3{0, -1, 0});
  const struct {
    const char* method;
    std::vector<Value> args;
    bool changes;
  } calls[] = {
      {"reset_empty", {1}, true},
      {"load_blocks", {Value::bytes(blocks)}, true},
      {"set_tessmark_virus", {Value(true)}, true},
      {"set_block", {5, 5, 5, 2}, true},
      {"take_dirty_regions", {}, true},
      {"use_pickaxe", {origin, down, Value(false), 0, 10, 0, 10}, true},
      {"use_construction_gun", {origin, down, 15, 1, 10, 10, Value(true)}, true},
      {"detonate_at", {20, 20, 20, 2}, true},
      {"do_lava_stuff", {}, true},
      {"start_region_mesh_job", {5, 1}, false},
      {"start_region_mesh_job", {64, 1}, false},
      {"take_region_mesh_job_result", {}, false},
      {"block_at", {5, 5, 5}, false},
      {"lava_count", {}, false},
      {"build_region_debug_mesh", {5}, false},
      {"raycast", {origin, down, Value(20.0)}, false},
  };
  for (const auto& c : calls) {
    const std::uint64_t before = self->world_version();
    call(c.method, c.args);
    EXPECT_EQ(self->world_version() != before, c.changes) << c.method;
  }
}

TEST_F(MeshJobMethods, StartsWithoutAnEditBetweenShareOneWorldCopy) {
  // Held here as well, so that it outlives jobs that finish early.
  const WorldSnapshot first = self->mesh_job_snapshots.of(self->world, self->world_version());
  for (int region = 0; region < 64; ++region)
    EXPECT_EQ(call("start_region_mesh_job", {region, 1}).as_int(), region + 1);
  EXPECT_EQ(self->mesh_job_snapshots.copies_made(), 1u);
  call("set_block", {5, 5, 5, 2});
  call("start_region_mesh_job", {0, 1});
  EXPECT_EQ(self->mesh_job_snapshots.copies_made(), 2u);
  EXPECT_EQ(take_results(65).size(), 65u);
}

TEST_F(MeshJobMethods, AStartThatGetsNoWorkerFailsAndUsesUpItsId) {
  MeshJobPool no_workers(0);
  self->mesh_job_pool = &no_workers;
  host::CallError error;
  engine.call(object, "start_region_mesh_job", {5, 1}, &error);
  self->mesh_job_pool = &shared_mesh_job_pool();
  EXPECT_EQ(error.error, host::kCallInvalidMethod);
  ASSERT_EQ(engine.errors.size(), 1u);
  EXPECT_NE(engine.errors[0].find("failed to spawn thread"), std::string::npos) << engine.errors[0];
  engine.errors.clear();
  EXPECT_EQ(call("start_region_mesh_job", {5, 1}).as_int(), 2);
  EXPECT_EQ(take_results(1), std::vector<std::int64_t>{2});
}

// What the library's shutdown does to a world object that still has jobs
// queued and running: queued ones are dropped, each result arrives at most
// once, and the object goes on working.
TEST_F(MeshJobMethods, StoppingThePoolLeavesTheWorldObjectUsable) {
  for (int region = 0; region < 30; ++region) call("start_region_mesh_job", {region, 2});
  shared_mesh_job_pool().stop();
  std::vector<std::int64_t> ids;
  for (Value result = call("take_region_mesh_job_result"); result.size() != 0;
       result = call("take_region_mesh_job_result"))
    ids.push_back(result.at("job_id").as_int());
  EXPECT_LE(std::set<std::int64_t>(ids.begin(), ids.end()).size(), 30u);
  EXPECT_EQ(std::set<std::int64_t>(ids.begin(), ids.end()).size(), ids.size());
  EXPECT_EQ(call("start_region_mesh_job", {5, 1}).as_int(), 31);
  EXPECT_EQ(take_results(1), std::vector<std::int64_t>{31});
}

}  // namespace
}  // namespace tessmark
