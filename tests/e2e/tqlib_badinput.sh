#!/usr/bin/env bash
# tqlib on bad input: files that are no library, damaged libraries, missing
# files, objects that are no COFF, outputs that cannot be written, library
# names that lead to no file, and member names that must not become file
# names. Each gives its message and status,
# and no file is changed.
source "$(dirname "$0")/lib.sh"
tqlib="$TQ_BIN/tqlib"
gen="$TQ_TESTBIN/coffgen"

banner=$'TQLIB 2.60, Librarian\ntq 8-bit toolchain. Provided as is, without warranty.\n'

obj() {
  local file=$1 code=$2
  shift 2
  {
    echo "processor 0x452a"
    echo "section .code code"
    echo "data $code"
    for sym in "$@"; do echo "symbol $sym section=.code class=C_EXT"; done
  } > "$file.desc"
  "$gen" "$file.desc" "$file" || fail "coffgen $file"
}

# expect_error <rc> <messages> <what> <command...>: the run ends with rc and
# prints the banner, the messages and the totals.
expect_error() {
  local status=$1 messages=$2 what=$3
  shift 3
  run "$@"
  check_rc "$status" "$what"
  local count
  count=$(printf '%s\n' "$messages" | grep -c '^Error - ')
  check_out "${banner}
${messages}
Errors    : ${count}" "$what: output"
}

