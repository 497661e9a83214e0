#pragma once
// Opening a shared library and finding a symbol in it, as the engine's
// extension loader does: dlopen/dlsym on Linux, LoadLibrary/GetProcAddress
// on Windows.

#include <string>

namespace tessmark::host {

class SharedLibrary {
 public:
  // Opens the library at path; throws std::runtime_error with the system's
  // reason if it cannot be loaded.
  explicit SharedLibrary(const std::string& path);
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // The address of an exported function, or nullptr.
  void* symbol(const std::string& name) const;

 private:
  void* handle_ = nullptr;
};

}  // namespace tessmark::host
