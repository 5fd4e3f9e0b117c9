#!/usr/bin/env bash
# Files compiled to disagree on how they call and address each other: each
# object records the options that matter (its interrupt routines, its
# varlocate pragmas' banks),
# the linker refuses a link where files that use each other disagree
# (naming both files and the option), and
# links the files that differ only where it does not matter, with the values
# right. The record stays out of the executable, its COD file and its map,
# and the librarian keeps it.
. "$(dirname "$0")/tqcclib.sh"
need "$TQCC" "$TQ_BIN/tqcpp" "$TQ_BIN/_tqlink" "$TQ_BIN/tqlink" "$TQ_BIN/tqlib" "$SIM" "$COFFDUMP" \
  "$TQ_TESTBIN/coddump" "$FIXTURES/startup.o" "$FIXTURES/mathlib.o" "$FIXTURES/sfr.o"

cat > ptr.c <<'C'
char first_char(rom char *s) { return s[0]; }
C
cat > text.c <<'C'
int scale(int v, int k) { return v * k + 1; }
int which(void) { return 2; }
C
cat > main.c <<'C'
char first_char(rom char *s);
int scale(int v, int k);
int which(void);
char c;
int a, w;
int main(void)
{
    c = first_char("Hello");
    a = scale(6, 7);
    w = which();
    return 0;
}
C
cat > level.c <<'C'
int level;
int get_level(void) { return level; }
C
cat > near.c <<'C'
extern near int level;
int get_level(void);
int seen;
int main(void) { level = 9; seen = get_level(); return 0; }
C
sed 's/extern near int/extern int/' near.c > plain.c

# compile <options> <file>: the object of that file.
compile() {
  run "$TQCC" -q $1 "$2"
  check_rc 0 "$2 ${1:-(default)}: compiles"
}
# refuse <what> <text> <objects...>: the link fails with a message that
# holds the text.
refuse() {
  local what=$1 message=$2
  shift 2
  rm -f app.cof
  run "$TQ_BIN/_tqlink" /o app.cof "$FIXTURES/dalvo_test.lkr" "$FIXTURES/startup.o" "$FIXTURES/mathlib.o" \
    "$FIXTURES/sfr.o" "$@"
  check_rc 1 "$what: refused"
  check_contains "$out" "$message" "$what: the message"
  check_no_file app.cof "$what: no executable"
}

# Both alike: the values are right.
compile "" ptr.c
compile "" text.c
compile "" main.c
link_fixtures app main.o ptr.o text.o
check_rc 0 "alike: links"
run "$SIM" --print c:1 --print a:2 --print w:2 app.cof
check_out 'c = 72 (0x48)
a = 43 (0x002B)
w = 2 (0x0002)' "alike: the values"

# The memory models: a pointer to program memory of 2 bytes in main.o, of 3
# in ptr.o; text.o shares no such pointer with main.o.
compile -ml ptr.c
compile -ml text.c
refuse "-ml in ptr.c and text.c" "Error - file './main.o' (compiled without -ml) and file './ptr.o' (compiled with -ml) see the program-memory pointers of 'first_char' with other sizes (2 bytes in the first, 3 bytes in the second): compile both files with -ml or both without it, or declare the pointers 'near' or 'far'." \
  main.o ptr.o text.o
sed -i 's/rom char \*s/far rom char *s/' ptr.c main.c
compile -ml ptr.c
compile "" main.c
link_fixtures app main.o ptr.o text.o
check_rc 0 "-ml in ptr.c and text.c, the pointer declared far: links"
run "$SIM" --print c:1 --print a:2 app.cof
check_out 'c = 72 (0x48)
a = 43 (0x002B)' "-ml in ptr.c and text.c, the pointer declared far: the values"

# Parameter passing: scale takes its arguments in its static objects with
# -Ol+; which(void) takes none, so -Ol+ on either side alone is harmless.
compile -Ol+ text.c
refuse "-Ol+ in text.c only" "Error - file './main.o' (compiled without -Ol+) passes the arguments of 'scale' on the stack, but file './text.o' (compiled with -Ol+) defines 'scale' taking them in its static parameter objects '#scale:0', '#scale:1'" \
  main.o ptr.o text.o
