# Registers one ctest entry per test suite of a gtest program: run after the
# program is built, it lists the suites and writes the ctest file that adds
# them. A suite runs as one process, its tests in a shuffled order, so tests
# that lean on each other's leftovers fail instead of hiding.
#   -D PROGRAM=name -D EXE=path -D OUT=file -D ENV=a=b;c=d -D TIMEOUT=s
execute_process(COMMAND ${EXE} --gtest_list_tests OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${rc}): ${listing}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(content "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z0-9_/]+)\\.")
    set(suite "${CMAKE_MATCH_1}")
    if(suite MATCHES "^DISABLED_")
      continue()
    endif()
    string(APPEND content
      "add_test([==[${PROGRAM}.${suite}]==] [==[${EXE}]==] [==[--gtest_filter=${suite}.*]==] --gtest_shuffle)\n"
      "set_tests_properties([==[${PROGRAM}.${suite}]==] PROPERTIES TIMEOUT ${TIMEOUT} ENVIRONMENT [==[${ENV}]==])\n")
  endif()
endforeach()
if(content STREQUAL "")
  message(FATAL_ERROR "${EXE} lists no test suite")
endif()
file(WRITE "${OUT}" "${content}")
