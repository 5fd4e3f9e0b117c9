#!/usr/bin/env bash
# The librarian, the linker and the converters on damaged files of the
# example project (examples/dalvo): a library holding a member twice, a line
# number outside its section, an aux count past the symbol table (with a map
# file), a section name the string table lacks (in an object and in a library
# member), a blank member name, a compile record's call of a register, a
# relocation of the record, a '.file' of another class, each refused with a
# message naming the file (and the member) and leaving every file
# as it was; then the mutation test (toolmutate) on one seeded mutant of each
# damage kind of its table (objects, library members, the library's headers
# and order, the command file, the linked executable, compile records of
# objects, members and the executable, numbers of command files and command
# lines, long output names): a failed command changes no
# file and leaves none, a successful link writes what tq2cod and tq2hex
# read, a library that tqlib writes lists again, the converters refuse what
# the linker's reader refuses and what the linker never writes, a damaged
# record is refused by every reader naming it, a mistyped number is refused.
# A long run of
# many mutants is the tool's own (tests/tools/toolmutate/README.md).
. "$(dirname "$0")/lib.sh"
TQCC="$TQ_BIN/tqcc"
TQLIB="$TQ_BIN/tqlib"
TQLINK="$TQ_BIN/_tqlink"
export PATH=/usr/bin:/bin

