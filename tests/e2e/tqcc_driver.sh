#!/usr/bin/env bash
# The compiler's driver: banner and usage, options, file names, the
# preprocessor's command line and its failures, diagnostics on the console and
# in the error file, exit statuses, and the outputs a failed run must not
# leave behind or destroy. A stand-in preprocessor (fake_tqcpp) sits beside
# a copy of tqcc, where tqcc looks for its preprocessor.
. "$(dirname "$0")/lib.sh"

mkdir -p bin
cp "$TQ_BIN/tqcc" bin/tqcc
cp "$TQ_TESTBIN/fake_tqcpp" bin/tqcpp
TQCC=$PWD/bin/tqcc
export FAKE_TQCPP_LOG=$PWD/cpp.args
unset TQCC_INCLUDE
BANNER=$("$TQCC" -v)

# Devices of the compiler's set by family (4 is Dalvo, 1 Bexa).
DEFAULT_DEVICE=$("$TQ_TESTBIN/ccdevices" | sed -n '141s/^[0-9]* //p')
BEXA_DEVICE=$("$TQ_TESTBIN/ccdevices" | awk '$1 == 1 { print $2; exit }')
DALVO_DEVICE=$("$TQ_TESTBIN/ccdevices" | awk '$1 == 4 && $2 != "'"$DEFAULT_DEVICE"'" { print $2; exit }')
lower_default=$(printf '%s' "$DEFAULT_DEVICE" | tr 'A-Z' 'a-z')

echo 'int main(void) { return 0; }' > x.c

# --- banner, usage, quiet ----------------------------------------------------
run "$TQCC"
check_rc 0 "no arguments"
expected_usage="$BANNER
Syntax is: tqcc [options] file [options]
   -v                      display compiler version number and exit 
   -?,h                    this help screen                          
   -i<path>                add 'path' to include path                
   -fo=<name>              object file name                          
   -fe=<name>              error file name                           
   -k                      set plain char type to unsigned char      
   -lfsr                   allow compiler to use LFSR instruction    
   -ls                     large stack (can span multiple banks)     
   -m{s*|l}                set compiler memory model(1)              
   -O                      enable all optimizations                  
   -Oi[-|+]                disable*/enable integer promotions        
   -Om[-|+]                disable/enable* duplicate string merging  
   -On{0|1|2*}             set banking optimizer level               
   -Ou[-|+]                disable/enable* unreachable code removal  
   -Os[-|+]                disable/enable* code straightening        
   -Ot[-|+]                disable/enable* tail merging              
   -Ob[-|+]                disable/enable* branch optimizations      
   -Ol[-|+]                disable*/enable default static locals     
   -Oa[-|+]                disable*/enable default data in access memory
   -Ow[-|+]                disable/enable* WREG content tracking     
   $(printf '%-24s%-42s' '-p=<processor>' "set processor ($lower_default default)")
   -d<macro>[=<text>]      define a macro                            
   -e                      Preprocess only                           
   -w{1|2*|3}              set warning level                         
   -nw<n>                  suppress message n                        
   -q                      operate quietly (no banner)               
   --help-message-list     display a list of all diagnostic messages 
   --help-message-all      display help for all diagnostic messages  
   --help-message <n>      display help on diagnostic number <n>     
       '*' default                                                   
       (1) s:  small model   (near rom)                              
           l:  large model   (far rom)                               "
check_out "$expected_usage" "no arguments: banner and usage"
check_contains "$BANNER" "v1.10.02" "banner carries the version"

for help in -? /? -h --help -H; do
  run "$TQCC" -q "$help"
  check_rc 0 "help $help"
  check_contains "$out" "Syntax is: tqcc [options] file [options]" "help $help"
done

run "$TQCC" -q
check_rc 0 "-q alone"
check_out "" "-q alone prints nothing"
run "$TQCC" /q
check_out "" "/q alone prints nothing"
run "$TQCC" -Q
check_rc 0 "-Q alone"
check_out "$BANNER
Errors:    0
Warnings:  0" "-Q is accepted but does not make the run quiet"

