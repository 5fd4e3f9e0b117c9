#!/usr/bin/env bash
# tq2hex and tq2cod on executables the linker never writes: an unknown
# processor or program-memory width, a section without a type, sections on
# one another, code at an odd address of a byte-addressed core, a damaged
# compile record appended, a damaged string table or file header. Both
# converters refuse each alike, naming the file and the section or the
# entry, with exit status 1 and no output; what the linker does write (romdata
# at odd addresses, sections side by side, an empty code section anywhere, a
# fill pattern from an odd address) converts.
source "$(dirname "$0")/lib.sh"
gen="$TQ_TESTBIN/coffgen"
hex="$TQ_BIN/tq2hex"
cod="$TQ_BIN/tq2cod"

# A Dalvo executable (one byte per program location): two code sections, a
# variable; symbols 0 'main', 1 'cnt', 2 the register 'WREG'.
base() {
  cat <<'DESC'
processor 1D0332
flags F_EXEC
section .code code paddr=0
data 12001200
section .startup code paddr=0x10
data 1200
section .udata udata paddr=0x80
size 2
symbol main section=.code type=0x20 class=C_EXT
symbol cnt section=.udata type=4 class=C_EXT
symbol WREG type=12 class=C_EXT
DESC
}

# convert <file> <status> <what>: both converters on the file; the messages
# of a refusal are in $hex_out and $cod_out.
convert() {
  run "$hex" "$1"
  check_rc "$2" "tq2hex: $3"
  hex_out=$out
  run "$cod" "$1"
  check_rc "$2" "tq2cod: $3"
  cod_out=$out
  if [ "$2" -ne 0 ]; then
    check_no_file "${1%.cof}.hex" "tq2hex: $3: no output"
    check_no_file "${1%.cof}.cod" "tq2cod: $3: no output"
    check_no_file "${1%.cof}.lst" "tq2cod: $3: no listing"
  fi
  rm -f "${1%.cof}".{hex,cod,lst}
}

# refused <file> <message> <what>: both refuse it with the message alone.
refused() {
  convert "$1" 1 "$3"
  for got in "$hex_out" "$cod_out"; do
    check_contains "$got" "Error - $2
Errors    : 1" "$3"
  done
}

# Each case: the base changed by a sed script, lines appended (\n between
# them), the message.
while IFS='|' read -r what edit extra message; do
  { base | sed "$edit"; [ -z "$extra" ] || printf '%b\n' "$extra"; } > x.desc
  run "$gen" x.desc x.cof
  check_rc 0 "$what: coffgen"
  refused x.cof "$message" "$what"
