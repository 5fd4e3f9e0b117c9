#!/usr/bin/env bash
# _tqlink against the limits of the target, for every core family: a memory
# of the command file that ends past the core's addresses is refused naming
# its line; a section placed past the device's own program or data memory is
# refused naming the device's last address, but not in the configuration,
# identification and EEPROM locations above the program counter's reach
# (where a memory reaches past the device, the relocatable sections stay
# inside it while it has room, and an absolute section past it is named); a
# section of no bytes fits a full memory (a file whose array fills the
# access RAM exactly with -Oa+ links and runs, and its access section sent to
# a DATABANK is refused saying so); the map shows addresses whole. No refused link leaves an executable.
. "$(dirname "$0")/tqcclib.sh"
need "$TQCC" "$SIM" "$FIXTURES/startup.o"
link="$TQ_BIN/_tqlink"
gen="$TQ_TESTBIN/coffgen"

# One link per row: the device, the object's section (kind, address, bytes),
# the command file's memories (separated by ';'), and the message expected
# ('-' for a link that succeeds).
while IFS='|' read -r what device kind paddr bytes memories message; do
  [ -n "$what" ] || continue
  dir="row-${what// /_}"
  mkdir "$dir" && cd "$dir" || { fail "$what: folder"; continue; }
  printf '%s\n' "processor $device" "section .s $kind abs paddr=$paddr" "fill $bytes" > s.desc
  run "$gen" s.desc s.o
  check_rc 0 "$what: coffgen"
  tr ';' '\n' <<<"$memories" > app.lkr
  run "$link" /o app.cof app.lkr s.o
  if [ "$message" == "-" ]; then
    check_rc 0 "$what"
    check_file app.cof "$what: the executable"
  else
    check_rc 1 "$what"
    check_contains "$out" "Error - $message" "$what"
    check_no_file app.cof "$what: no executable"
  fi
  cd ..
done <<'CASES'
Avrel core|1A184|code|0|2|CODEPAGE NAME=p START=0 END=0x1FF;CODEPAGE NAME=far START=0x800 END=0x1000;DATABANK NAME=g START=0x10 END=0x1F|memory 'far' in './app.lkr:2' ends at 0x00001000, past the last program-memory address 0x00000fff of the core of processor 1A184.
Avrel data core|1A184|code|0|2|CODEPAGE NAME=p START=0 END=0x1FF;DATABANK NAME=g START=0x70 END=0x80|memory 'g' in './app.lkr:2' ends at 0x00000080, past the last data-memory address 0x0000007f of the core of processor 1A184.
Avrel past the device|1A184|code|0x200|2|CODEPAGE NAME=p START=0 END=0xFFF;DATABANK NAME=g START=0x10 END=0x1F|section '.s' at 0x00000200 to 0x00000200 does not fit the program memory of processor 1A184, whose last address is 0x000001ff.
Avrel configuration|1A184|code|0xFFF|2|CODEPAGE NAME=p START=0 END=0xFFF;DATABANK NAME=g START=0x10 END=0x1F|-
Avrel data past the device|1A184|udata|0x20|1|CODEPAGE NAME=p START=0 END=0x1FF;DATABANK NAME=g START=0x10 END=0x3F|section '.s' at 0x00000020 to 0x00000020 does not fit the data memory of processor 1A184, whose last address is 0x0000001f.
Bexa core|1B209|code|0|2|CODEPAGE NAME=p START=0 END=0x4000;DATABANK NAME=g START=0x20 END=0x7F|memory 'p' in './app.lkr:1' ends at 0x00004000, past the last program-memory address 0x00003fff of the core of processor 1B209.
Bexa past the device|1B209|code|0x1000|4|CODEPAGE NAME=p START=0 END=0x3FFF;DATABANK NAME=g START=0x20 END=0x7F|section '.s' at 0x00001000 to 0x00001001 does not fit the program memory of processor 1B209, whose last address is 0x00000fff.
Bexa configuration|1B209|code|0x2007|2|CODEPAGE NAME=p START=0 END=0x3FFF;DATABANK NAME=g START=0x20 END=0x7F|-
Corra core|1C326|code|0|2|CODEPAGE NAME=p START=0 END=0x10000;DATABANK NAME=g START=0x20 END=0xFF|memory 'p' in './app.lkr:1' ends at 0x00010000, past the last program-memory address 0x0000ffff of the core of processor 1C326.
Corra past the device|1C326|code|0x1000|2|CODEPAGE NAME=p START=0 END=0xFFFF;DATABANK NAME=g START=0x20 END=0xFF|section '.s' at 0x00001000 to 0x00001000 does not fit the program memory of processor 1C326, whose last address is 0x00000fff.
Corra data past the device|1C326|udata|0x400|1|CODEPAGE NAME=p START=0 END=0xFFF;DATABANK NAME=g START=0x400 END=0x4FF|section '.s' at 0x00000400 to 0x00000400 does not fit the data memory of processor 1C326, whose last address is 0x000003ff.
Dalvo core|1D0332|code|0|2|CODEPAGE NAME=p START=0 END=0x7FFF;CODEPAGE NAME=far START=0x1000000 END=0x1000010;DATABANK NAME=g START=0x100 END=0x1FF|memory 'far' in './app.lkr:2' ends at 0x01000010, past the last program-memory address 0x00ffffff of the core of processor 1D0332.
Dalvo top of 32 bits|1D0332|code|0|2|CODEPAGE NAME=p START=0 END=0x7FFF;CODEPAGE NAME=far START=0xFFFFFFF0 END=0xFFFFFFFF;DATABANK NAME=g START=0x100 END=0x1FF|memory 'far' in './app.lkr:2' ends at 0xffffffff, past the last program-memory address 0x00ffffff of the core of processor 1D0332.
Dalvo past the device|1D0332|code|0x10000|2|CODEPAGE NAME=p START=0 END=0x7FFF;CODEPAGE NAME=hi START=0x10000 END=0x1FFFF PROTECTED;DATABANK NAME=g START=0x100 END=0x1FF|section '.s' at 0x00010000 to 0x00010001 does not fit the program memory of processor 1D0332, whose last address is 0x00007fff.
Dalvo 64 KB past the device|1D3135|code|0x12000|2|CODEPAGE NAME=p START=0 END=0x1FFFF;DATABANK NAME=g START=0x100 END=0x1FF|section '.s' at 0x00012000 to 0x00012001 does not fit the program memory of processor 1D3135, whose last address is 0x0000ffff.
Dalvo configuration|1D0332|code|0x300000|14|CODEPAGE NAME=p START=0 END=0x7FFF;CODEPAGE NAME=cfg START=0x300000 END=0x30000D;DATABANK NAME=g START=0x100 END=0x1FF|-
Dalvo EEPROM|1D0332|romdata|0xF00000|256|CODEPAGE NAME=p START=0 END=0x7FFF;CODEPAGE NAME=ee START=0xF00000 END=0xF000FF;DATABANK NAME=g START=0x100 END=0x1FF|-
Dalvo data past the device|1D0332|udata|0x700|1|CODEPAGE NAME=p START=0 END=0x7FFF;DATABANK NAME=g START=0x700 END=0x7FF|section '.s' at 0x00000700 to 0x00000700 does not fit the data memory of processor 1D0332, whose last address is 0x000005ff.
Dalvo registers|1D0332|udata|0xF80|0x80|CODEPAGE NAME=p START=0 END=0x7FFF;DATABANK NAME=sfr START=0xF60 END=0xFFF|-
CASES

