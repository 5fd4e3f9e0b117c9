#!/usr/bin/env bash
# Diagnostic lines are written whole. Eight programs write their diagnostics
# into one pipe at once, as the jobs of `make -j8` do: compilations of files
# with hundreds of long warnings (tqcc on the standard output), the
# preprocessor's diagnostics (on the standard error), and links that fail
# (the linker's messages and totals). Every line that comes out must be one
# of theirs, whole, and each program's lines must all be there.
. "$(dirname "$0")/lib.sh"
TQCC="$TQ_BIN/tqcc"
TQCPP="$TQ_BIN/tqcpp"
TQLINK="$TQ_BIN/_tqlink"

jobs=8
lines=200
long=$(printf 'p%.0s' $(seq 1 200))

for j in $(seq 1 $jobs); do
  # Every line names its file, its line and a pragma or directive of its own.
  for i in $(seq 1 $lines); do echo "#pragma ${long}x$i"; done > s$j.c
  echo 'int x;' >> s$j.c
  for i in $(seq 1 $lines); do echo "#bad${long}x$i"; done > d$j.c
done

# run_together <rounds> <command template...>: runs the command $jobs times at
# once per round, with @J@ replaced by the job's number, all into one pipe,
# and appends what came through the pipe to together.txt.
run_together() {
  local rounds=$1 r j args a
  shift
  : > together.txt
  for r in $(seq 1 "$rounds"); do
    {
      for j in $(seq 1 $jobs); do
        args=()
        for a in "$@"; do args+=("${a//@J@/$j}"); done
        "${args[@]}" 2>&1 &
      done
      wait
    } | cat >> together.txt
  done
}

# check_whole <what> <rounds> <regex of a whole line> <lines per job>:
# together.txt holds nothing but whole lines, and each job's count.
check_whole() {
  local what=$1 rounds=$2 pattern=$3 count=$4 broken j n
  broken=$(grep -cvE "$pattern" together.txt)
  [ "$broken" -eq 0 ] || fail "$what: $broken lines not whole, such as: $(grep -vE "$pattern" together.txt | head -3 | cut -c1-300)"
  for j in $(seq 1 $jobs); do
    n=$(grep -cE "^[sd]$j\.c:" together.txt)
    [ "$n" -eq $((rounds * count)) ] || fail "$what: job $j has $n lines, expected $((rounds * count))"
  done
}

# tqcc: warnings on the standard output (and into each run's error file).
run_together 3 "$TQCC" -q s@J@.c
check_whole "tqcc" 3 "^s[1-8]\.c:[0-9]+:Warning \[2002\] unknown pragma '${long}x[0-9]+'$" $lines
for j in $(seq 1 $jobs); do
  n=$(grep -cE "^Warning\[2002\] s$j\.c [0-9]+ : unknown pragma '${long}x[0-9]+'$" s$j.err)
  [ "$n" -eq $lines ] || fail "tqcc: s$j.err holds $n whole lines, expected $lines"
done

# tqcpp: errors on the standard error.
run_together 2 "$TQCPP" d@J@.c -o d@J@.i
check_whole "tqcpp" 2 "^d[1-8]\.c:[0-9]+: unknown directive '#bad${long}x[0-9]+'$" $lines

# _tqlink: a link that fails, its banner, message and totals.
printf 'extern int %s;\nvoid main(void) { %s = 1; }\n' "$long" "$long" > u.c
"$TQCC" -q u.c || fail "compile u.c"
cp "$TQ_SOURCE/examples/dalvo/app.lkr" .
run_together 3 "$TQLINK" /o u@J@.cof app.lkr u.o
pattern="^(TQLINK 2\.60, Linker|tq 8-bit toolchain\. Provided as is, without warranty\.|Error - could not resolve symbol '$long' in file '\./u\.o'\.|Errors    : 1|)$"
broken=$(grep -cvE "$pattern" together.txt)
[ "$broken" -eq 0 ] || fail "_tqlink: $broken lines not whole, such as: $(grep -vE "$pattern" together.txt | head -3 | cut -c1-300)"
n=$(grep -c "^Error - could not resolve" together.txt)
[ "$n" -eq $((3 * jobs)) ] || fail "_tqlink: $n messages, expected $((3 * jobs))"

finish
