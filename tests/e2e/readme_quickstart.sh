#!/usr/bin/env bash
# The top README's command blocks, run as they stand, and the facts the README
# states about devices, target symbols and the C dialect.
#
# A block runs when the line before its "```sh" fence says
# "readme_quickstart.sh runs this block" (block1.sh, block2.sh, ... in their
# order, or the name given after it in parentheses, "(memory.sh)"). It runs
# with bash -e in a stand-in of the source tree's top folder (links to the
# source, and build/ to the tested build) with HOME in the scratch folder. A
# line of a marked block whose comment says
# "# writes a b" must write those files: they are removed before the line
# runs and must exist after it; one whose comment says "# prints TEXT" must
# print TEXT.
. "$(dirname "$0")/tqcclib.sh"

[ -n "$TQ_SOURCE" ] && [ -n "$TQ_TESTBIN" ] || { fail "TQ_SOURCE and TQ_TESTBIN must be set"; finish; }
need "$TQCC" "$SIM" "$TQ_TESTBIN/coffgen" "$FIXTURES/startup.o"
readme=$TQ_SOURCE/README.md
build=$(cd "$TQ_BIN/.." && pwd)
[ "$build/testbin" -ef "$TQ_TESTBIN" ] || fail "the test tools must lie in build/testbin beside build/bin"

