#!/usr/bin/env bash
# Odd and large input a user can write, one row each: the compiler answers with
# its numbered diagnostic at the right line (or compiles valid C), never with
# an internal error or an assertion, and a refused unit leaves no object and
# no temporary file (the preprocessed <base>.i) behind.
. "$(dirname "$0")/tqcclib.sh"
need "$TQCC" "$TQ_BIN/tqcpp"

# --- Definitions ---------------------------------------------------------

# An object initialised twice is multiply defined, as a function with two
# bodies is; the first initial values would otherwise be lost in silence.
refused twice.c "twice.c:2:Fatal [152] -internal- objVariable() - variable 'g' is multiply defined." <<'EOF'
int g = 1;
int g = 2;
EOF
# A static local has no linkage: declared once in its block.
refused twice_static.c "twice_static.c:4:Error [1179] redeclaration of 's' in the same scope" <<'EOF'
void f(void)
{
    static char s = 1;
    static char s = 2;
}
EOF
refused twice_array.c "twice_array.c:2:Fatal [152] -internal- objVariable() - variable 'a' is multiply defined." <<'EOF'
int a[] = {1, 2};
int a[2] = {1, 2};
EOF
refused twice_extern.c "twice_extern.c:3:Fatal [152] -internal- objVariable() - variable 'g' is multiply defined." <<'EOF'
extern int g = 1;
int g;
int g = 2;
EOF
refused twice_function.c "twice_function.c:2:Fatal [153] -internal- objFunctionBegin() - function 'f' is multiply defined." <<'EOF'
void f(void) {}
void f(void) {}
EOF
# What C allows: tentative definitions, declarations around one definition,
# statics of the same name in different blocks.
accepted tentative.c <<'EOF'
int g;
int g = 2;
int g;
extern int g;
extern int h;
int h = 3;
static int s;
static int s = 4;
int a[];
int a[2] = {1, 2};
void f(void)
{
    static char c = 1;
    {
        static char c = 2;
    }
}
EOF

# --- Sizes and widths below their range -------------------------------------

# An array size of zero or below is error 1178 wherever an array is declared
# (0 once read as [], -1 as 255 or 65535 elements), and the array's uses draw
# no further error.
while IFS='|' read -r file options source; do
  # shellcheck disable=SC2086 # the options are words
  refused_alone "$file" "$file:1:Error [1178] zero or negative array size detected" $options <<<"$source"
done <<'EOF'
minus.c||char a[-1];
minus_oi.c|-Oi+|char a[-1];
zero.c||char a[0];
difference_oi.c|-Oi+|int a[1 - 1];
long.c||long a[-1L];
inner.c||char a[2][-3];
typedef.c||typedef char T[-1];
parameter.c||void f(char p[0]);
sizeof.c||unsigned char n = sizeof(char[-1]);
member.c||struct S { char m[0]; } s; void f(void) { s.m[0] = 1; }
local.c||void f(void) { char a[-2]; a[0] = 1; }
EOF
# Without -Oi+ the sum is the char -56, which the fold reports (2095); with
# C's promotions it is 200.
wrapped="wrapped.c:1:Warning [2095] constant expression result out of range for its type
wrapped.c:1:Error [1178] zero or negative array size detected"
refused wrapped.c "$wrapped" 1 <<<'char a[100 + 100];'
check_out "$wrapped" "wrapped.c: the only messages"
accepted wrapped_oi.c -Oi+ <<<'char a[100 + 100];'

# A negative bit-field width is error 1177 (not 1171 "greater than 8"); the
# member stays, one bit wide, so its uses draw no further error.
refused_alone negwidth.c "negwidth.c:1:Error [1177] negative bitfield width detected" <<'EOF'
struct S { unsigned f : -1; unsigned g : 2; } s;
void g(void) { s.f = 1; s.g = 3; }
EOF
refused_alone negwidth_oi.c "negwidth_oi.c:2:Error [1177] negative bitfield width detected
negwidth_oi.c:3:Error [1177] negative bitfield width detected" -Oi+ <<'EOF'
struct S {
    int f : 1 - 2;
    unsigned : -8;
};
EOF

# --- sizeof in constant expressions -----------------------------------------

# The operand of sizeof is not evaluated, so an increment, an assignment or a
# call may stand there in an array size, an enumerator or a bit-field width:
# each folds to its size. A size that comes out wrong makes an array of -1
# elements, error 1178.
for options in "" -Oi+; do
  accepted "sizeof${options:+_oi}.c" $options <<'EOF'
