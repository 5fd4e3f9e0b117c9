#!/usr/bin/env bash
# The user's guide (README.md and the chapters of docs/): its example blocks,
# run as they stand, the facts it states about devices, target symbols and
# the C dialect, and its links.
#
# A block runs when its fence names it: "```sh example=NAME" makes NAME.sh.
# It runs with bash -e in a stand-in of the source tree's top folder (links
# to the source, and build/ to the tested build) with HOME in the scratch
# folder. A line of a block whose comment says "# writes a b" must write
# those files: they are removed before the line runs and must exist after
# it; one whose comment says "# prints TEXT" must print TEXT.
#
# The facts: `says DOCUMENT SENTENCE` (lib.sh) checks that a sentence
# stands in that document as written; the devices chapter's tables are
# checked against the processor table (LanguageToolShared/ltproc_devices.inc:
# a device added there must be added to its family's table, in the row of
# its memories, and the failure shows the table as it must be); every
# relative link and #anchor must lead to an existing file and heading. A
# chapter's checks may stand in a file of their own that this script
# sources (readme_registers.bash: register code), which is no test by
# itself; readme_calls_and_limits.sh tries the dialect's statements as
# written, readme_make_signals.sh stops the make example's build by
# signals.
. "$(dirname "$0")/tqcclib.sh"

[ -n "$TQ_SOURCE" ] && [ -n "$TQ_TESTBIN" ] || { fail "TQ_SOURCE and TQ_TESTBIN must be set"; finish; }
need "$TQCC" "$SIM" "$TQ_TESTBIN/coffgen" "$FIXTURES/startup.o"
build=$(cd "$TQ_BIN/.." && pwd)
[ "$build/testbin" -ef "$TQ_TESTBIN" ] || fail "the test tools must lie in build/testbin beside build/bin"

# The guide's documents, as the checks name them.
guide=(README.md)
for f in "$TQ_SOURCE"/docs/*.md; do guide+=("docs/${f##*/}"); done

