/*
 * Folds values into a running 64-bit hash one byte at a time: each byte is xored in, then the hash
 * is multiplied by the 64-bit FNV prime. Wider integers go in lowest byte first, and text goes in
 * behind its length. variant walks an engine value recursively, folding its type before its
 * payload, and fingerprint_of hashes a byte span in one go.
 */
#include "fingerprint.hpp"

#include <cstring>

namespace tessmark::determinism {

void Fingerprint::u8(std::uint8_t v) {
  hash_ ^= v;
  hash_ *= 0x100000001B3u;
}

void Fingerprint::bytes(std::span<const std::uint8_t> data) {
  for (std::uint8_t b : data) u8(b);
}

void Fingerprint::u32(std::uint32_t v) {
  // Bytes are taken lowest first by shifting, so the result doesn't depend on the host's byte
  // order.
  for (int shift = 0; shift < 32; shift += 8) u8(static_cast<std::uint8_t>(v >> shift));
}

void Fingerprint::u64(std::uint64_t v) {
  for (int shift = 0; shift < 64; shift += 8) u8(static_cast<std::uint8_t>(v >> shift));
}

void Fingerprint::text(std::string_view s) {
  // The length prefix keeps "ab" then "c" apart from "a" then "bc".
  u64(s.size());
  for (char c : s) u8(static_cast<std::uint8_t>(c));
}

namespace {

// Bytes of the inline payload per engine type: vectors and colours are
// 32-bit components, which are folded as such.
std::size_t inline_components(std::int32_t type) {
  switch (type) {
    case 5:  // Vector2
    case 6:  // Vector2i
      return 2;
    case host::kVector3:
    case host::kVector3i:
      return 3;
    default:
      return 4;  // Color, and any other inline value: the whole payload
  }
}

}  // namespace

void Fingerprint::variant(const host::Variant& v) {
  // The type goes in first, so equal payload bits of different types still hash apart.
  u32(static_cast<std::uint32_t>(v.type));
  switch (v.type) {
    case host::kNil:
      return;
    case host::kBool:
      u8(v.data.boolean);
      return;
    case host::kInt:
      i64(v.data.integer);
      return;
    case host::kFloat: {
      std::uint64_t bits = 0;
      // The double's exact bits are folded, so 0.0 and -0.0 hash differently.
      std::memcpy(&bits, &v.data.real, sizeof bits);
      u64(bits);
      return;
    }
    case host::kString:
      text(static_cast<const host::StringBody*>(v.data.body)->text);
      return;
    case host::kStringName:
      text(v.data.name == nullptr ? std::string_view{} : host::name_text(v.data.name));
      return;
    case host::kDictionary: {
      const auto& entries = static_cast<const host::DictionaryBody*>(v.data.body)->entries;
      u64(entries.size());
      // Entries are folded in their stored order, so the same pairs in another order give another
      // hash.
      for (const auto& [key, item] : entries) {
        variant(key);
        variant(item);
      }
      return;
    }
    case host::kArray: {
      const auto* array = static_cast<const host::ArrayBody*>(v.data.body);
      u32(static_cast<std::uint32_t>(array->typed));
      u64(array->items.size());
      for (const host::Variant& item : array->items) variant(item);
      return;
    }
    default:
      break;
  }
  if (host::is_packed(v.type)) {
    const auto* packed = static_cast<const host::PackedBody*>(v.data.body);
    u64(packed->count());
    // Elements are little-endian on every platform the library ships for.
    bytes({reinterpret_cast<const std::uint8_t*>(packed->bytes.data()), packed->bytes.size()});
    return;
  }
  // Every other type is read from the start of the inline data as 32-bit words: a Vector3 folds
  // three words, 12 bytes, and a Color folds four.
  const std::size_t count = inline_components(v.type);
  for (std::size_t i = 0; i < count; ++i) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, reinterpret_cast<const std::byte*>(&v.data) + 4 * i, sizeof bits);
    u32(bits);
  }
}

std::uint64_t fingerprint_of(std::span<const std::uint8_t> data) {
  Fingerprint f;
  f.bytes(data);
  return f.value();
}

}  // namespace tessmark::determinism
