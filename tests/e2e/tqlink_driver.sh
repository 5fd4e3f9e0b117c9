#!/usr/bin/env bash
# The link driver with stand-in programs: which programs run, in which order,
# with which arguments; stopping after a failing program; failed starts;
# where the programs are looked for; names with blanks and quotes. A copy of
# tqlink sits in a directory (with a blank in its name) beside copies of
# fake_linkchild named _tqlink, tq2cod and tq2hex, which log every start.
. "$(dirname "$0")/lib.sh"

drv="$PWD/driver dir"
mkdir "$drv"
cp "$TQ_BIN/tqlink" "$drv/tqlink"
for p in _tqlink tq2cod tq2hex; do cp "$TQ_TESTBIN/fake_linkchild" "$drv/$p"; done
TQLINK=$drv/tqlink
export FAKE_LINKCHILD_LOG=$PWD/children.log
unset FAKE_LINKCHILD_SHOWDIR FAKE_LINKCHILD_SHOWENV TQLINK_CONVERTS FAKE_LINKCHILD_STATUS__tqlink FAKE_LINKCHILD_STATUS_tq2cod FAKE_LINKCHILD_STATUS_tq2hex
export PATH=/usr/bin:/bin

# link <tqlink> [args...]: runs the driver with a fresh log; the log in $log.
link() {
  rm -f "$FAKE_LINKCHILD_LOG"
  run "$@"
  log=$(cat "$FAKE_LINKCHILD_LOG" 2>/dev/null)
}

# program_names: the names of the programs in $log, each followed by a blank.
program_names() {
  [ -z "$log" ] || printf '%s\n' "$log" | sed 's/:.*//' | tr '\n' ' '
}

# check_log <expected lines> <what>
check_log() {
  [ "$log" == "$1" ] || fail "$2: programs run differ
--- expected
$1
--- actual
$log"
}

# --- arguments of the three programs ------------------------------------------
# Each row: what | expected tq2cod arguments | expected tq2hex arguments | tqlink arguments
# (fields separated by '|', words of a field by blanks; none has blanks itself).
while IFS='|' read -r what cod hex args; do
  [ -n "$what" ] || continue
  read -r -a argv <<<"$args"
  link "$TQLINK" "${argv[@]}"
  check_rc 0 "$what"
  check_out "" "$what: nothing printed"
  [ -z "$err" ] || fail "$what: standard error: $err"
  engine="_tqlink: [$TQLINK]"
  for a in "${argv[@]}"; do engine+=" [$a]"; done
  codline="tq2cod: [tq2cod]"
  for a in $cod; do codline+=" [$a]"; done
  hexline="tq2hex: [tq2hex]"
  for a in $hex; do hexline+=" [$a]"; done
  check_log "$engine
$codline
$hexline" "$what"
done <<'EOF_TABLE'
no arguments|a.out|a.out|
the usual link|/q /n 60 out.cof|/q /a INHX8M out.cof|/o out.cof /n 60 /a INHX8M /q app.lkr app.o
every converter option|/v /q /d /n 66 x.cof|/v /q /a INHX32 x.cof|app.lkr /d /n 66 -a INHX32 /v /q -o x.cof a.o b.lib
values in the same argument, upper case|/n 55 y.cof|/a INHX8S y.cof|/Oy.cof -N55 /AINHX8S app.lkr
only /d for the COD converter|/d a.out|a.out|/d app.lkr
options of the engine only|a.out|a.out|/m app.map /l libs /k lkrs /s /x app.lkr
a repeated option overrides|/n 20 b.cof|/a INHX32 b.cof|/o a.cof /n 10 /o b.cof /n 20 /a INHX8M /aINHX32
absolute paths are files|/q /tmp/out.cof|/q /tmp/out.cof|/usr/src/app/app.lkr /abs/dir/a.o /q /o /tmp/out.cof
EOF_TABLE

