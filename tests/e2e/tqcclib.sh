# What the tqcc scripts share, sourced in place of lib.sh: the programs, the
# run-time fixtures (start-up code, the math library's stand-in, the register
# definitions and the test device's linker script) and the link with them.
#
#   . "$(dirname "$0")/tqcclib.sh"
#   need "$TQCC" "$SIM" "$FIXTURES/startup.o"
#   run "$TQCC" -q prog.c && link_fixtures prog prog.o && run "$SIM" --print x:1 prog.cof
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

TQCC=$TQ_BIN/tqcc
COFFDUMP=$TQ_TESTBIN/coffdump
SIM=$TQ_TESTBIN/dalvosim
FIXTURES=$(dirname "$TQ_BIN")/runtime
unset TQCC_INCLUDE

# need <file>...: the script stops with one failure unless every program is
# there to run and every other file (objects, linker scripts) to read.
need() {
  local f missing=
  for f in "$@"; do
    case $f in
      *.o|*.lkr) [ -f "$f" ] || missing="$missing $f" ;;
      *) [ -x "$f" ] || missing="$missing $f" ;;
    esac
  done
  [ -z "$missing" ] || { fail "not built:$missing"; finish; }
}

# link_fixtures <name> <object>...: the objects linked with every fixture
# into <name>.cof (run: $rc, $out, $err).
link_fixtures() {
  local name=$1
  shift
  run "$TQ_BIN/_tqlink" /q /o "$name.cof" "$FIXTURES/dalvo_test.lkr" "$FIXTURES/startup.o" "$FIXTURES/mathlib.o" \
    "$FIXTURES/sfr.o" "$@"
}