# The stand-in of the top folder the guide's commands start from.
top=$PWD/top
mkdir -p "$top" home
for entry in "$TQ_SOURCE"/*; do
  case "$(basename "$entry")" in build*) continue ;; esac
  ln -s "$entry" "$top/$(basename "$entry")"
done
ln -s "$build" "$top/build"

# The named blocks, one file each; a name given twice is a fault.
blocks=$PWD
(cd "$TQ_SOURCE" && awk -v dir="$blocks" '
  /^```sh example=[a-z0-9-]+$/ {
    file = substr($0, 15) ".sh"
    if (file in seen) print FILENAME ": the example name " file " is taken by " seen[file] > "/dev/stderr"
    seen[file] = FILENAME
    inside = 1
    next
  }
  inside && /^```$/ { inside = 0; close(out); next }
  inside { out = dir "/" file; print > out }
' "${guide[@]}") 2> names.err
[ -s names.err ] && fail "$(cat names.err)"
for f in quickstart.sh memory.sh calls.sh variadic.sh wide.sh port.sh register.sh banks.sh multifile.sh interrupt.sh temps.sh large.sh project64k.sh make.sh device16k.sh; do
  [ -f "$f" ] || { fail "the guide's example block $f is missing"; finish; }
done

# written <block> <script>: the block with each "# writes ..." line's files
# removed before it and checked after it.
written() {
  awk '
    {
      written = ""
      if (match($0, /# writes [^#]*$/))
        written = substr($0, RSTART + 9)
      if (written != "")
        print "rm -f " written
      print
      if (written != "")
        print "for f in " written "; do [ -f \"$f\" ] || { echo \"example: $f not written by: " NR "\" >&2; exit 1; }; done"
    }
  ' "$1" > "$2"
  grep -q 'rm -f' "$2" || fail "$1 names no file it writes"
}

# run_block <block> <what>: runs the block with its "# writes" checks; each
# "# prints TEXT" must be in what it printed.
run_block() {
  written "$1" "checked-$1"
  run env HOME="$PWD/home" bash -c 'cd "$1" && bash -e "$2"' "$1" "$top" "$PWD/checked-$1"
  check_rc 0 "the guide's $2 runs as written"
  while IFS= read -r printed; do
    check_contains "$out" "$printed" "the $2 prints what its comment says"
  done < <(sed -n 's/.*# prints \(.*\)$/\1/p' "$1")
  grep -q '# prints ' "$1" || fail "the $2 runs no program in the simulator"
}

# quoted <document> <message> <what>: the command just run printed the
# message, and the document quotes it whole between backquotes.
quoted() {
  check_contains "$out" "$2" "$3 prints the message"
  says "$1" "\`$2\`"
}

run_block quickstart.sh "first program"
demo=$PWD/home/tq-demo
for f in main.o helper.o unused.o libhelp.lib sfr.o app.cof app.map app.cod app.lst app.hex run.cof; do
  check_file "$demo/$f" "quick start output $f"
done
check_no_file "$demo/main.err" "the example compiles without a word"
check_contains "$out" "Member: 'helper'" "tqlib /t lists the library's members"
check_contains "$(cat "$demo/app.lst" 2>/dev/null)" "ready = 1;" "the listing shows helper.c, taken from the library"
run srec_info "$demo/app.hex" -intel
check_rc 0 "srec_info accepts the quick start's INHX8M file"
# A library named without a folder is looked for along /l and LIBPATH only:
# without /l . the first program's second link misses the library beside it.
run bash -c 'cd "$1" && shift && "$@"' nolib "$demo" "$TQ_BIN/_tqlink" /o nolib.cof \
  "$FIXTURES/dalvo_test.lkr" "$FIXTURES/startup.o" "$FIXTURES/mathlib.o" "$FIXTURES/sfr.o" main.o libhelp.lib
check_rc 1 "the first program's link without /l ."
quoted README.md "Error - could not find file 'libhelp.lib'." "the first program's link without /l ."

# The memory block: a file's variables in one bank, the software stack's
# overflow unseen and seen, a larger stack. The stack check's message goes to
# the standard error; the chapter quotes its start.
run_block memory.sh "memory block"
stack_message="dalvosim: stack check: FSR1 = 0x508 wrapped inside its bank, for 0x608"
check_contains "$err" "$stack_message" "dalvosim --check-stack names the wrap"
says docs/data-memory.md "\`$stack_message\`"

# Calls nest 30 deep below main, the return stack's 31 levels in dalvosim;
# one more stops the run at the call that finds the return stack full.
run_block calls.sh "return stack block"
check_contains "$out" "exit status 3" "a call past the return stack's levels"

# A function with '...': the sum over the arguments below the last named
# parameter. Without -Oi+ an argument through '...' keeps its own type, so
# two constants pass as one byte each and one int read takes both (100 in
# its high byte, 20 in its low); with -Oi+ they pass as ints, and the
# chapter's program needs no casts.
run_block variadic.sh "variadic block"
cat > first.c <<'C'
int first;
int firstInt(unsigned char count, ...) { return *((int *)&count - 1); }
int main(void)
{
    first = firstInt(1, 100, 20);
    return 0;
}
C
sed 's/(int)//g' home/tq-variadic/sum.c > uncast.c
grep -q 'sum(3, 100, 20, 3)' uncast.c || fail "the variadic block's sum.c calls sum(3, (int)100, (int)20, (int)3)"
for options in "" -Oi+; do
  for program in first uncast; do
    rm -f "$program.o" "$program.cof"
    # shellcheck disable=SC2086 # no options is no word
    run "$TQCC" -q $options "$program.c"
    check_rc 0 "tqcc $options compiles $program.c"
    link_fixtures "$program" "$program.o"
  done
  run "$SIM" --print first:2 first.cof
  case $options in
    "") check_out "first = 25620 (0x6414)" "without -Oi+ the constants 100 and 20 pass as one byte each" ;;
    *)
      check_out "first = 100 (0x0064)" "with -Oi+ the constant 100 passes as an int"
      run "$SIM" --print total:2 uncast.cof
      check_out "total = 123 (0x007B)" "with -Oi+ the chapter's sum needs no casts"
      ;;
  esac
done

# A single object larger than a bank: the command file's change; the file
# compiles as is, the bank of each constant index selected.
run_block wide.sh "large object block"
quoted docs/data-memory.md "Error - section 'bigtable' can not fit the section. Section 'bigtable' length=0x0000012c" "the large object block's first link"

# A register of the device in a copy of the register description, whose
# processor line must name the device: the link names the file and both
# devices then.
run_block port.sh "register block"
quoted docs/registers.md "Error - could not resolve symbol 'PORTB' in file './port.o'." "the register block's link with sfr.o"
quoted docs/registers.md "Error - processor types do not agree across all input files." "the register block's link for another device"
check_contains "$out" "File './mysfr.o' is for processor 1D0332, the link (from '" "the register block's link for another device names the file"
check_contains "$out" "/1d1951/startup.o') for processor 1D1951." "the register block's link for another device names both devices"
says docs/registers.md "\`File './mysfr.o' is for processor 1D0332, the link (from\`"
says docs/registers.md "\`for processor 1D1951.\`"

# Register code: registers and their bits, volatile accesses, inline
# assembly; access memory, sections and varlocate.
. "$(dirname "$0")/readme_registers.bash"

# A program of several files: two objects named data.o share their
# sections, the first of two libraries wins, a variable defined twice, and
# -Ol+ in one file but not the other (a link error one way, wrong values the
# other).
run_block multifile.sh "several files block"

# Building with make: the chapter shows the project's Makefile whole; two
# configurations side by side, each with its own COD and HEX files; the two
# status.c compiled at once each into its own object; a header touched
# rebuilds the files that read it, not the library.
mk=$TQ_SOURCE/examples/make/Makefile
shown=$(awk '/^```make$/ { on = 1; next } on && /^```$/ { exit } on' "$TQ_SOURCE/docs/building-with-make.md")
[ "$shown" = "$(cat "$mk")" ] || fail "docs/building-with-make.md does not show examples/make/Makefile as it is"
run_block make.sh "make block"
proj=home/tq-make/build
for config in release debug; do
  for f in app.cof app.cod app.lst app.hex drivers.lib app/main.o app/status.o drivers/status.o drivers/leds.o; do
    check_file "$proj/$config/$f" "the make block's $config build: $f"
  done
done
check_no_file home/tq-make/app.hex "the make block's links write no HEX file into the project's folder"
cmp -s "$proj/release/app.hex" "$proj/debug/app.hex" && fail "the make block's configurations have one HEX file"
grep -aq app_status "$proj/release/app/status.o" || fail "the make block's app/status.o does not hold app_status"
grep -aq drv_status "$proj/release/drivers/status.o" || fail "the make block's drivers/status.o does not hold drv_status"
[ "$proj/release/drivers.lib" -nt "$proj/release/app/main.o" ] &&
  fail "the make block's touched header rebuilt the drivers' library"
quoted docs/building-with-make.md "Error: option '-I' takes its folder in the same argument: '-Iinclude', not '-I include'" "the make block's -I include"

# What the make example guards against, in the block's project: two makes
# of one tree at once both succeed with whole .d files and leave no
# temporary; a step that fails after its target was written (the link's
# HEX step, the dependency step after the object) leaves no target, shows
# why, and the next make runs it again; the dependency step gets
# TQCC_INCLUDE; a renamed header does not stop make; a changed Makefile
# compiles again. make_in [NAME=VALUE...] [-- make's arguments]: make in
# the project, with the environment's variables.
mk=$PWD/home/tq-make
make_in() {
  local vars=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    vars+=("$1")
    shift
  done
  [ $# -gt 0 ] && shift
  run env PATH="$top/build/bin:$top/build/testbin:$PATH" ${vars[@]+"${vars[@]}"} \
    bash -c 'cd "$1" && shift && make TQ="$0" "$@"' "$top" "$mk" "$@"
}
# whole_deps <what>: each .d file of the release build names its header
# with the header's empty rule, and no temporary is left.
whole_deps() {
  for f in app/main:include/board.h app/status:include/board.h drivers/leds:src/drivers/drivers.h \
    drivers/status:src/drivers/drivers.h; do
    grep -qxF "build/release/${f%%:*}.o: ${f#*:}" "$mk/build/release/${f%%:*}.d" 2>/dev/null &&
      grep -qxF "${f#*:}:" "$mk/build/release/${f%%:*}.d" ||
      fail "$1: build/release/${f%%:*}.d does not name ${f#*:} with its empty rule"
  done
  left=$(cd "$mk" && find build -name '*.i' -o -name '*.[0-9]*.d' -o -name '*tmp*')
  [ -z "$left" ] || fail "$1: left behind: $left"
}
rm -rf "$mk/build"
run env PATH="$top/build/bin:$top/build/testbin:$PATH" bash -c \
  'cd "$1" && { make -j4 TQ="$2" > one.log 2>&1 & make -j4 TQ="$2" > two.log 2>&1; two=$?; wait $!; exit $(($? + two)); }' \
  twice "$mk" "$top"
check_rc 0 "two makes of one tree at once"
whole_deps "two makes of one tree at once"
run "$SIM" --print result:2 "$mk/build/release/app.cof"
check_out "result = 153 (0x0099)" "two makes of one tree at once: the program"
# The step of the other make that failed now and then: its library step
# reads an object while this make's tqcc compiles it again. Here it comes
# at that moment every time: a stand-in preprocessor beside a copy of tqcc
# runs the other make's tqlib first. The object is still there, whole (tqcc
# removes nothing before it has decided), so the step succeeds.
wrap=$PWD/wrapped
mkdir -p "$wrap"
cp "$top/build/bin/tqcc" "$wrap/tqcc"
cat > "$wrap/tqcpp" <<EOF
#!/bin/sh
case " \$* " in
  *" src/drivers/status.c "*)
    [ -e "$wrap/other.status" ] || { (cd "$mk" && tqlib /q /c build/release/other.lib \\
      build/release/drivers/status.o build/release/drivers/leds.o); echo \$? > "$wrap/other.status"; } ;;
esac
exec "$top/build/bin/tqcpp" "\$@"
EOF
chmod +x "$wrap/tqcpp"
touch "$mk/src/drivers/status.c"
make_in PATH="$wrap:$top/build/bin:$top/build/testbin:$PATH"
check_rc 0 "a make whose compile meets the other make's library step"
[ "$(cat "$wrap/other.status" 2>/dev/null)" = 0 ] ||
  fail "the other make's library step while tqcc compiles drivers/status.c: status $(cat "$wrap/other.status" 2>/dev/null)"
rm -f "$mk/build/release/other.lib"
cod_main=$mk/src/app/main.c
if [ ${#cod_main} -le 62 ]; then
  run "$TQ_TESTBIN/coddump" "$mk/build/release/app.cod"
  check_contains "$out" "FileName=$cod_main" "the make example's COD file names the source by its whole path"
fi

# The link's HEX step fails after app.cof was written (a folder app.hex):
# make shows tq2hex's message and removes app.cof; the next make links.
rm -f "$mk/build/release/app.hex"
mkdir "$mk/build/release/app.hex"
touch "$mk/src/app/status.c"
make_in
check_rc 2 "a link that fails in tq2hex"
check_contains "$out$err" "Error - Could not open hex file 'app.hex' for writing. It is a folder." "a link that fails in tq2hex shows why"
check_no_file "$mk/build/release/app.cof" "a link that fails in tq2hex: app.cof removed"
rmdir "$mk/build/release/app.hex"
make_in
check_rc 0 "the make after the failed link"
check_file "$mk/build/release/app.hex" "the make after the failed link: app.hex"

# The dependency step fails after tqcc wrote the object (a tqcpp on PATH
# that fails; tqcc runs its own): the object goes, and the next make
# compiles it again.
mkdir -p failbin
printf '#!/bin/sh\nexit 1\n' > failbin/tqcpp
chmod +x failbin/tqcpp
touch "$mk/src/app/main.c"
make_in PATH="$PWD/failbin:$top/build/bin:$top/build/testbin:$PATH"
check_rc 2 "a dependency step that fails"
check_no_file "$mk/build/release/app/main.o" "a dependency step that fails: the object removed"
make_in
check_rc 0 "the make after the failed dependency step"
check_contains "$out" "-fo=build/release/app/main.o" "the make after the failed dependency step compiles main.c"
whole_deps "the make after the failed dependency step"

# A renamed header: the objects that read it compile again.
mv "$mk/src/drivers/drivers.h" "$mk/src/drivers/drv.h"
sed -i 's/drivers\.h/drv.h/' "$mk/src/drivers/leds.c" "$mk/src/drivers/status.c"
make_in
check_rc 0 "a renamed header"
check_contains "$out" "-fo=build/release/drivers/leds.o" "a renamed header compiles leds.c"
grep -qxF "src/drivers/drv.h:" "$mk/build/release/drivers/leds.d" || fail "a renamed header: leds.d names drv.h"

# The Makefile changed: nothing is up to date.
touch "$mk/Makefile"
make_in -- -q
check_rc 1 "a changed Makefile: make -q"

# TQCC_INCLUDE: tqcc finds a header there, and so does the dependency step.
mkdir -p "$mk/sys"
echo '#define SYS_EXTRA 0' > "$mk/sys/extra.h"
sed -i '1i #include "extra.h"' "$mk/src/app/main.c"
make_in TQCC_INCLUDE="$mk/sys"
check_rc 0 "a header along TQCC_INCLUDE"
grep -qxF "build/release/app/main.o: $mk/sys/extra.h" "$mk/build/release/app/main.d" ||
  fail "a header along TQCC_INCLUDE: main.d names it"
touch "$mk/sys/extra.h"
make_in TQCC_INCLUDE="$mk/sys" -- -q
check_rc 1 "a header along TQCC_INCLUDE touched: make -q"

# A device of one's own, the 1D2543: its pieces built from the descriptions
# with the processor line changed, its command file as the chapter shows it,
# a run with the stack check, a stack too small, an object for another
# device.
lkr=$TQ_SOURCE/examples/dalvo-16k/1d2543.lkr
shown=$(awk '/^```$/ { if (on) exit; on = 1; next } on' "$TQ_SOURCE/docs/own-device.md")
[ "$shown" = "$(cat "$lkr")" ] || fail "docs/own-device.md does not show examples/dalvo-16k/1d2543.lkr as it is"
run_block device16k.sh "16 KB device block"
for printed in "total = 59877 (0x0000E9E5)" "mean = 299 (0x012B)"; do
  check_contains "$out" "$printed" "the 16 KB device's run"
  says docs/own-device.md "\`$printed\`"
done
stack_message="dalvosim: stack check: FSR1 = 0x201 is below the stack 0x2F4..0x2FF, at 0x000042"
check_contains "$err" "$stack_message" "the 16 KB device's stack of 12 bytes"
says docs/own-device.md "\`$stack_message\`"
quoted docs/own-device.md "Error - processor types do not agree across all input files. File './main.o' is for processor 1D0332, the link (from './startup.o') for processor 1D2543." "the 16 KB device's object for another device"
map=home/tq-16k/app.map
for line in ".tmpdata      udata   0x00001f       data   0x00000a" ".udata_main.o      udata   0x000100       data   0x0000ce" \
  ".stack      udata   0x000280       data   0x000080"; do
  check_contains "$(cat "$map" 2>/dev/null)" "$line" "the 16 KB device's map"
done

# The main command's build (scripts/build.sh's configuration) makes the
# stand-ins that the quick start links with.
configure=$(grep -m1 '^cmake -S \. -B build ' "$TQ_SOURCE/scripts/build.sh")
[ -n "$configure" ] || fail "scripts/build.sh configures no build/"
run bash -c "cd \"\$1\" && ${configure/-B build /-B \"\$2\" }" configure "$TQ_SOURCE" "$PWD/mainbuild"
check_rc 0 "scripts/build.sh's configuration"
for f in sfr.o startup.o mathlib.o dalvo_test.lkr; do
  for dir in runtime runtime/1d3135 runtime/1d1951; do
    grep -q "$dir/$f\b" mainbuild/build.ninja 2>/dev/null || fail "the main command does not build build/$dir/$f"
  done
done

# tq2hex: where INHX8M and INHX8S stop (exit 255), in byte addresses.
says docs/command-lines.md "255 when INHX8M data lies at byte address 0x10000 or above, or INHX8S data at word address 0x10000 or above (INHX8S counts words of two bytes: byte address 0x20000)."
while read -r format address status; do
  printf '%s\n' "processor 1DX10" "flags F_EXEC" "section .code code abs paddr=$address" "data 0102" > hi.desc
  "$TQ_TESTBIN/coffgen" hi.desc hi.cof || fail "fixture hi.cof"
  run "$TQ_BIN/tq2hex" /q /a "$format" hi.cof
  check_rc "$status" "tq2hex $format with data at byte address $address"
done <<'CASES'
INHX8M 0xfffe 0
INHX8M 0x10000 255
INHX8S 0x1fffe 0
INHX8S 0x20000 255
INHX32 0x20000 0
CASES

# /q: every tool's error messages go too; the command lines say so once,
# and the options of tqlib, tqlink, tq2hex and tq2cod lead there.
says docs/command-lines.md "hides the banner, the totals and **every error message** too: a run that fails prints nothing, and only its exit status tells"
quiet="| \`/q\` | quiet: no banner, no totals, no error messages ([what \`/q\` hides](#what-q-hides)) |"
[ "$(grep -cF -- "$quiet" "$TQ_SOURCE/docs/command-lines.md")" = 4 ] || fail "the options of tqlib, tqlink, tq2hex and tq2cod lead to what /q hides"
while IFS='|' read -r status command; do
  run bash -c "$command"
  check_rc "$status" "$command"
  [ -z "$out$err" ] || fail "$command prints: $out$err"
done <<CASES
1|"$TQ_BIN/tqlib" /q /t nothere.lib
1|"$TQ_BIN/_tqlink" /q nothere.lkr nothere.o
1|"$TQ_BIN/tqlink" /q nothere.lkr nothere.o
1|"$TQ_BIN/tq2hex" /q nothere.cof
1|"$TQ_BIN/tq2cod" /q nothere.cof
CASES

# The devices chapter: its counts, and per family the table of the devices
# with their memories, rows of equal program and data memory in ascending
# order, the devices of a row as the processor table has them.
devices=$TQ_SOURCE/LanguageToolShared/ltproc_devices.inc
count() { grep -c "^LTPROC.*CORE_$1" "$devices"; }
total=$(grep -c '^LTPROC' "$devices")
sentence="The toolchain knows $total devices: $(count AVREL) Avrel, $(count BEXA) Bexa, $(count CORRA) Corra and $(count DALVO) Dalvo."
says docs/devices.md "$sentence"
for family in Dalvo Avrel Bexa Corra; do
  expected=$(awk -v family="$family" '
    BEGIN { FS = "[(,)]" }
    /^LTPROC/ && $3 ~ ("CORE_" toupper(family)) {
      name = $2; gsub(/[" ]/, "", name)
      if ($1 ~ /LTPROC_CC/) name = name " (compiler only)"
      if ($1 ~ /LTPROC_TOOLS/) name = name " (tools only)"
      key = sprintf("%09d %09d", $5, $6)
      if (key in names) { names[key] = names[key] ", " name; next }
      keys[++n] = key; program[key] = $5 + 0; data[key] = $6 + 0; names[key] = name
    }
    END {
      for (i = 2; i <= n; i++)
        for (j = i; j > 1 && keys[j - 1] > keys[j]; j--) { t = keys[j]; keys[j] = keys[j - 1]; keys[j - 1] = t }
      print "| program memory | data memory | devices |"
      print "|----------------|-------------|---------|"
      for (i = 1; i <= n; i++) {
        k = keys[i]
        if (program[k] == 0) size = "none (external memory)"
        else if (family == "Dalvo") size = program[k] / 1024 " KB"
        else size = program[k] " words"
        print "| " size " | " data[k] " bytes | " names[k] " |"
      }
    }' "$devices")
  shown=$(awk -v heading="### $family" '$0 == heading { on = 1; next } on && /^#/ { exit } on && /^\|/' "$TQ_SOURCE/docs/devices.md")
  [ "$shown" = "$expected" ] || fail "the devices chapter's table of $family devices differs from the processor table:
--- expected
$expected
--- docs/devices.md
$shown"
done
# The largest Dalvo devices, by program memory (bytes on Dalvo).
largest=$(awk -F'[(,]' '/^LTPROC.*CORE_DALVO/ { gsub(/[" ]/, "", $2); size = $5 + 0
  if (size > max) { max = size; names = "the " $2 } else if (size == max) names = names " and the " $2 }
  END { print max / 1024 " KB (" names ")" }' "$devices")
says docs/program-memory.md "the largest devices the toolchain knows have $largest"
cc_only=$(grep '^LTPROC_CC' "$devices" | sed 's/^[^"]*"\([^"]*\)".*/\1/' | paste -sd' ')
[ "$cc_only" = "1D0120 1D0140 1D2691" ] || fail "the devices chapter names 1D0120, 1D0140 and 1D2691 as the compiler's only devices, the list has: $cc_only"
tools_only=$(grep '^LTPROC_TOOLS' "$devices" | sed 's/^[^"]*"\([^"]*\)".*/\1/' | paste -sd' ')
[ "$tools_only" = "1B605" ] || fail "the devices chapter names 1B605 as the tools' only device, the list has: $tools_only"

