#!/usr/bin/env bash
# SIGHUP, SIGINT, SIGPIPE and SIGTERM end every program with its temporaries
# removed (tqcc's preprocessed file in $TMPDIR and its error file's, tqcpp's,
# tqlib's, the linker's and the converters' beside their outputs) and no
# output half-written under its own name, and the exit status says which
# signal ended it. A program that starts another passes the signal on and
# ends after it (tqcc here, tqlink in tqlink_driver.sh); a signal the
# program inherited as ignored stays ignored.
#
# First at fixed points: a program reading its source from a pipe that is
# kept open waits there with its temporaries made. Then at
# random moments (the delays drawn from a seeded generator, within the time
# a run takes): whenever the signal comes, nothing may be left but the old
# outputs or the new ones, whole. No check depends on when the signal lands.
. "$(dirname "$0")/lib.sh"
export PATH=/usr/bin:/bin
mkdir tmp && export TMPDIR=$PWD/tmp
# The outputs' time stamps: a whole output is byte for byte the one made
# once, whichever second it was written in.
export SOURCE_DATE_EPOCH=1700000000
# Background runs get a process group of their own and keep SIGINT (a shell
# without job control starts them with SIGINT ignored).
set -m

TQCC=$TQ_BIN/tqcc
TQCPP=$TQ_BIN/tqcpp

signals="HUP INT PIPE TERM"
all=($signals)
number() { kill -l "$1"; }

# exists <glob>: a file matches.
exists() { compgen -G "$1" > /dev/null; }
# child_of <pid>: the child process it started (empty when none).
child_of() { cat "/proc/$1/task/$1/children" 2>/dev/null | tr -d ' '; }