# --- totals without a source -------------------------------------------------
for level in 1 2 3; do
  run "$TQCC" -w$level
  check_rc 0 "-w$level without source"
  case $level in
    1) want="$BANNER
Errors:    0" ;;
    2) want="$BANNER
Errors:    0
Warnings:  0" ;;
    3) want="$BANNER
Errors:    0
Warnings:  0
Messages:  0" ;;
  esac
  check_out "$want" "-w$level totals"
done
run "$TQCC" -q -w3
check_out "" "quiet hides the totals"

# --- option messages that go on ----------------------------------------------
while IFS='|' read -r option message; do
  run "$TQCC" -q "$option"
  check_rc 0 "option $option"
  check_out "$message" "option $option"
done <<'CASES'
-w4|error level must be between 1 and 3. ignoring /w option
-w|error level must be between 1 and 3. ignoring /w option
-nw1100|error messages cannot be suppressed
-nwabc|error messages cannot be suppressed
-nx|Unrecognized option '-nx' ignored
-fe|Expecting '=' after '-fe', option ignored
-FOout.o|Expecting '=' after '-fo', option ignored
-fz=1|Unrecognized option 'fz=1' ignored
-qq|Unrecognized option '-qq' ignored
-pfoo|Expecting '=' after '-p', option ignored
-zap|Unrecognized option 'zap' ignored
-help|Unrecognized option 'help' ignored
-Oi++|Unrecognized option 'Oi++' ignored
-Oi+,-Ou-|Unrecognized option 'Oi+,-Ou-' ignored
-O3|Unrecognized option 'O3' ignored
/Oz|Unrecognized option 'Oz' ignored
-On|Unrecognized option 'On' ignored
-On3|Unrecognized option 'On3' ignored
-Ow+-|Unrecognized option 'Ow+-' ignored
-mz|Unrecognized option 'mz' ignored
-m|Unrecognized option 'm' ignored
-ms2|Unrecognized option 'ms2' ignored
-w2x|Unrecognized option 'w2x' ignored
-nw2060x|Unrecognized option 'nw2060x' ignored
-tpx|Unrecognized option 'tpx' ignored
-t|Unrecognized option 't' ignored
CASES
run "$TQCC" -q -tq
check_out "
Unknown test option 'q' ignored" "unknown test option"
for quiet_ok in -f -O -S -e -d -Om- -O-; do
  run "$TQCC" -q "$quiet_ok"
  check_rc 0 "silent option $quiet_ok"
  check_out "" "silent option $quiet_ok"
done
run "$TQCC" -q x.c y.c -e
check_contains "$out" "Warning: 'y.c' ignored" "second source name"
rm -f x.i

# --- numbered diagnostics while reading options -------------------------------
run "$TQCC" -q -kx
check_rc 1 "-kx"
# Before the source is named a diagnostic has no place at all.
check_out "Error [1502] unknown option '-kx'" "-kx diagnostic"
run "$TQCC" -kx
check_out "$BANNER
Error [1502] unknown option '-kx'
Errors:    1
Warnings:  0" "-kx with totals"
run "$TQCC" -q -nw1502 -kx
check_rc 0 "suppressed 1502"
check_out "" "-nw1502 suppresses 1502"
run "$TQCC" -q -kx -nw1502 -ky
check_rc 1 "suppression counts from where it is given"
# An error that -nw hides is not counted: the object is written and the
# run ends with status 0, as the guide says.
printf 'int f(int a);\nint x;\nint main(void) { x = f(1, 2); return 0; }\n' > many.c
run "$TQCC" -q many.c
check_rc 1 "too many arguments"
check_no_file many.o "too many arguments: no object"
rm -f many.err
run "$TQCC" -q -nw1204 many.c
check_rc 0 "too many arguments, 1204 suppressed"
check_out "" "too many arguments, 1204 suppressed"
check_file many.o "too many arguments, 1204 suppressed: the object"
check_no_file many.err "too many arguments, 1204 suppressed: no error file"
says docs/messages.md "\`tqcc -nw1204 x.c\` on a call with too many arguments writes \`x.o\` and exits with status 0"
rm -f many.c many.o
args=()
for i in $(seq 1 30); do args+=("-k$i"); done
run "$TQCC" "${args[@]}" x.c
check_rc 25 "25th error"
shown=$(printf '%s\n' "$out" | grep -c 'Error \[1502\]')
[ "$shown" -eq 25 ] || fail "25th error: $shown diagnostics shown, expected 25"
check_contains "$out" "unknown option '-k25'" "the 25th is shown"
check_contains "$out" "Errors:    25" "totals after the limit"
check_no_file x.i "the limit ends the run before the preprocessor"

