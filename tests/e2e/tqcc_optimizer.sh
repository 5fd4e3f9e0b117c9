#!/usr/bin/env bash
# The optimizer as users see it: varlocate pragmas naming variables that do
# not exist are warned about, and the object is written all the same, with
# the optimizer on and off.
. "$(dirname "$0")/tqcclib.sh"
need "$TQCC" "$TQ_BIN/tqcpp"

cat > vl.c <<'C'
int counter;
#pragma varlocate 1 counter, nothere
C
for options in "" "-O-"; do
  rm -f vl.o
  run "$TQCC" -q $options vl.c
  check_rc 0 "varlocate ${options:-with the optimizer}: a warning is no failure"
  check_contains "$out" "Warning: symbol 'nothere' unknown in varlocate" "varlocate ${options:-with the optimizer}"
  [ "$(printf '%s\n' "$out" | grep -c "unknown in varlocate")" -eq 1 ] ||
    fail "varlocate ${options:-with the optimizer}: one warning, only for nothere: $out"
  check_file vl.o "varlocate ${options:-with the optimizer}: the object"
done

finish
