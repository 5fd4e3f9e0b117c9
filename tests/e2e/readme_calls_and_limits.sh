#!/usr/bin/env bash
# The guide's statements tried as written: the dialect table's rows on a call of
# an undeclared function and on warning 2057, a call through '...' under
# -Ol+ (error 1223), the advice for a unit too large for one section, the
# largest types and objects, and the linker's message on parts of a section
# across a bank's end; what static parameters rule out (errors 1226, 1227,
# 1230), an interrupt routine's parameters and return value before and
# after its pragma (1107, 1108, 1109), what save= takes (1224, 1225 and the
# linker's message), a math routine in C (1228) and a varlocate against the
# file's own placement (1229); structures of 2 to 4 bytes in .tmpdata as
# the scalars of their size.
. "$(dirname "$0")/tqcclib.sh"
need "$TQCC" "$TQ_BIN/tqcpp" "$COFFDUMP" "$SIM" "$FIXTURES/startup.o"
[ -n "$TQ_SOURCE" ] || { fail "TQ_SOURCE must be set"; finish; }

# compiled <what> <expected diagnostics, one per line, or nothing> <C text>
# <tqcc options>...: tqcc prints exactly these diagnostics (without the
# file and line) with each option set ("" for none).
compiled() {
  local what=$1 expected=$2 text=$3 got options
  shift 3
  printf '%s\n' "$text" > claim.c
  for options in "$@"; do
    rm -f claim.o
    # shellcheck disable=SC2086 # no options is no word
    run "$TQCC" -q $options claim.c
    got=$(printf '%s\n' "$out" | sed 's/^claim\.c:[0-9]*://' | grep -v '^$')
    [ "$got" = "$expected" ] || fail "$what (${options:-as is}): expected
$expected
got
$got"
  done
}

# A call of an undeclared function declares 'int NAME();' at file scope.
call='int a(void) { return calc(1); }'
w2058='Warning [2058] call of function without prototype'
compiled "a later use outside the block" "$w2058" "$call int (*p)() = calc;" "" -Oi+
compiled "a later definition that agrees" "$w2058" "$call int calc(int x) { return x; }" "" -Oi+
compiled "a later enumerator of the name" "$w2058
Error [1109] type mismatch in redeclaration of 'calc'" "$call enum { calc = 3 };" "" -Oi+
compiled "a later definition that does not agree" "$w2058
Error [1109] type mismatch in redeclaration of 'calc'" "$call long calc(int x) { return x; }" "" -Oi+
says docs/dialect.md "the call declares \`int calc();\` at file scope, not in the block as C89 has it"

# Warning 2057: an assignment as a condition, or compared with zero, on
# every type; a char's compared with zero is quiet with -Oi+ alone; an
# assignment first and a test after, or a comparison with another value,
# is quiet.
cat > claim.c <<'C'
char *p; char *alloc(void); int n; int next(void); long l; char c; char *s;
void f(void)
{
    if ((p = alloc()) == 0) n = 1;
    if ((n = next()) != 0) n = 1;
    if (!(n = next())) n = 1;
    if (0 != (n = next())) n = 1;
    if (n = next()) n = 1;
    if ((l = n) != 0) n = 1;
    while ((c = *s++) != 0) n = 1;
    p = alloc(); if (p == 0) n = 1;
    if ((n = next()) == 1) n = 2;
}
C
for options in "" -Oi+ -nw2057 "-nw2057 -Oi+"; do
  # shellcheck disable=SC2086 # no options is no word
  run "$TQCC" -q $options claim.c
  check_rc 0 "the 2057 program (${options:-as is})"
  lines=$(printf '%s\n' "$out" | sed -n 's/^claim\.c:\([0-9]*\):Warning \[2057\] possibly incorrect test of assignment$/\1/p' | paste -sd' ')
  case $options in
    "") want="4 5 6 7 8 9 10" ;;
    -Oi+) want="4 5 6 7 8 9" ;;
    *) want= ;;
  esac
  [ "$lines" = "$want" ] || fail "2057 (${options:-as is}) on lines '$lines', expected '$want': $out"
done
says docs/dialect.md "draws it in both typings, on an \`int\`, a \`long\` or a pointer as on a \`char\`"

