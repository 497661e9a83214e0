/*
 * Encodes an RGB image as PNG bytes in memory with libpng's simplified interface, then passes them
 * to write_file. encode_png reports failure by returning an empty vector, and write_png checks for
 * that before it writes.
 */
#include "png_writer.hpp"

#include <png.h>

#include "file_io.hpp"

namespace tessmark::preview {

std::vector<std::uint8_t> encode_png(const Image& image, std::string& error) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  png.flags = PNG_IMAGE_FLAG_FAST;

  // Room for the worst case, so one pass of the encoder is enough.
  std::vector<std::uint8_t> bytes(PNG_IMAGE_PNG_SIZE_MAX(png));
  png_alloc_size_t size = bytes.size();
  // The row stride is 3 bytes a pixel. On success, size holds the bytes actually written, and the
  // buffer is shrunk to that.
  if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, image.pixels.data(),
                                 static_cast<png_int_32>(3 * image.width), nullptr)) {
    error = std::string("cannot encode PNG: ") + png.message;
    png_image_free(&png);
    return {};
  }
  bytes.resize(size);
  return bytes;
}

bool write_png(const std::string& path, const Image& image, std::string& error) {
  const std::vector<std::uint8_t> bytes = encode_png(image, error);
  return !bytes.empty() && write_file(path, bytes, error);
}

}  // namespace tessmark::preview
