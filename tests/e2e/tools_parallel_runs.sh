#!/usr/bin/env bash
# Runs at once never fail for each other, by the dozen: sources of one base
# name from different folders compiled at once into one folder's error file,
# the same compile many times at once, links into one folder at once, an
# output name that is a dangling symbolic link; and librarian runs updating
# one library at once, through its name or a link to it, come out as if one
# ran after the other (no member lost). Every run must succeed with a whole
# output; nothing is left behind.
# Nothing here depends on how the runs interleave: each check holds for
# every order.
. "$(dirname "$0")/lib.sh"
export PATH=/usr/bin:/bin
mkdir tmp && export TMPDIR=$PWD/tmp

TQCC=$TQ_BIN/tqcc
LINK=$TQ_BIN/_tqlink
TQLIB=$TQ_BIN/tqlib

# waitall <what> <pid...>: every run exits with 0.
waitall() {
  local what=$1 pid
  shift
  for pid in "$@"; do
    wait "$pid" || fail "$what: a run (pid $pid) exited with $?"
  done
}

# no_leftovers <what>: no temporary beside an output, none in TMPDIR.
no_leftovers() {
  [ -z "$(find . -name '*.tmp*')" ] || fail "$1: left $(find . -name '*.tmp*' | tr '\n' ' ')"
  [ -z "$(ls -A "$TMPDIR")" ] || fail "$1: left in TMPDIR: $(ls -A "$TMPDIR" | tr '\n' ' ')"
}

# A source of some size with one warning (an assignment as a condition), so
# that every run writes its error file; $1 makes its names its own.
source_of() {
  local i
  for i in $(seq 1 8); do
    printf 'int %s_v%d;\nint %s_f%d(int x)\n{\n    if (x = %d)\n        %s_v%d = x * 3;\n    return %s_v%d + x;\n}\n' \
      "$1" "$i" "$1" "$i" "$i" "$1" "$i" "$1" "$i"
  done
}

# --- Sources of one base name in four folders, each compiled three times
# at once, all into the current folder's status.err (no -fe=) ---
folders="a b c d"
for d in $folders; do
  mkdir -p "src/$d" "obj/$d" "ref/$d"
  source_of "$d" > "src/$d/status.c"
  "$TQCC" -q -fo="ref/$d/status.o" "src/$d/status.c" > /dev/null
  [ -f "ref/$d/status.o" ] || fail "reference object of src/$d/status.c"
  mv status.err "ref/$d/status.err" || fail "reference error file of src/$d/status.c"
done
pids=()
for round in 1 2 3; do
  for d in $folders; do
    "$TQCC" -q -fo="obj/$d/status.o" "src/$d/status.c" > "obj/$d/out.$round" 2>&1 &
    pids+=($!)
  done
done
waitall "sources of one base name at once" "${pids[@]}"
for d in $folders; do
  cmp -s "obj/$d/status.o" "ref/$d/status.o" || fail "src/$d/status.c: the object is not whole"
  for round in 1 2 3; do
    check_contains "$(cat "obj/$d/out.$round")" "Warning [2057]" "src/$d/status.c, run $round: its diagnostics"
  done
done
whole=0
for d in $folders; do cmp -s status.err "ref/$d/status.err" && whole=1; done
[ "$whole" = 1 ] || fail "sources of one base name at once: status.err is no run's whole error file"
no_leftovers "sources of one base name at once"

# --- The same compile twelve times at once (the default object and error
# file names), over an old object and error file ---
cp src/a/status.c same.c
"$TQCC" -q same.c > /dev/null
mv same.o same.ref.o && mv same.err same.ref.err
echo "old object" > same.o
echo "old error file" > same.err
pids=()
for i in $(seq 1 12); do
  "$TQCC" -q same.c > /dev/null 2>&1 &
  pids+=($!)
done
waitall "the same compile at once" "${pids[@]}"
cmp -s same.o same.ref.o || fail "the same compile at once: the object is not whole"
cmp -s same.err same.ref.err || fail "the same compile at once: the error file is not whole"
no_leftovers "the same compile at once"

# --- An output name that is a dangling symbolic link: written as any output
# (the link is replaced by the file), by one run and by several at once ---
"$TQCC" -q -fo=dangling.o same.c > /dev/null  # the object records its name
mv dangling.o dangling.ref.o
ln -s nowhere/gone.o dangling.o
ln -s gone.err dangling.err
run "$TQCC" -q -fo=dangling.o -fe=dangling.err same.c
check_rc 0 "a dangling link as the object"
cmp -s dangling.o dangling.ref.o || fail "a dangling link as the object: not the object"
check_contains "$(cat dangling.err)" "Warning[2057]" "a dangling link as the error file"
rm -f dangling.o && ln -s nowhere/gone.o dangling.o
pids=()
for i in 1 2 3; do
  "$TQCC" -q -fo=dangling.o same.c > /dev/null 2>&1 &
  pids+=($!)
done
waitall "a dangling link as the object, runs at once" "${pids[@]}"
cmp -s dangling.o dangling.ref.o || fail "a dangling link as the object, runs at once: not the object"
no_leftovers "a dangling link as the object"

