#pragma once
// PNG output through libpng's simplified interface: 8-bit RGB, compressed for
// speed rather than size.

#include <cstdint>
#include <string>
#include <vector>

#include "image.hpp"

namespace tessmark::preview {

// The PNG file's bytes; empty with `error` set if libpng refused.
std::vector<std::uint8_t> encode_png(const Image& image, std::string& error);

// Writes the image as a PNG file. On failure sets `error` to one line and
// leaves no file behind.
bool write_png(const std::string& path, const Image& image, std::string& error);

}  // namespace tessmark::preview
