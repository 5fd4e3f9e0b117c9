#!/usr/bin/env bash
# The compiler's tree translation through the real preprocessor and parser:
# the diagnostics of declarations and aggregate layout, and the -x dump of
# the p-code trees of every C file of the project's tests.
#
# Constructs that this build's translation cannot translate yet end the run
# with internal error 100 ("... cannot be translated yet"); the checks below
# look at what comes before that.
. "$(dirname "$0")/tqcclib.sh"
need "$TQCC" "$TQ_BIN/tqcpp"

# A bit-field wider than 8 bits is cut to 8 with an error.
printf 'struct s {\n  int a:9;\n  char b;\n};\n' > wide.c
run "$TQCC" -q wide.c
check_contains "$out" "wide.c:2:Error [1171] bitfield width greater than 8 detected" "bit-field wider than 8"
[ "$rc" -ne 0 ] || fail "a bit-field wider than 8 must not compile cleanly"
check_contains "$(cat wide.err)" "Error[1171] wide.c 2 : bitfield width greater than 8 detected" "1171 in the error file"

# Other declaration errors of aggregates, each at its member's line.
printf 'struct t {\n  float f:3;\n  struct { char q; };\n  struct later x;\n};\n' > members.c
run "$TQCC" -q members.c
check_contains "$out" "members.c:2:Error [1170] non-integral type bitfield detected" "float bit-field"
# Members without a width have no position of their own: the declaration's.
check_contains "$out" "Error [1169] anonymous members allowed in unions only" "unnamed member"
check_contains "$out" "Error [1165] reference to incomplete tag 'later'" "incomplete member"

# An enumeration that needs more than unsigned long warns.
printf 'enum big { A = -1, B = 0xFFFFFFFF };\n' > big.c
run "$TQCC" -q big.c
# Reported where the parser stands when the declaration ends (the line after
# its semicolon once the next token has been read).
check_contains "$out" "Warning [2069] enumeration value exceeds maximum range" "2069"

# A declaration without a type name is an int, with a warning.
printf 'const x;\n' > implicit.c
run "$TQCC" -q implicit.c
check_contains "$out" "implicit.c:1:Warning [2068] obsolete use of implicit 'int' detected." "implicit int"
run "$TQCC" -q -w1 implicit.c
case "$out" in *"[2068]"*) fail "warning 2068 shown at warning level 1: $out" ;; esac

# An enumerator may not take the name of a variable of the same scope.
printf 'int A;\nenum E { A };\n' > redeclared.c
run "$TQCC" -q redeclared.c
check_contains "$out" "redeclared.c:2:Error [1109] type mismatch in redeclaration of 'A'" "enumerator over a variable"

# Constant expressions of declarations that are not integer constants, and
# a named bit-field of width 0: a numbered error, no internal error or
# assertion, no object and no temporary file.
refused_constant() {  # <C text> <message>
  printf '%s\n' "$1" > constexpr.c
  rm -f constexpr.o constexpr.i
  run "$TQCC" -q constexpr.c
  [ "$rc" -ne 0 ] || fail "'$1' must not compile cleanly"
  check_contains "$out" "$2" "'$1'"
  case "$out" in *"-internal-"* | *"Assertion"*) fail "'$1': $out" ;; esac
  check_no_file constexpr.o "'$1' writes no object"
  check_no_file constexpr.i "'$1' leaves no temporary file"
}
refused_constant 'char b[1.5];' "constexpr.c:1:Error [1219] integer constant expected"
refused_constant 'int a[++1];' "Error [1101] lvalue required"
refused_constant 'int x; int a[++x];' "Error [1219] integer constant expected"
refused_constant 'enum { A = (float)2 };' "Error [1219] integer constant expected"
refused_constant 'struct S { int m; }; char b[(struct S)1000];' "Error [1152] scalar or void type expected for cast"
refused_constant 'struct S { unsigned f : 0; } s; void g(void) { s.f = 1; }' "Error [1176] bitfield 'f' of zero width detected"
refused_constant 'struct S { unsigned f : 1.5; } s;' "Error [1170] non-integral type bitfield detected"
printf 'int a[1 && 1];\nunsigned char n = sizeof(char[(char)1.5 || 0]);\n' > constexpr.c
run "$TQCC" -q constexpr.c
check_rc 0 "'&&', '||' and casts fold in declarations"

# -x dumps the unit's p-code trees; every C file of the tests that the parser
# accepts without a diagnostic translates without a tree-grammar syntax error.
checked=0
while IFS= read -r -d '' src; do
  dir=$(dirname "$src")
  name=$(basename "$src")
  rm -rf work && mkdir work && cp -r "$dir"/. work/
  (cd work && "$TQCC" -q -i. -iinclude "$name" > parse.txt 2>&1)
  # Only the files that parse cleanly (the others are tests of diagnostics);
  # what code generation cannot do yet (1190) or refuses in a declaration
  # (1303) comes after the translation.
  grep -E '^[^ ]*:[0-9]+:(Error|Warning|Fatal)' work/parse.txt | grep -qvE '(Error|Warning) \[(1190|1303)\] ' &&
    continue
  (cd work && "$TQCC" -q -x -i. -iinclude "$name" > out.txt 2>&1)
  result=$(cat work/out.txt)
  case "$result" in
    *"syntax error"*) fail "$src: the tree grammar refused the tree: $result" ;;
    *"unable to reduce tree"* | *"Assertion"* | *"Sanitizer"*) fail "$src: code generation failed: $result" ;;
  esac
  printf '%s\n' "$result" | grep -qE '^ *[0-9]+: I_' || fail "$src: no p-code trees dumped: $result"
  checked=$((checked + 1))
done < <(find "$TQ_SOURCE/tests" -name '*.c' -print0)
[ "$checked" -ge 6 ] || fail "only $checked C files translated"
echo "C files translated: $checked"

finish