int x;
long l;
struct S { char c; int i; } s, *p;
int f(void);
long g(int n);
char a1[sizeof(x++) == 2 ? 1 : -1];
char a2[sizeof(f()) == 2 ? 1 : -1];
char a3[sizeof(g(1)) == 4 ? 1 : -1];
char a4[sizeof(l = 1) == 4 ? 1 : -1];
char a5[sizeof(p->i += 2) == 2 ? 1 : -1];
char a6[sizeof(s.c--) == 1 ? 1 : -1];
char a7[sizeof(x ? x : l) == 4 ? 1 : -1];
char a8[sizeof("abc") == 4 ? 1 : -1];
char a9[sizeof(&s) == 2 ? 1 : -1];
char a10[sizeof(*p) == 3 ? 1 : -1];
char a11[sizeof(f(), l) == 4 ? 1 : -1];
enum { E = sizeof(x++) };
char a12[E == 2 ? 1 : -1];
struct B { unsigned w : sizeof(f()) + sizeof(x--); } b;
char a13[sizeof b == 1 ? 1 : -1];
void h(void)
{
    char local[sizeof(x += 3) + sizeof(g(x))];
    local[5] = 1;
}
EOF
done
# Outside sizeof they are no constant expression (1219, once), and inside it
# what is wrong with the operand is reported as in a statement.
refused increment.c "increment.c:2:Error [1219] integer constant expected" <<'EOF'
int x;
char a[x++];
EOF
refused call.c "call.c:2:Error [1219] integer constant expected" <<'EOF'
int f(void);
enum { A = f() };
EOF
refused beside.c "beside.c:2:Error [1219] integer constant expected" <<'EOF'
int x;
char a[sizeof x + x];
EOF
refused arguments.c "arguments.c:2:Error [1204] too many arguments in function call" <<'EOF'
int f(int n);
char a[sizeof(f(1, 2))];
EOF
refused undefined.c "undefined.c:1:Error [1105] symbol 'y' has not been defined" <<'EOF'
char a[sizeof(y++)];
EOF
# What only an object allows (++, --, assignments, &) of a value that is
# none is 1101 (once an unnumbered syntax error of the translation), in
# statements and under sizeof alike.
refused_alone lvalue.c "lvalue.c:2:Error [1101] lvalue required
lvalue.c:3:Error [1101] lvalue required
lvalue.c:4:Error [1101] lvalue required
lvalue.c:8:Error [1101] lvalue required
lvalue.c:9:Error [1101] lvalue required
lvalue.c:10:Error [1101] lvalue required
lvalue.c:11:Error [1101] lvalue required" <<'EOF'
int x, *p;
char a[sizeof(x++ ++)];
enum { E = sizeof((x + 1) = 2) };
struct S { unsigned w : sizeof(&(x, x)); };
int f(void);
void g(void)
{
    x++ ++;
    p = &(x + 1);
    f() = 1;
    --(x = 1);
    (x) = 2;
    p[0]++;
}
EOF

# --- Large input: no fixed parser limit, no matcher limit -------------------

# gen <n> <awk statements>: the awk program's BEGIN block with n given and
# r(s, k) repeating s k times, on the standard output.
gen() {
  awk -v n="$1" 'function r(s, k,   t, i) { t = ""; for (i = 0; i < k; i++) t = t s; return t }
                 BEGIN { '"$2"' }'
}

# A right-nested sum past the matcher's old 16-bit costs (298 levels of ints,
# 299 of longs compiled).
accepted rightsum.c \
  < <(gen 299 'print "int x;\nint f(void)\n{\n    return " r("x + (", n) "1" r(")", n) ";\n}"')
accepted rightlong.c \
  < <(gen 300 'print "long x;\nlong f(void)\n{\n    return " r("x + (", n) "1" r(")", n) ";\n}"')
# 2100 levels still compile: each level's temporary holds nothing while the
# levels inside it are computed, so they all take the same few bytes.
accepted rightsum_deep.c \
  < <(gen 2100 'print "int x;\nint f(void)\n{\n    return " r("x + (", n) "1" r(")", n) ";\n}"')
# With a computed value at each level, read only once the levels inside it
# are done, the statement's temporary values pass the 4095 bytes of the
# temporary data: a limit of its own, at the statement's line.
refused toodeep.c "toodeep.c:4:Error [1304] expression too complex: its temporary values need more than 4095 bytes" \
  < <(gen 2100 'print "int x, y;\nint f(void)\n{\n    return " r("(x << y) + (", n) "1" r(")", n) ";\n}"')
