#!/usr/bin/env bash
# Large shapes a user can write, generated: long lists (initialisers,
# statements, arguments, declarations), deep nesting (blocks, else-if chains,
# ifs, casts) and a large flat sum. Each is sized just past a limit the
# compiler once had (10,000 parser entries, the matcher's 16-bit costs) and
# compiles; where a limit stays (the 255 bytes of a call's arguments) the
# numbered message says so at its line. Never an internal error, an assertion
# or a crash.
. "$(dirname "$0")/tqcclib.sh"
need "$TQCC" "$TQ_BIN/tqcpp"

# shape <file> <n> <awk statements>: writes the file from the awk program's
# BEGIN block, with n given as the variable n and r(s, k) repeating s k times.
shape() {
  awk -v n="$2" 'function r(s, k,   t, i) { t = ""; for (i = 0; i < k; i++) t = t s; return t }
                 BEGIN { '"$3"' }' > "$1"
}

# healthy <file>: no internal error, assertion, sanitizer report or signal.
healthy() {
  case "$out$err" in
    *"-internal-"* | *"Assertion"* | *"Sanitizer"* | *"runtime error"*) fail "$1: internal failure: $out $err" ;;
  esac
  [ "$rc" -lt 128 ] || fail "$1: ended by a signal (status $rc)"
}

# compiles <file>: exit 0, no message, an object, no preprocessed file.
compiles() {
  rm -f "${1%.c}.o"
  run "$TQCC" -q "$1"
  healthy "$1"
  check_rc 0 "$1"
  [ -z "$out" ] || fail "$1: $out"
  check_file "${1%.c}.o" "$1: the object"
  check_no_file "${1%.c}.i" "$1: the preprocessed file"
}

# --- Lists: none grows a parser's stack ------------------------------------
# (The initialiser, statement and call lists, the else-if chain and nested
# blocks of the issue's inputs are rows of tqcc_odd_input.sh.)

# A call of 12,000 arguments parses and translates; its 12,000 bytes of
# arguments pass what the software stack moves by (255 bytes) at the call.
shape arguments.c 12000 'printf "void p();\nvoid f(void)\n{\n    p(0"; for (i = 1; i < n; i++) printf ", %d", i % 100; print ");\n}"'
run "$TQCC" -q arguments.c
healthy arguments.c
check_rc 1 arguments.c
check_out "arguments.c:4:Warning [2058] call of function without prototype
arguments.c:4:Error [1301] parameter frame too large" arguments.c
check_no_file arguments.o "arguments.c: no object"

shape declarations.c 12000 'for (i = 0; i < n; i++) printf "extern char e%d;\n", i; print "void f(void)\n{"; for (i = 0; i < n; i++) printf "    extern char l%d;\n", i; print "}"'
compiles declarations.c

# --- Nesting: bounded by memory --------------------------------------------

shape ifs.c 6000 'print "unsigned char g, x;\nvoid f(void)\n{"; print r("if (x) ", n) "g = 1;"; print "}"'
compiles ifs.c

shape casts.c 6000 'print "int x;\nint f(void)\n{\n    return " r("(int)-", n) "x;\n}"'
compiles casts.c

# --- Large expressions: the matcher's costs do not run out -----------------
# (The right-nested sums past the old 16-bit costs and the 4095 bytes of a
# statement's temporary values are rows of tqcc_odd_input.sh.)

shape flatsum.c 1500 'printf "int x;\nint f(void)\n{\n    return x"; for (i = 1; i < n; i++) printf " + x"; print ";\n}"'
compiles flatsum.c

finish
