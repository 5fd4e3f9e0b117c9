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

# local_symbols <object>: the object's local symbols of the anonymous
# namespace or static, one per line as `nm -l` shows them ("ADDRESS TYPE
# NAME<tab>FILE:LINE"); functions only, the line tables of a build without
# full debug information placing nothing else. The lines come from one
# addr2line run per section for these symbols alone: `nm -l` looks up the
# line of every symbol of the object, most of them the test framework's,
# which took most of this check's time.
local_symbols() {
  objdump -t "$1" | awk '
    $2 == "l" && $3 == "F" && $NF ~ /^_Z(N12_GLOBAL__N_1L?|L)[0-9]/ { print $4, $1, $NF }' > "$work/symbols"
  for section in $(awk '{ print $1 }' "$work/symbols" | sort -u); do
    awk -v section="$section" '$1 == section { print "0x" $2 }' "$work/symbols" |
      addr2line -e "$1" -j "$section" > "$work/lines"
    awk -v section="$section" '
      NR == FNR { sub(/ \(discriminator [0-9]+\)$/, ""); line[FNR] = $0; next }
      $1 == section { printf "%s t %s\t%s\n", $2, $3, line[++n] }' "$work/lines" "$work/symbols"
  done
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

status=0
found=0
for dir in "$build"/tests/*/CMakeFiles/*.dir "$build"/tests/*/*/CMakeFiles/*.dir; do
  objects=("$dir"/Unity/*.o)
  [ -e "${objects[0]}" ] || continue
  found=1
  clashes=$(
    for object in "${objects[@]}"; do
      local_symbols "$object"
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
