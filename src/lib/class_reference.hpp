#pragma once
// The class reference of TessmarkWorld (doc_classes/TessmarkWorld.xml),
// embedded in the library when it is built, so that the editor's help shows
// the class like any built-in one.

#include <string_view>

namespace tessmark {

// The XML text, as the engine's class reference format has it.
std::string_view tessmark_world_class_reference();

// Hands the class reference to the editor's help. Does nothing where the
// engine has no editor help (a running game, an export template).
void load_class_reference_into_editor();

}  // namespace tessmark
