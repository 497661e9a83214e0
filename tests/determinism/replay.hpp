#pragma once
// A long, fixed log of script calls replayed against TessmarkWorld through
// the stand-in engine, every result folded into one running fingerprint.
// The calls come from a seeded generator of its own (integer arithmetic and
// exact float divisions only, no library distributions), so the same log is
// made on every platform; each call's method, call path, arguments, result,
// call error and printed errors are folded, in call order.

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine_host.hpp"
#include "fingerprint.hpp"

namespace tessmark::determinism {

// How a call reached the method.
enum class Path : std::uint8_t { kPointer = 0, kVariant = 1, kForeignThread = 2 };

struct MethodTally {
  int pointer = 0, variant = 0, refused = 0;
};

struct ReplayResult {
  // The running fingerprint after every kCheckpointEvery calls, then after
  // the last call.
  std::vector<std::uint64_t> checkpoints;
  std::uint64_t final_world = 0;  // the world's blocks after the last call
  int calls = 0;
  std::map<std::string, MethodTally> tally;
};

inline constexpr int kCheckpointEvery = 250;
// The recorded replay; other seeds and lengths explore further.
inline constexpr std::uint64_t kReplaySeed = 0x7E553A2C0DE51A7Eu;
inline constexpr int kMixedCalls = 1500;

// Splitmix64: the same numbers from the same seed everywhere.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next();
  std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(next() % n); }
  std::int32_t between(std::int32_t low, std::int32_t high);  // inclusive
  bool chance(std::uint32_t percent) { return below(100) < percent; }

 private:
  std::uint64_t state_;
};

class Replay {
 public:
  // `trace`, if given, receives one line per call: its number, method, path,
  // arguments (floats as bit patterns) and the call's own fingerprint, so
  // that traces from two platforms can be compared line by line.
  Replay(host::EngineHost& host, host::Object* world, std::FILE* trace = nullptr,
         std::uint64_t seed = kReplaySeed);

  // Every phase, then `mixed_calls` calls of random methods.
  ReplayResult run(int mixed_calls = kMixedCalls);

 private:
  using Value = host::Value;
  using Vec3 = host::Vec3;

  // One folded call. kAny picks the pointer or the variant path at random
  // when both can carry the arguments.
  enum class Via { kAny, kPointer, kVariant, kForeignThread };
  Value call(const std::string& method, const std::vector<Value>& args, Via via = Via::kAny);
  void fold(const std::string& method, Path path, const std::vector<Value>& args,
            const Value& result, const host::CallError& error);

  // Phases.
  void refusals();
  void generation();
  void grid_edits();
  void lava_runs();
  void tools_and_raycasts();
  void detonations();
  void radar_sweeps();
  void bot_paths();
  void resource_searches();
  void meshes();
  void mesh_jobs(int rounds);
  void mixed(int count);

  // Helpers for the phases.
  void generate(bool lava, std::int32_t ore_factor, std::int32_t seed);
  void after_world_change();
  std::vector<Value> args_for(const std::string& method);
  std::vector<Value> any_valid_call(std::string& method);
  void remember(const Value& result);

  // Argument values.
  float coord();
  float odd_float();
  Value float_arg(float usual);
  Value int_arg(std::int32_t usual);
  Vec3 position();
  Vec3 direction();
  Vec3 standing_point();
  std::int32_t cell_coord();
  std::int32_t team();
  std::int32_t amount();
  std::int32_t block_id();
  std::int32_t region();
  Value avoid_list(Vec3 around);
  std::pair<Vec3, Vec3> far_ray();  // an origin far outside and a direction into the grid
  Value grid_bytes();

  host::EngineHost& host_;
  host::Object* world_;
  std::FILE* trace_;
  Rng rng_;
  Fingerprint running_;
  ReplayResult result_;
  // The last open cells and floor cells seen in results, to aim from and to
  // stand on.
  std::vector<Vec3> spots_, floors_;
  std::size_t next_spot_ = 0, next_floor_ = 0;
};

}  // namespace tessmark::determinism
