# Run after a test program is built (cmake -P): lists its tests and writes
# one CTest entry per test suite, "<program>:<suite>", which runs the suite's
# tests in one process. A suite named in SERIAL_SUITES runs apart from all
# others. A failing test is named in the entry's output by GoogleTest.
#   PROGRAM      the test program's path
#   NAME         its name, the entries' prefix
#   CTEST_FILE   the file to write
#   SERIAL_SUITES  ;-list of suite names (a parameterised suite's instances
#                  follow their suite)
#   ENVIRONMENT  ;-list of VAR=value for every entry

cmake_minimum_required(VERSION 3.22)

execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
                TIMEOUT 60 OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests: ${result}\n${listing}\n${errors}")
endif()

# "Suite.  # TypeParam = ..." starts a suite, "  Test  # GetParam() = ..."
# is one of its tests.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites)
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(count_${suite} 0)
  elseif(line MATCHES "^  [^ ]" AND DEFINED suite)
    math(EXPR count_${suite} "${count_${suite}} + 1")
  endif()
endforeach()

set(script "")
foreach(suite IN LISTS suites)
  set(count ${count_${suite}})
  # A hang ends the suite: five minutes as a test alone had, and one more
  # for each further test, which takes seconds.
  math(EXPR timeout "300 + 60 * (${count} - 1)")
  if(timeout GREATER 1800)
    set(timeout 1800)
  endif()
  string(REGEX REPLACE "^.*/" "" base "${suite}")
  set(serial FALSE)
  if(base IN_LIST SERIAL_SUITES)
    set(serial TRUE)
  endif()
  set(test "[==[${NAME}:${suite}]==]")
  string(APPEND script
    "add_test(${test} [==[${PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
    "set_tests_properties(${test} PROPERTIES TIMEOUT ${timeout} COST ${count} RUN_SERIAL ${serial}"
    " ENVIRONMENT [==[${ENVIRONMENT}]==])\n")
endforeach()
file(WRITE "${CTEST_FILE}" "${script}")
