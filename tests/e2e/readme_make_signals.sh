#!/usr/bin/env bash
# The make chapter's project (examples/make/) cut short by a signal at
# varying moments of its build: SIGINT and SIGHUP to make's process group,
# as a terminal sends them (Ctrl-C, a closed terminal), SIGTERM to make
# alone, as kill sends it (make passes it on to its jobs), or to the whole
# group. Wherever the signal lands, nothing of the build runs on after
# make has ended (make waits for its jobs; a job's shell that ended
# before its program would leave the program running), the build folders
# hold no file a whole build does not make (no temporary of the dependency
# step, <object>.<pid>.i and .d, nor of the programs, NAME.tmpXXXXXX),
# TMPDIR holds nothing, and the next make builds the rest into the
# outputs of a whole build, byte for byte. The moments are drawn from a
# seeded generator within the time a whole build takes; no check depends
# on where the signal lands.
. "$(dirname "$0")/lib.sh"
[ -n "$TQ_SOURCE" ] || { fail "TQ_SOURCE must be set"; finish; }
# Background runs get a process group of their own and keep SIGINT (a shell
# without job control starts them with SIGINT ignored).
set -m
mkdir tmp && export TMPDIR=$PWD/tmp
# A sanitized program checks for leaks at its end in a child process of its
# own, which a signal that ends the program leaves to end after make: no
# leak check here (the guide's make example runs with it in
# readme_quickstart.sh).
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
export PATH="$TQ_BIN:/usr/bin:/bin"
# The toolchain's folder as the Makefile takes it: build/ is the tested build.
tq=$PWD/tq
mkdir tq && ln -s "$(cd "$TQ_BIN/.." && pwd)" tq/build
cp -r "$TQ_SOURCE/examples/make" proj && cd proj || exit 1

# build <log> <what>: a make of the release configuration, to its end.
build() {
  make -j4 TQ="$tq" > "$1" 2>&1 && return 0
  fail "$2: $(tail -n 5 "$1")"
  return 1
}

# members <group>: the processes of a process group, with their state (Z:
# ended, its parent gone before it).
members() {
  local stat pid name state ppid group _
  for stat in /proc/[0-9]*/stat; do
    read -r pid name state ppid group _ < "$stat" 2> /dev/null || continue
    [ "$group" = "$1" ] && echo "$pid $name $state (parent $ppid)"
  done
}
# ended <group>: no process of the group runs.
ended() { ! members "$1" | grep -qv " Z "; }

# A whole build: its outputs, and the time it takes (in ms).
start=${EPOCHREALTIME/./}
build ../whole.log "the whole build" || finish
took=$(((${EPOCHREALTIME/./} - start) / 1000 + 1))
cp -r build ../whole

# Each signal twice; SIGTERM to make alone, then to its group.
RANDOM=37
for round in INT:group TERM:process HUP:group INT:group TERM:group HUP:group; do
  sig=${round%:*} to=${round#*:}
  delay=$((RANDOM % took))
  what="SIG$sig to make's $to after $delay ms"
  rm -rf build
  make -j4 TQ="$tq" > ../cut.log 2>&1 &
  pid=$!
  sleep "$((delay / 1000)).$(printf %03d $((delay % 1000)))"
  if [ "$to" = group ]; then kill -s "$sig" -- "-$pid"; else kill -s "$sig" "$pid"; fi 2> /dev/null
  wait "$pid" 2> /dev/null
  # A process of make's group that outlives make is a job make left running.
  if kill -0 -- "-$pid" 2> /dev/null; then
    fail "$what: the build runs on after make ended: $(members "$pid")"
    await "$what: the build's end" ended "$pid"
  fi
  mapfile -t left < <(find build -type f 2> /dev/null | while read -r f; do [ -f "../whole/${f#build/}" ] || echo "$f"; done
    find "$TMPDIR" -mindepth 1)
  [ ${#left[@]} -eq 0 ] || { fail "$what: left ${left[*]}"; rm -rf "${left[@]}"; }
  build ../again.log "$what: the next make"
  diff -r ../whole build > /dev/null || fail "$what: the next make's outputs differ from a whole build's: $(diff -rq ../whole build)"
done

finish
