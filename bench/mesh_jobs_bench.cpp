// Background mesh jobs through the stand-in engine, on the generated world of
// generate_cave_map(true, 12, 424242): what a start call costs the main
// thread with and without a world change before it (with the worker asleep
// or busy), the main thread's share
// of 64 jobs against building the 64 region mesh pairs at once, and how soon
// 64 jobs are delivered against the model's own meshing time.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdint>
#include <thread>
#include <vector>

#include "cave/generator.hpp"
#include "engine/engine_host.hpp"
#include "world/grid.hpp"
#include "world/meshing.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using tessmark::host::EngineHost;
using tessmark::host::Object;
using tessmark::host::Value;

constexpr int kJobs = 64;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// CPU time of the calling thread: what the main thread spends, without the
// time other processes on a busy machine take from it.
double thread_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The sample below which `fraction` of the samples lie.
double percentile(std::vector<double> samples, double fraction) {
  if (samples.empty()) return 0;
  const auto at = samples.begin() + static_cast<std::ptrdiff_t>(fraction * static_cast<double>(samples.size() - 1));
  std::nth_element(samples.begin(), at, samples.end());
  return *at;
}

double median(const std::vector<double>& samples) { return percentile(samples, 0.5); }

// Median and spread of per-call times, in microseconds: a start that wakes a
// sleeping worker costs what the system takes to wake a thread, which varies
// from call to call.
void report_calls(benchmark::State& state, const std::vector<double>& calls) {
  state.counters["median_us"] = median(calls) * 1e6;
  state.counters["p10_us"] = percentile(calls, 0.1) * 1e6;
  state.counters["p90_us"] = percentile(calls, 0.9) * 1e6;
}

// The workers the library's pool runs: hardware threads but one, at least one.
unsigned pool_workers() {
  const unsigned hardware = std::thread::hardware_concurrency();
  return hardware > 1 ? hardware - 1 : 1;
}

// A loaded library with one generated TessmarkWorld.
class JobBench {
 public:
  explicit JobBench(benchmark::State& state) {
    if (!host_.load()) {
      state.SkipWithError("library did not load");
      return;
    }
    world_ = host_.instantiate("TessmarkWorld");
    host_.ptrcall(world_, "generate_cave_map", {Value(true), 12, 424242});
    start_ = &host_.method("TessmarkWorld", "start_region_mesh_job");
  }
  ~JobBench() {
    if (world_ != nullptr) host_.free_object(world_);
    host_.unload();
  }
  bool ready() const { return world_ != nullptr; }

