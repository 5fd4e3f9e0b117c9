#!/usr/bin/env bash
# _tqlink: complete links for each core family. Objects with calls, gotos,
# branches, bank and page selects, literal address parts and data references
# link into executables whose patched words are checked word by word; then
# stripping, fill sections, the map file and the reading back of the output.
source "$(dirname "$0")/lib.sh"
link="$TQ_BIN/_tqlink"
gen="$TQ_TESTBIN/coffgen"
dump="$TQ_TESTBIN/coffdump"

obj() {
  local name=$1
  shift
  printf '%s\n' "$@" > "$name.desc"
  run "$gen" "$name.desc" "$name.o"
  check_rc 0 "fixture $name.o"
}

# words <executable> <section>: the section's raw data as 16-bit little-endian
# words in hexadecimal, blank-separated.
words() {
  "$dump" "$1" | awk -v want="_s_name=$2" '
    $0 == want { found = 1; next }
    found && /^Raw Data:/ { collect = 1; next }
    collect && $0 == "" { exit }
    collect { gsub(/ /, ""); hex = hex $0 }
    END {
      out = ""
      for (i = 1; i + 3 <= length(hex); i += 4)
        out = out (out == "" ? "" : " ") substr(hex, i + 2, 2) substr(hex, i, 2)
      print out
    }'
}

# header <executable> <section> <field>: one field of a section header.
header() {
  "$dump" "$1" | awk -v want="_s_name=$2" -v field="$3=" '
    $0 == want { found = 1; next }
    found && index($0, field) == 1 { print substr($0, length(field) + 1); exit }'
}

linked() {
  local what=$1
  shift
  run "$link" "$@"
  check_rc 0 "$what: link"
  check_contains "$out" "Errors    : 0" "$what: no errors"
}

# check_words <expected> <executable> <section> <what>
check_words() {
  local got
  got=$(words "$2" "$3")
  [ "$got" == "$1" ] || fail "$4: words of $3
expected: $1
actual:   $got"
}

# ---------------------------------------------------------------- Dalvo ---
# A device that runs from external program memory: its code may lie at any
# address up to the table pointer's reach, here 0x12344.
cat > dalvo.lkr <<'LKR'
CODEPAGE NAME=page START=0 END=0x1FFFF
ACCESSBANK NAME=acc START=0 END=0x5F
DATABANK NAME=gpr1 START=0x100 END=0x1FF
ACCESSBANK NAME=accsfr START=0xF60 END=0xFFF
LKR
obj dmain "processor 1DX10" \
  "section .entry code abs paddr=0" \
  "data 00ec 00f0  00ef 00f0  00d0 00e0  0001 006e 006f  000e 000e 000e  00ee 00f0  00c0 00f0  1200" \
  "reloc addr=0 sym=helper type=CALL" "reloc addr=2 sym=helper type=CALL2" \
  "reloc addr=4 sym=helper type=GOTO" "reloc addr=6 sym=helper type=CALL2" \
  "reloc addr=8 sym=loop type=BRA" "reloc addr=10 sym=done type=CONDBRA" \
  "reloc addr=12 sym=counter type=MOVLB" \
  "reloc addr=14 sym=counter type=F" "reloc addr=14 sym=counter type=ACCESS" \
  "reloc addr=16 sym=flag type=F" "reloc addr=16 sym=flag type=ACCESS" \
  "reloc addr=18 sym=table type=LOW" "reloc addr=20 sym=table type=HIGH" "reloc addr=22 sym=table type=UPPER" \
  "reloc addr=24 sym=counter type=LFSR1" "reloc addr=26 sym=counter type=LFSR2" \
  "reloc addr=28 sym=counter type=FF1" "reloc addr=30 sym=flag type=FF2" \
  "symbol loop value=0 section=.entry class=C_LABEL" \
  "symbol done value=0x20 section=.entry class=C_LABEL" \
  "symbol helper class=C_EXT" "symbol counter class=C_EXT" "symbol flag class=C_EXT" "symbol table class=C_EXT"
