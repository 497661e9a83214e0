#pragma once
// The isometric view: the world's render meshes, the same quads the game
// draws, seen from above the corner of largest x and z. Faces are filled with
// their colour times their shade, hidden faces are resolved with a depth
// buffer, and everything above a chosen layer is cut away so that caves, ore
// and lava inside the world show on the cut.

#include <vector>

#include "image.hpp"
#include "world/grid.hpp"
#include "world/meshing.hpp"

namespace tessmark::preview {

struct ScreenPoint {
  float x = 0, y = 0;
};

// Screen x grows with x - z, screen y grows with x + z and shrinks with y, so
// the viewer looks along (-1, -1, -1) and sees the +X, +Y and +Z faces. The
// picture holds the whole interior cube with a margin of one cell edge.
class IsometricView {
 public:
  explicit IsometricView(int scale);

  int scale() const { return scale_; }
  int width() const { return width_; }
  int height() const { return height_; }

  // Picture position of a world point, in pixels from the top-left corner.
  ScreenPoint project(float x, float y, float z) const;
  // Larger is nearer to the viewer.
  static float nearness(float x, float y, float z) { return x + y + z; }

 private:
  int scale_;
  int width_;
  int height_;
  float origin_x_;
  float origin_y_;
};

// Draws views again and again without allocating: the cut-away copy of the
// world, the mesh record and the depth buffer are kept between pictures.
class IsometricRenderer {
 public:
  explicit IsometricRenderer(int scale);

  const IsometricView& view() const { return view_; }

  // Draws the world cut away above layer `cut_y` (0..63) into `target`, with
  // the view's top-left corner at (left, top). Pixels that show no face keep
  // what they held.
  void draw(const World& world, int cut_y, Image& target, int left = 0, int top = 0);

 private:
  void cut_away_above(const World& world, int cut_y);
  void draw_mesh(Image& target, int left, int top);

  IsometricView view_;
  World cut_world_;
  DebugMeshData mesh_;
  std::vector<float> depth_;
};

// One view on the background colour.
Image draw_isometric(const World& world, int cut_y, int scale);

}  // namespace tessmark::preview
