# Small helpers shared by the folders' CMakeLists.txt files.

# tq_add_gtest(<name> <sources>... [LIBS <libs>...] [LABELS <labels>...])
# One GoogleTest executable; every test in it is registered with CTest (with
# the CTest labels given). The shared main fixes the clock
# (SOURCE_DATE_EPOCH) and the time zone (UTC).
function(tq_add_gtest name)
  cmake_parse_arguments(ARG "" "" "LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS} ${CMAKE_SOURCE_DIR}/tests/common/gtest_main.cpp)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TQ_TESTBIN_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    TQ_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TQ_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
    TQ_TESTBIN_DIR="${TQ_TESTBIN_DIR}")
  if(ARG_LABELS)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES LABELS "${ARG_LABELS}")
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST)
  endif()
endfunction()

# tq_add_test_tool(<name> <sources>... [LIBS <libs>...])
# A helper program for tests and benchmarks; it lands in testbin/, not bin/.
function(tq_add_test_tool name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TQ_TESTBIN_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()
