#!/usr/bin/env bash
# _tqlink: section placement with its error map file, the initialised-data
# table's reservation, and symbol resolution, on objects built by coffgen.
source "$(dirname "$0")/lib.sh"
link="$TQ_BIN/_tqlink"
gen="$TQ_TESTBIN/coffgen"

obj() {
  local name=$1
  shift
  printf '%s\n' "$@" > "$name.desc"
  run "$gen" "$name.desc" "$name.o"
  check_rc 0 "fixture $name.o"
}

refused() {
  local message=$1
  shift
  run "$link" "$@"
  check_rc 1 "$message"
  check_contains "$out" "Error - $message
Errors    : 1" "$message"
}

# --- A section that cannot fit: the message and the error map ---
cat > small.lkr <<'LKR'
CODEPAGE NAME=page0 START=0 END=0x3F
CODEPAGE NAME=page1 START=0x40 END=0x7F PROTECTED
DATABANK NAME=gpr0 START=0x20 END=0x2F
SHAREBANK NAME=sh START=0x70 END=0x7F
LKR
obj big "processor 1C326" \
  "section .code code" "fill 0x30" \
  "section .vars udata" "size 0x8" \
  "section .table romdata abs paddr=0x50" "data 0102" \
  "section .huge udata" "size 0x20"
refused "section '.huge' can not fit the section. Section '.huge' length=0x00000020" small.lkr big.o /m err.map
check_file err.map "error map after a failed placement"
expected='TQLINK 2.60, Linker
Linker Error Map File - Created Tue May 14 10:30:00 2002

*Warning* - This is only a partial map file due to a link time error.
   Only sections which were allocated prior to the error are shown below.

CODEPAGES:
    Memory      Start        End              Section    Address Size(Bytes)
 ---------  ---------  ---------            ---------  ---------  ---------
     page0     0x0000     0x003f               .cinit     0x0000     0x0002
                                                .code     0x0001     0x0030

     page1     0x0040     0x007f               .table     0x0050     0x0002


SHAREBANKS:
    Memory      Start        End              Section    Address Size(Bytes)
 ---------  ---------  ---------            ---------  ---------  ---------
        sh     0x0070     0x007f                                           


DATABANKS:
    Memory      Start        End              Section    Address Size(Bytes)
 ---------  ---------  ---------            ---------  ---------  ---------
      gpr0     0x0020     0x002f                                           


ACCESSBANKS:'
out=$(cat err.map)
check_out "$expected" "error map contents"
# Without /m no map file is written.
rm -f err.map
run "$link" small.lkr big.o
check_no_file err.map "no map file without /m"

# The map file is put in place once, at the link's end: the full map after a
# complete link, the error map only after a failure from placement on. A pipe
# as the map file takes every byte written under its name.
obj fits "processor 1D0332" "section .code code" "data 0000"
obj needs "processor 1D0332" "section .code code" "data 0000" "symbol nowhere class=C_EXT"
while IFS='|' read -r what status kind inputs; do
  # shellcheck disable=SC2086
  piped=$("$link" /q /m /dev/stdout $inputs)
  rc=$?
  [ "$rc" -eq "$status" ] || fail "map through a pipe, $what: exit status $rc"
  [ "$(grep -c "^Linker $kind - Created" <<< "$piped")" -eq 1 ] || fail "map through a pipe, $what: not one $kind"
  [ "$(grep -c '^Linker ' <<< "$piped")" -eq 1 ] || fail "map through a pipe, $what: more than one map: $piped"
done <<'CASES'
a complete link|0|Map File|small.lkr fits.o
a failed resolution|1|Error Map File|small.lkr needs.o
a failed placement|1|Error Map File|small.lkr big.o
CASES

