// The interface functions of the stand-in engine, each with the engine's
// semantics, and the table get_proc_address answers from: each function
// with the engine version that brought it, offered to hosts acting as that
// version or a newer one. Misuse that the
// real engine would punish (wrong types, bad indexes, unknown classes) is
// recorded as a fault for the tests to assert on.

#include "engine/interface_functions.hpp"

#include <cstring>
#include <map>
#include <string>

#include "engine/engine_host.hpp"
#include "engine/values.hpp"

namespace tessmark::host {

namespace {

// Only records the complaint on the current host and never stops the caller, so each caller that
// must not go on returns right after calling it.
void fault(const std::string& what) { current_host().faults.push_back(what); }

// --- Layouts the library hands in -------------------------------------------

struct PropertyInfo {
  // Mirrors the property layout the library hands in; name, class_name and hint_string point at
  // raw StringName and String values and may be null, which property_of reads as empty text.
  std::int32_t type;
  void* name;
  void* class_name;
  std::uint32_t hint;
  void* hint_string;
  std::uint32_t usage;
};

// Read through a cast from what the library passes, so the field order must match its layout.
// arguments_info and arguments_metadata are parallel arrays of argument_count entries, and
// return_value_info is only read when has_return_value is nonzero.
struct MethodInfo {
  void* name;
  void* method_userdata;
  VariantCall call_func;
  PointerCall ptrcall_func;
  std::uint32_t method_flags;
  std::uint8_t has_return_value;
  PropertyInfo* return_value_info;
  std::int32_t return_value_metadata;
  std::uint32_t argument_count;
  PropertyInfo* arguments_info;
  std::int32_t* arguments_metadata;
  std::uint32_t default_argument_count;
  void** default_arguments;
};

using Callback = void (*)();
// Both classdb_register_extension_class4 and ...5 read their record through this layout. Only
// create_instance, free_instance, get_virtual and class_userdata are kept; every other callback is
// expected to be null.
struct CreationInfo4 {
  std::uint8_t is_virtual, is_abstract, is_exposed, is_runtime;
  const void* icon_path;
  Callback set, get, get_property_list, free_property_list, property_can_revert,
      property_get_revert, validate_property, notification, to_string, reference, unreference;
  void* (*create_instance)(void*, std::uint8_t);
  void (*free_instance)(void*, void*);
  Callback recreate_instance;
  void* (*get_virtual)(void*, const void*, std::uint32_t);
  Callback get_virtual_call_data, call_virtual_with_data;
  void* class_userdata;
};

// Follows the interned entry inside a raw StringName to its text; the pointer itself must not be
// null, so callers screen optional names first, as property_of does.
const std::string& name_of(const void* raw_name) {
  return name_text(static_cast<const RawStringName*>(raw_name)->entry);
}

// A String whose body is null reads as the empty string.
std::string string_of(const void* raw_string) {
  const auto* body = static_cast<const RawString*>(raw_string)->body;
  return body == nullptr ? std::string() : body->text;
}

// Metadata is taken from the caller's parallel metadata array, not from PropertyInfo. Any missing
// name, class name or hint string becomes "".
PropertyRecord property_of(const PropertyInfo& info, std::int32_t metadata) {
  PropertyRecord record;
  record.type = info.type;
  record.name = info.name ? name_of(info.name) : "";
  record.class_name = info.class_name ? name_of(info.class_name) : "";
  record.hint = info.hint;
  record.hint_string = info.hint_string ? string_of(info.hint_string) : "";
  record.usage = info.usage;
  record.metadata = metadata;
  return record;
}

// --- Error output -------------------------------------------------------------

void print_error_with_message(const char* description, const char* message, const char* function,
                              const char*, std::int32_t, std::uint8_t) {
  // A non-empty message wins over the description; the file, line and final flag are ignored.
  std::string text = (message != nullptr && *message != '\0') ? message : description;
  // Prefixes the function name unless the text already names it: function "load" with message "bad
  // path" gives "load: bad path", while "load failed" is kept as it is.
  if (function != nullptr && *function != '\0' && text.find(function) == std::string::npos)
    text = std::string(function) + ": " + text;
  current_host().errors.push_back(text);
}

// --- Variants -----------------------------------------------------------------

void variant_new_copy(void* dest, const void* src) {
  variant_copy(static_cast<Variant*>(dest), static_cast<const Variant*>(src));
}
// Overwrites without destroying, so dest is treated as uninitialised storage.
void variant_new_nil(void* dest) { *static_cast<Variant*>(dest) = Variant{}; }
void variant_destroy_fn(void* self) { variant_destroy(static_cast<Variant*>(self)); }
// Reads the type tag only; the payload is left alone.
std::int32_t variant_get_type(const void* self) { return static_cast<const Variant*>(self)->type; }

// The value pointer holds the raw layout of kType: one byte for bool, 8 bytes for int and float,
// 12 bytes for the two vector types, and for every other listed type a pointer to its Body.
template <std::int32_t kType>
void variant_from_type(void* dest, void* value) {
  auto* v = static_cast<Variant*>(dest);
  *v = Variant{};
  v->type = kType;
  if constexpr (kType == kBool) {
    v->data.boolean = *static_cast<std::uint8_t*>(value) != 0;
  } else if constexpr (kType == kInt) {
    std::memcpy(&v->data.integer, value, 8);
  } else if constexpr (kType == kFloat) {
    std::memcpy(&v->data.real, value, 8);
  } else if constexpr (kType == kVector3 || kType == kVector3i) {
    std::memcpy(v->data.vector, value, 12);
  } else {
    v->data.body = *static_cast<Body**>(value);  // first field of every raw reference type
    // The Variant takes a reference of its own, so the caller still owns the reference in its raw
    // value.
    retain(v->data.body);
  }
}

// The inverse of variant_from_type. On a type mismatch it records a fault and leaves dest
// untouched, so the caller reads whatever dest already held.
template <std::int32_t kType>
void type_from_variant(void* dest, void* variant) {
  const auto* v = static_cast<const Variant*>(variant);
  if (v->type != kType) {
    fault("Variant of type " + std::to_string(v->type) + " read as type " +
          std::to_string(kType));
    return;
  }
  if constexpr (kType == kBool) {
    *static_cast<std::uint8_t*>(dest) = v->data.boolean;
  } else if constexpr (kType == kInt) {
    std::memcpy(dest, &v->data.integer, 8);
  } else if constexpr (kType == kFloat) {
    std::memcpy(dest, &v->data.real, 8);
  } else if constexpr (kType == kVector3 || kType == kVector3i) {
    std::memcpy(dest, v->data.vector, 12);
  } else if constexpr (is_packed_type(kType)) {
    // A packed array's raw layout is its body followed by a second field, written as 0; the result
    // gets its own retained reference.
    retain(v->data.body);
    *static_cast<RawPacked*>(dest) = {static_cast<PackedBody*>(v->data.body), 0};
  } else {
    retain(v->data.body);
    *static_cast<Body**>(dest) = v->data.body;
  }
}

// The value types that travel in Variants, for the two lookups below.
#define TESSMARK_VARIANT_TYPES(X)                                                     \
  X(kBool) X(kInt) X(kFloat) X(kVector3) X(kVector3i) X(kString) X(kDictionary) X(kArray) \
      X(kPackedByteArray) X(kPackedInt32Array) X(kPackedVector2Array)                 \
          X(kPackedVector3Array) X(kPackedColorArray)

using FromType = void (*)(void*, void*);
// Only the types in TESSMARK_VARIANT_TYPES have a constructor; any other type, such as
// kStringName, gets null.
FromType get_variant_from_type_constructor(std::int32_t type) {
#define TESSMARK_CASE(t) \
  case t:                \
    return &variant_from_type<t>;
  switch (type) {
    TESSMARK_VARIANT_TYPES(TESSMARK_CASE)
    default:
      return nullptr;
  }
#undef TESSMARK_CASE
}

using ToType = void (*)(void*, void*);
ToType get_variant_to_type_constructor(std::int32_t type) {
#define TESSMARK_CASE(t) \
  case t:                \
    return &type_from_variant<t>;
  switch (type) {
    TESSMARK_VARIANT_TYPES(TESSMARK_CASE)
    default:
      return nullptr;
  }
#undef TESSMARK_CASE
}

// --- Constructors, destructors, built-in methods -------------------------------

template <std::int32_t kType>
void construct_default(void* base, const void* const*) {
  // The body of the fresh default is placed in the raw slot without another retain, so the slot
  // takes over the reference variant_default created.
  Variant fresh = variant_default(kType);
  if constexpr (is_packed_type(kType)) {
    *static_cast<RawPacked*>(base) = {static_cast<PackedBody*>(fresh.data.body), 0};
  } else {
    *static_cast<Body**>(base) = fresh.data.body;
  }
}

// Shares the source's body and adds one reference; no data is copied, and writers such as
// packed_index and resize_packed call unshare before they change it.
template <std::int32_t kType>
void construct_copy(void* base, const void* const* args) {
  if (args == nullptr || args[0] == nullptr) {
    fault("copy constructor without a source");
    return;
  }
  if constexpr (is_packed_type(kType)) {
    *static_cast<RawPacked*>(base) = *static_cast<const RawPacked*>(args[0]);
    retain(static_cast<RawPacked*>(base)->body);
  } else {
    *static_cast<Body**>(base) = *static_cast<Body* const*>(args[0]);
    retain(*static_cast<Body**>(base));
  }
}

using Constructor = void (*)(void*, const void* const*);
// Offered only for Dictionary, Array and the packed arrays, with index 0 for the default
// constructor and 1 for the copy; any other index or type, String included, gets null.
Constructor variant_get_ptr_constructor(std::int32_t type, std::int32_t index) {
  switch (type) {
#define TESSMARK_CASE(t) \
  case t:                \
    return index == 0 ? &construct_default<t> : index == 1 ? &construct_copy<t> : nullptr;
    TESSMARK_CASE(kDictionary)
    TESSMARK_CASE(kArray)
    TESSMARK_CASE(kPackedByteArray)
    TESSMARK_CASE(kPackedInt32Array)
    TESSMARK_CASE(kPackedVector2Array)
    TESSMARK_CASE(kPackedVector3Array)
    TESSMARK_CASE(kPackedColorArray)
#undef TESSMARK_CASE
    default:
      return nullptr;
  }
}

// Drops this slot's reference and nulls the pointer, so a second destroy releases nothing further.
void destroy_body(void* base) {
  Body*& body = *static_cast<Body**>(base);
  release(body);
  body = nullptr;
}
// Releases this slot's hold on the interned name and clears it, as destroy_body does for bodies.
void destroy_name(void* base) {
  void*& entry = static_cast<RawStringName*>(base)->entry;
  release_name(entry);
  entry = nullptr;
}

using Destructor = void (*)(void*);
// StringName has its own destructor because its raw layout holds an interned entry, not a Body;
// value types such as int get null, as there is nothing to free.
Destructor variant_get_ptr_destructor(std::int32_t type) {
  if (type == kStringName) return &destroy_name;
  if (type == kString || type == kDictionary || type == kArray || is_packed(type))
    return &destroy_body;
  return nullptr;
}

// Compared against the hash the library passes; a different hash gets null even when the name
// matches.
constexpr std::int64_t kSizeHash = 3173160232;
constexpr std::int64_t kResizeHash = 848867239;

// Tries each body kind in turn and writes the count as an int64; a body of none of these kinds
// leaves n at 0.
void size_method(void* base, const void* const*, void* r_return, std::int32_t) {
  Body* body = *static_cast<Body**>(base);
  std::int64_t n = 0;
  if (auto* packed = dynamic_cast<PackedBody*>(body)) n = static_cast<std::int64_t>(packed->count());
  if (auto* array = dynamic_cast<ArrayBody*>(body)) n = static_cast<std::int64_t>(array->items.size());
  if (auto* dict = dynamic_cast<DictionaryBody*>(body))
    n = static_cast<std::int64_t>(dict->entries.size());
  std::memcpy(r_return, &n, 8);
}

// unshare runs before the resize so other holders of the same body keep their old contents. The
// new byte size is n times packed_element_size of the body's type, and 0 is written as the result.
void resize_packed(void* base, const void* const* args, void* r_return, std::int32_t count) {
  std::int64_t n = 0;
  if (count != 1) fault("resize with wrong argument count");
  std::memcpy(&n, args[0], 8);
  auto* raw = static_cast<RawPacked*>(base);
  unshare(raw);
  raw->body->bytes.resize(static_cast<std::size_t>(n) * packed_element_size(raw->body->type));
  const std::int64_t ok = 0;
  std::memcpy(r_return, &ok, 8);
}

// Shrinking destroys the trailing Variants before popping them; growing appends defaults of the
// array's typed type, so resizing from 2 to 4 adds two defaults.
void resize_array(void* base, const void* const* args, void* r_return, std::int32_t count) {
  std::int64_t n = 0;
  if (count != 1) fault("resize with wrong argument count");
  std::memcpy(&n, args[0], 8);
  auto* body = *static_cast<ArrayBody**>(base);
  while (body->items.size() > static_cast<std::size_t>(n)) {
    variant_destroy(&body->items.back());
    body->items.pop_back();
  }
  while (body->items.size() < static_cast<std::size_t>(n)) body->items.push_back(variant_default(body->typed));
  const std::int64_t ok = 0;
  std::memcpy(r_return, &ok, 8);
}

using BuiltIn = void (*)(void*, const void* const*, void*, std::int32_t);
// Both name and hash must match. size is offered for Dictionary, Array and packed arrays; resize
// only for packed arrays and Array, so a Dictionary asking for resize gets null.
BuiltIn variant_get_ptr_builtin_method(std::int32_t type, const void* method, std::int64_t hash) {
  const std::string& name = name_of(method);
  const bool sized = type == kDictionary || type == kArray || is_packed(type);
  if (name == "size" && sized) return hash == kSizeHash ? &size_method : nullptr;
  if (name == "resize" && hash == kResizeHash) {
    if (is_packed(type)) return &resize_packed;
    if (type == kArray) return &resize_array;
  }
  return nullptr;
}

// --- Strings ------------------------------------------------------------------

void string_new_with_utf8_chars(void* dest, const char* text) {
  // A null text yields an empty String, not a null body.
  static_cast<RawString*>(dest)->body = new_string(text == nullptr ? "" : text);
}
void string_name_new_with_latin1_chars(void* dest, const char* text, std::uint8_t) {
  // Interns the text; the last argument is ignored.
  static_cast<RawStringName*>(dest)->entry = intern_name(text == nullptr ? "" : text);
}

// --- Containers -----------------------------------------------------------------

template <std::int32_t kType>
void* packed_index(void* self, std::int64_t index) {
  // Checks that the body holds kType and that 0 <= index < count before handing out a writable
  // pointer into its bytes.
  auto* raw = static_cast<RawPacked*>(self);
  if (raw->body->type != kType) return fault("packed array of another type"), nullptr;
  if (index < 0 || static_cast<std::size_t>(index) >= raw->body->count())
    return fault("packed array index out of range"), nullptr;
  unshare(raw);  // writing access copies shared data first
  return raw->body->bytes.data() + static_cast<std::size_t>(index) * packed_element_size(kType);
}

// Unlike packed_index it never unshares, since the caller only reads.
template <std::int32_t kType>
const void* packed_index_const(const void* self, std::int64_t index) {
  const auto* raw = static_cast<const RawPacked*>(self);
  if (raw->body->type != kType) return fault("packed array of another type"), nullptr;
  if (index < 0 || static_cast<std::size_t>(index) >= raw->body->count())
    return fault("packed array index out of range"), nullptr;
  return raw->body->bytes.data() + static_cast<std::size_t>(index) * packed_element_size(kType);
}

// An out-of-range index records a fault and returns null; otherwise it points straight at the
// stored Variant.
void* array_operator_index(void* self, std::int64_t index) {
  auto* body = *static_cast<ArrayBody**>(self);
  if (index < 0 || static_cast<std::size_t>(index) >= body->items.size())
    return fault("array index out of range"), nullptr;
  return &body->items[static_cast<std::size_t>(index)];
}

// An array can only be typed while empty; the class name and script arguments are ignored.
void array_set_typed(void* self, std::int32_t type, const void*, const void*) {
  auto* body = *static_cast<ArrayBody**>(self);
  if (!body->items.empty()) return fault("array typed after it was filled");
  body->typed = type;
}

// Searches entries linearly with variant_equal. A missing key is inserted as a copy with a nil
// value, so even a lookup that only reads adds the key.
void* dictionary_operator_index(void* self, const void* key) {
  auto* body = *static_cast<DictionaryBody**>(self);
  const auto* k = static_cast<const Variant*>(key);
  for (auto& [existing, value] : body->entries)
    if (variant_equal(existing, *k)) return &value;
  Variant copy;
  variant_copy(&copy, k);
  body->entries.emplace_back(copy, Variant{});
  return &body->entries.back().second;
}

// --- Class database and objects ------------------------------------------------

void* classdb_construct_object2(const void* class_name) {
  EngineHost& host = current_host();
  const std::string& name = name_of(class_name);
  // Only names in engine_classes (Object and RefCounted by default) can be constructed; extension
  // classes are instantiated through their own create callback.
  if (!host.engine_classes.contains(name)) return fault("construct unknown class " + name), nullptr;
  auto* object = new Object;
  object->engine_class = name;
  // Every object made here is counted in live_objects.
  ++host.live_objects;
  return object;
}

// Object.notification(what: int, reversed: bool), the one engine method the
// library calls; its method bind is the address of this token.
constexpr std::int64_t kObjectNotificationHash = 4023243586;
// Only its address matters: it is the one method bind handed out, and object_method_bind_ptrcall
// checks callers against it.
const int object_notification_bind = 0;

// Only Object.notification with exactly kObjectNotificationHash gets a bind; any other method, or
// a wrong hash, records a fault and gets null.
const void* classdb_get_method_bind(const void* class_name, const void* method_name,
                                    std::int64_t hash) {
  const std::string method = name_of(class_name) + "." + name_of(method_name);
  if (method != "Object.notification") return fault("no method bind for " + method), nullptr;
  if (hash != kObjectNotificationHash) return fault("hash mismatch for " + method), nullptr;
  return &object_notification_bind;
}

// args[0] holds the int64 notification and args[1] the reversed flag as one byte; the return slot
// is ignored.
void object_method_bind_ptrcall(const void* method, void* object, const void* const* args,
                                void*) {
  if (method != &object_notification_bind) return fault("pointer call of an unknown method bind");
  auto* o = static_cast<Object*>(object);
  if (o == nullptr || args == nullptr || args[0] == nullptr || args[1] == nullptr)
    return fault("Object.notification without its object or arguments");
  // The notification goes through the extension class too, so it has to
  // wait until object_set_instance has attached the instance.
  if (o->instance == nullptr) fault("notification sent before the instance was attached");
  std::int64_t what = 0;
  std::memcpy(&what, args[0], 8);
  // A byte above 1 is recorded as a fault, but the notification is still stored.
  if (*static_cast<const std::uint8_t*>(args[1]) > 1) fault("Object.notification: reversed is no bool");
  o->notifications.push_back(what);
}

// The class must be registered and its direct parent must be the object's engine class: an
// extension class registered with parent RefCounted, set on an object constructed as Object, is
// rejected.
void object_set_instance(void* object, const void* class_name, void* instance) {
  auto* o = static_cast<Object*>(object);
  const std::string& name = name_of(class_name);
  const ClassRecord* record = current_host().find_class(name);
  if (record == nullptr) return fault("instance of unregistered class " + name);
  if (record->parent != o->engine_class) return fault("instance on an object of another class");
  o->extension_class = name;
  o->instance = instance;
}

// Godot 4.4's classdb_register_extension_class4 and 4.5's ...5 take the same
// record and register an exposed class alike.
void register_extension_class(const char* function, void* library, const void* class_name,
                              const void* parent_name, const void* info) {
  EngineHost& host = current_host();
  // Checks run in a fixed order: library token, then duplicate name, then parent; the first
  // failure records a fault and registers nothing.
  if (library != host.library_token()) return fault("register with a foreign library token");
  const std::string& name = name_of(class_name);
  const std::string& parent = name_of(parent_name);
  // A name already used by an extension class or an engine class is refused.
  if (host.classes.contains(name) || host.engine_classes.contains(name))
    return fault("class registered twice: " + name);
  // The parent must be an engine class, so an extension class cannot derive from another extension
  // class here.
  if (!host.engine_classes.contains(parent)) return fault("unknown parent class " + parent);
  const auto* i = static_cast<const CreationInfo4*>(info);
  ClassRecord record;
  record.name = name;
  record.parent = parent;
  record.is_virtual = i->is_virtual;
  record.is_abstract = i->is_abstract;
  record.is_exposed = i->is_exposed;
  record.is_runtime = i->is_runtime;
  record.userdata = i->class_userdata;
  record.create = i->create_instance;
  record.free = i->free_instance;
  record.get_virtual = i->get_virtual;
  record.registered_by = function;
  // Each callback in this list that is set records its own fault, but registration still goes
  // ahead.
  const Callback others[] = {i->set, i->get, i->get_property_list, i->free_property_list,
                             i->property_can_revert, i->property_get_revert,
                             i->validate_property, i->notification, i->to_string, i->reference,
                             i->unreference, i->recreate_instance, i->get_virtual_call_data,
                             i->call_virtual_with_data};
  for (Callback c : others)
    if (c != nullptr) fault("class " + name + " fills a callback it does not need");
  // A class lacking create or free is still registered after the fault.
  if (record.create == nullptr || record.free == nullptr) fault("class without create or free");
  host.classes.emplace(name, std::move(record));
}

// Passes its own name along so registered_by records which interface function the library used.
void classdb_register_extension_class4(void* library, const void* class_name,
                                       const void* parent_name, const void* info) {
  register_extension_class("classdb_register_extension_class4", library, class_name, parent_name,
                           info);
}

// Same record layout as ...4; only the recorded function name differs.
void classdb_register_extension_class5(void* library, const void* class_name,
                                       const void* parent_name, const void* info) {
  register_extension_class("classdb_register_extension_class5", library, class_name, parent_name,
                           info);
}

// The token and the class must both be known before the method is read.
void classdb_register_extension_class_method(void* library, const void* class_name,
                                             const void* method_info) {
  EngineHost& host = current_host();
  if (library != host.library_token()) return fault("method with a foreign library token");
  auto it = host.classes.find(name_of(class_name));
  if (it == host.classes.end()) return fault("method of an unregistered class");
  const auto* info = static_cast<const MethodInfo*>(method_info);
  MethodRecord method;
  method.name = name_of(info->name);
  // A second method of the same name in one class is refused before anything else is read.
  if (it->second.method(method.name) != nullptr) return fault("method registered twice");
  method.flags = info->method_flags;
  method.has_return = info->has_return_value != 0;
  if (method.has_return)
    method.result = property_of(*info->return_value_info, info->return_value_metadata);
  for (std::uint32_t a = 0; a < info->argument_count; ++a)
    method.arguments.push_back(property_of(info->arguments_info[a], info->arguments_metadata[a]));
  method.default_argument_count = info->default_argument_count;
  method.userdata = info->method_userdata;
  method.call = info->call_func;
  method.ptrcall = info->ptrcall_func;
  it->second.methods.push_back(std::move(method));
}

void classdb_unregister_extension_class(void* library, const void* class_name) {
  EngineHost& host = current_host();
  if (library != host.library_token()) return fault("unregister with a foreign library token");
  // Erasing the record drops its methods with it; an unknown name records a fault.
  if (host.classes.erase(name_of(class_name)) == 0) fault("unregister an unknown class");
}

// --- Editor help --------------------------------------------------------------

// The editor offers it from start-up; the class reference is read once the
// editor is being set up, so a call outside the Editor level is misuse.
void editor_help_load_xml_from_utf8_chars_and_len(const char* data, std::int64_t size) {
  EngineHost& host = current_host();
  // initializing equals kEditor only while the Editor level's initialize callback runs.
  if (host.initializing != kEditor) return fault("editor help loaded outside the Editor level");
  if (data == nullptr || size < 0) return fault("editor help given no text");
  // Copied with the explicit length, so the text needs no terminator and keeps any embedded zero
  // bytes.
  host.editor_help_documents.emplace_back(data, static_cast<std::size_t>(size));
}

using Function = void (*)();
// Erases the signature so all interface functions fit one table; the library has to cast back to
// the exact type.
template <typename F>
Function as_function(F f) {
  return reinterpret_cast<Function>(f);
}

// An interface function and the engine version that brought it, as the
// engine's interface description gives it.
struct Offered {
  // Stored with its signature erased.
  Function function;
  // A host acting as an older version does not get this function.
  EngineVersion since;
};

// Built once on first use; the version filter is applied by get_proc_address, not here.
const std::map<std::string, Offered>& table() {
  constexpr EngineVersion k41{4, 1}, k42{4, 2}, k43{4, 3}, k44{4, 4}, k45{4, 5};
  static const std::map<std::string, Offered> functions = {
      {"print_error_with_message", {as_function(&print_error_with_message), k41}},
      {"variant_new_copy", {as_function(&variant_new_copy), k41}},
      {"variant_new_nil", {as_function(&variant_new_nil), k41}},
      {"variant_destroy", {as_function(&variant_destroy_fn), k41}},
      {"variant_get_type", {as_function(&variant_get_type), k41}},
      {"get_variant_from_type_constructor", {as_function(&get_variant_from_type_constructor), k41}},
      {"get_variant_to_type_constructor", {as_function(&get_variant_to_type_constructor), k41}},
      {"variant_get_ptr_constructor", {as_function(&variant_get_ptr_constructor), k41}},
      {"variant_get_ptr_destructor", {as_function(&variant_get_ptr_destructor), k41}},
      {"variant_get_ptr_builtin_method", {as_function(&variant_get_ptr_builtin_method), k41}},
      {"string_new_with_utf8_chars", {as_function(&string_new_with_utf8_chars), k41}},
      {"string_name_new_with_latin1_chars", {as_function(&string_name_new_with_latin1_chars), k42}},
      {"packed_byte_array_operator_index",
       {as_function(&packed_index<kPackedByteArray>), k41}},
      {"packed_byte_array_operator_index_const",
       {as_function(&packed_index_const<kPackedByteArray>), k41}},
      {"packed_int32_array_operator_index",
       {as_function(&packed_index<kPackedInt32Array>), k41}},
      {"packed_int32_array_operator_index_const",
       {as_function(&packed_index_const<kPackedInt32Array>), k41}},
      {"packed_vector2_array_operator_index",
       {as_function(&packed_index<kPackedVector2Array>), k41}},
      {"packed_vector2_array_operator_index_const",
       {as_function(&packed_index_const<kPackedVector2Array>), k41}},
      {"packed_vector3_array_operator_index",
       {as_function(&packed_index<kPackedVector3Array>), k41}},
      {"packed_vector3_array_operator_index_const",
       {as_function(&packed_index_const<kPackedVector3Array>), k41}},
      {"packed_color_array_operator_index",
       {as_function(&packed_index<kPackedColorArray>), k41}},
      {"packed_color_array_operator_index_const",
       {as_function(&packed_index_const<kPackedColorArray>), k41}},
      {"array_operator_index", {as_function(&array_operator_index), k41}},
      {"array_set_typed", {as_function(&array_set_typed), k41}},
      {"dictionary_operator_index", {as_function(&dictionary_operator_index), k41}},
      {"classdb_construct_object2", {as_function(&classdb_construct_object2), k44}},
      {"classdb_get_method_bind", {as_function(&classdb_get_method_bind), k41}},
      {"object_method_bind_ptrcall", {as_function(&object_method_bind_ptrcall), k41}},
      {"object_set_instance", {as_function(&object_set_instance), k41}},
      // Deprecated by ...5 in 4.5, but still offered.
      {"classdb_register_extension_class4",
       {as_function(&classdb_register_extension_class4), k44}},
      {"classdb_register_extension_class5",
       {as_function(&classdb_register_extension_class5), k45}},
      {"classdb_register_extension_class_method",
       {as_function(&classdb_register_extension_class_method), k41}},
      {"classdb_unregister_extension_class",
       {as_function(&classdb_unregister_extension_class), k41}},
      {"editor_help_load_xml_from_utf8_chars_and_len",
       {as_function(&editor_help_load_xml_from_utf8_chars_and_len), k43}},
  };
  return functions;
}

}  // namespace

Function get_proc_address(const char* name) {
  EngineHost& host = current_host();
  // Every name asked for is logged, even one that is withheld or unknown.
  host.looked_up.emplace_back(name);
  // Withholding is checked before the table, so a test can hide any function whatever the version.
  if (host.withheld.contains(name)) return nullptr;
  const auto& functions = table();
  auto it = functions.find(name);
  // A function newer than the host's version is answered with null: a host acting as 4.3 gets null
  // for classdb_construct_object2, which came in 4.4, while a 4.5 host gets both register
  // functions.
  if (it == functions.end() || host.version < it->second.since) return nullptr;
  return it->second.function;
}

}  // namespace tessmark::host
