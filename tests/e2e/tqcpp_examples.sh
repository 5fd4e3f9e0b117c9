#!/usr/bin/env bash
# The preprocessor on small files: comments, splices and trigraphs, macros,
# argument-count errors, redefinitions, #if arithmetic, include search with
# -i and the system directories, #error, line markers, options and statuses.
. "$(dirname "$0")/lib.sh"

CPP=$TQ_BIN/tqcpp
nl='
'

# --- comments, splices, trigraphs -------------------------------------------
printf 'a /* x */ b // c\nd /* two\nlines */ e\nA\\\nB\n??=define T 3\nT ??( ??)\n' > c.c
run "$CPP" c.c
check_rc 0 "comments, splices, trigraphs"
check_out "#line 1 \"c.c\"
a   b 
d   
e
AB
#line 7 \"c.c\"
3  [ ]" "comments, splices, trigraphs"

# --- macros -------------------------------------------------------------------
printf '#define X 1\nX;\n#define F(a,b) a+b\nF(1, 2)\n#define S(x) #x\nS(say "hi\\n")\n#define P(a,b) a ## b\nP(x, y)\n#define V(f, ...) f(__VA_ARGS__)\nV(g, 1, 2)\n' > m.c
run "$CPP" m.c
check_rc 0 "macros"
check_out "#line 1 \"m.c\"
#line 2 \"m.c\"
1 ;
#line 4 \"m.c\"
1+2 
#line 6 \"m.c\"
\"say \\\"hi\\\\n\\\"\" 
#line 8 \"m.c\"
xy 
#line 10 \"m.c\"
g( 1, 2) " "macros"

printf '#define G(a,b) a\nG(1)\n' > argc.c
run "$CPP" argc.c
check_rc 1 "too few arguments"
check_contains "$err" "argc.c:2: macro 'G' expects 2 arguments, but only 1 found" "too few arguments"

printf '#define X 1\n#define X 2\n' > redef.c
run "$CPP" redef.c
check_rc 1 "conflicting redefinition"
check_contains "$err" "redef.c:2: previous definition of macro 'X' does not agree" "conflicting redefinition"

printf '#define A B\n#define B A\nA;\n' > rec.c
run timeout "$TQ_HANG_LIMIT" "$CPP" rec.c
check_rc 0 "indirect recursion ends"
check_contains "$out" "A  ;" "indirect recursion ends"

# --- #if arithmetic -------------------------------------------------------------
printf '#if -1 > 0u\ntaken\n#endif\n#if 1/0\nalso\n#endif\n#if (-2147483647-1) / -1\nwrap\n#endif\n' > if.c
run "$CPP" if.c
check_rc 1 "#if arithmetic"
check_contains "$out" "taken" "-1 > 0u is taken"
check_contains "$out" "also" "1/0 keeps the left value"
check_contains "$out" "wrap" "INT_MIN / -1 does not trap"
check_out_err=$(printf '%s' "$err")
[ "$check_out_err" == "if.c:4: divide by zero" ] || fail "#if 1/0 message: $err"

# --- include search ----------------------------------------------------------------
mkdir -p src sys1 sys2 inc
printf '#include "a.h"\n#include "b.h"\n#include <c.h>\n#include <d.h>\nend\n' > src/main.c
echo 'src a' > src/a.h
echo 'cwd b' > b.h
echo 'sys1 c' > sys1/c.h
echo 'sys2 c' > sys2/c.h
echo 'sys2 d' > sys2/d.h
echo 'inc d' > inc/d.h
run "$CPP" src/main.c -i "sys1;sys2" --include inc
check_rc 0 "include search"
check_out "#line 1 \"src/main.c\"
#line 1 \"src/a.h\"
src a
#line 2 \"src/main.c\"
#line 1 \"b.h\"
cwd b
#line 3 \"src/main.c\"
#line 1 \"sys1/c.h\"
sys1 c
#line 4 \"src/main.c\"
#line 1 \"sys2/d.h\"
sys2 d
#line 5 \"src/main.c\"
end" "include search order"

printf '#include "self.h"\nx\n' > self.h
printf '#include "self.h"\n' > self.c
run timeout "$TQ_HANG_LIMIT" "$CPP" self.c
check_rc 1 "self inclusion"
check_contains "$err" "#include nested more than 200 levels deep" "self inclusion stops"

printf 'a\n#include "nonl.h"\nb\n' > nonl.c
printf 'last line without newline' > nonl.h
run "$CPP" nonl.c
check_out "#line 1 \"nonl.c\"
a
#line 1 \"./nonl.h\"
last line without newline
#line 3 \"nonl.c\"
b" "marker after a file without a final newline"

# --- #error and #line ---------------------------------------------------------------
printf 'one\n#line 40 "gen.c"\n#error stop here\nnever\n' > err.c
run "$CPP" err.c -o err.i -e err.err
check_rc 1 "#error"
[ "$err" == "gen.c:40: error: ${nl}stop here" ] || fail "#error on the standard error: $err"
check_file err.err "#error error file"
[ "$(cat err.err)" == "gen.c:40: error: " ] || fail "#error error file: $(cat err.err)"
check_no_file err.i "no output file after #error"

# --- options and statuses -------------------------------------------------------------
echo 'X Y' > opt.c
run "$CPP" --define X=7 opt.c -dY -o opt.i
check_rc 0 "options after the file name"
[ "$(cat opt.i)" == "#line 1 \"opt.c\"${nl}7 1" ] || fail "options: $(cat opt.i)"

run "$CPP" --help
check_rc 0 "--help"
check_contains "$out" "--include=path" "--help lists the options"
check_contains "$out" "add to system include path" "--help"
check_contains "$out" "Help options:" "--help"
run "$CPP" --usage
check_rc 0 "--usage"
check_contains "$out" "[-i|--include=path]" "--usage"

run "$CPP" --bogus opt.c
check_rc 255 "unknown option"
[ "$err" == "--bogus: unknown option" ] || fail "unknown option message: $err"
# '/' without a second '/' starts a switch, as in every program: one the
# preprocessor does not know is refused as popt refuses "--bogus", before
# anything is read or written, never opened as the input.
for sw in /x -; do
  run "$CPP" opt.c "$sw" -o sw.i
  check_rc 255 "unknown switch $sw"
  [ "$err" == "$sw: unknown option" ] || fail "unknown switch $sw message: $err"
  [ -z "$out" ] && [ ! -e sw.i ] || fail "unknown switch $sw: output written"
done

run "$CPP" missing.c
check_rc 255 "missing file"
[ "$err" == "missing.c: Unable to open 'missing.c'. It does not exist." ] || fail "missing file message: $err"

run "$CPP" opt.c opt.c
check_rc 1 "two input files"
check_contains "$err" "processor can only input one file at a time" "two input files"

out=$(printf '#define Z 5\nZ __FILE__\n' | "$CPP"); rc=$?
check_rc 0 "standard input"
check_out "#line 1 \"\"
#line 2 \"\"
5  \"\"" "standard input"

finish
