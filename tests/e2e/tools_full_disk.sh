#!/usr/bin/env bash
# A disk that fills while a program writes: every message names the file
# being written (a library, not the member being copied into it) and the
# host's reason. The disk is made full by a limit on the size of the files
# the programs write (ulimit -f, in blocks of 1024 bytes), with SIGXFSZ
# ignored so that a write past it fails with "File too large." as a write to
# a full disk fails with "No space left on device.".
. "$(dirname "$0")/lib.sh"
export PATH=/usr/bin:/bin
TQCC="$TQ_BIN/tqcc"

cp "$TQ_SOURCE"/examples/dalvo/* .
for c in main helper unused; do "$TQCC" -q $c.c || fail "compile $c.c"; done
"$TQ_TESTBIN/coffgen" sfr.desc sfr.o || fail "coffgen sfr.o"
"$TQ_BIN/tqlib" /q /c libhelp.lib helper.o unused.o || fail "tqlib /c libhelp.lib"
"$TQ_BIN/tqlink" /q /l . /o app.cof app.lkr main.o sfr.o libhelp.lib || fail "tqlink app.cof"
mkdir x

# limited <blocks> <program> [args...]: runs one of the programs in the
# folder x with the file size limit, its standard output and error in $out
# (through a pipe, which the limit does not touch), its status in $rc.
limited() {
  local blocks=$1 program=$2
  shift 2
  out=$( (cd x && ulimit -f "$blocks" && trap '' XFSZ && exec "$TQ_BIN/$program" "$@") 2>&1)
  rc=$?
}

# Each case: the command line, and the names the messages may give for the
# files written (a pattern of grep -E). A run that fails must say why in
# every error line: one of those names and the reason. Each case must meet
# the full disk at some limit.
while IFS='|' read -r what names; do
  met=0
  for blocks in 0 2 8; do
    # shellcheck disable=SC2086
    limited "$blocks" $what
    [ "$rc" -eq 0 ] && continue
    met=1
    errors=$(grep -E "Error|error writing" <<< "$out" | grep -vE "^Errors|spawning")
    [ -n "$errors" ] || fail "$what at $blocks KiB: exit status $rc without a message: $out"
    while IFS= read -r line; do
      grep -qE "$names" <<< "$line" || fail "$what at $blocks KiB: the file written is not named: $line"
      case "$line" in
        *"File too large."*) ;;
        *) fail "$what at $blocks KiB: no reason: $line" ;;
      esac
    done <<< "$errors"
  done
  [ $met -eq 1 ] || fail "$what never met the full disk: the case proves nothing"
done <<'CASES'
tqlib /c big.lib ../helper.o ../unused.o ../main.o|'big\.lib(\((helper|unused|main)\))?'
tqlib /x ../libhelp.lib|'(helper|unused)'
_tqlink /m app.map /o app.cof ../app.lkr ../main.o ../sfr.o ../libhelp.lib|'app\.(cof|map)'
tq2cod ../app.cof|app\.(cod|lst)'
tq2hex ../app.cof|'app\.hex'
tq2hex /a INHX8S ../app.cof|'app\.hx[lh]'
tqcc ../main.c -fo=m.o|'m\.o'|/main\.err'|/tqcc-main-.*\.i'
tqcc -e ../main.c|'main\.i'|/main\.err'
tqcpp ../main.c -o m.i -e m.err|'m\.(i|err)'
CASES

# tqcc's error file fills while its preprocessed text and its object would
# fit: the console says so, naming the error file and why; the run fails and
# leaves neither the object nor a part of the error file.
for i in $(seq 1 30); do echo "#pragma unknown_$i"; done > x/w.c
echo 'char c;' >> x/w.c
limited 1 tqcc -q w.c
check_rc 1 "an error file that fills"
check_contains "$out" "Error: error file '$PWD/x/w.err' not written: File too large." "an error file that fills"
check_no_file x/w.o "an error file that fills: no object"
check_no_file x/w.err "an error file that fills: no part of it"

finish
