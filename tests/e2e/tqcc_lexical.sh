#!/usr/bin/env bash
# The tokens of C as a user writes them, through the real preprocessor: string
# literals with every character (NULs included) reaching the object, character
# constants narrow and wide, every form of integer and floating constant in
# both typings, run in the simulator; malformed tokens as numbered errors, one
# a fault, with their valid twins; syntax errors naming the token met; the
# limits of the object file (line numbers, a failed write).
. "$(dirname "$0")/tqcclib.sh"
need "$TQCC" "$TQ_BIN/tqcpp" "$SIM" "$FIXTURES/startup.o"

# --- Programs that check themselves -----------------------------------------

# Each runs as is, with -O- and with -Oi+ (runs); `sizeof 1 == 2` tells C's
# typing of constants under -Oi+ from the dialect's.

# String literals keep every character, those after a NUL too: as array
# initialisers (static, automatic, in program memory), as values, under
# sizeof, joined from adjacent literals (after their escapes are replaced),
# and equal literals merge only when all their characters are equal. A wide
# literal is an array of 16-bit wchar_t.
runs strings.c <<'EOF'
char b[6] = "ab\0cd";
char c[3] = "abc";
char d[8] = "ab";
char e[] = "a\0b";
char f[] = "\x00\000\0z";
char g[4] = {"xy"};
rom char r[] = "r\0s";
char cat[] = "a\0" "b" "\x4" "1";
unsigned char hi[] = "\377\xff\x0041";
unsigned int wa[] = L"ab\0c";
unsigned int wb[6] = L"\x1234\xFFFF";
int wc[2] = {L"xy"};
rom unsigned int wr[] = L"r\400";
unsigned int wd[] = L"a" L"\x100";

int main(void)
{
    unsigned int wl[4] = L"z\x4321";
    char local[6] = "ab\0cd";
    char small[5] = "\0\0x";
    static rom char lr[] = "x\0y";
    unsigned char i = 3;
    if (b[3] != 'c' || b[4] != 'd' || b[2] != 0 || b[5] != 0) return 1;
    if (sizeof c != 3 || c[2] != 'c') return 2;
    if (d[1] != 'b' || d[2] != 0 || d[7] != 0) return 3;
    if (sizeof e != 4 || e[2] != 'b' || e[3] != 0) return 4;
    if (sizeof f != 5 || f[3] != 'z' || f[4] != 0) return 5;
    if (g[1] != 'y' || g[3] != 0) return 6;
    if (sizeof r != 4 || r[2] != 's' || r[1] != 0) return 7;
    if (sizeof cat != 6 || cat[2] != 'b' || cat[3] != 4 || cat[4] != '1') return 8;
    if (sizeof "ab\0cd" != 6 || sizeof "" != 1 || sizeof "\x0041" != 2) return 9;
    if ("ab\0cd"[3] != 'c' || "ab\0cd"[5] != 0 || "ab\0cd"[2] != 0) return 10;
    if (local[3] != 'c' || local[4] != 'd' || local[5] != 0) return 11;
    if (small[2] != 'x' || small[4] != 0) return 12;
    if (hi[0] != 255 || hi[1] != 255 || hi[2] != 'A' || sizeof hi != 4) return 13;
    if ("ab\0cd"[i] != 'c' || "ab\0cd"[i + 1] != 'd') return 14;
    if (lr[2] != 'y' || sizeof lr != 4) return 15;
    if ("x\0b"[2] != 'b' || "x\0c"[2] != 'c' || "x"[1] != 0) return 16;
    if (sizeof L"ab" != 6 || sizeof L"" != 2 || L"ab\x1234"[2] != 0x1234 || L"ab"[2] != 0) return 17;
    if (sizeof wa != 10 || wa[3] != 'c' || wa[2] != 0 || wa[4] != 0) return 18;
    if (wb[0] != 0x1234 || wb[1] != 0xFFFF || wb[2] != 0 || wb[5] != 0 || wc[1] != 'y') return 19;
    if (sizeof wr != 6 || wr[1] != 256 || sizeof wd != 6 || wd[1] != 0x100) return 20;
    if (wl[1] != 0x4321 || wl[3] != 0 || L"ab\x1234"[i - 1] != 0x1234) return 21;
    return 0;
}
EOF