compile "" text.c
compile "-ml -Ol+" ptr.c
compile -Ol+ main.c
refuse "-Ol+ in main.c only" "Error - file './main.o' (compiled with -Ol+) passes the arguments of 'scale' in the static parameter objects '#scale:0', '#scale:1', but file './text.o' (compiled without -Ol+) defines 'scale' taking them on the stack" \
  main.o ptr.o text.o
sed -i 's/int scale(int v, int k)/int scale(auto int v, auto int k)/' text.c main.c
compile -ml ptr.c
compile -Ol+ text.c
compile "" main.c
link_fixtures app main.o ptr.o text.o
check_rc 0 "-Ol+ in text.c only, the parameters auto: links"
run "$SIM" --print a:2 --print w:2 app.cof
check_out 'a = 43 (0x002B)
w = 2 (0x0002)' "-Ol+ in text.c only, the parameters auto: the values"

# A library member is checked as an object is.
sed -i 's/int scale(auto int v, auto int k)/int scale(int v, int k)/' text.c main.c
compile -Ol+ text.c
run "$TQ_BIN/tqlib" /q /c text.lib text.o
check_rc 0 "tqlib takes an object with its record"
run "$TQ_BIN/tqlib" /t text.lib
check_contains "$out" "Member: 'text'" "tqlib lists it"
refuse "-Ol+ in a library member" "Error - file './main.o' (compiled without -Ol+) passes the arguments of 'scale' on the stack, but file './text.lib(text)' (compiled with -Ol+)" \
  main.o ptr.o ./text.lib

# The access bank: level lies in a bank, near.c reaches it without a bank
# select; so does plain.c compiled with -Oa+. Defined with -Oa+ (in the
# access bank), it is reached right from a file without it.
compile "" level.c
compile "" near.c
refuse "extern near for a variable in a bank" "Error - file './near.o', section '.code_near.o', reaches symbol 'level' through the access bank, without a bank select, but file './level.o' defines it at 0x0060, outside the access bank" \
  near.o level.o
compile -Oa+ plain.c
refuse "-Oa+ in the file that reaches it" "compile both files with -Oa+ or both without it (the first is compiled with it)" \
  plain.o level.o
compile -Oa+ level.c
compile "" plain.c
link_fixtures app plain.o level.o
check_rc 0 "-Oa+ in the file that defines it: links"
run "$SIM" --print seen:2 app.cof
check_out 'seen = 9 (0x0009)' "-Oa+ in the file that defines it: the value"

# A stack across a bank's end, and code that keeps FSR1 and FSR2 in a bank.
sed 's/^DATABANK   NAME=gpr4      START=0x400  END=0x4FF$/DATABANK   NAME=gpr4      START=0x400  END=0x4EF/;
     s/^DATABANK   NAME=stack     START=0x500  END=0x5FF  PROTECTED$/DATABANK   NAME=stack     START=0x4F0  END=0x5FF  PROTECTED/;
     s/^STACK SIZE=0x100 RAM=stack$/STACK SIZE=0x110 RAM=stack/' "$FIXTURES/dalvo_test.lkr" > wide.lkr
grep -q 'START=0x4F0' wide.lkr || fail "wide.lkr: the stack moved"
compile "" text.c
run "$TQ_BIN/_tqlink" /o app.cof wide.lkr "$FIXTURES/startup.o" "$FIXTURES/mathlib.o" "$FIXTURES/sfr.o" main.o ptr.o text.o
check_rc 1 "a stack across 0x500, compiled without -ls"
check_contains "$out" "Error - the stack (0x04f0 to 0x05ff) lies across the bank boundary at 0x0500, but file './main.o' was compiled without -ls" \
  "a stack across 0x500: the message"