# --- message help --------------------------------------------------------------
run "$TQCC" -q --help-message-list
check_rc 0 "--help-message-list"
check_contains "$out" "1000: %s
1020: unexpected input following '%s'
1002: syntax error, '%s' expected" "list in table order"
check_contains "$out" "3002: comparison of a signed integer to an unsigned integer detected" "list end"
case "$out" in *internal*) fail "list shows rows below 500" ;; esac
run "$TQCC" -q --help-message 1503
check_rc 0 "--help-message 1503"
check_out "1503: multi-bank stack supported only on Dalvo core
The software stack can cross bank boundaries only on the Dalvo processors." "--help-message 1503"
run "$TQCC" -q --help-message
check_rc 0 "--help-message without a number"
check_out "" "--help-message without a number"
run "$TQCC" -q --help-message-all
check_rc 0 "--help-message-all"
check_contains "$out" "1134: arithmetic operands required for multiplication operator" "all: first 1134"
check_contains "$out" "1134: arithmetic operands required for division operator" "all: second 1134"
run "$TQCC" -q --HELP-MESSAGE-LIST
check_out "Unrecognized option '-HELP-MESSAGE-LIST' ignored" "message help forms are compared exactly"

# --- preprocessor command line ------------------------------------------------
mkdir -p "inc dir" sys
run env TQCC_INCLUDE="$PWD/sys" "$TQCC" -q -tp '-iinc dir/' -i/usr/include/ -dA=1 '-dB=two words' -e x.c
check_rc 0 "-tp -e"
expected_cmd="
	Preprocessor command line
	$PWD/bin/tqcpp 
	--include 
	inc dir 
	--include 
	/usr/include 
	--define 
	A=1 
	--define 
	B=two words 
	x.c 
	-o 
	x.i.tmpXXXXXX 
	-e 
	$PWD/x.err.tmpXXXXXX 
	-d__Dalvo 
	-d__$DEFAULT_DEVICE 
	-i 
	$PWD/sys "
# The preprocessor writes into the files reserved for the outputs, each
# beside its name, put in place when the run has succeeded.
reserved() { sed 's/\.tmp[A-Za-z0-9]\{6\}\( \?\)$/.tmpXXXXXX\1/'; }
out=$(reserved <<< "$out")
check_out "$expected_cmd" "-tp shows the argument vector"
got_args=$(reserved < cpp.args)
want_args=$(printf '%s\n' "$expected_cmd" | sed -n 's/^\t\(.*\) $/\1/p')
[ "$got_args" == "$want_args" ] || fail "preprocessor argv differs:
$got_args
--- expected
$want_args"