cp "$TQ_SOURCE"/examples/dalvo/* .
for c in main helper unused; do "$TQCC" -q $c.c || fail "compile $c.c"; done
"$TQ_TESTBIN/coffgen" sfr.desc sfr.o || fail "coffgen sfr.o"
"$TQLIB" /q /c libhelp.lib helper.o unused.o || fail "tqlib /c libhelp.lib"

# u16|u32 FILE OFFSET: the little-endian value there.
u16() { od -An -tu2 -j "$2" -N2 "$1" | tr -d ' '; }
u32() { od -An -tu4 -j "$2" -N4 "$1" | tr -d ' '; }
# put FILE OFFSET VALUE BYTES: writes the value's low BYTES bytes there.
put() {
  local bytes="" k
  for ((k = 0; k < $4; k++)); do bytes+=$(printf '\\%03o' $((($3 >> (8 * k)) & 255))); done
  printf "$bytes" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}
# The folder holds exactly the files named (sorted), nothing else.
check_files() {
  local have
  have=$(ls | tr '\n' ' ' | sed 's/ $//')
  [ "$have" == "$1" ] || fail "$2: the folder holds '$have', expected '$1'"
}
# A fresh folder with the project's objects, the library and the command file.
fresh() { rm -rf "$1" && mkdir "$1" && cp app.lkr main.o sfr.o libhelp.lib "$1"/; }
link_args=(/o out.cof /m out.map app.lkr main.o sfr.o libhelp.lib)

# --- a library holding a member twice: a failed command writes nothing -------
helper_size=$(stat -c %s helper.o)
{ head -c 8 libhelp.lib; tail -c +9 libhelp.lib | head -c $((280 + helper_size)); tail -c +9 libhelp.lib; } > twice.lib
cp twice.lib twice.orig
duplicates=""
for s in tag helper store level; do
  duplicates+="Error - Symbol '$s' has multiple external definitions. Library '../twice.lib', members 'helper' and 'helper'.
"
done
duplicates=${duplicates%$'\n'}
mkdir x
for cmd in "/d twice.lib helper.o" "/d twice.lib unused.o" "/r twice.lib unused.o" "/x ../twice.lib helper.o" \
  "/x ../twice.lib"; do
  cd x
  run "$TQLIB" ${cmd/ twice/ ../twice}
  cd ..
  check_rc 1 "tqlib $cmd"
  check_contains "$out" "$duplicates" "tqlib $cmd: the duplicates"
  cd x
  check_files "" "tqlib $cmd: no file written"
  cd ..
  cmp -s twice.lib twice.orig || fail "tqlib $cmd: the library is left as it was"
done

# --- a line number outside its section ----------------------------------------
# The code section of main.o is the one with line numbers; its fourth entry
# gets the address 0x13FA, far outside.
fresh line && cd line
for ((n = 0; n < $(u16 main.o 2); n++)); do
  h=$((36 + 40 * n))
  [ "$(u16 main.o $((h + 34)))" -gt 3 ] && put main.o $(($(u32 main.o $((h + 28))) + 3 * 16 + 6)) 0x13FA 4
done
run "$TQLINK" "${link_args[@]}"
check_rc 1 "a line number outside its section"
check_contains "$out" "Error - Coff file './main.o' has a line number entry for address 0x000013fa outside section '.code_main.o'." \
  "a line number outside its section: the message names the file"
check_files "app.lkr libhelp.lib main.o sfr.o" "a line number outside its section"
run "$TQ_BIN/tqlink" "${link_args[@]}"
check_rc 1 "tqlink: the link refuses the object, no converter runs"
check_files "app.lkr libhelp.lib main.o sfr.o" "tqlink with a line number outside its section"
cd ..

# --- an aux count past the end of the symbol table ------------------------------
# The last symbol of main.o announces 5 aux entries; a symbol of sfr.o
# thirteen from the end announces 16 (a link with a map file once ended
# fatally there, leaving the temporaries of both outputs).
for damage in "main.o 1 5" "sfr.o 13 16"; do
  set -- $damage
  fresh aux && cd aux
  index=$(($(u32 "$1" 12) - $2))
  put "$1" $(($(u32 "$1" 8) + 18 * index + 17)) "$3" 1
  run "$TQLINK" "${link_args[@]}"
  check_rc 1 "$1: an aux count past the table"
  check_contains "$out" "Error - Coff file './$1' symbol[$index] has an invalid n_numaux." \
    "$1: an aux count past the table: the message names the file"
  check_files "app.lkr libhelp.lib main.o sfr.o" "$1: an aux count past the table: no output, no temporary"
  cd ..
done

# --- a section name the string table lacks -----------------------------------------
# The first section header of main.o, and of the library's first member
# (helper, behind the 8-byte signature and its 280-byte header), names its
# section through the string table: an offset the table lacks ends the program
# (status 255) with the message naming the object, or library(member).
fresh names && cd names
put main.o 40 0x7777 4
run "$TQLINK" "${link_args[@]}"
check_rc 255 "a section name the table lacks"
check_contains "$out" "Error - Coff file './main.o': Unable to find section name in string table." \
  "a section name the table lacks: the message names the file"
check_files "app.lkr libhelp.lib main.o sfr.o" "a section name the table lacks"
cp ../main.o main.o
put libhelp.lib $((288 + 40)) 0x7777 4
run "$TQLINK" "${link_args[@]}"
check_rc 255 "a member's section name the table lacks"
check_contains "$out" "Error - Coff file './libhelp.lib(helper)': Unable to find section name in string table." \
  "a member's section name the table lacks: the message names the library and the member"
check_files "app.lkr libhelp.lib main.o sfr.o" "a member's section name the table lacks"
run "$TQLIB" /t libhelp.lib
check_rc 255 "tqlib /t: a member's section name the table lacks"
check_contains "$out" "Error - Coff file 'libhelp.lib(helper)': Unable to find section name in string table." \
  "tqlib /t: the message names the library and the member"
cd ..

# --- a member name that no object file gives ---------------------------------------
# A blank name field (the first member, helper) is a damaged header: the link
# and every librarian command refuse the library naming it and the member.
fresh blank && cd blank
printf '/     ' | dd of=libhelp.lib bs=1 seek=8 conv=notrunc status=none
damage="is damaged: the name of member 1, '', is no valid file name."
run "$TQLINK" "${link_args[@]}"
check_rc 1 "a blank member name: the link"
check_contains "$out" "Error - Library file './libhelp.lib' $damage
Errors    : 1" "a blank member name: the link's message"
check_files "app.lkr libhelp.lib main.o sfr.o" "a blank member name: the link"
run "$TQLIB" /t libhelp.lib
check_rc 1 "a blank member name: tqlib /t"
check_contains "$out" "Error - Library file 'libhelp.lib' $damage
Member: ''" "a blank member name: tqlib /t lists it"
cd ..

# --- what the linker could not read back whole --------------------------------------
# Each refused by the link and by tqlib /c naming the object, before any output
# is written: a '.call' of the compile record naming the register WREG, a
# relocation naming the record's '.tqcc' entry (the record stays out of the
# executable), and a '.file' entry of storage class 102 in an object of many
# symbols, whose aux entry then reads as an index inside the table (the link
# once stopped only at its own output, "Internal Coff output file is corrupt").
# index FILE NAME: the index of the first symbol entry of that inline name.
index() { "$TQ_TESTBIN/coffdump" "$1" | sed -n "s/^Index\[\([0-9]*\)\]= Symbol: _n_name=$2,.*/\1/p" | head -n 1; }
{ echo "void helper(void); int counter; char ready;"; for i in $(seq 1 60); do echo "int g$i;"; done
  echo "int main(void) { helper(); return g1; }"; } > big.c
