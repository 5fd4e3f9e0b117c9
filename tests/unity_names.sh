#!/usr/bin/env bash
# The test executables are unity builds: the sources of one executable share
# one anonymous namespace, so a name that two of them define there clashes,
# or worse, a call of one source takes another source's overload without a
# word. Fails when two test sources of one executable define a function or
# variable of one name with internal linkage (in an anonymous namespace or
# static), as the symbols and line tables of the batches' objects show.
#
# Usage: unity_names.sh <build directory> <test source directory>
set -u
build=$1
sources=$2

status=0
found=0
for dir in "$build"/tests/*/CMakeFiles/*.dir "$build"/tests/*/*/CMakeFiles/*.dir; do
  objects=("$dir"/Unity/*.o)
  [ -e "${objects[0]}" ] || continue
  found=1
  clashes=$(
    for object in "${objects[@]}"; do
      nm -l --defined-only "$object"
    done | awk -F'\t' -v sources="$sources/" '
      # Local symbols only (t, d, b, r), defined in a test source file; the
      # name from the mangled symbol: a member of the anonymous namespace
      # (_ZN12_GLOBAL__N_1, L for a variable) or a static (_ZL).
      $1 !~ /^[0-9a-f]+ [tdbr] _Z(N12_GLOBAL__N_1L?|L)[0-9]/ { next }
      {
        file = $2
        sub(/:[0-9]+$/, "", file)
        if (index(file, sources) != 1 || file !~ /\.cpp$/) next
        symbol = substr($1, 20)
        sub(/^_Z(N12_GLOBAL__N_1L?|L)/, "", symbol)
        match(symbol, /^[0-9]+/)
        length_ = substr(symbol, 1, RLENGTH) + 0
        name = substr(symbol, RLENGTH + 1, length_)
        # PrintTo is the printer hook GoogleTest calls with the type of each
        # table row: one overload per row type is how it is meant to be used.
        if (name == "" || name == "PrintTo") next
        if (!(name in first)) first[name] = file
        else if (first[name] != file && !((name, file) in told)) {
          told[name, file] = 1
          printf "  %s: %s and %s\n", name, first[name], file
        }
      }')
  if [ -n "$clashes" ]; then
    echo "$(basename "$dir" .dir): names defined by more than one source:"
    echo "$clashes"
    status=1
  fi
done
[ "$found" = 1 ] || echo "no unity-built test objects under $build (nothing to check)"
exit $status
