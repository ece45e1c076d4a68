# A deliverable: a shared library with the core linked in whole and only the
# names of its export list visible. LINK names the layers above the core its
# own sources use (store, media); WHOLE the archives that go in whole besides.
# IMPORTS names the deliverable whose process objects it lives on: it links
# that library instead of the core's process objects (core/CMakeLists.txt)
# and takes of the core only what its sources reach.
function(tessaly_deliverable name)
  cmake_parse_arguments(D "" "EXPORTS;IMPORTS" "SOURCES;LINK;WHOLE" ${ARGN})
  add_library(${name} SHARED ${D_SOURCES})
  target_link_libraries(${name} PRIVATE ${D_LINK} core platform)
  set(whole ${D_WHOLE})
  if(D_IMPORTS)
    set_target_properties(${name} PROPERTIES TESSALY_IMPORTS_PROCESS_OBJECTS ON)
    target_link_libraries(${name} PRIVATE ${D_IMPORTS})
  else()
    # The whole core goes in, so that every deliverable exports the same
    # singleton; the other layers give only the objects its sources reach,
    # but their process objects whole.
    list(APPEND whole core core_process)
    if(store IN_LIST D_LINK)
      list(APPEND whole store_process)
    endif()
  endif()
  # One option, since CMake drops a repeated "--whole-archive".
  if(whole)
    list(TRANSFORM whole REPLACE "(.+)" "$<TARGET_FILE:\\1>" OUTPUT_VARIABLE files)
    list(JOIN files " " files)
    target_link_options(${name} PRIVATE "SHELL:-Wl,--whole-archive ${files} -Wl,--no-whole-archive")
    add_dependencies(${name} ${whole})
  endif()
  set_target_properties(${name} PROPERTIES LINK_DEPENDS ${D_EXPORTS})
  target_link_options(${name} PRIVATE "-Wl,--version-script=${D_EXPORTS}" "-Wl,--no-undefined")
  tessaly_unity(${name})
endfunction()

# Headers nearly every test reads, parsed once per test program. Headers only
# some tests read stay out: every test would pay for loading them.
set(TESSALY_TEST_HEADERS <gtest/gtest.h> <algorithm> <cstdint> <cstdlib> <cstring> <functional> <memory> <string>
    <vector> [["platform/windows.h"]] [["support/TestDevice.h"]])

# The tests of one area make one program: every .cpp under its FOLDERS (paths
# in tests/), except sub-folders with a CMakeLists.txt of their own (modules
# the tests load). Each test suite runs in a process of its own.
#   SERIAL     folders whose tests run apart from all others (they time real
#              processes talking to each other)
#   SOURCES    further files of other folders
#   LIBRARIES  what the program links besides the platform and gtest
#   DEPENDS    programs and modules its tests start or load
#   IMAGE      the program's own resource image, beside it as <name>.res: the
#              script, then the files it includes
function(tessaly_test name)
  cmake_parse_arguments(T "" "" "FOLDERS;SERIAL;SOURCES;LIBRARIES;DEPENDS;IMAGE" ${ARGN})
  set(sources ${T_SOURCES})
  foreach(folder ${T_FOLDERS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
    file(GLOB_RECURSE modules CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*/CMakeLists.txt)
    foreach(module ${modules})
      get_filename_component(module_folder ${module} DIRECTORY)
      # The folder is matched literally.
      string(REGEX REPLACE "[][+.*()^$?|\\]" "\\\\\\0" module_folder "${module_folder}")
      list(FILTER found EXCLUDE REGEX "^${module_folder}/")
    endforeach()
    list(APPEND sources ${found})
  endforeach()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE test_main ${T_LIBRARIES})
  # The tests' own code is not optimised: it is compiled far more often than
  # it runs, and the libraries under test keep their optimisation.
  target_compile_options(${name} PRIVATE -O0)
  target_precompile_headers(${name} PRIVATE ${TESSALY_TEST_HEADERS})
  # Compiled eight files to a unit, the program costs about a third of the
  # compiler's time: the tests' headers and templates are read once per
  # unit. A helper name two test files both define fails the build, so the
  # files' own names stay apart. The anonymous types of a test file read as
  # a header's in a unit, which is all the warning would say.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  # Every suite starts the program afresh; a position-dependent program
  # skips relocating a million pointers of test tables and sanitizer
  # records each time, about a third of its start.
  target_link_options(${name} PRIVATE -no-pie)
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  if(T_IMAGE)
    list(POP_FRONT T_IMAGE script)
    set(image ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${name}.res)
    tessaly_resource_image(${image} ${CMAKE_CURRENT_SOURCE_DIR}/${script} DEPENDS ${T_IMAGE})
    add_custom_target(${name}_image DEPENDS ${image})
    add_dependencies(${name} ${name}_image)
  endif()

  # One CTest entry per test suite, each a process running the suite's
  # tests in turn: a process start with the sanitizer runtime costs about as
  # much as a short test. The entries are written once the program is built,
  # from the program's own list, so no test is missed.
  _tessaly_serial_suites(serial ${T_SERIAL})
  list(JOIN serial "$<SEMICOLON>" serial)
  # fontconfig keeps its caches to the end of the process, which LeakSanitizer
  # reports; that is the one suppression.
  set(environment "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")
  set(ctest_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${name}> -DNAME=${name} -DCTEST_FILE=${ctest_file}
            "-DSERIAL_SUITES=${serial}" "-DENVIRONMENT=${environment}"
            -P ${PROJECT_SOURCE_DIR}/cmake/TessalySuites.cmake
    BYPRODUCTS ${ctest_file}
    VERBATIM)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
  file(WRITE ${include_file}
    "if(EXISTS [==[${ctest_file}]==])\n"
    "  include([==[${ctest_file}]==])\n"
    "else()\n"
    "  add_test([==[${name}_NOT_BUILT]==] [==[${name}_NOT_BUILT]==])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# The test suites of the given test folders or files. A change of those files
# configures again, so a new suite is never missed.
function(_tessaly_serial_suites result)
  set(suites)
  foreach(folder ${ARGN})
    if(folder MATCHES "\\.cpp$")
      set(sources ${CMAKE_CURRENT_SOURCE_DIR}/${folder})
    else()
      file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${sources})
    foreach(source ${sources})
      file(STRINGS ${source} lines REGEX "^(TEST|TEST_F|TEST_P)\\([A-Za-z0-9_]+,")
      foreach(line ${lines})
        string(REGEX REPLACE "^[A-Z_]+\\(([A-Za-z0-9_]+),.*" "\\1" suite "${line}")
        list(APPEND suites ${suite})
      endforeach()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES suites)
  set(${result} "${suites}" PARENT_SCOPE)
