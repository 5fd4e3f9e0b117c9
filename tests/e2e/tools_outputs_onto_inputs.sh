#!/usr/bin/env bash
# No program writes an output onto one of its inputs through a symbolic or a
# hard link: the library onto an object it is made from, the map file or the
# executable onto a source an input object was compiled from, the HEX file,
# the COD file or the listing onto a source of the executable, the
# compiler's and the preprocessor's outputs onto a header. Each is refused
# naming both, and the input stays as it was; also when the library's name
# becomes such a link while tqlib waits for the library.
. "$(dirname "$0")/lib.sh"
export PATH=/usr/bin:/bin

cp "$TQ_SOURCE"/examples/dalvo/* .
for c in main helper unused; do "$TQ_BIN/tqcc" -q $c.c || fail "compile $c.c"; done
"$TQ_TESTBIN/coffgen" sfr.desc sfr.o || fail "coffgen sfr.o"
"$TQ_BIN/tqlib" /q /c libhelp.lib helper.o unused.o || fail "tqlib /c libhelp.lib"
link=(/l . app.lkr main.o sfr.o libhelp.lib)
"$TQ_BIN/_tqlink" /q /o app.cof "${link[@]}" || fail "_tqlink app.cof"
printf 'INCLUDE app.lkr\n' > top.lkr
for f in main.c helper.c main.o sfr.o libhelp.lib app.lkr; do cp "$f" "$f.orig"; done

# Each case: how the output is linked (s: symbolically, h: hard), the output,
# the input it leads to, the command and the message. Nothing is written:
# neither the input nor an executable.
while IFS='|' read -r how output input command message; do
  [ -n "$how" ] || continue
  rm -f "$output"
  if [ "$how" = s ]; then ln -s "$input" "$output"; else ln "$input" "$output"; fi
  eval "run \"\$TQ_BIN\"/$command"
  check_rc 1 "$command ($output -> $input)"
  check_contains "$out" "Error - $message" "$command ($output -> $input)"
  cmp -s "$input" "$input.orig" || fail "$command ($output -> $input): $input was written"
  for f in m.cof x.cof; do
    [ "$f" = "$output" ] || [ ! -e "$f" ] || fail "$command ($output -> $input): $f was written"
  done
  [ -z "$(find . -name '*.tmp*')" ] || fail "$command: left $(find . -name '*.tmp*')"
  rm -f "$output" m.cof x.cof
done <<CASES
s|n.lib|main.o|tqlib /c n.lib main.o|Library file 'n.lib' would replace object file 'main.o', which it is made from.
h|n.lib|main.o|tqlib /c n.lib helper.o main.o|Library file 'n.lib' would replace object file 'main.o', which it is made from.
h|x.o|libhelp.lib|tqlib /r libhelp.lib x.o|Library file 'libhelp.lib' would replace object file 'x.o', which it is made from.
s|m.map|main.c|_tqlink /o m.cof /m m.map ${link[*]}|Map file 'm.map' would replace source file '$PWD/main.c' of object file './main.o', which it is made from.
h|m.map|helper.c|_tqlink /o m.cof /m m.map ${link[*]}|Map file 'm.map' would replace source file '$PWD/helper.c' of library member './libhelp.lib(helper)', which it is made from.
s|m.cof|main.c|_tqlink /o m.cof ${link[*]}|Coff file 'm.cof' would replace source file '$PWD/main.c' of object file './main.o', which it is made from.
s|app.lst|main.c|tq2cod app.cof|List file 'app.lst' would replace source file '$PWD/main.c' of Coff file 'app.cof', which it is made from.
h|app.cod|helper.c|tq2cod app.cof|Cod file 'app.cod' would replace source file '$PWD/helper.c' of Coff file 'app.cof', which it is made from.
s|app.hex|main.c|tq2hex app.cof|Hex file 'app.hex' would replace source file '$PWD/main.c' of Coff file 'app.cof', which it is made from.
h|app.hxh|helper.c|tq2hex /a INHX8S app.cof|Hex file 'app.hxh' would replace source file '$PWD/helper.c' of Coff file 'app.cof', which it is made from.
s|m.hex|main.c|tqlink /o m.cof ${link[*]}|Hex file 'm.hex' would replace source file '$PWD/main.c' of object file './main.o', which it is made from.
s|x.hex|main.o|tqlink /o x.cof ${link[*]}|Hex file 'x.hex' would replace object file './main.o', which it is made from.
h|x.hex|sfr.o|tqlink /o x.cof ${link[*]}|Hex file 'x.hex' would replace object file './sfr.o', which it is made from.
s|x.cod|libhelp.lib|tqlink /o x.cof ${link[*]}|Cod file 'x.cod' would replace library file './libhelp.lib', which it is made from.
s|x.lst|app.lkr|tqlink /o x.cof ${link[*]}|List file 'x.lst' would replace linker command file './app.lkr', which it is made from.
s|x.lst|app.lkr|tqlink /o x.cof /l . top.lkr main.o sfr.o libhelp.lib|List file 'x.lst' would replace linker command file './app.lkr', which it is made from.
s|x.hxl|libhelp.lib|tqlink /a INHX8S /o x.cof ${link[*]}|Hex file 'x.hxl' would replace library file './libhelp.lib', which it is made from.
h|x.hxh|main.o|tqlink /v /a INHX8S /n 60 /o x.cof ${link[*]}|Hex file 'x.hxh' would replace object file './main.o', which it is made from.
CASES

# tqlink refuses before the link too an executable that the COD file would
# replace; quiet, it says nothing, and its status tells.
run "$TQ_BIN/tqlink" /o x.cod "${link[@]}"
check_rc 1 "tqlink /o x.cod"
check_contains "$out" "Error - Coff file 'x.cod' and Cod file 'x.cod' name the same file." "tqlink /o x.cod"
run "$TQ_BIN/tqlink" /q /a INHX8S /o x.hxl "${link[@]}"
check_rc 1 "tqlink /q /o x.hxl"
check_out "" "tqlink /q /o x.hxl"
[ ! -e x.cod ] && [ ! -e x.hxl ] || fail "tqlink: an executable named like a converter's output was written"
# Only the converters' outputs of this command line count: with /d there is
# no listing, with INHX32 no .hxl; links under those names stay.
ln -s main.o x.lst
ln -s libhelp.lib x.hxl
run "$TQ_BIN/tqlink" /q /d /o x.cof "${link[@]}"
check_rc 0 "tqlink /d, the listing's name a link to an object"
cmp -s main.o main.o.orig && cmp -s libhelp.lib libhelp.lib.orig || fail "tqlink /d: an input was written"
[ -L x.lst ] && [ -L x.hxl ] && [ -s x.hex ] && [ -s x.cod ] || fail "tqlink /d: not the outputs of its command line"
rm -f x.lst x.hxl x.cof x.cod x.hex
s|n.lib|main.o|tqlib /c n.lib main.o|Library file 'n.lib' would replace object file 'main.o', which it is made from.
h|n.lib|main.o|tqlib /c n.lib helper.o main.o|Library file 'n.lib' would replace object file 'main.o', which it is made from.
h|x.o|libhelp.lib|tqlib /r libhelp.lib x.o|Library file 'libhelp.lib' would replace object file 'x.o', which it is made from.
s|m.map|main.c|_tqlink /o m.cof /m m.map ${link[*]}|map file 'm.map' would overwrite source file '$PWD/main.c' of input file './main.o'.
h|m.map|helper.c|_tqlink /o m.cof /m m.map ${link[*]}|map file 'm.map' would overwrite source file '$PWD/helper.c' of input file './libhelp.lib(helper)'.
s|m.cof|main.c|_tqlink /o m.cof ${link[*]}|output file 'm.cof' would overwrite source file '$PWD/main.c' of input file './main.o'.
s|app.lst|main.c|tq2cod app.cof|List file 'app.lst' would replace source file '$PWD/main.c' of Coff file 'app.cof'.
h|app.cod|helper.c|tq2cod app.cof|Cod file 'app.cod' would replace source file '$PWD/helper.c' of Coff file 'app.cof'.
s|app.hex|main.c|tq2hex app.cof|Hex file 'app.hex' would replace source file '$PWD/main.c' of Coff file 'app.cof'.
h|app.hxh|helper.c|tq2hex /a INHX8S app.cof|Hex file 'app.hxh' would replace source file '$PWD/helper.c' of Coff file 'app.cof'.
s|m.hex|main.c|tqlink /o m.cof ${link[*]}|Hex file 'm.hex' would replace source file '$PWD/main.c' of Coff file 'm.cof'.
CASES

# A library name that becomes a link to an object while tqlib waits for the
# library (another run holds it; here flock(1) on a descriptor of this
# script) is resolved again once the run has it: the object stays as it
# was, whichever way the run then refuses it. The run is known to wait when
# the host lists it among the lock's waiters.
waits_for_lock() { grep -q -- "-> FLOCK .* $1 " /proc/locks; }
if [ -r /proc/locks ]; then
  while IFS='|' read -r cmd message; do
    cp libhelp.lib n.lib
    exec {held}<n.lib
    flock -x "$held" || fail "flock n.lib"
    "$TQ_BIN"/tqlib $cmd {held}<&- > race.out 2>&1 &
    pid=$!
    await "tqlib $cmd waiting for the library" waits_for_lock "$pid"
    ln -s main.o n.lib.new && mv -T n.lib.new n.lib
    exec {held}<&-
    wait "$pid"
    rc=$?
    out=$(<race.out)
    check_rc 1 "tqlib $cmd, the library made a link to main.o while the run waited"
    check_contains "$out" "Error - $message" "tqlib $cmd, the library made a link to main.o while the run waited"
    cmp -s main.o main.o.orig || fail "tqlib $cmd, the library made a link to main.o while the run waited: main.o was written"
    [ "$(readlink n.lib)" == main.o ] || fail "tqlib $cmd: the link was replaced"
    [ -z "$(find . -name '*.tmp*')" ] || fail "tqlib $cmd: left $(find . -name '*.tmp*')"
    rm -f n.lib
  done <<'CASES'
/c n.lib main.o|Library file 'n.lib' would replace object file 'main.o', which it is made from.
/r n.lib main.o|File 'n.lib' is not a valid library file.
CASES
fi

# A source recorded with '\' separators (as on another host) that the
# listing finds with '/' in their place is an input too.
cp main.c 'w\m.c'
"$TQ_BIN/tqcc" -q 'w\m.c' || fail "compile w\\m.c"
"$TQ_BIN/_tqlink" /q /o bs.cof /l . app.lkr 'w\m.o' sfr.o libhelp.lib || fail "_tqlink bs.cof"
mkdir w && mv 'w\m.c' w/m.c && cp w/m.c w/m.c.orig
ln -s w/m.c bs.lst
run "$TQ_BIN/tq2cod" bs.cof
check_rc 1 "tq2cod, the listing a link to a source found with '/' for '\\'"
check_contains "$out" \
  "Error - List file 'bs.lst' would replace source file '$PWD/w/m.c' of Coff file 'bs.cof', which it is made from." \
  "tq2cod, a source found with '/' for '\\'"
cmp -s w/m.c w/m.c.orig || fail "tq2cod: the source found with '/' for '\\' was written"
rm -f bs.lst

# Without the listing, tq2cod reads no source, but its COD file still may
# not replace one; a link to a file that is no input is written through.
ln -s main.c app.lst
run "$TQ_BIN/tq2cod" /q -d app.cof
check_rc 0 "tq2cod -d, the listing's name a link to a source"
cmp -s main.c main.c.orig || fail "tq2cod -d: the source was written"
rm -f app.lst
echo "not an input" > other.txt
ln -s other.txt app.hex
run "$TQ_BIN/tq2hex" /q app.cof
check_rc 0 "a HEX file through a link to a file that is no input"
[ -L app.hex ] && grep -q '^:' other.txt || fail "a HEX file through a link: not written where the link leads"
says docs/messages.md "\`Error - Library file 'n.lib' would replace object file 'p.o', which it is made from.\`"

# tqcc and tqcpp: an output that is a header the source includes (the
# preprocessor's line markers name every file it read), by its own name or
# through a link, also when the preprocessor fails after reading it (early.c:
# a header that ends inside a macro's arguments stops it at once). Each is
# refused naming both, and nothing changes: the header, the source and the
# run's earlier outputs stay as they were, and no temporary is left.
mkdir cc && cd cc || exit 1
printf '#include "board.h"\nint x = B;\n' > main.c
printf '#include "board.h"\n#include "none.h"\n' > fails.c
printf '#include "board.h"\n#include "open.h"\n' > early.c
printf '#define F(x) x\nint y = F(1,\n' > open.h
printf '#define B 1\n' > board.h
for f in main.c fails.c early.c open.h board.h; do cp "$f" "$f.orig"; done
header="header file './board.h' of source file"
while IFS='|' read -r how output status command message; do
  case $how in
    s) rm -f "$output" && ln -s board.h "$output" ;;
    h) rm -f "$output" && ln board.h "$output" ;;
  esac
  for f in main fails early; do echo old > $f.o && echo old > $f.err && echo old > $f.i; done
  eval "run \"\$TQ_BIN\"/$command"
  check_rc "$status" "$command ($output)"
  check_contains "$out$err" "$message, which it is made from." "$command ($output)"
  for f in main.c fails.c early.c open.h board.h; do
    cmp -s "$f" "$f.orig" || fail "$command ($output): $f was written"
  done
  for f in main.o main.err main.i fails.o fails.err fails.i early.o early.err early.i; do
    [ "$(cat $f 2>/dev/null)" = old ] || fail "$command ($output): $f changed"
  done
  [ -z "$(find . -name '*.tmp*')" ] || fail "$command ($output): left $(find . -name '*.tmp*')"
  [ "$how" = - ] || rm -f "$output"
done <<CASES
-|board.h|1|tqcc -q -fe=board.h main.c|Error: Error file 'board.h' would replace $header 'main.c'
-|board.h|1|tqcc -q -fo=board.h main.c|Error: Object file 'board.h' would replace $header 'main.c'
-|board.h|1|tqcc -q -e -fe=board.h main.c|Error: Error file 'board.h' would replace $header 'main.c'
s|b.err|255|tqcc -q -fe=b.err fails.c|Error: Error file 'b.err' would replace $header 'fails.c'
s|b.o|255|tqcc -q -fo=b.o fails.c|Error: Object file 'b.o' would replace $header 'fails.c'
s|e.o|255|tqcc -q -fo=e.o early.c|Error: Object file 'e.o' would replace $header 'early.c'
s|e.err|255|tqcc -q -fe=e.err early.c|Error: Error file 'e.err' would replace $header 'early.c'
s|e.i|255|tqcc -q -e -fe=e.i early.c|Error: Error file 'e.i' would replace $header 'early.c'
h|b.o|1|tqcc -q -fo=b.o main.c|Error: Object file 'b.o' would replace $header 'main.c'
-|board.h|255|tqcpp main.c -o board.h|main.c: Output file 'board.h' would replace $header 'main.c'
-|board.h|255|tqcpp main.c -o main.i -e board.h|main.c: Error file 'board.h' would replace $header 'main.c'
s|b.i|255|tqcpp fails.c -o b.i|fails.c: Output file 'b.i' would replace $header 'fails.c'
CASES
# The file behind tqcpp's standard input is read too.
run "$TQ_BIN/tqcpp" -o main.c < main.c
check_rc 255 "tqcpp -o onto its standard input's file"
check_contains "$err" "Output file 'main.c' would replace standard input '$(pwd -P)/main.c', which it is made from." \
  "tqcpp -o onto its standard input's file"
cmp -s main.c main.c.orig || fail "tqcpp -o onto its standard input's file: main.c was written"
cd .. || exit 1
says docs/messages.md "\`Error: Object file 'board.h' would replace header file './board.h' of source file 'main.c', which it is made from.\`"
says docs/messages.md "\`main.c: Error file 'board.h' would replace header file './board.h' of source file 'main.c', which it is made from.\`"

finish
