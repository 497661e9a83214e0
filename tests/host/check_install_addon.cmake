# install_addon puts a complete addon into a Godot project: every addon file,
# this build's library, and the other listed libraries built by other build
# trees of the same source, but none from sanitizer builds or from build trees
# of another source. The other trees are stand-ins made here.
# Run as: cmake -DSOURCE_DIR=<repo> -DLIBRARY=<built library> -DPROJECT_DIR=<scratch> -P ...

cmake_minimum_required(VERSION 3.22)

file(REMOVE_RECURSE "${PROJECT_DIR}")
set(project "${PROJECT_DIR}/project")
set(builds "${PROJECT_DIR}/builds")
get_filename_component(source "${SOURCE_DIR}" REALPATH)

function(stand_in_tree name home sanitize library)
  file(WRITE "${builds}/${name}/CMakeCache.txt"
       "CMAKE_HOME_DIRECTORY:INTERNAL=${home}\nTESSMARK_SANITIZE:STRING=${sanitize}\n")
  file(WRITE "${builds}/${name}/${library}" "${name}")
endfunction()
# Another platform's library than the one this build makes.
get_filename_component(library_name "${LIBRARY}" NAME)
set(other_library libtessmark.windows.x86_64.dll)
if(library_name STREQUAL other_library)
  set(other_library libtessmark.linux.x86_64.so)
endif()
stand_in_tree(other "${source}" "" ${other_library})
stand_in_tree(arm64-asan "${source}" "address,undefined" libtessmark.linux.arm64.so)
stand_in_tree(elsewhere "${PROJECT_DIR}" "" libtessmark.linux.arm64.so)

execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} -DPROJECT_DIR=${project}
                        -DLIBRARY=${LIBRARY} -DBUILD_ROOTS=${builds}
                        -P ${SOURCE_DIR}/cmake/install_addon.cmake
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "install_addon failed")
endif()

function(expect_same_file want got)
  if(NOT EXISTS "${got}")
    message(FATAL_ERROR "${got} is missing")
  endif()
  file(SHA256 "${want}" want_hash)
  file(SHA256 "${got}" got_hash)
  if(NOT want_hash STREQUAL got_hash)
    message(FATAL_ERROR "${got} differs from ${want}")
  endif()
endfunction()

set(addon "${SOURCE_DIR}/addons/tessmark")
set(installed "${project}/addons/tessmark")
file(GLOB_RECURSE files RELATIVE "${addon}" "${addon}/*")
foreach(file IN LISTS files)
  if(NOT file MATCHES "^bin/")
    expect_same_file("${addon}/${file}" "${installed}/${file}")
  endif()
endforeach()
expect_same_file("${LIBRARY}" "${installed}/bin/${library_name}")
expect_same_file("${builds}/other/${other_library}" "${installed}/bin/${other_library}")
if(EXISTS "${installed}/bin/libtessmark.linux.arm64.so" AND NOT library_name STREQUAL "libtessmark.linux.arm64.so")
  message(FATAL_ERROR "a library from a sanitizer build or another source was installed")
endif()