# What a user must supply: every register and routine the code generator
# refers to is named in the chapter, and the chapter names no other.
rows=$(grep -o '{"[A-Za-z0-9_]*", [A-Z_]*, &ts' "$TQ_SOURCE/compiler/codegen/targetsymbols.cpp" | sed 's/{"\([^"]*\)".*/\1/')
[ -n "$rows" ] || fail "no target symbols found in compiler/codegen/targetsymbols.cpp"
supply=$(<"$TQ_SOURCE/docs/supply.md")
# Every tsNAME the compiler's sources other than the table itself name, read
# in one pass.
referred=" $(grep -rhow --include='*.cpp' --include='*.h' --include=gendalvoscript \
  --exclude='targetsymbols.*' 'ts[A-Za-z0-9_]*' "$TQ_SOURCE/compiler" | sort -u | paste -sd' ') "
for name in $rows; do
  case "$referred" in *" ts$name "*) used=1 ;; *) used= ;; esac
  case "$supply" in *"\`$name\`"*) listed=1 ;; *) listed= ;; esac
  [ -n "$used" ] && [ -z "$listed" ] && fail "the code generator refers to $name, which 'What you must supply' does not name"
  # _stack is the linker's symbol, which the start-up code reads.
  [ -z "$used" ] && [ -n "$listed" ] && [ "$name" != _stack ] && fail "'What you must supply' names $name, which no generated code refers to"
