// tessmark.gdextension must name the library file this build makes, under
// the feature tags Godot looks up on this platform: a wrong name there means
// the editor cannot find the library although it was built.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/engine_host.hpp"

namespace tessmark::host {
namespace {

#if defined(_WIN32)
constexpr const char* kPlatform = "windows";
#else
constexpr const char* kPlatform = "linux";
#endif

#if defined(__aarch64__)
constexpr const char* kArchitecture = "arm64";
#else
constexpr const char* kArchitecture = "x86_64";
#endif

TEST(GDExtensionFile, ListsTheBuiltLibraryForDebugAndReleaseOnThisPlatform) {
  const std::string built = std::filesystem::path(TESSMARK_LIBRARY_PATH).filename().string();
  for (const std::string build : {"debug", "release"}) {
    const std::string tag = std::string(kPlatform) + "." + build + "." + kArchitecture;
    const std::string listed = gdextension_value(TESSMARK_GDEXTENSION_PATH, tag);
    ASSERT_EQ(listed.rfind("res://", 0), 0u) << tag << " = \"" << listed << "\"";
    // The folder is the project's choice; the file name must be the built one.
    EXPECT_EQ(listed.substr(listed.rfind('/') + 1), built) << tag;
  }
}

}  // namespace
}  // namespace tessmark::host
