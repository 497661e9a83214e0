// The class reference the library hands to the editor's help: it arrives at
// the Editor level only, and documents exactly the methods the engine was
// told about, the way the engine's class reference format writes them.

#include <tinyxml2.h>

#include <cctype>
#include <string>
#include <vector>

#include "host_fixture.hpp"

namespace tessmark::host {
namespace {

// Checks the class reference XML that the library passes to the editor help: one document per
// editor load in both startup and hot-load modes, none in a game, and content matched against the
// registered ClassRecord. type_name, text_of and attribute turn registration records and XML nodes
// into strings, so each check is a plain comparison. The content test walks method and param
// elements in document order alongside the registered methods and arguments, so both the set and
// the order must match.
constexpr std::uint32_t kConstFlag = 4;
// Hint value that marks an Array as typed; with it, hint_string carries the element type's name.
constexpr std::uint32_t kHintArrayType = 31;

// A registered type as the class reference spells it.
std::string type_name(const PropertyRecord& type) {
  switch (type.type) {
    case kNil: return "void";
    case kBool: return "bool";
    case kInt: return "int";
    case kFloat: return "float";
    case kVector3: return "Vector3";
    case kDictionary: return "Dictionary";
    case kArray:
      // A typed array is written as its element type with brackets.
      return type.hint == kHintArrayType ? type.hint_string + "[]" : "Array";
    case kPackedByteArray: return "PackedByteArray";
    case kPackedInt32Array: return "PackedInt32Array";
    case kPackedVector3Array: return "PackedVector3Array";
    // Unmapped types print their number, so a mismatch reports which type it was instead of
    // matching an empty name.
    default: return "type " + std::to_string(type.type);
  }
}

// A null element or missing text yields an empty string; trailing whitespace of any kind and
// leading spaces, tabs and newlines are removed, so a newline, two spaces, Brief. and a newline
// become Brief.
std::string text_of(const tinyxml2::XMLElement* element) {
  const char* text = element == nullptr ? nullptr : element->GetText();
  std::string trimmed = text == nullptr ? "" : text;
  while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.back())))
    trimmed.pop_back();
  const auto first = trimmed.find_first_not_of(" \t\n");
  return first == std::string::npos ? "" : trimmed.substr(first);
}

std::string attribute(const tinyxml2::XMLElement* element, const char* name) {
  const char* value = element == nullptr ? nullptr : element->Attribute(name);
  return value == nullptr ? "<none>" : value;
}

TEST(ClassReference, TheEditorGetsOneDocumentAtTheEditorLevelOnly) {
  for (LoadMode mode : {LoadMode::kStartup, LoadMode::kHotLoad}) {
    // Each mode gets a fresh host, because the EngineHost constructor throws while another host
    // exists.
    EngineHost host;
    ASSERT_TRUE(host.load(mode));
    EXPECT_EQ(host.editor_help_documents.size(), 1u);
    host.unload();
    // Unloading must not deliver a second document.
    EXPECT_EQ(host.editor_help_documents.size(), 1u);  // nothing more on the way out
    EXPECT_EQ(host.faults, std::vector<std::string>{});
  }
}

TEST(ClassReference, AGameNeverCallsTheEditorHelp) {
  // A game run by the editor binary has the function but stops at Scene;
  // an export template does not have it at all.
  for (bool offered : {true, false}) {
    EngineHost host;
    // The host withholds this interface function, so the library cannot obtain it.
    if (!offered) host.withheld = {"editor_help_load_xml_from_utf8_chars_and_len"};
    ASSERT_TRUE(host.load(LoadMode::kGame));
    // Game loads stop at Scene; the document is expected only at the Editor level, so none may
    // arrive.
    EXPECT_EQ(host.initialized, (std::vector<std::int32_t>{kCore, kServers, kScene}));
    EXPECT_EQ(host.class_names(), std::set<std::string>{"TessmarkWorld"});
    Object* world = host.instantiate("TessmarkWorld");
    // The class still works in a game, with or without the help function.
    EXPECT_TRUE(host.ptrcall(world, "set_block", {3, 3, 3, 19}).as_bool());
    host.free_object(world);
    host.unload();
    EXPECT_EQ(host.deinitialized, (std::vector<std::int32_t>{kScene, kServers, kCore}));
    EXPECT_EQ(host.editor_help_documents, std::vector<std::string>{});
    EXPECT_EQ(host.errors, std::vector<std::string>{});
    EXPECT_EQ(host.faults, std::vector<std::string>{});
  }
}