obj dlib "processor 1DX10" \
  "section .lib code abs paddr=0x200" "data 1200" \
  "section vars udata abs paddr=0x150" "size 4" \
  "section fast udata access abs paddr=0x10" "size 1" \
  "section .rom romdata abs paddr=0x12344" "data aabb" \
  "symbol helper value=0x200 section=.lib class=C_EXT type=0x20" \
  "symbol counter value=0x150 section=vars class=C_EXT" \
  "symbol flag value=0x10 section=fast class=C_EXT" \
  "symbol table value=0x12344 section=.rom class=C_EXT"
linked "Dalvo" dalvo.lkr dmain.o dlib.o /o dalvo.cof
check_words "ec00 f001 ef00 f001 d7fb e00a 0101 6f50 6e10 0e44 0e23 0e01 ee01 f050 c150 f010 0012" \
  dalvo.cof .entry "Dalvo"
obj dodd "processor 1DX10" "section .c code" "data 00ec 00f0" \
  "reloc addr=0 sym=odd type=CALL" \
  "section .r romdata abs paddr=0x301" "data 00" "symbol odd value=0x301 section=.r class=C_EXT"
run "$link" dalvo.lkr dodd.o /o odd.cof
check_rc 1 "Dalvo call to an odd address"
check_contains "$out" "Error - file './dodd.o', section '.c', Symbol 'odd' is not word-aligned.
It cannot be used as the target of a call or goto instruction." "Dalvo call to an odd address: message"
check_no_file odd.cof "no executable after a failed link"

# Branches in the second input's part of a shared section count from that
# part's own load start; section sizes and ends read the referenced section
# (of data memory: the compiler refers to sections to save them).
# The first part is 8 bytes, so the BRA sits 8 bytes into .code.
obj dpart1 "processor 1DX10" \
  "section .code code" "data 0000 0000 0000 0000" \
  "section tbl udata abs paddr=0x180" "size 7" \
  "symbol first value=0 section=.code type=0x20 class=C_EXT"
obj dpart2 "processor 1DX10" \
  "section .code code" "data 00d0 00e0 000e 000e 000e 000e 000e 000e 00ee 00f0" \
  "reloc addr=0 sym=first type=BRA" "reloc addr=2 sym=first type=CONDBRA" \
  "reloc addr=4 sym=.tbl type=SCNSZ_LOW" "reloc addr=6 sym=.tbl type=SCNSZ_HIGH offset=0x100" \
  "reloc addr=8 sym=.tbl type=SCNEND_LOW" "reloc addr=10 sym=.tbl type=SCNEND_HIGH" \
  "reloc addr=12 sym=.tbl type=SCNEND_UPPER offset=-4096" "reloc addr=14 sym=.tbl type=SCNSZ_UPPER" \
  "reloc addr=16 sym=.tbl type=SCNEND_LFSR1" "reloc addr=18 sym=.tbl type=SCNEND_LFSR2" \
  "symbol first class=C_EXT" "symbol .tbl class=C_EXT"
linked "Dalvo parts" dalvo.lkr dpart1.o dpart2.o /o parts.cof
check_words "0000 0000 0000 0000 d7fb e0fa 0e07 0e01 0e86 0e01 0eff 0e00 ee01 f086" parts.cof .code \
  "Dalvo branches from the second part, section sizes and ends"
# A section of program memory is no section to save.
obj dromref "processor 1DX10" \
  "section .code code" "data 000e" "section tbl romdata abs paddr=0x1000" "data 1122" \
  "reloc addr=0 sym=.tbl type=SCNSZ_LOW" "symbol .tbl class=C_EXT"
run "$link" dalvo.lkr dromref.o /o romref.cof
check_rc 1 "a section reference to a romdata section"
check_contains "$out" "Error - section reference 'tbl' in file './dromref.o' names a romdata section: an interrupt routine's save= list saves data sections only." \
  "a section reference to a romdata section: message"
check_no_file romref.cof "no executable after a refused section reference"

