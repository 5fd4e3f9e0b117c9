#!/usr/bin/env bash
# tq2hex: executables of the four core families convert to INHX32, INHX8M and
# INHX8S; the exact records of the documented examples; /r selection; the
# 64 KB limit of the 16-bit formats. An independent Intel HEX reader
# (srec_info, srec_cat) must accept every file written and read back exactly
# the bytes of the executable's program memory.
source "$(dirname "$0")/lib.sh"
gen="$TQ_TESTBIN/coffgen"
hex="$TQ_BIN/tq2hex"

# hexseq <first> <count>: count bytes counting up from first, as hex digits.
hexseq() {
  local k b s=""
  for ((k = 0; k < $2; k++)); do
    printf -v b '%02x' $((($1 + k) & 255))
    s+=$b
  done
  echo "$s"
}

# make_exe <name> <description lines...>: an executable built by coffgen.
make_exe() {
  local name=$1
  shift
  printf '%s\n' "flags F_EXEC" "$@" > "$name.desc"
  run "$gen" "$name.desc" "$name.cof"
  check_rc 0 "$name: coffgen"
}

# expected_dump <address:hexbytes>...: the reader's dump of those bytes.
expected_dump() {
  local args=() piece addr bytes k
  for piece in "$@"; do
    addr=${piece%%:*}
    bytes=${piece#*:}
    args+=(-generate "$addr" "$(printf '0x%x' $((addr + ${#bytes} / 2)))" -repeat-data)
    for ((k = 0; k < ${#bytes}; k += 2)); do args+=("0x${bytes:k:2}"); done
  done
  srec_cat "${args[@]}" -o - -hex_dump
}

# reader_dump <what> <files...>: srec_info must accept every file; prints the
# bytes srec_cat reads from one file, or from an INHX8S pair put back together.
reader_dump() {
  local what=$1 f
  shift
  for f in "$@"; do
    srec_info "$f" -intel > reader.info 2>&1 || fail "$what: srec_info refuses $f: $(cat reader.info)"
  done
  if [ $# -eq 1 ]; then
    srec_cat "$1" -intel -o - -hex_dump 2>&1 || fail "$what: srec_cat refuses $1"
  else
    srec_cat "$1" -intel -unsplit 2 0 "$2" -intel -unsplit 2 1 -o - -hex_dump 2>&1 ||
      fail "$what: srec_cat refuses $1 and $2"
  fi
}

# check_all_formats <name> <address:hexbytes>...: converts name.cof in each
# format and compares what the reader finds with the expected bytes.
check_all_formats() {
  local name=$1 expected actual
  shift
  expected=$(expected_dump "$@")
  rm -f "$name.hex" "$name.hxl" "$name.hxh"
  run "$hex" /q "$name.cof"
  check_rc 0 "$name INHX32"
  actual=$(reader_dump "$name INHX32" "$name.hex")
  [ "$actual" == "$expected" ] || fail "$name INHX32: reader finds
$actual
expected
$expected"
  check_contains "$(head -1 "$name.hex")" ":02000004" "$name INHX32: first record"

  run "$hex" /q /a INHX8M "$name.cof"
  check_rc 0 "$name INHX8M"
  actual=$(reader_dump "$name INHX8M" "$name.hex")
  [ "$actual" == "$expected" ] || fail "$name INHX8M: reader finds
$actual
expected
$expected"
  grep -q '^:......04' "$name.hex" && fail "$name INHX8M: has an address record"

  run "$hex" /q /a INHX8S "$name.cof"
  check_rc 0 "$name INHX8S"
  actual=$(reader_dump "$name INHX8S" "$name.hxl" "$name.hxh")
  [ "$actual" == "$expected" ] || fail "$name INHX8S: reader finds
$actual
expected
$expected"
}

# --- The four core families: code and romdata taken, data memory left out ---
# Two bytes per program address on Avrel (12-bit), Bexa (14-bit) and Corra
# (16-bit), one on Dalvo.
code20=$(hexseq 0x30 20)
for family in "avrel 1A100LV 2" "bexa RB4010 2" "corra RC8020 2" "dalvo 1D0332 1"; do
  set -- $family
  name=$1 device=$2 b=$3
  make_exe "$name" "processor $device" \
    "section .code code paddr=0x10" "data $code20" \
    "section .const romdata paddr=0x40" "data c1c2c3c4c5c6" \
    "section .idata idata paddr=0x10" "data eeeeeeee" \
    "section .udata udata paddr=0x20" "size 8" \
    "section .cinit romdata paddr=0x7f0" "data 0100"
  check_all_formats "$name" "$((b * 0x10)):$code20" "$((b * 0x40)):c1c2c3c4c5c6" "$((b * 0x7f0)):0100"
done

# Dalvo data at odd addresses and of odd length: the padding byte of .str1
# would lie on the first byte of .str2 and is left off; .str2 gets its own.
make_exe dalvo_odd "processor 1D0332" \
  "section .str1 romdata paddr=0x81" "data 414243" \
  "section .str2 romdata paddr=0x84" "data 444546" \
  "section .code code paddr=0x100" "data $(hexseq 0 6)"
check_all_formats dalvo_odd "0x81:414243" "0x84:44454600" "0x100:$(hexseq 0 6)"
check_file dalvo_odd.hxl "odd: low file"
run "$hex" /q dalvo_odd.cof
check_rc 0 "odd: INHX32"
check_out "" "odd: quiet"
[ "$(cat dalvo_odd.hex)" == ":020000040000FA
:03008100414243B6
:0400840044454600A9
:06010000000102030405EA
:00000001FF" ] || fail "odd: records: $(cat dalvo_odd.hex)"

# A linked image spread over several pages, in name order not address order.
make_exe corra_big "processor RC8020" \
  "section .b_code code paddr=0x2000" "data $(hexseq 7 300)" \
  "section .a_code code paddr=0x0" "data $(hexseq 100 256)" \
  "section .fill_0 code paddr=0x1000" "fill 40 0xff"
check_all_formats corra_big "0x4000:$(hexseq 7 300)" "0x0:$(hexseq 100 256)" \
  "0x2000:$(printf 'ff%.0s' $(seq 40))"

# --- The documented examples, record for record ---
make_exe bexa_100 "processor RB4010" "section .code code paddr=0x100" "data 01020304"
run "$hex" bexa_100.cof
check_rc 0 "bexa 0x100"
check_out "TQ2HEX 2.60, COFF to HEX File Converter
tq 8-bit toolchain. Provided as is, without warranty.
Errors    : 0" "bexa 0x100: console"
[ "$(cat bexa_100.hex)" == ":020000040000FA
:0402000001020304F0
:00000001FF" ] || fail "bexa 0x100: records: $(cat bexa_100.hex)"

# 32 bytes from byte address 0x0FF8 split 8 / 16 / 8.
make_exe split32 "processor 1D0332" "section .code code paddr=0xff8" "data $(hexseq 0 32)"
run "$hex" /q /a INHX8M split32.cof
check_rc 0 "split32"
[ "$(cat split32.hex)" == ":080FF8000001020304050607D5
:1010000008090A0B0C0D0E0F1011121314151617E8
:0810100018191A1B1C1D1E1FFC
:00000001FF" ] || fail "split32: records: $(cat split32.hex)"

# A section of 5 bytes is written as 6, the last one 0x00.
make_exe five "processor RB4010" "section .code code paddr=0" "data 0102030405"
run "$hex" /q /a INHX8M five.cof
check_rc 0 "five"
[ "$(cat five.hex)" == ":06000000010203040500EB
:00000001FF" ] || fail "five: records: $(cat five.hex)"

# INHX8S: the even bytes in .hxl, the odd ones in .hxh, at word address 0x200.
make_exe words "processor RB4010" "section .code code paddr=0x200" "data 11223344"
run "$hex" /a INHX8S /q words.cof
check_rc 0 "words"
[ "$(cat words.hxl)" == ":020200001133B8
:00000001FF" ] || fail "words: low file: $(cat words.hxl)"
[ "$(cat words.hxh)" == ":02020000224496
:00000001FF" ] || fail "words: high file: $(cat words.hxh)"
check_no_file words.hex "words: no .hex"

# --- Data crossing 64 KB ---
make_exe cross "processor 1D1951" "section .code code paddr=0xfff8" "data $(hexseq 0xa0 16)"
run "$hex" /q cross.cof
check_rc 0 "cross INHX32"
[ "$(cat cross.hex)" == ":020000040000FA
:08FFF800A0A1A2A3A4A5A6A7E5
:020000040001F9
:08000000A8A9AAABACADAEAF9C
:00000001FF" ] || fail "cross: records: $(cat cross.hex)"
[ "$(reader_dump cross cross.hex)" == "$(expected_dump "0xfff8:$(hexseq 0xa0 16)")" ] ||
  fail "cross: reader"
# INHX8S addresses words, so the same bytes still fit.
run "$hex" /q /a INHX8S cross.cof
check_rc 0 "cross INHX8S"
[ "$(reader_dump cross8s cross.hxl cross.hxh)" == "$(expected_dump "0xfff8:$(hexseq 0xa0 16)")" ] ||
  fail "cross INHX8S: reader"
rm -f cross.hex
run "$hex" /a INHX8M cross.cof
check_rc 255 "cross INHX8M"
check_out "TQ2HEX 2.60, COFF to HEX File Converter
tq 8-bit toolchain. Provided as is, without warranty.
Error - Selected hex format does not support byte addresses above 64kb; use INHX32 format! Coff file 'cross.cof' has data at byte address 0x00010000.
Errors    : 1" "cross INHX8M: console"
check_no_file cross.hex "cross INHX8M: no partial file"

# Past byte 0x1FFFF (word 0xFFFF) INHX8S stops too; a file from an earlier run
# stays as it was (a device that runs from external program memory).
make_exe high "processor 1DX10" "section .low code paddr=0" "data 0102" \
  "section .high code paddr=0x20000" "data 0304"
echo "earlier" > high.hxl
run "$hex" /a INHX8S /q high.cof
check_rc 255 "high INHX8S"
check_out "" "high INHX8S: quiet"
[ "$(cat high.hxl)" == "earlier" ] || fail "high INHX8S: earlier file changed"
check_no_file high.hxh "high INHX8S: no high file"
run "$hex" /q high.cof
check_rc 0 "high INHX32"
[ "$(reader_dump high high.hex)" == "$(expected_dump 0:0102 0x20000:0304)" ] || fail "high: reader"

# --- /r: program-memory address ranges ---
make_exe r32 "processor RB4010" "section .code code paddr=0" "data $(hexseq 1 32)"
run "$hex" /q /r 0x0-0x7 r32.cof
check_rc 0 "r 0-7"
[ "$(reader_dump r07 r32.hex)" == "$(expected_dump "0:$(hexseq 1 16)")" ] || fail "r 0-7: reader"
# Two ranges cut the section into two runs, each at b x its first address.
run "$hex" /q /R 0x0-0x1 -r 4-0X5 r32.cof
check_rc 0 "r two"
[ "$(cat r32.hex)" == ":020000040000FA
:0400000001020304F2
:04000800090A0B0CCA
:00000001FF" ] || fail "r two: records: $(cat r32.hex)"
run "$hex" /q /a INHX8S /r 0x4-0x5 /r 0x0-0x1 r32.cof
check_rc 0 "r two INHX8S"
[ "$(reader_dump r8s r32.hxl r32.hxh)" == "$(expected_dump "0:01020304" "8:090a0b0c")" ] ||
  fail "r two INHX8S: reader"

make_exe r64 "processor 1D0332" "section .code code paddr=0" "data $(hexseq 0 64)"
run "$hex" /q /r 0x10-0x1F r64.cof
check_rc 0 "dalvo r"
[ "$(cat r64.hex)" == ":020000040000FA
:10001000101112131415161718191A1B1C1D1E1F68
:00000001FF" ] || fail "dalvo r: records: $(cat r64.hex)"
[ "$(reader_dump r64 r64.hex)" == "$(expected_dump "0x10:$(hexseq 0x10 16)")" ] || fail "dalvo r: reader"

# --- Nothing in program memory ---
make_exe nocode "processor RB4010" "section .idata idata paddr=0" "data 0102" \
  "section .udata udata" "size 4"
run "$hex" /q nocode.cof
check_rc 0 "nocode"
[ "$(cat nocode.hex)" == ":00000001FF" ] || fail "nocode: $(cat nocode.hex)"
rm -f nocode.hex
run "$hex" /r 0-0xff nocode.cof
check_rc 1 "nocode /r"
check_contains "$out" "Error - No program memory data of Coff file 'nocode.cof' lies inside the /r ranges." "nocode /r: message"
check_contains "$out" "Errors    : 1" "nocode /r: totals"
check_no_file nocode.hex "nocode /r: no file"
run "$hex" /r 0x40-0x50 r32.cof
check_rc 1 "r outside"
check_contains "$out" "Error - No program memory data of Coff file 'r32.cof' lies inside the /r ranges." "r outside: message"

# --- An executable named by an absolute path: the output lands here ---
mkdir -p sub
make_exe sub/away "processor RB4010" "section .code code paddr=0" "data 0102"
run "$hex" /q "$PWD/sub/away.cof"
check_rc 0 "absolute path"
check_file away.hex "absolute path: output in the current directory"
check_no_file sub/away.hex "absolute path: nothing beside the input"

finish
