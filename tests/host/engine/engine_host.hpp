#pragma once
// A stand-in for the engine, for tests: it loads the built library (dlopen,
// or LoadLibrary on Windows) and the entry symbol named in tessmark.gdextension, answers every
// interface function the library looks up with the engine's semantics,
// keeps a class database, creates objects, makes pointer calls and variant
// calls the engine's way, and captures the error output. It acts as one
// engine version and offers only the interface functions that version has.

#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "engine/shared_library.hpp"
#include "engine/value.hpp"
#include "engine/values.hpp"

namespace tessmark::host {

// A Godot version, major.minor.
struct EngineVersion {
  int major = 4;
  int minor = 0;
  friend auto operator<=>(const EngineVersion&, const EngineVersion&) = default;
  std::string text() const;
};

// The newest version the stand-in acts as: TESSMARK_GODOT_NEWEST, set by the
// build.
EngineVersion newest_engine_version();

// "4.4" as a version the stand-in can act as (4.1 up to the newest); throws
// std::invalid_argument for anything else.
EngineVersion parse_engine_version(const std::string& text);

// The version a new host acts as: TESSMARK_GODOT_VERSION from the
// environment, or the newest.
EngineVersion engine_version_from_environment();

enum Level : std::int32_t { kCore = 0, kServers = 1, kScene = 2, kEditor = 3 };

enum CallErrorType : std::int32_t {
  kCallOk = 0,
  kCallInvalidMethod = 1,
  kCallInvalidArgument = 2,
  kCallTooManyArguments = 3,
  kCallTooFewArguments = 4,
};

struct CallError {
  std::int32_t error = kCallOk;
  std::int32_t argument = 0;
  std::int32_t expected = 0;
};

using VariantCall = void (*)(void* userdata, void* instance, const void* const* args,
                             std::int64_t count, void* r_return, CallError* r_error);
using PointerCall = void (*)(void* userdata, void* instance, const void* const* args,
                             void* r_return);

struct PropertyRecord {
  std::int32_t type = kNil;
  std::string name;
  std::string class_name;
  std::uint32_t hint = 0;
  std::string hint_string;
  std::uint32_t usage = 0;
  std::int32_t metadata = 0;
};

struct MethodRecord {
  std::string name;
  std::uint32_t flags = 0;
  bool has_return = false;
  PropertyRecord result;
  std::vector<PropertyRecord> arguments;
  std::uint32_t default_argument_count = 0;
  void* userdata = nullptr;
  VariantCall call = nullptr;
  PointerCall ptrcall = nullptr;
};

struct ClassRecord {
  std::string name;
  std::string parent;
  bool is_virtual = false, is_abstract = false, is_exposed = false, is_runtime = false;
  void* userdata = nullptr;
  void* (*create)(void* userdata, std::uint8_t notify) = nullptr;
  void (*free)(void* userdata, void* instance) = nullptr;
  void* (*get_virtual)(void* userdata, const void* name, std::uint32_t hash) = nullptr;
  std::string registered_by;  // the interface function that registered it
  std::vector<MethodRecord> methods;
  const MethodRecord* method(const std::string& method_name) const;
};

inline constexpr std::int64_t kNotificationPostinitialize = 0;

// An engine object: created as an engine class, with an extension
// instance attached by object_set_instance.
struct Object {
  std::string engine_class;
  std::string extension_class;
  void* instance = nullptr;
  std::vector<std::int64_t> notifications;  // sent through Object.notification, in order
};

enum class LoadMode {
  kStartup,  // every level from Core up to Editor, as at engine start-up
  kHotLoad,  // from the library's minimum level up, as in a running editor
  kGame,     // every level from Core up to Scene, as a running game (no editor)
};

class EngineHost {
 public:
  EngineHost();
  ~EngineHost();
  EngineHost(const EngineHost&) = delete;
  EngineHost& operator=(const EngineHost&) = delete;

  // Loads the library and runs the initialisation levels; false if the
  // library or its entry refused.
  bool load(LoadMode mode = LoadMode::kStartup);
  // Runs the deinitialisation levels in reverse and unloads the library.
  void unload();
  bool loaded() const { return library_ != nullptr; }

  const ClassRecord* find_class(const std::string& name) const;
  const MethodRecord& method(const std::string& class_name, const std::string& name) const;

  // Creates an object the way ClassDB::instantiate does. Unless told that
  // the caller sends NOTIFICATION_POSTINITIALIZE itself, the class must have
  // sent it, once, after attaching its instance.
  Object* instantiate(const std::string& class_name, bool notify_postinitialize = true);
  void free_object(Object* object);

  // A variant call: arguments as Variants, the result in a Variant.
  Value call(Object* object, const std::string& method, const std::vector<Value>& args,
             CallError* error = nullptr);
  // A pointer call: arguments in the raw layouts of their declared types
  // (ints as int64, floats as double, bools as one byte), the result written
  // into a slot that already holds a stale, non-neutral value of the declared
  // return type: true, kStaleInt, kStaleFloat, or a one-element container.
  Value ptrcall(Object* object, const std::string& method, const std::vector<Value>& args);

  // What an earlier call left in an int or float result slot.
  static constexpr std::int64_t kStaleInt = 0x5EEDF00D;
  static constexpr double kStaleFloat = 1.5;

  // The engine version this host acts as; set before load().
  EngineVersion version = engine_version_from_environment();

  std::vector<std::string> errors;      // the engine's error output
  std::vector<std::string> faults;      // interface misuse by the library
  std::vector<std::string> looked_up;   // every interface name asked for
  std::set<std::string> withheld;       // names to answer with null
  std::vector<std::int32_t> initialized, deinitialized;
  // The level whose initialize callback is running, -1 outside of one.
  std::int32_t initializing = -1;
  // What editor_help_load_xml_from_utf8_chars_and_len received, in call order.
  std::vector<std::string> editor_help_documents;
  // The extension classes known after each initialisation or
  // deinitialisation call, in call order.
  std::vector<std::set<std::string>> classes_after_level;
  std::int32_t minimum_level = -1;
  long live_objects = 0;

  std::map<std::string, ClassRecord> classes;
  std::set<std::string> class_names() const;
  std::set<std::string> engine_classes{"Object", "RefCounted"};

  void* library_token() { return &token_; }

 private:
  std::unique_ptr<SharedLibrary> library_;
  LoadMode mode_ = LoadMode::kStartup;
  std::int32_t top_level_ = kEditor;
  void (*initialize_)(void*, std::int32_t) = nullptr;
  void (*deinitialize_)(void*, std::int32_t) = nullptr;
  void* init_userdata_ = nullptr;
  int token_ = 0;
};

// The host that interface functions report to.
EngineHost& current_host();

// The value of `key = "value"` in a .gdextension file, or "" if it has none.
std::string gdextension_value(const std::string& gdextension_path, const std::string& key);

// The entry symbol named in tessmark.gdextension.
std::string entry_symbol_from(const std::string& gdextension_path);

}  // namespace tessmark::host
