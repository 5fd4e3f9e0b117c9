#!/usr/bin/env bash
# A project in a folder deeper than the COD file's 62 characters of source
# name: tqcc records each source's absolute path, and the whole chain still
# works. tq2cod keeps the path behind the folder it writes the COD file to
# (the project's folder) with a warning, the listing still shows every line,
# and tqlink goes on to write the HEX file. Linked from another folder, the
# COD file keeps the longest tail of the path that fits. In a folder deeper
# than the longest name the host opens, the whole chain works too.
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

# A folder deeper than the longest name the host opens (4095 characters):
# tqcc works there as the other programs do, recording the source's whole
# absolute path, and the listing still reads the sources.
cd "$tq_scratch" || exit 1
mkdir -p deeper && cd deeper || exit 1
segment=$(printf 'f%.0s' $(seq 1 200))
for i in $(seq 1 45); do mkdir "$segment" && cd "$segment" || exit 1; done
[ ${#PWD} -gt 9000 ] || fail "the folder is not deep enough: ${#PWD} characters"
cp "$TQ_SOURCE"/examples/dalvo/* .
mkdir inc && echo '#define LIMIT_VALUE 3' > inc/limit.h
printf '#include <limit.h>\nint limit_value = LIMIT_VALUE;\n' > limit.c
run "$TQCC" -q -iinc limit.c
check_rc 0 "tqcc in a folder of ${#PWD} characters"
check_out "" "tqcc in the deep folder: nothing printed"
check_file limit.o "tqcc in the deep folder: the object"
for c in main helper unused; do "$TQCC" -q $c.c || fail "compile $c.c in the deep folder"; done
"$TQ_TESTBIN/coffgen" sfr.desc sfr.o || fail "coffgen sfr.o in the deep folder"
"$TQ_BIN/tqlib" /q /c libhelp.lib helper.o unused.o || fail "tqlib /c in the deep folder"
run "$TQLINK" /v /l . /o app.cof app.lkr main.o sfr.o libhelp.lib
check_rc 0 "link in the deep folder"
case "$out" in *"Could not open source file"*) fail "the listing lost a source: $(head -c 300 <<< "$out")" ;; esac
grep -q "helper(" app.lst || fail "the listing shows the sources in the deep folder"
run "$TQ_TESTBIN/coddump" app.cod
check_contains "$out" "FileName=main.c" "the COD file's name of main.c in the deep folder"

# A source name the host cannot open (more than 4095 characters, here made
# of "./" steps): refused naming it whole and why, and the earlier object
# goes, as after the compiler's other failures.
long=$(printf './%.0s' $(seq 1 2100))limit.c
run "$TQCC" -q "$long"
check_rc 1 "a source name of ${#long} characters"
check_out "Error: file name too long '$long': a file name has at most 4095 characters" \
  "a source name of ${#long} characters: the message"
check_no_file limit.o "a source name too long: the earlier object goes"

finish
