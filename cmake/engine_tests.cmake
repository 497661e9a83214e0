# The Godot side in a real Godot 4.6 engine, through tests/engine/run: the
# engine tests (tests/engine), the demo's script checks and smoke run, and the
# editor's view of the class. The engine is looked up when the tests run
# (GODOT, GODOT_WINDOWS, or ../shared/godot beside the source folder); with
# none they report themselves skipped. All carry the label "engine":
#   GODOT=/path/to/godot ctest --test-dir build -L engine --output-on-failure
# Sanitizer builds are left out (Godot cannot load them), and so is arm64.

if(NOT TESSMARK_TESTS OR TESSMARK_SANITIZE)
  return()
endif()

set(TESSMARK_ENGINE_RUNNER ${CMAKE_CURRENT_SOURCE_DIR}/tests/engine/run)

function(tessmark_add_engine_test name project)
  add_test(NAME ${name}
           COMMAND ${CMAKE_COMMAND} -E env CMAKE=${CMAKE_COMMAND} ${TESSMARK_ENGINE_RUNNER} ${ARGN})
  # The runner limits each engine start itself; this only bounds the whole.
  set_tests_properties(${name} PROPERTIES LABELS engine SKIP_RETURN_CODE 77 TIMEOUT 1200
                                          RESOURCE_LOCK tessmark_project_${project})
endfunction()

if(NOT CMAKE_CROSSCOMPILING)
  tessmark_add_engine_test(engine_tests tests_engine tests --library $<TARGET_FILE:tessmark>)
  tessmark_add_engine_test(engine_demo demo demo --library $<TARGET_FILE:tessmark>)
  tessmark_add_engine_test(engine_editor demo editor --library $<TARGET_FILE:tessmark>)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Windows" AND TESSMARK_ARCH STREQUAL "x86_64")
  # The Windows template under Wine, in the build folder's Wine prefix. The
  # project is imported by the Linux editor, which the Windows template
  # cannot do.
  tessmark_add_engine_test(engine_tests_windows tests_engine tests --library $<TARGET_FILE:tessmark>
                           --windows ${CMAKE_BINARY_DIR}/wine-prefix)
  if(TEST wine_prefix)
    set_tests_properties(engine_tests_windows PROPERTIES FIXTURES_REQUIRED wine_prefix)
  endif()
endif()
