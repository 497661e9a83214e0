// Generation is bit exact on every platform the library ships for: these
// fingerprints were taken on Linux x86_64, and the Windows and arm64 builds
// run the same test under Wine and QEMU. A change to the generator that moves
// any byte of a world changes its fingerprint; so does a compiler that fuses
// or reorders the single-precision arithmetic.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <span>

#include "cave/generator.hpp"
#include "cave/noise.hpp"

namespace tessmark {
namespace {

// 64-bit FNV-1a over the bytes.
std::uint64_t fingerprint(std::span<const std::uint8_t> bytes) {
  std::uint64_t hash = 0xCBF29CE484222325u;
  for (std::uint8_t b : bytes) {
    hash ^= b;
    hash *= 0x100000001B3u;
  }
  return hash;
}

TEST(WorldFingerprint, GeneratedWorldsMatchTheReferencePlatform) {
  struct Case {
    std::int32_t seed;
    std::uint32_t ore_walks;
    bool lava;
    std::uint64_t expected;
  };
  const Case cases[] = {
      {1, 0, true, 0x79183BB8AD0D6804u},
      {424242, 12, true, 0x5D49B21041820B43u},
      {-2147483647 - 1, 3, false, 0x1C06840BA7E33C25u},
      {2147483647, 40, true, 0x60564696DAD355E8u},
  };
  for (const Case& c : cases) {
    const std::vector<BlockId> blocks = generate_world_blocks(64, c.lava, c.ore_walks, c.seed);
    EXPECT_EQ(fingerprint(blocks), c.expected)
        << "seed " << c.seed << " ore walks " << c.ore_walks << " lava " << c.lava;
  }
}

// The noise field is the float arithmetic the caves are cut from; its bits
// must agree before the thresholds turn them into blocks.
TEST(WorldFingerprint, NoiseFieldBitsMatchTheReferencePlatform) {
  CaveRng rng(31337);
  const Field field = generate_perlin_noise(64, rng);
  std::vector<std::uint8_t> bytes;
  bytes.reserve(field.size() * 4);
  for (float v : field) {
    const auto bits = std::bit_cast<std::uint32_t>(v);
    for (int shift = 0; shift < 32; shift += 8)
      bytes.push_back(static_cast<std::uint8_t>(bits >> shift));
  }
  EXPECT_EQ(fingerprint(bytes), 0x937C35DF451CE894u);
}

}  // namespace
}  // namespace tessmark
