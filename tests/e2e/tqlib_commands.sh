#!/usr/bin/env bash
# tqlib: create, list, delete, replace and extract on real libraries of
# objects built by the COFF library; switches, help and usage errors.
source "$(dirname "$0")/lib.sh"
tqlib="$TQ_BIN/tqlib"
gen="$TQ_TESTBIN/coffgen"

banner=$'TQLIB 2.60, Librarian\ntq 8-bit toolchain. Provided as is, without warranty.\n'
date="Tue May 14 10:30:00 2002"

# obj <file> <bytes of code> [external definitions...]: an object with one
# code section; time stamp from SOURCE_DATE_EPOCH.
obj() {
  local file=$1 code=$2
  shift 2
  mkdir -p "$(dirname "$file")"
  {
    echo "processor 0x452a"
    echo "section .code code"
    echo "data $code"
    echo "symbol .file section=debug class=C_FILE"
    echo "aux file name=$(basename "$file" .o).c"
    for sym in "$@"; do echo "symbol $sym section=.code class=C_EXT"; done
    echo "symbol unresolved_reference class=C_EXT"
  } > "$file.desc"
  "$gen" "$file.desc" "$file" || fail "coffgen $file"
}

size() { stat -c %s "$1"; }

# member_line <name> <object file>: the list line of a member.
member_line() {
  printf "Member: %-25s  Size: %-6d Date: %s \n" "'$1'" "$(size "$2")" "$date"
}

# name_field <library> <offset>: the 256-byte name field of the header there.
name_field() { dd if="$1" bs=1 skip="$2" count=256 2>/dev/null; }

obj a.o 0102 main
obj b.o 03040506 helper
obj c.o 0708 extra
obj new/b.o 0a0b0c0d0e0f helper
obj n.o 00
obj a2.o 0909 main
obj a.b.o 0c0c dotted_name

# --- create, then list: both members in the exact format ---
run "$tqlib" /c lib.lib a.o b.o
check_rc 0 "create"
check_out "${banner}
Errors    : 0" "create: output"
check_file lib.lib "create"
[ "$(head -c 8 lib.lib)" == '!<arch>' ] && [ "$(head -c 8 lib.lib | od -An -c | tr -s ' ')" == ' ! < a r c h > \n' ] ||
  fail "create: signature"
[ "$(size lib.lib)" -eq $((8 + 280 + $(size a.o) + 280 + $(size b.o))) ] || fail "create: library size"
cmp -s <(tail -c +289 lib.lib | head -c "$(size a.o)") a.o || fail "create: first image is the object"
cmp -s <(tail -c "$(size b.o)" lib.lib) b.o || fail "create: second image is the object"
[ "$(name_field lib.lib 8)" == "a/$(printf '%254s' '')" ] || fail "create: name field of a"
# The date and size fields and the terminator of the first header.
hdr=$(dd if=lib.lib bs=1 skip=264 count=24 2>/dev/null | od -An -c -w24 | tr -s ' ')
check_contains "$hdr" "1 0 2 1 3 7 2 2 0 0 l \0 $(size a.o | sed 's/./& /g')l \0" "create: date and size fields"
check_contains "$hdr" '` \n' "create: header terminator"

run "$tqlib" /t lib.lib
check_rc 0 "list"
check_out "${banner}
$(member_line a a.o)
$(member_line b b.o)
Errors    : 0" "list: output"
cp lib.lib lib.orig

# The letters count in either case and '-' works as '/'.
for sw in /C -c -C; do
  run "$tqlib" "$sw" sw.lib a.o b.o
  check_rc 0 "create with $sw"
  cmp -s sw.lib lib.orig || fail "create with $sw: same library"
done
for sw in /T -t -T; do
  run "$tqlib" "$sw" lib.lib ignored.o
  check_rc 0 "list with $sw (member arguments ignored)"
  check_contains "$out" "$(member_line b b.o)" "list with $sw"
done

# --- a library without members is the signature alone ---
run "$tqlib" /c empty.lib
check_rc 0 "create empty"
[ "$(size empty.lib)" -eq 8 ] && [ "$(head -c 7 empty.lib)" == '!<arch>' ] || fail "empty library: 8 bytes"
run "$tqlib" /t empty.lib
check_rc 0 "list empty"
check_out "${banner}
Errors    : 0" "list empty: output"

# --- create replaces an existing library ---
run "$tqlib" /c sw.lib c.o
check_rc 0 "create over an existing library"
[ "$(size sw.lib)" -eq $((8 + 280 + $(size c.o))) ] || fail "create over: only the new member"

# --- delete ---
for arg in a.o dir/a.o /abs/dir/a.o; do
  cp lib.orig del.lib
  run "$tqlib" /d del.lib "$arg"
  check_rc 0 "delete $arg"
  run "$tqlib" /t del.lib
  check_out "${banner}