# -Ol+ and a call through '...': error 1223 at the call, for each argument
# through it; without -Ol+ the same file compiles.
variadic='int f(int n, ...);
char buf[4];
void g(void)
{
    f(1, buf);
    f(1, (int)2);
}'
printf '%s\n' "$variadic" > claim.c
for options in -Ol+ "-Ol+ -Oi+"; do
  rm -f claim.o
  # shellcheck disable=SC2086 # two options are two words
  run "$TQCC" -q $options claim.c
  check_rc 2 "two calls through '...' with $options"
  check_out "claim.c:5:Error [1223] argument 2 goes through '...', which has no static parameter object for it under -Ol+
claim.c:6:Error [1223] argument 2 goes through '...', which has no static parameter object for it under -Ol+" \
    "each argument through '...' is 1223 at its call ($options)"
  check_no_file claim.o "no object after 1223 ($options)"
done
compiled "the calls through '...' without -Ol+" "" "$variadic" "" -Oi+
says docs/dialect.md "an argument through \`...\` has none to go to: each such argument is error 1223 at its call"

# Static parameters: a definition with '...' cannot reach its arguments
# (1226, not with its named parameters auto); a function that calls itself
# (1227, not with its parameters and locals auto); an interrupt routine's
# call of a function that main calls too (1230, not when the routine saves
# the section that holds the objects).
sum='int sum(unsigned char count, ...)
{
    return count;
}'
compiled "a definition with '...' under -Ol+" "Error [1226] function 'sum' takes '...' but its parameter 'count' is static: it cannot reach the arguments through '...'" "$sum" -Ol+ "-Ol+ -Oi+"
compiled "a definition with '...' and an auto parameter" "" "${sum/unsigned char count/auto unsigned char count}" -Ol+ "-Ol+ -Oi+"
says docs/dialect.md "could not reach them: it is error 1226 at the parameter"
fib='int fib(int n)
{
    return n < 2 ? n : fib(n - 1) + fib(n - 2);
}'
compiled "a function that calls itself under -Ol+" "Error [1227] 'fib' calls itself (fib -> fib) but keeps parameter 'n' in static objects, which the inner call overwrites" "$fib" -Ol+ "-Ol+ -Oi+"
compiled "a function of auto parameters that calls itself" "" "${fib/int n/auto int n}" -Ol+
says docs/command-lines.md "A function of this file that calls itself, directly or through other functions of the file, is error 1227 at the call"
shared='unsigned int acc, r;
unsigned int mix(unsigned int a)
{
    return a * 3u;
}
#pragma interrupt isr
void isr(void)
{
    acc = mix(acc);
}
int main(void)
{
    r = mix(4u);
    return 0;
}'
compiled "an interrupt routine's call of a function main calls, under -Ol+" "Error [1230] 'mix' keeps parameter 'a' in static objects, but interrupt routine 'isr' calls it (isr -> mix) and may interrupt its call from 'main'" "$shared" -Ol+
compiled "the routine saves the section of the objects" "" "${shared/pragma interrupt isr/pragma interrupt isr save=section(\".udata_claim.o\")}" -Ol+
# A static function that nothing names never runs: its call interrupts nothing.
spare="${shared/int main(void)/static void spare(void)}"
compiled "the other call in a static function nothing names" "Warning [2065] static function 'spare' never referenced" "${spare/return 0;/}" -Ol+
says docs/command-lines.md "one that an interrupt routine of the file calls while the rest of the file calls it too is error 1230"

# A routine's parameters and return value: before the pragma 1107 and
# 1108; after it, where the pragma's 'void isr()' and the declaration
# disagree as C has it, 1109 first; in both typings.
e1107='Error [1107] interrupt functions must not take parameters'
e1109="Error [1109] type mismatch in redeclaration of 'isr'"
while IFS='|' read -r what expected text; do
  compiled "$what" "$(printf '%b' "$expected")" "$(printf '%b' "$text")" "" -Oi+
done <<CASES
parameters given after the pragma|$e1107|#pragma interrupt isr\nvoid isr(int a)\n{\n}
a pointer parameter after the pragma|$e1107|#pragma interrupt isr\nvoid isr(char *p) { }
a char parameter after the pragma|$e1109|#pragma interrupt isr\nvoid isr(char c) { }
a float parameter in a declaration after the pragma|$e1109|#pragma interrupt isr\nvoid isr(float x);\nvoid isr(void) { }
'...' after the pragma|$e1109|#pragma interrupt isr\nvoid isr(int n, ...) { }
a return value after the pragma|$e1109\nWarning [2052] unexpected return value|#pragma interrupt isr\nint isr(void) { return 1; }
a char parameter before the pragma|$e1107|void isr(char c);\n#pragma interrupt isr\nvoid isr(char c) { }
a return value before the pragma|Error [1108] interrupt functions must not return a value|int isr(void);\n#pragma interrupt isr\nint isr(void) { return 1; }
CASES
says docs/interrupts.md "\`#pragma interrupt f\` then \`void f(int n) { }\` is error 1107, \`void f(char c) { }\` error 1109"

