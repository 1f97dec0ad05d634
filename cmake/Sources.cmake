# quor_glob_sources(VAR dir...): every .cpp directly inside the given folders.
# Folders list their sources by presence so that new modules need no edit here.
function(quor_glob_sources var)
  set(result)
  foreach(dir ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/*.c)
    list(APPEND result ${found})
  endforeach()
  set(${var} ${result} PARENT_SCOPE)
endfunction()

# quor_add_library(NAME sources...): a static library; a folder set that has no sources yet
# still yields a library, so that targets can link to it from the start.
function(quor_add_library name)
  set(sources ${ARGN})
  if(NOT sources)
    set(placeholder ${CMAKE_BINARY_DIR}/generated/${name}_empty.cpp)
    file(WRITE ${placeholder} "// ${name} has no sources yet.\n")
    set(sources ${placeholder})
  endif()
  add_library(${name} STATIC ${sources})
  # Compiled eight files at a time: most of a file's compile is its headers, shared by all. The
  # files whose file-local names another file of the library also uses are compiled alone.
  # QUOR_UNITY=OFF compiles every file on its own, which shows a file that compiles only
  # thanks to what another file of its unit included (./test's gcc build does so).
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${QUOR_UNITY} UNITY_BUILD_BATCH_SIZE 8)
  # GCC takes a file included into the unit for a header, and a class of its anonymous namespace
  # for one shared between files.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
  set(alone ${sources})
  list(FILTER alone INCLUDE REGEX "/(${QUOR_COMPILED_ALONE})\\.cpp$")
  set_source_files_properties(${alone} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

string(CONCAT QUOR_COMPILED_ALONE
  "CountryMap|MgPuzzle|MgTransferPiece|MgWine|MissionFull|MissionReward|Supplier|WorldMap"
)

# quor_test_headers(TARGET): the test program's files start from one precompiled header of the
# test framework and the standard headers most of them include: a test file's compile is mostly
# these headers. Files given their own compile options (the optimised helpers) read the headers
# themselves, as a precompiled header serves only the options it was made with. It also brings
# every test file the printers of the player profile's records (tests/support/ProfilePrint.h): a
# printer that some files of a program saw and others did not would print as either, whichever
# the linker kept.
function(quor_test_headers target)
  target_precompile_headers(${target} PRIVATE
    <gtest/gtest.h> <algorithm> <cmath> <cstdio> <cstdlib> <filesystem> <fstream> <functional>
    <map> <memory> <set> <sstream> <string> <thread> <vector>
    ${PROJECT_SOURCE_DIR}/tests/support/ProfilePrint.h)
endfunction()
