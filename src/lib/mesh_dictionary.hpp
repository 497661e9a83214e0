#pragma once
// The seven-key mesh dictionary scripts draw and collide with.
//
// A game meshes region after region and usually lets each result go once it
// has handed the arrays to a mesh. The engine arrays of the last mesh of one
// kind are therefore kept and written again for the next: when the script
// has let them go, the engine refills them in place instead of allocating,
// clearing and later freeing a fresh set, which on the main thread cost as
// much as the copy itself. Arrays a script still holds are copied by the
// engine before the write, so a result never changes once returned.

#include "godot/dictionary.hpp"
#include "godot/packed_arrays.hpp"
#include "world/meshing.hpp"

namespace tessmark {

class MeshDictionaryArrays {
 public:
  // A new dictionary of `mesh`, its arrays written into the kept ones.
  godot::Dictionary build(const DebugMeshData& mesh);

 private:
  godot::PackedVector3Array vertices_, normals_;
  godot::PackedVector2Array uvs_;
  godot::PackedColorArray colors_, shade_colors_;
  godot::PackedInt32Array texture_ids_, indices_;
};

}  // namespace tessmark
