#!/usr/bin/env bash
# The differential test of the preprocessor: generated macro programs (valid
# C89, and ones with a fault of each kind) run through tqcpp and the host's C
# preprocessor; the token streams, with their files and lines, must be the
# same, and where the host refuses a program tqcpp must refuse it at the same
# line (tests/tools/README.md, tqcppdiff).
. "$(dirname "$0")/lib.sh"

command -v gcc >/dev/null || { fail "the host C compiler gcc is missing"; finish; }

run "$TQ_TESTBIN/tqcppdiff" --seed 1 --count 200 --faults 220
check_rc 0 "tqcpp and the host preprocessor agree"
[ "$rc" -eq 0 ] || echo "$out"
check_contains "$out" "valid programs: 200, 0 differ" "valid programs"
check_contains "$out" "programs with a fault: 220, 0 differ" "programs with a fault"

finish
