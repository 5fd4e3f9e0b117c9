#!/usr/bin/env bash
# outputs-snapshot.sh BUILD_DIR OUT_DIR
#
# Writes into OUT_DIR (new or empty) everything the programs of BUILD_DIR/bin
# make from the C sources of the tests and examples, so that two builds can be
# compared with `diff -r OUT1 OUT2`: a change meant to keep every output shows
# no difference. SOURCE_DATE_EPOCH is set, so time stamps are fixed. The
# compiler keeps a source's absolute path in its object and the programs name
# their own folder in some messages, so the work is done in one fixed folder
# (TQ_SNAPSHOT_ROOT, default /tmp/tq-outputs-snapshot, with a copy of the
# programs in its bin/) and moved to OUT_DIR at the end: the snapshot does not
# depend on where the build or OUT_DIR lie, and two snapshots are taken one
# after the other (a second run refuses while the folder exists).
#
# The sources (copied to OUT_DIR/src/) are the .c files under tests/ and
# examples/ and the C programs that the end-to-end scripts write with a here
# document (`cat > name.c <<'C'`, `runs name.c <<'EOF'`), each under
# src/e2e/<script>/ (a second program of the same name in one script under
# src/e2e/<script>.2/, ...). Each is compiled in every option set of SETS
# below into OUT_DIR/<set>/<its folder>/: the object and the error file, and
# <name>.tqcc.txt with the run's standard output, its standard error and its
# exit status; a source that fails keeps just its messages. A source that
# defines main is linked by tqlink with the test device's run-time fixtures
# (BUILD_DIR/runtime, copied to OUT_DIR/runtime/) into its .cof, .map, .cod,
# .lst and .hex (<name>.tqlink.txt the run). Each folder of sources makes a
# library of its objects (<folder>.lib, with tqlib /t's listing; not those of
# src/e2e/); the examples
# are built as their guides build them (their own command files, devices and
# libraries); in the default set every executable is converted again to
# INHX8M and INHX8S (hex/) and to a COD file without pagination (cod/).
# OUT_DIR/cmdlines/ keeps what each program does with a table of odd
# command lines (switches and paths, usage screens, quiet and verbose).
#
# Environment: TQ_SOURCE the source tree (default: the one of this script;
# compare two builds with the sources of one tree), TQ_JOBS the runs at once
# (default 4). Needs BUILD_DIR/bin and BUILD_DIR/runtime (a build with the
# tests or with -DTQ_BUILD_TOOLS=ON).
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_DIR OUT_DIR" >&2
  exit 2
fi
top=$(cd "${TQ_SOURCE:-$(dirname "$0")/..}" && pwd)
build=$(cd "$1" && pwd)
out=$2
jobs=${TQ_JOBS:-4}
for need in bin/tqcc bin/tqcpp bin/tqlib bin/_tqlink bin/tqlink bin/tq2hex bin/tq2cod runtime/sfr.o \
            runtime/startup.o runtime/mathlib.o runtime/dalvo_test.lkr; do
  [ -e "$build/$need" ] || { echo "$0: $build/$need is missing" >&2; exit 2; }
done
if [ -e "$out" ] && [ -n "$(ls -A "$out")" ]; then
  echo "$0: $out is not empty" >&2
  exit 2
fi
mkdir -p "$out"
final=$(cd "$out" && pwd)
root=${TQ_SNAPSHOT_ROOT:-/tmp/tq-outputs-snapshot}
if ! mkdir "$root" 2>/dev/null; then
  echo "$0: $root exists: another snapshot is being taken (or remove the folder)" >&2
  exit 2
fi
trap 'rm -rf "$root"' EXIT
mkdir "$root/bin" "$root/out"
cp "$build"/bin/{tqcc,tqcpp,tqlib,_tqlink,tqlink,tq2hex,tq2cod} "$root/bin/"
out=$root/out

export SOURCE_DATE_EPOCH=1262304000 TZ=UTC LC_ALL=C
export TQ_BIN=$root/bin OUT=$out
unset TQCC_INCLUDE LIBPATH || true

