/*
 * Owns one loaded shared library: the constructor opens it or throws, symbol looks up exported
 * names, and the destructor releases the handle; the platform API is chosen at compile time.
 */
#include "engine/shared_library.hpp"

#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace tessmark::host {

#ifdef _WIN32

SharedLibrary::SharedLibrary(const std::string& path) {
  handle_ = LoadLibraryA(path.c_str());
  if (handle_ == nullptr)
    throw std::runtime_error("LoadLibrary failed for " + path + ", error " +
                             std::to_string(GetLastError()));
}

SharedLibrary::~SharedLibrary() { FreeLibrary(static_cast<HMODULE>(handle_)); }

void* SharedLibrary::symbol(const std::string& name) const {
  // GetProcAddress returns a generic function pointer; callers cast it back
  // to the entry's own type.
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name.c_str()));
}

#else

SharedLibrary::SharedLibrary(const std::string& path) {
  // RTLD_NOW resolves every undefined symbol at load time, so a missing dependency throws here
  // rather than at a later call.
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) throw std::runtime_error(dlerror());
}

SharedLibrary::~SharedLibrary() { dlclose(handle_); }

void* SharedLibrary::symbol(const std::string& name) const { return dlsym(handle_, name.c_str()); }

#endif

}  // namespace tessmark::host