done

# The names the compiler declares: the dialect chapter's table names every
# row of the target symbols, and no other; a declaration of another type is
# error 1109, one of the declared type compiles, a definition clashes at the
# link.
declared=$(awk '/^## Names the compiler declares$/ { on = 1; next } on && /^## / { exit } on && /^\| `/' "$TQ_SOURCE/docs/dialect.md" |
  cut -d'|' -f2 | grep -o '`[A-Za-z0-9_]*`' | tr -d '`' | sort)
all_rows=$(grep -o '{"[A-Za-z0-9_]*", [A-Z_]*, &ts' "$TQ_SOURCE/compiler/codegen/targetsymbols.cpp" | sed 's/{"\([^"]*\)".*/\1/')
# The table writes the work registers' runs as AARGB0 .. AARGB7.
expected=$(printf '%s\n' $all_rows | grep -Ev '^(AARGB[1-6]|BARGB[12]|REMB[12])$' | sort)
[ "$declared" = "$expected" ] || fail "the dialect chapter's names the compiler declares differ from the target symbols:
$(diff <(printf '%s\n' "$expected") <(printf '%s\n' "$declared"))"
for row in 'unsigned char KnownZero;' 'int _stack;' 'unsigned char STATUS;'; do
  printf '%s\n' "$row" 'int main(void) { return 0; }' > names.c
  run "$TQCC" -q names.c
  check_contains "$out" "Error [1109] type mismatch in redeclaration of '" "$row"
