#!/usr/bin/env bash
# A corpus of whole C programs for the target (serial protocol, motor
# control, menu display, data logger: structures, unions, bit-fields, arrays
# of structures, function pointers, switch, loops, string tables, interrupt
# pragmas) translates into p-code without a diagnostic, without an internal
# failure and, in the sanitizer build, without a leak.
. "$(dirname "$0")/lib.sh"

TQCC=$TQ_BIN/tqcc
[ -x "$TQCC" ] && [ -x "$TQ_BIN/tqcpp" ] || { fail "tqcc and tqcpp must be built"; finish; }
[ -n "$TQ_SOURCE" ] || { fail "TQ_SOURCE must name the source tree"; finish; }
unset TQCC_INCLUDE

corpus=$TQ_SOURCE/tests/e2e/data/corpus
count=0
for src in "$corpus"/*.c; do
  name=$(basename "$src")
  cp "$src" .
  run "$TQCC" -q -x "$name"
  count=$((count + 1))
  case "$err" in
    *Sanitizer*) fail "$name: sanitizer report: $err" ;;
  esac
  if printf '%s\n' "$out" | grep -qE '^[^ ]*:[0-9]+:(Error|Warning|Fatal|Message)'; then
    fail "$name: diagnostics: $(printf '%s\n' "$out" | grep -E ':[0-9]+:(Error|Warning|Fatal|Message)')"
  fi
  # Without an instruction selector the compilation of functions stops
  # after the translation.
  if [ "$rc" -ne 0 ]; then
    check_rc 1 "$name"
    check_contains "$out" "has no instruction selector yet" "$name: why it stopped"
  fi
  functions=$(grep -cE '^[a-z].*\)$' "$name")
  bfunct=$(printf '%s\n' "$out" | grep -c ': I_BFUNCT$')
  efunct=$(printf '%s\n' "$out" | grep -c ': I_EFUNCT$')
  [ "$bfunct" -eq "$functions" ] && [ "$efunct" -eq "$functions" ] ||
    fail "$name: $functions function definitions, $bfunct begin and $efunct end trees"
  for tree in I_PRAGMA 'I_DECL(#string_' I_CALL I_SWITCH I_MEMBER; do
    printf '%s\n' "$out" | grep -qF -- "$tree" || fail "$name: no $tree tree in the dump"
  done
  printf '%s\n' "$out" >> all.txt
done
[ "$count" -ge 4 ] || fail "only $count programs in $corpus"
# Between them the programs use every kind of construct.
for tree in I_BITF I_COND I_CONDSEP I_INITX I_LOR I_LAND I_MOVX I_PSTINC I_CALLX I_CNSTF \
    I_IDROM24 I_IDRAM8 I_ASM; do
  grep -qF -- "$tree" all.txt || fail "no $tree tree in the corpus"
done

finish