# ---------------------------------------------------------------- Corra ---
cat > corra.lkr <<'LKR'
CODEPAGE NAME=page START=0 END=0xFFF
DATABANK NAME=bank0 START=0x00 END=0x1F
DATABANK NAME=gpr1 START=0x100 END=0x1FF
DATABANK NAME=sfr3 START=0x300 END=0x31F
LKR
obj cmain "processor 1C326" \
  "section .entry code abs paddr=0" \
  "data 00e0 00c0 0000 0000 0000 0000 0001 00b0 00b0 00ba 00b8 0060 0000" \
  "reloc addr=0 sym=helper type=CALL" "reloc addr=2 sym=helper type=GOTO" \
  "reloc addr=4 sym=counter type=BANKSEL" "reloc addr=6 sym=sfr type=BANKSEL" \
  "reloc addr=8 sym=helper type=PAGESEL" "reloc addr=12 sym=counter type=F" \
  "reloc addr=14 sym=helper type=HIGH" "reloc addr=16 sym=helper type=LOW" \
  "reloc addr=18 sym=counter type=MOVLR" "reloc addr=20 sym=sfr type=MOVLB" \
  "reloc addr=22 sym=preg type=P" "reloc addr=24 sym=helper type=ALL" \
  "symbol helper class=C_EXT" "symbol counter class=C_EXT" "symbol sfr class=C_EXT" "symbol preg class=C_EXT"
obj clib "processor 1C326" \
  "section .lib code abs paddr=0xABC" "data 0200" \
  "section vars udata abs paddr=0x125" "size 2" \
  "section io udata abs paddr=0x305" "size 1" \
  "section regs udata abs paddr=0x0A" "size 1" \
  "symbol helper value=0xABC section=.lib class=C_EXT type=0x20" \
  "symbol counter value=0x125 section=vars class=C_EXT" \
  "symbol sfr value=0x305 section=io class=C_EXT" \
  "symbol preg value=0x0A section=regs class=C_EXT"
linked "Corra" corra.lkr cmain.o clib.o /o corra.cof
check_words "eabc cabc ba10 b803 b00a 0103 0125 b00a b0bc ba10 b803 6a00 0abc" corra.cof .entry "Corra"

# ---------------------------------------------------------------- Avrel ---
cat > avrel.lkr <<'LKR'
CODEPAGE NAME=page0 START=0 END=0x1FF
CODEPAGE NAME=page1 START=0x200 END=0x3FF
CODEPAGE NAME=page2 START=0x400 END=0x5FF
CODEPAGE NAME=page3 START=0x600 END=0x7FF
DATABANK NAME=bank0 START=0x00 END=0x1F
DATABANK NAME=bank2 START=0x40 END=0x5F
LKR
obj amain "processor 1A240" \
  "section .entry code abs paddr=0" \
  "data 0009 000a 0000 0000 0000 0000 2000 000c 000c 0000" \
  "reloc addr=0 sym=helper type=CALL" "reloc addr=2 sym=far type=GOTO" \
  "reloc addr=4 sym=helper type=PAGESEL" "reloc addr=8 sym=counter type=BANKSEL" \
  "reloc addr=12 sym=counter type=F" "reloc addr=14 sym=far type=LOW" "reloc addr=16 sym=far type=HIGH" \
  "reloc addr=18 sym=port type=TRIS" \
  "symbol helper class=C_EXT" "symbol far class=C_EXT" "symbol counter class=C_EXT" "symbol port class=C_EXT"
obj alib "processor 1A240" \
  "section .lib code abs paddr=0x2F0" "data 0008" \
  "section .far code abs paddr=0x3C0" "data 0008" \
  "section vars udata abs paddr=0x45" "size 1" \
  "section ports udata abs paddr=0x06" "size 1" \
  "symbol helper value=0x2F0 section=.lib class=C_EXT type=0x20" \
  "symbol far value=0x3C0 section=.far class=C_EXT type=0x20" \
  "symbol counter value=0x45 section=vars class=C_EXT" \
  "symbol port value=0x06 section=ports class=C_EXT"