# patch_name <library> <offset> <text>: overwrites the start of a header's
# name field.
patch_name() { printf '%s' "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc 2>/dev/null; }

obj a.o 0102 main
obj b.o 03040506 helper
obj n.o 00
"$tqlib" /q /c lib.lib a.o b.o || fail "fixture library"
cp lib.lib lib.orig

# --- files that are not (whole) libraries; every command refuses them ---
printf 'this is a text file, not a library\n' > text.lib
printf '!<a' > short.lib
cp a.o object.lib
head -c $(($(stat -c %s lib.lib) - 10)) lib.lib > trunc.lib
head -c 100 lib.lib > cuthead.lib
{ cat lib.lib; printf 'x'; } > stray1.lib
{ cat lib.lib; head -c 279 /dev/zero; } > stray279.lib
{ cat lib.lib; head -c 280 /dev/zero; } > stray280.lib
{ cat lib.lib; tail -c +9 lib.lib | head -c 300; } > tail300.lib
while IFS='|' read -r file messages; do
  messages=${messages//\\n/$'\n'}
  cp "$file" "$file.orig"
  for cmd in /t /d /r /x; do
    members=
    [ "$cmd" == /r ] && members=n.o
    dir=out_${cmd#/}
    mkdir -p "$dir"
    cd "$dir"
    expect_error 1 "$messages" "$cmd $file" "$tqlib" "$cmd" "../$file" $members
    cd ..
    cmp -s "$file" "$file.orig" || fail "$cmd $file: file changed"
    [ -z "$(ls -A "$dir")" ] || fail "$cmd $file: wrote $(ls -A "$dir")"
  done
done <<'CASES'
text.lib|Error - File '../text.lib' is not a valid library file.
short.lib|Error - Could not read archive magic string in library file '../short.lib'.
object.lib|Error - File '../object.lib' is not a valid library file.
trunc.lib|Error - Coff file '../trunc.lib(b)' could not read string table length.\nError - Could not build member 'b' in library file '../trunc.lib'. \nError - File '../trunc.lib' is not a valid library file.
cuthead.lib|Error - File '../cuthead.lib' is not a valid library file.
stray1.lib|Error - File '../stray1.lib' is not a valid library file.
stray279.lib|Error - File '../stray279.lib' is not a valid library file.
stray280.lib|Error - Library file '../stray280.lib' has a missing member object file.\nError - File '../stray280.lib' is not a valid library file.
tail300.lib|Error - Coff file '../tail300.lib(a)' could not read optional file header.\nError - Could not build member 'a' in library file '../tail300.lib'. \nError - File '../tail300.lib' is not a valid library file.
CASES

# --- a missing library: every command but create fails, nothing appears ---
for cmd in /t /d /r /x; do
  expect_error 1 "Error - Could not open library file 'none.lib' for reading." "$cmd none.lib" \
    "$tqlib" "$cmd" none.lib
  check_no_file none.lib "$cmd none.lib"
done

# --- objects that cannot be read: create and replace write nothing ---
printf 'not a COFF object, just some words of text\n' > junk.o
printf 'tiny' > tiny.o
cp a.o cut.o && truncate -s 30 cut.o
while IFS='|' read -r object message; do
  expect_error 1 "$message" "create from $object" "$tqlib" /c new.lib a.o "$object"
  check_no_file new.lib "create from $object"
  expect_error 1 "$message" "create over a library from $object" "$tqlib" /c lib.lib "$object" b.o
  expect_error 1 "$message" "replace from $object" "$tqlib" /r lib.lib a.o "$object"
  cmp -s lib.lib lib.orig || fail "$object: library changed"
done <<'CASES'
junk.o|Error - Coff file 'junk.o' does not appear to be a valid COFF file.
tiny.o|Error - Coff file 'tiny.o' could not read file header.
cut.o|Error - Coff file 'cut.o' could not read optional file header.
nope.o|Error - Could not open Coff file 'nope.o' for reading.
CASES

# --- outputs that cannot be written ---
mkdir dir.lib
expect_error 1 "Error - Could not open library file 'dir.lib' for writing. It is a folder." "create onto a directory" \
  "$tqlib" /c dir.lib a.o
expect_error 1 "Error - Could not open library file 'no/such/dir/x.lib' for writing. Folder 'no/such/dir' does not exist." "create in a missing directory" \
  "$tqlib" /c no/such/dir/x.lib a.o

# --- library names that lead to no file: a folder, a pipe, a device, a link
# to one. Every command refuses them at once (a pipe's writer is never
# waited for), writes nothing, and the names stay as they were ---
mkfifo pipe.lib
ln -s /dev/null null.lib
ln -s pipe.lib topipe.lib
mkdir folder.lib
mkdir nf
while IFS='|' read -r name reason; do
  for cmd in /c /t /d /r /x; do
    way=reading
    [ "$cmd" == /c ] && way=writing
    cd nf
    expect_error 1 "Error - Could not open library file '../$name' for $way.$reason" "$cmd $name" \
      timeout "$TQ_HANG_LIMIT" "$tqlib" "$cmd" "../$name" ../n.o
    cd ..
    [ -z "$(ls -A nf)" ] || fail "$cmd $name: wrote $(ls -A nf)"
  done
done <<'CASES'
pipe.lib| It is not a regular file.
null.lib| It is not a regular file.
topipe.lib| It is not a regular file.
folder.lib| It is a folder.
CASES
[ -p pipe.lib ] && [ "$(readlink null.lib)" == /dev/null ] && [ "$(readlink topipe.lib)" == pipe.lib ] &&
  [ -z "$(ls -A folder.lib)" ] || fail "library names that lead to no file: a name changed"
# A link into /proc/self/fd leads where the run's own descriptor leads: onto
# a device or a pipe it is refused as such. Onto a descriptor the run has
# not open it leads nowhere, until the run opens one (the folder it locks
# while there is no library) and then to that: a create gives up after a
# bounded number of tries instead of trying forever, and a read finds
# nothing.
# on_fd3 <file> <command...>: the command with its descriptor 3 open on the
# file (for reading and writing, so that a pipe opens at once), or closed
# for '-'.
on_fd3() {
  local file=$1
  shift
  if [ "$file" == - ]; then "$@" 3<&-; else "$@" 3<>"$file"; fi
}
ln -s /proc/self/fd/3 self.lib
while IFS='|' read -r fd3 cmd message; do
  expect_error 1 "Error - Could not open library file 'self.lib' for $message" "$cmd self.lib, descriptor 3 on $fd3" \
    on_fd3 "$fd3" timeout "$TQ_HANG_LIMIT" "$tqlib" "$cmd" self.lib n.o
done <<'CASES'
/dev/null|/c|writing. It is not a regular file.
/dev/null|/t|reading. It is not a regular file.
pipe.lib|/c|writing. It is not a regular file.
pipe.lib|/r|reading. It is not a regular file.
-|/c|writing. It changed each time the run took hold of it.
-|/d|reading.
-|/t|reading.
CASES
[ "$(readlink self.lib)" == /proc/self/fd/3 ] || fail "a link into /proc/self/fd: the link changed"
if [ -w /dev/full ]; then
  ln -s /dev/full full.lib
  expect_error 1 "Error - Could not open library file 'full.lib' for writing. It is not a regular file." \
    "create onto a full device" "$tqlib" /c full.lib a.o
fi
says docs/messages.md "\`Error - Could not open library file 'n.lib' for reading. It is not a regular file.\`"
says docs/messages.md "\`Error - Could not open library file 'n.lib' for writing. It changed each time the run took hold of it.\`"
# A member that cannot be written under its name stops the extraction before
# any member is written.
mkdir -p xa/a
cd xa
expect_error 1 "Error - Could not open Coff file 'a' for writing. It is a folder." "extract onto a directory" \
  "$tqlib" /x ../lib.lib
check_no_file b "extract stops at the first failure"
cd ..

# --- stored member names ---
# The name field is outside input. A name that no object file gives (empty,
# blank, "." or "..", a '/', a field without its '/') is a damaged
# header: every command reports it, naming the library and the member, and
# fails; a list still shows the members; nothing is written. A valid name
# that is no plain file name here is refused by an extraction only, and
# nothing is extracted at all.
"$tqlib" /q /c safe.lib n.o a.o || fail "fixture safe.lib"
second=$((8 + 280 + $(stat -c %s n.o)))
while IFS='|' read -r name shown; do
  [ "$name" == FULL ] && name=$(printf 'z%.0s' {1..256}) && shown=$name
  cp safe.lib evil.lib
  patch_name evil.lib "$second" "$name"
  cp evil.lib evil.orig
  damage="Error - Library file '../evil.lib' is damaged: the name of member 2, '$shown', is no valid file name."
  mkdir -p xe
  cd xe
  for cmd in "/x ../evil.lib" "/x ../evil.lib n.o" "/d ../evil.lib n.o" "/r ../evil.lib ../n.o"; do
    expect_error 1 "$damage" "$cmd, member 2 named '$shown'" "$tqlib" $cmd
  done
  run "$tqlib" /t ../evil.lib
  check_rc 1 "list, member 2 named '$shown'"
  check_contains "$out" "$damage
Member: 'n'" "list, member 2 named '$shown': the damage, then the members"
  check_contains "$out" "Member: '$shown'" "list, member 2 named '$shown': the member"
  cd ..
  [ -z "$(ls -A xe)" ] || fail "member 2 named '$shown': wrote $(ls -A xe)"
  cmp -s evil.lib evil.orig || fail "member 2 named '$shown': the library changed"
done <<'CASES'
../|..
./|.
/|
   /|   
..\evil/|..\evil
FULL|
CASES
# A backslash is part of a name on this host: a member stored as 'sub\x' is
# extracted into the current folder under that name.
cp safe.lib evil.lib
patch_name evil.lib "$second" 'sub\x/'
mkdir -p xb
cd xb
run "$tqlib" /x ../evil.lib
check_rc 0 "extract member named 'sub\x'"
cd ..
[ "$(ls -A xb | sort | tr '\n' ' ')" == "n sub\x " ] || fail "extract member named 'sub\x': wrote $(ls -A xb)"
cmp -s 'xb/sub\x' a.o || fail "extract member named 'sub\x': its bytes"
cp safe.lib evil.lib
patch_name evil.lib "$second" "x..y/"
mkdir -p xe
cd xe
expect_error 1 "Error - Member 'x..y' of library '../evil.lib' has no plain file name and cannot be extracted." \
  "extract member named 'x..y'" "$tqlib" /x ../evil.lib
cd ..
[ -z "$(ls -A xe)" ] || fail "extract member named 'x..y': wrote $(ls -A xe)"
run "$tqlib" /t evil.lib
check_rc 0 "list member named 'x..y'"
check_contains "$out" "Member: 'x..y'" "list member named 'x..y'"
# Only the members asked for are checked.
mkdir -p xn
cd xn
run "$tqlib" /x ../evil.lib n.o
check_rc 0 "extract a plain member of a library with a name that is no plain file name"
cd ..
cmp -s xn/n n.o || fail "extract a plain member: n written"

# Two members of one name would overwrite each other.
"$tqlib" /q /c one.lib n.o
{ cat one.lib; tail -c +9 one.lib; } > twice.lib
mkdir -p xt
cd xt
expect_error 1 "Error - Library '../twice.lib' holds more than one member named 'n'; they cannot be extracted." \
  "extract two members of one name" "$tqlib" /x ../twice.lib
[ -z "$(ls -A)" ] || fail "extract two members of one name: wrote $(ls -A)"
run "$tqlib" /x ../twice.lib n.o n.o
check_rc 0 "extract the first of two members of one name"
cmp -s n ../n.o || fail "extract the first of two: n written"
cd ..
# Two members that would be one file, through a symbolic or a hard link, are
# refused by what the files are, before anything is written.
"$tqlib" /q /c ab.lib a.o b.o || fail "fixture ab.lib"
mkdir -p xl
cd xl
echo old > a
for link in "ln -s" "ln"; do
  rm -f b
  $link a b
  expect_error 1 "Error - Coff file 'a' and Coff file 'b' name the same file." \
    "extract two members onto one file ($link)" "$tqlib" /x ../ab.lib
  [ "$(cat a)" == old ] || fail "extract two members onto one file ($link): a was written"
done
[ "$(ls -A | tr '\n' ' ')" == "a b " ] || fail "extract two members onto one file: left $(ls -A)"
cd ..
says docs/messages.md "\`Error - Coff file 'a' and Coff file 'b' name the same file.\`"
# A member stored under the library's own name would replace the library.
mkdir -p xs
cp n.o xs/self.lib.o
cd xs
"$tqlib" /q /c self.lib self.lib.o || fail "fixture self.lib"
cp self.lib self.orig
expect_error 1 "Error - Member 'self.lib' of library 'self.lib' would replace the library itself and cannot be extracted." \
  "extract a member named like the library" "$tqlib" /x self.lib
cmp -s self.lib self.orig || fail "extract a member named like the library: the library changed"
cd ..
# Rewriting such a library is refused rather than kept as it is.
cp twice.lib twice.orig
expect_error 1 "Error - Library file 'twice.lib' cannot hold two members named 'n'." "rewrite two members of one name" \
  "$tqlib" /d twice.lib
cmp -s twice.lib twice.orig || fail "rewrite two members of one name: library changed"
run "$tqlib" /d twice.lib n.o
check_rc 0 "delete one of two members of one name"

# An object whose member name no extraction could write back is refused by
# /c and /r, before anything is written.
cp n.o 'x..y.o'
cp one.lib one.orig
expect_error 1 "Error - Object file 'x..y.o' would be member 'x..y', which has no plain file name and could not be extracted." \
  "create with a member name /x could not write" "$tqlib" /c dots.lib 'x..y.o'
check_no_file dots.lib "create with a member name /x could not write: no library"
expect_error 1 "Error - Object file 'x..y.o' would be member 'x..y', which has no plain file name and could not be extracted." \
  "add a member name /x could not write" "$tqlib" /r one.lib 'x..y.o'
cmp -s one.lib one.orig || fail "add a member name /x could not write: library changed"

finish
