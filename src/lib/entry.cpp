// The library's one exported symbol and the per-level initialisation the
// engine drives. TessmarkWorld exists from the Scene level up.

#include <exception>
#include <string>

#include "class_reference.hpp"
#include "godot/engine.hpp"
#include "godot/interface.hpp"
#include "mesh_jobs.hpp"
#include "tessmark_world.hpp"

namespace tessmark {

namespace abi = godot::abi;

// Supplies the callbacks the engine calls once per initialisation level; only the Scene level
// (registration) and the Editor level (help) do any work.
struct TessmarkCoreExtension {
  static constexpr abi::InitializationLevel kMinimumLevel = abi::kInitScene;

  static void initialize(void*, abi::InitializationLevel level) {
    // The editor's help learns the class once the editor comes up.
    if (level == abi::kInitEditor) return load_class_reference_into_editor();
    if (level != abi::kInitScene) return;
    // Failures are reported rather than rethrown, so no exception escapes back into the engine's C
    // callback.
    try {
      register_tessmark_world();
    } catch (const std::exception& failure) {
      godot::report_error("TessmarkCoreExtension", failure.what());
    }
  }

  static void deinitialize(void*, abi::InitializationLevel level) {
    if (level != abi::kInitScene) return;
    try {
      // No mesh job worker may outlive the library's code.
      stop_shared_mesh_job_pool();
      unregister_tessmark_world();
    } catch (const std::exception& failure) {
      godot::report_error("TessmarkCoreExtension", failure.what());
    }
  }
};

}  // namespace tessmark

extern "C" __attribute__((visibility("default"))) tessmark::godot::abi::Bool tessmark_library_init(
    tessmark::godot::abi::GetProcAddress get_proc_address,
    tessmark::godot::abi::ClassLibraryPtr library,
    tessmark::godot::abi::Initialization* r_initialization) {
  using tessmark::TessmarkCoreExtension;
  namespace godot = tessmark::godot;
  try {
    std::string missing;
    // On failure, missing names what the engine lacked; the error is printed only if the print
    // function itself was bound.
    if (!godot::bind_engine(get_proc_address, library, missing)) {
      if (godot::engine.api.print_error_with_message != nullptr)
        godot::report_error("tessmark_library_init",
                            "the engine does not provide " + missing + "; not loaded");
      return 0;
    }
    // Without a struct to fill, the library reports failure rather than loading without callbacks.
    if (r_initialization == nullptr) return 0;
    r_initialization->minimum_initialization_level = TessmarkCoreExtension::kMinimumLevel;
    // No userdata is needed: both callbacks are static and ignore their first argument.
    r_initialization->userdata = nullptr;
    r_initialization->initialize = &TessmarkCoreExtension::initialize;
    r_initialization->deinitialize = &TessmarkCoreExtension::deinitialize;
    return 1;
  } catch (...) {
    // Any exception, including one from building the error string, makes the load fail with 0
    // instead of escaping the exported C function.
    return 0;
  }
}
