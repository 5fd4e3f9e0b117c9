#!/usr/bin/env bash
# A corpus of whole C programs for the target (serial protocol, motor
# control, menu display, data logger: structures, unions, bit-fields, arrays
# of structures, function pointers, switch, loops, string tables, interrupt
# pragmas) translates into p-code without a diagnostic, without an internal
# failure and, in the sanitizer build, without a leak; code generation labels
# and reduces it or names what it cannot do yet.
. "$(dirname "$0")/tqcclib.sh"
need "$TQCC" "$TQ_BIN/tqcpp"
[ -n "$TQ_SOURCE" ] || { fail "TQ_SOURCE must name the source tree"; finish; }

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
  # The translation says nothing. Code generation may still stop the run:
  # a construct it has no rule for yet (1190), a near variable outside an
  # access section (1303); never with an internal failure.
  codegen='(Error|Warning) \[(1190|1303)\] '
  if printf '%s\n' "$out" | grep -E '^[^ ]*:[0-9]+:(Error|Warning|Fatal|Message)' | grep -qvE "$codegen"; then
    fail "$name: diagnostics: $(printf '%s\n' "$out" | grep -E ':[0-9]+:(Error|Warning|Fatal|Message)')"
  fi
  if [ "$rc" -ne 0 ]; then
    [ "$rc" -eq "$(printf '%s\n' "$out" | grep -cE "^[^ ]*:[0-9]+:Error \[(1190|1303)\] ")" ] ||
      fail "$name: exit status $rc is not the count of its errors: $out"
    check_no_file "${name%.c}.o" "$name: no object after an error"
  fi
  functions=$(grep -cE '^[a-z].*\)$' "$name")
  bfunct=$(printf '%s\n' "$out" | grep -cE '^ *[0-9]+: I_BFUNCT$')
  efunct=$(printf '%s\n' "$out" | grep -cE '^ *[0-9]+: I_EFUNCT$')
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
