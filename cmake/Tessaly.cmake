# A deliverable: a shared library with the core linked in whole and only the
# names of its export list visible.
function(tessaly_deliverable name)
  cmake_parse_arguments(D "" "EXPORTS" "SOURCES" ${ARGN})
  add_library(${name} SHARED ${D_SOURCES})
  # The whole core goes in, then the store, whose objects the core calls too.
  target_link_options(${name} PRIVATE "LINKER:--whole-archive" "$<TARGET_FILE:core>" "LINKER:--no-whole-archive")
  add_dependencies(${name} core)
  target_link_libraries(${name} PRIVATE store media core platform)
  set_target_properties(${name} PROPERTIES LINK_DEPENDS ${D_EXPORTS})
  target_link_options(${name} PRIVATE "-Wl,--version-script=${D_EXPORTS}" "-Wl,--no-undefined")
endfunction()

# Every .cpp of a test folder makes one test program. SERIAL keeps its tests
# from running beside others (they time real processes talking to each other).
function(tessaly_test name dir)
  cmake_parse_arguments(T "SERIAL" "" "" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE test_support GTest::gtest_main ${T_UNPARSED_ARGUMENTS})
  # fontconfig keeps its caches to the end of the process, which LeakSanitizer
  # reports; that is the one suppression.
  set(properties TIMEOUT 300 ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")
  if(T_SERIAL)
    list(APPEND properties RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()
