#!/usr/bin/env bash
# A project in a folder deeper than the COD file's 62 characters of source
# name: tqcc records each source's absolute path, and the whole chain still
# works. tq2cod keeps the path behind the folder it writes the COD file to
# (the project's folder) with a warning, the listing still shows every line,
# and tqlink goes on to write the HEX file. Linked from another folder, the
# COD file keeps the longest tail of the path that fits.
. "$(dirname "$0")/lib.sh"
export PATH=/usr/bin:/bin
TQCC="$TQ_BIN/tqcc"
TQLINK="$TQ_BIN/tqlink"

deep="$PWD/home/someone/projects/greenhouse-controller/firmware"
mkdir -p "$deep" && cd "$deep" || exit 1
cp "$TQ_SOURCE"/examples/dalvo/* .
[ ${#deep} -gt 62 ] || fail "the project's folder is not deep enough: $deep"
for c in main helper unused; do "$TQCC" -q $c.c || fail "compile $c.c"; done
"$TQ_TESTBIN/coffgen" sfr.desc sfr.o || fail "coffgen sfr.o"
"$TQ_BIN/tqlib" /q /c libhelp.lib helper.o unused.o || fail "tqlib /c libhelp.lib"

# From the project's folder: the names behind it.
run "$TQLINK" /v /l . /o app.cof app.lkr main.o sfr.o libhelp.lib
check_rc 0 "link in the deep folder"
for c in main helper; do
  check_contains "$out" "Warning - Source file '$deep/$c.c' name exceeds file format maximum of 62 characters; the Cod file names it '$c.c'." \
    "link in the deep folder: the warning for $c.c"
done
for f in app.cof app.cod app.lst app.hex; do check_file $f "link in the deep folder"; done
run "$TQ_TESTBIN/coddump" app.cod
check_contains "$out" "SourceName:    FileNameLen=  6,  FileName=main.c" "the COD file's name of main.c"
check_contains "$out" "SourceName:    FileNameLen=  8,  FileName=helper.c" "the COD file's name of helper.c"
grep -q "helper(" app.lst || fail "the listing shows the sources: $(head -c 2000 app.lst)"

# Without /v the warning is not shown, and the link succeeds all the same.
rm -f app.cof app.cod app.lst app.hex
run "$TQLINK" /l . /o app.cof app.lkr main.o sfr.o libhelp.lib
check_rc 0 "link in the deep folder, not verbose"
case "$out" in *Warning*) fail "a warning shown without /v: $out" ;; esac
check_file app.hex "link in the deep folder, not verbose"

# From a folder the sources are not in: the longest tail that fits, from a
# whole folder name on.
mkdir -p "$tq_scratch/elsewhere" && cd "$tq_scratch/elsewhere" || exit 1
run "$TQLINK" /l "$deep" /o app.cof "$deep/app.lkr" "$deep/main.o" "$deep/sfr.o" "$deep/libhelp.lib"
check_rc 0 "link from elsewhere"
check_file app.hex "link from elsewhere"
tail=${deep}/main.c
while [ ${#tail} -gt 62 ]; do tail=${tail#*/}; done
run "$TQ_TESTBIN/coddump" app.cod
check_contains "$out" "FileName=$tail" "the COD file's name of main.c, linked from elsewhere"

finish