# save= takes data: a rom table or a function (1224), a code section of the
# file (1225); a code section of another file stops the link.
compiled "a rom table and a function in save=" "Error [1224] 'f' in interrupt save list is a function: save= takes objects and sections of data memory
Error [1224] 't' in interrupt save list is in program memory: save= takes objects and sections of data memory" 'rom const char t[2] = {1, 2};
void f(void);
#pragma interrupt isr save=t, f
void isr(void)
{
}' ""
compiled "the file's code section in save=" "Error [1225] section '.code_claim.o' in interrupt save list is a code section: save= takes objects and sections of data memory" '#pragma interrupt isr save=section(".code_claim.o")
void isr(void)
{
}' ""
says docs/interrupts.md "a code or romdata section of this file error 1225"
printf '%s
' '#pragma interrupt isr save=section(".code_main.o")' 'void isr(void)' '{' '}' > isr.c
printf '%s
' 'int main(void)' '{' '    return 0;' '}' > main.c
run "$TQCC" -q isr.c
check_rc 0 "a code section of another file in save= compiles"
run "$TQCC" -q main.c
run "$TQ_BIN/_tqlink" /o isr.cof "$FIXTURES/dalvo_test.lkr" "$FIXTURES/startup.o" "$FIXTURES/mathlib.o" \
  "$FIXTURES/sfr.o" isr.o main.o
check_rc 1 "a code section of another file in save= stops the link"
check_no_file isr.cof "no executable after the refused section"
message="Error - section reference '.code_main.o' in file './isr.o' names a code section: an interrupt routine's save= list saves data sections only."
check_contains "$out" "$message" "the linker names the section"
says docs/interrupts.md "\`$message\`"
printf '%s\n' '#pragma interrupt isr save=section("nosuch")' 'void isr(void)' '{' '}' > isr.c
run "$TQCC" -q isr.c
check_rc 0 "a section no file defines in save= compiles"
run "$TQ_BIN/_tqlink" /o isr.cof "$FIXTURES/dalvo_test.lkr" "$FIXTURES/startup.o" "$FIXTURES/mathlib.o" \
  "$FIXTURES/sfr.o" isr.o main.o
check_rc 1 "a section no file defines in save= stops the link"
message="Error - could not resolve section reference 'nosuch' in file './isr.o'."
check_contains "$out" "$message" "the linker names the missing section"
says docs/interrupts.md "\`$message\`"

