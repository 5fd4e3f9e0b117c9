#!/usr/bin/env bash
# The differential test of the preprocessor: generated macro programs (valid
# C89, and ones with a fault of each kind) run through tqcpp and the host's C
# preprocessor; the token streams, with their files and lines, must be the
# same, and where the host refuses a program tqcpp must refuse it at the same
# line (tests/tools/tqcppdiff/README.md). Two seeds run side by side: 200
# valid programs and 220 with a fault in all (20 of each kind of fault).
. "$(dirname "$0")/lib.sh"

command -v gcc >/dev/null || { fail "the host C compiler gcc is missing"; finish; }

declare -A pid
for seed in 1 2; do
  "$TQ_TESTBIN/tqcppdiff" --seed $seed --count 100 --faults 110 > "seed-$seed.out" 2> "seed-$seed.err" &
  pid[$seed]=$!
done
for seed in 1 2; do
  wait "${pid[$seed]}"
  rc=$?
  out=$(cat "seed-$seed.out")
  err=$(cat "seed-$seed.err")
  check_rc 0 "seed $seed: tqcpp and the host preprocessor agree"
  check_contains "$out" "valid programs: 100, 0 differ" "seed $seed: valid programs"
  check_contains "$out" "programs with a fault: 110, 0 differ" "seed $seed: programs with a fault"
done

finish
