# GoogleTest for the test suites, and tessmark_add_test_suite(target) to
# register a suite with CTest.
#
# A native build uses the installed GoogleTest and one CTest test per case.
# A cross build (cmake/toolchains) cannot link the installed GoogleTest, which
# is built for this machine: it compiles Debian's GoogleTest sources with the
# cross compiler instead, and runs each suite as one program under
# CMAKE_CROSSCOMPILING_EMULATOR (Wine or QEMU), since starting the emulator
# once per case would cost more than the cases themselves.

include(GoogleTest)

if(NOT CMAKE_CROSSCOMPILING)
  find_package(GTest REQUIRED)
  function(tessmark_add_test_suite target)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60)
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