endfunction()

# ---- Unity builds --------------------------------------------------------------

# A source of the system is short beside the platform and standard headers it
# reads. A library's or program's files therefore compile folder by folder in
# units of up to 16, which read those headers once: about half the compiler's
# time. The names a file keeps to itself (anonymous namespaces, statics, using
# declarations) stay apart from those of the other files of its folder. The
# folders named ALONE (relative to the target's source folder) compile file by
# file. TESSALY_UNITY_BUILD=OFF compiles every file alone, for quick rebuilds
# of one file while working on it.
option(TESSALY_UNITY_BUILD "Compile each folder of a library or program in units of several files" ON)
set(TESSALY_UNITY_FILES 16)

function(tessaly_unity target)
  cmake_parse_arguments(U "" "" "ALONE" ${ARGN})
  if(NOT TESSALY_UNITY_BUILD)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  list(TRANSFORM U_ALONE PREPEND ${source_dir}/)
  set(folders)
  foreach(source ${sources})
    if(NOT source MATCHES "\\.(cpp|c)$")
      continue()
    endif()
    get_filename_component(source ${source} ABSOLUTE BASE_DIR ${source_dir})
    get_filename_component(folder ${source} DIRECTORY)
    if(folder IN_LIST U_ALONE)
      continue()
    endif()
    string(MAKE_C_IDENTIFIER "${folder}" key)
    if(NOT key IN_LIST folders)
      list(APPEND folders ${key})
      set(files_${key})
    endif()
    list(APPEND files_${key} ${source})
  endforeach()
  # A folder's files in as few units as the size allows, of even sizes: the
  # units of a folder keep their files as files come and go elsewhere.
  foreach(key ${folders})
    list(LENGTH files_${key} count)
    if(count LESS 2)
      continue()
    endif()
    math(EXPR units "(${count} + ${TESSALY_UNITY_FILES} - 1) / ${TESSALY_UNITY_FILES}")
    math(EXPR per_unit "(${count} + ${units} - 1) / ${units}")
    set(index 0)
    foreach(source ${files_${key}})
      math(EXPR unit "${index} / ${per_unit}")
      file(RELATIVE_PATH group ${PROJECT_SOURCE_DIR} ${source})
      get_filename_component(group ${group} DIRECTORY)
      string(MAKE_C_IDENTIFIER "${group}_${unit}" group)
      set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${group})
      math(EXPR index "${index} + 1")
    endforeach()
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # A record a file defines over its own private types reads, in a unit, as a
  # header's record over another file's types: true of no real header.
  # The warning is gcc's; clang has no such option.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()

# The standard and platform headers nearly every file of the system reads,
# parsed once per library where it has many units or files compiled alone.
# HEADERS adds the library's own most read headers. CMake's
# CMAKE_DISABLE_PRECOMPILE_HEADERS=ON turns them off.
set(TESSALY_SYSTEM_HEADERS <algorithm> <cstdint> <cstring> <map> <memory> <mutex> <optional> <string>
    <string_view> <vector> [["platform/windows.h"]])

function(tessaly_precompile target)
  cmake_parse_arguments(P "" "" "HEADERS" ${ARGN})
  target_precompile_headers(${target} PRIVATE ${TESSALY_SYSTEM_HEADERS} ${P_HEADERS})
endfunction()

# ---- Resource images -----------------------------------------------------------

find_program(TESSALY_WINDRES x86_64-w64-mingw32-windres REQUIRED)

# Every file under resources/: windres writes no dependency file.
file(GLOB_RECURSE TESSALY_RESOURCE_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/*)

# One image from one top-level script, which includes the others (windres
# numbers RT_ICON entries from 1 in each run, so images are never merged).
# The scripts are UTF-8 and find the shared header and the art through
# resources/. Test programs use this for images of their own too.
function(tessaly_resource_image output script)
  cmake_parse_arguments(R "" "" "DEPENDS" ${ARGN})
  get_filename_component(script_dir ${script} DIRECTORY)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${TESSALY_WINDRES} --preprocessor=cpp -c 65001 -O res
            -I ${PROJECT_SOURCE_DIR}/resources -I ${script_dir} -i ${script} -o ${output}
    DEPENDS ${TESSALY_RESOURCE_FILES} ${script} ${R_DEPENDS}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/resources
    COMMENT "Compiling resource image ${output}"
    VERBATIM)
endfunction()
