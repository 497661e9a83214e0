#include "world/meshing.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>

namespace tessmark {
namespace {

constexpr std::size_t dir_index(FaceDirection d) { return static_cast<std::size_t>(d); }
constexpr FaceDirection direction_at(int i) { return static_cast<FaceDirection>(i); }

// --- How a quad looks --------------------------------------------------------

constexpr MeshColor texture_color(int texture) {
  switch (texture) {
    case 1: return {0.45f, 0.34f, 0.24f, 1.0f};
    case 2: return {0.62f, 0.62f, 0.68f, 1.0f};
    case 3: return {0.95f, 0.70f, 0.18f, 1.0f};
    case 4: return {0.26f, 0.78f, 0.95f, 1.0f};
    case 5: return {0.29f, 0.30f, 0.34f, 1.0f};
    case 6:
    case 7: return {0.25f, 0.85f, 0.45f, 1.0f};
    case 8:
    case 9: return {0.58f, 0.36f, 0.16f, 1.0f};
    case 10: return {0.82f, 0.12f, 0.10f, 1.0f};
    case 11: return {0.72f, 0.72f, 0.80f, 1.0f};
    case 28: return {0.82f, 0.08f, 0.08f, 1.0f};
    case 29: return {0.08f, 0.20f, 0.82f, 1.0f};
    case 32: return {1.0f, 0.18f, 0.04f, 1.0f};
    case 33: return {0.10f, 0.10f, 0.11f, 1.0f};
    case 34: return {0.05f, 0.05f, 0.055f, 1.0f};
    case 35: return {0.23f, 0.21f, 0.18f, 1.0f};
    case 38:
    case 39: return {1.0f, 1.0f, 1.0f, 1.0f};
    default: return {0.32f, 0.34f, 0.38f, 1.0f};
  }
}

// Side faces darker than the top, the bottom darkest; lava glows on every
// side and the underside of texture 11 is lit up. Not clamped at 1.
constexpr float shade_factor(int texture, FaceDirection d) {
  if (texture == 32) return 1.2f;
  if (texture == 11 && d == FaceDirection::NegY) return 1.5f;
  switch (d) {
    case FaceDirection::PosX:
    case FaceDirection::NegX: return 0.6f;
    case FaceDirection::PosY: return 0.8f;
    case FaceDirection::NegY: return 0.2f;
    default: return 0.4f;
  }
}

// Texture coordinates run in cell units, so a texture repeats once per cell
// across a merged quad. Each corner picks 0, the height or the width.
enum UvPick : std::uint8_t { kZero, kHeight, kWidth };
using UvCorners = std::array<std::array<UvPick, 2>, 4>;

constexpr UvCorners uv_corners(int texture, FaceDirection d) {
  constexpr UvCorners upright{{{kZero, kHeight}, {kZero, kZero}, {kWidth, kZero}, {kWidth, kHeight}}};
  constexpr UvCorners ladder{{{kZero, kZero}, {kZero, kHeight}, {kWidth, kHeight}, {kWidth, kZero}}};
  constexpr UvCorners mirrored{{{kWidth, kHeight}, {kWidth, kZero}, {kZero, kZero}, {kZero, kHeight}}};
  constexpr UvCorners lava_top{{{kZero, kHeight}, {kWidth, kHeight}, {kWidth, kZero}, {kZero, kZero}}};
  constexpr UvCorners lava_z{{{kHeight, kWidth}, {kHeight, kZero}, {kZero, kZero}, {kZero, kWidth}}};
  constexpr UvCorners plain{{{kZero, kZero}, {kHeight, kZero}, {kHeight, kWidth}, {kZero, kWidth}}};
  if (texture == 6 || texture == 33) return upright;
  if (texture == 8) return ladder;
  if (texture >= 16 && texture <= 23) return mirrored;
  if (texture == 32) {
    switch (d) {
      case FaceDirection::PosX:
      case FaceDirection::NegX: return mirrored;
      case FaceDirection::PosY: return lava_top;
      case FaceDirection::NegY: return ladder;
      default: return lava_z;
    }
  }
  return plain;
}

// Corner k of a quad sits at (u + h * row, v + w * column) in the face plane.
struct CornerSteps {
  std::uint8_t row, column;
};
constexpr std::array<std::array<CornerSteps, 4>, kFaceDirectionCount> kCorners{{
    {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
    {{{0, 1}, {1, 1}, {1, 0}, {0, 0}}},
    {{{0, 0}, {0, 1}, {1, 1}, {1, 0}}},
    {{{1, 1}, {0, 1}, {0, 0}, {1, 0}}},
    {{{1, 0}, {1, 1}, {0, 1}, {0, 0}}},
    {{{0, 0}, {0, 1}, {1, 1}, {1, 0}}},
}};

constexpr std::array<MeshVec3, kFaceDirectionCount> kNormals{{
    {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}};

// Axis numbers: 0 is x, 1 is y, 2 is z.
struct FaceAxes {
  std::size_t layer, row, column;
};
constexpr FaceAxes axes_of(FaceDirection d) {
  switch (d) {
    case FaceDirection::PosX:
    case FaceDirection::NegX: return {0, 1, 2};
    case FaceDirection::PosY:
    case FaceDirection::NegY: return {1, 0, 2};
    default: return {2, 0, 1};
  }
}
// Runs `f` with the direction as a compile-time constant.
template <class F>
void with_direction(FaceDirection d, F&& f) {
  using D = FaceDirection;
  switch (d) {
    case D::PosX: return f(std::integral_constant<D, D::PosX>{});
    case D::NegX: return f(std::integral_constant<D, D::NegX>{});
    case D::PosY: return f(std::integral_constant<D, D::PosY>{});
    case D::NegY: return f(std::integral_constant<D, D::NegY>{});
    case D::PosZ: return f(std::integral_constant<D, D::PosZ>{});
    case D::NegZ: return f(std::integral_constant<D, D::NegZ>{});
  }
}

constexpr bool faces_positive(FaceDirection d) { return (static_cast<int>(d) & 1) == 0; }

// Everything about a quad that follows from its texture and direction,
// looked up once per quad. Its texture coordinates are height * uv_h +
// width * uv_w, corner by corner (u then v); the products are exact.
struct QuadLook {
  MeshColor color, shade;
  std::array<float, 8> uv_h, uv_w;
};
constexpr QuadLook make_look(int texture, FaceDirection d) {
  QuadLook look{};
  const float s = shade_factor(texture, d);
  look.color = texture_color(texture);
  look.shade = {s, s, s, 1.0f};
  const UvCorners corners = uv_corners(texture, d);
  for (std::size_t k = 0; k < 8; ++k) {
    const UvPick pick = corners[k / 2][k % 2];
    look.uv_h[k] = pick == kHeight ? 1.0f : 0.0f;
    look.uv_w[k] = pick == kWidth ? 1.0f : 0.0f;
  }
  return look;
}

// Textures from this id on have no look of their own: they look like texture 0.
constexpr int kLookCount = 40;
constexpr bool later_textures_look_like_zero() {
  for (int d = 0; d < kFaceDirectionCount; ++d) {
    const QuadLook zero = make_look(0, direction_at(d));
    for (int tex = kLookCount; tex < 256; ++tex) {
      const QuadLook look = make_look(tex, direction_at(d));
      if (look.color != zero.color || look.shade != zero.shade || look.uv_h != zero.uv_h ||
          look.uv_w != zero.uv_w)
        return false;
    }
  }
  return true;
}
static_assert(later_textures_look_like_zero());

using LookTable = std::array<std::array<QuadLook, kLookCount>, kFaceDirectionCount>;
constexpr LookTable make_looks() {
  LookTable t{};
  for (int d = 0; d < kFaceDirectionCount; ++d)
    for (int tex = 0; tex < kLookCount; ++tex)
      t[static_cast<std::size_t>(d)][static_cast<std::size_t>(tex)] = make_look(tex, direction_at(d));
  return t;
}
constexpr LookTable kLooks = make_looks();

constexpr const QuadLook& look_of(std::size_t direction, std::uint8_t texture) {
  return kLooks[direction][texture < kLookCount ? texture : 0];
}

// The normal of each direction, once per corner.
using CornerNormals = std::array<std::array<MeshVec3, 4>, kFaceDirectionCount>;
constexpr CornerNormals make_corner_normals() {
  CornerNormals t{};
  for (std::size_t d = 0; d < t.size(); ++d)
    for (std::size_t k = 0; k < 4; ++k) t[d][k] = kNormals[d];
  return t;
}
constexpr CornerNormals kCornerNormals = make_corner_normals();

// face_texture_id for every block, direction and plug cover, as a table for the hot loops.
using TextureTable = std::array<std::array<std::array<std::uint8_t, 256>, kFaceDirectionCount>, 2>;
constexpr TextureTable make_textures() {
  TextureTable t{};
  for (int covered = 0; covered < 2; ++covered)
    for (int d = 0; d < kFaceDirectionCount; ++d)
      for (int b = 0; b < 256; ++b)
        t[static_cast<std::size_t>(covered)][static_cast<std::size_t>(d)]
         [static_cast<std::size_t>(b)] =
             face_texture_id(static_cast<BlockId>(b), direction_at(d), covered != 0);
  return t;
}
constexpr TextureTable kTextures = make_textures();

// Write position in the seven arrays of a mesh, sized beforehand.
struct QuadCursor {
  MeshVec3* vertex;
  MeshVec3* normal;
  MeshVec2* uv;
  MeshColor* color;
  MeshColor* shade;
  std::int32_t* texture_id;
  std::int32_t* index;
  std::int32_t base;

  // Grows every array by `quads` quads and points at the first new one.
  static QuadCursor append_to(DebugMeshData& mesh, std::size_t quads) {
    const std::size_t v = mesh.vertices.size();
    const auto grow = [](auto& array, std::size_t count) {
      const std::size_t at = array.size();
      array.resize(at + count);
      return array.data() + at;
    };
    return {grow(mesh.vertices, 4 * quads),     grow(mesh.normals, 4 * quads),
            grow(mesh.uvs, 4 * quads),          grow(mesh.colors, 4 * quads),
            grow(mesh.shade_colors, 4 * quads), grow(mesh.texture_ids, 4 * quads),
            grow(mesh.indices, 6 * quads),      static_cast<std::int32_t>(v)};
  }

  // Cuts every array back to `quads` quads.
  static void cut_back(DebugMeshData& mesh, std::size_t quads) {
    for (auto* a : {&mesh.vertices, &mesh.normals}) a->resize(4 * quads);
    mesh.uvs.resize(4 * quads);
    for (auto* a : {&mesh.colors, &mesh.shade_colors}) a->resize(4 * quads);
    mesh.texture_ids.resize(4 * quads);
    mesh.indices.resize(6 * quads);
  }

  template <FaceDirection kDirection>
  void put(unsigned layer, unsigned u, unsigned v, unsigned height, unsigned width,
           std::uint8_t texture) {
    constexpr std::size_t di = dir_index(kDirection);
    constexpr FaceAxes axes = axes_of(kDirection);
    constexpr auto corners = kCorners[di];
    const QuadLook& look = look_of(di, texture);
    const float h = static_cast<float>(height);
    const float w = static_cast<float>(width);
    const float plane = static_cast<float>(faces_positive(kDirection) ? layer + 1 : layer);
    const float row[2] = {static_cast<float>(u), static_cast<float>(u + height)};
    const float column[2] = {static_cast<float>(v), static_cast<float>(v + width)};
    // Four corners' coordinates at a time; 0 or 1 times h or w is exact.
    using Four = float __attribute__((vector_size(16)));
    for (std::size_t half = 0; half < 2; ++half) {
      Four uv_h, uv_w;
      std::memcpy(&uv_h, look.uv_h.data() + 4 * half, sizeof uv_h);
      std::memcpy(&uv_w, look.uv_w.data() + 4 * half, sizeof uv_w);
      const Four coords = h * uv_h + w * uv_w;
      std::memcpy(reinterpret_cast<float*>(uv) + 4 * half, &coords, sizeof coords);
    }
    for (std::size_t k = 0; k < 4; ++k) {
      float p[3];
      p[axes.layer] = plane;
      p[axes.row] = row[corners[k].row];
      p[axes.column] = column[corners[k].column];
      vertex[k] = {p[0], p[1], p[2]};
    }
    std::memcpy(normal, kCornerNormals[di].data(), sizeof kCornerNormals[di]);
    for (std::size_t k = 0; k < 4; ++k) {
      color[k] = look.color;
      shade[k] = look.shade;
    }
    using FourIds = std::int32_t __attribute__((vector_size(16)));
    const FourIds ids{texture, texture, texture, texture};
    std::memcpy(texture_id, &ids, sizeof ids);
    // Two triangles, clockwise seen from the side the normal points to.
    const FourIds first = FourIds{0, 2, 1, 0} + base;
    std::memcpy(index, &first, sizeof first);
    index[4] = base + 3;
    index[5] = base + 2;
    vertex += 4;
    normal += 4;
    uv += 4;
    color += 4;
    shade += 4;
    texture_id += 4;
    index += 6;
    base += 4;
  }
};

// --- Finding and merging faces -------------------------------------------------

// The part of a box that can hold faces: interior cells only.
struct InteriorSpan {
  std::array<int, 3> origin;  // x0, y0, z0
  std::array<int, 3> extent;  // cells along x, y, z; all positive
};

constexpr bool interior_coord(int c) { return c >= 1 && c <= kGridSize - 2; }

bool clip_to_interior(const CellBox& box, InteriorSpan& span) {
  const std::array<int, 3> lo{box.x0, box.y0, box.z0};
  const std::array<int, 3> hi{box.x1, box.y1, box.z1};
  for (std::size_t a = 0; a < 3; ++a) {
    const int first = std::max(lo[a], 1);
    const int end = std::min(hi[a], kGridSize - 1);
    if (first >= end) return false;
    span.origin[a] = first;
    span.extent[a] = end - first;
  }
  return true;
}

// Cells along x are classified sixteen at a time, one lane per cell.
constexpr int kLanes = 16;
using ByteLanes = std::uint8_t __attribute__((vector_size(kLanes)));
template <class Word>
struct LanesOf;
template <>
struct LanesOf<std::uint16_t> {
  using type = std::uint16_t __attribute__((vector_size(kLanes * 2)));
};
template <>
struct LanesOf<std::uint64_t> {
  using type = std::uint64_t __attribute__((vector_size(kLanes * 8)));
};
template <class Word>
using WordLanes = typename LanesOf<Word>::type;
// Words in one 16-byte vector, which may be passed and returned by value on
// every target, and a byte per word.
template <class Word>
struct VectorOf;
template <>
struct VectorOf<std::uint16_t> {
  using type = std::uint16_t __attribute__((vector_size(16)));
  using bytes = std::uint8_t __attribute__((vector_size(8)));
};
template <>
struct VectorOf<std::uint64_t> {
  using type = std::uint64_t __attribute__((vector_size(16)));
  using bytes = std::uint8_t __attribute__((vector_size(2)));
};

// Bit masks of the cells of a box, one word per line of cells, and the faces
// found from them. Each face test then covers a whole line at once. `Word` has
// a bit per cell along the line and `kSpan` cells is the longest box side.
template <class Word, int kSpan>
struct FaceScratch {
  static constexpr int kPadded = kSpan + 2;
  // Whole chunks of lanes along x, and the cell just outside on each side.
  static constexpr int kChunks = (kSpan + kLanes - 1) / kLanes;
  using Lines = std::array<std::array<Word, kChunks * kLanes + 2>, kPadded>;
  struct Planes {
    // `solid` means "collides" in collision mode, which leaves lava and gate unused.
    Lines solid, lava, gate;
  };
  // Lines along z, indexed [y + 1][x + 1]; lines along y, indexed [z + 1][x + 1].
  // The extra line on each side holds the neighbours just outside the box.
  Planes along_z, along_y;
  // Face lines per direction, layer and row; bit j is column j.
  // Whole chunks of lanes per layer, so that a layer's lines can be made a
  // chunk at a time; the lines past the box's rows are zero.
  std::array<std::array<std::array<Word, kChunks * kLanes>, kSpan>, kFaceDirectionCount> faces;
  // Bit i: row i of that direction and layer has a face.
  std::array<std::array<std::uint64_t, kSpan>, kFaceDirectionCount> occupied;
  // Face keys of one layer, [row][column], valid where the layer has a face,
  // and which faces match their neighbours (see merge_faces).
  std::array<std::array<std::uint16_t, kSpan>, kSpan> keys;
  std::array<Word, kSpan> same_right, same_above;
  // The unit faces of one layer of a render mesh, in the order they are written.
  struct UnitFace {
    std::uint8_t u, v, texture;
  };
  std::array<UnitFace, kSpan * kSpan> unit_faces;
  // The box's cells plus the rows just below and above it, packed so that
  // reading across z does not hit the same cache sets over and over as the
  // world's 4096-byte stride does. Index: cell_at(x, y, z), box-relative.
  static constexpr std::array<int, 3> kCellStride{1, kSpan, kSpan * (kSpan + 2)};
  static constexpr std::size_t cell_at(int x, int y, int z) {
    return static_cast<std::size_t>(x + kCellStride[1] * (y + 1) + kCellStride[2] * z);
  }
  // Only read where copied: keys are taken of faces in the box, and a plug's
  // cover is read from the row above it, which is copied whenever it lies
  // in the interior.
  std::array<BlockId, kSpan * (kSpan + 2) * kSpan> cells;

  // Clears what is read before it is written: the lines the rules read, the
  // face lines, which are counted whole, and the keys and match lines.
  void clear(bool render) {
    for (Planes* p : {&along_z, &along_y}) {
      p->solid = {};
      if (render) {
        p->lava = {};
        p->gate = {};
      }
    }
    faces = {};
    keys = {};  // a key above a face is read even where it has none
    same_right = {};
    same_above = {};
  }
};

// The cell classes the face rules read, lane by lane: `V` is a block id or a
// vector of them, and a class is a bool or a lane mask accordingly.
template <class V>
constexpr auto solid_lanes(V b) { return b != id(Block::Air); }
template <class V>
constexpr auto lava_lanes(V b) { return b == id(Block::Lava); }
template <class V>
constexpr auto gate_lanes(V b) {
  constexpr BlockId team1 = id(Block::Team1Gate), team2 = id(Block::Team2Gate);
  return (b == team1) | (b == team2);
}
// `open` is the team's own gate, or air when it has none.
template <class V>
constexpr auto collides_lanes(V b, BlockId open) {
  constexpr BlockId air = id(Block::Air);
  return (b != air) & (b != open);
}

constexpr BlockId open_gate_of(std::int32_t team) {
  for (int v = 0; v < 256; ++v)
    if (is_own_gate(team, static_cast<BlockId>(v))) return static_cast<BlockId>(v);
  return id(Block::Air);
}

constexpr bool lane_rules_match_catalogue() {
  for (int v = 0; v < 256; ++v) {
    const auto b = static_cast<BlockId>(v);
    if (solid_lanes(b) != is_solid(b) || lava_lanes(b) != is_lava(b) || gate_lanes(b) != is_gate(b))
      return false;
    for (std::int32_t team : {0, 1, 2, 3})
      if (collides_lanes(b, open_gate_of(team)) != collides_for_team(team, b)) return false;
  }
  return true;
}
static_assert(lane_rules_match_catalogue());

// Reads the box and its one-cell shell once, sixteen cells along x at a
// time: each class the face rules read is found for a chunk of a row by lane
// compares, widened to one word per cell and spread into both line sets at
// once. Cells outside the interior stay zero: they have no faces and count
// as air to their neighbours.
template <bool kRender, class Word, int kSpan>
void fill_planes(std::span<const BlockId> blocks, const InteriorSpan& s, std::int32_t team,
                 FaceScratch<Word, kSpan>& scratch) {
  using Scratch = FaceScratch<Word, kSpan>;
  using Lanes = WordLanes<Word>;
  constexpr int kClasses = kRender ? 3 : 1;  // solid, lava, gate; or colliding
  const auto [x0, y0, z0] = s.origin;
  const int nx = s.extent[0], ny = s.extent[1], nz = s.extent[2];
  const bool shell_low_x = interior_coord(x0 - 1);
  const bool shell_high_x = interior_coord(x0 + nx);
  const BlockId open = open_gate_of(team);
  // Lanes past the box's end hold cells of the shell or beyond: masked off.
  // A row plus a whole chunk stays inside the grid, since interior rows
  // are followed by at least one more row.
  std::array<ByteLanes, Scratch::kChunks> in_box;
  for (int c = 0; c < Scratch::kChunks; ++c)
    for (int k = 0; k < kLanes; ++k)
      in_box[static_cast<std::size_t>(c)][k] = c * kLanes + k < nx ? 0xFF : 0;
  const auto lines_of = [](auto& planes, int k) -> auto& {
    if constexpr (kRender) {
      return k == 0 ? planes.solid : k == 1 ? planes.lava : planes.gate;
    } else {
      return planes.solid;
    }
  };
  // All ones in the lanes of the cells of class k.
  const auto classes = [&](ByteLanes cells, std::array<Lanes, kClasses>& out) {
    if constexpr (kRender) {
      out[0] = __builtin_convertvector(solid_lanes(cells), Lanes);
      out[1] = __builtin_convertvector(lava_lanes(cells), Lanes);
      out[2] = __builtin_convertvector(gate_lanes(cells), Lanes);
    } else {
      out[0] = __builtin_convertvector(collides_lanes(cells, open), Lanes);
    }
  };
  const auto or_into = [](Word* words, const Lanes& bits) {
    Lanes w;
    std::memcpy(&w, words, sizeof w);
    w |= bits;
    std::memcpy(words, &w, sizeof w);
  };
  const auto spread_one = [&](BlockId cell, Word bit, std::size_t line, std::size_t at) {
    auto& planes = scratch.along_z;
    if constexpr (kRender) {
      planes.solid[line][at] |= static_cast<Word>(solid_lanes(cell) ? bit : 0);
      planes.lava[line][at] |= static_cast<Word>(lava_lanes(cell) ? bit : 0);
      planes.gate[line][at] |= static_cast<Word>(gate_lanes(cell) ? bit : 0);
    } else {
      planes.solid[line][at] |= static_cast<Word>(collides_lanes(cell, open) ? bit : 0);
    }
  };
  for (int z = -1; z <= nz; ++z) {
    if (!interior_coord(z0 + z)) continue;
    const bool z_inside = z >= 0 && z < nz;
    const auto bit_z = static_cast<Word>(z_inside ? Word{1} << z : 0);
    const auto line_y = static_cast<std::size_t>(z + 1);
    for (int c = 0; c < Scratch::kChunks; ++c) {
      const auto first = static_cast<std::size_t>(1 + c * kLanes);
      // The lines along y of this z collect over the rows, then are stored once.
      std::array<Lanes, kClasses> along_y{};
      for (int y = -1; y <= ny; ++y) {
        if (!interior_coord(y0 + y)) continue;
        const bool y_inside = y >= 0 && y < ny;
        const BlockId* row = blocks.data() + cell_index(x0, y0 + y, z0 + z);
        ByteLanes cells;
        std::memcpy(&cells, row + c * kLanes, sizeof cells);
        cells &= in_box[static_cast<std::size_t>(c)];  // air past the box
        std::array<Lanes, kClasses> is;
        classes(cells, is);
        const auto bit_y = static_cast<Word>(y_inside ? Word{1} << y : 0);
        const auto line_z = static_cast<std::size_t>(y + 1);
        for (int k = 0; k < kClasses; ++k) {
          const auto ki = static_cast<std::size_t>(k);
          if (z_inside) or_into(lines_of(scratch.along_z, k)[line_z].data() + first, is[ki] & bit_z);
          along_y[ki] |= is[ki] & bit_y;
        }
      }
      for (int k = 0; k < kClasses; ++k)
        std::memcpy(lines_of(scratch.along_y, k)[line_y].data() + first,
                    &along_y[static_cast<std::size_t>(k)], sizeof(Lanes));
    }
    if (!z_inside) continue;
    for (int y = -1; y <= ny; ++y) {
      if (!interior_coord(y0 + y)) continue;
      const BlockId* row = blocks.data() + cell_index(x0, y0 + y, z0 + z);
      // Lines along z also need the cells left and right of the box, for ±X faces.
      const auto line_z = static_cast<std::size_t>(y + 1);
      if (shell_low_x) spread_one(row[-1], bit_z, line_z, 0);
      if (shell_high_x) spread_one(row[nx], bit_z, line_z, static_cast<std::size_t>(nx + 1));
      // Always a whole row of the scratch: a fixed size the compiler
      // inlines; cells past the box are copied but never read.
      std::memcpy(&scratch.cells[Scratch::cell_at(0, y, z)], row, kSpan);
    }
  }
}

// Counts set bits without relying on a popcount instruction.
constexpr std::size_t bit_count(std::uint64_t v) {
  v = v - ((v >> 1) & 0x5555555555555555u);
  v = (v & 0x3333333333333333u) + ((v >> 2) & 0x3333333333333333u);
  v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<std::size_t>((v * 0x0101010101010101u) >> 56);
}

// Fills the face lines of one direction, one per layer and row: the cells of
// the row that have a face toward their neighbour in the direction. Returns
// the number of faces.
template <bool kRender, FaceDirection kDirection, class Word, int kSpan>
std::size_t find_faces(FaceScratch<Word, kSpan>& scratch, const InteriorSpan& s) {
  constexpr FaceAxes axes = axes_of(kDirection);
  // For ±X the layer picks a word within a line set and the neighbour is the
  // next word; otherwise the layer picks the line set and the neighbour is the next set.
  constexpr bool across_x = axes.layer == 0;
  constexpr std::size_t step = faces_positive(kDirection) ? 1 : static_cast<std::size_t>(-1);
  const auto& planes = axes.layer == 2 ? scratch.along_y : scratch.along_z;
  const auto layers = static_cast<std::size_t>(s.extent[axes.layer]);
  const auto rows = static_cast<std::size_t>(s.extent[axes.row]);
  auto& faces = scratch.faces[dir_index(kDirection)];
  auto& occupied = scratch.occupied[dir_index(kDirection)];
  using Scratch = FaceScratch<Word, kSpan>;
  if constexpr (!across_x) {
    // The lines of a layer, and those of its neighbour layer, lie side by
    // side: a vector of them at a time.
    using Vector = typename VectorOf<Word>::type;
    using Flags = typename VectorOf<Word>::bytes;
    constexpr std::size_t kPer = sizeof(Vector) / sizeof(Word);
    constexpr std::size_t kVectors = Scratch::kChunks * kLanes / kPer;
    static_assert(std::endian::native == std::endian::little, "flag bytes load in lane order");
    std::array<Vector, kVectors> in_rows{};
    for (std::size_t c = 0; c < kVectors; ++c)
      for (std::size_t k = 0; k < kPer; ++k)
        in_rows[c][k] = static_cast<Word>(c * kPer + k < rows ? ~Word{0} : 0);
    for (std::size_t l = 0; l < layers; ++l) {
      const std::size_t a = l + 1, na = a + step;
      std::uint64_t rows_with_faces = 0;
      for (std::size_t c = 0; c < kVectors; ++c) {
        const auto load = [&](const auto& lines, std::size_t at) {
          Vector v;
          std::memcpy(&v, lines[at].data() + 1 + c * kPer, sizeof v);
          return v;
        };
        Vector line;
        if constexpr (kRender) {
          line = render_face_bits<Vector>(load(planes.solid, a), load(planes.lava, a),
                                          load(planes.gate, a), load(planes.solid, na),
                                          load(planes.lava, na), load(planes.gate, na));
        } else {
          line = collision_face_bits<Vector>(load(planes.solid, a), load(planes.solid, na));
        }
        line &= in_rows[c];
        std::memcpy(faces[l].data() + c * kPer, &line, sizeof line);
        // A flag byte per line, gathered into bits by one multiply.
        const Flags has_faces = __builtin_convertvector(line != 0, Flags) & 1;
        std::uint64_t flags = 0;
        std::memcpy(&flags, &has_faces, sizeof has_faces);
        rows_with_faces |= ((flags * 0x0102040810204080ULL) >> 56) << (c * kPer);
      }
      occupied[l] = rows_with_faces;
    }
  } else {
  for (std::size_t l = 0; l < layers; ++l) {
    std::uint64_t rows_with_faces = 0;
    for (std::size_t i = 0; i < rows; ++i) {
      const std::size_t a = across_x ? i + 1 : l + 1, b = across_x ? l + 1 : i + 1;
      const std::size_t na = across_x ? a : a + step, nb = across_x ? b + step : b;
      Word line;
      if constexpr (kRender) {
        line = render_face_bits<Word>(planes.solid[a][b], planes.lava[a][b], planes.gate[a][b],
                                      planes.solid[na][nb], planes.lava[na][nb], planes.gate[na][nb]);
      } else {
        line = collision_face_bits<Word>(planes.solid[a][b], planes.solid[na][nb]);
      }
      faces[l][i] = line;
      rows_with_faces |= std::uint64_t{line != 0} << i;
    }
    occupied[l] = rows_with_faces;
  }
  }
  // Lines outside the box stay zero, so the whole table can be counted.
  static_assert(sizeof faces % sizeof(std::uint64_t) == 0);
  std::size_t count = 0;
  for (std::size_t at = 0; at < sizeof faces; at += sizeof(std::uint64_t)) {
    std::uint64_t chunk;
    std::memcpy(&chunk, reinterpret_cast<const unsigned char*>(&faces) + at, sizeof chunk);
    count += bit_count(chunk);
  }
  return count;
}

template <class Word>
constexpr Word low_bits(int n) {
  return n >= std::numeric_limits<Word>::digits ? static_cast<Word>(~Word{0})
                                                 : static_cast<Word>((Word{1} << n) - 1);
}

// The greedy pass over the face lines of one direction: rows in order, and
// within a row the lowest remaining face first; a rectangle grows along the
// row while the faces match, then over the following rows while all of its
// columns match. Faces match when block and texture are equal (render) or
// the block is (collision).
template <bool kRender, FaceDirection kDirection, class Word, int kSpan>
void merge_faces(FaceScratch<Word, kSpan>& scratch, const InteriorSpan& s, QuadCursor& cursor) {
  // A private copy stays in registers: the index stores cannot touch it.
  QuadCursor out = cursor;
  constexpr FaceAxes axes = axes_of(kDirection);
  const auto la = static_cast<std::size_t>(axes.layer);
  const auto ra = static_cast<std::size_t>(axes.row);
  const auto ca = static_cast<std::size_t>(axes.column);
  const int layers = s.extent[la];
  const int rows = s.extent[ra];
  using Scratch = FaceScratch<Word, kSpan>;
  const int row_stride = Scratch::kCellStride[ra];
  const int column_stride = Scratch::kCellStride[ca];
  const int u0 = s.origin[ra];
  const int v0 = s.origin[ca];
  constexpr std::size_t di = dir_index(kDirection);
  auto& keys = scratch.keys;
  auto& same_right = scratch.same_right;
  auto& same_above = scratch.same_above;
  for (int l = 0; l < layers; ++l) {
    auto& lines = scratch.faces[di][static_cast<std::size_t>(l)];
    const int layer = s.origin[la] + l;
    const auto at_layer = static_cast<unsigned>(layer);
    std::size_t unit_count = 0;
    const BlockId* corner = scratch.cells.data() + Scratch::cell_at(0, 0, 0) + l * Scratch::kCellStride[la];
    // y of the cell at (row 0, column 0) of this layer, and its steps.
    const int y_corner = la == 1 ? layer : s.origin[1];
    const int y_per_row = ra == 1 ? 1 : 0;
    const int y_per_column = ca == 1 ? 1 : 0;
    constexpr int row_stride_y = Scratch::kCellStride[1];
    const auto key_at = [&](int i, int j) -> std::uint16_t {
      const BlockId* cell = corner + i * row_stride + j * column_stride;
      if constexpr (kRender) {
        // A plug is covered by a block on top; the top layer is never covered.
        const int y = y_corner + i * y_per_row + j * y_per_column;
        const bool covered = y < kGridSize - 2 && is_solid(cell[row_stride_y]);
        return static_cast<std::uint16_t>(*cell << 8 | kTextures[covered][di][*cell]);
      } else {
        return *cell;
      }
    };
    // Most layers hold few faces: visit only rows that have some.
    const std::uint64_t occupied = scratch.occupied[di][static_cast<std::size_t>(l)];
    if (occupied == 0) continue;
    // Read each face's key once and note, as bits, which faces match their
    // right-hand and upper neighbour; the merge then works on bits alone.
    // Bit c of same_right: faces c and c + 1 match. Bit c of same_above: face
    // c matches face c of the row before.
    for (std::uint64_t rest_rows = occupied; rest_rows != 0; rest_rows &= rest_rows - 1) {
      const int i = std::countr_zero(rest_rows);
      const auto ri = static_cast<std::size_t>(i);
      const Word above_line = i > 0 ? lines[ri - 1] : Word{0};
      auto& row_keys = keys[ri];
      Word right = 0, above = 0;
      int last = -2;
      std::uint16_t last_key = 0;
      for (Word rest = lines[ri]; rest != 0; rest = static_cast<Word>(rest & (rest - 1))) {
        const int j = std::countr_zero(rest);
        const std::uint16_t key = key_at(i, j);
        row_keys[static_cast<std::size_t>(j)] = key;
        const bool joins_last = (j == last + 1) & (key == last_key);
        right = static_cast<Word>(right | ((Word{joins_last} << j) >> 1));
        // Branch-free: whether faces join is as random as the world.
        const std::uint16_t key_above = keys[ri > 0 ? ri - 1 : 0][static_cast<std::size_t>(j)];
        const bool joins_above = (((above_line >> j) & 1) != 0) & (key_above == key);
        above = static_cast<Word>(above | (Word{joins_above} << j));
        last = j;
        last_key = key;
      }
      same_right[ri] = right;
      same_above[ri] = above;
    }
    for (std::uint64_t rest_rows = occupied; rest_rows != 0; rest_rows &= rest_rows - 1) {
      const int i = std::countr_zero(rest_rows);
      Word& row = lines[static_cast<std::size_t>(i)];
      while (row != 0) {
        const int j = std::countr_zero(row);
        const std::uint16_t key = keys[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
        // Grow right over matching faces still in the row, then down over
        // rows whose faces under the run are all there and match.
        const auto chain = static_cast<Word>(same_right[static_cast<std::size_t>(i)] & (row >> 1));
        const int w = 1 + std::countr_one(static_cast<Word>(chain >> j));
        const auto run = static_cast<Word>(low_bits<Word>(w) << j);
        row = static_cast<Word>(row & ~run);
        int h = 1;
        for (; i + h < rows; ++h) {
          Word& below = lines[static_cast<std::size_t>(i + h)];
          if (static_cast<Word>(below & same_above[static_cast<std::size_t>(i + h)] & run) != run) break;
          below = static_cast<Word>(below & ~run);
        }
        const auto at = [](int c) { return static_cast<std::uint8_t>(c); };
        if constexpr (kRender) {
          // Noted here, written after the layer.
          const auto texture = static_cast<std::uint8_t>(key & 0xFF);
          for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c)
              scratch.unit_faces[unit_count++] = {at(u0 + i + r), at(v0 + j + c), texture};
        } else {
          out.put<kDirection>(at_layer, at(u0 + i), at(v0 + j), at(h), at(w), kTextures[0][di][key]);
        }
      }
    }
    // A render layer's unit faces are written in one tight loop, which keeps
    // the mesh pointers in registers; a collision layer has fewer, larger quads.
    if constexpr (kRender) {
      for (std::size_t f = 0; f < unit_count; ++f) {
        const auto face = scratch.unit_faces[f];
        out.put<kDirection>(at_layer, face.u, face.v, 1, 1, face.texture);
      }
    }
  }
  cursor = out;
}

template <bool kRender, class Word, int kSpan>
void mesh_directions(std::span<const BlockId> blocks, const InteriorSpan& span, std::int32_t team,
                     std::span<const FaceDirection> directions, FaceScratch<Word, kSpan>& scratch,
                     DebugMeshData& mesh) {
  scratch.clear(kRender);
  fill_planes<kRender>(blocks, span, team, scratch);
  std::size_t faces = 0;
  for (FaceDirection d : directions)
    with_direction(d, [&](auto known) { faces += find_faces<kRender, known.value>(scratch, span); });
  if (faces == 0) return;
  // Every face makes at most one quad (exactly one in a render mesh); the
  // arrays are cut back to the quads written.
  const std::size_t quads_before = mesh.texture_ids.size() / 4;
  QuadCursor cursor = QuadCursor::append_to(mesh, faces);
  const std::int32_t first_vertex = cursor.base;
  for (FaceDirection d : directions)
    with_direction(d, [&](auto known) { merge_faces<kRender, known.value>(scratch, span, cursor); });
  QuadCursor::cut_back(mesh, quads_before + static_cast<std::size_t>(cursor.base - first_vertex) / 4);
}

template <class Word, int kSpan>
void mesh_directions(std::span<const BlockId> blocks, const InteriorSpan& span, FaceMode mode,
                     std::span<const FaceDirection> directions, FaceScratch<Word, kSpan>& scratch,
                     DebugMeshData& mesh) {
  if (mode.is_render()) {
    mesh_directions<true>(blocks, span, 0, directions, scratch, mesh);
  } else {
    mesh_directions<false>(blocks, span, mode.player_team, directions, scratch, mesh);
  }
}

// Regions fit sixteen-bit lines; any other box up to the whole interior takes 64-bit ones.
using RegionScratch = FaceScratch<std::uint16_t, kRegionSize>;
using LargeScratch = FaceScratch<std::uint64_t, kGridSize - 2>;

constexpr std::array<FaceDirection, kFaceDirectionCount> kAllDirections{
    FaceDirection::PosX, FaceDirection::NegX, FaceDirection::PosY,
    FaceDirection::NegY, FaceDirection::PosZ, FaceDirection::NegZ};

void build_region_mesh(const World& world, std::int32_t region, FaceMode mode, DebugMeshData& mesh) {
  mesh.clear();
  InteriorSpan span{};
  if (!is_region(region) || !clip_to_interior(region_box(region), span)) return;
  RegionScratch scratch;
  mesh_directions(world.blocks, span, mode, kAllDirections, scratch, mesh);
}

}  // namespace

CellBox region_box(int region) {
  const Cell o = region_origin(region);
  return {o.x, o.y, o.z, o.x + kRegionSize, o.y + kRegionSize, o.z + kRegionSize};
}

void append_greedy_region_faces(std::span<const BlockId> blocks, DebugMeshData& mesh,
                                FaceDirection direction, const CellBox& box, FaceMode mode) {
  InteriorSpan span{};
  if (blocks.size() != static_cast<std::size_t>(kCellCount) || !clip_to_interior(box, span)) return;
  const std::array<FaceDirection, 1> one{direction};
  if (*std::max_element(span.extent.begin(), span.extent.end()) <= kRegionSize) {
    const auto scratch = std::make_unique_for_overwrite<RegionScratch>();
    mesh_directions(blocks, span, mode, one, *scratch, mesh);
  } else {
    const auto scratch = std::make_unique_for_overwrite<LargeScratch>();
    mesh_directions(blocks, span, mode, one, *scratch, mesh);
  }
}

void append_debug_quad(DebugMeshData& mesh, FaceDirection direction, unsigned layer, unsigned u,
                       unsigned v, unsigned height, unsigned width, BlockId /*block*/,
                       std::uint8_t texture, bool split) {
  if (split && (height >= 2 || width >= 2)) {
    QuadCursor cursor = QuadCursor::append_to(mesh, std::size_t{height} * width);
    for (unsigned r = 0; r < height; ++r)
      for (unsigned c = 0; c < width; ++c)
        with_direction(direction, [&](auto d) { cursor.put<d.value>(layer, u + r, v + c, 1, 1, texture); });
    return;
  }
  QuadCursor cursor = QuadCursor::append_to(mesh, 1);
  with_direction(direction, [&](auto d) { cursor.put<d.value>(layer, u, v, height, width, texture); });
}

DebugMeshData build_region_debug_mesh(const World& world, std::int32_t region) {
  DebugMeshData mesh;
  build_region_debug_mesh(world, region, mesh);
  return mesh;
}

DebugMeshData build_region_collision_mesh(const World& world, std::int32_t region,
                                          std::int32_t player_team) {
  DebugMeshData mesh;
  build_region_collision_mesh(world, region, player_team, mesh);
  return mesh;
}

void build_region_debug_mesh(const World& world, std::int32_t region, DebugMeshData& mesh) {
  build_region_mesh(world, region, FaceMode::render(), mesh);
}

void build_region_collision_mesh(const World& world, std::int32_t region, std::int32_t player_team,
                                 DebugMeshData& mesh) {
  build_region_mesh(world, region, FaceMode::collision(player_team), mesh);
}

}  // namespace tessmark
