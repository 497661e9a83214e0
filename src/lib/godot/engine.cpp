/*
 * Fills the single global Engine when the library loads. bind_engine first resets it, then looks
 * up each interface function by name through the engine's get_proc_address. From those functions
 * it derives the per-type constructors, destructors and built-in methods, and then the
 * Object.notification method bind. The steps must run in this order, because each one calls
 * functions the step before stored. Every step stops at the first gap and writes its name into
 * missing. send_postinitialize, on_main_thread and report_error read the filled engine on every
 * call.
 */
#include "godot/engine.hpp"

#include <cstdio>
#include <initializer_list>

#include "godot/names.hpp"

namespace tessmark::godot {

// The one shared instance. bind_engine resets it to empty at the start of every bind, so a failed
// bind leaves only what was found before the failure.
Engine engine;

namespace {

// Stores whatever the engine returns for name, null included, so a slot that was not found is null
// rather than left over from before. On null it records name as the missing one.
template <typename F>
bool look_up(abi::GetProcAddress get_proc_address, const char* name, F& slot,
             std::string& missing) {
  slot = reinterpret_cast<F>(get_proc_address(name));
  if (slot == nullptr) missing = name;
  return slot != nullptr;
}

// The first of the names the engine offers.
template <typename F>
bool look_up_first(abi::GetProcAddress get_proc_address, std::initializer_list<const char*> names,
                   F& slot, std::string& missing) {
  // Tries the names in order and keeps the first the engine offers. For example, an engine that
  // has only classdb_register_extension_class4 fills the slot on the second try.
  for (const char* name : names) {
    slot = reinterpret_cast<F>(get_proc_address(name));
    if (slot != nullptr) return true;
  }
  // When no name is offered, missing lists them all joined by " or ", e.g. "a or b", and the slot
  // keeps the null from its last attempt.
  missing.clear();
  for (const char* name : names) missing += (missing.empty() ? "" : " or ") + std::string(name);
  return false;
}

bool bind_interface(abi::GetProcAddress gpa, abi::Interface& api, std::string& missing) {
// The macro stringifies the field name, so each Interface member must be spelled exactly as the
// engine's lookup name. The && chain stops at the first missing function, and every slot after it
// stays null.
#define TESSMARK_LOOK_UP(name) look_up(gpa, #name, api.name, missing)
  return TESSMARK_LOOK_UP(print_error_with_message) && TESSMARK_LOOK_UP(variant_new_copy) &&
         TESSMARK_LOOK_UP(variant_new_nil) && TESSMARK_LOOK_UP(variant_destroy) &&
         TESSMARK_LOOK_UP(variant_get_type) &&
         TESSMARK_LOOK_UP(get_variant_from_type_constructor) &&
         TESSMARK_LOOK_UP(get_variant_to_type_constructor) &&
         TESSMARK_LOOK_UP(variant_get_ptr_constructor) &&
         TESSMARK_LOOK_UP(variant_get_ptr_destructor) &&
         TESSMARK_LOOK_UP(variant_get_ptr_builtin_method) &&
         TESSMARK_LOOK_UP(string_new_with_utf8_chars) &&
         TESSMARK_LOOK_UP(string_name_new_with_latin1_chars) &&
         TESSMARK_LOOK_UP(packed_byte_array_operator_index) &&
         TESSMARK_LOOK_UP(packed_byte_array_operator_index_const) &&
         TESSMARK_LOOK_UP(packed_int32_array_operator_index) &&
         TESSMARK_LOOK_UP(packed_int32_array_operator_index_const) &&
         TESSMARK_LOOK_UP(packed_vector2_array_operator_index) &&
         TESSMARK_LOOK_UP(packed_vector2_array_operator_index_const) &&
         TESSMARK_LOOK_UP(packed_vector3_array_operator_index) &&
         TESSMARK_LOOK_UP(packed_vector3_array_operator_index_const) &&
         TESSMARK_LOOK_UP(packed_color_array_operator_index) &&
         TESSMARK_LOOK_UP(packed_color_array_operator_index_const) &&
         TESSMARK_LOOK_UP(array_operator_index) && TESSMARK_LOOK_UP(array_set_typed) &&
         TESSMARK_LOOK_UP(dictionary_operator_index) &&
         TESSMARK_LOOK_UP(classdb_construct_object2) && TESSMARK_LOOK_UP(object_set_instance) &&
         TESSMARK_LOOK_UP(classdb_get_method_bind) &&
         TESSMARK_LOOK_UP(object_method_bind_ptrcall) &&
         look_up_first(gpa,
                       {"classdb_register_extension_class5", "classdb_register_extension_class4"},
                       api.register_extension_class, missing) &&
         TESSMARK_LOOK_UP(classdb_register_extension_class_method) &&
         TESSMARK_LOOK_UP(classdb_unregister_extension_class);
#undef TESSMARK_LOOK_UP
}

// Which operations each value type needs, so a missing one shows at load.
struct TypeNeeds {
  abi::VariantType type;
  const char* name;
  // These flags choose which lookups bind_types makes for the type. construct asks for
  // constructors 0 and 1, variant_in for the Variant-to-type converter, variant_out for
  // type-to-Variant, sized for size() and resizable for resize().
  bool construct, variant_in, variant_out, sized, resizable;
};

// Listing a type here makes the load fail if the engine lacks any operation flagged for it.
// StringName has every flag false, so it gets only its destructor.
constexpr TypeNeeds kTypeNeeds[] = {
    {abi::kBool, "bool", false, true, true, false, false},
    {abi::kInt, "int", false, true, true, false, false},
    {abi::kFloat, "float", false, true, true, false, false},
    {abi::kVector3, "Vector3", false, true, true, false, false},
    {abi::kVector3i, "Vector3i", false, false, true, false, false},
    {abi::kString, "String", false, false, true, false, false},
    {abi::kStringName, "StringName", false, false, false, false, false},
    {abi::kDictionary, "Dictionary", true, true, true, true, false},
    {abi::kArray, "Array", true, true, true, true, true},
    {abi::kPackedByteArray, "PackedByteArray", true, true, true, true, true},
    {abi::kPackedInt32Array, "PackedInt32Array", true, true, true, true, true},
    {abi::kPackedVector2Array, "PackedVector2Array", true, true, true, true, true},
    {abi::kPackedVector3Array, "PackedVector3Array", true, true, true, true, true},
    {abi::kPackedColorArray, "PackedColorArray", true, true, true, true, true},
};

bool bind_types(Engine& e, std::string& missing) {
  const abi::Interface& api = e.api;
  // Names for the built-in method lookups need the StringName destructor.
  e.types[abi::kStringName].destroy = api.variant_get_ptr_destructor(abi::kStringName);
  // The comma operator runs the assignment to missing first and then returns false.
  if (e.types[abi::kStringName].destroy == nullptr) return missing = "StringName destructor", false;
  // Built once, after the StringName destructor is stored, and reused for every type's lookup.
  // Both are destroyed when bind_types returns.
  StringName size_name("size");
  StringName resize_name("resize");
  for (const TypeNeeds& need : kTypeNeeds) {
    TypeOps& ops = e.types[need.type];
    const std::string type_name = need.name;
    // The destructor is needed for String and for every type numbered from StringName (21) up;
    // bool through Vector3i (1 to 10) are plain values. For example, Dictionary (27) gets one and
    // Vector3i (10) does not.
    const bool has_destructor = need.type == abi::kString || need.type >= abi::kStringName;
    if (has_destructor) {
      ops.destroy = api.variant_get_ptr_destructor(need.type);
      if (ops.destroy == nullptr) return missing = type_name + " destructor", false;
    }
    if (need.construct) {
      // Constructor index 0 is stored as make and index 1 as copy.
      ops.make = api.variant_get_ptr_constructor(need.type, 0);
      ops.copy = api.variant_get_ptr_constructor(need.type, 1);
      if (ops.make == nullptr || ops.copy == nullptr)
        return missing = type_name + " constructors", false;
    }
    if (need.variant_out) {
      ops.to_variant = api.get_variant_from_type_constructor(need.type);
      if (ops.to_variant == nullptr) return missing = "Variant from " + type_name, false;
    }
    if (need.variant_in) {
      ops.from_variant = api.get_variant_to_type_constructor(need.type);
      if (ops.from_variant == nullptr) return missing = type_name + " from Variant", false;
    }
    if (need.sized) {
      // The hash must match the signature the engine registered for the method. A null result
      // fails the load with a name such as "Array.size".
      ops.size = api.variant_get_ptr_builtin_method(need.type, size_name.raw(),
                                                    abi::kSizeMethodHash);
      if (ops.size == nullptr) return missing = type_name + ".size", false;
    }
    if (need.resizable) {
      ops.resize = api.variant_get_ptr_builtin_method(need.type, resize_name.raw(),
                                                      abi::kResizeMethodHash);
      if (ops.resize == nullptr) return missing = type_name + ".resize", false;
    }
  }
  return true;
}

// The engine's own classes and their methods are in its class database
// before any extension loads.
bool bind_object_methods(Engine& e, std::string& missing) {
  StringName object_name("Object");
  StringName notification_name("notification");
  // A null bind, meaning no method with this name and hash, fails the load with
  // "Object.notification".
  e.object_notification = e.api.classdb_get_method_bind(
      object_name.raw(), notification_name.raw(), abi::kObjectNotificationMethodHash);
  if (e.object_notification == nullptr) return missing = "Object.notification", false;
  return true;
}

}  // namespace

bool bind_engine(abi::GetProcAddress get_proc_address, abi::ClassLibraryPtr library,
                 std::string& missing) {
  // Starting from an empty engine means a repeated bind keeps nothing from the previous one.
  engine = Engine{};
  if (get_proc_address == nullptr) {
    missing = "get_proc_address";
    return false;
  }
  if (!bind_interface(get_proc_address, engine.api, missing)) {
    // Without the engine's error output, stderr is the only place left.
    if (engine.api.print_error_with_message == nullptr)
      std::fprintf(stderr, "Tessmark: the engine lacks %s\n", missing.c_str());
    return false;
  }
  // The editor's help exists only in the editor; games load without it.
  engine.api.editor_help_load_xml_from_utf8_chars_and_len =
      reinterpret_cast<decltype(engine.api.editor_help_load_xml_from_utf8_chars_and_len)>(
          get_proc_address("editor_help_load_xml_from_utf8_chars_and_len"));
  // These are set only after the interface is bound, so a failed interface bind leaves the library
  // null and the thread id default.
  engine.library = library;
  // The thread running bind_engine is taken as the engine's main thread. Every method call is
  // checked against it.
  engine.main_thread = std::this_thread::get_id();
  // A failure in either step sets missing and returns false, and every operation not yet derived
  // stays null.
  return bind_types(engine, missing) && bind_object_methods(engine, missing);
}

void send_postinitialize(abi::ObjectPtr object) {
  const abi::Int what = abi::kNotificationPostinitialize;
  const abi::Bool reversed = 0;
  // The pointers follow Object.notification(what, reversed): what is the postinitialize
  // notification and reversed is false. No result is read, so r_return is null.
  const abi::ConstTypePtr args[] = {&what, &reversed};
  engine.api.object_method_bind_ptrcall(engine.object_notification, object, args, nullptr);
}

// Before any bind, main_thread is a default id that equals no thread's id, so this returns false.
bool on_main_thread() { return std::this_thread::get_id() == engine.main_thread; }

void report_error(std::string_view where, std::string_view message) {
  const std::string where_text(where);
  const std::string text = where_text + ": " + std::string(message);
  engine.api.print_error_with_message(where_text.c_str(), text.c_str(), where_text.c_str(),
                                      "tessmark", 0, 1);
}

}  // namespace tessmark::godot
