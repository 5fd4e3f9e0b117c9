#!/usr/bin/env bash
# The compiler runs the real preprocessor: "tqcc -e" leaves the preprocessed
# file made by tqcpp from the compiler's command line (include directories,
# macro options, the device macros, TQCC_INCLUDE), and a preprocessor
# diagnostic fails the compilation.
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

finish
