#!/usr/bin/env bash
# Runs many seeds of the random-program checker in parallel, from a Release
# build, and reduces every program that disagrees with the model.
#
#   tests/tools/randcheck/randcheck-many.sh [-b BUILD] [-j JOBS] [-o DIR] [-n] FIRST LAST [randcheck options...]
#
# BUILD (default build-randcheck) is configured and built when it has no
# randcheck yet (Release, tests on). The seeds FIRST..LAST are split into
# chunks run JOBS at a time (default: the processors); each chunk's output
# goes to DIR/chunk-N.log (default DIR: randcheck-out), failing programs and
# their reductions to DIR (seedN-MODE.c, seedN-MODE-reduced.c); -n leaves
# the failing programs unreduced. The summary
# adds up programs and wrong programs per mode; the status is 1 when any
# program disagrees.
#
# 5,000 seeds in both modes:
#   tests/tools/randcheck/randcheck-many.sh 1 5000
set -euo pipefail
cd "$(dirname "$0")/../../.."

build=build-randcheck
jobs=$(nproc 2>/dev/null || echo 2)
out=randcheck-out
reduce=--reduce
while getopts "b:j:o:n" opt; do
  case $opt in
    b) build=$OPTARG ;;
    j) jobs=$OPTARG ;;
    o) out=$OPTARG ;;
    n) reduce= ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if [ $# -lt 2 ]; then
  echo "usage: $0 [-b BUILD] [-j JOBS] [-o DIR] [-n] FIRST LAST [randcheck options...]" >&2
  exit 2
fi
first=$1
last=$2
shift 2

if [ ! -x "$build/testbin/randcheck" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTQ_SANITIZE=OFF -DTQ_BUILD_TESTS=ON >/dev/null
fi
cmake --build "$build" -j "$jobs" --target randcheck >/dev/null

mkdir -p "$out"
rm -f "$out"/chunk-*.log
chunk=25
seq "$first" "$chunk" "$last" | xargs -P "$jobs" -I{} sh -c '
  from={}; to=$((from + '"$chunk"' - 1)); [ "$to" -gt '"$last"' ] && to='"$last"'
  "'"$build"'/testbin/randcheck" --seeds "$from-$to" '"$reduce"' --out "'"$out"'" "$@" > "'"$out"'/chunk-$from.log" 2>&1 || true
' sh "$@"

awk '/^mode / { sub(":", "", $2); programs[$2] += $3; wrong[$2] += $5 }
     END { bad = 0
           for (m in programs) { printf "mode %s: %d programs, %d wrong\n", m, programs[m], wrong[m]; bad += wrong[m] }
           exit bad > 0 }' "$out"/chunk-*.log
