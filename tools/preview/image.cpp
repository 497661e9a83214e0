/*
 * Fills rectangles clipped to the picture bounds.
 */
#include "image.hpp"

#include <algorithm>

namespace tessmark::preview {

void Image::fill_rect(int left, int top, int w, int h, Rgb colour) {
  const int x0 = std::max(left, 0), x1 = std::min(left + w, width);
  const int y0 = std::max(top, 0), y1 = std::min(top + h, height);
  // The max with 0 writes nothing on a row when the clipped span is empty.
  for (int y = y0; y < y1; ++y) std::fill(&at(x0, y), &at(x0, y) + std::max(x1 - x0, 0), colour);
}

}  // namespace tessmark::preview
