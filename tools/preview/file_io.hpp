#pragma once
// Whole-file reads and writes with one-line error messages.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tessmark::preview {

// Reads at most `limit` + 1 bytes, so that a caller expecting `limit` bytes
// can tell a larger file apart without reading all of it.
bool read_file(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& bytes,
               std::string& error);

// Writes `bytes` as the whole file. A failed write removes what it wrote.
bool write_file(const std::string& path, std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace tessmark::preview