# What the file shows of an interrupt routine's use: under -Ol+ a save list
# whose section holds another variable only leaves 1230, as does a
# function of another file; the routine called as a function (1231); a
# save list past the stack's bank (1232); the vectors (1233, 2097, 1234).
isrsec="${shared/unsigned int mix/#pragma udata isrsec
unsigned char other;
#pragma udata
unsigned int mix}"
compiled "a save= section that holds another variable" "Error [1230] 'mix' keeps parameter 'a' in static objects, but interrupt routine 'isr' calls it (isr -> mix) and may interrupt its call from 'main'" "${isrsec/pragma interrupt isr/pragma interrupt isr save=section(\"isrsec\")}" -Ol+
says docs/interrupts.md "A section that holds other variables only, or one that the file does not define (\`save=section(\"nosuch\")\`), leaves the error"
other="${shared/unsigned int mix(unsigned int a)
{
    return a * 3u;
\}/unsigned int mix(unsigned int a);}"
compiled "another file's function under -Ol+" "Error [1230] 'mix' keeps parameter 1 in static objects, but interrupt routine 'isr' calls it (isr -> mix) and may interrupt its call from 'main'" "$other" -Ol+
compiled "another file's function with a section saved" "" "${other/pragma interrupt isr/pragma interrupt isr save=section(\".udata_mix.o\")}" -Ol+
says docs/interrupts.md "so any such section lifts the error"
compiled "another file's function with only a section of this file saved" "Error [1240] interrupt routine 'isr' calls 'mix' of another file (isr -> mix), which keeps parameter 1 in static objects there, but the routine's save= list names only sections of this file ('isrsec'), which hold none of them" "${other/pragma interrupt isr/pragma udata isrsec
unsigned char other;
#pragma udata
#pragma interrupt isr save=section(\"isrsec\")}" -Ol+
compiled "a routine called as a function" "Error [1231] interrupt routine 'isr' is called as a function: its RETFIE turns the interrupts on in the middle of the caller" "${shared/r = mix(4u);/isr();}" ""
says docs/interrupts.md "A call of it, \`isr();\` from C or \`call isr, 0\` in \`_asm\`, is error 1231 at the call"
compiled "a save list of 256 bytes" "Error [1232] interrupt routine 'isr' needs 259 bytes of the software stack on entry (256 for its save= list), more than the 256 of a stack in one bank" 'unsigned char big[256];
#pragma interrupt isr save=big
void isr(void)
{
    big[0]++;
}' ""
says docs/interrupts.md "a high-priority routine that only counts holds a list of 253 bytes"
compiled "routines at the other priority's vector, an ordinary function at one" "Warning [2097] low-priority interrupt routine 'low' is reached from the high-priority vector at 0x08
Error [1233] high-priority interrupt routine 'high' is reached from the low-priority vector at 0x18: its RETFIE 1 restores W, STATUS and BSR that no low-priority interrupt saved" '#pragma interrupt high
void high(void) { }
#pragma interruptlow low
void low(void) { }
#pragma code vectors=0x08
void vectors(void)
{
    _asm goto low nop nop nop nop nop nop
    goto high _endasm
}' ""
compiled "an ordinary function at a vector" "Error [1234] the code at interrupt vector 0x18 goes to 'plain', which is no interrupt routine: it returns with RETURN and leaves the interrupts off" 'void plain(void) { }
#pragma code low_vector=0x18
void low_vector(void)
{
    _asm goto plain _endasm
}' ""
says docs/interrupts.md "a \`#pragma interrupt\` routine reached from 0x18 is error 1233"

# A routine reached as a function another way: a jump in _asm from an
# ordinary function, its address in a pointer and in a table (the routine
# defined after them all); a vector that calls, one that runs a frame's
# code before its jump, one that returns with RETURN. A dispatch at a
# vector, a skip before each goto (or before a retfie), is accepted.
compiled "routines reached as functions" "Error [1236] interrupt routine 'isr' is reached by a jump from code that is no interrupt vector's: its RETFIE returns to that code's caller with the interrupts on
Error [1237] the address of interrupt routine 'isr' is taken: a call through it runs the routine as a function
Error [1237] the address of interrupt routine 'isr' is taken: a call through it runs the routine as a function" 'void isr(void);
void idle(void);
void (*fp)(void);
void kick(void)
{
    _asm bz isr _endasm
    fp = isr;
}
void (*const table[2])(void) = { idle, isr };
#pragma interrupt isr
void isr(void) { }' ""
says docs/interrupts.md "is error 1237 at the line: through a pointer the routine can only be called or jumped to"
compiled "vectors that call, set up a frame, return" "Error [1238] the code at interrupt vector 0x08 calls 'plain', a function of this file: a vector must jump to an interrupt routine
Error [1239] the code at interrupt vector 0x18 runs code compiled from C before it goes to a routine: it changes the interrupted code's registers and stack before the routine saves them
Error [1234] the code at interrupt vector 0x18 goes to 'plain', which is no interrupt routine: it returns with RETURN and leaves the interrupts off" 'void plain(void) { }
#pragma code high_vector=0x08
void high_vector(void)
{
    _asm call plain, 0 _endasm
}
#pragma code low_vector=0x18
void low_vector(void)
{
    unsigned char x;
    x = 1;
    _asm goto plain _endasm
}' ""
compiled "a vector that returns, one that calls another file" "Warning [2100] the code at interrupt vector 0x08 calls 'ext': a vector should jump to an interrupt routine
Error [1239] the code at interrupt vector 0x18 returns with RETURN, which leaves the interrupts off" 'void ext(void);
#pragma code high_vector=0x08
void high_vector(void)
{
    _asm call ext, 0
    retfie 1 _endasm
}
#pragma code low_vector=0x18
void low_vector(void)
{
}' ""
compiled "a dispatch at a vector" "" 'extern volatile near unsigned char PIR1;
void a(void);
void b(void);
void c(void);
#pragma code high_vector=0x08
void high_vector(void)
{
    _asm btfsc PIR1, 0, 0
    goto a
    goto b _endasm
}
#pragma code low_vector=0x18
void low_vector(void)
{
    _asm btfss PIR1, 1, 0
    retfie 0
    goto c _endasm
}
#pragma code
#pragma interrupt a
void a(void) { }
#pragma interrupt b
void b(void) { }
#pragma interruptlow c
void c(void) { }' "" -O-
says docs/interrupts.md "so \`btfsc PIR1, 0, 0\` / \`goto a\` / \`goto b\` dispatches to two routines"
says docs/interrupts.md "a \`call\` or \`rcall\` on that way is error 1238 when it calls a function of the file"
says docs/interrupts.md "code that the compiler makes from C before the jump (a frame for a local, a statement) is error 1239"
says docs/interrupts.md "a declaration cannot tell the compiler that a function of another file is a routine"