# Source without extension, generic core with blanks around the name, and a
# device given by name.
echo 'int y;' > prog.c
run "$TQCC" -q -e prog "-p=  dAlVo  "
check_rc 0 "generic core"
got_args=$(tail -n +2 cpp.args | reserved)
[ "$got_args" == "prog.c
-o
prog.i.tmpXXXXXX
-e
$PWD/prog.err.tmpXXXXXX
-d__Dalvo" ] || fail "generic core: no device macro, .c added: $got_args"
run "$TQCC" -q -e prog "-p= $(printf '%s' "$DALVO_DEVICE" | tr 'A-Z' 'a-z') " -fe=e.txt
check_rc 0 "device by name"
check_contains "$(cat cpp.args)" "-d__$DALVO_DEVICE" "device macro spelled as the set spells it"
check_contains "$(cat cpp.args)" "e.txt" "-fe= reaches the preprocessor"
rm -f prog.i e.txt

# A name with blanks and quotes reaches the child as one argument.
cp x.c "my \"odd\" file.c"
run "$TQCC" -q -e "my \"odd\" file.c"
check_rc 0 "odd source name"
check_contains "$(reserved < cpp.args)" "
my \"odd\" file.c
-o
my \"odd\" file.i.tmpXXXXXX" "odd source name is one argument"
check_file "my \"odd\" file.i" "odd source name preprocessed"

# -e leaves the preprocessed file and what the preprocessor wrote as errors.
rm -f x.i x.err x.o
run env FAKE_TQCPP_ERRTEXT="x.c 1: note" "$TQCC" -e x.c
check_rc 0 "-e"
check_out "$BANNER" "-e prints no totals"
check_file x.i "-e keeps the preprocessed file"
check_file x.err "-e keeps the preprocessor's error file"
check_no_file x.o "-e writes no object"
rm -f x.i x.err
# An error file the preprocessor left empty goes, as after a compilation
# that showed nothing.
run env FAKE_TQCPP_ERRTEXT="" "$TQCC" -q -e x.c
check_rc 0 "-e with nothing to report"
check_file x.i "-e with nothing to report keeps the preprocessed file"
check_no_file x.err "-e leaves no empty error file"
rm -f x.i

# --- a compiling run's own files ----------------------------------------------
# It preprocesses into a temporary of the temporary folder and writes its
# diagnostics beside the error file, under names no other run uses, so that
# runs compiling two sources of one base name at once never share a file;
# what it leaves is the object and the error file under their names.
mkdir -p tmpd
echo stale > x.err
run env TMPDIR="$PWD/tmpd" "$TQCC" -q x.c
check_rc 0 "a run with its own files"
pre=$(sed -n '/^-o$/{n;p;}' cpp.args)
errs=$(sed -n '/^-e$/{n;p;}' cpp.args)
case $pre in "$PWD/tmpd/tqcc-x-"??????.i) ;; *) fail "the preprocessed file is a temporary of TMPDIR: $pre" ;; esac
case $errs in "$PWD/x.err.tmp"??????) ;; *) fail "the error file is written beside its name: $errs" ;; esac
[ -z "$(ls -A tmpd)" ] || fail "the temporary folder keeps: $(ls -A tmpd)"
check_no_file "$errs" "the error file's temporary"
check_no_file x.err "an earlier error file, when nothing was shown"
check_file x.o "the object of a run with its own files"
rm -f x.o
# A preprocessor that fails leaves what it wrote under the error file's name,
# and nothing else.
run env FAKE_TQCPP_STATUS=1 FAKE_TQCPP_ERRTEXT="x.c 1: bad" TMPDIR="$PWD/tmpd" "$TQCC" -q x.c
check_rc 255 "preprocessor status 1 with a message"
check_contains "$(cat x.err 2>/dev/null)" "x.c 1: bad" "the preprocessor's error file kept"
[ -z "$(ls -A tmpd)" ] || fail "the temporary folder keeps after a failed preprocessor: $(ls -A tmpd)"
[ -z "$(ls x.err.tmp* 2>/dev/null)" ] || fail "the error file's temporary stays after a failed preprocessor"
rm -f x.err

# "-I include" and "-D C=3", as other compilers take them, would read the
# value as the source file: the run stops and says how to write them.
while IFS='|' read -r flags message; do
  echo stale > x.o
  rm -f cpp.args
  run "$TQCC" -q $flags x.c
  check_rc 1 "$flags"
  check_out "$message" "$flags"
  check_no_file cpp.args "$flags: the preprocessor ran"
  check_no_file x.o "$flags: the old object, as after any run an option stops"
done <<'CASES'
-I include|Error: option '-I' takes its folder in the same argument: '-Iinclude', not '-I include'
-D C=3|Error: option '-D' takes its macro in the same argument: '-DC=3', not '-D C=3'
-fo=x.o -i include|Error: option '-i' takes its folder in the same argument: '-iinclude', not '-i include'
CASES
rm -f cpp.args