# Character constants: every escape; a constant of several characters has
# the value of its first; a wide one is a 16-bit wchar_t. In C's typing a
# character constant is a plain char converted to int (plain char is signed).
runs characters.c <<'EOF'
char ch = '\xFF';
int main(void)
{
    unsigned int w = L'\x1234';
    int v = '\xFF';
    if (L'\x100' != 256 || L'\400' != 256 || L'\xFFFF' != 0xFFFF) return 20;
    if (sizeof L'x' != 2 || sizeof L'\x100' != 2) return 21;
    if (w != 0x1234 || L'ab' != 'a') return 22;
    if ('\0' != 0 || '\x41' != 65 || '\101' != 'A' || '\x0041' != 'A' || '\1011' != 'A') return 23;
    if ('\n' != 10 || '\t' != 9 || '\v' != 11 || '\b' != 8 || '\r' != 13 || '\f' != 12 || '\a' != 7) return 24;
    if ('\'' != 39 || '\"' != 34 || '"' != 34 || '\?' != 63 || '\\' != 92) return 25;
    if ('ab' != 'a' || ch != '\xFF') return 26;
    if (sizeof 1 == 2) {
        /* -Oi+: C's types */
        if ('\xFF' != -1 || v != -1 || sizeof 'a' != 2 || '\200' >= 0) return 27;
    } else if ('\xFF' != 255 || v != 255 || sizeof 'a' != 1) {
        return 28;
    }
    return 0;
}
EOF

# Integer and floating constants of every base and suffix, at the edges of
# their types.
runs constants.c <<'EOF'
unsigned long ul = 4294967295;
long big = 2147483647;
unsigned int ui = 65535;
float fl = 1.5e1f;
int main(void)
{
    if (0x7FFF != 32767 || 077777 != 32767 || 0X7fff != 32767 || 0b111 != 7) return 30;
    if (4294967295 != 0xFFFFFFFF || 4294967295UL != 037777777777 || ul != 0xFFFFFFFFUL) return 31;
    if (10u != 10 || 10U != 10 || 10l != 10 || 10L != 10 || 10ul != 10 || 10UL != 10 || 10lu != 10 ||
        10LU != 10 || 10Lu != 10) return 32;
    if (4294967295UL + 1 != 0 || ul + 1 != 0) return 33;
    if (sizeof 4294967295 != 4 || sizeof 1L != 4 || sizeof 1UL != 4 || sizeof 0x80000000 != 4) return 34;
    if (big != 0x7FFFFFFF || 2147483648 != 0x80000000 || 0 != 00 || 0x0 != 0) return 35;
    if (65536L != 0x10000 || 0200000 != 65536 || 0xFFFF != 65535U || ui != 0xFFFF) return 36;
    if (sizeof 0x8000 != 2 || sizeof 65535U != 2 || sizeof 0177777 != 2) return 37;
    if (sizeof 1 == 2) {
        /* -Oi+: C's types */
        if (sizeof 32767 != 2 || sizeof 32768 != 4 || sizeof 0x10000 != 4 || sizeof 1U != 2) return 38;
        if (-1 < 0U || -1 < 0UL || !(-1L < 0U) || !(-1 < 65535) || -1 < 0xFFFF || !(-1 < 32767)) return 39;
        if (32768 * 2 != 65536 || 0x8000 * 2 != 0) return 40;
    } else if (sizeof 256 != 2 || sizeof 32768 != 2 || sizeof 0x10000 != 3 || sizeof 0x1000000 != 4) {
        return 41;
    }
    if (1e3 != 1000.0 || .5 + .5 != 1 || 2. != 2 || 1.0L != 1 || 1E-1F * 10 != 1.0f || 15.0 != fl) return 50;
    if (sizeof 1.0 != 4 || sizeof 1.0f != 4 || sizeof 1e3L != 4) return 51;
    if (3.4e38 < 3.3e38 || 1.17549435e-38f <= 0) return 52;
    return 0;
}
EOF