linked "Avrel" avrel.lkr amain.o alib.o /o avrel.cof
check_words "09f0 0bc0 05a3 04c3 04a4 05c4 0025 0cc0 0c03 0006" avrel.cof .entry "Avrel"
obj aupper "processor 1A240" "section .c code abs paddr=0" "data 0009" \
  "reloc addr=0 sym=far type=CALL" "symbol far class=C_EXT"
run "$link" avrel.lkr aupper.o alib.o /o upper.cof
check_rc 1 "Avrel call into the upper half of a page"
check_contains "$out" "Error - file './aupper.o', section '.c', performs a call to 
 symbol 'far' which is not in the lower half of a page." "Avrel upper-half call: message"
# The lower-half rule at its edge, the addend counted: target, addend, status.
for row in "0x2FF 0 0" "0x300 0 1" "0x2FE 1 0" "0x2FF 1 1" "0x300 -1 0"; do
  set -- $row
  obj aedge "processor 1A240" "section .c code abs paddr=0" "data 0009" \
    "reloc addr=0 sym=far type=CALL offset=$2" \
    "section .far code abs paddr=0x2F0" "fill 0x40" "symbol far value=$1 section=.far class=C_EXT"
  rm -f edge.cof
  run "$link" avrel.lkr aedge.o /o edge.cof
  check_rc "$3" "Avrel call to $1 with addend $2"
  if [ "$3" == 0 ]; then
    check_words "09ff" edge.cof .c "Avrel call to $1 with addend $2"
  else
    check_contains "$out" "performs a call to " "Avrel call to $1 with addend $2: message"
  fi
done

# ----------------------------------------------------------------- Bexa ---
cat > bexa.lkr <<'LKR'
CODEPAGE NAME=page0 START=0 END=0x7FF
CODEPAGE NAME=page1 START=0x800 END=0xFFF
DATABANK NAME=gpr0 START=0x20 END=0x7F
DATABANK NAME=gpr3 START=0x1A0 END=0x1EF
LKR
obj bmain "processor 1B209" \
  "section .entry code abs paddr=0" \
  "data 0020 0028 0000 0000 0000 0000 0000 0000 8000 0030 0030" \
  "reloc addr=0 sym=helper type=CALL" "reloc addr=2 sym=helper type=GOTO" \
  "reloc addr=4 sym=helper type=PAGESEL" "reloc addr=8 sym=helper type=PAGESEL_BITS" \
  "reloc addr=10 sym=counter type=BANKSEL" "reloc addr=14 sym=counter type=IBANKSEL" \
  "reloc addr=16 sym=counter type=F" "reloc addr=18 sym=helper type=HIGH" "reloc addr=20 sym=helper type=LOW" \
  "section init idata" "data 1122" \
  "symbol helper class=C_EXT" "symbol counter class=C_EXT"
obj blib "processor 1B209" \
  "section .lib code abs paddr=0x8F0" "data 0800" \
  "section vars udata abs paddr=0x1A0" "size 2" \
  "symbol helper value=0x8F0 section=.lib class=C_EXT type=0x20" \
  "symbol counter value=0x1A0 section=vars class=C_EXT"
linked "Bexa" bexa.lkr bmain.o blib.o /o bexa.cof /m bexa.map
check_words "20f0 28f0 3008 008a 158a 1683 1703 1783 00a0 3008 30f0" bexa.cof .entry "Bexa"
check_words "3411 3422" bexa.cof init_i "Bexa image of initialised data: RETLW words"
check_words "2211" bexa.cof init "Bexa initialised data"
# .cinit: one entry of 6 bytes, each byte as a RETLW word.
[ "$(header bexa.cof .cinit s_size)" == "0x00000010" ] || fail "Bexa .cinit size: $(header bexa.cof .cinit s_size)"

# --- The map file of a complete link ---
check_file bexa.map "map file"
map=$(cat bexa.map)
check_contains "$map" "TQLINK 2.60, Linker
Linker Map File - Created Tue May 14 10:30:00 2002

                                 Section Info
                  Section       Type    Address   Location Size(Bytes)
                ---------  ---------  ---------  ---------  ---------
                   .entry       code   0x000000    program   0x000016" "map: header and first section row"
