#pragma once
// An 8-bit RGB picture, rows from top to bottom: what the views draw into and
// what the PNG writer takes.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessmark::preview {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};
static_assert(sizeof(Rgb) == 3, "pixel rows are handed to libpng as packed bytes");

struct Image {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;  // row after row

  Image() = default;
  Image(int w, int h, Rgb fill)
      : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}

  bool contains(int x, int y) const { return x >= 0 && x < width && y >= 0 && y < height; }
  Rgb& at(int x, int y) { return pixels[offset(x, y)]; }
  const Rgb& at(int x, int y) const { return pixels[offset(x, y)]; }

  // Fills the rectangle, clipped to the picture.
  void fill_rect(int left, int top, int w, int h, Rgb colour);

 private:
  std::size_t offset(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
  }
};

}  // namespace tessmark::preview
