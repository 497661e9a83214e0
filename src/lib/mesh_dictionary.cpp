/*
 * Copies each of a mesh's seven arrays into the kept packed array of its type, viewing the mesh's
 * element arrays as engine element arrays so that each copy is one block, and then stores those
 * same arrays under fixed keys in a new dictionary.
 */
#include "mesh_dictionary.hpp"

#include <span>
#include <type_traits>

namespace tessmark {
namespace {

// The mesh element types have the engine's layouts, so each array goes into
// its packed array as one block copy.
template <class EngineType, class MeshType>
std::span<const EngineType> as_engine(const MeshArray<MeshType>& items) {
  // The build stops here if a mesh type and its engine type ever differ in size or alignment,
  // since the cast below reads one as the other element for element.
  static_assert(sizeof(EngineType) == sizeof(MeshType) && alignof(EngineType) == alignof(MeshType));
  // Trivial copyability on both sides is what lets the packed array fill itself with one memcpy of
  // the reinterpreted span.
  static_assert(std::is_trivially_copyable_v<EngineType> && std::is_trivially_copyable_v<MeshType>);
  return {reinterpret_cast<const EngineType*>(items.data()), items.size()};
}

}  // namespace

godot::Dictionary MeshDictionaryArrays::build(const DebugMeshData& mesh) {
  vertices_.assign(as_engine<godot::Vector3>(mesh.vertices));
  normals_.assign(as_engine<godot::Vector3>(mesh.normals));
  uvs_.assign(as_engine<godot::Vector2>(mesh.uvs));
  colors_.assign(as_engine<godot::Color>(mesh.colors));
  shade_colors_.assign(as_engine<godot::Color>(mesh.shade_colors));
  // The texture ids and indices go in without a cast, so these mesh arrays must already convert to
  // a span of std::int32_t.
  texture_ids_.assign(mesh.texture_ids);
  indices_.assign(mesh.indices);

  // The dictionary refers to the kept arrays, so a later build that writes them again makes the
  // engine copy any array a script still holds.
  godot::Dictionary out;
  out.set("vertices", vertices_);
  out.set("normals", normals_);
  out.set("uvs", uvs_);
  out.set("colors", colors_);
  out.set("shade_colors", shade_colors_);
  out.set("texture_ids", texture_ids_);
  out.set("indices", indices_);
  return out;
}

}  // namespace tessmark
