#!/usr/bin/env bash
# tq2hex: command-line failures, unreadable and unsuitable input, unwritable
# output, quiet and verbose modes. Every failure has its message and exit
# status and leaves no output file.
source "$(dirname "$0")/lib.sh"
gen="$TQ_TESTBIN/coffgen"
hex="$TQ_BIN/tq2hex"

banner="TQ2HEX 2.60, COFF to HEX File Converter
tq 8-bit toolchain. Provided as is, without warranty."
usage="Usage: tq2hex [/a <hexformat>] [/r 0xBBBB-0xEEEE]... [/q] <coffFile>
   where, <hexformat> is {INHX32, INHX8S, INHX8M} 
          0xBBBB is the beginning program memory address of a range to include
          0xEEEE is the ending program memory address of a range to include
   If no /r option is present, all rom sections will be included."
range_msg="/r requires 0xBBBB-0xEEEE where 0xEEEE >= 0xBBBB"
format_msg="-a switch requires {INHX32, INHX8S, INHX8M}"

# no_output <what>: no HEX file of any name was left in the directory.
no_output() {
  local left
  left=$(ls -A | grep -E '\.(hex|hxl|hxh)$|\.tmp' || true)
  [ -z "$left" ] || fail "$1: files left: $left"
}

printf '%s\n' "processor RB4010" "flags F_EXEC" "section .code code paddr=0x100" "data 01020304" > app.desc
run "$gen" app.desc app.cof
check_rc 0 "app: coffgen"

# --- Command lines refused before any file is read (no totals) ---
while IFS='|' read -r what args expected named; do
  # shellcheck disable=SC2086
  run "$hex" $args
  check_rc 1 "$what"
  case $expected in
    usage) check_out "$banner
$named${named:+
}$usage" "$what" ;;
    range) check_out "$banner
$named
$range_msg" "$what" ;;
    format) check_out "$banner
$format_msg" "$what" ;;
  esac
  no_output "$what"
done <<'CASES'
no file|||usage
two files|app.cof app.cof|usage
/r without a value|app.cof /r|usage
end below start|/r 0x200-0x100 app.cof|range|/r 0x200-0x100: the end lies below the start.
one field|/r 5 app.cof|range|/r 5: not two numbers joined by '-'.
empty last field|/r 0x100- app.cof|range|/r 0x100-: not two numbers joined by '-'.
three fields|/r 1-2-3 app.cof|range|/r 1-2-3: not two numbers joined by '-'.
format in lower case|/a inhx32 app.cof|format
unknown format|/a INHX16 app.cof|format
/a without a value|app.cof /a|format
unknown switch|/x|usage|unknown switch: /x
unknown switch after the file|app.cof -X|usage|unknown switch: -X
CASES

# A range is named before the /r message with what is wrong with it; a
# number that would read as another than written with what it would have
# read as.
while IFS='|' read -r range message; do
  run "$hex" /r "$range" app.cof
  check_rc 1 "/r $range"
  check_out "$banner
/r $range: $message
$range_msg" "/r $range"
  no_output "/r $range"
done <<'CASES'
0x1g-0x5|'0x1g' is not a valid number: 'g' follows its digits (read as 0x00000001).
0x0-0x5zz|'0x5zz' is not a valid number: 'zz' follows its digits (read as 0x00000005).
-0x5|'' is not a valid number: it is empty.
CASES

# Quiet mode hides the banner and the messages; the status stays.
for args in "/q" "-Q app.cof /r 9-1" "/Q /a bad app.cof" "app.cof app.cof -q"; do
  # shellcheck disable=SC2086
  run "$hex" $args
  check_rc 1 "quiet $args"
  check_out "" "quiet $args"
done

# --- Input that is no executable to convert ---
echo "this is a text file, not an object" > notcoff.cof
printf '%s\n' "processor RB4010" "section .code code" "data 0102" > obj.desc
run "$gen" obj.desc obj.o
check_rc 0 "obj: coffgen"
printf '%s\n' "processor RB4010" "flags F_EXEC" "section .code code paddr=0x100" "data 01020304" \
  "truncate 60" > cut.desc
run "$gen" cut.desc cut.cof
check_rc 0 "cut: coffgen"
printf '%s\n' "processor RB4010" "opthdr rom=0" "flags F_EXEC" "section .code code" "data 0102" > nowidth.desc
run "$gen" nowidth.desc nowidth.cof
check_rc 0 "nowidth: coffgen"
printf '%s\n' "processor RB4010" "flags F_EXEC" "section .code code paddr=0x80000000" \
  "data 0102" > far.desc
run "$gen" far.desc far.cof
check_rc 0 "far: coffgen"
# Past what each family's executable holds: the last word, or the byte
# address of Dalvo's 24-bit table pointer; a processor the table lacks is
# refused (tests/e2e/converters_damaged_executables.sh has the other
# executables the linker never writes).
while IFS='|' read -r name device paddr; do
  printf '%s\n' "processor $device" "flags F_EXEC" "section .code code paddr=$paddr" "data 0102" > "$name.desc"
  run "$gen" "$name.desc" "$name.cof"
  check_rc 0 "$name: coffgen"
done <<'CASES'
avrel|1A184|0x1000
bexa|RB4010|0x3fff
corra|1C326|0x10000
dalvo|1D0332|0xffffff
dalvo32k|1D0332|0x9000
across|1D0332|0x7fff
config|1D0332|0x300000
CASES
# Two sections of one name: the reader keeps one of them.
printf '%s\n' "processor RB4010" "flags F_EXEC" "section .code code paddr=0x100" "data 01020304" \
  "section .cod2 code paddr=0x10" "data 0506" "patch 80 u8 0x65" > twice.desc
