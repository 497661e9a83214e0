// Lockstep play sends only the calls: every platform must turn the same calls
// into the same world and the same results. A fixed log of several thousand
// calls of every method is replayed here, through both call paths, and its
// running fingerprint is compared at checkpoints with the one recorded on
// Linux x86_64 (expected_fingerprints.inc); the Windows and arm64 builds run
// the same replay under Wine and QEMU.
//
//   tessmark_determinism_test --record   prints a new expected_fingerprints.inc
//   tessmark_determinism_test --trace    prints every call and its fingerprint;
//                                        diff two platforms' traces to find
//                                        the first call that differs
//   tessmark_determinism_test --trace --seed N --mixed M
//                                        the same for another log: seed N,
//                                        M random calls at the end

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cinttypes>
#include <cstdio>
#include <string>

#include "host_fixture.hpp"
#include "replay.hpp"
#include "world/radar.hpp"

namespace tessmark::determinism {
namespace {

#include "expected_fingerprints.inc"

using host::EngineHost;

class Determinism : public host::HostTest {};

TEST_F(Determinism, ReplayedCallsMatchTheReferencePlatform) {
  const ReplayResult got = Replay(host, world).run();

  // The log reaches every method by both call paths, and each is refused.
  EXPECT_EQ(got.tally.size(), 24u);
  for (const auto& [method, tally] : got.tally) {
    EXPECT_GT(tally.pointer, 0) << method;
    EXPECT_GT(tally.variant, 0) << method;
    EXPECT_GT(tally.refused, 0) << method;
  }

  const std::size_t common = std::min(got.checkpoints.size(), std::size(kExpectedCheckpoints));
  for (std::size_t i = 0; i < common; ++i) {
    if (got.checkpoints[i] != kExpectedCheckpoints[i]) {
      const std::size_t first = i * kCheckpointEvery + 1;
      ADD_FAILURE() << "the replay first differs from the reference within calls " << first
                    << " to " << std::min<std::size_t>(first + kCheckpointEvery - 1, got.calls)
                    << " (checkpoint " << i << "); compare the output of --trace here and on Linux "
                       "x86_64 to find the call";
      break;
    }
  }
  EXPECT_EQ(got.calls, kExpectedCalls);
  EXPECT_EQ(got.final_world, kExpectedFinalWorld) << "the final world differs";
}

// The prospecting radar's fan of rays is built from the library's sine and
// cosine; the replay only sees a ray when it changes what the radar finds,
// so the rays' bits are compared as well.
std::uint64_t radar_fan_fingerprint() {
  const Vec3 looks[] = {{0, 0, -1}, {1, 0, 0}, {0.3f, -0.8f, 0.2f}, {-5, 2, 7}, {0, 1, 0}};
  Fingerprint f;
  for (const Vec3& look : looks) {
    for (const Vec3& ray : radar_fan(look)) {
      f.u32(std::bit_cast<std::uint32_t>(ray.x));
      f.u32(std::bit_cast<std::uint32_t>(ray.y));
      f.u32(std::bit_cast<std::uint32_t>(ray.z));
    }
  }
  return f.value();
}

TEST(DeterminismRadarFan, RayBitsMatchTheReferencePlatform) {
  EXPECT_EQ(radar_fan_fingerprint(), kExpectedRadarFan);
}

// Runs the replay outside of a test, for --record and --trace.
int replay_alone(bool record, std::uint64_t seed, int mixed_calls) {
  EngineHost host;
  if (!host.load()) {
    std::fputs("the library refused to load\n", stderr);
    return 1;
  }
  host::Object* world = host.instantiate("TessmarkWorld");
  const ReplayResult got = Replay(host, world, record ? nullptr : stdout, seed).run(mixed_calls);
  host.free_object(world);
  host.unload();
  if (!record) return 0;
  std::printf("// Recorded on Linux x86_64 by tessmark_determinism_test --record.\n");
  std::printf("// Calls per method (pointer, variant, refused):\n");
  for (const auto& [method, t] : got.tally)
    std::printf("//   %-36s %5d %5d %5d\n", method.c_str(), t.pointer, t.variant, t.refused);
  std::printf("inline constexpr int kExpectedCalls = %d;\n", got.calls);
  std::printf("inline constexpr std::uint64_t kExpectedCheckpoints[] = {\n");
  for (std::uint64_t c : got.checkpoints) std::printf("    0x%016" PRIX64 "u,\n", c);
  std::printf("};\n");
  std::printf("inline constexpr std::uint64_t kExpectedFinalWorld = 0x%016" PRIX64 "u;\n", got.final_world);
  std::printf("inline constexpr std::uint64_t kExpectedRadarFan = 0x%016" PRIX64 "u;\n",
              radar_fan_fingerprint());
  return 0;
}

}  // namespace
}  // namespace tessmark::determinism

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  using namespace tessmark::determinism;
  enum class Mode { kTest, kRecord, kTrace } mode = Mode::kTest;
  std::uint64_t seed = kReplaySeed;
  int mixed_calls = kMixedCalls;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--record") {
      mode = Mode::kRecord;
    } else if (arg == "--trace") {
      mode = Mode::kTrace;
    } else if (arg == "--seed" && i + 1 < argc) {
      seed = std::stoull(argv[++i], nullptr, 0);
    } else if (arg == "--mixed" && i + 1 < argc) {
      mixed_calls = std::stoi(argv[++i]);
    } else {
      std::fprintf(stderr, "unknown argument %s\n", argv[i]);
      return 2;
    }
  }
  if (mode == Mode::kRecord && (seed != kReplaySeed || mixed_calls != kMixedCalls)) {
    std::fputs("--record records the replay the test runs: no --seed or --mixed\n", stderr);
    return 2;
  }
  if (mode != Mode::kTest) return replay_alone(mode == Mode::kRecord, seed, mixed_calls);
  return RUN_ALL_TESTS();
}
