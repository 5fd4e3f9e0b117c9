#!/usr/bin/env bash
# The toolchain at work on the example project of examples/dalvo, with the
# programs of a build directory (default build/): the compiler's front half
# on main.c, then the librarian, the linker and both converters turning the
# project's objects into an executable, a map file, a COD file, a listing and
# an Intel HEX file. Until the compiler writes object files, the objects are
# built from their descriptions (*.desc) by the fixture tool coffgen.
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

echo "== tqcc: main.c preprocessed, parsed and translated to p-code trees (-x)"
status=0
"$bin/tqcc" -x main.c || status=$?
echo "(tqcc exit status $status: this build has no instruction selector, so no main.o is written)"

echo
echo "== the objects, built from main.desc, helper.desc and unused.desc"
for name in main helper unused; do
  "$tools/coffgen" "$name.desc" "$name.o"
done

echo
echo "== tqlib: a library of helper.o and unused.o"
"$bin/tqlib" /c libhelp.lib helper.o unused.o
"$bin/tqlib" /t libhelp.lib

echo
echo "== tqlink: link under app.lkr, then the COD file, the listing and the HEX file"
"$bin/tqlink" /m app.map /o app.cof app.lkr main.o libhelp.lib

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
ls -l app.cof app.map app.cod app.lst app.hex