# --- preprocessor failures -------------------------------------------------------
run env FAKE_TQCPP_STATUS=1 "$TQCC" -q x.c
check_rc 255 "preprocessor status 1"
check_out "error 1 spawning $PWD/bin/tqcpp" "preprocessor status 1"
run env FAKE_TQCPP_STATUS=3 "$TQCC" -q -e x.c
check_rc 255 "preprocessor status 3 with -e"
check_out "error 3 spawning $PWD/bin/tqcpp" "preprocessor status 3"
mkdir -p lonely
cp "$TQ_BIN/tqcc" lonely/tqcc
run env PATH=/usr/bin:/bin "$PWD/lonely/tqcc" -q x.c
check_rc 255 "no preprocessor"
check_out "error 2 spawning $PWD/lonely/tqcpp" "no preprocessor: the start fails"

# The preprocessor comes from the compiler's own directory, even through a
# symbolic link, never from the current directory; PATH is the fallback.
mkdir -p linkdir elsewhere
ln -sf "$PWD/bin/tqcc" linkdir/tqcc
printf '#!/bin/sh\necho wrong > "%s/wrong-cpp-ran"\nexit 0\n' "$PWD" > linkdir/tqcpp
cp linkdir/tqcpp ./tqcpp
chmod +x linkdir/tqcpp ./tqcpp
run "$PWD/linkdir/tqcc" -q -e x.c
check_rc 0 "through a link"
check_no_file wrong-cpp-ran "the program beside the link or in the current directory is not run"
check_contains "$(head -1 cpp.args)" "$PWD/bin/tqcpp" "the preprocessor beside the real executable"
cp "$TQ_TESTBIN/fake_tqcpp" elsewhere/tqcpp
run env PATH="$PWD/elsewhere:/usr/bin:/bin" "$PWD/lonely/tqcc" -q -e x.c
check_rc 0 "preprocessor along PATH"
check_contains "$(head -1 cpp.args)" "$PWD/elsewhere/tqcpp" "found along PATH"
rm -f tqcpp x.i

# --- compiling: files left behind ----------------------------------------------
echo stale > x.o
echo stale > x.err
run "$TQCC" -q x.c
check_no_file x.i "preprocessed file removed"
if [ "$rc" -eq 0 ]; then
  check_file x.o "the object of a clean run"
  cmp -s x.o <(echo stale) && fail "the stale object was not replaced"
  check_no_file x.err "error file removed when nothing was shown"
else
  # A construct this build cannot compile yet is said (error 1190, or
  # internal error 100 from the translation) and leaves no object.
  check_no_file x.o "stale object removed"
  check_file x.err "error file kept after the error"
fi
rm -f x.o x.err

run "$TQCC" -q -kx x.c
check_rc 1 "-kx with a source"
check_file x.err "error file stays after an error"
check_no_file x.i "preprocessed file removed after -kx"
rm -f x.err

# Object and error file names given on the command line.
mkdir -p out
echo stale > out/obj.o
run "$TQCC" -q -fo=out/obj.o -fe=out/errs.txt -kx x.c
check_no_file out/obj.o "-fo= object removed"
check_file out/errs.txt "-fe= error file used"

# --- faults: errors that stop the run end with a non-zero status ----------------
while IFS='|' read -r what expected_rc expected_out; do
  echo stale > x.o
  # shellcheck disable=SC2086
  run "$TQCC" -q $what x.c
  check_rc "$expected_rc" "$what"
  check_out "$expected_out" "$what"
  check_no_file x.o "$what: stale object removed"
done <<CASES
-p=nosuchchip|1|Unknown processor 'nosuchchip'
-lx|1|uknown option -lx
-xz|1|uknown option -xz
-ls -p=$BEXA_DEVICE|1|multi-bank stack supported only on Dalvo core
-p=$BEXA_DEVICE|255|Error: unsupported processor $BEXA_DEVICE
CASES
echo keep > x.o
run "$TQCC" -q -p=nosuchchip -e x.c
check_rc 1 "unknown processor with -e"
check_file x.o "-e does not touch the object"
rm -f x.o

