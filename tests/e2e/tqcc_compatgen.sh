#!/usr/bin/env bash
# compatgen, the check of type compatibility against the host's C compiler,
# as a program: a few cases (a third of them scope cases) compiled by tqcc
# as a process in the options "", -Oi+ and -k, each judged by the host in
# C89 mode. Every case must agree (the compiler's tests run hundreds of
# cases in process; this keeps the program itself working). Skipped without
# a host C compiler.
. "$(dirname "$0")/tqcclib.sh"
COMPATGEN=$TQ_TESTBIN/compatgen
need "$TQCC" "$TQ_BIN/tqcpp" "$COMPATGEN"

if HOST_CC=$(command -v gcc); then
  run "$COMPATGEN" --tqcc "$TQCC" --host-cc "$HOST_CC" --seed 76 --count 45
  check_rc 0 "45 cases agree with the host"
  check_contains "$out" "compatgen (seed 76): 45 cases" "the summary"
  check_contains "$out" ": 0 differences;" "no difference"

  # One case replayed, printed whether it agrees or not.
  run "$COMPATGEN" --tqcc "$TQCC" --host-cc "$HOST_CC" --seed 76 --only 4 --show-agreeing
  check_rc 0 "case 4 replayed"
  check_contains "$out" "case 4 (seed 76" "the case's heading"
  check_contains "$out" "--- source" "the case's source"
fi

# A bad command line.
run "$COMPATGEN" --count 5
check_rc 2 "no compiler named"
check_contains "$err" "--tqcc must name the compiler" "the reason"

finish