# --- Malformed tokens: one numbered error each -------------------------------

# faults <file> < table: each line "source|message" becomes line n of the
# file; the compiler reports exactly "<file>:n:Error [..] message" for each,
# in the error file too, exits with their count and writes no object.
faults() {
  local file=$1 source message n=0 expected= errfile=
  : > "$file"
  while IFS='|' read -r source message; do
    n=$((n + 1))
    printf '%s\n' "$source" >> "$file"
    expected+="$file:$n:Error $message"$'\n'
    errfile+="Error${message%% *} $file $n : ${message#* }"$'\n'
  done
  run "$TQCC" -q "$file"
  check_out "${expected%$'\n'}" "$file: the messages"
  check_rc "$n" "$file"
  check_no_file "${file%.c}.o" "$file: the object"
  [ "$(cat "${file%.c}.err")" == "${errfile%$'\n'}" ] || fail "$file: the error file:
$(cat "${file%.c}.err")"
  rm -f "${file%.c}.err"
}

# Characters that begin no token, unterminated literals, malformed constants.
faults tokens.c <<'EOF'
int x1 @;|[1060] invalid character '@'
int y1 `;|[1060] invalid character '`'
int z1 \;|[1060] invalid character '\'
int w1 # ;|[1060] invalid character '#'
int u1 é;|[1060] invalid character '\xC3\xA9'
char *s1 = "abc|[1061] unterminated string literal
; int c0 = 'ab|[1062] unterminated character constant
; int c1 = '';|[1063] empty character constant
int a1 = 08;|[1065] invalid digit in octal constant '08'
long a2 = 4294967296;|[1067] constant '4294967296' out of range
long a3 = 0x123456789;|[1067] constant '0x123456789' out of range
int a4 = 1uu;|[1066] invalid suffix on integer constant '1uu'
long a5 = 1lul;|[1066] invalid suffix on integer constant '1lul'
long a6 = 1LL;|[1066] invalid suffix on integer constant '1LL'
int a7 = 0x;|[1064] invalid constant '0x'
double a8 = 1e;|[1064] invalid constant '1e'
double a9 = 1.5ff;|[1064] invalid constant '1.5ff'
int b1 = 0x1e+1;|[1064] invalid constant '0x1e+1'
EOF

# Escapes out of range, without digits or unknown, in character constants
# (named whole) and string literals (the escape named) alike.
faults escapes.c <<'EOF'
int e1 = '\x141';|[1068] escape sequence '\x141' out of range
int e2 = '\777';|[1068] escape sequence '\777' out of range
char *e3 = "\x1234";|[1068] escape sequence '\x1234' out of range
char *e4 = "ab\400";|[1068] escape sequence '\400' out of range
unsigned e5 = L'\x10000';|[1068] escape sequence '\x10000' out of range
int e6 = '\8';|[1103] unknown escape sequence '\8'
int e7 = '\x';|[1069] escape sequence '\x' without hexadecimal digits
char *e8 = "a\x";|[1069] escape sequence '\x' without hexadecimal digits
char *e9 = "\q";|[1103] unknown escape sequence '\q'
int f1 = '\q';|[1103] unknown escape sequence '\q'
unsigned f2[] = L"a\x10000";|[1068] escape sequence '\x10000' out of range
char *f3 = "a" L"b";|[1070] wide and narrow string literals joined
EOF

# A string initialises an array of characters, a wide one an array of
# 16-bit integers, each with room for its characters.
faults arrays.c <<'EOF'
char g1[] = L"ab";|[1216] string initializer used for non-character array object
unsigned g2[] = "ab";|[1216] string initializer used for non-character array object
long g3[] = L"ab";|[1216] string initializer used for non-character array object
unsigned g4[1] = L"ab";|[1217] initializer string too long
char g5[1] = "a\0b";|[1217] initializer string too long
EOF