# --- Links into one folder at once: the executable and the map file, and
# the whole chain of tqlink (COD file, listing, HEX file) ---
mkdir link && cd link || exit 1
cp "$TQ_SOURCE"/examples/dalvo/* .
for c in main helper unused; do "$TQCC" -q $c.c || fail "compile $c.c"; done
"$TQ_TESTBIN/coffgen" sfr.desc sfr.o || fail "coffgen sfr.o"
"$TQLIB" /q /c libhelp.lib helper.o unused.o || fail "tqlib /c libhelp.lib"
inputs=(/l . app.lkr main.o sfr.o libhelp.lib)
"$TQ_BIN/tqlink" /q /o ref.cof /m ref.map "${inputs[@]}" || fail "the reference link"
pids=()
for i in $(seq 1 6); do
  "$LINK" /q /o app.cof /m app.map "${inputs[@]}" > /dev/null 2>&1 &
  pids+=($!)
done
waitall "links at once" "${pids[@]}"
cmp -s app.cof ref.cof || fail "links at once: the executable is not whole"
cmp -s app.map <(sed 's/ref\.cof/app.cof/g' ref.map) || fail "links at once: the map file is not whole"
rm -f app.cof app.map
pids=()
for i in 1 2 3; do
  "$TQ_BIN/tqlink" /q /o app.cof "${inputs[@]}" > /dev/null 2>&1 &
  pids+=($!)
done
waitall "tqlink at once" "${pids[@]}"
cmp -s app.cof ref.cof || fail "tqlink at once: the executable is not whole"
cmp -s app.hex ref.hex || fail "tqlink at once: the HEX file is not whole"
cmp -s app.lst <(sed 's/ref\.cof/app.cof/g; s/ref\.lst/app.lst/g' ref.lst) ||
  fail "tqlink at once: the listing is not whole"
[ "$(stat -c %s app.cod)" = "$(stat -c %s ref.cod)" ] || fail "tqlink at once: the COD file is not whole"
no_leftovers "links at once"
cd ..

# --- Updates of one library at once: twelve runs add a member each while
# twelve delete one each; every run succeeds and the library ends with every
# member no run deleted and every member added ---
mkdir lib && cd lib || exit 1
member() {
  printf 'processor 1d0332\nsection .data udata\nsize 1\nsymbol %s section=.data value=0 class=C_EXT\n' "$1" > "$1.desc"
  "$TQ_TESTBIN/coffgen" "$1.desc" "$1.o" || fail "coffgen $1.o"
}
for i in $(seq -w 1 16); do member "old$i"; done
for i in $(seq -w 1 12); do member "new$i"; done
member first
# members <library>: its members' names, one a line, sorted.
members() { "$TQLIB" /t "$1" | sed -n "s/^Member: '\([^']*\)'.*/\1/p" | sort; }
"$TQLIB" /q /c l.lib old*.o || fail "the library"
# Half the /r runs name the library through a symbolic link: they hold and
# replace the file it leads to, so they take turns with the others too.
ln -s l.lib via.lib
pids=()
for i in $(seq -w 1 12); do
  name=l.lib
  [ $((10#$i % 2)) = 1 ] && name=via.lib
  "$TQLIB" /q /r "$name" "new$i.o" > /dev/null 2>&1 &
  pids+=($!)
  "$TQLIB" /q /d l.lib "old$i.o" > /dev/null 2>&1 &
  pids+=($!)
done
waitall "/r and /d at once" "${pids[@]}"
expected=$( (for i in $(seq -w 13 16); do echo "old$i"; done; for i in $(seq -w 1 12); do echo "new$i"; done) | sort)
[ "$(members l.lib)" == "$expected" ] || fail "/r and /d at once lost or kept a member:
$(members l.lib | tr '\n' ' ')"
[ "$(readlink via.lib)" == l.lib ] || fail "/r through a link at once: the link was replaced"
# /c among /r runs: whichever order they took, the member /c made the library
# of is there, and every other member is one a /r added.
pids=()
"$TQLIB" /q /c l.lib first.o > /dev/null 2>&1 &
pids+=($!)
for i in $(seq -w 1 11); do
  "$TQLIB" /q /r l.lib "new$i.o" > /dev/null 2>&1 &
  pids+=($!)
done
waitall "/c among /r at once" "${pids[@]}"
members l.lib | grep -qx first || fail "/c among /r at once: the library lost the member /c made it of"
[ -z "$(members l.lib | grep -vx 'first\|new0[1-9]\|new1[01]')" ] || fail "/c among /r at once: a member of the old library stayed"
[ "$(ls -A | grep -vc '\.o$\|\.desc$\|^l\.lib$\|^via\.lib$')" = 0 ] || fail "tqlib at once: files left: $(ls -A | tr '\n' ' ')"
cd ..
no_leftovers "tqlib at once"
says docs/messages.md "so every run succeeds and the file holds one run's whole output"
says docs/messages.md "so one run never loses another's member"
says docs/command-lines.md "each make their own object, whole, also when they compile one source into one object"

finish
