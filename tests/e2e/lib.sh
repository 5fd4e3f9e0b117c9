# Shared helpers of the end-to-end tests. A test script sources this file,
# runs the built programs in a scratch directory and calls the check_* helpers;
# the script fails (exit 1) when any check failed.
#
# Environment (set by CTest): TQ_BIN (the programs), TQ_TESTBIN (test tools),
# TQ_SOURCE (the source tree).

set -u
: "${TQ_BIN:?TQ_BIN must name the directory of the built programs}"
TQ_TESTBIN=${TQ_TESTBIN:-}
TQ_SOURCE=${TQ_SOURCE:-}

# A bound on one program's run where a case could hang: only a guard against
# hangs, far above what any case needs under the sanitizers on a busy machine.
TQ_HANG_LIMIT=600

tq_failures=0
tq_scratch=$(mktemp -d "${TMPDIR:-/tmp}/tq-e2e.XXXXXX")
trap 'rm -rf "$tq_scratch"' EXIT
cd "$tq_scratch" || exit 1

# run <cmd> [args...]: runs a command; its standard output and standard error
# land in $out and $err, its exit status in $rc.
run() {
  out=$("$@" 2>"$tq_scratch/.stderr")
  rc=$?
  err=$(<"$tq_scratch/.stderr")
}

fail() {
  echo "FAIL: $*" >&2
  tq_failures=$((tq_failures + 1))
}

# check_rc <expected> <what>
check_rc() {
  [ "$rc" -eq "$1" ] || fail "$2: exit status $rc, expected $1 (stdout: $out) (stderr: $err)"
}

# check_out <expected text> <what>: the whole standard output.
check_out() {
  [ "$out" == "$1" ] || fail "$2: stdout differs
--- expected
$1
--- actual
$out"
}

# check_contains <haystack> <needle> <what>
check_contains() {
  case "$1" in
    *"$2"*) ;;
    *) fail "$3: '$2' not found in:
$1" ;;
  esac
}

# check_file <path> <what> / check_no_file <path> <what>
check_file() { [ -f "$1" ] || fail "$2: file $1 missing"; }
check_no_file() { [ ! -e "$1" ] || fail "$2: file $1 should not exist"; }

# await <what> <command...>: waits until the command succeeds (a run in the
# background reaching a point), checking every hundredth of a second; fails
# after TQ_HANG_LIMIT seconds, a guard against a hang, not a time any check
# depends on.
await() {
  local what=$1 n
  shift
  for ((n = 0; n < TQ_HANG_LIMIT * 100; n++)); do
    "$@" && return 0
    sleep 0.01
  done
  fail "$what: never came"
  return 1
}

# finish: the script's exit status.
finish() {
  if [ "$tq_failures" -ne 0 ]; then
    echo "$tq_failures check(s) failed" >&2
    exit 1
  fi
  exit 0
}

# says <document> <sentence>: the user's guide states the sentence as written
# in that document of the source tree (README.md, docs/dialect.md, ...), its
# line breaks and runs of blanks read as one blank.
says() {
  tr '\n' ' ' < "$TQ_SOURCE/$1" | tr -s ' ' | grep -qF -- "$2" || fail "$1 must say: $2"
}
