#!/usr/bin/env bash
# The compiler with the real preprocessor: include directories (the options'
# and TQCC_INCLUDE), macro options, the family and device macros, names with
# blanks, the preprocessor's failures, and the files a compilation leaves.
. "$(dirname "$0")/tqcclib.sh"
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
says docs/messages.md "N is 1 after the messages about the text"
says docs/messages.md "named as the source: \`error 255 spawning PATH/tqcpp\`)"
check_no_file missing.o "missing source: no object"
rm -f missing.i missing.err

run "$TQCC" -q -tp -e x.c
check_rc 255 "without TQCC_INCLUDE the system header is missing"
check_contains "$out" "	-d__$DEFAULT_DEVICE " "-tp before the failure"
rm -f x.i x.err

# --- a whole compilation --------------------------------------------------------------
printf 'int counter;\nvoid main(void)\n{\n}\n' > ok.c
echo stale > ok.o
run "$TQCC" ok.c
check_rc 0 "a whole compilation"
check_no_file ok.i "preprocessed file removed at the end"
check_no_file ok.err "nothing shown: no error file"
check_file ok.o "a run that ends with 0 wrote its object"
cmp -s ok.o <(echo stale) && fail "the stale object was not replaced"
check_contains "$out" "Errors:    0" "totals"

# Sources of one base name in two folders, compiled at once as make -j does,
# each into an object of its own: every run preprocesses into a file of its
# own and writes its diagnostics under a name of its own, so none reads or
# removes another's (the preprocessed <base>.i of the current folder that
# runs shared made objects of the other file's function, or none). A file
# of that name in the current folder is no run's and stays.
mkdir -p par/app par/drivers out/app out/drivers
echo 'not preprocessed text' > s1.i
for i in 1 2; do
  for d in app drivers; do
    printf 'int %s_%d(int v)\n{\n    return v + %d;\n}\n' "$d" "$i" "$i" > "par/$d/s$i.c"
  done
done
printf 'int x = {};\n' > par/drivers/s5.c
pids=()
for i in 1 2; do
  for d in app drivers; do
    "$TQCC" -q "-fo=out/$d/s$i.o" "par/$d/s$i.c" > "out/$d/s$i.log" 2>&1 &
    pids+=($!)
  done
done
"$TQCC" -q -fo=out/drivers/s5.o par/drivers/s5.c > out/drivers/s5.log 2>&1 &
pids+=($!)
for pid in "${pids[@]}"; do wait "$pid"; done
for i in 1 2; do
  for d in app drivers; do
    other=app; [ "$d" = app ] && other=drivers
    [ -s "out/$d/s$i.log" ] && fail "par/$d/s$i.c compiled at once with others: $(cat "out/$d/s$i.log")"
    grep -aq "${d}_$i" "out/$d/s$i.o" 2>/dev/null || fail "out/$d/s$i.o does not hold ${d}_$i"
    grep -aq "${other}_$i" "out/$d/s$i.o" 2>/dev/null && fail "out/$d/s$i.o holds ${other}_$i"
  done
done
check_contains "$(cat out/drivers/s5.log)" "par/drivers/s5.c:1:Error [1221]" "a faulty file compiled at once with others"
check_no_file out/drivers/s5.o "a faulty file: no object"
check_contains "$(cat s5.err 2>/dev/null)" "Error[1221] par/drivers/s5.c 1 :" "a faulty file: its error file"
check_contains "$(cat s1.i)" "not preprocessed text" "a file <base>.i in the current folder"
[ -z "$(ls ./*.tmp* 2>/dev/null)" ] || fail "temporaries left: $(ls ./*.tmp*)"
rm -rf par out s1.i s5.err

# A syntax error: console and error-file formats.
printf 'int a;\nint b = ;\n' > syntax.c
run "$TQCC" -q syntax.c
[ "$rc" -ne 0 ] || fail "syntax error: exit status 0"
# The line of the token where the parser stops; the formats are the driver's.
printf '%s\n' "$out" | grep -Eq '^syntax\.c:2:Error(:| \[[0-9]+\]) ' ||
  fail "syntax error: no 'syntax.c:2:Error' line in: $out"
check_file syntax.err "syntax error: the error file stays"
grep -Eq '^Error(\[yy\]|\[[0-9]+\]) syntax\.c 2 : ' syntax.err ||
  fail "error file format: $(cat syntax.err)"
rm -f syntax.err syntax.o

# Numbered diagnostics of the parse phase: the 25th error ends it, the warning
# level decides what shows and what keeps the error file, -nw from 1200 up.
for i in $(seq 1 30); do echo '#pragma interrupt 5'; done > limit.c
echo 'int x;' >> limit.c
run "$TQCC" -q limit.c
check_rc 25 "25 errors in the parse phase"
shown=$(printf '%s\n' "$out" | grep -Ec "^limit\.c:[0-9]+:Error \[1018\] function name expected in 'interrupt' pragma$")
[ "$shown" -eq 25 ] || fail "error limit: $shown errors shown, expected 25"
filed=$(grep -Ec "^Error\[1018\] limit\.c [0-9]+ : function name expected in 'interrupt' pragma$" limit.err)
[ "$filed" -eq 25 ] || fail "error limit: $filed errors in the error file, expected 25"
rm -f limit.err

printf '#pragma nosuch\nint x;\n' > warn.c
run "$TQCC" warn.c
printf '%s\n' "$out" | grep -Eq "^warn\.c:[0-9]+:Warning \[2002\] unknown pragma 'nosuch'$" ||
  fail "warning at level 2: $out"
check_contains "$out" "Warnings:  1" "warning counted"
grep -Eq "^Warning\[2002\] warn\.c [0-9]+ : unknown pragma 'nosuch'$" warn.err ||
  fail "warning in the error file"
rm -f warn.err
run "$TQCC" -w1 warn.c
case "$out" in *2002*) fail "-w1 shows the warning" ;; esac
check_no_file warn.err "-w1: a counted but hidden warning keeps no error file"
rm -f warn.err
run "$TQCC" -nw2002 warn.c
case "$out" in *2002*) fail "-nw2002 shows the warning" ;; esac
check_contains "$out" "Warnings:  0" "-nw2002: the warning is not counted"
check_no_file warn.err "-nw2002: no error file"
rm -f warn.err
run "$TQCC" -q -nw1018 limit.c
check_contains "$out" "error messages cannot be suppressed" "-nw below 1200"
check_contains "$out" "Error [1018]" "errors still shown"
rm -f limit.err

finish
