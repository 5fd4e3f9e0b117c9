#!/usr/bin/env bash
# The preprocessor on bad input: every case ends in bounded time with a
# message and the documented exit status, never a crash.
. "$(dirname "$0")/lib.sh"

CPP=$TQ_BIN/tqcpp
# Every case takes linear time, about a second at most under the sanitizers;
# the limit of lib.sh only guards against hangs.

# case <name> <expected status> <expected text on stderr or ""> <file>
case_run() {
  run timeout "$TQ_HANG_LIMIT" "$CPP" "$4" -o out.i
  check_rc "$2" "$1"
  if [ -n "$3" ]; then
    check_contains "$err" "$3" "$1"
  fi
}

case_run "missing file" 255 "nope.c: Unable to open 'nope.c'. It does not exist." nope.c
mkdir -p adir
case_run "directory as input" 255 "adir: Unable to open 'adir'. It is a folder." adir
# "#line 0" gives a line that no message shows.
printf '#line 0\n#error stop\n' > line0.c
case_run "a message at line 0" 1 "line0.c: error: " line0.c

printf 'int a;\n/* never closed\nint b;\n' > comment.c
case_run "unterminated comment" 1 "comment.c:2: unterminated comment" comment.c

printf 'char *s = "never closed;\nint x;\n' > string.c
case_run "unterminated string" 0 "" string.c
check_contains "$(cat out.i)" '"never closed;' "unterminated string copied"

printf 'char c = '"'"'x;\n' > char.c
case_run "unterminated character constant" 0 "" char.c

printf '#define\n#define 3 x\n#define F(a b) a\n#undef\n#include junk\n#include "never\n#line x\n#if (\n#endif junk\n#elif\n#foo bar\nx\n' > garbage.c
case_run "directives with garbage" 1 "garbage.c:1: expecting macro name" garbage.c
check_contains "$err" "garbage.c:3: syntax error in macro argument list" "garbage: bad parameter list"
check_contains "$err" "garbage.c:4: missing identifier in #undef" "garbage: #undef"
check_contains "$err" "garbage.c:5: malformed #include directive" "garbage: #include"
check_contains "$err" "garbage.c:6: missing '\"' in header name" "garbage: header name"
check_contains "$err" "garbage.c:7: expecting integer constant in #lineno" "garbage: #line"
check_contains "$err" "')' expected" "garbage: #if"

printf '#define F(a) a\nF(1,\n' > eofarg.c
case_run "end of input in a macro argument" 255 "eofarg.c:2: end of file in argument 'a' for macro 'F'" eofarg.c

# An output or error file that is a file the run reads (the source, a
# header it includes, the file behind the standard input), under any name,
# is refused naming both, before anything is written: the file stays as it
# was, and so does an earlier output.
printf '#include "board.h"\nint x = A;\n' > self.c
printf '#define A 1\n' > board.h
cp self.c self.orig && cp board.h board.orig
ln -s self.c alias.c
while IFS='|' read -r opts message; do
  echo old > old.i
  run timeout "$TQ_HANG_LIMIT" "$CPP" self.c $opts
  check_rc 255 "$opts"
  check_contains "$err" "self.c: $message" "$opts"
  cmp -s self.c self.orig || fail "$opts: the source changed"
  cmp -s board.h board.orig || fail "$opts: the header changed"
  [ "$(cat old.i)" = old ] || fail "$opts: the earlier output changed"
  [ -z "$(find . -name '*.tmp*')" ] || fail "$opts: left $(find . -name '*.tmp*')"
done <<'CASES'
-o self.c|Output file 'self.c' would replace source file 'self.c', which it is made from.
-o ./alias.c|Output file './alias.c' would replace source file 'self.c', which it is made from.
-e self.c|Error file 'self.c' would replace source file 'self.c', which it is made from.
-e alias.c|Error file 'alias.c' would replace source file 'self.c', which it is made from.
-o board.h|Output file 'board.h' would replace header file './board.h' of source file 'self.c', which it is made from.
-o old.i -e board.h|Error file 'board.h' would replace header file './board.h' of source file 'self.c', which it is made from.
-o old.i -e ./old.i|Output file 'old.i' and error file './old.i' name the same file.
CASES
# The file behind the standard input is read too.
run timeout "$TQ_HANG_LIMIT" "$CPP" -o self.c < self.c
check_rc 255 "-o onto the standard input's file"
check_contains "$err" "Output file 'self.c' would replace standard input '$(pwd -P)/self.c', which it is made from." \
  "-o onto the standard input's file"
