# What the tqcc scripts share, sourced in place of lib.sh: the programs, the
# run-time fixtures (start-up code, the math library's stand-in, the register
# definitions and the test device's linker script), the link with them, and
# the run of a self-checking program under option sets with its .tmpdata
# bounded (run_program).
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

# --- Rows of C input: refused with their diagnostics, or accepted ----------

# Every row runs in a directory of its own, so that whatever it leaves shows.
row_dir() {
  rm -rf "$tq_scratch/row"
  mkdir "$tq_scratch/row"
  cd "$tq_scratch/row" || exit 1
}

# The files a row left: the source and the error file may stay, nothing else
# but what the row names.
left_over() {
  ls -A | grep -vxF -e "$1" -e "${1%.c}.err" ${2:+-e "$2"}
}

# healthy <file> [message]: no internal error but the expected message (the
# system's own texts 152 and 153 begin with "-internal-"), no assertion, no
# sanitizer report, no signal.
healthy() {
  local rest
  rest=$(printf '%s\n%s\n' "$out" "$err")
  [ -z "${2:-}" ] || rest=$(printf '%s\n' "$rest" | grep -vF -- "$2")
  case "$rest" in
    *"-internal-"* | *"Assertion"* | *"Sanitizer"* | *"runtime error"*) fail "$1: internal failure: $rest" ;;
  esac
  [ "$rc" -lt 128 ] || [ "$rc" -eq 255 ] || fail "$1: ended by a signal (status $rc)"
}

# refused <file> <message> [status] [tqcc options...] < source: tqcc refuses
# the unit with the message (its whole "file:line:Severity [n] text" or the
# start of it) on the console, exits with the status (default 1), writes no
# object and leaves no preprocessed file.
refused() {
  local file=$1 message=$2 status=${3:-1}
  shift 3 2>/dev/null || shift $#
  row_dir
  cat > "$file"
  run "$TQCC" -q "$@" "$file"
  healthy "$file" "$message"
  check_rc "$status" "$file"
  check_contains "$out$err" "$message" "$file"
  local extra
  extra=$(left_over "$file")
  [ -z "$extra" ] || fail "$file: left behind: $extra"
}

# accepted <file> [tqcc options...] < source: valid C compiles without an
# error into its object, and the preprocessed file goes.
accepted() {
  local file=$1
  shift
  row_dir
  cat > "$file"
  run "$TQCC" -q "$@" "$file"
  healthy "$file"
  check_rc 0 "$file"
  check_file "${file%.c}.o" "$file: the object"
  local extra
  extra=$(left_over "$file" "${file%.c}.o")
  [ -z "$extra" ] || fail "$file: left behind: $extra"
}

# refused_alone <file> <messages> [tqcc options...] < source: refused with
# those messages (one a line) and nothing else; the status counts them.
refused_alone() {
  refused "$1" "$2" "$(printf '%s\n' "$2" | wc -l)" "${@:3}"
  check_out "$2" "$1: the only messages"
}

# runs <file> < source: a self-checking program (main returns 0 when every
# check holds, else a value of its own per failed check) compiled as is, with
# -O- and with -Oi+, linked with the fixtures and run in the simulator.
runs() {
  local file=$1 options
  row_dir
  cat > "$file"
  for options in "" -O- -Oi+; do
    # shellcheck disable=SC2086 # no options is no word
    run "$TQCC" -q $options "$file"
    healthy "$file $options"
    check_rc 0 "$file $options"
    [ "$rc" -eq 0 ] || continue
    link_fixtures prog "${file%.c}.o"
    check_rc 0 "$file $options: the link"
    run "$SIM" --print _main_result:2 prog.cof
    check_rc 0 "$file $options: the run"
    check_out "_main_result = 0 (0x0000)" "$file $options: the failed check"
  done
}

# The size of a section of an object, from coffdump's listing.
section_size() {
  "$COFFDUMP" "$1" | awk -v want="$2" '
    /Section Header/ { h = 1; next }
    h && /^_s_offset=/ { off = $0; sub(/_s_offset=/, "", off); next }
    h && /^s_size=/ { size[off] = $0; h = 0 }
    /^Offset\[[0-9]+\]= / { o = $0; sub(/^Offset\[/, "", o); sub(/\].*/, "", o); name = $0; sub(/^[^ ]* /, "", name)
      if (name == want) found = o }
    END { if (found == "") print 0; else { s = size[found]; sub(/s_size=/, "", s); print s } }'
}

# run_program <name> <most .tmpdata bytes> <simulator options> <options>...:
# name.c compiled under each option set, its .tmpdata bounded, linked and
# run in the simulator with the stack check; main must return 0 (the number
# of the first check that failed otherwise).
run_program() {
  local name=$1 bound=$2 sim=$3 options
  shift 3
  for options in "$@"; do
    rm -f "$name.o" "$name.cof"
    # shellcheck disable=SC2086 # no options is no word
    run "$TQCC" -q $options "$name.c"
    healthy "$name.c $options"
    check_rc 0 "$name.c $options"
    [ "$rc" -eq 0 ] || continue
    tmp=$(( $(section_size "$name.o" .tmpdata) ))
    [ "$tmp" -le "$bound" ] || fail "$name.c $options: .tmpdata is $tmp bytes"
    link_fixtures "$name" "$name.o"
    check_rc 0 "$name.c $options: the link"
    # shellcheck disable=SC2086 # no simulator options is no word
    run "$SIM" --check-stack $sim --print _main_result:2 "$name.cof"
    check_rc 0 "$name.c $options: the run"
    check_out "_main_result = 0 (0x0000)" "$name.c $options: the failed check"
  done
}
