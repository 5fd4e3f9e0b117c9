#!/usr/bin/env bash
# Every program on an output name no file can be written under (empty, a
# folder, in a folder that does not exist, under a file taken for a folder,
# longer than the host takes): one error naming the output and why, exit
# status 1, no new file and no temporary left, the work not done; a name as
# long as the host takes is written. tqcc's own cases are in
# e2e/tqcc_driver.sh.
. "$(dirname "$0")/lib.sh"
export PATH=/usr/bin:/bin

mkdir project && cd project || exit 1
cp "$TQ_SOURCE"/examples/dalvo/* .
for c in main helper unused; do "$TQ_BIN/tqcc" -q $c.c || fail "compile $c.c"; done
"$TQ_TESTBIN/coffgen" sfr.desc sfr.o || fail "coffgen sfr.o"
"$TQ_BIN/tqlib" /q /c libhelp.lib helper.o unused.o || fail "tqlib /c libhelp.lib"
"$TQ_BIN/_tqlink" /q /l . /o app.cof app.lkr main.o sfr.o libhelp.lib || fail "_tqlink app.cof"
rm -f ./*.c ./*.desc
cd ..

link=(/l . app.lkr main.o sfr.o libhelp.lib)
# Each case: the folders made first (besides "afile", a file), the program and
# its arguments (an empty argument written ''), and the message.
while IFS='|' read -r folders command message; do
  rm -rf case && cp -r project case && cd case || exit 1
  echo "a file" > afile
  for f in $folders; do mkdir "$f"; done
  before=$(ls -A | sort)
  eval "run \"\$TQ_BIN\"/$command"
  check_rc 1 "$command"
  check_contains "$out" "Error - $message" "$command"
  check_contains "$out" "Errors    : 1" "$command: one error"
  case "$out" in *nternal*) fail "$command: an internal error: $out" ;; esac
  [ "$(ls -A | sort)" == "$before" ] || fail "$command: files written: $(ls -A | tr '\n' ' ')"
  [ -z "$(find . -name '*.tmp*')" ] || fail "$command: left $(find . -name '*.tmp*')"
  cd ..
done <<'CASES'
|tqlib /c '' main.o|library filename is required, not ''
x.lib|tqlib /c x.lib main.o|Could not open library file 'x.lib' for writing. It is a folder.
|tqlib /c nodir/x.lib main.o|Could not open library file 'nodir/x.lib' for writing. Folder 'nodir' does not exist.
|tqlib /c afile/x.lib main.o|Could not open library file 'afile/x.lib' for writing. 'afile' is not a folder.
|tqlib /r afile/libhelp.lib main.o|Could not open library file 'afile/libhelp.lib' for reading.
helper|tqlib /x libhelp.lib|Could not open Coff file 'helper' for writing. It is a folder.
|_tqlink /o '' ${link[@]}|-o switch requires <filename>
|_tqlink /m '' ${link[@]}|-m switch requires <filename>
out.cof|_tqlink /o out.cof ${link[@]}|Could not open Coff file 'out.cof' for writing. It is a folder.
|_tqlink /o nodir/out.cof ${link[@]}|Could not open Coff file 'nodir/out.cof' for writing. Folder 'nodir' does not exist.
|_tqlink /o afile/out.cof ${link[@]}|Could not open Coff file 'afile/out.cof' for writing. 'afile' is not a folder.
out.map|_tqlink /o out.cof /m out.map ${link[@]}|Could not open map file 'out.map' for writing. It is a folder.
|_tqlink /o out.cof /m nodir/out.map ${link[@]}|Could not open map file 'nodir/out.map' for writing. Folder 'nodir' does not exist.
|tqlink /o '' ${link[@]}|-o switch requires <filename>
out.cof|tqlink /o out.cof ${link[@]}|Could not open Coff file 'out.cof' for writing. It is a folder.
|tqlink /o out.cof /m nodir/out.map ${link[@]}|Could not open map file 'nodir/out.map' for writing. Folder 'nodir' does not exist.
app.hex|tq2hex app.cof|Could not open hex file 'app.hex' for writing. It is a folder.
app.hxh|tq2hex /a INHX8S app.cof|Could not open hex file 'app.hxh' for writing. It is a folder.
app.cod|tq2cod app.cof|Could not open Cod file 'app.cod' for writing. It is a folder.
app.lst|tq2cod app.cof|Could not open list file 'app.lst' for writing. It is a folder.
CASES

# tqlink runs the converters only after the link: one that cannot write ends
# the chain with its error and status 1, after the link wrote the executable.
rm -rf case && cp -r project case && cd case || exit 1
mkdir out.hex
run "$TQ_BIN/tqlink" /o out.cof "${link[@]}"
check_rc 1 "tqlink, the HEX file a folder"
check_contains "$out" "Error - Could not open hex file 'out.hex' for writing. It is a folder." "tqlink, the HEX file a folder"
check_file out.cod "tqlink, the HEX file a folder: the COD file"
cd ..

# --- Names as long as the host takes (255 bytes) are written: the
# executable and what the converters make of it, a library member; a longer
# one is refused with the host's reason, before any work ---
rm -rf case && cp -r project case && cd case || exit 1
letters() { printf "$1%.0s" $(seq "$2"); }
for n in 246 255; do
  name=$(letters a $((n - 4))).cof
  run "$TQ_BIN/tqlink" /q /o "$name" "${link[@]}"
  check_rc 0 "tqlink /o, a name of $n characters"
  for f in "$name" "${name%.cof}.hex" "${name%.cof}.lst" "${name%.cof}.cod"; do
    check_file "$f" "tqlink /o, a name of $n characters: ${#f} characters"
  done
  object=$(letters o $((n - 2))).o
  cp helper.o "$object"
  run "$TQ_BIN/tqlib" /q /c long.lib "$object"
  check_rc 0 "tqlib /c, an object of $n characters"
  mkdir x && cd x || exit 1
  run "$TQ_BIN/tqlib" /q /x ../long.lib
  check_rc 0 "tqlib /x, a member of $((n - 2)) characters"
  check_file "${object%.o}" "tqlib /x, a member of $((n - 2)) characters"
  cd .. && rm -rf x long.lib "$object"
done
before=$(ls -A | sort)
name=$(letters b 252).cof
run "$TQ_BIN/_tqlink" /o "$name" "${link[@]}"
check_rc 1 "_tqlink /o, a name of 256 characters"
check_contains "$out" "Error - Could not open Coff file '$name' for writing. File name too long." \
  "_tqlink /o, a name of 256 characters"
[ "$(ls -A | sort)" == "$before" ] || fail "_tqlink /o, a name of 256 characters: files written"
# An executable of 255 characters whose base name leaves no room for the
# extensions of the HEX file, the COD file and the listing.
exe=$(letters c 253).x
cp app.cof "$exe"
before=$(ls -A | sort)
run "$TQ_BIN/tq2hex" "$exe"
check_rc 1 "tq2hex, a HEX file of 257 characters"
check_contains "$out" "Error - Could not open hex file '${exe%.x}.hex' for writing. File name too long." \
  "tq2hex, a HEX file of 257 characters"
run "$TQ_BIN/tq2cod" "$exe"
check_rc 1 "tq2cod, a COD file of 257 characters"
check_contains "$out" "Error - Could not open Cod file '${exe%.x}.cod' for writing. File name too long." \
  "tq2cod, a COD file of 257 characters"
run "$TQ_BIN/tq2cod" /d "$exe"
check_rc 1 "tq2cod /d, a COD file of 257 characters"
[ "$(ls -A | sort)" == "$before" ] || fail "names too long: files written: $(ls -A | tr '\n' ' ')"
[ -z "$(find . -name '*.tmp*')" ] || fail "names too long: left $(find . -name '*.tmp*')"
cd ..

finish
