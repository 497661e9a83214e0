#include "mesh_jobs.hpp"

#include <array>
#include <system_error>
#include <utility>

namespace tessmark {

void MeshJobQueue::push(RegionMeshJobResult&& result) {
  const std::lock_guard lock(mutex_);
  results_.push_back(std::move(result));
}

std::optional<RegionMeshJobResult> MeshJobQueue::pop() {
  const std::lock_guard lock(mutex_);
  if (results_.empty()) return std::nullopt;
  std::optional<RegionMeshJobResult> oldest(std::move(results_.front()));
  results_.pop_front();
  return oldest;
}

// The last snapshots let go, kept for the next copies: a start after a
// change then brings one up to date, copying only the regions written since,
// rather than copying the whole grid into fresh pages. Two are kept, so that
// a start while a job still holds the latest snapshot finds one too. Handed
// back by whichever thread lets a snapshot go last.
class WorldSnapshots::SpareWorlds {
 public:
  // The one let go last, most likely the closest to the world now.
  std::unique_ptr<World> take() {
    const std::lock_guard lock(mutex_);
    if (count_ == 0) return nullptr;
    return std::move(worlds_[--count_]);
  }
  // Keeps the world, or frees it when two are kept already.
  void give_back(std::unique_ptr<World>&& world) noexcept {
    const std::lock_guard lock(mutex_);
    if (count_ < worlds_.size()) worlds_[count_++] = std::move(world);
  }

 private:
  std::mutex mutex_;
  std::array<std::unique_ptr<World>, 2> worlds_;
  std::size_t count_ = 0;
};

WorldSnapshots::WorldSnapshots() : spares_(std::make_shared<SpareWorlds>()) {}

WorldSnapshot WorldSnapshots::of(const World& world, std::uint64_t world_version) {
  if (world_version == latest_version_) {
    if (WorldSnapshot shared = latest_.lock()) return shared;
  }
  std::unique_ptr<World> copy = spares_->take();
  if (copy) {
    copy->catch_up_with(world);
  } else {
    copy = std::make_unique<World>(world);
  }
  // The last job to let go hands the memory back. Should making the handle
  // fail, the deleter runs at once.
  WorldSnapshot snapshot(copy.release(), [spares = spares_](World* done) {
    std::unique_ptr<World> memory(done);
    spares->give_back(std::move(memory));
  });
  latest_ = snapshot;
  latest_version_ = world_version;
  ++copies_made_;
  return snapshot;
}

std::size_t MeshJobPool::default_size() {
  const unsigned hardware = std::thread::hardware_concurrency();
  return hardware > 1 ? hardware - 1 : 1;
}

MeshJobPool::MeshJobPool(std::size_t max_workers) : max_workers_(max_workers) {}

void MeshJobPool::submit(RegionMeshJob&& job) {
  start_worker_if_needed();
  {
    const std::lock_guard lock(mutex_);
    pending_.push_back(std::move(job));
  }
  wake_.notify_one();
}

// A new worker only when no idle one is left for the job about to be queued.
// A pool that has workers keeps going with them if the system refuses more.
void MeshJobPool::start_worker_if_needed() {
  if (workers_.size() >= max_workers_) {
    if (workers_.empty())
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    return;
  }
  {
    const std::lock_guard lock(mutex_);
    if (idle_ > pending_.size()) return;
  }
  // Room first: once the thread exists, keeping it must not fail.
  workers_.reserve(workers_.size() + 1);
  try {
    workers_.emplace_back([this] { work(); });
  } catch (const std::system_error&) {
    if (workers_.empty()) throw;
  }
}

void MeshJobPool::give_back(RegionMeshJobResult&& taken) noexcept {
  bool wake_a_worker = false;
  try {
    const std::lock_guard lock(mutex_);
    spare_results_.push_back(std::move(taken));
    wake_a_worker = has_extra_spares() && idle_ > 0;
  } catch (...) {
    // No room to keep it: the caller frees it.
  }
  if (wake_a_worker) wake_.notify_one();
}

void MeshJobPool::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    wake_.wait(lock, [this] { return has_work(); });
    --idle_;
    if (stopping_) return;
    if (has_extra_spares()) {
      std::vector<RegionMeshJobResult> extra(
          std::make_move_iterator(spare_results_.begin() + kKeptSpareResults),
          std::make_move_iterator(spare_results_.end()));
      spare_results_.resize(kKeptSpareResults);
      lock.unlock();
      extra.clear();
      lock.lock();
      continue;
    }
    RegionMeshJob job = std::move(pending_.front());
    pending_.pop_front();
    RegionMeshJobResult result;
    if (!spare_results_.empty()) {
      result = std::move(spare_results_.back());
      spare_results_.pop_back();
    }
    lock.unlock();
    run(std::move(job), std::move(result));
    lock.lock();
  }
}

// Builds both meshes into `result`'s arrays and hands them to the job's world
// object, if it still exists. The snapshot is let go as soon as the meshes
// are built.
void MeshJobPool::run(RegionMeshJob&& job, RegionMeshJobResult&& result) noexcept {
  if (job.results.expired()) return give_back(std::move(result));
  try {
    build_region_debug_mesh(*job.world, job.region, result.render);
    build_region_collision_mesh(*job.world, job.region, job.player_team, result.collision);
    result.job_id = job.job_id;
    result.region = job.region;
    job.world.reset();
    if (const std::shared_ptr<MeshJobQueue> results = job.results.lock()) {
      results->push(std::move(result));
    } else {
      give_back(std::move(result));
    }
  } catch (...) {
    // Out of memory: this job's meshes are dropped, the queue is untouched.
  }
}

void MeshJobPool::stop() {
  std::deque<RegionMeshJob> dropped;
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    dropped.swap(pending_);
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
  std::vector<RegionMeshJobResult> spares;
  const std::lock_guard lock(mutex_);
  stopping_ = false;
  spares.swap(spare_results_);
}

namespace {

// The shared pool while it exists. Trivially destructible, so it can still
// be read while the process runs its static destructors: a host that
// unloads the library from its own exit handlers stops a pool that is
// already gone.
constinit MeshJobPool* live_shared_pool = nullptr;

struct SharedPool {
  MeshJobPool pool{MeshJobPool::default_size()};
  SharedPool() { live_shared_pool = &pool; }
  ~SharedPool() { live_shared_pool = nullptr; }  // the pool stops right after
};

}  // namespace

MeshJobPool& shared_mesh_job_pool() {
  static SharedPool shared;
  return shared.pool;
}

void stop_shared_mesh_job_pool() {
  if (live_shared_pool != nullptr) live_shared_pool->stop();
}

}  // namespace tessmark
