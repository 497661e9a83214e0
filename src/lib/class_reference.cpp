/*
 * Wraps the embedded TessmarkWorld class reference XML in a string view, built from its separately
 * defined pointer and size, and hands that text to the editor's help loader.
 */
#include "class_reference.hpp"

#include <cstddef>

#include "godot/engine.hpp"

namespace tessmark {

// Defined in the source file generated from doc_classes/TessmarkWorld.xml.
extern const char kTessmarkWorldClassReference[];
extern const std::size_t kTessmarkWorldClassReferenceSize;

std::string_view tessmark_world_class_reference() {
  return {kTessmarkWorldClassReference, kTessmarkWorldClassReferenceSize};
}

void load_class_reference_into_editor() {
  const auto load = godot::engine.api.editor_help_load_xml_from_utf8_chars_and_len;
  // A null loader means this engine has no editor help, so nothing is loaded.
  if (load == nullptr) return;
  const std::string_view xml = tessmark_world_class_reference();
  load(xml.data(), static_cast<godot::abi::Int>(xml.size()));
}

}  // namespace tessmark
