#include "isometric.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

#include "palette.hpp"

namespace tessmark::preview {
namespace {

constexpr float kCos30 = 0.8660254f;
// Meshes cover interior cells only: corners run from 1 to 63 on every axis.
constexpr float kLow = 1.0f;
constexpr float kHigh = kGridSize - 1;

float cross(ScreenPoint o, ScreenPoint a, ScreenPoint b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The flat colour of one quad, one nearness per corner and the corners on
// the screen, in the order the mesh lists them (around the quad).
struct ScreenQuad {
  std::array<ScreenPoint, 4> corner;
  std::array<float, 4> nearness;
  Rgb colour;
};

// Fills the pixels whose centres lie inside the quad and nearer than what the
// depth buffer holds. The quad is a parallelogram, so nearness is one plane
// over the screen.
void fill_quad(const ScreenQuad& q, int view_width, int view_height, std::vector<float>& depth,
               Image& target, int left, int top) {
  const auto& p = q.corner;
  const float area = cross(p[0], p[1], p[3]);
  if (std::fabs(area) < 1e-6f) return;  // seen edge-on
  const float sign = area > 0 ? 1.0f : -1.0f;

  // Nearness = n0 + dx * (x - x0) + dy * (y - y0), solved from corners 0, 1, 3.
  const float e1x = p[1].x - p[0].x, e1y = p[1].y - p[0].y;
  const float e3x = p[3].x - p[0].x, e3y = p[3].y - p[0].y;
  const float n1 = q.nearness[1] - q.nearness[0], n3 = q.nearness[3] - q.nearness[0];
  const float dx = (n1 * e3y - n3 * e1y) / area;
  const float dy = (n3 * e1x - n1 * e3x) / area;

  float min_x = p[0].x, max_x = p[0].x, min_y = p[0].y, max_y = p[0].y;
  for (const ScreenPoint& c : p) {
    min_x = std::min(min_x, c.x), max_x = std::max(max_x, c.x);
    min_y = std::min(min_y, c.y), max_y = std::max(max_y, c.y);
  }
  // Pixel centres sit at half-pixel positions.
  const int x0 = std::max(0, static_cast<int>(std::ceil(min_x - 0.5f)));
  const int x1 = std::min(view_width - 1, static_cast<int>(std::floor(max_x - 0.5f)));
  const int y0 = std::max(0, static_cast<int>(std::ceil(min_y - 0.5f)));
  const int y1 = std::min(view_height - 1, static_cast<int>(std::floor(max_y - 0.5f)));

  // Edge k is inside where a * x + b * y + c >= 0, stepped along each row.
  std::array<float, 4> a{}, b{}, c{};
  for (std::size_t k = 0; k < 4; ++k) {
    const ScreenPoint from = p[k], to = p[(k + 1) % 4];
    a[k] = sign * (from.y - to.y);
    b[k] = sign * (to.x - from.x);
    c[k] = sign * ((to.y - from.y) * from.x - (to.x - from.x) * from.y);
  }
  const float first_x = static_cast<float>(x0) + 0.5f;
  for (int y = y0; y <= y1; ++y) {
    const float cy = static_cast<float>(y) + 0.5f;
    std::array<float, 4> edge{};
    for (std::size_t k = 0; k < 4; ++k) edge[k] = a[k] * first_x + b[k] * cy + c[k];
    float nearness = q.nearness[0] + dx * (first_x - p[0].x) + dy * (cy - p[0].y);
    float* held = &depth[static_cast<std::size_t>(y) * static_cast<std::size_t>(view_width)];
    for (int x = x0; x <= x1; ++x) {
      if (edge[0] >= 0 && edge[1] >= 0 && edge[2] >= 0 && edge[3] >= 0 && nearness > held[x]) {
        held[x] = nearness;
        if (target.contains(left + x, top + y)) target.at(left + x, top + y) = q.colour;
      }
      for (std::size_t k = 0; k < 4; ++k) edge[k] += a[k];
      nearness += dx;
    }
  }
}

}  // namespace

IsometricView::IsometricView(int scale)
    : scale_(scale),
      width_(static_cast<int>(std::ceil((kHigh - kLow) * 2 * kCos30 * static_cast<float>(scale))) + 2 * scale),
      height_(static_cast<int>((kHigh - kLow) * 2) * scale + 2 * scale),
      origin_x_(static_cast<float>(scale) + (kHigh - kLow) * kCos30 * static_cast<float>(scale)),
      origin_y_(static_cast<float>(scale) + (kHigh - kLow) * static_cast<float>(scale)) {}

ScreenPoint IsometricView::project(float x, float y, float z) const {
  const auto s = static_cast<float>(scale_);
  return {origin_x_ + (x - z) * kCos30 * s, origin_y_ + ((x + z) * 0.5f - y) * s};
}

IsometricRenderer::IsometricRenderer(int scale) : view_(scale) {}

void IsometricRenderer::cut_away_above(const World& world, int cut_y) {
  cut_world_.blocks = world.blocks;
  if (cut_y >= kGridSize - 1) return;
  const int first_cleared = std::max(cut_y + 1, 0);
  for (int z = 0; z < kGridSize; ++z) {
    const auto from = cut_world_.blocks.begin() + cell_index(0, first_cleared, z);
    std::fill(from, cut_world_.blocks.begin() + cell_index(0, 0, z + 1), BlockId{0});
  }
}

void IsometricRenderer::draw(const World& world, int cut_y, Image& target, int left, int top) {
  cut_away_above(world, cut_y);
  depth_.assign(static_cast<std::size_t>(view_.width()) * static_cast<std::size_t>(view_.height()),
                -std::numeric_limits<float>::infinity());
  for (int region = 0; region < kRegionCount; ++region) {
    if (region_origin(region).y > cut_y) continue;  // cut away whole
    build_region_debug_mesh(cut_world_, region, mesh_);
    draw_mesh(target, left, top);
  }
}

void IsometricRenderer::draw_mesh(Image& target, int left, int top) {
  ScreenQuad q;
  for (std::size_t first = 0; first + 3 < mesh_.vertices.size(); first += 4) {
    const MeshVec3& n = mesh_.normals[first];
    if (n.x + n.y + n.z <= 0) continue;  // faces away from the viewer
    for (std::size_t k = 0; k < 4; ++k) {
      const MeshVec3& v = mesh_.vertices[first + k];
      q.corner[k] = view_.project(v.x, v.y, v.z);
      q.nearness[k] = IsometricView::nearness(v.x, v.y, v.z);
    }
    q.colour = shaded_rgb(mesh_.colors[first], mesh_.shade_colors[first]);
    fill_quad(q, view_.width(), view_.height(), depth_, target, left, top);
  }
}

Image draw_isometric(const World& world, int cut_y, int scale) {
  IsometricRenderer renderer(scale);
  Image image(renderer.view().width(), renderer.view().height(), kBackground);
  renderer.draw(world, cut_y, image);
  return image;
}

}  // namespace tessmark::preview
