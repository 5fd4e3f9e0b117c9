#!/usr/bin/env bash
# The compiler's mutation test: mutants of the seed programs of
# tests/tools/tqccmutate/seeds (the odd-input shapes that once ended in an
# internal error, an assertion or a silent acceptance, and ordinary programs:
# initialisers, expressions of every type, pointers), each compiled with
# tqcc -q. Every answer must be sound: no signal, hang, internal error,
# assertion or sanitizer report; exit status 0 exactly when no error was
# printed; an object only after success; no temporary file left. The seed
# number fixes every mutant; a failure prints the mutant's source and its
# index (tqccmutate --only INDEX replays it).
. "$(dirname "$0")/tqcclib.sh"
MUTATE=$TQ_TESTBIN/tqccmutate
need "$TQCC" "$TQ_BIN/tqcpp" "$MUTATE"

run "$MUTATE" --tqcc "$TQCC" --seed 62 --count 120 --hang-limit "$TQ_HANG_LIMIT" \
  "$TQ_SOURCE"/tests/tools/tqccmutate/seeds/*.c
check_rc 0 "mutants of the seed programs"
check_contains "$out" "tqccmutate: 120 mutants of 11 programs (seed 62)" "the mutants' summary"

finish
