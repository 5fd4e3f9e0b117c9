#!/usr/bin/env bash
# run.sh NAME [PART]: the conformance program NAME.c (its part PART) compiled
# as it is, with -Oi+ (and PROMOTIONS defined) and with -O-, each linked with
# the run-time fixtures and run in the test simulator. Every run must return
# 0; a failed check shows as its number (main's result), with the count of
# failed checks and the first four numbers (failed_ids, 16 bits each, the
# first one lowest).
. "$TQ_SOURCE/tests/e2e/tqcclib.sh"
need "$TQCC" "$SIM" "$FIXTURES/startup.o" "$FIXTURES/mathlib.o" "$FIXTURES/sfr.o" "$FIXTURES/dalvo_test.lkr"

name=$1
part=${2:-}
source=$TQ_SOURCE/tests/conform/$name.c
defines=
[ -z "$part" ] || defines="-dPART=$part"

for mode in default -Oi+ -O-; do
  case $mode in
    default) options=$defines ;;
    -Oi+) options="-Oi+ -dPROMOTIONS $defines" ;;
    *) options="$mode $defines" ;;
  esac
  what="$name${part:+ part $part} ($mode)"
  # shellcheck disable=SC2086
  run "$TQCC" -q $options -fo=prog.o "$source"
  check_rc 0 "$what: compile"
  [ "$rc" -eq 0 ] || continue
  link_fixtures prog prog.o
  check_rc 0 "$what: link"
  [ "$rc" -eq 0 ] || continue
  run "$SIM" --print _main_result:2 --print failed_count:1 --print failed_ids:8 prog.cof
  check_rc 0 "$what: run"
  case $out in
    *"_main_result = 0 (0x0000)"*) ;;
    *) fail "$what: failed checks: $out" ;;
  esac
done
finish
