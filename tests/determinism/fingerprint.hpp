#pragma once
// A portable 64-bit fingerprint of engine values: FNV-1a over a canonical
// serialisation that is the same on every platform. Each value is written as
// its type tag followed by its payload: ints as 8 bytes little-endian, floats
// by their bit pattern (so NaN payloads, signed zeros and denormals count),
// vectors component by component, strings by length and bytes, dictionaries
// entry by entry in their insertion order, arrays element by element after
// their element type, packed arrays by element count and element bytes.

#include <cstdint>
#include <span>
#include <string_view>

#include "engine/value.hpp"

namespace tessmark::determinism {

class Fingerprint {
 public:
  std::uint64_t value() const { return hash_; }

  void bytes(std::span<const std::uint8_t> data);
  void u8(std::uint8_t v);
  void u32(std::uint32_t v);
  void u64(std::uint64_t v);
  void i64(std::int64_t v) { u64(static_cast<std::uint64_t>(v)); }
  void text(std::string_view s);
  void value(const host::Value& v) { variant(v.raw()); }
  void variant(const host::Variant& v);

 private:
  std::uint64_t hash_ = 0xCBF29CE484222325u;
};

// The fingerprint of a byte string alone.
std::uint64_t fingerprint_of(std::span<const std::uint8_t> data);

}  // namespace tessmark::determinism