check_contains "$map" "                     vars      udata   0x0001a0       data   0x000002" "map: data section row"
check_contains "$map" "                              Program Memory Usage " "map: usage title"
check_contains "$map" "                            0x000000    0x00000a      " "map: first used range"
check_contains "$map" "                   helper   0x0008f0    program     extern                          " "map: symbol row"
check_contains "$map" "                  counter   0x0001a0       data     extern                          " "map: data symbol row"
case "$map" in *"Linker Error Map File"*) fail "the map file replaces the error map" ;; esac

# --- The executable reads back, stripped or not ---
run "$dump" bexa.cof
check_rc 0 "Bexa executable reads back"
check_contains "$out" "f_flags=0x0002" "Bexa: executable flags"
check_contains "$out" "proc_type=0x00008707" "Bexa: processor identifier"
check_contains "$out" "rom_width_bits=14" "Bexa: program width"
linked "stripped" bexa.lkr bmain.o blib.o /o stripped.cof /s
run "$dump" stripped.cof
check_rc 0 "stripped executable reads back"
check_contains "$out" "f_flags=0x0086" "stripped flags"
check_contains "$out" "f_nsyms=0" "stripped: no symbols"

# --- Output names ---
linked "default output name" bexa.lkr bmain.o blib.o
check_file a.out "a.out without /o"
mkdir -p outdir
linked "/o with a path" bexa.lkr bmain.o blib.o /o outdir/x.cof
check_file outdir/x.cof "/o with a path"

# --- Fill sections ---
# The filled pages are protected, so that .cinit goes to the other page.
cat > fill.lkr <<'LKR'
CODEPAGE NAME=page START=0 END=0x7FF FILL=0x3FFF PROTECTED
CODEPAGE NAME=other START=0x800 END=0xFFF
DATABANK NAME=gpr0 START=0x20 END=0x7F
LKR
obj fcode "processor 1B209" "section .code code abs paddr=0" "fill 0x1FC" "section .tail romdata abs paddr=0xFE" "fill 4"
linked "fill" fill.lkr fcode.o /o fill.cof /v
case "$out" in *"Warning - "*) fail "fill: a pattern that divides the hole gives no warning: $out" ;; esac
[ "$(header fill.cof .fill_1 s_paddr)" == "0x00000100" ] || fail "fill: .fill_1 start"
[ "$(header fill.cof .fill_1 s_size)" == "0x00000e00" ] || fail "fill: .fill_1 size $(header fill.cof .fill_1 s_size)"
[ "$(header fill.cof .fill_1 s_flags)" == "0x00000020" ] || fail "fill: .fill_1 is code"
fillwords=$(words fill.cof .fill_1)
[ "$(echo "$fillwords" | tr ' ' '\n' | sort -u)" == "3fff" ] || fail "fill: every word is 0x3FFF"
[ "$(echo "$fillwords" | wc -w)" -eq 1792 ] || fail "fill: 0x700 words"

cat > dfill.lkr <<'LKR'
CODEPAGE NAME=page START=0 END=0x10 FILL=0x1234 PROTECTED
CODEPAGE NAME=other START=0x100 END=0x1FF
DATABANK NAME=gpr0 START=0x20 END=0x7F
LKR
obj dfcode "processor 1D0332" "section .code code abs paddr=0" "data 1200 1200 1200 1200 1200 1200" "section .r romdata abs paddr=0xC" "data 00"
linked "Dalvo fill" dfill.lkr dfcode.o /o dfill.cof /v
check_contains "$out" "Warning - Fill pattern for memory 'page' doesn't divide evenly into
          unused program locations.  Last value was truncated." "Dalvo fill: warning in verbose mode"
[ "$(header dfill.cof .fill_1 s_paddr)" == "0x0000000d" ] || fail "Dalvo fill: hole after .r"
# The hole 0xd-0x10 starts inside the word at 0xc: bytes 12 | 34 12 | 34.
[ "$(words dfill.cof .fill_1)" == "3412 3412" ] || fail "Dalvo fill: bytes $(words dfill.cof .fill_1)"

finish
