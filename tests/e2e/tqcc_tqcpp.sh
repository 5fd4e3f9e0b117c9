#!/usr/bin/env bash
# The compiler with the real preprocessor: include directories (the options'
# and TQCC_INCLUDE), macro options, the family and device macros, names with
# blanks, the preprocessor's failures, and the files a compilation leaves.
. "$(dirname "$0")/lib.sh"

TQCC=$TQ_BIN/tqcc
unset TQCC_INCLUDE
DEFAULT_DEVICE=$("$TQ_TESTBIN/ccdevices" | sed -n '141s/^[0-9]* //p')

mkdir -p "inc dir" sys "src dir"
echo '#define FROM_INC 42' > "inc dir/local.h"
echo '#define FROM_SYS 7' > sys/system.h
cat > x.c <<SRC
#include "local.h"
#include <system.h>
#ifdef __Dalvo
int family = FROM_INC + FROM_SYS + OPT;
#endif
#ifdef __$DEFAULT_DEVICE
int device;
#endif
SRC

# --- preprocessing only -----------------------------------------------------------
run env TQCC_INCLUDE="$PWD/sys" "$TQCC" -q -e "-iinc dir" -dOPT=3 x.c
check_rc 0 "-e with the real preprocessor"
check_out "" "-e prints nothing when quiet"
check_file x.i "-e keeps the preprocessed file"
pre=$(cat x.i)
check_contains "$pre" '#line 1 "x.c"' "line marker of the source"
# Blanks around expanded macros are the preprocessor's choice: compare without them.
check_contains "$(tr -d ' ' < x.i)" "intfamily=42+7+3;" "include option, TQCC_INCLUDE and macro option"
check_contains "$pre" "int device;" "device macro"
check_no_file x.o "-e writes no object"
rm -f x.i x.err

# Compiling for the core family alone defines no device macro.
run env TQCC_INCLUDE="$PWD/sys" "$TQCC" -q -e "-iinc dir" -dOPT=1 -p=dalvo x.c
check_rc 0 "generic core"
pre=$(cat x.i)
check_contains "$(tr -d ' ' < x.i)" "intfamily=42+7+1;" "family macro with the generic core"
case "$pre" in *"int device;"*) fail "generic core: the device macro is defined" ;; esac
rm -f x.i x.err

# Names with blanks reach the preprocessor whole.
cp x.c "src dir/my file.c"
run env TQCC_INCLUDE="$PWD/sys" "$TQCC" -q -e "-i$PWD/inc dir" -dOPT=0 "src dir/my file.c"
check_rc 0 "source name with blanks"
check_file "my file.i" "preprocessed file of a name with blanks"
check_contains "$(cat "my file.i")" '#line 1 "src dir/my file.c"' "marker names the source as given"
rm -f "my file.i" "my file.err"

# --- the preprocessor's failures ---------------------------------------------------
printf '#error stop here\nint x;\n' > bad.c
run "$TQCC" -q bad.c
check_rc 255 "#error in the source"
check_out "error 1 spawning $TQ_BIN/tqcpp" "#error ends the compilation"
check_contains "$(cat bad.err)" "bad.c:1: error:" "the preprocessor's diagnostic stays in the error file"
check_no_file bad.o "no object after a preprocessor failure"
rm -f bad.i bad.err

run "$TQCC" -q missing.c
check_rc 255 "missing source"
check_out "error 255 spawning $TQ_BIN/tqcpp" "missing source: the preprocessor fails"
check_no_file missing.o "missing source: no object"
rm -f missing.i missing.err

run "$TQCC" -q -tp -e x.c
check_rc 255 "without TQCC_INCLUDE the system header is missing"
check_contains "$out" "	-d__$DEFAULT_DEVICE " "-tp before the failure"
rm -f x.i x.err

# --- a whole compilation --------------------------------------------------------------
printf 'int counter;\nint main(void)\n{\n    return counter;\n}\n' > ok.c
echo stale > ok.o
run "$TQCC" ok.c
check_no_file ok.i "preprocessed file removed at the end"
check_no_file ok.err "nothing shown: no error file"
if [ "$rc" -eq 0 ]; then
  check_file ok.o "a run that ends with 0 wrote its object"
else
  check_rc 1 "a compilation this build cannot finish"
  check_contains "$out" "no object file was written" "the missing phase is said plainly"
  check_no_file ok.o "no stale object after an unfinished compilation"
fi
check_contains "$out" "Errors:    0" "totals"

# A syntax error, once this build parses C: console and error-file formats.
printf 'int a;\nint b = ;\n' > syntax.c
run "$TQCC" -q syntax.c
case "$out" in
  *"has no C parser"*) ;;
  *)
    [ "$rc" -ne 0 ] || fail "syntax error: exit status 0"
    line=$(printf '%s\n' "$out" | grep -m1 '^syntax\.c:2:Error')
    [ -n "$line" ] || fail "syntax error: no 'syntax.c:2:Error' line in: $out"
    check_file syntax.err "syntax error: the error file stays"
    check_contains "$(cat syntax.err)" "syntax.c 2 : " "error file: file and line"
    first=$(head -c 5 syntax.err)
    [ "$first" == "Error" ] || fail "error file line starts with '$first'"
    ;;
esac
rm -f syntax.err syntax.o

finish