# --- faults: no output may be the source ------------------------------------------
# With -e the preprocessed file <base>.i is kept: a source of that name is
# refused. A compiling run preprocesses into a temporary of its own, so it
# compiles such a source and leaves it as it was.
echo 'int i;' > i.i
cp i.i i.keep
run "$TQCC" -q -e i.i
check_rc 1 "source x.i with -e"
check_out "Error: Preprocessed file 'i.i' would replace source file 'i.i', which it is made from." \
  "source x.i refused with -e"
cmp -s i.i i.keep || fail "source i.i was changed"
run "$TQCC" -q i.i
check_rc 0 "source x.i compiled"
check_file i.o "source x.i: the object"
cmp -s i.i i.keep || fail "source i.i was changed by compiling it"
rm -f i.o
while IFS='|' read -r flag message; do
  cp x.c x.keep
  run "$TQCC" -q "$flag" x.c
  check_rc 1 "$flag naming the source"
  check_out "Error: $message would replace source file 'x.c', which it is made from." "$flag refused"
  cmp -s x.c x.keep || fail "$flag: source destroyed"
done <<'CASES'
-fo=x.c|Object file 'x.c'
-fe=x.c|Error file 'x.c'
-fo=./x.c|Object file './x.c'
CASES
# --- faults: the outputs must be distinct files --------------------------------
# Two outputs of one file, by any name, are refused: with -e the preprocessor
# would write both at once, and a compilation would put one over the other.
echo 'int x = {};' > e.c
while IFS='|' read -r flags names; do
  rm -f e.i e.o e.err
  run "$TQCC" -q $flags e.c
  check_rc 1 "$flags"
  check_out "Error: $names name the same file." "$flags refused"
  [ -e e.i ] && fail "$flags: a preprocessed file was made"
done <<'CASES'
-e -fe=e.i|Error file 'e.i' and preprocessed file 'e.i'
-e -fe=./e.i|Error file './e.i' and preprocessed file 'e.i'
-fe=e.o -fo=./e.o|Error file 'e.o' and object file './e.o'
CASES
# A compiling run's preprocessed file is a temporary of its own: an error
# file or an object named <base>.i is an output like any other.
for flag in -fe=e.i -fo=e.i; do
  rm -f e.i e.o e.err
  run "$TQCC" -q "$flag" e.c
  check_rc 1 "$flag compiling"
  check_out "e.c:1:Error [1221] empty initializer list detected" "$flag compiling"
done
check_contains "$(cat e.err 2>/dev/null)" "Error[1221] e.c 1 : empty initializer list detected" "-fo=e.i: the error file"
run "$TQCC" -q -fe=e.i e.c
check_contains "$(cat e.i 2>/dev/null)" "Error[1221] e.c 1 : empty initializer list detected" "-fe=e.i: the error file"
# A device may take several outputs: it is written to, never removed.
run "$TQCC" -q -fe=/dev/null -fo=/dev/null e.c
check_rc 1 "error and object file both /dev/null"
check_contains "$out" "empty initializer list" "/dev/null for both outputs"
# With -e no object is written, so only the error file must differ.
run "$TQCC" -q -e -fe=e.o -fo=e.o e.c
check_rc 0 "-e with one name for the error and object file"
rm -f e.c e.i e.o e.err

# --- faults: removing an output never removes a directory ---------------------
# An empty directory named as the object or error file was deleted by the
# removal of stale outputs (and the error file then made in its place).
for flag in -fo=d.out -fe=d.out; do
  rm -rf d.out && mkdir d.out
  run "$TQCC" -q "$flag" x.c
  [ -d d.out ] || fail "$flag: the directory d.out was removed"
