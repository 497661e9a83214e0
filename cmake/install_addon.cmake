# Copies the Godot addon (addons/tessmark) into a Godot project, with every
# library its .gdextension lists that has been built so far.
# Run as: cmake -DSOURCE_DIR=<repo> -DPROJECT_DIR=<godot project> -DLIBRARY=<this build's library>
#               [-DBUILD_ROOTS=<dirs>] -P install_addon.cmake
# LIBRARY is always installed. The other libraries are looked up in the build
# trees of the same source found directly under BUILD_ROOTS (default: the
# source folder and the folder holding LIBRARY's build tree); sanitizer builds
# are skipped, since Godot cannot load them.

cmake_minimum_required(VERSION 3.22)

foreach(required SOURCE_DIR PROJECT_DIR LIBRARY)
  if(NOT ${required})
    message(FATAL_ERROR "install_addon: ${required} is not set")
  endif()
endforeach()
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" REALPATH)
get_filename_component(library_dir "${LIBRARY}" DIRECTORY)
get_filename_component(library_name "${LIBRARY}" NAME)
if(NOT EXISTS "${LIBRARY}")
  message(FATAL_ERROR "install_addon: ${LIBRARY} has not been built")
endif()
if(NOT DEFINED BUILD_ROOTS)
  get_filename_component(library_tree_parent "${library_dir}" DIRECTORY)
  set(BUILD_ROOTS "${SOURCE_DIR}" "${library_tree_parent}")
endif()

set(addon "${SOURCE_DIR}/addons/tessmark")
set(target "${PROJECT_DIR}/addons/tessmark")
file(MAKE_DIRECTORY "${target}/bin")
file(COPY "${addon}/" DESTINATION "${target}" PATTERN "bin" EXCLUDE)

# Build trees of this source that are not sanitizer builds.
set(trees "")
foreach(root IN LISTS BUILD_ROOTS)
  file(GLOB caches "${root}/*/CMakeCache.txt")
  foreach(cache IN LISTS caches)
    file(STRINGS "${cache}" home REGEX "^CMAKE_HOME_DIRECTORY:INTERNAL=")
    file(STRINGS "${cache}" sanitize REGEX "^TESSMARK_SANITIZE:STRING=.+")
    string(REPLACE "CMAKE_HOME_DIRECTORY:INTERNAL=" "" home "${home}")
    if(home AND EXISTS "${home}")
      get_filename_component(home "${home}" REALPATH)
    endif()
    if(home STREQUAL SOURCE_DIR AND NOT sanitize)
      get_filename_component(tree "${cache}" DIRECTORY)
      list(APPEND trees "${tree}")
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES trees)

# The library files the .gdextension lists.
file(STRINGS "${addon}/tessmark.gdextension" lines REGEX "res://addons/tessmark/bin/")
set(names "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE ".*res://addons/tessmark/bin/([^\"]+)\".*" "\\1" name "${line}")
  list(APPEND names "${name}")
endforeach()
list(REMOVE_DUPLICATES names)

foreach(name IN LISTS names)
  set(found "")
  if(name STREQUAL library_name)
    set(found "${LIBRARY}")
  else()
    # The newest build of that library wins.
    foreach(tree IN LISTS trees)
      set(candidate "${tree}/${name}")
      if(EXISTS "${candidate}" AND (NOT found OR "${candidate}" IS_NEWER_THAN "${found}"))
        set(found "${candidate}")
      endif()
    endforeach()
  endif()
  if(found)
    file(COPY_FILE "${found}" "${target}/bin/${name}")
    message(STATUS "install_addon: ${name} from ${found}")
  else()
    message(STATUS "install_addon: ${name} not built yet, left out")
  endif()
endforeach()
message(STATUS "install_addon: the addon is in ${target}")
