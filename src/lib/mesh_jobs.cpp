#include "mesh_jobs.hpp"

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

WorldSnapshot WorldSnapshots::of(const World& world, std::uint64_t world_version) {
  if (world_version == latest_version_) {
    if (WorldSnapshot shared = latest_.lock()) return shared;
  }
  WorldSnapshot copy = std::make_shared<const World>(world);
  latest_ = copy;
  latest_version_ = world_version;
  ++copies_made_;
  return copy;
}

namespace {

// Builds both meshes and hands them to the job's world object, if it still
// exists. The snapshot is let go as soon as the meshes are built.
void run(RegionMeshJob job) noexcept {
  if (job.results.expired()) return;
  try {
    RegionMeshJobResult result{build_region_debug_mesh(*job.world, job.region),
                               build_region_collision_mesh(*job.world, job.region, job.player_team),
                               job.job_id, job.region};
    job.world.reset();
    if (const std::shared_ptr<MeshJobQueue> results = job.results.lock())
      results->push(std::move(result));
  } catch (...) {
    // Out of memory: this job's meshes are dropped, the queue is untouched.
  }
}

}  // namespace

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

void MeshJobPool::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
    --idle_;
    if (stopping_) return;
    RegionMeshJob job = std::move(pending_.front());
    pending_.pop_front();
    lock.unlock();
    run(std::move(job));
    lock.lock();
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
  const std::lock_guard lock(mutex_);
  stopping_ = false;
}

MeshJobPool& shared_mesh_job_pool() {
  static MeshJobPool pool(MeshJobPool::default_size());
  return pool;
}

}  // namespace tessmark
