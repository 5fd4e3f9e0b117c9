#!/usr/bin/env bash
# A library member is checked as an object file is when it is read: tqlib
# refuses a damaged object for a library, and tqlib and _tqlink refuse a
# library that holds a damaged member, naming the member and the library
# ("library(member)").
# Nothing is written or changed.
source "$(dirname "$0")/lib.sh"
tqlib="$TQ_BIN/tqlib"
link="$TQ_BIN/_tqlink"
gen="$TQ_TESTBIN/coffgen"

cat > app.lkr <<'LKR'
CODEPAGE NAME=page START=0 END=0x1FFF
DATABANK NAME=gpr0 START=0x20 END=0x7F
LKR
printf '%s\n' "processor 1D0332" "section .code code" "data 0000" \
  "symbol main section=.code class=C_EXT" "symbol helper class=C_EXT" > main.desc
"$gen" main.desc main.o || fail "fixture main.o"

# helper <dir> <lines separated by ;>: builds <dir>/helper.o, an object of one
# code section with those lines after it.
helper() {
  mkdir -p "$1"
  { printf '%s\n' "processor 1D0332" "section .code code" "data 0000"
    tr ';' '\n' <<< "$2"; } > "$1/helper.desc"
  "$gen" "$1/helper.desc" "$1/helper.o" || fail "fixture $1/helper.o"
}

banner_lib=$'TQLIB 2.60, Librarian\ntq 8-bit toolchain. Provided as is, without warranty.\n'
banner_link=$'TQLINK 2.60, Linker\ntq 8-bit toolchain. Provided as is, without warranty.'

# Each case: the sound object, the same object with one fault of the kind the
# checker finds (both of one size), and the checker's message after the
# object's name.
while IFS='|' read -r what good bad message; do
  helper good "$good"
  helper bad "$bad"
  [ "$(stat -c %s good/helper.o)" == "$(stat -c %s bad/helper.o)" ] || fail "$what: fixtures differ in size"

  # The damaged object is refused for a library, as the linker refuses it.
  run "$tqlib" /c new.lib bad/helper.o
  check_rc 1 "$what: create"
  check_out "${banner_lib}
Error - Coff file 'bad/helper.o'$message
Errors    : 1" "$what: create"
  check_no_file new.lib "$what: create"
  "$tqlib" /q /c dmg.lib good/helper.o || fail "$what: library of the sound member"
  cp dmg.lib lib.orig
  run "$tqlib" /r dmg.lib bad/helper.o
  check_rc 1 "$what: replace"
  cmp -s dmg.lib lib.orig || fail "$what: replace changed the library"

  # The same bytes as a member of a library: every command that reads the
  # library refuses it.
  dd if=bad/helper.o of=dmg.lib bs=1 seek=288 conv=notrunc 2>/dev/null
  cp dmg.lib dmg.orig
  # LIB stands for the library's name as the command gives it; the member
  # is named with it.
  refusal="Error - Coff file 'LIB(helper)'$message
Error - Could not build member 'helper' in library file 'LIB'. 
Error - File 'LIB' is not a valid library file.
Errors    : 3"
  for cmd in /t /d /r /x; do
    members=
    [ "$cmd" == /r ] && members=main.o
    dir=out_${cmd#/}
    mkdir -p "$dir"
    cd "$dir"
    run "$tqlib" "$cmd" ../dmg.lib $members
    cd ..
    check_rc 1 "$what: tqlib $cmd"
    check_out "${banner_lib}
${refusal//LIB/../dmg.lib}" "$what: tqlib $cmd"
    cmp -s dmg.lib dmg.orig || fail "$what: tqlib $cmd changed the library"
    [ -z "$(ls -A "$dir")" ] || fail "$what: tqlib $cmd wrote $(ls -A "$dir")"
  done

  run "$link" /o app.cof app.lkr main.o dmg.lib /l .
  check_rc 1 "$what: _tqlink"
  check_out "${banner_link}
${refusal//LIB/./dmg.lib}" "$what: _tqlink"
  check_no_file app.cof "$what: _tqlink"
  rm -rf good bad dmg.lib lib.orig dmg.orig out_*
done <<'CASES'
section number|symbol helper section=.code class=C_EXT|symbol helper section=5 class=C_EXT| symbol[0] has an invalid n_scnum.
name offset|symbol helper_function section=.code class=C_EXT|symbol helper_function section=.code class=C_EXT;patch 82 u32 900| symbol[0] has an invalid n_offset.
relocation symbol|reloc addr=0 sym=0 type=CALL;symbol helper section=.code class=C_EXT|reloc addr=0 sym=7 type=CALL;symbol helper section=.code class=C_EXT|, section '.code' reloc[0] has an invalid r_symndx.
line source|line file=0 line=1 addr=0;symbol helper section=.code class=C_EXT|line file=7 line=1 addr=0;symbol helper section=.code class=C_EXT|, section '.code' line[0] has an invalid l_srcndx.
aux index|symbol helper section=.code type=0x20 class=C_EXT;aux fcn endndx=0|symbol helper section=.code type=0x20 class=C_EXT;aux fcn endndx=40| symbol[1] has an invalid x_tagndx or x_endndx.
CASES

finish
