# Run by ctest when it starts (see tq_add_gtest in TqHelpers.cmake): lists the
# tests of one GoogleTest executable and registers them with CTest in groups,
# one process per group instead of one per test.
#
# Starting a sanitizer build of a large test executable costs a second or two
# of processor time (its globals are registered and scanned), far more than
# most of its tests take; a process per test made that cost the largest part
# of the test command. A group holds at most TQ_GROUP_SIZE tests: a larger
# suite is split into several groups, so the groups stay small enough to
# spread over the cores, and consecutive suites smaller than that share a
# group. A group of one test bears the test's name, a part of a suite its
# number, a whole suite its name, several suites the names of the first and
# the last (<target>.<first>..<last>). A group's output names each of its
# tests and whether it passed.
#
# Variables (set by the include file that tq_add_gtest writes):
#   TQ_EXECUTABLE   the test executable
#   TQ_TARGET       its target name (the prefix of the group names)
#   TQ_CTEST_FILE   the file of add_test calls to write
#   TQ_GROUP_SIZE   the most tests in one group
#   TQ_LABELS       CTest labels of every group (may be empty)
#   TQ_ENVIRONMENT  environment of every group (may be empty)
#   TQ_TIMEOUT      limit of the listing run, a guard against hangs only
#   TQ_CMAKE        the cmake program (reports a failed listing)

execute_process(
  COMMAND "${TQ_EXECUTABLE}" --gtest_list_tests
  TIMEOUT ${TQ_TIMEOUT}
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE listing_errors
  RESULT_VARIABLE listing_result)

set(script "")
if(NOT listing_result EQUAL 0)
  # The listing failed (a crash at start-up, say): one failing test reports
  # it, and the other executables' tests still run.
  string(REPLACE "\n" " " listing_errors "${listing_errors}")
  string(APPEND script
    "add_test([==[${TQ_TARGET}.listing]==] \"${TQ_CMAKE}\" -E echo "
    "[==[listing the tests of ${TQ_EXECUTABLE} failed: ${listing_result} ${listing_errors}]==])\n"
    "set_tests_properties([==[${TQ_TARGET}.listing]==] PROPERTIES "
    "FAIL_REGULAR_EXPRESSION [==[failed]==])\n")
  file(WRITE "${TQ_CTEST_FILE}" "${script}")
  return()
endif()

# A group: its name and the filter that selects its tests.
function(tq_emit_group suite first count)
  list(SUBLIST tests ${first} ${count} members)
  list(LENGTH tests total)
  if(count EQUAL total)
    set(name "${TQ_TARGET}.${suite}")
    set(filter "${suite}.*")
  elseif(count EQUAL 1)
    set(name "${TQ_TARGET}.${suite}.${members}")
    set(filter "${suite}.${members}")
  else()
    math(EXPR part "${first} / ${TQ_GROUP_SIZE} + 1")
    set(name "${TQ_TARGET}.${suite}.part${part}")
    list(TRANSFORM members PREPEND "${suite}.")
    list(JOIN members ":" filter)
  endif()
  tq_add_group("${name}" "${filter}")
  set(script "${script}" PARENT_SCOPE)
endfunction()

# The test of one group: its CTest name and its GoogleTest filter.
function(tq_add_group name filter)
  string(APPEND script
    "add_test([==[${name}]==] \"${TQ_EXECUTABLE}\" [==[--gtest_filter=${filter}]==])\n")
  if(TQ_LABELS)
    string(APPEND script
      "set_tests_properties([==[${name}]==] PROPERTIES LABELS [==[${TQ_LABELS}]==])\n")
  endif()
  if(TQ_ENVIRONMENT)
    string(APPEND script
      "set_tests_properties([==[${name}]==] PROPERTIES ENVIRONMENT [==[${TQ_ENVIRONMENT}]==])\n")
  endif()
  set(script "${script}" PARENT_SCOPE)
endfunction()

function(tq_emit_suite suite)
  list(LENGTH tests total)
  set(first 0)
  while(first LESS total)
    math(EXPR count "${total} - ${first}")
    if(count GREATER TQ_GROUP_SIZE)
      set(count ${TQ_GROUP_SIZE})
    endif()
    tq_emit_group("${suite}" ${first} ${count})
    math(EXPR first "${first} + ${count}")
  endwhile()
  set(script "${script}" PARENT_SCOPE)
endfunction()

# Whole suites smaller than a group wait in `pending` (with their number of
# tests in `pending_count`) and share one process, in the order of the
# listing, as long as together they stay within a group's size. A group of
# several suites bears the names of its first and last suite
# (<target>.<first>..<last>).
set(pending "")
set(pending_count 0)
function(tq_flush_pending)
  list(LENGTH pending suites)
  if(suites EQUAL 1)
    list(GET pending 0 only)
    set(tests "${pending_tests}")
    tq_emit_suite("${only}")
  elseif(suites GREATER 1)
    list(GET pending 0 first_suite)
    list(GET pending -1 last_suite)
    set(filter "")
    foreach(one IN LISTS pending)
      list(APPEND filter "${one}.*")
    endforeach()
    list(JOIN filter ":" filter)
    tq_add_group("${TQ_TARGET}.${first_suite}..${last_suite}" "${filter}")
  endif()
  set(script "${script}" PARENT_SCOPE)
  set(pending "" PARENT_SCOPE)
  set(pending_tests "" PARENT_SCOPE)
  set(pending_count 0 PARENT_SCOPE)
endfunction()

# One suite of the listing (its tests in `tests`): into the pending groups
# when it is smaller than a group, else in groups of its own.
function(tq_take_suite suite)
  list(LENGTH tests count)
  if(count GREATER_EQUAL TQ_GROUP_SIZE)
    tq_flush_pending()
    tq_emit_suite("${suite}")
  else()
    math(EXPR together "${pending_count} + ${count}")
    if(together GREATER TQ_GROUP_SIZE)
      tq_flush_pending()
      set(together ${count})
    endif()
    list(APPEND pending "${suite}")
    list(APPEND pending_tests ${tests})
    set(pending_count ${together})
  endif()
  set(script "${script}" PARENT_SCOPE)
  set(pending "${pending}" PARENT_SCOPE)
  set(pending_tests "${pending_tests}" PARENT_SCOPE)
  set(pending_count ${pending_count} PARENT_SCOPE)
endfunction()

# The listing: a suite's name ends with '.', its tests follow indented; a
# parameterised test or suite carries a comment after '#'.
string(REPLACE ";" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suite "")
set(tests "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE " *#.*$" "" line "${line}")
  if(line MATCHES "^  +([^ ]+)$")
    list(APPEND tests "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^([^ ]+)\\.$")
    if(NOT suite STREQUAL "" AND tests)
      tq_take_suite("${suite}")
    endif()
    set(suite "${CMAKE_MATCH_1}")
    set(tests "")
  endif()
endforeach()
if(NOT suite STREQUAL "" AND tests)
  tq_take_suite("${suite}")
endif()
tq_flush_pending()

file(WRITE "${TQ_CTEST_FILE}" "${script}")