done
says docs/dialect.md "\`type mismatch in redeclaration of 'KnownZero'\` for \`unsigned char KnownZero;\`"
printf '%s\n' 'extern near unsigned char STATUS;' 'extern near char KnownZero;' 'extern char _stack;' 'void FXD0808U(void);' \
  'void f(void) { STATUS |= 1; _asm movf AARGB0, 0, 0 _endasm }' 'void g(void) { unsigned char STATUS = 3; STATUS++; }' > names.c
run "$TQCC" -q names.c
check_rc 0 "declarations of the declared types"
check_out "" "declarations of the declared types"
printf '%s\n' 'char _stack;' 'int main(void) { _stack = 1; return 0; }' > n.c
run "$TQCC" -q n.c
run "$TQ_BIN/_tqlink" /o n.cof "$FIXTURES/dalvo_test.lkr" "$FIXTURES/startup.o" "$FIXTURES/mathlib.o" "$FIXTURES/sfr.o" n.o
check_rc 1 "a definition of _stack"
quoted docs/dialect.md "Error - symbol '_stack' has multiple definitions. The linker and file './n.o'." "a definition of _stack"

# The C dialect, as the chapter's table states it.
compile_fails() {  # <what> <C text>: tqcc refuses it with a syntax error
  printf '%s\n' "$2" > dialect.c
  run "$TQCC" -q dialect.c
  check_contains "$out" "Error: syntax error" "$1 is a syntax error"
  check_no_file dialect.o "$1 writes no object"
}
compile_fails "a declaration after a statement" 'int x; void f(void) { x = 1; int y = 2; x = y; }'
compile_fails "a designated initialiser" 'int v[3] = { [1] = 2 };'
compile_fails "a compound literal" 'struct s { int a, b; }; struct s v; void f(void) { v = (struct s){1, 2}; }'
compile_fails "a declaration in a for statement" 'int x; void f(void) { for (int i = 0; i < 3; i++) x = i; }'
compile_fails "inline" 'inline int f(void) { return 1; }'
compile_fails "_Bool" '_Bool b;'
compile_fails "a comma after an untagged enumeration's last enumerator" 'enum { A, B, } e;'
warns() {  # <what> <C text> [tqcc options...]: tqcc compiles it with warning 2095
  printf '%s\n' "$2" > dialect.c
  run "$TQCC" -q "${@:3}" dialect.c
  check_rc 0 "$1 compiles"
  check_contains "$out" "Warning [2095]" "$1 warns 2095"
}
warns "a char sum that wraps" 'int x = 100 + 100;'
warns "an unsigned char product that wraps" 'int x = 0x80 * 2;'
warns "an int product beyond int with -Oi+" 'int x = 300 * 300;' -Oi+
printf '%s\n' 'int x = 100 + 100;' > dialect.c
run "$TQCC" -q -Oi+ dialect.c
[ -z "$out" ] || fail "an int sum within int warns nothing with -Oi+: $out"
refused() {  # <number> <what> <C text>: tqcc refuses it with that error
  printf '%s\n' "$3" > dialect.c
  run "$TQCC" -q dialect.c
  check_contains "$out" "Error [$1]" "$2 is error $1"
  check_no_file dialect.o "$2 writes no object"
  says docs/dialect.md "| error $1 "
}
refused 1302 "an old-style definition" 'int f(a) int a; { return a; }'
# The 25th error stops the compiler without a word.
{ echo 'int x;'; for i in $(seq 30); do echo "void f$i(void) { x = undefined$i; }"; done; } > dialect.c
run "$TQCC" -q dialect.c
check_rc 25 "30 errors: the compiler stops at the 25th"
[ "$(grep -c 'Error \[1105\]' <<< "$out")" = 25 ] || fail "30 errors: 25 are shown: $out"
says docs/messages.md "The compiler stops at the 25th error without a word"
# A syntax error ends the compilation and hides the translation's errors,
# those before it too; so does an error of the parse.
printf '%s\n' 'int x;' 'void f(void) { x = undefined1; }' 'void g(void) { x = = 1; }' 'void h(void) { x = = 2; }' > dialect.c
run "$TQCC" -q dialect.c
check_rc 1 "a syntax error after an undefined symbol"
check_out "dialect.c:3:Error: syntax error at '='" "a syntax error is the only message, without a number"
printf '%s\n' 'int x;' 'void f(void) { x = undefined1; }' 'int y = 0x;' > dialect.c
run "$TQCC" -q dialect.c
check_out "dialect.c:3:Error [1064] invalid constant '0x'" "an error of the parse hides the translation's"
says docs/messages.md "A syntax error prints without a number, \`file:line:Error: syntax error at 'x'\`, and goes into the error file"
says docs/messages.md "such as a stack overflow); it ends the compilation at once."
says docs/messages.md "hides every error the translation would have found, those before it in the file too"