  // The pointer call a typed script makes, without the stand-in's argument
  // packing around it.
  std::int64_t start(std::int64_t region, std::int64_t team) {
    const void* args[] = {&region, &team};
    std::int64_t id = 0;
    start_->ptrcall(start_->userdata, world_->instance, args, &id);
    return id;
  }
  bool take() { return host_.ptrcall(world_, "take_region_mesh_job_result", {}).size() != 0; }
  // Polls like a game loop, briefly sleeping while nothing is waiting.
  void take(int count) {
    for (int taken = 0; taken < count;) {
      if (take()) {
        ++taken;
      } else {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
    }
  }
  // A world change: one cell flips between two solid blocks.
  void edit() { host_.ptrcall(world_, "set_block", {30, 30, 30, 1 + (edits_++ % 2)}); }
  void build_now(int region) {
    benchmark::DoNotOptimize(host_.ptrcall(world_, "build_region_debug_mesh", {region}).size());
    benchmark::DoNotOptimize(
        host_.ptrcall(world_, "build_region_collision_mesh", {region, 1}).size());
  }

 private:
  EngineHost host_;
  Object* world_ = nullptr;
  const tessmark::host::MethodRecord* start_ = nullptr;
  int edits_ = 0;
};

// Starts of a batch with no change since the batch's first start. Manual
// time is per start; iterations are fixed because each batch also waits for
// its 64 jobs.
void BM_StartJobWorldUnchanged(benchmark::State& state) {
  JobBench bench(state);
  if (!bench.ready()) return;
  std::vector<double> calls;
  for (auto _ : state) {
    bench.start(0, 1);  // takes the batch's snapshot
    double batch = 0;
    for (int i = 1; i <= kJobs; ++i) {
      const Clock::time_point t = Clock::now();
      benchmark::DoNotOptimize(bench.start(i % tessmark::kRegionCount, 1));
      calls.push_back(seconds_since(t));
      batch += calls.back();
    }
    state.SetIterationTime(batch / kJobs);
    bench.take(kJobs + 1);
  }
  report_calls(state, calls);
}
BENCHMARK(BM_StartJobWorldUnchanged)->Iterations(40)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Each start follows a world change, so each takes a new snapshot; its job
// is taken before the next change, as a game meshing its edits frame by
// frame would.
void BM_StartJobAfterWorldChange(benchmark::State& state) {
  JobBench bench(state);
  if (!bench.ready()) return;
  std::vector<double> calls;
  for (auto _ : state) {
    bench.edit();
    const Clock::time_point t = Clock::now();
    benchmark::DoNotOptimize(bench.start(static_cast<std::int64_t>(calls.size() % kJobs), 1));
    calls.push_back(seconds_since(t));
    state.SetIterationTime(calls.back());
    bench.take(1);
  }
  report_calls(state, calls);
}
BENCHMARK(BM_StartJobAfterWorldChange)->Iterations(300)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same while the worker is busy with jobs started before the change, as
// in a frame that starts several jobs: the start then only brings a spare
// snapshot up to date and queues the job, with no sleeping worker to wake.
void BM_StartJobAfterWorldChangeWorkerBusy(benchmark::State& state) {
  JobBench bench(state);
  if (!bench.ready()) return;
  constexpr int kBusy = 4;
  std::vector<double> calls;
  for (auto _ : state) {
    for (int r = 0; r < kBusy; ++r) bench.start(r, 1);
    bench.edit();
    const Clock::time_point t = Clock::now();
    benchmark::DoNotOptimize(bench.start(static_cast<std::int64_t>(calls.size() % kJobs), 1));
    calls.push_back(seconds_since(t));
    state.SetIterationTime(calls.back());
    bench.take(kBusy + 1);
  }
  report_calls(state, calls);
}
BENCHMARK(BM_StartJobAfterWorldChangeWorkerBusy)->Iterations(300)->UseManualTime()->Unit(benchmark::kMicrosecond);

// What a snapshot costs at least: one copy of the model's world.
void BM_WorldCopy(benchmark::State& state) {
  tessmark::World world;
  tessmark::generate_cave_map(world, true, 12, 424242);
  for (auto _ : state) {
    tessmark::World copy = world;
    benchmark::DoNotOptimize(copy.blocks.data());
  }
}
BENCHMARK(BM_WorldCopy)->Unit(benchmark::kMicrosecond);

// After one world change: the main thread's time for 64 starts and for
// taking their 64 results, against building the 64 mesh pairs at once in the
// same run. Waiting for workers is not main-thread time.
void BM_MainThreadShareOf64Jobs(benchmark::State& state) {
  JobBench bench(state);
  if (!bench.ready()) return;
  double immediate_total = 0, jobs_total = 0;
  for (auto _ : state) {
    bench.edit();
    double t = thread_seconds();
    for (int r = 0; r < kJobs; ++r) bench.build_now(r);
    immediate_total += thread_seconds() - t;

    t = thread_seconds();
    for (int r = 0; r < kJobs; ++r) bench.start(r, 1);
    double main_thread = thread_seconds() - t;
    for (int taken = 0; taken < kJobs;) {
      t = thread_seconds();
      const bool took = bench.take();
      main_thread += thread_seconds() - t;
      if (took) {
        ++taken;
      } else {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
    }
    jobs_total += main_thread;
    state.SetIterationTime(main_thread);
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["immediate_ms"] = immediate_total / n * 1e3;
  state.counters["jobs_ms"] = jobs_total / n * 1e3;
  state.counters["ratio"] = jobs_total / immediate_total;
}
BENCHMARK(BM_MainThreadShareOf64Jobs)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

// From the first of 64 starts until the last result has been taken, against
// the model's time for the same 64 region mesh pairs divided among the
// workers. Both are measured in every iteration, so that a busy machine
// slows both alike.
void BM_64JobsDelivered(benchmark::State& state) {
  JobBench bench(state);
  if (!bench.ready()) return;
  tessmark::World model;
  tessmark::generate_cave_map(model, true, 12, 424242);
  double model_total = 0, delivered_total = 0;
  for (auto _ : state) {
    Clock::time_point t = Clock::now();
    for (int r = 0; r < kJobs; ++r) {
      benchmark::DoNotOptimize(tessmark::build_region_debug_mesh(model, r).vertices.data());
      benchmark::DoNotOptimize(tessmark::build_region_collision_mesh(model, r, 1).vertices.data());
    }
    model_total += seconds_since(t);

    bench.edit();
    t = Clock::now();
    for (int r = 0; r < kJobs; ++r) bench.start(r, 1);
    bench.take(kJobs);
    const double delivered = seconds_since(t);
    delivered_total += delivered;
    state.SetIterationTime(delivered);
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["workers"] = pool_workers();
  state.counters["model_ms"] = model_total / n * 1e3;
  state.counters["ratio"] = delivered_total / (model_total / pool_workers());
}
BENCHMARK(BM_64JobsDelivered)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