done
check_contains "$out" "unable to open file" "-fe= naming a directory"
rm -rf d.out
# --- faults: an output that cannot be written -------------------------------
# An empty name, a folder, a folder that does not exist, a file taken for a
# folder: error 1500 naming the output and why before the preprocessor runs,
# with no line (no line of the source is at fault), status 1, and no file
# left (the empty object name was "-internal-" error 155).
mkdir -p d.out
while IFS='|' read -r flags name reason; do
  rm -f x.i x.err x.o cpp.args
  run "$TQCC" -q $flags x.c
  check_rc 1 "$flags"
  check_out "x.c:Error [1500] unable to open file '$name'. $reason" "$flags"
  check_no_file cpp.args "$flags: the preprocessor ran"
  for left in x.i x.err x.o; do check_no_file "$left" "$flags"; done
done <<'CASES'
-fo=||The name is empty.
-fe=||The name is empty.
-fo=d.out|d.out|It is a folder.
-fe=no/such/folder/x.err|no/such/folder/x.err|Folder 'no/such/folder' does not exist.
-fo=x.c/x.o|x.c/x.o|'x.c' is not a folder.
-fo=nodir/x.o|nodir/x.o|Folder 'nodir' does not exist.
-e -fe=||The name is empty.
CASES
# The preprocessed file that -e keeps: a folder of its name in the current
# folder. A compiling run does not write it there, and compiles.
mkdir x.i
run "$TQCC" -q -e x.c
check_out "x.c:Error [1500] unable to open file 'x.i'. It is a folder." "a folder x.i"
run "$TQCC" -q x.c
check_out "" "a folder x.i: a compiling run preprocesses elsewhere"
[ -d x.i ] || fail "a folder x.i: it is not there any more"
rm -f x.o
rmdir x.i
# The temporary folder, where a compiling run preprocesses: one that does
# not exist is error 1500 naming the file tried and why.
run env TMPDIR="$PWD/nosuch" "$TQCC" -q x.c
check_rc 1 "TMPDIR that does not exist"
check_out "x.c:Error [1500] unable to open file '$PWD/nosuch/tqcc-x-XXXXXX.i'. Folder '$PWD/nosuch' does not exist." "TMPDIR that does not exist"
# An old object goes when the error file cannot be written, and stays with -e.
echo keep > x.o
run "$TQCC" -q -e -fe= x.c
check_file x.o "-e with an impossible error file: the object"
run "$TQCC" -q -fe= x.c
check_no_file x.o "an impossible error file: the old object"
rm -rf d.out
says docs/messages.md "is error 1500 naming it and why, \`x.c:Error [1500] unable to open file 'nodir/x.o'. Folder 'nodir' does not exist.\`, before the preprocessor runs"

# Nor a pipe or device named as the object: it is not a file to clean up.
# (The source has an error: a clean run would wait for the pipe's reader.)
printf 'int x = {};\n' > bad.c
mkfifo p.out
run "$TQCC" -q -fo=p.out bad.c
check_rc 1 "-fo= naming a pipe: the error"
[ -p p.out ] || fail "-fo= naming a pipe: the pipe was removed"
rm -f p.out

run "$TQCC" -q -fo=x.c -lx x.c
check_rc 1 "stale-object cleanup spares the source"
cmp -s x.c x.keep || fail "cleanup after an option error removed the source"
rm -f x.keep i.keep