# The option sets: a name (the folder) and tqcc's options.
SETS=(
  "default|"
  "O-|-O-"
  "Oi-ml-k|-Oi+ -ml -k -w3"
  "Ol-Oa-On0|-Ol+ -Oa+ -On0 -Ob- -Ow-"
)

# --- the sources -------------------------------------------------------------
cd "$top"
mkdir -p "$out/src"
find tests examples -type f \( -name '*.c' -o -name '*.h' -o -name '*.lkr' -o -name '*.desc' \) \
  -print0 | xargs -0 cp --parents -t "$out/src"
# Here documents of the end-to-end scripts that write a .c file.
for script in tests/e2e/*.sh tests/e2e/*.bash; do
  awk -v dir="$out/src/e2e/$(basename "$script" | sed 's/\.[a-z]*$//')" '
    !inside && /<</ {
      line = $0
      sub(/<<.*/, "", line)
      n = split(line, w, /[ \t]+/)
      name = ""
      for (i = n; i >= 1; i--) if (w[i] ~ /^[A-Za-z0-9_.-]+\.c$/) { name = w[i]; break }
      tag = $0
      sub(/.*<<-?[ \t]*/, "", tag)
      sub(/[ \t].*/, "", tag)
      gsub(/["\x27]/, "", tag)
      if (name != "" && tag ~ /^[A-Za-z_]+$/) {
        k = ++seen[name]
        d = (k == 1) ? dir : dir "." k
        system("mkdir -p \"" d "\"")
        file = d "/" name
        printf "" > file
        inside = 1
      }
      next
    }
    inside {
      t = $0
      sub(/^\t+/, "", t)
      if (t == tag) { close(file); inside = 0; next }
      print >> file
    }' "$script"
done
cp -r "$build/runtime" "$out/runtime"
find "$out/runtime" -type f ! \( -name '*.o' -o -name '*.lkr' -o -name '*.desc' \) -delete

# --- compile and link, one source in one set per job -------------------------
# record NAME CMD...: CMD's standard output, standard error and exit status
# into NAME.
record() {
  local name=$1 rc=0
  shift
  "$@" >"$name.stdout" 2>"$name.stderr" </dev/null || rc=$?
  { cat "$name.stdout"; echo "== stderr"; cat "$name.stderr"; echo "== exit $rc"; } >"$name"
  rm -f "$name.stdout" "$name.stderr"
  return 0
}
# up PATH: the "../" that lead from the folder PATH (relative) back to its root.
up() { local p=$1 u=../; while [[ $p == */* ]]; do u+=../; p=${p#*/}; done; echo "$u"; }

# The options a source's folder needs (its device and model, its includes).
folder_opts() {
  case $1 in
    examples/dalvo-16k) echo "-p=1d2543" ;;
    examples/dalvo-64k) echo "-p=1d3135 -ls" ;;
    examples/dalvo-large) echo "-p=1d1951 -ml" ;;
    examples/make/src/*) echo "-i../../include" ;;
    *) echo "" ;;
  esac
}

one() {
  local set=$1 opts=$2 src=$3
  local dir base srcdir dst rel
  dir=$(dirname "$src")
  base=$(basename "$src" .c)
  srcdir=$OUT/src/$dir
  dst=$OUT/$set/$dir
  mkdir -p "$dst"
  rel=$(up "src/$dir")$set/$dir
  cd "$srcdir"
  # shellcheck disable=SC2046,SC2086
  record "$dst/$base.tqcc.txt" "$TQ_BIN/tqcc" $opts $(folder_opts "$dir") \
    "-fo=$rel/$base.o" "-fe=$rel/$base.err" "$base.c"
  case $dir in examples/*) return 0 ;; esac
  if [ -f "$dst/$base.o" ] && grep -qE '(^|[^A-Za-z0-9_])main[[:space:]]*\(' "$base.c"; then
    cd "$dst"
    local r
    r=$(up "$set/$dir")runtime
    record "$base.tqlink.txt" "$TQ_BIN/tqlink" /m "$base.map" /o "$base.cof" \
      "$r/dalvo_test.lkr" "$r/startup.o" "$r/mathlib.o" "$r/sfr.o" "$base.o"
  fi
}
export -f record up folder_opts one

cd "$out/src"
find tests examples e2e -name '*.c' | sort >"$out/sources.txt"
for s in "${SETS[@]}"; do
  while read -r src; do printf '%s\0%s\0%s\0' "${s%%|*}" "${s#*|}" "$src"; done <"$out/sources.txt"
done | xargs -0 -n 3 -P "$jobs" bash -c 'one "$@"' _

# --- libraries and the examples' own builds ----------------------------------
for s in "${SETS[@]}"; do
  set=${s%%|*}
  cd "$out/$set"
  # One library of each folder's objects (in name order), and its listing.
  find tests examples -name '*.o' -printf '%h\n' | sort -u | while read -r d; do
    (cd "$d" && objs=$(ls *.o | sort) && lib=$(basename "$d").lib &&
      # shellcheck disable=SC2086
      record "$lib.tqlib.txt" "$TQ_BIN/tqlib" /c "$lib" $objs &&
      record "$lib.list.txt" "$TQ_BIN/tqlib" /t "$lib")
  done
  r=$(up "$set/examples/x")runtime
  if cd "$out/$set/examples/dalvo" 2>/dev/null; then
    cp ../../../src/examples/dalvo/app.lkr .
    record libhelp.tqlib.txt "$TQ_BIN/tqlib" /c libhelp.lib helper.o unused.o
    record app.tqlink.txt "$TQ_BIN/tqlink" /m app.map /o app.cof app.lkr main.o "$r/sfr.o" libhelp.lib
  fi
  if cd "$out/$set/examples/dalvo-64k" 2>/dev/null; then
    cp ../../../src/examples/dalvo-64k/1d3135.lkr .
    record app.tqlink.txt "$TQ_BIN/tqlink" /m app.map /o app.cof 1d3135.lkr "$r/1d3135/startup.o" \
      "$r/1d3135/mathlib.o" "$r/1d3135/sfr.o" main.o isr.o
  fi
  if cd "$out/$set/examples/dalvo-large" 2>/dev/null; then
    cp ../../../src/examples/dalvo-large/large.lkr .
    record large.tqlink.txt "$TQ_BIN/tqlink" /m large.map /o large.cof large.lkr "$r/1d1951/startup.o" \
      "$r/1d1951/mathlib.o" "$r/1d1951/sfr.o" main.o upper.o
  fi
  if cd "$out/$set/examples/make/src" 2>/dev/null; then
    record drivers.tqlib.txt "$TQ_BIN/tqlib" /c drivers.lib drivers/status.o drivers/leds.o
    record app.tqlink.txt "$TQ_BIN/tqlink" /v /m app.map /o app.cof "../$r/dalvo_test.lkr" \
      "../$r/startup.o" "../$r/mathlib.o" "../$r/sfr.o" app/main.o app/status.o ./drivers.lib
  fi
done

# --- the converters' other outputs (default set) -----------------------------
cd "$out/default"
find . -name '*.cof' | sort | while read -r cof; do
  d=$(dirname "$cof")
  b=$(basename "$cof" .cof)
  for v in INHX8M INHX8S; do
    mkdir -p "$d/hex/$v"
    (cd "$d/hex/$v" && record "$b.tq2hex.txt" "$TQ_BIN/tq2hex" /a "$v" "../../$b.cof")
  done
  mkdir -p "$d/cod"
  (cd "$d/cod" && record "$b.tq2cod.txt" "$TQ_BIN/tq2cod" /n 0 "../$b.cof")
done

# --- command lines -----------------------------------------------------------
# Each row: a case name and a command line, run in OUT_DIR/cmdlines/<name>/
# beside a copy of a small program (main.c, its object main.o, its executable
# app.cof, a library lib.lib and the fixtures' command file test.lkr).
cl=$out/cmdlines
mkdir -p "$cl/.seed"
cd "$cl/.seed"
printf 'unsigned char total;\nvoid main(void)\n{\n    total = 3;\n}\n' >main.c
cp "$out/runtime/dalvo_test.lkr" test.lkr
cp "$out/runtime/startup.o" "$out/runtime/mathlib.o" "$out/runtime/sfr.o" .
"$TQ_BIN/tqcc" -q main.c >/dev/null 2>&1 || true
cp main.o lib.o
"$TQ_BIN/tqlib" /q /c lib.lib lib.o >/dev/null 2>&1 || true
"$TQ_BIN/tqlink" /q /o app.cof test.lkr startup.o mathlib.o sfr.o main.o >/dev/null 2>&1 || true
rm -f lib.o
L="test.lkr startup.o mathlib.o sfr.o"
while IFS='|' read -r name cmd; do
  [ -n "$name" ] || continue
  mkdir -p "$cl/$name"
  cp "$cl/.seed"/* "$cl/$name/"
  # shellcheck disable=SC2086
  (cd "$cl/$name" && eval "set -- $cmd" && prog=$1 && shift && record ../"$name.txt" "$TQ_BIN/$prog" "$@")
done <<ROWS
tqcc-none|tqcc
tqcc-help|tqcc -h
tqcc-query|tqcc -?
tqcc-slash-help|tqcc /h
tqcc-version|tqcc -v
tqcc-quiet|tqcc -q main.c
tqcc-slash-quiet|tqcc /q main.c
tqcc-quiet-last|tqcc main.c -q
tqcc-two-sources|tqcc -q main.c other.c
tqcc-abs-source|tqcc -q /nonexistent/dir/main.c
tqcc-slash-word|tqcc -q /fo=x.o main.c
tqcc-unknown|tqcc -q -O3 -zz /zz main.c
tqcc-split-I|tqcc -q -I include main.c
tqcc-split-D|tqcc -q -D C=3 main.c
tqcc-fo|tqcc -q -fo=out/m.o main.c
tqcc-fo-abs|tqcc -q -fo=/nonexistent/dir/m.o main.c
tqcc-dash|tqcc -q - main.c
tqcc-empty|tqcc -q '' main.c
tqcc-slash|tqcc -q / main.c
tqcc-missing|tqcc -q missing.c
tqcc-msg|tqcc --help-message 1104
tqlib-none|tqlib
tqlib-help|tqlib /?
tqlib-dash-help|tqlib -h
tqlib-list|tqlib /t lib.lib
tqlib-quiet-list|tqlib /q /t lib.lib
tqlib-list-quiet|tqlib /t lib.lib /q
tqlib-create|tqlib /c new.lib main.o
tqlib-create-dash|tqlib -c new.lib main.o
tqlib-abs|tqlib /t /nonexistent/dir/x.lib
tqlib-unknown|tqlib /z lib.lib
tqlib-missing|tqlib /t missing.lib
tqlib-quiet-missing|tqlib /q /t missing.lib
tqlink-none|tqlink
tqlink-help|tqlink /?
tqlink-dash-help|tqlink -h
tqlink-h-late|tqlink /o a.cof $L main.o /h
tqlink-plain|tqlink /o a.cof $L main.o
tqlink-quiet|tqlink /q /m a.map /o a.cof $L main.o
tqlink-quiet-last|tqlink /m a.map /o a.cof $L main.o /q
tqlink-dash-quiet|tqlink -q -m a.map -o a.cof $L main.o
tqlink-verbose|tqlink /v /m a.map /o a.cof $L main.o
tqlink-quiet-verbose|tqlink /q /v /o a.cof $L main.o
tqlink-verbose-quiet|tqlink /v /q /o a.cof $L main.o
tqlink-nolist|tqlink /d /a INHX8M /n 0 /o a.cof $L main.o
tqlink-strip|tqlink /s /o a.cof $L main.o
tqlink-lib|tqlink /l . /o a.cof $L lib.lib main.o
tqlink-abs-missing|tqlink /o a.cof $L main.o /nonexistent/dir/x.o
tqlink-abs-lkr|tqlink /o a.cof /nonexistent/dir/x.lkr main.o
tqlink-unknown|tqlink /z /o a.cof $L main.o
tqlink-unknown-dash|tqlink -zz /o a.cof $L main.o
tqlink-o-missing|tqlink $L main.o /o
tqlink-missing|tqlink /o a.cof $L missing.o
tqlink-quiet-missing|tqlink /q /o a.cof $L missing.o
tqlink-slash|tqlink /o a.cof $L main.o /
tqlink-dash|tqlink /o a.cof $L main.o -
tqlink-k|tqlink /k . /o a.cof $L main.o
_tqlink-none|_tqlink
_tqlink-help|_tqlink /?
_tqlink-plain|_tqlink /o a.cof $L main.o
_tqlink-quiet|_tqlink /q /m a.map /o a.cof $L main.o
_tqlink-quiet-last|_tqlink /m a.map /o a.cof $L main.o /q
_tqlink-verbose|_tqlink /v /o a.cof $L main.o
_tqlink-quiet-verbose|_tqlink /q /v /o a.cof $L main.o
_tqlink-dash|_tqlink -q -o a.cof $L main.o
_tqlink-abs|_tqlink /o a.cof $L /nonexistent/dir/main.o
_tqlink-unknown|_tqlink /z /o a.cof $L main.o
_tqlink-missing|_tqlink /o a.cof $L missing.o
_tqlink-quiet-missing|_tqlink /q /o a.cof $L missing.o
_tqlink-o-last|_tqlink $L main.o /o
_tqlink-m-last|_tqlink /o a.cof $L main.o /m
_tqlink-strip|_tqlink /s /o a.cof $L main.o
tq2hex-none|tq2hex
tq2hex-help|tq2hex /?
tq2hex-dash-help|tq2hex -h
tq2hex-plain|tq2hex app.cof
tq2hex-quiet|tq2hex /q app.cof
tq2hex-quiet-last|tq2hex app.cof /q
tq2hex-verbose|tq2hex /v app.cof
tq2hex-quiet-verbose|tq2hex /q /v app.cof
tq2hex-dash|tq2hex -q -a INHX8S app.cof
tq2hex-format|tq2hex /a INHX8M app.cof
tq2hex-format-bad|tq2hex /a INHX99 app.cof
tq2hex-range|tq2hex /r 0x0000-0x0010 app.cof
tq2hex-range-bad|tq2hex /r 10 app.cof
tq2hex-abs|tq2hex /nonexistent/dir/app.cof
tq2hex-two|tq2hex app.cof app.cof
tq2hex-unknown|tq2hex /z app.cof
tq2hex-a-last|tq2hex app.cof /a
tq2hex-missing|tq2hex missing.cof
tq2hex-quiet-missing|tq2hex /q missing.cof
tq2hex-slash|tq2hex /
tq2cod-none|tq2cod
tq2cod-help|tq2cod /?
tq2cod-dash-help|tq2cod -h
tq2cod-plain|tq2cod app.cof
tq2cod-quiet|tq2cod /q app.cof
tq2cod-quiet-last|tq2cod app.cof /q
tq2cod-verbose|tq2cod /v app.cof
tq2cod-quiet-verbose|tq2cod /q /v app.cof
tq2cod-dash|tq2cod -q -n 10 app.cof
tq2cod-nolist|tq2cod /d app.cof
tq2cod-pages|tq2cod /n 20 app.cof
tq2cod-pages-bad|tq2cod /n x20 app.cof
tq2cod-abs|tq2cod /nonexistent/dir/app.cof
tq2cod-two|tq2cod app.cof app.cof
tq2cod-unknown|tq2cod /z app.cof
tq2cod-n-last|tq2cod app.cof /n
tq2cod-missing|tq2cod missing.cof
tq2cod-quiet-missing|tq2cod /q missing.cof
tq2cod-slash|tq2cod /
ROWS
rm -rf "$cl/.seed"
mv "$out"/* "$final"/
echo "snapshot of $build in $final: $(find "$final" -type f | wc -l) files"