done <<'CASES'
an unknown processor|s/^processor.*/processor 0x1234\nopthdr rom=8 ram=8/||Coff file 'x.cof' names an unknown processor (identifier 0x1234).
no program-memory width|s/^processor.*/&\nopthdr rom=0/||Coff file 'x.cof' does not give a program memory width.
another program-memory width|s/^processor.*/&\nopthdr rom=16/||Coff file 'x.cof' gives a program memory width of 16 bits, where processor 1D0332 has 8.
a section without a type|s/section .startup code/section .startup/||Coff file 'x.cof', section '.startup' has no type: its flags 0x00000000 name none of code, idata, udata and romdata.
sections on one another|s/paddr=0x10/paddr=0x2/||Coff file 'x.cof', section '.startup' at 0x00000002 to 0x00000003 overlaps section '.code' at 0x00000000 to 0x00000003.
romdata on code|s/section .startup code/section .startup romdata/;s/paddr=0x10/paddr=0x3/||Coff file 'x.cof', section '.startup' at 0x00000003 to 0x00000004 overlaps section '.code' at 0x00000000 to 0x00000003.
code at an odd address|s/paddr=0x10/paddr=0x11/||Coff file 'x.cof', code section '.startup' starts at 0x00000011, which is not word-aligned: the instructions of processor 1D0332 start at even addresses.
a record's unknown option bits||symbol .tqcc section=debug value=0x10|Coff file 'x.cof' has a damaged compile record: entry 3 ('.tqcc') sets option bits 0x00000010 that these tools do not know.
a record's index past the table||symbol .tqcc section=debug\nsymbol .isr section=debug value=0xffffffff type=1|Coff file 'x.cof' has a damaged compile record: entry 4 ('.isr') names entry 4294967295, past the symbol table's 5 entries.
a record's priority 7||symbol .tqcc section=debug\nsymbol .isr section=debug value=0 type=7|Coff file 'x.cof' has a damaged compile record: entry 4 ('.isr') gives priority 7, neither 1 (high) nor 2 (low).
a routine without options||symbol .isr section=debug value=0 type=1|Coff file 'x.cof' has a damaged compile record: entry 3 ('.isr') stands before the record's '.tqcc' entry, or in an object without one.
a call of a register||symbol .tqcc section=debug\nsymbol .fn section=debug value=0\nsymbol .call section=debug value=2|Coff file 'x.cof' has a damaged compile record: entry 5 ('.call') names entry 2 ('WREG'), which is no function.
a file header without the optional header||patch 16 u16 0|Coff file 'x.cof' missing optional file header.
CASES

# u32 FILE OFFSET: the little-endian value there.
u32() { od -An -tu4 -j "$2" -N4 "$1" | tr -d ' '; }
# A section name in the string table, which the table then lacks: a string
# table of length 0, or one whose last string lost its closing zero.
base | sed 's/section .startup code/section .startup_code code/' > long.desc
run "$gen" long.desc long.cof
check_rc 0 "long: coffgen"
table=$(($(u32 long.cof 8) + 18 * $(u32 long.cof 12)))
cp long.cof empty.cof
printf '\0\0\0\0' | dd of=empty.cof bs=1 seek="$table" conv=notrunc status=none
refused empty.cof "Coff file 'empty.cof': Unable to find section name in string table." "a string table of length 0"
cp long.cof open.cof
printf 'x' | dd of=open.cof bs=1 seek=$(($(stat -c %s open.cof) - 1)) conv=notrunc status=none
refused open.cof "Coff file 'open.cof': Unable to find section name in string table." \
  "a string table without its closing zero"
convert long.cof 0 "the long name, undamaged"

# What the linker writes converts: romdata at an odd address and right
# after an odd-sized romdata section, an empty code section at an odd
# address, a compile record that reads.
{
  base
  printf '%s\n' "section .tab romdata paddr=0x101" "data 010203" "section .tab2 romdata paddr=0x104" "data 04" \
    "section .none code paddr=0x201" \
    "symbol .tqcc section=debug" "symbol .fn section=debug value=0" "symbol .call section=debug value=0"
} > good.desc
run "$gen" good.desc good.cof
check_rc 0 "good: coffgen"
convert good.cof 0 "what the linker writes"

# The linker's own executable of that kind: romdata of odd size, and the
# fill pattern of the hole behind it starting at an odd address.
printf '%s\n' "processor 1D0332" "section .tab romdata abs paddr=0x100" "data 010203" \
  "section .code code" "data 1200" > fill.desc
run "$gen" fill.desc fill.o
check_rc 0 "fill: coffgen"
printf 'CODEPAGE NAME=page START=0 END=0x1FF FILL=0x1234\n' > fill.lkr
run "$TQ_BIN/_tqlink" /q /o fill.cof fill.lkr fill.o
check_rc 0 "fill: the link"
odd=$("$TQ_TESTBIN/coffdump" fill.cof | awk '/^_s_name=\.fill_/ { getline; if ($0 ~ /[13579bdf]$/) print }')
[ -n "$odd" ] || fail "fill: no fill section at an odd address"
convert fill.cof 0 "a fill pattern from an odd address"

finish
