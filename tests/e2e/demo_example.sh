#!/usr/bin/env bash
# The main job's demo (scripts/demo.sh) on the example project: it must run to
# the end, compile the project's C files, and leave a HEX file that an
# independent reader accepts.
source "$(dirname "$0")/lib.sh"

build=$(dirname "$TQ_BIN")
run bash "$TQ_SOURCE/scripts/demo.sh" "$build"
check_rc 0 "the demo runs to the end"
check_contains "$out" "I_EFUNCT" "tqcc prints the p-code trees"
check_contains "$out" "    stmt: I_MOV8(obj8stk,cnst8)" "tqcc -x prints the rules of char mark = 'M';"
for f in main.o helper.o unused.o libhelp.lib app.cof app.map app.cod app.lst app.hex; do
  check_file "$build/demo/$f" "demo output $f"
done
check_no_file "$build/demo/main.err" "main.c compiles without a word"
run srec_info "$build/demo/app.hex" -intel
check_rc 0 "srec_info accepts the demo's HEX file"
check_contains "$out" "Data:   002A - " "the program memory the demo links starts after the vectors"
lst=$(cat "$build/demo/app.lst")
check_contains "$lst" "counter = 5;" "the listing shows main.c"
check_contains "$lst" "ready = 1;" "the listing shows helper.c, taken from the library"
case "$lst" in *"spare = 0x1234;"*) fail "unused.c was linked" ;; esac

finish
