#!/usr/bin/env bash
# The compiler's front end through the real preprocessor: the tree printed by
# -l, the diagnostics of the C grammar on the console and in the error file,
# deep nesting, and every C file of the project's tests that is valid
# ANSI C parsing without a diagnostic.
. "$(dirname "$0")/tqcclib.sh"
need "$TQCC" "$TQ_BIN/tqcpp"

# The diagnostics of a run: the lines that name a file, a line and a severity.
# A construct that the tree translation of this build cannot translate yet
# ends the run after the parse with internal error 100; that is no
# diagnostic of the parser, and neither are those of code generation: a
# construct it has no rule for yet (1190) and a data declaration that does not
# fit its section (1303).
codegenDiagnostics='(Error|Warning) \[(1190|1303)\] '
diagnostics() {
  printf '%s\n' "$1" | grep -E '^[^ ]*:[0-9]+:(Error|Warning|Message|Fatal)' |
    grep -v 'Fatal \[100\] -internal- .* cannot be translated yet$' | grep -vE "$codegenDiagnostics"
}
# The parse completed when the run went on to the phases after it: it wrote
# the object file named second, or a later phase stopped it.
parsed() {
  [ -f "$2" ] && return 0
  case "$1" in
    *"cannot be translated yet"*) return 0 ;;
  esac
  printf '%s\n' "$1" | grep -qE "^[^ ]*:[0-9]+:$codegenDiagnostics"
}
# The lines of the high-level tree that -l printed.
hltree() { printf '%s\n' "$1" | grep -E '^ *H_' ; }

# -l prints the high-level tree of the translation unit.
printf 'int f(int a) { return a + 1; }\n' > f.c
run "$TQCC" -q -l f.c
out=$(hltree "$out")
check_out "H_DEFLST
    H_DECL
        H_IDENT
        H_NOP
    H_FUNCT
        H_DECL
            H_IDENT
            H_NOP
        H_CSTMT
            H_NOP
            H_RETURN
                H_ADD
                    H_IDENT
                    H_CNST" "tqcc -l"
check_no_file f.i "the preprocessed file is removed"

# Without -l nothing of the tree is printed.
run "$TQCC" -q f.c
[ -z "$(hltree "$out")" ] || fail "tqcc without -l printed a tree: $out"
[ -z "$(diagnostics "$out")" ] || fail "tqcc without -l: $out"
parsed "$out" f.o || fail "tqcc without -l: the parse did not complete: $out"

# A numbered diagnostic of the grammar, on the console and in the error file.
printf 'int x = {};\n' > f.c
run "$TQCC" -q -l f.c
check_rc 1 "one error"
check_out "f.c:1:Error [1221] empty initializer list detected" "empty initializer on the console"
check_file f.err "the error file stays after an error"
check_contains "$(cat f.err)" "Error[1221] f.c 1 : empty initializer list detected" "empty initializer in the error file"
check_no_file f.o "no object file after an error"

# A syntax error is a free-text error: no number, counted, the phase ends.
printf 'int a;\nint b\nint c;\n' > s.c
run "$TQCC" -q s.c
check_rc 1 "syntax error status"
check_out "s.c:3:Error: syntax error at 'int'" "syntax error on the console"
check_contains "$(cat s.err)" "Error[yy] s.c 3 : syntax error at 'int'" "syntax error in the error file"
says docs/messages.md "goes into the error file with \`yy\` in the number's place, \`Error[yy] x.c 2 : syntax error at 'x'\`"

# Positions follow the preprocessor's line markers into included files.
mkdir -p inc
printf '/* header */\n\nextern int ok;\nint x = {};\n' > inc/h.h
printf '#include "h.h"\n#define N 3\nint y[N] = {1, 2, 3};\nint z = {};\n' > p.c
run "$TQCC" -q -iinc p.c
check_rc 2 "two errors"
check_out "inc/h.h:4:Error [1221] empty initializer list detected
p.c:4:Error [1221] empty initializer list detected" "positions in the header and after it"

# The parser's stacks grow as deep as the source nests (past the 4096
# entries it starts with and past the 10000 it once stopped at).
awk 'BEGIN { print "int x ="; for (i = 0; i < 120; i++) { s = ""; for (j = 0; j < 100; j++) s = s "("; print s };
            print "1"; for (i = 0; i < 120; i++) { s = ""; for (j = 0; j < 100; j++) s = s ")"; print s }; print ";" }' > deep.c
run "$TQCC" -q deep.c
check_rc 0 "12,000 parentheses"
[ -z "$out" ] || fail "12,000 parentheses: $out"
check_file deep.o "12,000 parentheses: the object"