# --- nothing put in place or removed before the run has decided --------------
# The outputs as another program sees them while the preprocessor runs (a
# command the stand-in runs): the old object and error file as they were.
echo 'int main(void) { return 0; }' > x.c
echo old > x.o && echo old > x.err
run env FAKE_TQCPP_RUN='cat x.o x.err > seen' "$TQCC" -q x.c
check_rc 0 "the outputs while the preprocessor runs"
[ "$(cat seen 2>/dev/null)" = "old
old" ] || fail "the old object or error file was gone while the preprocessor ran"
check_no_file x.err "the old error file after a run that showed nothing"
rm -f x.o x.i seen
# With -e and the preprocessor itself, looked at when it has ended (a
# stand-in beside a copy of tqcc runs it, then looks): tqcc has not decided
# yet, so neither an error file nor the preprocessed file is in place.
mkdir -p wrapped
cp "$TQ_BIN/tqcc" wrapped/tqcc
printf '#!/bin/sh\n"%s" "$@"\nstatus=$?\nls > seen\nexit $status\n' "$TQ_BIN/tqcpp" > wrapped/tqcpp
chmod +x wrapped/tqcpp
run wrapped/tqcc -q -e x.c
check_rc 0 "-e, the outputs when the preprocessor has ended"
grep -qxE 'x\.(err|i)' seen && fail "-e: $(grep -xE 'x\.(err|i)' seen | tr '\n' ' ')in place before tqcc decided"
check_file x.i "-e: the preprocessed file"
check_no_file x.err "-e: an error file when nothing was shown"
rm -rf x.i seen wrapped

# A name that comes to lead to an input while the preprocessor runs (a
# symbolic link put there meanwhile): the file checked is the file replaced,
# so the link is replaced and the input stays as it was.
echo 'int x = {};' > e.c
while IFS='|' read -r flags source output; do
  cp "$source" source.keep
  echo old > "$output"
  run env FAKE_TQCPP_RUN="rm -f $output && ln -s $source $output" "$TQCC" -q $flags "$source"
  cmp -s "$source" source.keep || fail "$flags $source: the source behind the link $output was written"
  [ -f "$output" ] && [ ! -L "$output" ] || fail "$flags $source: $output is not the run's output"
  rm -f "$output" x.o e.err
done <<'CASES'
|x.c|x.o
|e.c|e.err
-e|x.c|x.i
CASES
rm -f e.c source.keep

# An output name that is a symbolic link is written through, as every
# program writes one: the file it leads to is replaced, the link stays.
echo 'int x = {};' > e.c
mkdir -p real
for flags in "-fo=link.o x.c" "-fe=link.err e.c" "-e x.c"; do
  rm -f link.o link.err x.i real/*
  echo old > real/out
  case $flags in
    -fo=*) link=link.o ;;
    -fe=*) link=link.err ;;
    *) link=x.i ;;
  esac
  ln -s real/out "$link"
  run "$TQCC" -q $flags
  [ -L "$link" ] || fail "$flags: the link $link was replaced"
  [ "$(cat real/out)" != old ] || fail "$flags: the file the link leads to was not written"
  [ "$(ls real)" = out ] || fail "$flags: left $(ls real)"
done
rm -rf real link.o link.err x.i e.c e.o

# --- folders as deep as the host takes ---------------------------------------
# In every folder whose absolute name the host takes (up to 4095 characters;
# made by steps relative to the one before), tqcc compiles and preprocesses:
# its default object and error file are named relative to the folder where
# their absolute name, with the temporary beside it, would pass the host's
# limit. Each leaves its outputs and no temporary.
printf 'int f(int x)\n{\n    if (x = 3)\n        return 1;\n    return 0;\n}\n' > w.c
mkdir deep && cd deep || exit 1
segment=$(printf 'd%.0s' $(seq 1 99))
while [ $((${#PWD} + 100)) -le 3950 ]; do mkdir "$segment" && cd "$segment" || exit 1; done
for length in $(seq 4080 4095); do
  last=$(printf 'e%.0s' $(seq 1 $((length - ${#PWD} - 1))))
  mkdir "$last" && cd "$last" || exit 1
  [ ${#PWD} -eq "$length" ] || fail "the folder is not $length characters long: ${#PWD}"
  cp "$tq_scratch/w.c" .
  run "$TQ_BIN/tqcc" -q -e w.c
  check_rc 0 "-e in a folder of $length characters"
  run "$TQ_BIN/tqcc" -q w.c
  check_rc 0 "a folder of $length characters"
  check_out "w.c:3:Warning [2057] possibly incorrect test of assignment" "a folder of $length characters"
  [ "$(ls -A | tr '\n' ' ')" = "w.c w.err w.i w.o " ] || fail "a folder of $length characters: $(ls -A | tr '\n' ' ')"
  cd .. || exit 1
done
cd "$tq_scratch" || exit 1

finish
