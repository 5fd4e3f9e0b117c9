#!/usr/bin/env bash
# _tqlink: input files, the processor check, the section table and the
# memory attributes of SECTION directives, on objects built by coffgen.
source "$(dirname "$0")/lib.sh"
link="$TQ_BIN/_tqlink"
gen="$TQ_TESTBIN/coffgen"

# obj <name> <description lines...>: builds name.o from the lines.
obj() {
  local name=$1
  shift
  printf '%s\n' "$@" > "$name.desc"
  run "$gen" "$name.desc" "$name.o"
  check_rc 0 "fixture $name.o"
}

# refused <message> args...: the link ends with that one error, status 1.
refused() {
  local message=$1
  shift
  run "$link" "$@"
  check_rc 1 "$message"
  check_contains "$out" "Error - $message
Errors    : 1" "$message"
}

cat > app.lkr <<'LKR'
CODEPAGE NAME=page START=0 END=0x1FFF
DATABANK NAME=gpr0 START=0x20 END=0x7F
DATABANK NAME=gpr1 START=0xA0 END=0xEF
LKR

# --- Processors ---
obj d1 "processor 1D0332" "section .code code" "data 0000"
obj d2 "processor 1D0316" "section .code2 code" "data 0000"
obj g_dalvo "processor 1D0316" "flags F_GENERIC" "section .gen code" "data 0000"
obj g_bexa "processor 1B209" "flags F_GENERIC" "section .gen code" "data 0000"
obj unknown "processor 0x7a35" "section .code code" "data 0000"

# The refusal names the input, its processor and the link's.
refused "processor types do not agree across all input files. File './d2.o' is for processor 1D0316, the link (from './d1.o') for processor 1D0332." \
  app.lkr d1.o d2.o
refused "processor types do not agree across all input files. File './g_bexa.o' is for any processor of the Bexa core family, the link (from './d1.o') for processor 1D0332." \
  app.lkr d1.o g_bexa.o
refused "processor types do not agree across all input files. File './d1.o' is for processor 1D0332, the link (from './d2.o') for processor 1D0316." \
  app.lkr g_dalvo.o d2.o d1.o
refused "Unsupported processor type in file './unknown.o'" app.lkr unknown.o d1.o
refused "Unsupported processor type in file './unknown.o'" app.lkr d1.o unknown.o
run "$link" app.lkr g_dalvo.o d1.o
case "$out" in *"processor"*) fail "generic of the link's family is accepted: $out" ;; esac

# --- Finding and reading inputs ---
refused "no input object files specified." app.lkr
refused "could not find file 'nothere.o'." app.lkr d1.o nothere.o
echo "not an object" > broken.o
run "$link" app.lkr broken.o
check_rc 1 "unreadable object"
check_contains "$out" "Error - Coff file './broken.o' " "unreadable object: the reader's message"
check_contains "$out" "Errors    : 1" "unreadable object: one error only"
mkdir -p objs
cp d1.o objs/found.o
run "$link" app.lkr found.o /l objs
case "$out" in *"could not find"*) fail "object found along /l: $out" ;; esac

# --- Section table ---
obj ov_a "processor 1D0332" "section .ov code overlay" "data 0000"
obj rel_b "processor 1D0332" "section .ov code" "data 0000"
refused "section overlay types for '.ov' do not match across input files. Files './ov_a.o' and './rel_b.o'." \
  app.lkr ov_a.o rel_b.o
obj absov_a "processor 1D0332" "section .ao code overlay abs paddr=0x100" "data 0000"
obj absov_b "processor 1D0332" "section .ao code overlay abs paddr=0x102" "data 0000"
obj relov_c "processor 1D0332" "section .ao code overlay" "data 0000"
refused "starting addresses for absolute overlay section '.ao' do not match across all input files. Files \
'./absov_a.o' and './absov_b.o'." app.lkr absov_a.o absov_b.o
refused "section absolute types for '.ao' do not match across input files. Files './absov_a.o' and './relov_c.o'." \
  app.lkr absov_a.o relov_c.o
obj type_a "processor 1D0332" "section .t code" "data 0000"
obj type_b "processor 1D0332" "section .t romdata" "data 0000"
refused "section types for '.t' do not match across input files. Files './type_a.o' and './type_b.o'." \
  app.lkr type_a.o type_b.o
