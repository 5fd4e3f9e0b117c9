# Small helpers shared by the folders' CMakeLists.txt files.

# tq_require_cmakelists(<dir>)
# Stops the configure step when a folder the build lists has no
# CMakeLists.txt: a folder that lost it would otherwise leave the build, and
# its tests vanish, with every remaining test green.
function(tq_require_cmakelists dir)
  if(NOT EXISTS ${dir}/CMakeLists.txt)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${dir})
    message(FATAL_ERROR "${rel}/ is part of the build but has no CMakeLists.txt")
  endif()
endfunction()

# tq_add_gtest(<name> <sources>... [LIBS <libs>...] [LABELS <labels>...]
#              [GROUP_SIZE <n>])
# One GoogleTest executable; its tests are registered with CTest (with the
# CTest labels given) in groups of at most <n> tests of one suite, one
# process per group: cmake/TqGtestGroups.cmake tells why. <n> is 16 by
# default, and 1 for executables labelled `run`: each of their tests
# compiles, links and simulates programs for seconds, far longer than a
# process takes to start, and a process per test spreads them best over the
# cores. The shared main fixes the clock (SOURCE_DATE_EPOCH) and the time zone (UTC).
#
# The tests are listed by running the executable when ctest starts (again
# only after the executable or the way of registering changed). A sanitizer
# build listing hundreds of tests on a busy machine can take many seconds,
# so the listing gets a limit far above its need; it only guards against a
# program that hangs.
set(TQ_TEST_DISCOVERY_TIMEOUT 900)