# The stand-in of the top folder the README's commands start from.
top=$PWD/top
mkdir -p "$top" home
for entry in "$TQ_SOURCE"/*; do
  case "$(basename "$entry")" in build*) continue ;; esac
  ln -s "$entry" "$top/$(basename "$entry")"
done
ln -s "$build" "$top/build"

# The marked blocks, one file each: block1.sh, block2.sh, ... or as named.
awk '
  /readme_quickstart\.sh runs this block/ {
    marked = 1
    named = ""
    if (match($0, /runs this block \([a-z0-9]+\.sh\)/))
      named = substr($0, RSTART + 17, RLENGTH - 18)
    next
  }
  marked && /^```sh$/ { file = named != "" ? named : "block" (++n) ".sh"; inside = 1; marked = 0; next }
  inside && /^```$/ { inside = 0; close(file); next }
  inside { print > file }
' "$readme"
for f in block1.sh block2.sh memory.sh variadic.sh wide.sh port.sh register.sh banks.sh multifile.sh interrupt.sh; do
  [ -f "$f" ] || { fail "the README's marked command block $f is missing"; finish; }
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
        print "for f in " written "; do [ -f \"$f\" ] || { echo \"README: $f not written by: " NR "\" >&2; exit 1; }; done"
    }
  ' "$1" > "$2"
  grep -q 'rm -f' "$2" || fail "$1 names no file it writes"
}

# run_block <block> <what>: runs the block with its "# writes" checks; each
# "# prints TEXT" must be in what it printed.
run_block() {
  written "$1" "checked-$1"
  run env HOME="$PWD/home" bash -c 'cd "$1" && bash -e "$2"' "$1" "$top" "$PWD/checked-$1"
  check_rc 0 "the README's $2 runs as written"
  while IFS= read -r printed; do
    check_contains "$out" "$printed" "the $2 prints what its comment says"
  done < <(sed -n 's/.*# prints \(.*\)$/\1/p' "$1")
  grep -q '# prints ' "$1" || fail "the $2 runs no program in the simulator"
}

run_block block1.sh "quick start"
demo=$PWD/home/tq-demo
for f in main.o helper.o unused.o libhelp.lib sfr.o app.cof app.map app.cod app.lst app.hex run.cof; do
  check_file "$demo/$f" "quick start output $f"
done
check_no_file "$demo/main.err" "the example compiles without a word"
check_contains "$out" "Member: 'helper'" "tqlib /t lists the library's members"
check_contains "$(cat "$demo/app.lst" 2>/dev/null)" "ready = 1;" "the listing shows helper.c, taken from the library"
run srec_info "$demo/app.hex" -intel
check_rc 0 "srec_info accepts the quick start's INHX8M file"

# The memory block: a file's variables in one bank, the software stack's
# overflow unseen and seen, a larger stack. The stack check's message goes to
# the standard error; the README quotes its start.
run_block memory.sh "memory block"
stack_message="dalvosim: stack check: FSR1 = 0x508 wrapped inside its bank, for 0x608"
check_contains "$err" "$stack_message" "dalvosim --check-stack names the wrap"
tr '\n' ' ' < "$readme" | tr -s ' ' | grep -qF "\`$stack_message\`" ||
  fail "the README quotes the stack check's message: $stack_message"

# quoted <message> <what>: the block just run printed the message, and the
# README quotes it whole between backquotes.
quoted() {
  check_contains "$out" "$1" "$2 prints the message"
  tr '\n' ' ' < "$readme" | tr -s ' ' | grep -qF "\`$1\`" || fail "the README quotes $2's message: $1"
}

# A function with '...': the sum over the arguments below the last named
# parameter. Without -Oi+ an argument through '...' keeps its own type, so
# two constants pass as one byte each and one int read takes both (100 in
# its high byte, 20 in its low); with -Oi+ they pass as ints, and the
# README's program needs no casts.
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
      check_out "total = 123 (0x007B)" "with -Oi+ the README's sum needs no casts"
      ;;
  esac
done

# A single object larger than a bank: the command file's change; the file
# compiles as is, the bank of each constant index selected.
run_block wide.sh "large object block"
quoted "Error - section 'bigtable' can not fit the section. Section 'bigtable' length=0x0000012c" "the large object block's first link"

# A register of the device in a copy of the register description.
run_block port.sh "register block"
quoted "Error - could not resolve symbol 'PORTB' in file './port.o'." "the register block's link with sfr.o"

# Register code: registers and their bits, volatile accesses, inline
# assembly; access memory, sections and varlocate.
. "$(dirname "$0")/readme_registers.bash"

# A program of several files: two objects named data.o share their
# sections, the first of two libraries wins, a variable defined twice, and
# -Ol+ in one file but not the other (a link error one way, wrong values the
# other).
run_block multifile.sh "several files block"

# The main command's build (scripts/build.sh's configuration) makes the
# stand-ins that the quick start links with.
configure=$(grep -m1 '^cmake -S \. -B build ' "$TQ_SOURCE/scripts/build.sh")
[ -n "$configure" ] || fail "scripts/build.sh configures no build/"
run bash -c "cd \"\$1\" && ${configure/-B build /-B \"\$2\" }" configure "$TQ_SOURCE" "$PWD/mainbuild"
check_rc 0 "scripts/build.sh's configuration"
for f in sfr.o startup.o mathlib.o dalvo_test.lkr; do
  grep -q "runtime/$f\b" mainbuild/build.ninja 2>/dev/null || fail "the main command does not build build/runtime/$f"
done

# The README's statements that sentences must make whole: $readme_text is
# the README on one line.
readme_text=$(tr '\n' ' ' < "$readme" | tr -s ' ')
says() { grep -qF "$1" <<< "$readme_text" || fail "the README must say: $1"; }

# tq2hex: where INHX8M and INHX8S stop (exit 255), in byte addresses.
says "255 when INHX8M data lies at byte address 0x10000 or above, or INHX8S data at word address 0x10000 or above (INHX8S counts words of two bytes: byte address 0x20000)."
while read -r format address status; do
  printf '%s\n' "processor 1D0332" "flags F_EXEC" "section .code code abs paddr=$address" "data 0102" > hi.desc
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

# /q: every tool's error messages go too; the README says so in each
# program's options.
quiet="| quiet: no banner, no totals and no error messages either (a failure shows only in the exit status)"
[ "$(grep -cF -- "$quiet" "$readme")" -ge 4 ] || fail "the options of tqlib, tqlink, tq2hex and tq2cod say what /q hides"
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

# The device list: the README's command and its counts.
devices=$TQ_SOURCE/LanguageToolShared/ltproc_devices.inc
run bash -c 'cd "$1" && bash -e "$2"' devices "$top" "$PWD/block2.sh"
check_rc 0 "the README's device-list command runs"
check_contains "$out" '"1D0332"' "the device list shows the default device"
[ "$(printf '%s\n' "$out" | grep -c CORE_DALVO)" = "$(grep -c '^LTPROC.*CORE_DALVO' "$devices")" ] ||
  fail "the device-list command shows every Dalvo device"
count() { grep -c "^LTPROC.*CORE_$1" "$devices"; }
total=$(grep -c '^LTPROC' "$devices")
sentence="The toolchain knows $total devices: $(count AVREL) Avrel, $(count BEXA) Bexa, $(count CORRA) Corra and $(count DALVO) Dalvo."
tr '\n' ' ' < "$readme" | tr -s ' ' | grep -qF "$sentence" ||
  fail "the README's device counts: it must say '$sentence'"
cc_only=$(grep '^LTPROC_CC' "$devices" | sed 's/^[^"]*"\([^"]*\)".*/\1/' | paste -sd' ')
[ "$cc_only" = "1D0120 1D0140 1D2691" ] || fail "the README names 1D0120, 1D0140 and 1D2691 as the compiler's only devices, the list has: $cc_only"
tools_only=$(grep '^LTPROC_TOOLS' "$devices" | sed 's/^[^"]*"\([^"]*\)".*/\1/' | paste -sd' ')
[ "$tools_only" = "1B605" ] || fail "the README names 1B605 as the tools' only device, the list has: $tools_only"

