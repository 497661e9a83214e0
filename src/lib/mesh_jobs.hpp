#pragma once
// Background region mesh jobs. A start call on the main thread takes a
// snapshot of the world (or shares the one taken before, if nothing changed
// since) and queues the job; a small pool of persistent worker threads builds
// the region's render and collision meshes from the snapshot and appends them
// to a result queue of the world object that started the job. Workers never
// touch engine values; the main thread turns results into dictionaries when
// it takes them.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "world/grid.hpp"
#include "world/meshing.hpp"

namespace tessmark {

struct RegionMeshJobResult {
  DebugMeshData render;
  DebugMeshData collision;
  std::int64_t job_id = 0;
  std::int32_t region = 0;
};

// Finished jobs of one world object, in the order they finished. Owned by
// the world object; a worker holds it only while appending a result, so the
// last of them frees it, with any results still waiting, once the object is
// gone.
class MeshJobQueue {
 public:
  // May throw std::bad_alloc; the queue is then left as it was.
  void push(RegionMeshJobResult&& result);
  std::optional<RegionMeshJobResult> pop();

 private:
  std::mutex mutex_;
  std::deque<RegionMeshJobResult> results_;
};

// An immutable copy of the world that any number of jobs read at once.
using WorldSnapshot = std::shared_ptr<const World>;

// The snapshot jobs started now should read. Starts with no world change in
// between share one copy; the copy lives as long as the last job holding it,
// so there is at most one per distinct world state in flight.
class WorldSnapshots {
 public:
  WorldSnapshots();

  // `world_version` identifies the world's state: the caller changes it
  // whenever the world may have changed. May throw std::bad_alloc.
  WorldSnapshot of(const World& world, std::uint64_t world_version);

  std::uint64_t copies_made() const { return copies_made_; }

 private:
  class SpareWorlds;

  std::weak_ptr<const World> latest_;
  std::uint64_t latest_version_ = 0;
  std::uint64_t copies_made_ = 0;
  // Shared with the snapshots, which may outlive this object.
  std::shared_ptr<SpareWorlds> spares_;
};

struct RegionMeshJob {
  WorldSnapshot world;
  // Not kept alive by the job: a world object freed before its job runs
  // leaves nothing to deliver to, and the job is skipped.
  std::weak_ptr<MeshJobQueue> results;
  std::int64_t job_id = 0;
  std::int32_t region = 0;
  std::int32_t player_team = 0;
};

// Persistent worker threads fed by a queue of pending jobs. Workers start
// with the first jobs, one at a time as long as none is idle, up to the
// pool's size. Submitting and stopping happen on the main thread.
class MeshJobPool {
 public:
  // One thread for each hardware thread but the main thread's, at least one.
  static std::size_t default_size();

  explicit MeshJobPool(std::size_t max_workers);
  MeshJobPool(const MeshJobPool&) = delete;
  MeshJobPool& operator=(const MeshJobPool&) = delete;
  ~MeshJobPool() { stop(); }

  // Queues the job. Throws std::system_error when the pool has no worker
  // and the system refuses to start one; nothing is queued then. May throw
  // std::bad_alloc, also with nothing queued.
  void submit(RegionMeshJob&& job);

  // Hands the meshes of a taken result back: later jobs build into them, and
  // a worker frees those beyond a few, so the main thread never frees them.
  void give_back(RegionMeshJobResult&& taken) noexcept;

  // Drops the pending jobs, lets running ones finish and joins every worker.
  // The pool starts workers again for later jobs.
  void stop();

  std::size_t workers() const { return workers_.size(); }

 private:
  // Spare mesh records kept for reuse; a worker frees the rest.
  static constexpr std::size_t kKeptSpareResults = 4;

  void start_worker_if_needed();
  bool has_work() const { return stopping_ || !pending_.empty() || has_extra_spares(); }
  bool has_extra_spares() const { return spare_results_.size() > kKeptSpareResults; }
  void work();
  void run(RegionMeshJob&& job, RegionMeshJobResult&& result) noexcept;

  const std::size_t max_workers_;
  std::vector<std::thread> workers_;  // main thread only

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<RegionMeshJob> pending_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
  std::vector<RegionMeshJobResult> spare_results_;
};

// The pool every world object queues its jobs on. Stopped when the library
// is deinitialized, so that no worker runs the library's code after unload.
MeshJobPool& shared_mesh_job_pool();
// Stops the shared pool if it exists; safe at any point of process exit.
void stop_shared_mesh_job_pool();

}  // namespace tessmark