# A one-byte constant through '...' without -Oi+ (2098), not with a cast or
# with -Oi+.
compiled "one-byte constants through '...'" "Warning [2098] constant argument 2 passes through '...' as one byte, not as an 'int'
Warning [2098] constant argument 4 passes through '...' as one byte, not as an 'int'" 'int sum(unsigned char count, ...);
int total;
void f(void)
{
    total = sum(3, 100, (int)20, 3 - 6, (char)4, 300);
}' ""
compiled "one-byte constants through '...' with -Oi+" "" 'int sum(unsigned char count, ...);
int total;
void f(void)
{
    total = sum(3, 100, (int)20, 3 - 6, (char)4, 300);
}' -Oi+
says docs/dialect.md "such a constant, \`sum(3, 100, 20, 3)\`, draws warning 2098 at the call"

# A math routine written in C (1228); one of inline assembly alone is fine.
compiled "a math routine in C" "Error [1228] 'FXD0808U' is a routine of the math library: its definition may hold inline assembly only" 'void FXD0808U(void)
{
    REMB0 = AARGB0;
}' ""
says docs/supply.md "a C definition of one of them that holds anything besides inline assembly is error 1228"

# A varlocate against the bank of the file's own absolute section (1229).
compiled "a varlocate of another bank" "Error [1229] varlocate places 'x' in bank 2, but this file places it in bank 3" '#pragma udata fixed = 0x300
unsigned char x;
#pragma udata
#pragma varlocate 2 x
unsigned char f(void)
{
    return x;
}' ""
says docs/registers.md "a varlocate that says another section or bank is error 1229"

# A unit too large for one section: error 1310 (tests/e2e/tqcc_emitter.sh and
# tqcc_odd_input.sh run it), and the advice, tried: two code sections of
# 4,100 calls each (eight line numbers and relocations a call, so 8,200 calls
# in one section are 1310) compile.
awk 'BEGIN {
  print "void p(const rom char *s);"
  for (part = 0; part < 2; part++) {
    print "#pragma code part" part
    print "void f" part "(void)\n{"
    for (i = 0; i < 4100; i++) print "    p(\"a\");"
    print "}"
  }
}' > split.c
run "$TQCC" -q split.c
check_rc 0 "a unit of 8,200 calls in two code sections"
check_file split.o "the split unit's object"
says docs/dialect.md "more is error 1310"
says docs/dialect.md "give parts of it code sections of their own (\`#pragma code NAME\`)"

# The largest types and objects: a type past 16,777,215 bytes is 1306, an
# object past the largest device's memory 1307, as the guide quotes them;
# at the limits nothing.
E1306='Error [1306] array of 16777216 bytes too large: a type takes at most 16777215 bytes'
compiled "an array of 16 MB" "$E1306" 'char a[0x1000000] = {1};' "" -Oi+
compiled "a rom object past 128 KB" "Error [1307] object 't' of 131073 bytes too large: the program memory of the largest device holds 131072 bytes" \
  'rom const char t[0x20001] = {1};' "" -Oi+
compiled "a data object past 3840 bytes" "Error [1307] object 'd' of 3841 bytes too large: the data memory of the largest device holds 3840 bytes" \
  'char d[3841];' "" -Oi+
compiled "types and objects at the limits" "" \
  'rom const char t[0x20000]; char d[3840]; unsigned long n = sizeof(char[0xFFFFFF]);' "" -Oi+
says docs/dialect.md "1306 \"array of N bytes too large: a type takes at most 16777215 bytes\""
says docs/dialect.md "1307 \"object 't' of N bytes too large: the program memory of the largest device holds 131072 bytes\""
says docs/dialect.md "a \`rom\` object (or a string literal) at most the 131,072 bytes of the largest program memory, a static or external object in data memory at most the 3,840 bytes of the largest data memory"

