# Run by ctest (cmake/SuiteTests.cmake): writes ${list_file}, one add_test for each suite that
# the program ${exe} lists under the gtest filter ${filter}, with the test properties
# ${properties}, run in ${working_dir}.
if(filter STREQUAL "")
  set(filter "*")
endif()
execute_process(COMMAND "${exe}" --gtest_list_tests "--gtest_filter=${filter}"
  WORKING_DIRECTORY "${working_dir}" TIMEOUT 120
  OUTPUT_VARIABLE listed ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${exe} --gtest_list_tests failed (${status}):\n${listed}\n${errors}")
endif()
# The filter's tests left out (after its "-") stay out of each suite.
set(left_out "")
if(filter MATCHES "-(.*)$")
  set(left_out "-${CMAKE_MATCH_1}")
endif()
# A parameter's printed value may hold any character: only the names are read, so the characters
# that mean something to a CMake list go first.
string(REGEX REPLACE "[][;\\\\]" "_" listed "${listed}")
string(REPLACE "\n" ";" lines "${listed}")
set(script "")
set(suite "")
set(enabled FALSE)
macro(add_suite)
  if(enabled)
    string(APPEND script "add_test([==[${suite}]==] [==[${exe}]==] [==[--gtest_filter=${suite}.*${left_out}]==])\n"
           "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${working_dir}]==]")
    foreach(property IN LISTS properties)
      string(APPEND script " [==[${property}]==]")
    endforeach()
    string(APPEND script ")\n")
  endif()
endmacro()
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ]+)\\.( |$)")
    add_suite()
    set(suite "${CMAKE_MATCH_1}")
    set(enabled FALSE)
  elseif(line MATCHES "^  ([^ ]+)" AND NOT suite MATCHES "(^|/)DISABLED_" AND NOT CMAKE_MATCH_1 MATCHES "^DISABLED_")
    set(enabled TRUE)
  endif()
endforeach()
add_suite()
file(WRITE "${list_file}" "${script}")
