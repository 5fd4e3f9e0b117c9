#!/usr/bin/env bash
# The main job's demo (scripts/demo.sh) on the example project: it must run to
# the end and leave a HEX file that an independent reader accepts.
source "$(dirname "$0")/lib.sh"

build=$(dirname "$TQ_BIN")
run bash "$TQ_SOURCE/scripts/demo.sh" "$build"
check_rc 0 "the demo runs to the end"
check_contains "$out" "(tqcc exit status 1: this build has no instruction selector" "tqcc stops after translation"
check_contains "$out" "I_EFUNCT" "tqcc prints the p-code trees"
for f in app.cof app.map app.cod app.lst app.hex; do
  check_file "$build/demo/$f" "demo output $f"
done
run srec_info "$build/demo/app.hex" -intel
check_rc 0 "srec_info accepts the demo's HEX file"
check_contains "$out" "Data:   002A - 0049" "the program memory the demo links"

finish