# --- names with blanks, quotes and other characters reach every program unchanged
link "$TQLINK" "my dir/app.lkr" '"quoted".o' "it's.o" "" '$HOME' '*' /o "out dir/my \"out\".cof"
check_rc 0 "names with blanks and quotes"
check_log "_tqlink: [$TQLINK] [my dir/app.lkr] [\"quoted\".o] [it's.o] [] [\$HOME] [*] [/o] [out dir/my \"out\".cof]
tq2cod: [tq2cod] [out dir/my \"out\".cof]
tq2hex: [tq2hex] [out dir/my \"out\".cof]" "names with blanks and quotes"

# --- the engine alone is told that the converters follow (TQLINK_CONVERTS=1),
# so that it checks their outputs with its own; they get the environment as
# it is
for given in unset 0; do
  if [ "$given" = unset ]; then unset TQLINK_CONVERTS; else export TQLINK_CONVERTS=$given; fi
  FAKE_LINKCHILD_SHOWENV=TQLINK_CONVERTS link "$TQLINK" app.lkr app.o
  check_rc 0 "TQLINK_CONVERTS $given"
  if [ "$given" = unset ]; then theirs="TQLINK_CONVERTS unset"; else theirs="TQLINK_CONVERTS=$given"; fi
  check_log "_tqlink: [$TQLINK] [app.lkr] [app.o] {TQLINK_CONVERTS=1}
tq2cod: [tq2cod] [a.out] {$theirs}
tq2hex: [tq2hex] [a.out] {$theirs}" "TQLINK_CONVERTS $given"
done
unset TQLINK_CONVERTS

# --- exit statuses: the last program run; a failure stops the sequence ---------
# Each row: what | status of _tqlink | of tq2cod | of tq2hex | expected status | programs run
while IFS='|' read -r what st_link st_cod st_hex expected ran; do
  [ -n "$what" ] || continue
  export FAKE_LINKCHILD_STATUS__tqlink=$st_link FAKE_LINKCHILD_STATUS_tq2cod=$st_cod \
         FAKE_LINKCHILD_STATUS_tq2hex=$st_hex
  link "$TQLINK" app.lkr app.o
  check_rc "$expected" "$what"
  check_out "" "$what: nothing printed"
  names=$(program_names)
  [ "$names" == "$ran" ] || fail "$what: programs run: '$names', expected '$ran'"
done <<'EOF_TABLE'
all succeed|0|0|0|0|_tqlink tq2cod tq2hex 
link error|1|0|0|1|_tqlink 
engine help screen|255|0|0|255|_tqlink 
engine ended by a signal|TERM|0|0|143|_tqlink 
COD converter fails|0|1|0|1|_tqlink tq2cod 
COD converter fatal|0|255|0|255|_tqlink tq2cod 
HEX converter fails|0|0|1|1|_tqlink tq2cod tq2hex 
HEX converter 64 KB error|0|0|255|255|_tqlink tq2cod tq2hex 
HEX converter other status|0|0|7|7|_tqlink tq2cod tq2hex 
EOF_TABLE
unset FAKE_LINKCHILD_STATUS__tqlink FAKE_LINKCHILD_STATUS_tq2cod FAKE_LINKCHILD_STATUS_tq2hex

# --- programs that cannot be started ------------------------------------------
# Each row: program made unusable | how | message | programs run before
while IFS='|' read -r prog how message ran; do
  [ -n "$prog" ] || continue
  mkdir -p "$PWD/broken"
  cp "$TQ_BIN/tqlink" "$PWD/broken/tqlink"
  for p in _tqlink tq2cod tq2hex; do cp "$TQ_TESTBIN/fake_linkchild" "$PWD/broken/$p"; done
  case $how in
    missing) rm "$PWD/broken/$prog" ;;
    noexec) chmod a-x "$PWD/broken/$prog" ;;
    notaprogram) printf 'not a program\n' >"$PWD/broken/$prog" ;;
  esac
  link "$PWD/broken/tqlink" app.lkr
  check_rc 1 "$prog $how"
  check_out "" "$prog $how: standard output"
  [ "$err" == "exec error for $prog: $message" ] || fail "$prog $how: standard error '$err'"
  names=$(program_names)
  [ "$names" == "$ran" ] || fail "$prog $how: programs run: '$names', expected '$ran'"
  rm -rf "$PWD/broken"
done <<'EOF_TABLE'
_tqlink|missing|No such file or directory|
tq2cod|missing|No such file or directory|_tqlink 
tq2hex|missing|No such file or directory|_tqlink tq2cod 
tq2cod|noexec|Permission denied|_tqlink 
tq2hex|notaprogram|Exec format error|_tqlink tq2cod 
EOF_TABLE