# -Ol+: a local's initialiser runs once, at start-up, and must be constant;
# a function pointer's parameters need 'auto'.
cat > dialect.c <<'EOF'
unsigned char seen;
unsigned char count(void)
{
    unsigned char n = 10;
    return ++n;
}
int main(void)
{
    count();
    count();
    seen = count();
    return 0;
}
EOF
for options in "" -Ol+; do
  rm -f dialect.o dialect.cof
  # shellcheck disable=SC2086 # no options is no word
  run "$TQCC" -q $options dialect.c
  check_rc 0 "tqcc $options compiles the counting program"
  link_fixtures dialect dialect.o
  run "$SIM" --print seen:1 dialect.cof
  case $options in
    "") check_out "seen = 11 (0x0B)" "an automatic local is initialised at each call" ;;
    *) check_out "seen = 13 (0x0D)" "with -Ol+ a local is initialised once" ;;
  esac
done
run "$TQCC" -q -Ol+ dialect.c
check_out "dialect.c:4:Warning [2099] local 'n' is static under -Ol+: its initialiser sets it once, at start-up, not at each call" "with -Ol+ the initialiser that runs once is warning 2099"
says docs/command-lines.md "**A local's initialiser then runs once, at start-up, not at each call.**"
says docs/command-lines.md "\`parse.c:3:Warning [2099] local 'v' is static under -Ol+: its initialiser sets it once, at start-up, not at each call\`"
says docs/command-lines.md "nor for the locals of \`main\`, which the start-up code enters once"
says docs/command-lines.md "a local's initialiser runs once, at start-up, not at each call (warning 2099)"
printf '%s\n' 'void f(int p) { int a = p; }' > dialect.c
run "$TQCC" -q -Ol+ dialect.c
check_contains "$out" "Error [1214]" "with -Ol+ a local's initialiser must be constant"
printf '%s\n' 'void (*fp)(int a);' > dialect.c
run "$TQCC" -q -Ol+ dialect.c
check_contains "$out" "Error [1175]" "with -Ol+ a function pointer's parameters need auto"
says docs/command-lines.md "The initialiser must be constant (else error 1214)."
says docs/command-lines.md "the parameters of a function pointer's type must be declared \`auto\` (else error 1175)"
# And the functions such pointers take: one error 1131 for each entry of a
# table whose function has static parameters.
cat > dialect.c <<'EOF'
typedef unsigned char (*op_t)(auto unsigned char a, auto unsigned char b);
unsigned char add(unsigned char a, unsigned char b) { return a + b; }
unsigned char sub(unsigned char a, unsigned char b) { return a - b; }
unsigned char mul(auto unsigned char a, auto unsigned char b) { return a * b; }
rom const op_t ops[] = { add, sub, mul };
EOF
run "$TQCC" -q -Ol+ dialect.c
check_out "dialect.c:5:Error [1131] type mismatch in assignment
dialect.c:5:Error [1131] type mismatch in assignment" "with -Ol+ a table of functions of static parameters"
says docs/command-lines.md "is error 1131 \"type mismatch in assignment\", once for each such entry"