compile -ls text.c
compile "-ml -ls" ptr.c
compile -ls main.c
run "$TQ_BIN/_tqlink" /q /o app.cof wide.lkr "$FIXTURES/startup.o" "$FIXTURES/mathlib.o" "$FIXTURES/sfr.o" main.o ptr.o text.o
check_rc 0 "a stack across 0x500, compiled with -ls: links"

# A varlocate pragma's bank: the variables of another file that the code
# takes to lie in bank 2 lie there only where a SECTION line puts them.
cat > log.c <<'C'
#pragma udata logdata
unsigned char events[100], count;
#pragma udata
C
cat > use.c <<'C'
extern unsigned char events[100], count;
#pragma varlocate 2 events, count
unsigned char sum;
int main(void) { events[1] = 4; count = 7; sum = events[1] + count; return 0; }
C
compile "" log.c
compile "" use.c
refuse "a varlocate that does not hold" "Error - file './use.o' takes 'count' to lie in bank 2 (#pragma varlocate), but 'count' (file './log.o') lies at 0x00c4, in bank 0" \
  use.o log.o
cp "$FIXTURES/dalvo_test.lkr" banks.lkr
echo "SECTION    NAME=logdata   RAM=gpr2" >> banks.lkr
run "$TQ_BIN/_tqlink" /q /o app.cof banks.lkr "$FIXTURES/startup.o" "$FIXTURES/mathlib.o" "$FIXTURES/sfr.o" use.o log.o
check_rc 0 "a varlocate that holds: links"
run "$SIM" --print sum:1 app.cof
check_out 'sum = 11 (0x0B)' "a varlocate that holds: the value"

# Interrupt routines of another file: reached from their own vectors; not
# called as functions, not a high-priority one from the low vector.
cat > isr.c <<'C'
unsigned char hits;
#pragma interrupt fast_isr
void fast_isr(void) { hits++; }
#pragma interruptlow slow_isr
void slow_isr(void) { hits += 2; }
C
cat > vectors.c <<'C'
void fast_isr(void);
void slow_isr(void);
#pragma code high_vector=0x08
void high_vector(void) { _asm goto fast_isr _endasm }
#pragma code low_vector=0x18
void low_vector(void) { _asm goto slow_isr _endasm }
#pragma code
int main(void) { return 0; }
C
sed 's/goto fast_isr/goto X/; s/goto slow_isr/goto fast_isr/; s/goto X/goto slow_isr/' vectors.c > swapped.c
sed 's/return 0;/fast_isr(); return 0;/' vectors.c > called.c
for f in isr vectors swapped called; do compile "" $f.c; done
link_fixtures app vectors.o isr.o
check_rc 0 "each routine from its vector: links"
refuse "a high-priority routine from the low vector" "Error - file './swapped.o' sends the low-priority interrupts (0x0018) to 'fast_isr', a high-priority routine of file './isr.o' (#pragma interrupt)" \
  swapped.o isr.o
refuse "an interrupt routine called" "Error - file './called.o', section '.code_called.o', calls 'fast_isr', an interrupt routine of file './isr.o', as a function: its RETFIE turns the interrupts on." \
  called.o isr.o

# Another file's routine reached any other way than from a vector: a jump
# in _asm from an ordinary function, its address in code, in a rom table of
# pointers, in an initialised pointer. Each refused, naming the place.
while IFS='|' read -r what source message; do
  printf 'void fast_isr(void);\nvoid slow_isr(void);\n%s\n' "$source" > kick.c
  compile "" kick.c
  refuse "$what" "$message" vectors.o isr.o kick.o