# --- where the programs are looked for -----------------------------------------
# tqlink alone in one directory, the programs in others.
mkdir -p alone "on path" "also on path" cwdonly
cp "$TQ_BIN/tqlink" alone/tqlink
for p in _tqlink tq2cod tq2hex; do
  cp "$TQ_TESTBIN/fake_linkchild" "on path/$p"
  cp "$TQ_TESTBIN/fake_linkchild" "also on path/$p"
  cp "$TQ_TESTBIN/fake_linkchild" "cwdonly/$p"
done
export FAKE_LINKCHILD_SHOWDIR=1

PATH="$PWD/nowhere:$PWD/on path:$PWD/also on path:/usr/bin:/bin" link "$PWD/alone/tqlink" app.lkr
check_rc 0 "found along PATH"
check_log "$PWD/on path/_tqlink: [$PWD/alone/tqlink] [app.lkr]
$PWD/on path/tq2cod: [tq2cod] [a.out]
$PWD/on path/tq2hex: [tq2hex] [a.out]" "found along PATH, first directory that has it"

# Own directory before PATH.
PATH="$PWD/on path:/usr/bin:/bin" link "$TQLINK" app.lkr
check_rc 0 "own directory first"
check_log "$drv/_tqlink: [$TQLINK] [app.lkr]
$drv/tq2cod: [tq2cod] [a.out]
$drv/tq2hex: [tq2hex] [a.out]" "own directory before PATH"

# Not in the current directory unless PATH names it.
(tq_failures=0; cd cwdonly && PATH=/usr/bin:/bin link "$PWD/../alone/tqlink" app.lkr
 check_rc 1 "current directory not searched"
 [ "$err" == "exec error for _tqlink: No such file or directory" ] || fail "current directory: '$err'"
 [ -z "$log" ] || fail "current directory: programs ran: $log"
 exit "$tq_failures") || tq_failures=$((tq_failures + 1))
(tq_failures=0; cd cwdonly && PATH=.:/usr/bin:/bin link ../alone/tqlink app.lkr
 check_rc 0 "current directory on PATH"
 check_log "$PWD/_tqlink: [../alone/tqlink] [app.lkr]
$PWD/tq2cod: [tq2cod] [a.out]
$PWD/tq2hex: [tq2hex] [a.out]" "current directory on PATH"
 exit "$tq_failures") || tq_failures=$((tq_failures + 1))

# Started through a symbolic link: the directory is that of the executable.
ln -s "$TQLINK" "$PWD/alone/linked-tqlink"
PATH=/usr/bin:/bin link "$PWD/alone/linked-tqlink" app.lkr
check_rc 0 "started through a symbolic link"
check_log "$drv/_tqlink: [$PWD/alone/linked-tqlink] [app.lkr]
$drv/tq2cod: [tq2cod] [a.out]
$drv/tq2hex: [tq2hex] [a.out]" "started through a symbolic link"

# --- a signal to the driver --------------------------------------------------
# It is passed on to the program running, which ends by it first; the driver
# then ends by the same signal and starts no other program. (Runs in the
# background keep SIGINT under job control.)
set -m
unset FAKE_LINKCHILD_SHOWDIR
for sig in TERM HUP INT; do
  rm -f "$FAKE_LINKCHILD_LOG"
  FAKE_LINKCHILD_STATUS__tqlink=WAIT "$TQLINK" app.lkr app.o > /dev/null 2>&1 &
  pid=$!
  await "SIG$sig to the driver: the linker starts" grep -qs '^_tqlink:' "$FAKE_LINKCHILD_LOG"
  child=$(cat "/proc/$pid/task/$pid/children" 2>/dev/null | tr -d ' ')
  kill -s "$sig" "$pid"
  wait "$pid" 2> /dev/null
  rc=$? out= err=
  check_rc $((128 + $(kill -l "$sig"))) "SIG$sig to the driver"
  log=$(cat "$FAKE_LINKCHILD_LOG")
  check_log "_tqlink: [$TQLINK] [app.lkr] [app.o]
_tqlink: signal $(kill -l "$sig")" "SIG$sig to the driver"
  [ -n "$child" ] && [ ! -e "/proc/$child" ] || fail "SIG$sig to the driver: the linker ($child) still runs"
done
set +m

finish