# Structures of 2 to 4 bytes are copied as the int, short long or long of
# their size: straight with a named object on one side, through .tmpdata at
# their size between two other places (twice for a call nested in the
# argument, none for a return of 2 bytes, which comes back in PRODL and
# PRODH), and a member of a returned one holds the whole value there
# (tqcc_struct_values.sh: a larger one never takes its size). A row: the
# function's head, the .tmpdata it takes for a structure of n bytes, its
# statements. Then their values through nested calls, pointers and locals.
tmpdata_of() {  # <type> <function head> <statements>: $tmp, the .tmpdata of that function's file
  cat > held.c << C
typedef $1 T;
extern T g, g2, *p, *q;
extern unsigned char r;
T mk(unsigned char v);
unsigned char one(T v);
$2
{
    T l;
    $3
}
C
  rm -f held.o
  run "$TQCC" -q held.c
  check_rc 0 "held.c: $1: $3"
  tmp=$(($(section_size held.o .tmpdata)))
}
rows=("void main(void)|0|g = *p; *q = g; l = g; g2 = l;" "T f(void)|0|r = one(g); return g;" "void main(void)|n|*p = *q;"
  "void main(void)|n|l = *p; g = l;" "void main(void)|n|l = g; *p = l;"
  "void main(void)|n|r = one(mk(1));" "void main(void)|2 * n|r = one(mk(one(mk(1))));"
  "T f(void)|n > 2 ? n : 0|return *p;" "void main(void)|n|r = mk(7).b[0];")
for n in 2 3 4; do
  for row in "${rows[@]}"; do
    IFS='|' read -r head want statements <<< "$row"
    tmpdata_of "struct { unsigned char b[$n]; }" "$head" "$statements"
    [ "$tmp" = $((want)) ] || fail "a structure of $n bytes, $statements: $tmp bytes of .tmpdata, not $((want))"
  done
done
runs small.c << 'C'
typedef struct { unsigned char b[3]; } S3;
typedef struct { unsigned char b[4]; } S4;
S3 g3 = {{1, 2, 3}}, h3, *p3 = &g3, *q3 = &h3;
S4 g4 = {{4, 5, 6, 7}}, h4, *p4 = &g4, *q4 = &h4;
S3 mk3(unsigned char v) { S3 s; s.b[0] = v; s.b[1] = v + 1; s.b[2] = v + 2; return s; }
S4 mk4(unsigned char v) { S4 s; s.b[0] = v; s.b[1] = v + 1; s.b[2] = v + 2; s.b[3] = v + 3; return s; }
unsigned char sum3(S3 s) { return s.b[0] + s.b[1] + s.b[2]; }
unsigned char sum4(S4 s) { return s.b[0] + s.b[1] + s.b[2] + s.b[3]; }
unsigned char two(S3 a, S4 b) { return a.b[2] * b.b[3]; }
S3 back3(void) { return *p3; }
S4 back4(void) { S4 l; l = *p4; return l; }
int main(void)
{
    S3 l3;
    S4 l4;
    if (sum3(mk3(sum3(mk3(1)))) != 21) return 1;
    if (sum4(mk4(sum4(mk4(1)))) != 46) return 2;
    if (two(mk3(two(mk3(1), mk4(2))), *p4) != 119) return 3;
    *q3 = *p3;
    *q4 = *p4;
    if (sum3(h3) != 6 || sum4(h4) != 22) return 4;
    l3 = mk3(9);
    l4 = *p4;
    if (sum3(l3) != 30 || sum4(l4) != 22) return 5;
    if (sum3(back3()) != 6 || sum4(back4()) != 22) return 6;
    if (mk3(7).b[2] + mk4(8).b[3] != 20) return 7;
    return 0;
}
C
says docs/data-memory.md "a structure or union of 1 to 4 bytes is copied as a \`char\`, an \`int\`, a \`short long\` or a \`long\` of its size is, and waits in \`.tmpdata\` where such a value would"

# The linker's refusal of parts across a bank's end, quoted as it prints it
# (tests/e2e/tqcc_wide_objects.sh runs the link).
says docs/data-memory.md "\`Error - section 'frame' in file './back.o' lies across the bank boundary at 0x0200, and a part of a data section that fits a bank (0x000000c8 bytes) must lie in one bank.\`"

finish
