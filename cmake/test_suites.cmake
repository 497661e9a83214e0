# GoogleTest for the test suites, tessmark_add_test_suite(target) to
# register a suite with CTest, and
# tessmark_add_host_test_suite(target gdextension newest) to register a suite
# of the stand-in engine once per Godot version the addon supports.
#
# A native build uses the installed GoogleTest and one CTest test per case.
# A cross build (cmake/toolchains) cannot link the installed GoogleTest, which
# is built for this machine: it compiles Debian's GoogleTest sources with the
# cross compiler instead, and runs each suite as one program under
# CMAKE_CROSSCOMPILING_EMULATOR (Wine or QEMU), since starting the emulator
# once per case would cost more than the cases themselves.

include(GoogleTest)

# The Godot versions a library for `gdextension` is tested on: 4.x from its
# compatibility_minimum up to `newest`, the newest the stand-in engine acts
# as. Reconfigures when the .gdextension changes.
function(tessmark_godot_versions gdextension newest out)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${gdextension})
  file(STRINGS ${gdextension} minimum REGEX "^compatibility_minimum *=")
  if(NOT minimum MATCHES "\"4\\.([0-9]+)(\\.[0-9]+)?\"")
    message(FATAL_ERROR "${gdextension} names no Godot 4.x compatibility_minimum")
  endif()
  set(first ${CMAKE_MATCH_1})
  if(NOT newest MATCHES "^4\\.([0-9]+)$")
    message(FATAL_ERROR "the stand-in engine's newest version ${newest} is not a 4.x")
  endif()
  set(last ${CMAKE_MATCH_1})
  if(last LESS first)
    message(FATAL_ERROR "compatibility_minimum 4.${first} is newer than the stand-in engine's ${newest}")
  endif()
  set(versions "")
  foreach(minor RANGE ${first} ${last})
    list(APPEND versions 4.${minor})
  endforeach()
  set(${out} ${versions} PARENT_SCOPE)
endfunction()

if(NOT CMAKE_CROSSCOMPILING)
  find_package(GTest REQUIRED)
  function(tessmark_add_test_suite target)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60)
  endfunction()
  # Each case once per version, named <case>@godot<version>.
  function(tessmark_add_host_test_suite target gdextension newest)
    tessmark_godot_versions(${gdextension} ${newest} versions)
    foreach(version IN LISTS versions)
      gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 TEST_SUFFIX "@godot${version}"
                           PROPERTIES ENVIRONMENT TESSMARK_GODOT_VERSION=${version})
    endforeach()
  endfunction()
  return()
endif()

set(TESSMARK_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH
    "GoogleTest sources to build with the cross compiler (Debian package googletest)")
if(NOT EXISTS ${TESSMARK_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest sources in ${TESSMARK_GOOGLETEST_SOURCE}: "
                      "apt-get install googletest, or set TESSMARK_GOOGLETEST_SOURCE")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
# GoogleTest's own sources are not held to this project's warning flags.
get_directory_property(tessmark_compile_options COMPILE_OPTIONS)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
add_subdirectory(${TESSMARK_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "${tessmark_compile_options}")
foreach(gtest_target gtest gtest_main)
  if(NOT TARGET GTest::${gtest_target})
    add_library(GTest::${gtest_target} ALIAS ${gtest_target})
  endif()
endforeach()

# Wine makes its prefix (the build folder's own, see the toolchain file) on
# first start, which takes a while: once, before any suite, not in each.
if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  add_test(NAME wine_prefix COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} wineboot -i)
  set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine_prefix TIMEOUT 300)
endif()

function(tessmark_add_test_suite target)
  add_test(NAME ${target} COMMAND ${target} --gtest_brief=1)
  if(TEST wine_prefix)
    set_tests_properties(${target} PROPERTIES FIXTURES_REQUIRED wine_prefix)
  endif()
endfunction()

# The whole suite once per version, named <target>@godot<version>.
function(tessmark_add_host_test_suite target gdextension newest)
  tessmark_godot_versions(${gdextension} ${newest} versions)
  foreach(version IN LISTS versions)
    add_test(NAME ${target}@godot${version} COMMAND ${target} --gtest_brief=1)
    set_tests_properties(${target}@godot${version} PROPERTIES
                         ENVIRONMENT TESSMARK_GODOT_VERSION=${version})
    if(TEST wine_prefix)
      set_tests_properties(${target}@godot${version} PROPERTIES FIXTURES_REQUIRED wine_prefix)
    endif()
  endforeach()
endfunction()