done <<'CASES'
a goto from an ordinary function|void kick(void) { _asm goto fast_isr _endasm }|Error - file './kick.o', section '.code_kick.o', jumps to 'fast_isr', an interrupt routine of file './isr.o', from code that is no interrupt vector's (in 'kick', at 0x017e): its RETFIE returns to that code's caller with the interrupts on. Jump to a routine only from its vector (the code that an absolute section puts at 0x08 or 0x18), and call a function of its own from both.
the address in a pointer|void (*fp)(void); void take(void) { fp = fast_isr; }|Error - file './kick.o', section '.code_kick.o', takes the address of 'fast_isr', an interrupt routine of file './isr.o' (in 'take', at 0x0180): a call through it runs the routine as a function, whose RETFIE turns the interrupts on. Point at an ordinary function instead, which the routine may call too.
a rom table of pointers|void (*rom table[2])(void) = { slow_isr, slow_isr };|Error - file './kick.o', section '.romdata_kick.o', takes the address of 'slow_isr', an interrupt routine of file './isr.o' (in 'table', at 0x
an initialised pointer|void (*ip)(void) = slow_isr;|Error - file './kick.o', section '.idata_kick.o', takes the address of 'slow_isr', an interrupt routine of file './isr.o' (in 'ip', at 0x
CASES
says docs/interrupts.md "\`Error - file './kick.o', section '.code_kick.o', jumps to 'fast_isr', an interrupt routine of file './isr.o', from code that is no interrupt vector's (in 'kick', at 0x017e): ...\`"
says docs/several-files.md "jumped to from code that is no vector's (its \`RETFIE\` returns to that code's caller), or whose address any code or data takes"

# A vector of one file that dispatches to the routines of two others, on
# a command file whose vectors' page reaches past 0x28: the low vector's
# way goes on past skipped jumps and a skipped retfie, as the compiler
# follows it. The same program in one file compiles and links. A
# high-priority routine at its end, or a jump after a retfie that no skip
# stands before, is refused as the compiler refuses it in one file.
cat > tock.c <<'C'
unsigned char tocks;
#pragma interruptlow tock
void tock(void) { tocks++; }
C
cat > dispatch.c <<'C'
extern volatile near unsigned char INTCON;
void fast_isr(void);
void slow_isr(void);
void tock(void);
#pragma code high_vector=0x08
void high_vector(void) { _asm btfsc INTCON, 2, 0
    bra fast_isr
    retfie 1 _endasm }
#pragma code low_vector=0x18
void low_vector(void)
{
    _asm btfsc INTCON, 1, 0
    goto slow_isr
    btfsc INTCON, 2, 0
    goto tock
    btfss INTCON, 0, 0
    retfie 0
    goto slow_isr _endasm
}
#pragma code
int main(void) { return 0; }
C
sed 's/END=0x29/END=0x3F/; s/START=0x2A/START=0x40/' "$FIXTURES/dalvo_test.lkr" > vectors.lkr
sed 's/goto slow_isr _endasm/goto fast_isr _endasm/' dispatch.c > tohigh.c
sed 's/btfss INTCON, 0, 0/movf INTCON, 0, 0/' dispatch.c > afterend.c
for f in tock dispatch tohigh afterend; do compile "" $f.c; done
(echo 'unsigned char tocks;'; cat dispatch.c isr.c; sed 1d tock.c) > whole.c
compile "" whole.c
for objects in "dispatch.o isr.o tock.o" whole.o; do
  run "$TQ_BIN/_tqlink" /q /o app.cof vectors.lkr "$FIXTURES/startup.o" "$FIXTURES/mathlib.o" "$FIXTURES/sfr.o" $objects
  check_rc 0 "a dispatch to the routines of $objects: links"
done
for f in tohigh afterend; do
  rm -f app.cof
  run "$TQ_BIN/_tqlink" /o app.cof vectors.lkr "$FIXTURES/startup.o" "$FIXTURES/mathlib.o" "$FIXTURES/sfr.o" $f.o isr.o tock.o
  check_rc 1 "$f: refused"
  case $f in
    tohigh) message="Error - file './tohigh.o' sends the low-priority interrupts (0x0028) to 'fast_isr', a high-priority routine of file './isr.o'" ;;
    *) message="Error - file './afterend.o', section 'low_vector', jumps to 'slow_isr', an interrupt routine of file './isr.o', from code that is no interrupt vector's (in 'low_vector', at 0x0028)" ;;
  esac
  check_contains "$out" "$message" "$f: the message"
  check_no_file app.cof "$f: no executable"
