#!/usr/bin/env bash
# Runs the differential test of tqcpp for many seeds in parallel, from a
# Release build, and reduces every program that differs.
#
#   tests/tools/tqcppdiff/tqcppdiff-many.sh [-b BUILD] [-j JOBS] [-o DIR] [-n] [-c COUNT] FIRST LAST
#
# BUILD (default build-tqcppdiff) is configured and built when it has no
# tqcppdiff yet (Release, tests on). Each seed FIRST..LAST runs COUNT valid
# programs and COUNT programs with a fault (default 200 each), JOBS seeds at
# a time (default: the processors); each seed's output goes to
# DIR/seed-N.log (default DIR: tqcppdiff-out), the differing programs and
# their reductions to DIR too; -n leaves them unreduced. The summary adds up
# programs and differences; the status is 1 when any program differs.
#
# 10,000 programs of each kind:
#   tests/tools/tqcppdiff/tqcppdiff-many.sh 1 50
set -euo pipefail
cd "$(dirname "$0")/../../.."

build=build-tqcppdiff
jobs=$(nproc 2>/dev/null || echo 2)
out=tqcppdiff-out
reduce=--reduce
count=200
while getopts "b:j:o:nc:" opt; do
  case $opt in
    b) build=$OPTARG ;;
    j) jobs=$OPTARG ;;
    o) out=$OPTARG ;;
    n) reduce= ;;
    c) count=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if [ $# -ne 2 ]; then
  echo "usage: $0 [-b BUILD] [-j JOBS] [-o DIR] [-n] [-c COUNT] FIRST LAST" >&2
  exit 2
fi
first=$1
last=$2

if [ ! -x "$build/testbin/tqcppdiff" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTQ_SANITIZE=OFF -DTQ_BUILD_TESTS=ON >/dev/null
fi
cmake --build "$build" -j "$jobs" --target tqcppdiff >/dev/null

mkdir -p "$out"
rm -f "$out"/seed-*.log
seq "$first" "$last" | xargs -P "$jobs" -I{} sh -c '
  "'"$build"'/testbin/tqcppdiff" --seed {} --count '"$count"' --faults '"$count"' '"$reduce"' \
      --keep "'"$out"'/seed-{}" > "'"$out"'/seed-{}.log" 2>&1 || true
'

awk '/^valid programs:/ { valid += $3; vdiff += $4 }
     /^programs with a fault:/ { faulty += $5; fdiff += $6 }
     END { printf "valid programs: %d, %d differ\nprograms with a fault: %d, %d differ\n", valid, vdiff, faulty, fdiff
           exit vdiff + fdiff > 0 }' "$out"/seed-*.log
