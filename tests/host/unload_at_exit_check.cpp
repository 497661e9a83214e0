// An engine that unloads the library from its own exit handlers, after the
// library's static objects are destroyed: the library must still deinitialize
// cleanly with mesh jobs started. Run under AddressSanitizer to see a fault.

#include <cstdio>

#include "engine/engine_host.hpp"

int main() {
  using tessmark::host::EngineHost;
  // Made before the library is loaded, so destroyed, and unloading it, after
  // everything the library makes; the engine's name table outlives it.
  (void)tessmark::host::live_names();
  static EngineHost host;
  if (!host.load()) {
    std::fputs("the library did not load\n", stderr);
    return 1;
  }
  tessmark::host::Object* world = host.instantiate("TessmarkWorld");
  for (int region = 0; region < 64; ++region) {
    host.ptrcall(world, "start_region_mesh_job", {region, 1});
  }
  host.free_object(world);
  return host.errors.empty() && host.faults.empty() ? 0 : 1;
}
