# Small helpers shared by the folders' CMakeLists.txt files.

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
# only after the executable changed). A sanitizer build listing hundreds of
# tests on a busy machine can take many seconds, so the listing gets a limit
# far above its need; it only guards against a program that hangs.
set(TQ_TEST_DISCOVERY_TIMEOUT 900)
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
  # A position-dependent executable starts without relocating the millions
  # of pointers in its tables of cases.
  target_link_options(${name} PRIVATE -no-pie)
  target_compile_definitions(${name} PRIVATE
    TQ_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TQ_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
    TQ_TESTBIN_DIR="${TQ_TESTBIN_DIR}")

  set(exe "$<TARGET_FILE:${name}>")
  set(groups_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_groups.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"if(EXISTS [==[${exe}]==])
  if([==[${exe}]==] IS_NEWER_THAN [==[${groups_file}]==])
    set(TQ_EXECUTABLE [==[${exe}]==])
    set(TQ_TARGET [==[${name}]==])
    set(TQ_CTEST_FILE [==[${groups_file}]==])
    set(TQ_GROUP_SIZE ${ARG_GROUP_SIZE})
    set(TQ_LABELS [==[${ARG_LABELS}]==])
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

# tq_add_test_tool(<name> <sources>... [LIBS <libs>...])
# A helper program for tests and benchmarks; it lands in testbin/, not bin/.
function(tq_add_test_tool name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TQ_TESTBIN_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()