obj sh_a "processor 1D0332" "section .u udata shared" "size 2"
obj sh_b "processor 1D0332" "section .u udata" "size 2"
refused "section share types for '.u' do not match across input files. Files './sh_a.o' and './sh_b.o'." \
  app.lkr sh_a.o sh_b.o
obj acc_a "processor 1D0332" "section .u udata access" "size 2"
refused "section access types for '.u' do not match across input files. Files './sh_b.o' and './acc_a.o'." \
  app.lkr sh_b.o acc_a.o
obj abs_a "processor 1D0332" "section .x code abs paddr=0x100" "data 0000"
cp abs_a.o abs_b.o
refused "section '.x' type is non-overlay and absolute but occurs in more than one input file. Files './abs_a.o' \
and './abs_b.o'." app.lkr abs_a.o abs_b.o
obj untyped "processor 1D0332" "section .what" "data 0000"
refused "unknown section type for '.what' in file './untyped.o'." app.lkr untyped.o

# --- Memory attributes of SECTION directives ---
obj kinds "processor 1D0332" \
  "section .code code" "data 0000" \
  "section .idata_x idata" "data 01" \
  "section .udata udata" "size 4" \
  "section .rom romdata" "data 02"
attr() {
  printf 'CODEPAGE NAME=page START=0 END=0x1FFF\nDATABANK NAME=gpr START=0x20 END=0x7F\n%s\n' "$1" > attr.lkr
}
attr "SECTION NAME=.code RAM=gpr"
refused "section '.code' contains code and can not have a 'RAM' memory attribute specified in the linker command file. In \
'./attr.lkr:3'." attr.lkr kinds.o
attr "SECTION NAME=.idata_x RAM=gpr ROM=page"
refused "section '.idata_x' contains initialized data and can not have a 'ROM' memory attribute specified in the linker command file. In \
'./attr.lkr:3'." attr.lkr kinds.o
attr "SECTION NAME=.udata ROM=page"
refused "section '.udata' contains uninitialized data and can not have a 'ROM' memory attribute specified in the linker command file. In \
'./attr.lkr:3'." attr.lkr kinds.o
attr "SECTION NAME=.rom RAM=gpr"
refused "section '.rom' contains initialized rom data and can not have a 'RAM' memory attribute specified in the linker command file. In \
'./attr.lkr:3'." attr.lkr kinds.o
attr "SECTION NAME=.absent RAM=gpr ROM=page"
run "$link" attr.lkr kinds.o
case "$out" in *"memory attribute"*) fail "a section no input has is not checked: $out" ;; esac

# --- Libraries: members come in only for undefined symbols ---
# An unknown section type names the input it comes from, so the message shows
# which member of which library was imported.
tqlib="$TQ_BIN/tqlib"
obj wants "processor 1D0332" "section .code code" "data 0000" "symbol helper class=C_EXT"
obj unused "processor 1D0332" "section .bad1" "data 00" "symbol other section=.bad1 class=C_EXT"
obj helper "processor 1D0332" "section .bad2" "data 00" "symbol helper section=.bad2 class=C_EXT"
mkdir -p libdir
run "$tqlib" /c libdir/rt.lib unused.o helper.o
check_rc 0 "tqlib builds rt.lib"
refused "could not find file 'rt.lib'." app.lkr wants.o rt.lib
refused "unknown section type for '.bad2' in file 'libdir/rt.lib(helper)'." app.lkr wants.o rt.lib /l libdir
printf 'LIBPATH libdir\nFILES rt.lib\n' > libs.lkr
refused "unknown section type for '.bad2' in file 'libdir/rt.lib(helper)'." app.lkr libs.lkr wants.o
# A clash of an object with a library member names both, the member as
# library(member).
obj absx "processor 1D0332" "section .x code abs paddr=0x100" "data 0000" "symbol helper class=C_EXT"
obj absm "processor 1D0332" "section .x code abs paddr=0x100" "data 0000" "symbol helper section=.x class=C_EXT"
run "$tqlib" /c libdir/clash.lib absm.o
check_rc 0 "tqlib builds clash.lib"
refused "section '.x' type is non-overlay and absolute but occurs in more than one input file. Files './absx.o' \
and 'libdir/clash.lib(absm)'." app.lkr absx.o clash.lib /l libdir
# A library that is not one fails with the reader's message only.
echo "garbage" > bad.lib
run "$link" app.lkr wants.o ./bad.lib
check_rc 1 "damaged library"
check_contains "$out" "Error - File './bad.lib' is not a valid library file.
Errors    : 1" "damaged library: the reader's message"


