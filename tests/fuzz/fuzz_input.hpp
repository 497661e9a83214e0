#pragma once
// Turns fuzzer bytes into the argument values scripts can pass: mostly values
// near the grid, often the edge values that break careless code (NaN,
// infinities, 1e30, the int limits, region and border coordinates), and now
// and then any bit pattern at all.

#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cstdint>
#include <limits>

namespace tessmark::fuzz {

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : in_(data, size) {}

  bool empty() { return in_.remaining_bytes() == 0; }
  std::uint8_t byte() { return in_.ConsumeIntegral<std::uint8_t>(); }
  bool flag() { return in_.ConsumeBool(); }
  // 0..n-1
  unsigned below(unsigned n) { return in_.ConsumeIntegralInRange<unsigned>(0, n - 1); }
  std::int32_t in_range(std::int32_t lo, std::int32_t hi) {
    return in_.ConsumeIntegralInRange<std::int32_t>(lo, hi);
  }

  // Any 32-bit int, leaning towards edge values.
  std::int32_t any_int() {
    static constexpr std::int32_t kEdges[] = {
        0, 1, -1, 2, 15, 16, 61, 62, 63, 64, 255, 256, 257, 275, 12288, 12289,
        std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min(),
        std::numeric_limits<std::int32_t>::max() - 1, -65536, 1 << 20};
    switch (below(4)) {
      case 0:
        return kEdges[below(std::size(kEdges))];
      case 1:
        return in_range(-4, 70);
      default:
        return in_.ConsumeIntegral<std::int32_t>();
    }
  }

  // A cell coordinate: mostly inside the grid, sometimes anywhere.
  std::int32_t coordinate() {
    if (below(8) == 0) return any_int();
    return in_range(0, 63);
  }

  // Any block id, leaning towards the named ones.
  std::uint8_t block() { return below(4) == 0 ? byte() : static_cast<std::uint8_t>(below(22)); }

  // Any float, leaning towards edge values and points near the grid.
  float any_float() {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    static constexpr float kEdges[] = {
        0.0f,  -0.0f, 0.5f,   1.0f,    -1.0f,        2.0f,   6.0f,   30.0f,  62.5f, 63.0f, 64.0f,
        1e-8f, 1e30f, -1e30f, 1e6f,    -1e6f,        3e38f,  -3e38f, 0.95f,  1.5f,  1.96f,
        std::numeric_limits<float>::denorm_min(),    std::numeric_limits<float>::epsilon(),
        kInf,  -kInf, std::numeric_limits<float>::quiet_NaN(), 2147483648.0f, -2147483904.0f};
    switch (below(6)) {
      case 0:
        return kEdges[below(std::size(kEdges))];
      case 1:
        return std::bit_cast<float>(in_.ConsumeIntegral<std::uint32_t>());
      case 2:
        return static_cast<float>(in_range(-8, 8)) * 0.25f;
      default:
        return static_cast<float>(in_range(-40, 300)) * 0.25f;  // -10 .. 75 in quarter cells
    }
  }

 private:
  FuzzedDataProvider in_;
};

}  // namespace tessmark::fuzz