# --- Placement failures of SECTION and STACK directives ---
obj code "processor 1D0332" "section .code code" "data 0000 0000"
printf 'CODEPAGE NAME=p START=0 END=0xFF\nDATABANK NAME=g START=0 END=0xF\nSECTION NAME=.code ROM=p\nSTACK SIZE=0x20 RAM=g\n' > stack.lkr
refused "section '.stack' has a memory 'g' which can not fit the section. Section '.stack' length=0x00000020. In \
'./stack.lkr:4'." stack.lkr code.o
printf 'CODEPAGE NAME=p START=0 END=0xFF\nDATABANK NAME=g START=0 END=0xF\nSECTION NAME=.cinit RAM=g\n' > cinitram.lkr
refused "section '.cinit' contains initialized rom data and can not have a 'RAM' memory attribute specified in the linker \
command file. In './cinitram.lkr:3'." cinitram.lkr code.o
obj oddabs "processor 1D0332" "section .boot code abs paddr=0x11" "data 0000"
printf 'CODEPAGE NAME=p START=0 END=0xFF\n' > p.lkr
refused "Absolute code section '.boot' must start at a word-aligned address. File './oddabs.o'." p.lkr oddabs.o

# --- The .cinit reservation: 12-byte entries where addresses pass 0xFFFF,
# else 6; doubled where a program word holds one byte of data ---
for case in "1D0332 0x0026" "1C326 0x0014" "1B209 0x0028"; do
  set -- $case
  device=$1 size=$2
  obj "idata_$device" "processor $device" \
    "section .a idata" "data 01" "section .b idata" "data 0203" "section .e idata" \
    "symbol nowhere class=C_EXT"
  printf 'CODEPAGE NAME=page START=0 END=0x7FF\nDATABANK NAME=gpr START=0x20 END=0x7F\n' > data.lkr
  run "$link" data.lkr "idata_$device.o" /m "cinit_$device.map"
  check_rc 1 "$device: unresolved symbol ends the link"
  check_contains "$out" "Error - could not resolve symbol 'nowhere' in file './idata_$device.o'." "$device: message"
  map=$(cat "cinit_$device.map")
  check_contains "$map" ".cinit     0x0000     $size" "$device: .cinit reserves $size bytes"
  check_contains "$map" ".e_i" "$device: an empty idata section still gets its image"
done

# --- Resolution ---
obj def1 "processor 1D0332" "section .c1 code" "data 0000" "symbol f section=.c1 class=C_EXT"
obj def2 "processor 1D0332" "section .c2 code" "data 0000" "symbol f section=.c2 class=C_EXT"
refused "symbol 'f' has multiple definitions. Files './def1.o' and './def2.o'." p.lkr def1.o def2.o
obj cinitdef "processor 1D0332" "section .c1 code" "data 0000" "symbol _cinit section=.c1 class=C_EXT"
refused "symbol '_cinit' has multiple definitions. The linker and file './cinitdef.o'." p.lkr cinitdef.o
obj wantstack "processor 1D0332" "section .c1 code" "data 0000" "symbol _stack class=C_EXT"
refused "could not resolve symbol '_stack' in file './wantstack.o'." p.lkr wantstack.o
obj wantscn "processor 1D0332" "section .c1 code" "data 0000" "symbol .xyz class=C_EXT"
refused "could not resolve section reference 'xyz' in file './wantscn.o'." p.lkr wantscn.o
obj clash "processor 1D0332" "section .cinit romdata" "data 00"
refused "section '.cinit' in file './clash.o' has the name of a section that the linker makes itself." p.lkr clash.o
# A section whose name starts with a zero byte has no name to be known by.
obj noname "processor 1D0332" "section .c code" "data 0000" "patch 36 u8 0"
refused "a section in file './noname.o' has no name." p.lkr noname.o
# Fill sections are the linker's too, once a filled page has a hole for them.
obj fillclash "processor 1D0332" "section .fill_1 code" "data 0000" "section .fill_5 code" "data 0000"
printf 'CODEPAGE NAME=p START=0 END=0xFF FILL=0xFFFF\n' > fillp.lkr
rm -f a.out
refused "section '.fill_1' in file './fillclash.o' has the name of a section that the linker makes itself." \
  fillp.lkr fillclash.o
check_no_file a.out "no executable after a fill-section clash"
printf 'CODEPAGE NAME=p START=0 END=0xFF\n' > nofill.lkr
run "$link" nofill.lkr fillclash.o
check_rc 0 "a section named like a fill section links where no page is filled"

finish
