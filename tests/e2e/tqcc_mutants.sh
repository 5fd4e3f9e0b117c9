#!/usr/bin/env bash
# The compiler's mutation test: mutants of the seed programs of
# tests/tools/tqccmutate/seeds (the odd-input shapes that once ended in an
# internal error, an assertion or a silent acceptance, and ordinary programs:
# initialisers, expressions of every type, pointers), each compiled with
# tqcc -q. Every answer must be sound: no signal, hang, internal error,
# assertion or sanitizer report; exit status 0 exactly when no error was
# printed; an object only after success; no temporary file left. The seed
# number fixes every mutant; a failure prints the mutant's source and its
# index (tqccmutate --only INDEX replays it). A mutant that tqcc accepts and
# the host's C compiler refuses in C89 mode is listed for a look ("ACCEPTED,
# HOST REFUSES"), not failed: the dialect differs from C89.
. "$(dirname "$0")/tqcclib.sh"
MUTATE=$TQ_TESTBIN/tqccmutate
need "$TQCC" "$TQ_BIN/tqcpp" "$MUTATE"

HOST=()
if HOST_CC=$(command -v gcc); then
  HOST=(--host-cc "$HOST_CC")
fi
run "$MUTATE" --tqcc "$TQCC" "${HOST[@]}" --seed 62 --count 120 --hang-limit "$TQ_HANG_LIMIT" \
  "$TQ_SOURCE"/tests/tools/tqccmutate/seeds/*.c
check_rc 0 "mutants of the seed programs"
check_contains "$out" "tqccmutate: 120 mutants of 11 programs (seed 62)" "the mutants' summary"
if [ ${#HOST[@]} -gt 0 ]; then
  check_contains "$out" "accepted that the host compiler refuses in C89 mode (mutants of 9 seeds judged)" \
    "the host compiler's look at the accepted mutants"
  grep '^ACCEPTED, HOST REFUSES' <<<"$out" || true
fi

finish