# The frame limits hold with the large stack too.
printf '%s\n' 'void f(void) { unsigned char buf[121]; buf[0] = 1; }' > dialect.c
run "$TQCC" -q -ls dialect.c
check_contains "$out" "Error [1300]" "121 bytes of locals with -ls"
printf '%s\n' 'struct big { unsigned char b[121]; }; unsigned char o;' 'void f(struct big s) { o = s.b[0]; }' > dialect.c
run "$TQCC" -q -ls dialect.c
check_contains "$out" "Error [1301]" "121 bytes of parameters with -ls"
says docs/data-memory.md "one function's frame holds at most 120 bytes of local variables (error 1300) and 120 bytes of parameters (error 1301), with or without \`-ls\`"
printf '%s\n' 'struct big { unsigned char b[121]; } g;' 'struct big f(void) { return g; }' > dialect.c
run "$TQCC" -q dialect.c
check_contains "$out" "dialect.c:2:Error [1301]" "a return of 121 bytes"
says docs/data-memory.md "so one of more than 120 bytes is error 1301 at the function's definition"
# Structures by value: a local of more than 120 bytes is 1300, a copy
# between objects of any size compiles.
printf '%s\n' 'struct big { unsigned char b[121]; } g1, g2;' 'void f(void) { struct big s; s.b[0] = 1; g1 = s; }' \
  'void h(struct big *p, struct big *q) { g1 = g2; *p = *q; }' > dialect.c
run "$TQCC" -q dialect.c
check_out "dialect.c:2:Error [1300] stack frame too large" "a local structure of 121 bytes, copies of 121 bytes"
says docs/data-memory.md "a function that returns a larger one is error 1301 at its definition, a parameter of one too, and a local of one error 1300. Copies between objects (\`a = b;\`, \`*p = *q;\`) have no such limit."

cat > dialect.c <<'EOF'
// The rows of the dialect table that compute a value.
long long wide;
unsigned char x = 200, y = 100;
char c = 200;
unsigned char average, negative, wideSize, intSize, shortLongSize, longSize, floatSize, doubleSize;
unsigned char size0, size256, size65536, romPointer;
unsigned char minusOneL, minus70000L, enumSize, enumConstSize;
enum e { A, B = 200 };
enum t { T1, T2, };
int shifted;
unsigned char computed, leftOut;
void fill(unsigned char v)
{
    unsigned char a[3] = { v, v + 1 };
    computed = a[1];
    leftOut = a[2];
}
int main(void)
{
    fill(7);
    average = (x + y) / 2;
    negative = c < 0;
    wideSize = sizeof(wide);
    intSize = sizeof(int);
    shortLongSize = sizeof(short long);
    longSize = sizeof(long);
    floatSize = sizeof(float);
    doubleSize = sizeof(double);
    size0 = sizeof(0);
    size256 = sizeof(256);
    size65536 = sizeof(65536);
    romPointer = sizeof(far rom char *);
    minusOneL = sizeof(-1L);
    minus70000L = sizeof(-70000L);
    enumSize = sizeof(enum e);
    enumConstSize = sizeof A;
    shifted = (int)-8 >> 1;
    return 0;
}
EOF
prints="average:1 negative:1 wideSize:1 intSize:1 shortLongSize:1 longSize:1 floatSize:1 doubleSize:1 size0:1 size256:1 size65536:1 romPointer:1 minusOneL:1 minus70000L:1 enumSize:1 enumConstSize:1 shifted:2 computed:1 leftOut:1"
dialect() {  # <tqcc options...>: $values, what the program computes as "name=value ..."
  values=
  rm -f dialect.o dialect.cof
  run "$TQCC" -q "$@" dialect.c
  check_rc 0 "tqcc $* compiles the dialect program"
  link_fixtures dialect dialect.o
  check_rc 0 "the dialect program ($*) links"
  local args=() p
  for p in $prints; do args+=(--print "$p"); done
  run "$SIM" "${args[@]}" dialect.cof
  check_rc 0 "the dialect program ($*) runs"
  values=$(printf '%s\n' "$out" | awk '{ printf "%s%s=%s", sep, $1, $3; sep = " " }')
}
dialect
[ "$values" = "average=22 negative=1 wideSize=4 intSize=2 shortLongSize=3 longSize=4 floatSize=4 doubleSize=4 size0=1 size256=2 size65536=3 romPointer=3 minusOneL=1 minus70000L=3 enumSize=1 enumConstSize=1 shifted=32764 computed=8 leftOut=0" ] ||
  fail "the dialect table's values by default: $values"
dialect -Oi+
check_contains "$values" "average=150" "-Oi+ gives standard promotions"
check_contains "$values" "size0=2" "-Oi+ gives constants C's types"
check_contains "$values" "minusOneL=4 minus70000L=4 enumSize=1 enumConstSize=1" "-Oi+ keeps a negated constant's type, not an enumeration's"
dialect -k
check_contains "$values" "negative=0" "-k makes plain char unsigned"

# The temporaries block: a sum nested to the right does not fit the access
# bank, the same sum from left to right does and computes its value.
run_block temps.sh "temporaries block"

# Interrupts: the checksum with the routines firing is the one without
# them; the routines ran.
run_block interrupt.sh "interrupt block"
[ "$(printf '%s\n' "$out" | grep -c '^checksum = 21162 (0x52AA)$')" = 2 ] ||
  fail "the interrupt block's checksum is the same with interrupts: $out"