# The environment of the tests labelled `run`, which compile, link and
# simulate generated or tabled valid programs by the hundred. Leak checking
# stays off for the programs they start: its scan at the exit of every
# sanitizer-built process took a third of those tests' processor time, and
# the same compile, link and conversion paths run with leak checking on in
# the end-to-end tests (tests/e2e), error paths included. Addresses and
# undefined behaviour are checked as everywhere.
set(TQ_RUN_TEST_ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
set(TQ_GTEST_GROUPS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/TqGtestGroups.cmake)
function(tq_add_gtest name)
  cmake_parse_arguments(ARG "" "GROUP_SIZE" "LIBS;LABELS" ${ARGN})
  if(NOT ARG_GROUP_SIZE)
    if("run" IN_LIST ARG_LABELS)
      set(ARG_GROUP_SIZE 1)
    else()
      set(ARG_GROUP_SIZE 16)
    endif()
  endif()
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS} ${CMAKE_SOURCE_DIR}/tests/common/gtest_main.cpp)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TQ_TESTBIN_DIR})
  if(TQ_UNITY_TESTS)
    # The sources are compiled in batches, each batch one compiler run that
    # includes them one after the other: GoogleTest's, the standard and the
    # tested headers and the templates they instantiate are compiled once
    # per batch instead of once per file, which was most of the test code's
    # build. The sources of one executable share one anonymous namespace
    # then, so the names they define there must differ (the test
    # tests.unity_names checks that no two sources define one function name).
    # A type of that namespace used by a fixture's test class is no fault in
    # a batch, where every source is an included file.
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TQ_UNITY_BATCH_SIZE})
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  # The shared test helpers (stdout_capture.h).
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
  # A position-dependent executable starts without relocating the millions
  # of pointers in its tables of cases.
  target_link_options(${name} PRIVATE -no-pie)
  target_compile_definitions(${name} PRIVATE
    TQ_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TQ_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
    TQ_TESTBIN_DIR="${TQ_TESTBIN_DIR}")

  set(environment "")
  if("run" IN_LIST ARG_LABELS)
    set(environment "${TQ_RUN_TEST_ENVIRONMENT}")
  endif()
  set(exe "$<TARGET_FILE:${name}>")
  set(groups_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_groups.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"if(EXISTS [==[${exe}]==])
  if([==[${exe}]==] IS_NEWER_THAN [==[${groups_file}]==] OR
     [==[${include_file}]==] IS_NEWER_THAN [==[${groups_file}]==] OR
     [==[${TQ_GTEST_GROUPS_SCRIPT}]==] IS_NEWER_THAN [==[${groups_file}]==])
    set(TQ_EXECUTABLE [==[${exe}]==])
    set(TQ_TARGET [==[${name}]==])
    set(TQ_CTEST_FILE [==[${groups_file}]==])
    set(TQ_GROUP_SIZE ${ARG_GROUP_SIZE})
    set(TQ_LABELS [==[${ARG_LABELS}]==])
    set(TQ_ENVIRONMENT [==[${environment}]==])
    set(TQ_TIMEOUT ${TQ_TEST_DISCOVERY_TIMEOUT})
    set(TQ_CMAKE [==[${CMAKE_COMMAND}]==])
    include([==[${TQ_GTEST_GROUPS_SCRIPT}]==])
  endif()
  include([==[${groups_file}]==])
else()
  add_test([==[${name}_NOT_BUILT]==] [==[${name}_NOT_BUILT]==])
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# tq_add_test_tool(<name> <sources>... [LIBS <libs>...] [PLAIN])
# A helper program for tests and benchmarks; it lands in testbin/, not bin/.
# PLAIN: in the sanitizer build the tool is built optimised and without the
# sanitizers, on copies of its libraries built the same way (tq_plain_copy).
# For the fixture tools the tests start thousands of times (the simulator,
# the COFF builder and dump): they are test code, their libraries' own tests
# run sanitized, and a sanitized start and exit cost many times their work.
function(tq_add_test_tool name)
  cmake_parse_arguments(ARG "PLAIN" "" "LIBS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TQ_TESTBIN_DIR})
  if(ARG_PLAIN AND TQ_SANITIZE)
    tq_make_plain(${name})
    set(libs)
    foreach(lib ${ARG_LIBS})
      tq_plain_copy(${lib} copy)
      list(APPEND libs ${copy})
    endforeach()
    target_link_libraries(${name} PRIVATE ${libs})
  else()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  endif()
endfunction()

# tq_make_plain(<target>)
# Drops the sanitizer options the target took from its directory and
# compiles it optimised; the warnings stay as they are.
function(tq_make_plain target)
  foreach(property COMPILE_OPTIONS LINK_OPTIONS)
    get_target_property(options ${target} ${property})
    if(options)
      list(FILTER options EXCLUDE REGEX "sanitize|^-static-lib(asan|ubsan)$")
      set_target_properties(${target} PROPERTIES ${property} "${options}")
    endif()
  endforeach()
  target_compile_options(${target} PRIVATE -O2 -g0)
  # The sanitizer build's default run-time options (CMakeLists.txt) are
  # linked into every executable except these.
  set_target_properties(${target} PROPERTIES TQ_PLAIN ON)
endfunction()

# tq_plain_copy(<library> <out-variable>)
# A copy of <library> built like a PLAIN tool: the same sources, include
# directories and definitions, linked to plain copies of the libraries it
# links. Header-only (interface) libraries are used as they are. Sets
# <out-variable> to the copy's name.
function(tq_plain_copy library out)
  if(NOT TARGET ${library})
    set(${out} ${library} PARENT_SCOPE)
    return()
  endif()
  get_target_property(type ${library} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(${out} ${library} PARENT_SCOPE)
    return()
  endif()
  set(copy ${library}_plain)
  set(${out} ${copy} PARENT_SCOPE)
  if(TARGET ${copy})
    return()
  endif()
  get_target_property(dir ${library} SOURCE_DIR)
  get_target_property(sources ${library} SOURCES)
  set(copied)
  foreach(source ${sources})
    if(source MATCHES "^\\$<TARGET_OBJECTS:(.+)>$")
      tq_plain_copy(${CMAKE_MATCH_1} objects)
      list(APPEND copied "$<TARGET_OBJECTS:${objects}>")
    elseif(source MATCHES "\\.(c|cc|cpp)$")
      if(NOT IS_ABSOLUTE ${source})
        set(source ${dir}/${source})
      endif()
      list(APPEND copied ${source})
    endif()
  endforeach()
  if(type STREQUAL "OBJECT_LIBRARY")
    add_library(${copy} OBJECT ${copied})
  else()
    add_library(${copy} STATIC ${copied})
  endif()
  foreach(property INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES COMPILE_DEFINITIONS
                   INTERFACE_COMPILE_DEFINITIONS)
    get_target_property(value ${library} ${property})
    if(value)
      set_target_properties(${copy} PROPERTIES ${property} "${value}")
    endif()
  endforeach()
  get_target_property(links ${library} LINK_LIBRARIES)
  if(links)
    foreach(link ${links})
      tq_plain_copy(${link} linked)
      target_link_libraries(${copy} PUBLIC ${linked})
    endforeach()
  endif()
  tq_make_plain(${copy})
  # Generated headers of the library are made by its own build.
  add_dependencies(${copy} ${library})
endfunction()