# The 25th error ends the compilation.
for i in $(seq 1 30); do printf 'int x%d = {};\n' "$i"; done > many.c
run "$TQCC" -q many.c
check_rc 25 "error limit"
count=$(diagnostics "$out" | wc -l)
[ "$count" -eq 25 ] || fail "error limit: $count diagnostics shown, expected 25"

# Pragmas reach the parser with their macros expanded; an unknown one warns.
printf '#define SEC mydata\n#pragma udata overlay SEC = 0x10\n#pragma frobnicate now\nint v;\n' > pr.c
run "$TQCC" -q pr.c
check_contains "$out" "pr.c:3:Warning [2002] unknown pragma 'frobnicate'" "unknown pragma"
[ "$(diagnostics "$out" | wc -l)" -eq 1 ] || fail "pragmas: unexpected diagnostics: $out"
check_contains "$(cat pr.err)" "Warning[2002] pr.c 3 : unknown pragma 'frobnicate'" "warning kept in the error file"

# A pragma line before a block's declarations ends them: the declaration
# after it is error 1055 (list, nolist) or 1056 (a section pragma), which
# says what to do, and the compilation ends there.
printf 'void f(void)\n{\n#pragma nolist\n    unsigned char c;\n    c = 1;\n}\n' > pl.c
run "$TQCC" -q pl.c
check_rc 1 "a declaration after #pragma nolist"
check_out "pl.c:4:Error [1055] syntax error at 'unsigned': '#pragma nolist' ends the declarations of its block; \
move the pragma below the declarations" "a declaration after #pragma nolist"
check_contains "$(cat pl.err)" "Error[1055] pl.c 4 : syntax error at 'unsigned'" "1055 in the error file"
sed -i 's/nolist/udata/' pl.c
run "$TQCC" -q pl.c
check_out "pl.c:4:Error [1056] syntax error at 'unsigned': '#pragma udata' ends the declarations of its block and \
is not allowed inside a function; move the pragma in front of the function" "a declaration after #pragma udata"
run "$TQCC" --help-message 1055
check_contains "$out" "Move the pragma below the last declaration of the block." "1055 explained"

# A parameter without a name in a definition is reported, not an assertion.
printf 'int f(int) { return 0; }\n' > u.c
run "$TQCC" -q u.c
check_rc 1 "unnamed parameter status"
check_out "u.c:1:Error [1000] parameter 1 of 'f' has no name" "unnamed parameter"

# Inline assembly: the mnemonics of the device's family, labels and operands.
printf 'void f(void)\n{\n_asm\n  MOVLW 5\nagain:\n  BRA again\n_endasm\n}\n' > a.c
run "$TQCC" -q -l a.c
check_contains "$out" "            H_ASM" "an inline-assembly block in the tree"
[ -z "$(diagnostics "$out")" ] || fail "inline assembly: $out"

# The compiler's own test programs and every C file of the project's tests
# that the host compiler accepts as ANSI C parse without a diagnostic.
command -v gcc >/dev/null || { fail "the host C compiler gcc is missing"; finish; }
checked=0
while IFS= read -r -d '' src; do
  dir=$(dirname "$src")
  name=$(basename "$src")
  case "$src" in
    */data/tqcc/*) ;;  # written for this compiler: extensions included
    *) gcc -E -P -std=gnu99 -w -I"$dir" -I"$dir/include" "$src" 2>/dev/null |
         gcc -std=c89 -pedantic-errors -fsyntax-only -x c - 2>/dev/null || continue ;;
  esac
  # Programs written for other targets pass string literals (which live in
  # program memory here) for data-memory pointers such as printf's format;
  # the translation warns of that (2066 in an assignment, 2067 for an
  # argument), which is no matter of the parse. They also fold constants in
  # C's int, where the dialect types a constant by its value and does not
  # promote it: (2 << 8) | 7 is a char shift that loses its bit here, and
  # the fold warns of it (2095).
  case "$src" in
    */data/tqcc/* | */data/corpus/*) nowarn= ;;
    *) nowarn="-nw2066 -nw2067 -nw2095" ;;
  esac
  rm -rf work && mkdir work && cp -r "$dir"/. work/
  (cd work && "$TQCC" -q $nowarn -i. -iinclude "$name" > out.txt 2>&1)
  result=$(cat work/out.txt)
  [ -z "$(diagnostics "$result")" ] || fail "$src: $result"
  parsed "$result" "work/${name%.*}.o" || fail "$src: the parse did not complete: $result"
  checked=$((checked + 1))
done < <(find "$TQ_SOURCE/tests" -name '*.c' -print0)
[ "$checked" -ge 6 ] || fail "only $checked C files checked"
echo "C files parsed: $checked"

finish