$(member_line b b.o)
Errors    : 0" "delete $arg: list"
done
cp lib.orig del.lib
run "$tqlib" /d del.lib z.o a.o
check_rc 1 "delete a missing member"
check_out "${banner}
Error - 'z.o' is not a member of library 'del.lib'.
Errors    : 1" "delete a missing member: output"
cmp -s del.lib lib.orig || fail "delete a missing member: library unchanged, a kept"
run "$tqlib" /d del.lib A.o
check_rc 1 "delete: names compare with case"
cmp -s del.lib lib.orig || fail "delete A.o: library unchanged"

# Delete and replace without members rewrite the same library.
for sw in /d /r; do
  cp lib.orig same.lib
  run "$tqlib" "$sw" same.lib
  check_rc 0 "$sw without members"
  cmp -s same.lib lib.orig || fail "$sw without members: same bytes"
done

# --- replace: in place, or appended ---
cp lib.orig rep.lib
run "$tqlib" /r rep.lib new/b.o c.o
check_rc 0 "replace"
run "$tqlib" /t rep.lib
check_out "${banner}
$(member_line a a.o)
$(member_line b new/b.o)
$(member_line c c.o)
Errors    : 0" "replace: b in place, c appended"
cmp -s <(tail -c +$((8 + 280 + $(size a.o) + 280 + 1)) rep.lib | head -c "$(size new/b.o)") new/b.o ||
  fail "replace: the new image of b"

run "$tqlib" /r none.lib a.o
check_rc 1 "replace never creates a library"
check_out "${banner}
Error - Could not open library file 'none.lib' for reading.
Errors    : 1" "replace on a missing library: output"
check_no_file none.lib "replace on a missing library"

# --- extract ---
mkdir x1 x2 x3
cd x1
run "$tqlib" /x ../lib.lib
check_rc 0 "extract all"
check_out "${banner}
Extracting member 'a'.
Extracting member 'b'.
Errors    : 0" "extract all: output"
cd ..
cmp -s x1/a a.o || fail "extract all: a is the object"
cmp -s x1/b b.o || fail "extract all: b is the object"
cd x2
run "$tqlib" /x ../lib.lib b.o
check_rc 0 "extract b"
cd ..
[ "$(ls x2)" == "b" ] || fail "extract b: only b written ($(ls x2))"
cmp -s x2/b b.o || fail "extract b: b is the object"
cd x3
run "$tqlib" /x ../lib.lib z.o b.o y.o
check_rc 1 "extract missing members"
check_out "${banner}
Error - 'z.o' is not a member of library '../lib.lib'.
Error - 'y.o' is not a member of library '../lib.lib'.
Errors    : 2" "extract missing members: output"
cd ..
[ -z "$(ls x3)" ] || fail "extract missing members: nothing written ($(ls x3))"
cmp -s lib.lib lib.orig || fail "list and extract leave the library as it was"

# --- duplicate definitions ---
run "$tqlib" /c dup.lib a.o a2.o
check_rc 1 "create with a duplicate definition"
check_out "${banner}
Error - Symbol 'main' has multiple external definitions. Library 'dup.lib', members 'a' and 'a2'.
Errors    : 1" "create with a duplicate definition: output"
check_no_file dup.lib "create with a duplicate definition"
cp lib.orig rep2.lib
run "$tqlib" /r rep2.lib a2.o
check_rc 1 "replace adding a duplicate definition"
cmp -s rep2.lib lib.orig || fail "replace adding a duplicate: library unchanged"

# A library that holds duplicates (joined by hand) still lists, but the run
# fails: an error was reported. A failed run writes nothing: no extracted
# member, no rewritten library.
"$tqlib" /q /c part1.lib a.o
"$tqlib" /q /c part2.lib a2.o
{ cat part1.lib; tail -c +9 part2.lib; } > joined.lib
run "$tqlib" /t joined.lib
check_rc 1 "list a library with duplicates"
check_out "${banner}
Error - Symbol 'main' has multiple external definitions. Library 'joined.lib', members 'a' and 'a2'.
$(member_line a a.o)
$(member_line a2 a2.o)
Errors    : 1" "list a library with duplicates: output"
mkdir x4
cd x4
run "$tqlib" /x ../joined.lib a2.o
check_rc 1 "extract from a library with duplicates"
cd ..
check_no_file x4/a2 "extract from a library with duplicates"
cp joined.lib joined.orig
for cmd in "/d joined.lib a2.o" "/d joined.lib" "/r joined.lib a.o"; do
  run "$tqlib" $cmd
  check_rc 1 "$cmd on a library with duplicates (the read reported them)"
  cmp -s joined.lib joined.orig || fail "$cmd on a library with duplicates: library unchanged"
done

# --- member names ---
# Two objects of one base name would make two members of one name.
cp lib.orig col.lib
cp n.o new/n.o
for args in "n.o n.o" "n.o new/n.o" "n.o new/../n.o"; do
  run "$tqlib" /c col.lib $args
  check_rc 1 "create $args"
  check_out "${banner}
Error - Library file 'col.lib' cannot hold two members named 'n'.
Errors    : 1" "create $args: output"
  cmp -s col.lib lib.orig || fail "create $args: existing library unchanged"