# snapshot: the files of the current folder before a run.
declare -A kept
snapshot() {
  local f
  kept=()
  for f in *; do kept[$f]=1; done
}
# no_leftovers <what>: no file but those of the snapshot (a temporary of any
# name), and none in TMPDIR.
no_leftovers() {
  local f extra=()
  for f in *; do [ -n "${kept[$f]:-}" ] || extra+=("$f"); done
  for f in "$TMPDIR"/*; do [ -e "$f" ] && extra+=("$f"); done
  if [ ${#extra[@]} -ne 0 ]; then
    fail "$1: left ${extra[*]}"
    rm -rf "${extra[@]}"
  fi
}

# ended_by <signal> <what>: $rc says the signal ended the run.
ended_by() {
  [ "$rc" -eq $((128 + $(number "$1"))) ] || fail "$2: exit status $rc, not that of SIG$1"
}

# same_as <file> <what> <candidate...>: the file is whole, byte for byte one
# of the candidates ("absent": no file).
same_as() {
  local file=$1 what=$2 candidate
  shift 2
  for candidate in "$@"; do
    if [ "$candidate" = absent ]; then
      [ -e "$file" ] || return 0
    elif cmp -s "$file" "$candidate"; then
      return 0
    fi
  done
  fail "$what: $file is neither of $* ($(head -c 60 "$file" 2>/dev/null | tr -cd '[:print:]'))"
}

# A program of some size, for the runs cut short at random moments.
{
  echo 'int f0(int x) { return x; }'
  for i in $(seq 1 100); do
    printf 'int f%d(int x)\n{\n    if (x = %d)\n        x = x * 3 + f%d(x >> 1);\n    return x ^ %d;\n}\n' \
      "$i" "$i" $((i - 1)) "$i"
  done
} > big.c
printf 'int a;\nint main(void)\n{\n    return a;\n}\n' > p.body
# A text whose preprocessed output passes what a pipe holds many times over.
for i in $(seq 1 20000); do echo "int wide_variable_number_$i, another_one_$i;"; done > wide.c
echo old > old

# --- At fixed points: a source read from a pipe that stays open ---
# tqcpp, each signal: its output and error file stay as they were.
for sig in $signals; do
  cp old p.i && cp old p.err
  mkfifo p.c && exec 3<> p.c
  snapshot
  "$TQCPP" p.c -o p.i -e p.err > /dev/null 2>&1 3>&- &
  pid=$!
  cat p.body >&3
  await "tqcpp, SIG$sig: its output's temporary" exists 'p.i.?*'
  kill -s "$sig" "$pid"
  wait "$pid" 2> /dev/null
  rc=$?
  exec 3>&-
  rm -f p.c
  ended_by "$sig" "tqcpp, SIG$sig"
  same_as p.i "tqcpp, SIG$sig" old
  same_as p.err "tqcpp, SIG$sig" old
  no_leftovers "tqcpp, SIG$sig"
done

# tqcc, with tqcpp waiting for the source: the signal to tqcc alone is passed
# on to tqcpp; SIGINT goes to both, as a terminal sends it. The old object
# and error file stay as they were: nothing is removed before the run has
# decided.
for sig in $signals; do
  cp old p.o && cp old p.err
  mkfifo p.c && exec 3<> p.c
  snapshot
  "$TQCC" -q p.c > /dev/null 2>&1 3>&- &
  pid=$!
  cat p.body >&3
  await "tqcc, SIG$sig: tqcpp's temporary" exists "$TMPDIR/tqcc-p-*.i.?*"
  child=$(child_of "$pid")
  if [ "$sig" = INT ]; then kill -s INT -- "-$pid"; else kill -s "$sig" "$pid"; fi
  wait "$pid" 2> /dev/null
  rc=$?
  exec 3>&-
  rm -f p.c
  ended_by "$sig" "tqcc, SIG$sig"
  [ -n "$child" ] && [ ! -e "/proc/$child" ] || fail "tqcc, SIG$sig: tqcpp ($child) did not end with it"
  same_as p.err "tqcc, SIG$sig" old
  same_as p.o "tqcc, SIG$sig" old
  no_leftovers "tqcc, SIG$sig"
done

# tqcc -e, the same: its preprocessed file and error file stay as they were,
# or absent when there were none; while tqcpp runs, neither is in place.
for sig in $signals; do
  if [ "$sig" = HUP ]; then rm -f p.i p.err; else cp old p.i && cp old p.err; fi
  mkfifo p.c && exec 3<> p.c
  snapshot
  "$TQCC" -q -e p.c > /dev/null 2>&1 3>&- &
  pid=$!
  cat p.body >&3
  await "tqcc -e, SIG$sig: tqcpp's temporary" exists 'p.i.tmp*.tmp*'
  if [ "$sig" = HUP ] && { [ -e p.err ] || [ -e p.i ]; }; then
    fail "tqcc -e, SIG$sig: an output in place while the preprocessor runs"
  fi
  if [ "$sig" = INT ]; then kill -s INT -- "-$pid"; else kill -s "$sig" "$pid"; fi
  wait "$pid" 2> /dev/null
  rc=$?
  exec 3>&-
  rm -f p.c
  ended_by "$sig" "tqcc -e, SIG$sig"
  if [ "$sig" = HUP ]; then was=absent; else was=old; fi
  same_as p.i "tqcc -e, SIG$sig" $was
  same_as p.err "tqcc -e, SIG$sig" $was
  no_leftovers "tqcc -e, SIG$sig"
done

# A signal that tqcc inherited as ignored stays ignored: the run goes on.
mkfifo p.c && exec 3<> p.c
cp old p.o
snapshot
(trap '' HUP && exec "$TQCC" -q p.c > /dev/null 2>&1 3>&-) &
pid=$!
await "tqcc, SIGHUP ignored: tqcpp's temporary" exists "$TMPDIR/tqcc-p-*.i.?*"
kill -s HUP "$pid"
cat p.body >&3
exec 3>&-
wait "$pid" 2> /dev/null
rc=$? out= err=
rm -f p.c
check_rc 0 "tqcc, SIGHUP ignored"
check_file p.o "tqcc, SIGHUP ignored: the object"
no_leftovers "tqcc, SIGHUP ignored"

# The programs to link (the link driver passes a signal on: tqlink_driver.sh).
mkdir link && cd link || exit 1
cp "$TQ_SOURCE"/examples/dalvo/* .
for c in main helper unused; do "$TQCC" -q $c.c || fail "compile $c.c"; done
"$TQ_TESTBIN/coffgen" sfr.desc sfr.o || fail "coffgen sfr.o"
"$TQ_BIN/tqlib" /q /c libhelp.lib helper.o unused.o || fail "tqlib /c libhelp.lib"
cd ..

# _tqlink, each signal, with its map file a pipe nobody reads: it waits at
# its end to open the map, its executable written aside (and nothing opened
# under the map's name before). The old executable stays.
cd link || exit 1
"$TQ_BIN/_tqlink" /q /o whole.cof /l . app.lkr main.o sfr.o libhelp.lib || fail "_tqlink whole.cof"
whole=$(stat -c %s whole.cof)
rm -f whole.cof
# at_map: the executable is whole aside and the linker waits.
at_map() {
  local aside state
  aside=$(compgen -G 'app.cof.tmp*') && [ "$(stat -c %s "$aside")" -eq "$whole" ] || return 1
  read -r _ _ state _ < "/proc/$pid/stat" && [ "$state" = S ]
}
for sig in $signals; do
  cp ../old app.cof
  mkfifo wait.map
  snapshot
  "$TQ_BIN/_tqlink" /q /o app.cof /m wait.map /l . app.lkr main.o sfr.o libhelp.lib > /dev/null 2>&1 &
  pid=$!
  if ! await "_tqlink, SIG$sig: at its map, the executable aside" at_map; then
    kill -s KILL "$pid"
    wait "$pid" 2> /dev/null
    rm -f wait.map app.cof.tmp*
    break
  fi
  kill -s "$sig" "$pid"
  wait "$pid" 2> /dev/null
  rc=$?
  rm -f wait.map
  ended_by "$sig" "_tqlink, SIG$sig"
  same_as app.cof "_tqlink, SIG$sig" ../old
  no_leftovers "_tqlink, SIG$sig"
done
rm -f app.cof
cd ..

# --- A pipe its reader closed: tqcc -tp and tqcpp on the standard output ---
cp p.body p.c
cp old p.o && cp old wide.err
snapshot
for i in 1 2 3; do
  "$TQCC" -tp p.c | head -5 > /dev/null
  status=${PIPESTATUS[0]}
  [ "$status" -eq 0 ] || [ "$status" -eq 141 ] || fail "tqcc -tp | head: exit status $status"
  no_leftovers "tqcc -tp | head, run $i"
  "$TQCPP" wide.c -e wide.err | head -c 10 > /dev/null
  status=${PIPESTATUS[0]}
  [ "$status" -eq 141 ] || fail "tqcpp | head: exit status $status, not that of SIGPIPE"
  same_as wide.err "tqcpp | head" old
  no_leftovers "tqcpp | head, run $i"
done

# --- At random moments ---
RANDOM=119
# A pipe nobody writes to: reading it with a time limit waits that long
# without starting a process.
mkfifo nap.pipe && exec 9<> nap.pipe
nap() { read -r -t "$1" -u 9 _; }
# started <pid> <program>: the process runs the program (the shell that
# starts it is gone: a signal to that shell would end this script), or it
# has ended already.
started() {
  local state
  read -r _ _ state _ < "/proc/$1/stat" 2> /dev/null || return 0
  [ "$state" = Z ] || [ "/proc/$1/exe" -ef "$2" ]
}
# cut <signal> <delay in ms> <command...>: runs the command (its output
# away), sends it the signal the delay after it started, and sets $rc.
cut() {
  local sig=$1 delay=$2
  shift 2
  "$@" > /dev/null 2>&1 9>&- &
  local pid=$!
  until started "$pid" "$1"; do :; done
  nap "$((delay / 1000)).$((delay % 1000 / 100))$((delay % 100 / 10))$((delay % 10))"
  kill -s "$sig" "$pid" 2> /dev/null
  wait "$pid" 2> /dev/null
  rc=$?
}
# olds <file...>: each output holds the old text again.
olds() { tee "$@" < ../old > /dev/null; }
# random_cuts <what> <outputs> <check> <command...>: one whole run measures
# the time a run takes; then six runs cut short by a random signal at a
# random moment within it, each over the old <outputs> (a list), each
# followed by <check>.
random_cuts() {
  local what=$1 outputs=$2 check=$3 start took n sig
  shift 3
  olds $outputs
  start=${EPOCHREALTIME/./}
  "$@" > /dev/null 2>&1 || fail "$what: the whole run"
  took=$(((${EPOCHREALTIME/./} - start) / 1000 + 1))
  for n in 1 2 3 4 5 6; do
    sig=${all[RANDOM % 4]}
    olds $outputs
    [ "$what" != tqlib ] || cp old.lib libhelp.lib
    snapshot
    cut "$sig" $((RANDOM % took)) "$@"
    [ "$rc" -eq 0 ] || ended_by "$sig" "$what, SIG$sig"
    $check "$what, SIG$sig, cut $n"
    no_leftovers "$what, SIG$sig, cut $n"
  done
}

# The whole outputs of each program, made once.
cd link || exit 1
cp ../big.c . && "$TQCC" -q big.c > /dev/null || fail "big.c"
cp big.o new.o && cp big.err new.err && cp big.o part.o
"$TQCPP" big.c -o new.i -e new.ierr || fail "tqcpp big.c"
"$TQCC" -q -e big.c && mv big.i new.ei || fail "tqcc -e big.c"
cp libhelp.lib old.lib && "$TQ_BIN/tqlib" /q /r libhelp.lib part.o && mv libhelp.lib new.lib && cp old.lib libhelp.lib
inputs=(/l . app.lkr main.o sfr.o libhelp.lib part.o)
"$TQ_BIN/tqlink" /q /o app.cof /m app.map "${inputs[@]}" || fail "the whole link"
for x in cof map hex cod lst; do mv app.$x new.$x; done

tqcc_whole() { same_as big.o "$1" new.o ../old; same_as big.err "$1" new.err ../old; }
random_cuts tqcc "big.o big.err" tqcc_whole "$TQCC" -q big.c
tqcc_e_whole() { same_as big.i "$1" new.ei ../old; same_as big.err "$1" ../old absent; }
random_cuts "tqcc -e" "big.i big.err" tqcc_e_whole "$TQCC" -q -e big.c
tqcpp_whole() { same_as big.i "$1" new.i ../old; same_as big.ierr "$1" new.ierr ../old; }
random_cuts tqcpp "big.i big.ierr" tqcpp_whole "$TQCPP" big.c -o big.i -e big.ierr
tqlib_whole() { same_as libhelp.lib "$1" new.lib old.lib; }
random_cuts tqlib "" tqlib_whole "$TQ_BIN/tqlib" /q /r libhelp.lib part.o
# A link that succeeds puts its map in place once, at its end: never the
# error map of its placement.
link_whole() { same_as app.cof "$1" new.cof ../old; same_as app.map "$1" new.map ../old; }
random_cuts _tqlink "app.cof app.map" link_whole "$TQ_BIN/_tqlink" /q /o app.cof /m app.map "${inputs[@]}"
cp new.cof app.cof
hex_whole() { same_as app.hex "$1" new.hex ../old; }
random_cuts tq2hex app.hex hex_whole "$TQ_BIN/tq2hex" /q app.cof
cod_whole() { same_as app.cod "$1" new.cod ../old; same_as app.lst "$1" new.lst ../old; }
random_cuts tq2cod "app.cod app.lst" cod_whole "$TQ_BIN/tq2cod" /q app.cof
all_whole() { link_whole "$1"; hex_whole "$1"; cod_whole "$1"; }
random_cuts tqlink "app.cof app.map app.hex app.cod app.lst" all_whole \
  "$TQ_BIN/tqlink" /q /o app.cof /m app.map "${inputs[@]}"
cd ..
exec 9>&-
says docs/messages.md "leaves every output as it was or whole, and ends by that signal, so the exit status says which one"
says docs/command-lines.md "and leaves none, whatever ends it, Ctrl-C and the other signals too"

finish
