#pragma once
// Reads a PNG back into an Image with libpng, for checking what was written.

#include <png.h>

#include <cstdint>
#include <vector>

#include "image.hpp"

namespace tessmark::preview {

// An empty image when the bytes are not a PNG libpng can read.
inline Image decode_png(const std::vector<std::uint8_t>& bytes) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return {};
  png.format = PNG_FORMAT_RGB;
  Image image(static_cast<int>(png.width), static_cast<int>(png.height), Rgb{});
  if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
    png_image_free(&png);
    return {};
  }
  return image;
}

}  // namespace tessmark::preview
