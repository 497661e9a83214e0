# The Godot side of the build: the class reference embedded in the library,
# the install_addon target that puts the addon and its libraries into a Godot
# project, and the tests of both.

# --- Class reference ---------------------------------------------------------
# doc_classes/TessmarkWorld.xml becomes a char array in the library; the
# editor's help gets it at the Editor initialisation level.
set(TESSMARK_CLASS_REFERENCE ${CMAKE_CURRENT_SOURCE_DIR}/doc_classes/TessmarkWorld.xml)
set(TESSMARK_CLASS_REFERENCE_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/generated/tessmark_world_class_reference.cpp)
add_custom_command(
  OUTPUT ${TESSMARK_CLASS_REFERENCE_SOURCE}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${TESSMARK_CLASS_REFERENCE}
          -DOUTPUT=${TESSMARK_CLASS_REFERENCE_SOURCE} -DSYMBOL=kTessmarkWorldClassReference
          -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/embed_text.cmake
  DEPENDS ${TESSMARK_CLASS_REFERENCE} ${CMAKE_CURRENT_SOURCE_DIR}/cmake/embed_text.cmake
  COMMENT "Embedding the TessmarkWorld class reference"
  VERBATIM)
target_sources(tessmark_binding PRIVATE ${TESSMARK_CLASS_REFERENCE_SOURCE})

# --- The addon in a Godot project --------------------------------------------
# `cmake --build <build> --target install_addon` copies addons/tessmark and
# every library it lists that has been built (by this build tree or another
# build tree of this source, sanitizer builds left out) into the project.
set(TESSMARK_GODOT_PROJECT ${CMAKE_CURRENT_SOURCE_DIR}/demo CACHE PATH
    "Godot project folder that install_addon copies the addon into")
add_custom_target(install_addon
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}
          -DPROJECT_DIR=${TESSMARK_GODOT_PROJECT} -DLIBRARY=$<TARGET_FILE:tessmark>
          -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/install_addon.cmake
  DEPENDS tessmark
  COMMENT "Installing the Tessmark addon into ${TESSMARK_GODOT_PROJECT}"
  VERBATIM)

if(TESSMARK_TESTS)
  # The class reference test parses what the editor receives with tinyxml2
  # (tests only). A cross build without tinyxml2 for its target leaves it out.
  if(NOT CMAKE_CROSSCOMPILING)
    find_package(PkgConfig QUIET)
    if(PkgConfig_FOUND)
      pkg_check_modules(TINYXML2 QUIET IMPORTED_TARGET tinyxml2)
    endif()
  endif()
  if(TARGET PkgConfig::TINYXML2)
    set(TESSMARK_TINYXML2 PkgConfig::TINYXML2)
  else()
    find_library(TINYXML2_LIBRARY tinyxml2)
    find_path(TINYXML2_INCLUDE_DIR tinyxml2.h)
    if(TINYXML2_LIBRARY AND TINYXML2_INCLUDE_DIR)
      add_library(tessmark_tinyxml2 INTERFACE)
      target_link_libraries(tessmark_tinyxml2 INTERFACE ${TINYXML2_LIBRARY})
      target_include_directories(tessmark_tinyxml2 INTERFACE ${TINYXML2_INCLUDE_DIR})
      set(TESSMARK_TINYXML2 tessmark_tinyxml2)
    endif()
  endif()
  if(TESSMARK_TINYXML2)
    target_sources(tessmark_host_tests PRIVATE
                   ${CMAKE_CURRENT_SOURCE_DIR}/tests/host/editor/class_reference_test.cpp)
    target_link_libraries(tessmark_host_tests PRIVATE ${TESSMARK_TINYXML2})
  elseif(CMAKE_CROSSCOMPILING)
    message(STATUS "tinyxml2 for the target not found: the class reference test is left out")
  else()
    message(FATAL_ERROR "The tests need tinyxml2 (Debian: libtinyxml2-dev)")
  endif()

  # The addon's .gdextension names the entry and the library this build makes.
  add_test(NAME gdextension_names_the_entry_and_the_built_library
           COMMAND ${CMAKE_COMMAND} -DGDEXTENSION=${CMAKE_CURRENT_SOURCE_DIR}/addons/tessmark/tessmark.gdextension
                   -DLIBRARY=$<TARGET_FILE:tessmark> -DENTRY=tessmark_library_init
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/tests/host/check_gdextension.cmake)
  # install_addon into a scratch project gives a complete addon.
  add_test(NAME install_addon_copies_the_addon_and_the_library
           COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}
                   -DLIBRARY=$<TARGET_FILE:tessmark>
                   -DPROJECT_DIR=${CMAKE_CURRENT_BINARY_DIR}/install_addon_test_project
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/tests/host/check_install_addon.cmake)
endif()
