#!/usr/bin/env bash
# The .tmpdata bytes of the C programs the tests compile: every .c file under
# tests/, examples/ and bench/, every C program that a test script or a
# document writes with `cat > NAME.c <<'WORD'`, and structcheck's programs of
# the seeds and avoided families given. Each is compiled with tqcc under each
# option set, and the size of the object's .tmpdata section is read with
# coffdump. With -c, the same programs are compiled by a second build too,
# and the table shows both sizes (before and after a change of the compiler).
#
#   tmpdata-report.sh [-b BUILD] [-c OTHER_BUILD] [-O "OPTS"]... [-s SEEDS]
#                     [-a FAMILIES] [-k DIR]
#
# -b the build whose tqcc compiles (default: build), -c a second build's
# tqcc, -O an option set (repeatable; default: as is), -s structcheck's
# seeds (FIRST-LAST, default 1-3; "none" for none), -a its --avoid list
# (default: the test command's sample), -k keeps
# the extracted programs in DIR. A program that a build refuses shows "-".
# Lines: SIZE [OTHER_SIZE] OPTIONS PROGRAM; the last lines give the largest.
# Exit status 0, 2 for a bad command line or a build without its tools.
set -u
root=$(cd "$(dirname "$0")/../../.." && pwd)
build=build
other=
options=()
seeds=1-3
avoid=
keep=
while getopts "b:c:O:s:a:k:" flag; do
  case $flag in
    b) build=$OPTARG ;;
    c) other=$OPTARG ;;
    O) options+=("$OPTARG") ;;
    s) seeds=$OPTARG ;;
    a) avoid=$OPTARG ;;
    k) keep=$OPTARG ;;
    *) echo "usage: tmpdata-report.sh [-b BUILD] [-c OTHER_BUILD] [-O \"OPTS\"]... [-s SEEDS] [-a FAMILIES] [-k DIR]" >&2
       exit 2 ;;
  esac
done
[ ${#options[@]} -eq 0 ] && options=("")
builds=("$build")
[ -n "$other" ] && builds+=("$other")
for b in "${builds[@]}"; do
  if [ ! -x "$b/bin/tqcc" ] || [ ! -x "$build/testbin/coffdump" ]; then
    echo "tmpdata-report.sh: no $b/bin/tqcc or $build/testbin/coffdump" >&2
    exit 2
  fi
done
coffdump=$(cd "$build/testbin" && pwd)/coffdump

work=$(mktemp -d /tmp/tmpdata-report.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src"
list=$work/programs
: > "$list"

# The .c files as they stand.
(cd "$root" && find tests examples bench -name '*.c' -not -path '*/build*' | sort) | while read -r f; do
  name=$(echo "$f" | tr '/' '_')
  cp "$root/$f" "$work/src/$name"
  printf '%s\t%s\n' "$name" "$f" >> "$list"
done

# The programs the test scripts and the documents write.
(cd "$root" && ls tests/e2e/*.sh docs/*.md README.md 2>/dev/null) | while read -r f; do
  awk -v dir="$work/src" -v file="$f" -v list="$list" '
    function flat(s) { gsub(/[\/.]/, "_", s); return s }
    !inside && match($0, /cat > *[^ ]*\.c <<-? *[\047"]?[A-Za-z_]+[\047"]?/) {
      spec = substr($0, RSTART, RLENGTH)
      word = spec; sub(/.*<<-? */, "", word); gsub(/[\047"]/, "", word)
      target = spec; sub(/^cat > */, "", target); sub(/ .*/, "", target); sub(/.*\//, "", target)
      out = dir "/" flat(file) "_" NR "_" target
      printf "%s\t%s:%d %s\n", flat(file) "_" NR "_" target, file, NR, target >> list
      inside = 1; next
    }
    inside { line = $0; sub(/^[\t ]+/, "", line); if (line == word) { inside = 0; close(out); next } print > out }
  ' "$root/$f"
done

# structcheck's programs.
if [ "$seeds" != none ]; then
  structcheck=$build/testbin/structcheck
  first=${seeds%-*}
  last=${seeds#*-}
  if [ ! -x "$structcheck" ]; then
    echo "tmpdata-report.sh: no $structcheck" >&2
    exit 2
  fi
  for ((s = first; s <= last; s++)); do
    name=structcheck_seed$s.c
    if [ -n "$avoid" ]; then
      "$structcheck" --print --seed "$s" --avoid "$avoid" > "$work/src/$name"
    else
      "$structcheck" --print --seed "$s" > "$work/src/$name"
    fi
    printf '%s\t%s\n' "$name" "structcheck --seed $s${avoid:+ --avoid $avoid}" >> "$list"
  done
fi
[ -n "$keep" ] && mkdir -p "$keep" && cp "$work/src/"* "$keep/"

# The size of .tmpdata in an object, by its name in the section header or
# in the string table; "0" when it has none.
size_of() {
  local raw
  raw=$("$coffdump" "$1" 2>/dev/null | awk '
    /^Section Header:/ { sec = 1; next }
    sec && /^_s_name=/ { name = substr($0, 9); next }
    sec && /^_s_offset=/ { name = "@" substr($0, 11); next }
    sec && /^s_size=/ { size[name] = substr($0, 8); sec = 0; next }
    /^Offset\[[0-9]+\]= / { o = $0; sub(/^Offset\[/, "", o); n = o; sub(/\].*/, "", n); s = o; sub(/^[0-9]+\]= /, "", s); str["@" n] = s }
    END { found = "0x0"; for (k in size) { nm = (k ~ /^@/) ? str[k] : k; if (nm == ".tmpdata") found = size[k] } print found }')
  printf '0x%02X\n' $((raw))
}

largest=0
largestAt=
count=0
compiled=0
while IFS=$'\t' read -r name origin; do
  for opts in "${options[@]}"; do
    row=""
    for b in "${builds[@]}"; do
      rm -f "$work/prog.o"
      # shellcheck disable=SC2086
      if (cd "$work/src" && "$b/bin/tqcc" -q $opts -fo="$work/prog.o" "$name" > /dev/null 2>&1) && [ -f "$work/prog.o" ]; then
        size=$(size_of "$work/prog.o")
        [ "$b" = "$build" ] && compiled=$((compiled + 1))
        if [ "$b" = "$build" ] && [ $((size)) -gt "$largest" ]; then
          largest=$((size))
          largestAt="$origin ${opts:-(default)}"
        fi
      else
        size=-
      fi
      row+=$(printf '%-6s ' "$size")
    done
    count=$((count + 1))
    printf '%s%-12s %s\n' "$row" "${opts:-(default)}" "$origin"
  done
done < "$list"
echo "programs compiled: $compiled of $count; largest .tmpdata in $build: $(printf '0x%02X' $largest) ($largestAt)"
exit 0