"$TQCC" -q big.c || fail "compile big.c"
symbols=$(u32 main.o 8)
for damage in call reloc file; do
  fresh record && cd record
  object=main.o
  case $damage in
    call)
      entry=$(index main.o .call) register=$(index main.o WREG)
      put main.o $((symbols + 18 * entry + 8)) "$register" 4
      message="Coff file '%s' has a damaged compile record: entry $entry ('.call') names entry $register ('WREG'), which is no function." ;;
    reloc)
      # The first relocation of the code section, the one section of main.o
      # with relocations.
      for ((n = 0; n < $(u16 main.o 2); n++)); do
        h=$((36 + 40 * n))
        [ "$(u16 main.o $((h + 32)))" -gt 0 ] && put main.o $(($(u32 main.o $((h + 24))) + 4)) "$(index main.o .tqcc)" 4
      done
      message="Coff file '%s', section '.code_main.o' reloc[0] has an invalid r_symndx." ;;
    file)
      object=big.o
      cp ../big.o .
      put big.o $(($(u32 big.o 8) + 16)) 102 1
      message="Coff file '%s' symbol[0] is named '.file' but has storage class 102, not a source file's 103." ;;
  esac
  run "$TQLINK" /o out.cof /m out.map app.lkr $object sfr.o libhelp.lib
  check_rc 1 "$damage: the link"
  # shellcheck disable=SC2059
  check_contains "$out" "Error - $(printf "$message" "./$object")" "$damage: the link names the object"
  [ -e out.cof ] || [ -e out.map ] && fail "$damage: the link wrote an output"
  run "$TQLIB" /c new.lib $object
  check_rc 1 "$damage: tqlib /c"
  # shellcheck disable=SC2059
  check_contains "$out" "Error - $(printf "$message" "$object")" "$damage: tqlib names the object"
  check_no_file new.lib "$damage: tqlib /c"
  cd ..
done

# --- the mutation test -----------------------------------------------------------
mkdir project && cp main.o sfr.o helper.o unused.o libhelp.lib app.lkr main.c helper.c unused.c project/
run "$TQ_TESTBIN/toolmutate" --bin "$TQ_BIN" --project project --seed 91 --count 23 --hang-limit "$TQ_HANG_LIMIT"
check_rc 0 "the mutants of the example project"
check_contains "$out" "toolmutate: 23 mutants of the example project (seed 91)" "the mutants' summary"
check_contains "$out" "0 faulty mutants, 0 faults" "no faulty mutant"
[ "$(grep -c ' 1 mutants .* runs ' <<<"$out")" -eq 23 ] || fail "one mutant of every damage kind: $out"

finish