# What a user must supply: every register and routine the code generator
# refers to is named in the README, and the README names no other.
rows=$(grep -o '{"[A-Za-z0-9_]*", [A-Z_]*, &ts' "$TQ_SOURCE/compiler/codegen/targetsymbols.cpp" | sed 's/{"\([^"]*\)".*/\1/')
[ -n "$rows" ] || fail "no target symbols found in compiler/codegen/targetsymbols.cpp"
supply=$(awk '/^## What you must supply/ { on = 1; next } /^## / { on = 0 } on' "$readme")
for name in $rows; do
  used=$(grep -rlw --include='*.cpp' --include='*.h' --include=gendalvoscript "ts$name" "$TQ_SOURCE/compiler" |
    grep -v '/targetsymbols\.' | head -1)
  case "$supply" in *"\`$name\`"*) listed=1 ;; *) listed= ;; esac
  [ -n "$used" ] && [ -z "$listed" ] && fail "the code generator refers to $name, which 'What you must supply' does not name"
  # _stack is the linker's symbol, which the start-up code reads.
  [ -z "$used" ] && [ -n "$listed" ] && [ "$name" != _stack ] && fail "'What you must supply' names $name, which no generated code refers to"
done

# The C dialect, as the README's table states it.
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
  says "| error $1 "
}
refused 1302 "an old-style definition" 'int f(a) int a; { return a; }'
# The 25th error stops the compiler without a word.
{ echo 'int x;'; for i in $(seq 30); do echo "void f$i(void) { x = undefined$i; }"; done; } > dialect.c
run "$TQCC" -q dialect.c
check_rc 25 "30 errors: the compiler stops at the 25th"
[ "$(grep -c 'Error \[1105\]' <<< "$out")" = 25 ] || fail "30 errors: 25 are shown: $out"
says "The compiler stops at the 25th error without a word"
# A syntax error ends the compilation and hides the translation's errors,
# those before it too; so does an error of the parse.
printf '%s\n' 'int x;' 'void f(void) { x = undefined1; }' 'void g(void) { x = = 1; }' 'void h(void) { x = = 2; }' > dialect.c
run "$TQCC" -q dialect.c
check_rc 1 "a syntax error after an undefined symbol"
check_out "dialect.c:3:Error: syntax error at '='" "a syntax error is the only message, without a number"
printf '%s\n' 'int x;' 'void f(void) { x = undefined1; }' 'int y = 0x;' > dialect.c
run "$TQCC" -q dialect.c
check_out "dialect.c:3:Error [1064] invalid constant '0x'" "an error of the parse hides the translation's"
says "A syntax error prints without a number, \`file:line:Error: syntax error at 'x'\`, and ends the compilation at once."
says "hides every error the translation would have found, those before it in the file too"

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
printf '%s\n' 'void f(int p) { int a = p; }' > dialect.c
run "$TQCC" -q -Ol+ dialect.c
check_contains "$out" "Error [1214]" "with -Ol+ a local's initialiser must be constant"
printf '%s\n' 'void (*fp)(int a);' > dialect.c
run "$TQCC" -q -Ol+ dialect.c
check_contains "$out" "Error [1175]" "with -Ol+ a function pointer's parameters need auto"
says "a local's initialiser then runs once, at start-up, not at each call, so it must be constant (else error 1214)"
says "the parameters of a function pointer's type must be declared \`auto\` (else error 1175)"

# The frame limits hold with the large stack too.
printf '%s\n' 'void f(void) { unsigned char buf[121]; buf[0] = 1; }' > dialect.c
run "$TQCC" -q -ls dialect.c
check_contains "$out" "Error [1300]" "121 bytes of locals with -ls"
printf '%s\n' 'struct big { unsigned char b[121]; }; unsigned char o;' 'void f(struct big s) { o = s.b[0]; }' > dialect.c
run "$TQCC" -q -ls dialect.c
check_contains "$out" "Error [1301]" "121 bytes of parameters with -ls"
says "one function's frame holds at most 120 bytes of local variables (error 1300) and 120 bytes of parameters (error 1301), with or without \`-ls\`"

cat > dialect.c <<'EOF'
// The rows of the README's dialect table that compute a value.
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
[ -f temps.sh ] || fail "the README's marked command block temps.sh is missing"
run_block temps.sh "temporaries block"

# Interrupts: the checksum with the routines firing is the one without
# them; the routines ran.
run_block interrupt.sh "interrupt block"
[ "$(printf '%s\n' "$out" | grep -c '^checksum = 21162 (0x52AA)$')" = 2 ] ||
  fail "the interrupt block's checksum is the same with interrupts: $out"
check_contains "$out" "events = 108 (0x6C)" "the low-priority routine ran"
says "The second run prints \`checksum = 21162 (0x52AA)\` too, with \`ticks = 54 (0x0036)\` and \`events = 108 (0x6C)\`"

finish
