#!/usr/bin/env bash
# File names as this host has them: only '/' separates folders, a backslash
# is part of a name. Every output named after an input lands beside the
# input's name as written, never under the part behind a backslash, where it
# would replace an unrelated file: the compiler's object and error file, the
# library's members, the executable's COD file, listing and HEX file.
. "$(dirname "$0")/lib.sh"
export PATH=/usr/bin:/bin
TQCC="$TQ_BIN/tqcc"

cp "$TQ_SOURCE"/examples/dalvo/* .
mv main.c 'my\main.c'
# Unrelated files of the names the part behind a backslash would give.
for f in main.o slash.o rr.err used.o 1.cod 1.hex 1.lst help.lib; do echo "keep $f" > "$f"; done

printf 'int x = 1;\n' > 'back\slash.c'
run "$TQCC" -q 'back\slash.c'
check_rc 0 "tqcc 'back\\slash.c'"
check_file 'back\slash.o' "tqcc 'back\\slash.c': the object"
printf 'int x\n' > 'e\rr.c'
run "$TQCC" -q 'e\rr.c'
check_rc 1 "tqcc 'e\\rr.c'"
check_file 'e\rr.err' "tqcc 'e\\rr.c': the error file"
check_contains "$out" 'e\rr.c:2:Error' "tqcc 'e\\rr.c': the diagnostic names the source"

# An include folder whose name holds a backslash.
mkdir 'inc\dir'
echo '#define VALUE 3' > 'inc\dir/value.h'
printf '#include <value.h>\nint v = VALUE;\n' > inc.c
run "$TQCC" -q '-iinc\dir' inc.c
check_rc 0 "tqcc -i with a backslash"

for c in 'my\main' helper unused; do "$TQCC" -q "$c.c" || fail "compile $c.c"; done
check_file 'my\main.o' "tqcc 'my\\main.c'"
"$TQ_TESTBIN/coffgen" sfr.desc sfr.o || fail "coffgen sfr.o"

# A member keeps the backslash, and /x writes it back under that name.
cp unused.o 'un\used.o'
run "$TQ_BIN/tqlib" /c 'lib\help.lib' helper.o 'un\used.o'
check_rc 0 "tqlib /c 'lib\\help.lib'"
run "$TQ_BIN/tqlib" /t 'lib\help.lib'
check_contains "$out" "Member: 'un\\used'" "tqlib /t: the member's name"
mkdir x && cd x || exit 1
run "$TQ_BIN/tqlib" /x '../lib\help.lib' 'un\used.o'
check_rc 0 "tqlib /x"
check_file 'un\used' "tqlib /x: the member under its name"
cd .. || exit 1

run "$TQ_BIN/tqlink" /q /l . /m 'app\1.map' /o 'app\1.cof' app.lkr 'my\main.o' sfr.o 'lib\help.lib'
check_rc 0 "tqlink /o 'app\\1.cof'"
for f in 'app\1.cof' 'app\1.map' 'app\1.cod' 'app\1.lst' 'app\1.hex'; do check_file "$f" "tqlink: $f"; done
run "$TQ_TESTBIN/coddump" 'app\1.cod'
check_contains "$out" "Source=app\\1.cod" "the COD file's own name"
check_contains "$out" "FileName=$PWD/my\\main.c" "the COD file's name of the source"
grep -q "main(" 'app\1.lst' || fail "the listing shows 'my\\main.c'"
for f in main.o slash.o rr.err used.o 1.cod 1.hex 1.lst help.lib; do
  [ "$(cat "$f")" = "keep $f" ] || fail "$f was overwritten"
done

finish