done

# A damaged record is refused by the linker and the librarian, naming the
# file and the entry, and the check it serves is not skipped: called.o's
# call of fast_isr. patch32 <file> <entry> <field offset> <value> writes a
# 32-bit field of a symbol entry; set_name <file> <entry> <name> its name.
symptr=$(od -An -tu4 -j8 -N4 isr.o | tr -d ' ')
entry_of() { "$COFFDUMP" "$1" | sed -n "s/^Index\[\([0-9]*\)\]= Symbol: _n_name=$2, .*/\1/p" | head -1; }
patch32() {
  local v=$4
  printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((v & 255)) $((v >> 8 & 255)) $((v >> 16 & 255)) $((v >> 24 & 255)))" |
    dd of="$1" bs=1 seek=$((symptr + 18 * $2 + $3)) conv=notrunc status=none
}
set_name() { printf '%-8s' "$3" | tr ' ' '\0' | dd of="$1" bs=1 seek=$((symptr + 18 * $2)) conv=notrunc status=none; }
tqcc_at=$(entry_of isr.o .tqcc)
isr_at=$(entry_of isr.o .isr)
fast_at=$(("$("$COFFDUMP" isr.o | sed -n 's/.*_n_name=\.isr, n_value=\(0x[0-9a-f]*\),.*/\1/p' | head -1)"))
file_aux=$(($(entry_of isr.o .file) + 1))
size=$("$COFFDUMP" isr.o | grep -c '^Index')
[ -n "$tqcc_at" ] && [ -n "$isr_at" ] && [ -n "$fast_at" ] || fail "isr.o: the record's entries"
while IFS='|' read -r what edit message; do
  cp isr.o bad.o
  eval "$edit"
  refuse "$what" "Error - Coff file './bad.o' has a damaged compile record: $message" called.o bad.o
  run "$TQ_BIN/tqlib" /c bad.lib bad.o
  check_rc 1 "$what: tqlib /c refuses"
  check_contains "$out" "Error - Coff file 'bad.o' has a damaged compile record: $message" "$what: tqlib /c"
  check_no_file bad.lib "$what: tqlib /c writes nothing"
done <<CASES
an .isr entry past the table|patch32 bad.o $isr_at 8 4294967295|entry $isr_at ('.isr') names entry 4294967295, past the symbol table's $size entries.
an .isr entry far past the table|patch32 bad.o $isr_at 8 99999|entry $isr_at ('.isr') names entry 99999, past the symbol table's $size entries.
an .isr entry at itself|patch32 bad.o $isr_at 8 $isr_at|entry $isr_at ('.isr') names entry $isr_at, itself.
an .isr entry at an aux entry|patch32 bad.o $isr_at 8 $file_aux|entry $isr_at ('.isr') names entry $file_aux, an aux entry.
a routine of both priorities|patch32 bad.o $((isr_at + 1)) 8 $fast_at|entry $((isr_at + 1)) ('.isr') contradicts entry $isr_at on 'fast_isr' (0x0001 there, 0x0002 here).
two .tqcc entries|set_name bad.o $isr_at .tqcc|entry $isr_at ('.tqcc') is a second '.tqcc' entry (the first is entry $tqcc_at).
entries without a .tqcc entry|set_name bad.o $tqcc_at .tqcX|entry $isr_at ('.isr') stands before the record's '.tqcc' entry, or in an object without one.
CASES
rm -f bad.o

