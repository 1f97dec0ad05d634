# Sanitizer and fuzzing flags, applied to every target of the tree.
if(QUOR_FUZZ)
  # The fuzz targets are built from the same objects as the tests: one clang build with the
  # address and undefined-behaviour sanitizers and the fuzzer's coverage serves both.
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QUOR_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++)")
  endif()
  set(QUOR_SANITIZE ON)
  # The coverage the fuzzer steers by is compiled into the code the fuzz targets reach, not into
  # the test programs under tests/, which no fuzz target links: it would double their compile time
  # for nothing (they keep both sanitizers).
  add_compile_options("$<$<NOT:$<STREQUAL:$<TARGET_PROPERTY:SOURCE_DIR>,${PROJECT_SOURCE_DIR}/tests>>:-fsanitize=fuzzer-no-link>")
endif()
if(QUOR_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # The sanitizers' reports need only files and lines: smaller objects compile and link faster.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options(-gline-tables-only)
  endif()
  # The programs are linked at a fixed address: a test program starts once for each of its tests,
  # and as a position-independent executable each start first applies close to a million
  # relocations (about a sixth of the start of a test that does little).
  add_link_options(-no-pie)
endif()
if(QUOR_TSAN)
  if(QUOR_SANITIZE OR QUOR_FUZZ)
    message(FATAL_ERROR "QUOR_TSAN does not mix with QUOR_SANITIZE or QUOR_FUZZ")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  # Its reports, too, need only files and lines.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options(-gline-tables-only)
  endif()
endif()
# Clang's builds link with lld where it is installed (tools/install-deps.sh installs it): the
# sanitizer builds link some eighty programs, several times faster than with the system linker.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld QUOR_HAVE_LLD)
  if(QUOR_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