cmp -s self.c self.orig || fail "-o onto the standard input's file: the source changed"

printf '#error\n' > error.c
case_run "bare #error" 1 "error.c:1: error: " error.c

# A line of a million characters: plain words, one long identifier, a long
# definition, a long string.
perl -e 'print "int x = ", "a + " x 250000, "1;\n"' > longline.c
case_run "1 MB line of tokens" 0 "" longline.c
perl -e 'print "a" x 1000000, "\n"' > longident.c
case_run "1 MB identifier" 1 "token too large, exceeds YYLMAX" longident.c
perl -e 'print "#define BIG ", "x " x 500000, "\nBIG\n"' > longdef.c
case_run "1 MB definition" 0 "" longdef.c
perl -e 'print "\"", "s" x 1000000, "\"\n"' > longstr.c
case_run "1 MB string" 1 "token too large, exceeds YYLMAX" longstr.c

# Binary bytes, and quotes that never close (each would search to the end).
perl -e 'srand(7); print map chr(int rand 256), 1 .. 1000000' > binary.c
run timeout "$TQ_HANG_LIMIT" "$CPP" binary.c -o out.i
[ "$rc" -le 1 ] || [ "$rc" -eq 255 ] || fail "binary bytes: status $rc ($err)"
perl -e 'print "\"\\" x 500000' > quotes.c
case_run "unclosed quotes" 0 "" quotes.c
perl -e 'print "'"'"'\\" x 500000' > apostrophes.c
case_run "unclosed apostrophes" 0 "" apostrophes.c
perl -e 'print "#if '"'"'\\\n#endif\n" x 50000' > ifquotes.c
case_run "unclosed apostrophes in #if" 1 "" ifquotes.c
perl -e 'print "#define S \"\n", "#define T \\\"\n" x 50000' > defquotes.c
case_run "unclosed quotes in definitions" 0 "" defquotes.c

# Deep nesting: parentheses in #if, a chain of macros, a recursive include.
perl -e 'print "#if ", "(" x 200000, "1\n#endif\n"' > parens.c
case_run "deeply nested expression" 1 "expression too deeply nested" parens.c
perl -e 'print "#define M0 0\n"; for $i (1 .. 20000) { print "#define M$i M", $i - 1, "\n" } print "M20000\n"' > chain.c
case_run "long macro chain" 0 "" chain.c
[ "$(tail -1 out.i | tr -d ' ')" == "0" ] || fail "long macro chain: last line is not 0 after blanks"
# Calls that reach beyond the text in which their macro may be expanded, or
# take arguments read where names were hidden: each used to expand again and
# again for ever. Arguments are macro-replaced on their own, so a call begun
# in one must end in it. The status and the output without line markers,
# blanks squeezed:
# name|status|definitions and text|output
while IFS='|' read -r name status text expected; do
  printf '%b' "$text" > loop.c
  case_run "$name" "$status" "" loop.c
  got=$(grep -v '^#line' out.i | tr -s ' ' | sed 's/ $//')
  [ "$got" == "$expected" ] || fail "$name: output '$got', expected '$expected'"
done <<'CASES'
call closing in the body of its own macro|1|#define D(a) D(( a a ) C\n#define F D ( 1\nD(F)\n|D(( ) C
call opening in the body of its own macro|0|#define D(a) a(a)\n#define F D\nD(F)\n|D(D)
argument read from a body|0|#define B H(F, ( C,C)\n#define C B\n#define H(a, b) b\nA(B(,G) 5)\n|A(( B,B) (,G) 5
argument with a parenthesis in a string|1|#define B H(F,"(," C,C)\n#define C B\n#define H(a, b) b\nA(B(,G) 5)\n|A( (,G) 5)
two macros feeding each other|1|#define D D D F ( D\n#define F(a) D a F a ) a\nD D ) ) )\n|D D D D F ( D D D D F D D D ) D D D ) )
CASES
# Only regular files are included: a device or a pipe is not found.
mkfifo pipe.h
printf '#include "/dev/zero"\n#include "pipe.h"\n#include "adir"\nint x;\n' > device.c
case_run "device, pipe and directory as includes" 1 "device.c:1: unable to locate '/dev/zero'" device.c
check_contains "$err" "device.c:2: unable to locate 'pipe.h'" "pipe as include"
check_contains "$err" "device.c:3: unable to locate 'adir'" "directory as include"
check_contains "$(cat out.i)" "int x;" "text after unreadable includes"
printf '#include "rec.c"\n' > rec.c
case_run "self inclusion" 1 "#include nested more than 200 levels deep" rec.c

finish