# Interrupt routines and the static objects of another file's functions:
# divide.c compiled with -Ol+ keeps its parameters and locals in static
# objects. A routine that calls it while main (of its file, or of a third
# one) does is refused unless its save= list holds them; a section of the
# routine's own file holding other variables is no such list.
cat > divide.c <<'C'
static unsigned int half(unsigned int x) { unsigned int h; h = x >> 1; return h; }
unsigned int divide(unsigned int a, unsigned int b) { unsigned int q; q = a / b; return q + half(0); }
C
cat > tick.c <<'C'
unsigned int divide(unsigned int a, unsigned int b);
unsigned int ticks;
#pragma udata mine
unsigned int unrelated;
#pragma udata
#pragma interrupt tick
void tick(void) { ticks += divide(1000, 7); }
C
cat > checks.c <<'C'
extern volatile near unsigned char INTCON;
unsigned int divide(unsigned int a, unsigned int b);
unsigned int sum;
int main(void)
{
    unsigned int i;
    INTCON = 0x80;
    for (i = 1; i < 200; i++)
        sum += divide(45031u, i);
    INTCON = 0;
    return 0;
}
C
cat > hivec.c <<'C'
void tick(void);
#pragma code high_vector=0x08
void high_vector(void) { _asm goto tick _endasm }
#pragma code
C
for f in divide tick checks; do compile -Ol+ $f.c; done
compile "" hivec.c
(sed 's/#pragma interrupt tick/& save=section("mine")/' tick.c; sed 's/^unsigned int divide.*//' checks.c) > both.c
run "$TQCC" -q -Ol+ both.c
check_rc 1 "a save list of the routine's own section: refused"
check_contains "$out$err" "both.c:7:Error [1240] interrupt routine 'tick' calls 'divide' of another file (tick -> divide), which keeps parameter 1, parameter 2 in static objects there, but the routine's save= list names only sections of this file ('mine'), which hold none of them" \
  "a save list of the routine's own section: the message"
sed -i 's/save=section("mine")/save=section("mine"), section(".udata_divide.o")/' both.c
compile -Ol+ both.c
refuse "a routine and main of a third file" "Error - interrupt routine 'tick' of file './tick.o' calls 'divide' of file './divide.o' (tick -> divide), which keeps '#divide:0', '#divide:1' and 'q' in static objects, and 'main' of file './checks.o' calls it too: the routine may interrupt that call and overwrite its values. Save the section that holds them in the routine's save= list (section(\".udata_divide.o\")), or declare the parameters and locals of 'divide' 'auto'." \
  checks.o tick.o divide.o hivec.o
sed -i 's/#pragma interrupt tick/& save=section(".udata_divide.o")/' tick.c
compile -Ol+ tick.c
link_fixtures app checks.o tick.o divide.o hivec.o
check_rc 0 "the routine saves divide's objects: links"
run "$SIM" --print sum:2 app.cof
quiet=$out
run "$SIM" --timer-high 1000 --print sum:2 --print ticks:2 app.cof
check_contains "$out" "$quiet" "the routine saves divide's objects: main's sum the same under the timer"
case $out in *"ticks = 0 "*) fail "the timer's routine never ran" ;; esac
link_fixtures app both.o divide.o hivec.o
check_rc 0 "the routine and main of one file, divide's section saved: links"

# A routine that no code of the link leads to: a warning with /v.
run "$TQ_BIN/_tqlink" /v /o app.cof "$FIXTURES/dalvo_test.lkr" "$FIXTURES/startup.o" "$FIXTURES/mathlib.o" \
  "$FIXTURES/sfr.o" checks.o tick.o divide.o
check_rc 0 "a routine without a vector: links"
check_contains "$out" "Warning - interrupt routine 'tick' of file './tick.o' is reached by no code of the link: no vector leads to it" \
  "a routine without a vector: the warning"
run "$TQ_BIN/_tqlink" /v /o app.cof "$FIXTURES/dalvo_test.lkr" "$FIXTURES/startup.o" "$FIXTURES/mathlib.o" \
  "$FIXTURES/sfr.o" checks.o tick.o divide.o hivec.o
case $out in *"Warning - interrupt routine"*) fail "a routine with its vector: warned" ;; esac