check_contains "$out" "events = 117 (0x75)" "the low-priority routine ran"
says docs/interrupts.md "The second run prints \`checksum = 21162 (0x52AA)\` too, with \`ticks = 59 (0x003B)\` and \`events = 117 (0x75)\`"

# The worked project for the 1D1951: tables and code on both sides of 64 KB,
# an interrupt routine above it; what the chapter says the map and the run
# show.
run_block large.sh "large device project"
for printed in "total = 1240 (0x04D8)" "letters = 6 (0x06)" "tick_sum = 126 (0x007E)"; do
  check_contains "$out" "$printed" "the large project's run"
  says docs/program-memory.md "\`$printed\`"
done
check_contains "$(cat home/tq-large/large.map 2>/dev/null)" "upper       code   0x010028" "the large project's code above 64 KB"
says docs/program-memory.md "The map shows \`tables\` at 0x010000 and \`upper\` at 0x010028"
# Its main.c in the small model: the link refuses the 16-bit address of the
# table above 64 KB.
run bash -c 'cd "$1" && "$2" -q -p=1d1951 -ms main.c && "$3" /o small.cof large.lkr "$4"/startup.o "$4"/mathlib.o "$4"/sfr.o main.o upper.o' \
  small home/tq-large "$TQCC" "$TQ_BIN/_tqlink" "$FIXTURES/1d1951"
check_rc 1 "the large project's link with main.c in the small model"
quoted docs/program-memory.md "Error - file './main.o', section '.idata_main.o', symbol 'squares' reaches program memory above 64 KB (0x00010000), out of reach of its 16-bit address." "the large project in the small model"

# The worked project for the 1D3135: its own data memory (a section in bank
# 12, a stack of two banks), both vectors, both priorities; what the chapter
# says the map and the runs show, and its command file as the chapter shows
# it.
run_block project64k.sh "64 KB project"
for printed in "checksum = 233150301 (0x0DE5975D)" "peak = 255 (0xFF)" "average = 128 (0x0080)" "volts = 2.5 (0x80200000)"; do
  check_contains "$out" "$printed" "the 64 KB project's run"
  says docs/worked-project.md "\`$printed\`"
done
check_contains "$(cat home/tq-64k/app.map 2>/dev/null)" ".stack      udata   0x000d00       data   0x000200" "the 64 KB project's stack of two banks"
says docs/worked-project.md "and the stack, \`.stack\`, at 0x000d00 with 0x200 bytes"
quoted docs/worked-project.md "dalvosim: interrupt routines ran 991251 of the 1000000 steps: they may take longer than the period of their interrupts" "the 64 KB project's routines requested too often"
check_contains "$out" "exit status 2" "the 64 KB project's routines requested too often end at the step limit"
lkr=$TQ_SOURCE/examples/dalvo-64k/1d3135.lkr
while IFS= read -r line; do
  grep -qxF -- "$line" "$lkr" || fail "docs/worked-project.md shows a line that 1d3135.lkr does not have: $line"
done < <(awk '/^```/ { if (open) open = 0; else { open = 1; plain = $0 == "```" } next }
  open && plain && !/^\.\.\./' "$TQ_SOURCE/docs/worked-project.md")
[ "$(grep -c '^DATABANK' "$lkr")" = 14 ] || fail "1d3135.lkr: the access RAM, 13 banks and the stack make the 1D3135's data memory"

# The limits of the worked project's device and core: the page moved past
# the device, then stretched past the core; both refused, quoted by the
# chapters.
run_block limits.sh "device and core limits"
for message in "Error - section 'tables' at 0x00020000 to 0x00020026 does not fit the program memory of processor 1D1951, whose last address is 0x0001ffff." \
  "Error - memory 'high' in './wide.lkr:4' ends at 0x01000000, past the last program-memory address 0x00ffffff of the core of processor 1D1951."; do
  check_contains "$out" "$message" "the limits block"
  says docs/program-memory.md "# prints $message"
  says docs/messages.md "\`$message\`"
done
check_no_file home/tq-limits/past.cof "a link past the device writes no executable"

# The guide's links: every relative link leads to a file or folder that
# exists, and every #anchor to a heading (or an id) of its document.
anchors() {  # <markdown file>: its anchors, one a line, as headings make them
  awk '
    /^```/ { fenced = !fenced; next }
    fenced { next }
    /^#+ / {
      h = tolower($0); sub(/^#+ /, "", h); gsub(/[^a-z0-9 _-]/, "", h); gsub(/ /, "-", h)
      n = seen[h]++; print (n ? h "-" n : h)
    }
    { s = $0; while (match(s, /id="[^"]+"/)) { print substr(s, RSTART + 4, RLENGTH - 5); s = substr(s, RSTART + RLENGTH) } }
  ' "$1"
}
links=0
declare -A anchors_of  # document -> its anchors, one a line, made once
while IFS=$'\t' read -r from target; do
  links=$((links + 1))
  case $target in http://* | https://* | mailto:*) continue ;; esac
  path=${target%%#*}
  file=$from
  [ -n "$path" ] && file=$(dirname "$from")/$path
  [ -e "$TQ_SOURCE/$file" ] || { fail "$from links to $target: no such file"; continue; }
  case $target in *'#'*) ;; *) continue ;; esac
  [ -n "${anchors_of[$file]+set}" ] || anchors_of[$file]=$'\n'$(anchors "$TQ_SOURCE/$file")$'\n'
  case "${anchors_of[$file]}" in
    *$'\n'"${target#*#}"$'\n'*) ;;
    *) fail "$from links to $target: $file has no such heading" ;;
  esac
done < <(cd "$TQ_SOURCE" && awk '
  /^```/ { fenced = !fenced; next }
  fenced { next }
  { s = $0; while (match(s, /\]\([^)]*\)/)) { print FILENAME "\t" substr(s, RSTART + 2, RLENGTH - 3); s = substr(s, RSTART + RLENGTH) } }
' "${guide[@]}" DEVELOPERS.md)
[ "$links" -gt 0 ] || fail "the guide's links: none found"

finish