# Relocatable sections go inside the device while it has room: below an
# absolute section rather than into the tighter hole above it that runs past
# the device, and into a bank inside the device's bytes rather than the
# tighter one past them.
printf '%s\n' "processor 1D0332" "section .abs code abs paddr=0x6000" "fill 2" "section .big code" "fill 0x3000" \
  "section .buf udata" "size 0x80" > inside.desc
run "$gen" inside.desc inside.o
check_rc 0 "inside: coffgen"
printf '%s\n' "CODEPAGE NAME=p START=0 END=0xBFFF" "DATABANK NAME=a START=0 END=0x5FF" \
  "DATABANK NAME=b START=0x600 END=0x6FF" > inside.lkr
run "$link" /m inside.map /o inside.cof inside.lkr inside.o
check_rc 0 "inside: the link"
check_contains "$(cat inside.map)" "                  .big       code   0x000000    program   0x003000" "inside: .big below .abs"
check_contains "$(cat inside.map)" "                  .buf      udata   0x000000       data   0x000080" "inside: .buf in bank a"

# The map of a link that reaches the core's last address shows it.
cd "row-Dalvo_EEPROM" && run "$link" /m app.map /o app.cof app.lkr s.o
check_rc 0 "Dalvo EEPROM: with a map"
check_contains "$(cat app.map)" "0xf00000    0xf000ff" "Dalvo EEPROM: the map's range"
cd ..

# An array that fills the access RAM exactly leaves its file's .idata
# section empty, and a full bank still takes it.
cat > acs.c <<'SRC'
unsigned char v[65];
void main(void)
{
    v[64] = 9;
    v[0] = v[64] + 7;
}
SRC
run "$TQCC" -q -Oa+ acs.c
check_rc 0 "-Oa+ access array: compile"
link_fixtures acs acs.o
check_rc 0 "-Oa+ access array: link"
run "$SIM" --print v:1 acs.cof
check_contains "$out" "v = 16 (0x10)" "-Oa+ access array: the program runs"
# Its access section sent to a DATABANK by a SECTION line: refused, saying
# that it must go to an access bank, naming the memory and the line.
{ cat "$FIXTURES/dalvo_test.lkr"; echo "SECTION NAME=.udata_acs.o RAM=gpr1"; } > acs.lkr
line=$(wc -l < acs.lkr)
run "$link" /o acs2.cof acs.lkr "$FIXTURES/startup.o" "$FIXTURES/mathlib.o" "$FIXTURES/sfr.o" acs.o
check_rc 1 "-Oa+ access section in a DATABANK"
check_contains "$out" "Error - section '.udata_acs.o' is an access section and must go to an access bank (ACCESSBANK), \
but memory 'gpr1' is a DATABANK. In './acs.lkr:$line'." "-Oa+ access section in a DATABANK"
check_no_file acs2.cof "-Oa+ access section in a DATABANK: no executable"

finish