# A routine with its vector in a library member that nothing names: left
# out, with a warning (/v) naming the library, the member and the vector;
# none when the member's object is linked, or another object holds the
# vector.
cat > isrvec.c <<'C'
unsigned char hits;
#pragma interrupt fast_isr
void fast_isr(void) { hits++; }
#pragma code high_vector=0x08
void high_vector(void) { _asm goto fast_isr _endasm }
#pragma code
C
printf 'int main(void) { return 0; }\n' > plainmain.c
mkdir -p vec
cp isrvec.c vec/isr.c
(cd vec && compile "" isr.c)
compile "" plainmain.c
rm -f drivers.lib
run "$TQ_BIN/tqlib" /q /c drivers.lib vec/isr.o
check_rc 0 "the library of a vector"
vector_warning="Warning - library member './drivers.lib(isr)' holds the high-priority interrupt vector 0x08 (section 'high_vector' at 0x0008), which no input of the link holds, but the link leaves the member out: no input refers to a symbol that it defines. Link the member's object itself, or refer to a symbol of the member (call a function of its file)."
while IFS='|' read -r what inputs warned; do
  # shellcheck disable=SC2086 # the inputs are words
  run "$TQ_BIN/tqlink" /v /o app.cof "$FIXTURES/dalvo_test.lkr" "$FIXTURES/startup.o" "$FIXTURES/mathlib.o" \
    "$FIXTURES/sfr.o" $inputs
  check_rc 0 "$what: links"
  case $warned in
    yes) check_contains "$out" "$vector_warning" "$what: the warning" ;;
    *) case $out in *"Warning - library member"*) fail "$what: warned" ;; esac ;;
  esac
done <<'CASES'
a vector left out in a library|plainmain.o ./drivers.lib|yes
the member's object linked|plainmain.o vec/isr.o|no
another object holds the vector|plainmain.o hivec.o tick.o divide.o ./drivers.lib|no
CASES
says docs/interrupts.md "\`${vector_warning%%: no input*}: ...\`"

# A parameter declared static in one file's declaration only, neither file
# compiled with -Ol+: the message names that declaration and its file.
printf 'int f(static int a, int b);\nint r;\nint main(void) { r = f(1, 2); return 0; }\n' > callf.c
printf 'int f(int a, int b) { return a + b; }\n' > deff.c
compile "" callf.c
compile "" deff.c
refuse "a static parameter of one declaration" "Error - file './callf.o' (compiled without -Ol+, but its declaration of 'f' makes parameter 1 'static') passes the arguments of 'f' in the static parameter objects '#f:0', but file './deff.o' (compiled without -Ol+) defines 'f' taking them on the stack: declare the parameters of 'f' alike in both files, 'static' or 'auto' in both." \
  callf.o deff.o

# The record: in the object, not in the executable, its map or its COD file.
run "$COFFDUMP" main.o
check_contains "$out" "_n_name=.tqcc, n_value=0x00000008, n_scnum=-2" "the object records -ls"
check_contains "$out" "_n_name=.romptr" "the object records first_char's pointer"
check_contains "$out" "_n_name=.call" "the object records main's calls"
run "$TQ_BIN/tqlink" /m app.map /o app.cof "$FIXTURES/dalvo_test.lkr" "$FIXTURES/startup.o" "$FIXTURES/mathlib.o" \
  "$FIXTURES/sfr.o" main.o ptr.o text.o
check_rc 0 "tqlink: links, converts"
run "$COFFDUMP" app.cof
case $out in *".tqcc"* | *".romptr"* | *"_n_name=.fn,"* | *"_n_name=.call,"*) fail "the executable holds the record" ;; esac
case $(cat app.map) in *".tqcc"* | *".romptr"*) fail "the map file names the record" ;; esac
run "$TQ_TESTBIN/coddump" app.cod
check_rc 0 "coddump reads the COD file"
case $out in *".tqcc"* | *".romptr"*) fail "the COD file names the record" ;; esac
check_contains "$out" "first_char" "the COD file names the program's symbols"

finish
