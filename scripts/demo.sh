#!/usr/bin/env bash
# The toolchain at work on the example project of examples/dalvo, with the
# programs of a build directory (default build/): the compiler turns main.c,
# helper.c and unused.c into objects (main.c with its p-code trees and the
# instruction selector's trace, -x), the librarian makes a library of the
# helpers, and the linker with both converters turns main.o, the library and
# the register definitions (sfr.o, built from sfr.desc by the fixture tool
# coffgen) into an executable, a map file, a COD file, a listing and an Intel
# HEX file.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
bin=$build/bin
tools=$build/testbin
work=$build/demo

rm -rf "$work"
mkdir -p "$work"
cp "$top"/examples/dalvo/* "$work"
cd "$work"

echo "== tqcc -x main.c: the p-code trees and the rules that cover them"
"$bin/tqcc" -x main.c

echo
echo "== tqcc: helper.c and unused.c"
"$bin/tqcc" -q helper.c
"$bin/tqcc" -q unused.c

echo
echo "== sfr.o: the device's registers, built from sfr.desc"
"$tools/coffgen" sfr.desc sfr.o

echo
echo "== tqlib: a library of helper.o and unused.o"
"$bin/tqlib" /c libhelp.lib helper.o unused.o
"$bin/tqlib" /t libhelp.lib

echo
echo "== tqlink: link under app.lkr, then the COD file, the listing and the HEX file"
"$bin/tqlink" /m app.map /o app.cof app.lkr main.o sfr.o libhelp.lib

echo
echo "== app.hex (INHX32)"
cat app.hex
if command -v srec_info >/dev/null 2>&1; then
  echo
  echo "== an independent reader's view of app.hex"
  srec_info app.hex -intel
fi
echo
echo "== app.lst"
cat app.lst
echo
echo "Outputs in $work:"
ls -l main.o helper.o unused.o libhelp.lib app.cof app.map app.cod app.lst app.hex
