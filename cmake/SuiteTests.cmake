# quor_discover_suites(TARGET [FILTER <gtest filter>] [PROPERTIES <test properties>...]): one
# ctest test for each test suite of a GoogleTest program, named after the suite and run as one
# process (--gtest_filter=<suite>.*), found when ctest starts, as gtest_discover_tests(...
# DISCOVERY_MODE PRE_TEST) finds one ctest test for each test. Under the sanitizers a program's
# start and end (loading, the sanitizers' set-up, the leak check) cost about a quarter of a
# second: a test that does little spends most of its process there, so the tests of a suite
# share one. FILTER, a gtest filter of the tests left out ("-A.*:B.c"), keeps them out of every
# suite. A suite whose tests are all disabled is not registered.
set(QUOR_SUITE_LIST_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/SuiteTestsList.cmake)

function(quor_discover_suites target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "FILTER" "PROPERTIES")
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}[suites]_tests.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}[suites]_include.cmake")
  set(properties "")
  foreach(property IN LISTS arg_PROPERTIES)
    string(APPEND properties " [==[${property}]==]")
  endforeach()
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(exe [==[$<TARGET_FILE:${target}>]==])
set(list_file [==[${list_file}]==])
if(EXISTS \"\${exe}\")
  if(NOT EXISTS \"\${list_file}\" OR NOT \"\${list_file}\" IS_NEWER_THAN \"\${exe}\" OR
     NOT \"\${list_file}\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\" OR
     NOT \"\${list_file}\" IS_NEWER_THAN [==[${QUOR_SUITE_LIST_SCRIPT}]==])
    set(working_dir [==[${CMAKE_CURRENT_BINARY_DIR}]==])
    set(filter [==[${arg_FILTER}]==])
    set(properties${properties})
    include([==[${QUOR_SUITE_LIST_SCRIPT}]==])
  endif()
  include(\"\${list_file}\")
else()
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