# Their valid twins compile: blanks that separate tokens, the escapes of the
# language and the dialect's, the constants at the ends of their ranges.
cat > twins.c <<'EOF'
int x1 ; int y1	; int z1 ; int w1 ; int u1 ;
char s1[] = "abc";
int c0 = 'a', c1 = '\0';
int a1 = 010, a3 = 0x12345678;
long a2 = 4294967295, a5 = 1lu, a6 = 1L;
unsigned a4 = 1u;
int a7 = 0x0, b1 = 0x1e + 1;
double a8 = 1e0, a9 = 1.5f, b2 = 3.4e38;
int e1 = '\x41', e2 = '\377', e6 = '\10', f1 = '\?';
char e3[] = "\x12" "34", e4[] = "ab\377", e9[] = "\e\E\^A\N";
unsigned e5 = L'\xFFFF';
#pragma whatever @ 08 '\q' "\q
EOF
run "$TQCC" -q twins.c
check_rc 0 "twins.c"
check_out "twins.c:12:Warning [2002] unknown pragma 'whatever'" "twins.c: an unknown pragma is ignored whatever it holds"
check_file twins.o "twins.c: the object"

# --- Syntax errors name the token met -----------------------------------------

# syntax <file> <line> <token text> < source: the parser's free-text error, on
# the console and in the error file, names the token (or the end of the file).
syntax() {
  local file=$1 line=$2 token=$3
  cat > "$file"
  run "$TQCC" -q "$file"
  check_out "$file:$line:Error: syntax error at $token" "$file"
  check_rc 1 "$file"
  [ "$(cat "${file%.c}.err")" == "Error[yy] $file $line : syntax error at $token" ] ||
    fail "$file: the error file: $(cat "${file%.c}.err")"
  check_no_file "${file%.c}.o" "$file: the object"
}
syntax operator.c 2 "'='" <<'EOF'
int x;
int y = = 1;
EOF
syntax end.c 3 "end of file" <<'EOF'
int f(void)
{
EOF
syntax asm.c 4 "','" <<'EOF'
void f(void)
{
    _asm
    MOVLW ,
    _endasm
}
EOF
syntax dollar.c 1 "'\$'" <<'EOF'
int $x;
EOF

# --- Limits of the object file ---------------------------------------------

# Line numbers are 16 bits wide in the object: code on a later line is one
# error naming the limit; a longer file whose code ends before is compiled.
printf '#line 65535\nint f(void) { return 1; }\nint g(void) { return 2; }\nint h(void) { return 3; }\n' > far.c
run "$TQCC" -q far.c
check_out "far.c:65536:Error [1312] line number 65536 past the largest an object file holds, 65535" "far.c"
check_rc 1 "far.c"
check_no_file far.o "far.c: the object"
awk 'BEGIN { print "int f(void) { return 1; }"; for (i = 0; i < 70002; i++) print "";
             print "int g(void) { return 2; }" }' > long.c
run "$TQCC" -q long.c
check_out "long.c:70004:Error [1312] line number 70004 past the largest an object file holds, 65535" "long.c"
check_no_file long.o "long.c: the object"
printf '#line 65535\nint f(void) { return 1; }\nint x;\n' > edge.c
run "$TQCC" -q edge.c
check_rc 0 "edge.c: code on line 65535, a declaration after it"
check_file edge.o "edge.c: the object"

# An array of more than the 24-bit address space holds is a numbered error,
# and its initialiser is not built.
printf 'char ok[16] = {1};\nchar big[0x1000001] = {1};\n' > big.c
run "$TQCC" -q big.c
check_out "big.c:2:Error [1306] array of 16777217 bytes too large: a type takes at most 16777215 bytes" "big.c"
check_rc 1 "big.c"

# An object that cannot be written whole is a numbered error and leaves
# nothing behind; no line of the source is at fault, so it shows none.
if [ -w /dev/full ]; then
  printf 'int x = 1;\nint f(void) { return x; }\n' > full.c
  run "$TQCC" -q full.c -fo=/dev/full
  check_out "full.c:Error [1504] object file not written: File '/dev/full' could not write COFF file header. No space left on device." "full.c"
  check_rc 1 "full.c"
  check_contains "$(cat full.err)" "Error[1504] full.c : object file not written" "full.c: the error file"
fi

finish
