#!/usr/bin/env bash
# The compiler runs the real preprocessor: "tqcc -e" leaves the preprocessed
# file made by tqcpp from the compiler's command line (include directories,
# macro options, the device macros, TQCC_INCLUDE), a macro option defined
# again alike in the source is accepted, and a preprocessor diagnostic fails
# the compilation.
. "$(dirname "$0")/lib.sh"

TQCC=$TQ_BIN/tqcc
[ -x "$TQCC" ] || { echo "tqcc not built"; finish; }
unset TQCC_INCLUDE

mkdir -p "my inc" envinc
printf '#define FROM_INC 11\n' > "my inc/inc.h"
printf '#define FROM_ENV 22\n' > envinc/env.h
cat > prog.c <<'SRC'
#include <inc.h>
#include <env.h>
#ifdef __Dalvo
int core = 1;
#endif
int values[] = { FROM_INC, FROM_ENV, OPT, __LINE__ };
SRC

TQCC_INCLUDE=envinc run "$TQCC" -q -e "-imy inc" -dOPT=33 prog.c
check_rc 0 "tqcc -e"
check_file prog.i "the preprocessed file"
body=$(grep -v '^#line' prog.i | tr -s ' \n' ' ')
check_contains "$body" "int core = 1;" "the core-family macro reaches tqcpp"
check_contains "$body" "int values[] = { 11 , 22 , 33, 6 };" "include paths, TQCC_INCLUDE and -d reach tqcpp"
check_contains "$(head -1 prog.i)" '#line 1 "prog.c"' "first line marker"
check_contains "$(cat prog.i)" '#line 1 "my inc/inc.h"' "include directory with a blank"

# A diagnostic of the preprocessor stops the compiler.
printf '#include <none.h>\nint x;\n' > bad.c
run "$TQCC" -q -e bad.c
check_rc 255 "tqcc with a failing preprocessor"
check_contains "$out" "error 1 spawning" "tqcc reports the preprocessor's status"
check_file bad.err "the error file holds the preprocessor's message"
check_contains "$(cat bad.err)" "bad.c:1: unable to locate 'none.h'" "the error file holds the preprocessor's message"

# A macro of the command line defined again alike in the source (white
# space of another amount, a header's settings repeated) compiles; another
# replacement list stops the compiler.
printf '#define RATE 4 *  (2 + 1)\n#define ON\t1\nint r = RATE;\nint on = ON;\n' > alike.c
run "$TQCC" -q -e "-dRATE=4 * (2 + 1)" -dON alike.c
check_rc 0 "tqcc -d with a source defining the macros alike"
check_contains "$(grep -v '^#line' alike.i | tr -s ' \n' ' ')" "int r = 4 * (2 + 1); int on = 1;" \
  "the macros defined alike expand"
run "$TQCC" -q '-dRATE=4*(2+1)' alike.c
check_rc 255 "tqcc -d with a source defining the macro otherwise"
check_contains "$(cat alike.err)" "alike.c:1: previous definition of macro 'RATE' does not agree" \
  "a macro defined otherwise is refused"

# The compiler takes a line marker's file name as it stands: a source whose
# name holds a backslash is named so in the compiler's diagnostics.
printf 'int x = 1 +;\n' > 'back\slash.c'
run "$TQCC" -q 'back\slash.c'
check_contains "$out" 'back\slash.c:' "a backslash in the source name reaches the diagnostics unchanged"

# After a line splice, a macro call over lines and a comment over lines, the
# compiler's line numbers are the source's: the error lands on its line.
printf 'int a = 1 + \\\n2;\nint b = ;\n' > splice.c
printf '#define F(x, y) x + y\nint c = F(1,\n2);\nint d = ;\n' > call.c
printf '/* a\n   comment */ int e = ;\n' > comment.c
for f in splice.c:3 call.c:4 comment.c:2; do
  run "$TQCC" -q "${f%%:*}"
  check_contains "$out" "$f:" "error line in ${f%%:*}"
done

# Files from other editors: a UTF-8 byte-order mark at the start, CR LF or CR
# line ends, in the source and in an included file (each form in both
# places). The diagnostics name the lines of the same files with line feeds,
# and the object, __LINE__'s values and line numbers included, is the one
# the line-feed files give.
in_form() {  # in_form FORM < text: the text with that form's mark and line ends
  case "$1" in bom-*) printf '\xEF\xBB\xBF' ;; esac
  case "$1" in
    *crlf) sed 's/$/\r/' ;;
    *cr) tr '\n' '\r' ;;
    *) cat ;;
  esac
}
printf '#define H \\\n    2\nint h = __LINE__;\n' > good.h
printf '#include "lines.h"\nint a = __LINE__;\n/* a\n   comment */\nvoid main(void)\n{\n    a = H + h;\n}\n' > good.c
printf '#define H \\\n    2\nint h = __LINE__;\n#pragma interrupt 5\n' > bad.h
printf '#include "lines.h"\nint a = __LINE__;\n/* a\n   comment */\n#pragma interrupt 5\nint b = ;\n' > bad.c
bad_lines="./lines.h:4:Error [1018] function name expected in 'interrupt' pragma
lines.c:5:Error [1018] function name expected in 'interrupt' pragma
lines.c:6:Error: syntax error at ';'"
cp good.c lines.c; cp good.h lines.h
run "$TQCC" -q lines.c
mv lines.o lines_lf.o
forms="lf crlf cr bom-lf bom-crlf bom-cr"
set -- $forms
for main_form in $forms; do
  shift
  header_form=${1:-lf}
  in_form "$main_form" < bad.c > lines.c
  in_form "$header_form" < bad.h > lines.h
  run "$TQCC" -q lines.c
  check_out "$bad_lines" "source $main_form, header $header_form: the lines of the diagnostics"
  in_form "$main_form" < good.c > lines.c
  in_form "$header_form" < good.h > lines.h
  run "$TQCC" -q lines.c
  check_rc 0 "source $main_form, header $header_form"
  cmp -s lines.o lines_lf.o || fail "source $main_form, header $header_form: the object differs from the line-feed files'"
done

# A preprocessed file given to tqcc (from another folder: the one it makes is
# <base>.i in the current folder) is read alike.
mkdir -p pre
for source in bad good; do
  cp $source.c lines.c; cp $source.h lines.h
  run "$TQCC" -q -e lines.c
  in_form bom-cr < lines.i > pre/lines.i
  rm lines.i
  run "$TQCC" -q pre/lines.i
  case $source in
    bad) check_out "$bad_lines" "a preprocessed file with CR line ends: the lines of the diagnostics" ;;
    good) check_rc 0 "a preprocessed file with CR line ends" ;;
  esac
done

finish