run "$gen" twice.desc twice.cof
check_rc 0 "twice: coffgen"
printf '%s\n' "processor 0x1234" "opthdr rom=16 ram=8" "flags F_EXEC" "section .code code paddr=0x80000000" \
  "data 0102" > unknown.desc
run "$gen" unknown.desc unknown.cof
check_rc 0 "unknown: coffgen"

while IFS='|' read -r what file message; do
  run "$hex" "$file"
  check_rc 1 "$what"
  check_out "$banner
Error - $message
Errors    : 1" "$what"
  no_output "$what"
  run "$hex" -q "$file"
  check_rc 1 "$what (quiet)"
  check_out "" "$what (quiet)"
done <<'CASES'
missing file|nothere.cof|Could not open Coff file 'nothere.cof' for reading.
not COFF|notcoff.cof|Coff file 'notcoff.cof' does not appear to be a valid COFF file.
cut short|cut.cof|Coff file 'cut.cof' could not read section header.
an object, not an executable|obj.o|Coff file 'obj.o' is not an executable.
no program memory width|nowidth.cof|Coff file 'nowidth.cof' does not give a program memory width.
two sections of one name|twice.cof|Coff file 'twice.cof', cScnHdr.size() != cScnNum.size() . It has two sections named '.code' (sections 1 and 2).
beyond the core's addresses|far.cof|Coff file 'far.cof', section '.code' at 0x80000000 to 0x80000000 lies past the last program-memory address 0x00003fff of the core of processor RB4010.
Avrel past 0xFFF|avrel.cof|Coff file 'avrel.cof', section '.code' at 0x00001000 to 0x00001000 lies past the last program-memory address 0x00000fff of the core of processor 1A184.
Corra past 0xFFFF|corra.cof|Coff file 'corra.cof', section '.code' at 0x00010000 to 0x00010000 lies past the last program-memory address 0x0000ffff of the core of processor 1C326.
Dalvo past 0xFFFFFF|dalvo.cof|Coff file 'dalvo.cof', section '.code' at 0x00ffffff to 0x01000000 lies past the last program-memory address 0x00ffffff of the core of processor 1D0332.
past a 32 KB device|dalvo32k.cof|Coff file 'dalvo32k.cof', section '.code' at 0x00009000 to 0x00009001 does not fit the program memory of processor 1D0332, whose last address is 0x00007fff.
across a 32 KB device's end|across.cof|Coff file 'across.cof', section '.code' at 0x00007fff to 0x00008000 does not fit the program memory of processor 1D0332, whose last address is 0x00007fff.
an unknown processor|unknown.cof|Coff file 'unknown.cof' names an unknown processor (identifier 0x1234).
CASES
# The last word a Bexa executable holds (a configuration word's place) is
# written, and so is a Dalvo configuration byte above the program counter's
# reach: the linker places sections there too.
run "$hex" bexa.cof
check_rc 0 "Bexa's last word"
check_contains "$(cat bexa.hex)" ":027FFE0001027E" "Bexa's last word: its record"
run "$hex" config.cof
check_rc 0 "Dalvo's configuration bytes"
check_contains "$(cat config.hex)" ":020000040030CA" "Dalvo's configuration bytes: their segment"
rm -f bexa.hex config.hex

# --- Output that cannot be written ---
mkdir app.hex
run "$hex" app.cof
check_rc 1 "output is a directory"
check_out "$banner
Error - Could not open hex file 'app.hex' for writing. It is a folder.
Errors    : 1" "output is a directory"
rmdir app.hex
mkdir app.hxh
run "$hex" /a INHX8S app.cof
check_rc 1 "second INHX8S file"
check_contains "$out" "Error - Could not open hex file 'app.hxh' for writing." "second INHX8S file"
check_no_file app.hxl "second INHX8S file: first file not left"
rmdir app.hxh

# An executable named like its own output is never replaced by it.
for case in "app.hex|" "app.hxh|/a INHX8S" "app.hxl|/a INHX8S"; do
  name=${case%%|*}
  cp app.cof "$name"
  # shellcheck disable=SC2086
  run "$hex" ${case#*|} "$name"
  check_rc 1 "input $name"
  check_contains "$out" "Error - Hex file '$name' would replace Coff file '$name', which it is made from." "input $name"
  cmp -s "$name" app.cof || fail "input $name: the executable was replaced"
  rm -f app.hex app.hxl app.hxh
done

# A failed run leaves an earlier output as it was.
printf '%s\n' "processor 1D1951" "flags F_EXEC" "section .code code paddr=0xfff0" "fill 32 0x55" > big.desc
run "$gen" big.desc big.cof
check_rc 0 "big: coffgen"
echo "earlier image" > big.hex
run "$hex" /a INHX8M big.cof
check_rc 255 "64 KB"
check_contains "$out" "Error - Selected hex format does not support byte addresses above 64kb; use INHX32 format!" "64 KB"
[ "$(cat big.hex)" == "earlier image" ] || fail "64 KB: earlier file changed: $(cat big.hex)"
[ -z "$(ls -A | grep '\.tmp')" ] || fail "64 KB: temporary file left"
rm big.hex

# --- Success, plain and verbose ---
run "$hex" app.cof
check_rc 0 "plain"
check_out "$banner
Errors    : 0" "plain"
run "$hex" /V app.cof
check_rc 0 "verbose"
check_out "$banner
Errors    : 0
Warnings  : 0" "verbose"
run "$hex" -q app.cof
check_rc 0 "quiet"
check_out "" "quiet"
check_file app.hex "quiet: file written"

finish