# The error ends the compilation: suppressing it leaves the failure, and the
# message, as they are (it once ended with status 0 and no object, silently).
refused toodeep_suppressed.c "toodeep_suppressed.c:4:Error [1304] expression too complex: its temporary values need more than 4095 bytes" 1 -nw1304 \
  < <(gen 2100 'print "int x, y;\nint f(void)\n{\n    return " r("(x << y) + (", n) "1" r(")", n) ";\n}"')
# The parsers' stacks once stopped at 10000 entries.
accepted table.c \
  < <(gen 10000 'printf "const rom unsigned char font[] = {0"; for (i = 1; i < n; i++) printf ", %d", i % 256; print "};"')
accepted statements.c \
  < <(gen 16000 'print "unsigned char g;\nvoid f(void)\n{"; for (i = 0; i < n; i++) printf "    g = %d;\n", i % 256; print "}"')
accepted blocks.c \
  < <(gen 5000 'print "unsigned char g;\nvoid f(void)\n{"; print r("{", n) "g = 1;" r("}", n); print "}"')
accepted elseif.c \
  < <(gen 1500 'print "unsigned char g, x;\nvoid f(void)\n{\n    if (x == 0) g = 0;"; for (i = 1; i < n; i++) printf "    else if (x == %d) g = %d;\n", i % 250, i % 7; print "}"')
# 10,000 calls with string arguments parse; their 80,000 relocations and
# 80,001 line numbers do not fit the 16-bit counts of one section of an
# object: two errors naming the section and its counts.
refused strings.c "strings.c:10003:Error [1310] section '.code_strings.o' has 80000 relocation entries; an object file holds at most 65535
strings.c:10003:Error [1310] section '.code_strings.o' has 80001 line numbers; an object file holds at most 65535" 2 < <(gen 10000 'print "void p(const rom char *s);\nvoid f(void)\n{"; for (i = 0; i < n; i++) print "    p(\"a\");"; print "}"')

# --- Inline assembly: a literal the field cannot hold ------------------------

refused movlw.c "movlw.c:4:Error [1254] 'MOVLW' operand one: 300 is out of range -128 to 255" <<'EOF'
void f(void)
{
    _asm
    MOVLW 300
    _endasm
}
EOF
refused bra.c "bra.c:4:Error [1254] 'BRA' operand one: 2147483647 is out of range -1024 to 2047" <<'EOF'
void f(void)
{
    _asm
    BRA 0x7fffffff
    _endasm
}
EOF
refused lfsr.c "lfsr.c:4:Error [1254] 'lfsr' operand two: 4096 is out of range -2048 to 4095" <<'EOF'
void f(void)
{
    _asm
    lfsr 1, 0x1000
    _endasm
}
EOF
refused bit.c "bit.c:5:Error [1254] 'bsf' operand two: 8 is out of range -4 to 7" <<'EOF'
void f(void)
{
    _asm
    bsf 0x80, 7, 0
    bsf 0x80, 8, 0
    _endasm
}
EOF
# The ends of each range assemble.
accepted ranges.c <<'EOF'
void f(void)
{
    _asm
    movlw 255
    movlw -128
    bra -1024
    bra 2047
    bc 127
    lfsr 2, 4095
    movff 4095, 0
    call 0x1ffffe, 1
    goto 0
    movwf 0xff, 1
    _endasm
}
EOF

# --- The driver and its temporary files ------------------------------------

# A preprocessor that fails ends the compilation with "error <status>
# spawning <program>" and the driver's status -1 (255), whatever the
# preprocessor's own status: 1 after its diagnostic for a missing include,
# -1 when it cannot open the source (a directory named as the source).
# Neither leaves a preprocessed file.
refused missing.c "missing.c:1: unable to locate 'nothere.h'" 255 <<'EOF'
#include "nothere.h"
int x;
EOF
check_contains "$out" "error 1 spawning $TQ_BIN/tqcpp" missing.c
row_dir
mkdir dir.c
run "$TQCC" -q dir.c
healthy dir.c
check_rc 255 "a directory as the source"
check_contains "$err" "dir.c: Unable to open 'dir.c'. It is a folder." "a directory as the source"
check_contains "$out" "error 255 spawning $TQ_BIN/tqcpp" "a directory as the source"
[ -z "$(ls -A | grep -vxF dir.c)" ] || fail "dir.c: left behind: $(ls -A)"

finish