done
cp lib.orig col.lib
run "$tqlib" /r col.lib n.o new/n.o
check_rc 0 "replace n.o, then n.o again from elsewhere"
[ "$(grep -c "'n'" <("$tqlib" /t col.lib))" -eq 1 ] || fail "replace twice: one member n"
# A name with a dot is stored and kept as it is, however often the library
# is written.
run "$tqlib" /c dot.lib a.b.o a.o
check_rc 0 "create with a dotted member name"
for round in 1 2; do
  run "$tqlib" /d dot.lib
  check_rc 0 "rewrite by delete $round"
  run "$tqlib" /r dot.lib b.o
  check_rc 0 "rewrite $round"
done
run "$tqlib" /t dot.lib
check_out "${banner}
$(member_line a.b a.b.o)
$(member_line a a.o)
$(member_line b b.o)
Errors    : 0" "dotted member name survives rewrites"
run "$tqlib" /d dot.lib a.b.o
check_rc 0 "delete the dotted member by its object name"
run "$tqlib" /t dot.lib
check_contains "$out" "'a'" "delete the dotted member: a stays"
case "$out" in *"'a.b'"*) fail "delete the dotted member: still listed" ;; esac

# --- absolute paths are file names, not switches ---
mkdir -p abs
run "$tqlib" /c "$PWD/abs/lib.lib" "$PWD/a.o" "$PWD/new/b.o"
check_rc 0 "create with absolute paths"
run "$tqlib" /t "$PWD/abs/lib.lib"
check_out "${banner}
$(member_line a a.o)
$(member_line b new/b.o)
Errors    : 0" "list with an absolute path"
run "$tqlib" /q /d "$PWD/abs/lib.lib" "$PWD/a.o"
check_rc 0 "delete with absolute paths"

# --- quiet ---
run "$tqlib" /q /t lib.lib
check_rc 0 "quiet list"
check_out "" "quiet list: no text"
run "$tqlib" -Q /x lib.lib zz.o
check_rc 1 "quiet failure"
check_out "" "quiet failure: no text"
run "$tqlib" /t lib.lib /q
check_rc 1 "/q after the command is a member argument"
check_out "" "/q after the command: quiet all the same"
run "$tqlib" /q
check_rc 1 "only /q"
check_out "" "only /q: no text"
run "$tqlib" -q -Q /q /c quiet.lib a.o
check_rc 0 "several quiet switches"
check_file quiet.lib "several quiet switches"

# --- help ---
help="Syntax:   tqlib [/q] /{ctdrxh} LIBRARY [MEMBER...]  
  /q      : quiet mode                       
  /c      : create library LIBRARY           
  /t      : list library LIBRARY             
  /d      : delete MEMBER from LIBRARY       
  /r      : add or replace MEMBER in LIBRARY 
  /x      : extract MEMBER from LIBRARY      
  /h, /?  : show this help screen            "
for args in "" "/h" "-h" "/H" "/?" "-?" "foo" "lib.lib" "/z lib.lib" "/t.lib" "-c.lib a.o" "$PWD/abs/lib.lib" \
  "/h /c lib.lib a.o"; do
  run "$tqlib" $args
  check_rc 255 "help for '$args'"
  check_out "${banner}
${help}" "help for '$args': output"
done
run "$tqlib" /q /?
check_rc 255 "help in quiet mode"
check_out "${help}" "help in quiet mode: no banner"

# --- usage errors: a bad argument is named ---
while IFS='|' read -r args message; do
  run "$tqlib" $args
  check_rc 1 "usage: $args"
  check_out "${banner}
Error - ${message}
Errors    : 1" "usage: $args: output"
done <<'CASES'
/c|library filename is required
/t lib.a|library filename is required, not 'lib.a'
/c .lib|library filename is required, not '.lib' (a file name must begin with a letter or digit: A to Z, a to z, 0 to 9)
/c _l.lib a.o|library filename is required, not '_l.lib' (a file name must begin with a letter or digit: A to Z, a to z, 0 to 9)
/c ölçü.lib a.o|library filename is required, not 'ölçü.lib' (a file name must begin with a letter or digit: A to Z, a to z, 0 to 9)
/c lib.lib x.obj|invalid object filename 'x.obj'
/c lib.lib a.o .o|invalid object filename '.o' (a file name must begin with a letter or digit: A to Z, a to z, 0 to 9)
/c lib.lib a.o sub/_b.O|invalid object filename 'sub/_b.O' (a file name must begin with a letter or digit: A to Z, a to z, 0 to 9)
/r lib.lib a.o notes.txt|invalid object filename 'notes.txt'
/x lib.lib /t|invalid object filename '/t'
/t /c lib.lib|library filename is required, not '/c'
CASES
# An empty argument is named too.
run "$tqlib" /d lib.lib ''
check_rc 1 "usage: an empty member argument"
check_out "${banner}
Error - invalid object filename ''
Errors    : 1" "usage: an empty member argument: output"
check_no_file x.obj "usage errors write nothing"

finish