# --- Output names that name inputs ---
# The executable and the map file replace what they name: naming an input, or
# both one file, would destroy a file the link reads or leave a map in place
# of the executable. Each is refused before anything is written.
cp d1.o keep.o
cp keep.o keep.orig
refused "Coff file 'keep.o' would replace object file './keep.o', which it is made from." app.lkr keep.o /o keep.o
refused "Map file 'keep.o' would replace object file './keep.o', which it is made from." app.lkr keep.o /m keep.o
refused "Map file 'app.lkr' would replace linker command file './app.lkr', which it is made from." app.lkr keep.o /m app.lkr
refused "Coff file 'libdir/rt.lib' would replace library file 'libdir/rt.lib', which it is made from." app.lkr wants.o rt.lib /l libdir /o libdir/rt.lib
# Two names of one file, however spelt, before either exists.
for map in x.cof ./x.cof "$PWD/x.cof" /proc/self/cwd/x.cof; do
  refused "Coff file 'x.cof' and map file '$map' name the same file." app.lkr keep.o /m "$map" /o x.cof
done
check_no_file x.cof "no executable after two names of one file"
# An included command file is an input too.
printf 'INCLUDE app.lkr\n' > top.lkr
refused "Map file 'app.lkr' would replace linker command file './app.lkr', which it is made from." top.lkr keep.o /m app.lkr
cmp -s keep.o keep.orig || fail "a refused output name changed the input object"
check_no_file x.cof "no executable after a refused map name"
grep -q '^CODEPAGE' app.lkr || fail "the command file was replaced"
run "$link" app.lkr keep.o /m keep.map /o keep.cof
check_rc 0 "distinct output names link"
check_file keep.map "map file"

# --- Outputs that cannot be written ---
# One error, and no new executable: an earlier one stays as it was. A name
# no file can be written under is refused before the link does its work, so
# the map file stays as it was too; one that fails while being written
# leaves the placement's partial map.
mkdir -p adir
cases="/o y.cof /m nodir/y.map|Could not open map file 'nodir/y.map' for writing. Folder 'nodir' does not exist.|kept
/o y.cof /m adir|Could not open map file 'adir' for writing. It is a folder.|kept
/m y.map /o nodir/y.cof|Could not open Coff file 'nodir/y.cof' for writing. Folder 'nodir' does not exist.|kept
/m y.map /o adir|Could not open Coff file 'adir' for writing. It is a folder.|kept
/m y.map /o keep.o/y.cof|Could not open Coff file 'keep.o/y.cof' for writing. 'keep.o' is not a folder.|kept"
if [ -w /dev/full ]; then
  cases+="
/o y.cof /m /dev/full|Could not write map file '/dev/full'.|kept
/m y.map /o /dev/full|Coff file '/dev/full' could not|partial"
fi
while IFS='|' read -r outputs message map; do
  echo "earlier executable" > y.cof
  echo "earlier map" > y.map
  run "$link" app.lkr keep.o $outputs
  check_rc 1 "$outputs"
  check_contains "$out" "Error - $message" "$outputs"
  check_contains "$out" "Errors    : 1" "$outputs: one error"
  [ "$(cat y.cof)" == "earlier executable" ] || fail "$outputs: the earlier executable changed"
  case $map in
    kept) [ "$(cat y.map)" == "earlier map" ] || fail "$outputs: the earlier map file changed" ;;
    partial) grep -q "Linker Error Map File" y.map || fail "$outputs: no partial map: $(cat y.map)" ;;
  esac
  [ -z "$(find . -name '*.tmp*')" ] || fail "$outputs: left $(find . -name '*.tmp*')"
done <<< "$cases"

finish