TEST(ClassReference, DocumentsExactlyTheRegisteredMethods) {
  EngineHost host;
  ASSERT_TRUE(host.load());
  ASSERT_EQ(host.editor_help_documents.size(), 1u);
  const std::string& xml = host.editor_help_documents.front();
  tinyxml2::XMLDocument document;
  // Parses exactly xml.size() bytes; on failure, tinyxml2's error text is printed.
  ASSERT_EQ(document.Parse(xml.data(), xml.size()), tinyxml2::XML_SUCCESS) << document.ErrorStr();

  const tinyxml2::XMLElement* root = document.RootElement();
  ASSERT_NE(root, nullptr);
  EXPECT_STREQ(root->Name(), "class");
  const ClassRecord& record = *host.find_class("TessmarkWorld");
  EXPECT_EQ(attribute(root, "name"), record.name);
  EXPECT_EQ(attribute(root, "inherits"), record.parent);
  EXPECT_NE(text_of(root->FirstChildElement("brief_description")), "");
  EXPECT_NE(text_of(root->FirstChildElement("description")), "");
  // Nothing is documented that the class does not have.
  for (const char* absent : {"members", "signals", "constants", "constructors", "operators"})
    EXPECT_EQ(root->FirstChildElement(absent), nullptr) << absent;

  const tinyxml2::XMLElement* methods = root->FirstChildElement("methods");
  ASSERT_NE(methods, nullptr);
  // Walked in step with record.methods, so documentation order must equal registration order.
  const tinyxml2::XMLElement* method = methods->FirstChildElement("method");
  for (const MethodRecord& registered : record.methods) {
    SCOPED_TRACE(registered.name);
    ASSERT_NE(method, nullptr) << "not documented";
    EXPECT_EQ(attribute(method, "name"), registered.name);
    // The const qualifier comes from the kConstFlag bit of the registered flags; a method without
    // it must have no qualifiers attribute.
    const bool is_const = (registered.flags & kConstFlag) != 0;
    EXPECT_EQ(attribute(method, "qualifiers"), is_const ? "const" : "<none>");
    // A method without a return value is compared against the type name of a default
    // PropertyRecord.
    EXPECT_EQ(attribute(method->FirstChildElement("return"), "type"),
              type_name(registered.has_return ? registered.result : PropertyRecord{}));

    const tinyxml2::XMLElement* param = method->FirstChildElement("param");
    // Parameters are likewise walked in order, each carrying its zero-based index as text.
    for (std::size_t i = 0; i < registered.arguments.size(); ++i) {
      SCOPED_TRACE(registered.arguments[i].name);
      ASSERT_NE(param, nullptr) << "parameter not documented";
      EXPECT_EQ(attribute(param, "index"), std::to_string(i));
      EXPECT_EQ(attribute(param, "name"), registered.arguments[i].name);
      EXPECT_EQ(attribute(param, "type"), type_name(registered.arguments[i]));
      // No parameter may claim a default value.
      EXPECT_EQ(param->Attribute("default"), nullptr);
      param = param->NextSiblingElement("param");
    }
    // After the last registered argument, no param element may remain.
    EXPECT_EQ(param, nullptr) << "documents a parameter the method does not have";
    EXPECT_NE(text_of(method->FirstChildElement("description")), "");
    method = method->NextSiblingElement("method");
  }
  EXPECT_EQ(method, nullptr) << "documents a method that is not registered: "
                             << attribute(method, "name");
}

}  // namespace
}  // namespace tessmark::host
