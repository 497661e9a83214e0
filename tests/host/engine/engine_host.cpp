/*
 * Loads the extension shared library into the test process and plays the engine's part toward it:
 * finds the entry symbol in the .gdextension file, runs the entry function and the initialization
 * levels, keeps the classes the library registers, creates and frees their objects, and performs
 * variant and pointer calls on them. A single global pointer ties the running EngineHost to
 * callbacks through current_host, and the constructor refuses a second host. Calls go in the order
 * construct, load, instantiate and call, free, unload; the destructor unloads if the test did not.
 * Faults in the library's behaviour are collected in faults rather than thrown.
 */
#include "engine/engine_host.hpp"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "engine/interface_functions.hpp"

namespace tessmark::host {

namespace {

// The one live host: set by the constructor, cleared by the destructor, read by current_host.
EngineHost* g_current = nullptr;

// Filled in by the library's entry function; load presets minimum_level to -1 and the other fields
// to null before the call.
struct Initialization {
  std::int32_t minimum_level;
  void* userdata;
  void (*initialize)(void*, std::int32_t);
  void (*deinitialize)(void*, std::int32_t);
};
using Entry = std::uint8_t (*)(Function (*)(const char*), void*, Initialization*);

}  // namespace

std::string EngineVersion::text() const {
  // For example, major 4 and minor 1 give 4.1.
  return std::to_string(major) + "." + std::to_string(minor);
}

namespace {

// The oldest version whose interface the stand-in describes.
constexpr EngineVersion kOldestEngineVersion{4, 1};

// Accepts only a non-empty string that from_chars consumes entirely: 12 parses, while 12a, an
// empty part and +1 fail.
bool parse_number(std::string_view digits, int& value) {
  const char* end = digits.data() + digits.size();
  const auto [stop, error] = std::from_chars(digits.data(), end, value);
  return !digits.empty() && error == std::errc() && stop == end;
}

EngineVersion parse_version_text(const std::string& text) {
  const auto dot = text.find('.');
  EngineVersion version{-1, -1};
  // Splits at the first dot, so 4.3 gives {4, 3}; 4 has no dot, and 4.3.1 leaves 3.1 as the minor
  // part, so both throw.
  if (dot == std::string::npos ||
      !parse_number(std::string_view(text).substr(0, dot), version.major) ||
      !parse_number(std::string_view(text).substr(dot + 1), version.minor))
    throw std::invalid_argument("not an engine version: \"" + text + "\"");
  return version;
}

}  // namespace

EngineVersion newest_engine_version() {
  // Parsed once, on first use, from the compiled-in TESSMARK_GODOT_NEWEST; a malformed value
  // throws at that first call.
  static const EngineVersion newest = parse_version_text(TESSMARK_GODOT_NEWEST);
  return newest;
}

EngineVersion parse_engine_version(const std::string& text) {
  const EngineVersion version = parse_version_text(text);
  // Well-formed versions outside the oldest-to-newest range are still rejected, and the message
  // names the accepted range.
  if (version < kOldestEngineVersion || version > newest_engine_version())
    throw std::invalid_argument("the stand-in engine acts as " + kOldestEngineVersion.text() +
                                " to " + newest_engine_version().text() + ", not " + text);
  return version;
}

EngineVersion engine_version_from_environment() {
  const char* text = std::getenv("TESSMARK_GODOT_VERSION");
  // An unset or empty variable means the newest version; anything else must pass
  // parse_engine_version or it throws.
  return text == nullptr || *text == '\0' ? newest_engine_version() : parse_engine_version(text);
}

EngineHost& current_host() {
  // Throws instead of dereferencing null when no host is constructed.
  if (g_current == nullptr) throw std::logic_error("no engine host");
  return *g_current;
}

const MethodRecord* ClassRecord::method(const std::string& method_name) const {
  // Linear search in registration order; the first method with the name wins, and null means there
  // is none.
  for (const MethodRecord& m : methods)
    if (m.name == method_name) return &m;
  return nullptr;
}

std::string gdextension_value(const std::string& gdextension_path, const std::string& key) {
  // Reads `key = "value"` as the engine's config parser does.
  std::ifstream in(gdextension_path);
  std::string line;
  while (std::getline(in, line)) {
    // Only lines starting with the key at column 0 count; a longer key such as entry_symbol_x
    // matches the prefix but is dropped because its next non-blank character is not =.
    if (line.rfind(key, 0) != 0) continue;
    const auto equals = line.find_first_not_of(" \t", key.size());
    // The value lies between the first and last double quote, so entry_symbol = "x" gives x, and a
    // line with only one quote is skipped.
    const auto open = line.find('"');
    const auto close = line.rfind('"');
    if (equals != std::string::npos && line[equals] == '=' && open != std::string::npos &&
        close > open)
      return line.substr(open + 1, close - open - 1);
  }
  return {};
}

std::string entry_symbol_from(const std::string& gdextension_path) {
  return gdextension_value(gdextension_path, "entry_symbol");
}

EngineHost::EngineHost() {
  // Because one global pointer serves callbacks, the next host may be constructed only after the
  // previous one is destroyed.
  if (g_current != nullptr) throw std::logic_error("one engine host at a time");
  g_current = this;
}

EngineHost::~EngineHost() {
  // Unloads first, so the library's deinitialization runs while this host is still current.
  if (loaded()) unload();
  g_current = nullptr;
}

bool EngineHost::load(LoadMode mode) {
  if (loaded()) throw std::logic_error("already loaded");
  library_ = std::make_unique<SharedLibrary>(TESSMARK_LIBRARY_PATH);
  const std::string symbol = entry_symbol_from(TESSMARK_GDEXTENSION_PATH);
  auto entry = reinterpret_cast<Entry>(library_->symbol(symbol));
  // A missing symbol drops the library and throws; a refusal by the entry function below drops it
  // and returns false instead.
  if (entry == nullptr) {
    library_.reset();
    throw std::runtime_error("entry symbol not found: " + symbol);
  }
  Initialization init{-1, nullptr, nullptr, nullptr};
  if (entry(&get_proc_address, library_token(), &init) == 0) {
    library_.reset();
    return false;
  }
  mode_ = mode;
  minimum_level = init.minimum_level;
  initialize_ = init.initialize;
  deinitialize_ = init.deinitialize;
  init_userdata_ = init.userdata;
  // A hot load starts at the minimum level the library asked for and other loads start at Core; a
  // game stops at Scene and other modes go up to Editor.
  const std::int32_t first = mode == LoadMode::kHotLoad ? minimum_level : kCore;
  top_level_ = mode == LoadMode::kGame ? kScene : kEditor;
  for (std::int32_t level = first; level <= top_level_; ++level) {
    initialized.push_back(level);
    // initializing holds the level only while its callback runs and is -1 otherwise.
    initializing = level;
    initialize_(init_userdata_, level);
    initializing = -1;
    // Records the registered class names after each level; unload appends its snapshots to the
    // same list.
    classes_after_level.push_back(class_names());
  }
  return true;
}

void EngineHost::unload() {
  if (!loaded()) return;
  // Deinitializes in reverse, from the top level down to the same first level that load used.
  const std::int32_t last = mode_ == LoadMode::kHotLoad ? minimum_level : kCore;
  for (std::int32_t level = top_level_; level >= last; --level) {
    deinitialized.push_back(level);
    deinitialize_(init_userdata_, level);
    classes_after_level.push_back(class_names());
  }
  // The library is closed only after every deinitialize callback has returned.
  library_.reset();
}

std::set<std::string> EngineHost::class_names() const {
  std::set<std::string> names;
  for (const auto& [name, record] : classes) names.insert(name);
  return names;
}

const ClassRecord* EngineHost::find_class(const std::string& name) const {
  auto it = classes.find(name);
  return it == classes.end() ? nullptr : &it->second;
}

const MethodRecord& EngineHost::method(const std::string& class_name,
                                       const std::string& name) const {
  const ClassRecord* record = find_class(class_name);
  const MethodRecord* m = record == nullptr ? nullptr : record->method(name);
  // An unknown class or method throws out_of_range naming Class.method.
  if (m == nullptr) throw std::out_of_range("no method " + class_name + "." + name);
  return *m;
}

Object* EngineHost::instantiate(const std::string& class_name, bool notify_postinitialize) {
  const ClassRecord* record = find_class(class_name);
  if (record == nullptr) throw std::out_of_range("no class " + class_name);
  auto* object = static_cast<Object*>(record->create(record->userdata, notify_postinitialize));
  // A null from create is returned as is, without the checks below.
  if (object == nullptr) return nullptr;
  if (object->extension_class != class_name || object->instance == nullptr)
    faults.push_back("create_instance returned an object without its instance");
  // classdb_construct_object2 leaves NOTIFICATION_POSTINITIALIZE to the
  // object's creator, and the engine relies on it arriving exactly once.
  const std::vector<std::int64_t> expected =
      notify_postinitialize ? std::vector<std::int64_t>{kNotificationPostinitialize}
                            : std::vector<std::int64_t>{};
  // With notify_postinitialize set, the object must hold exactly one postinitialize notification;
  // without it, none.
  if (object->notifications != expected)
    faults.push_back(notify_postinitialize
                         ? "create_instance did not send NOTIFICATION_POSTINITIALIZE once"
                         : "create_instance sent notifications it was told to leave to its caller");
  return object;
}

void EngineHost::free_object(Object* object) {
  const ClassRecord* record = find_class(object->extension_class);
  // The class's free runs only while the class is registered and the object has an instance; the
  // host's Object is deleted and counted off either way.
  if (record != nullptr && object->instance != nullptr) record->free(record->userdata, object->instance);
  delete object;
  --live_objects;
}

Value EngineHost::call(Object* object, const std::string& method_name,
                       const std::vector<Value>& args, CallError* error) {
  const MethodRecord& m = method(object->extension_class, method_name);
  std::vector<const void*> pointers;
  // The pointers refer to the Variants inside args, which outlive the call.
  for (const Value& arg : args) pointers.push_back(&arg.raw());
  Variant result{};
  CallError local;
  // A null error pointer is replaced with a local, so the library always has a CallError to write.
  CallError* r_error = error != nullptr ? error : &local;
  *r_error = {-1, -1, -1};  // the library must fill it in
  m.call(m.userdata, object->instance, pointers.data(), static_cast<std::int64_t>(args.size()),
         &result, r_error);
  // Value takes over the result Variant and its reference.
  return Value::adopt(result);
}

namespace {

// One argument in the raw layout of its declared type.
struct RawArgument {
  // 16 bytes aligned to 8 hold the largest raw form used here: an int64, a double, a 12-byte
  // Vector3 or a body pointer.
  alignas(8) std::byte bytes[16]{};
  std::int32_t type = kNil;
  // Releases the reference that encode retained for body types; a failed encode resets type to
  // kNil, so nothing is released.
  ~RawArgument() {
    if (type == kString || type == kDictionary || type == kArray || is_packed(type))
      release(*reinterpret_cast<Body**>(bytes));
  }
};

// A non-neutral value of a reference type, as an earlier call may have left
// in a result slot: a one-entry Dictionary or Array[Dictionary], a packed
// array of one element.
Variant stale_result(std::int32_t type) {
  // Starts from the type's default value and, for reference types, adds one element so the slot
  // differs from the neutral result.
  Variant v = variant_default(type);
  if (type == kDictionary) {
    Variant key{};
    key.type = kString;
    key.data.body = new_string("stale");
    Variant value{};
    value.type = kInt;
    value.data.integer = EngineHost::kStaleInt;
    static_cast<DictionaryBody*>(v.data.body)->entries.emplace_back(key, value);
  } else if (type == kArray) {
    auto* array = static_cast<ArrayBody*>(v.data.body);
    array->typed = kDictionary;
    // The recursive call builds the one stale Dictionary that the typed Array holds.
    array->items.push_back(stale_result(kDictionary));
  } else if (is_packed(type)) {
    auto* packed = static_cast<PackedBody*>(v.data.body);
    packed->bytes.assign(packed_element_size(type), std::byte{0x5E});
  }
  return v;
}

void encode(RawArgument& raw, std::int32_t declared, const Value& value) {
  const Variant& v = value.raw();
  raw.type = declared;
  // Ints are copied as all 64 bits, never narrowed, so values such as 2^31 reach the library
  // unchanged.
  if (declared == kInt && v.type == kInt) {
    std::memcpy(raw.bytes, &v.data.integer, 8);
  } else if (declared == kFloat && (v.type == kFloat || v.type == kInt)) {
    const double d = v.type == kFloat ? v.data.real : static_cast<double>(v.data.integer);
    std::memcpy(raw.bytes, &d, 8);
  } else if (declared == kBool && v.type == kBool) {
    // A bool takes one byte; the other bytes stay zero.
    raw.bytes[0] = static_cast<std::byte>(v.data.boolean);
  } else if (declared == kVector3 && v.type == kVector3) {
    std::memcpy(raw.bytes, v.data.vector, 12);
  } else if (declared == v.type && (declared == kString || declared == kDictionary ||
                                    declared == kArray || is_packed(declared))) {
    // Retained so that the RawArgument owns its own reference, which its destructor releases.
    retain(v.data.body);
    std::memcpy(raw.bytes, &v.data.body, sizeof(Body*));
  } else {
    // Any other pairing is a test mistake: type is reset so the destructor releases nothing, then
    // the call throws.
    raw.type = kNil;
    throw std::invalid_argument("a pointer call argument must have the declared type");
  }
}

}  // namespace

Value EngineHost::ptrcall(Object* object, const std::string& method_name,
                          const std::vector<Value>& args) {
  const MethodRecord& m = method(object->extension_class, method_name);
  // The pointer path has no argument-count error to report, so a wrong count is a test mistake and
  // throws.
  if (args.size() != m.arguments.size())
    throw std::invalid_argument("pointer calls always pass every argument");
  std::vector<std::unique_ptr<RawArgument>> raws;
  std::vector<const void*> pointers;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // Each RawArgument lives on the heap, so the byte pointers collected below stay valid while
    // raws grows.
    raws.push_back(std::make_unique<RawArgument>());
    encode(*raws.back(), m.arguments[i].type, args[i]);
    pointers.push_back(raws.back()->bytes);
  }
  // The result slot already holds a value of the declared type, and not a
  // neutral one: the engine leaves whatever an earlier call put there.
  alignas(8) std::byte slot[16]{};
  // A method without a return value is treated as returning kNil, so its slot gets the stale int
  // like any other non-body type.
  const std::int32_t type = m.has_return ? m.result.type : kNil;
  const bool by_body = type == kString || type == kDictionary || type == kArray || is_packed(type);
  if (by_body) {
    Variant stale = stale_result(type);
    // Only the body pointer goes into the slot, which then holds the stale value's reference.
    std::memcpy(slot, &stale.data.body, sizeof(Body*));
  } else if (type == kBool) {
    slot[0] = std::byte{1};
  } else if (type == kFloat) {
    std::memcpy(slot, &kStaleFloat, 8);
  } else {
    // Int, Vector3 and no-return slots start with kStaleInt in their first 8 bytes.
    std::memcpy(slot, &kStaleInt, 8);
  }
  m.ptrcall(m.userdata, object->instance, pointers.data(), slot);

  Variant result{};
  result.type = type;
  if (by_body) {
    std::memcpy(&result.data.body, slot, sizeof(Body*));  // adopts the slot's reference
  } else if (type == kBool) {
    result.data.boolean = static_cast<std::uint8_t>(slot[0]);
  } else if (type == kInt || type == kFloat || type == kVector3) {
    // All 16 slot bytes are copied for these types; a kNil result leaves data untouched and reads
    // as nil.
    std::memcpy(&result.data, slot, 16);
  }
  return Value::adopt(result);
}

}  // namespace tessmark::host
