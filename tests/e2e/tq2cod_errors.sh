#!/usr/bin/env bash
# tq2cod on bad command lines and bad input: the messages, the exit codes,
# and outputs that are complete or absent (an old file survives a failed run).
source "$(dirname "$0")/lib.sh"
gen="$TQ_TESTBIN/coffgen"
dump="$TQ_TESTBIN/coffdump"
tq2cod="$TQ_BIN/tq2cod"

banner="TQ2COD 2.60, COFF to COD File Converter
tq 8-bit toolchain. Provided as is, without warranty."
usage="Usage: tq2cod [-n, /n <listingPageLength>] [-d, /d] [-q, /q] <coffFile>"

# No temporary file of an abandoned output is left behind.
no_leftovers() {
  local left
  left=$(ls -A | grep -e '\.tmp' | tr '\n' ' ')
  [ -z "$left" ] || fail "$1: files left behind: $left"
}

cat > main.c <<'SRC'
void main(void)
{
}
SRC
good_desc() {
  cat <<'DESC'
processor RB4010
flags F_EXEC
section .code code
data 0800
line file=src line=2 addr=0
symbol .file section=debug class=C_FILE id=src
aux file name=main.c
symbol main section=.code type=0x20 class=C_EXT
symbol .eof section=debug class=107
symbol end section=debug class=107
DESC
}
good_desc > good.desc
run "$gen" good.desc good.cof
check_rc 0 "coffgen good"

# --- Command lines ---
while IFS='|' read -r what args; do
  # shellcheck disable=SC2086
  run "$tq2cod" $args
  check_rc 1 "usage: $what"
  check_out "$banner
$usage" "usage: $what"
done <<'CASES'
no file name|
no file name after switches|-d -v
two file names|good.cof good.cof
-n as the last argument|good.cof -n
CASES
run "$tq2cod" -q
check_rc 1 "quiet usage"
check_out "" "quiet usage"
run "$tq2cod" /Q good.cof extra.cof
check_rc 1 "quiet two names"
check_out "" "quiet two names"
check_no_file good.cod "usage: no COD file"
check_no_file good.lst "usage: no listing"

# --- Files that cannot be read ---
run "$tq2cod" nope.cof
check_rc 1 "missing file"
check_out "$banner
Error - Could not open Coff file 'nope.cof' for reading.
Errors    : 1" "missing file"
# A switch it does not know is named before the usage line, never opened as
# the executable; an absolute path is no switch.
for args in "-x" "/x good.cof" "good.cof /X"; do
  # shellcheck disable=SC2086
  run "$tq2cod" $args
  check_rc 1 "unknown switch: $args"
  unknown=$(printf '%s\n' $args | grep '^[-/]')
  check_out "$banner
unknown switch: $unknown
$usage" "unknown switch: $args"
done
run "$tq2cod" "$PWD/nope.cof"
check_rc 1 "an absolute path"
check_contains "$out" "Error - Could not open Coff file '$PWD/nope.cof' for reading." "an absolute path"

{ good_desc; echo "patch 0 u16 0x1235"; } > magic.desc
run "$gen" magic.desc magic.cof
run "$tq2cod" magic.cof
check_rc 1 "bad magic"
check_contains "$out" "Error - Coff file 'magic.cof' does not appear to be a valid COFF file." "bad magic"
check_no_file magic.cod "bad magic: no COD file"

{ good_desc; echo "truncate 30"; } > short.desc
run "$gen" short.desc short.cof
run "$tq2cod" short.cof
check_rc 1 "truncated"
check_contains "$out" "Error - Coff file 'short.cof' could not read optional file header." "truncated"
check_no_file short.cod "truncated: no COD file"
check_no_file nope.cod "missing file: no COD file"

# --- Executables that cannot be converted: errors, exit 1, no output. The
# executable is checked as the linker checks what it reads, and held to the
# device's program memory as the linker holds a link ---
while IFS='|' read -r what edit message; do
  good_desc | sed "$edit" > bad.desc
  rm -f bad.cof
  run "$gen" bad.desc bad.cof
  check_rc 0 "$what: coffgen"
  printf 'old cod\n' > bad.cod
  printf 'old listing\n' > bad.lst
  run "$tq2cod" bad.cof
  check_rc 1 "$what"
  check_out "$banner
Error - $message
Errors    : 1" "$what"
  [ "$(cat bad.cod)" == "old cod" ] || fail "$what: old COD file changed"
  [ "$(cat bad.lst)" == "old listing" ] || fail "$what: old listing changed"
  no_leftovers "$what"
  rm -f bad.cod bad.lst
  run "$tq2cod" bad.cof
  check_no_file bad.cod "$what: no COD file"
  check_no_file bad.lst "$what: no listing"
  no_leftovers "$what"
done <<'CASES'
data only|s/section .code code/section .idata idata/;s/section=.code/section=.idata/;/^line/d|Coff file 'bad.cof' must contain at least one 'code' or 'romdata' section.
empty code section|/^data/d;/^line/d|Coff file 'bad.cof' must contain at least one 'code' or 'romdata' section.
unknown processor|s/processor RB4010/processor 0x0001/|Coff file 'bad.cof' names an unknown processor (identifier 0x0001).
no optional header|s/processor RB4010/processor 0/|Coff file 'bad.cof' names an unknown processor (identifier 0x0000).
line entry outside its section|s/addr=0/addr=1/|Coff file 'bad.cof' has a line number entry for address 0x00000001 outside section '.code'.
.file without its aux entry|/^aux file/d|Coff file 'bad.cof' has a '.file' symbol without its aux entry (index 0).
an object, not an executable|/^flags/d|Coff file 'bad.cof' is not an executable.
two sections of one name|/^line/d;$a section .cod2 code paddr=0x10\ndata 0000\npatch 80 u8 0x65|Coff file 'bad.cof', cScnHdr.size() != cScnNum.size() . It has two sections named '.code' (sections 1 and 2).
a section past the device|s/section .code code/section .code code paddr=0x1000/;s/ addr=0/ addr=0x1000/|Coff file 'bad.cof', section '.code' at 0x00001000 to 0x00001000 does not fit the program memory of processor RB4010, whose last address is 0x00000fff.
CASES

# --- A source name past the COD file's 62 characters is shortened, with a
# warning: the conversion goes on ---
long=abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijk.c
good_desc | sed "s/name=main.c/name=$long/" > longname.desc
run "$gen" longname.desc longname.cof
run "$tq2cod" /v longname.cof
check_rc 0 "source name too long"
check_contains "$out" "Warning - Source file '$long' name exceeds file format maximum of 62 characters; the Cod file names it '${long:3}'." "source name too long"
check_file longname.cod "source name too long: COD file"
run "$TQ_TESTBIN/coddump" longname.cod
check_contains "$out" "${long:3}" "source name too long: the COD file's name"

# --- A name the string table lacks: refused as the linker refuses it, no
# output left ---
good_desc > fatal.desc
echo "symbol a_long_name_in_the_string_table section=debug class=107" >> fatal.desc
echo "symbol last section=debug class=107" >> fatal.desc
run "$gen" fatal.desc fatal.cof
run "$dump" fatal.cof
symptr=$(sed -n 's/.*f_symptr=\(0x[0-9a-f]*\).*/\1/p' <<< "$out" | head -n 1)
[ -n "$symptr" ] || fail "fatal: no symbol pointer in the dump"
# The entry at index 5 (after .file, its aux, main, .eof and end) names its
# string at byte 4 of its 18 bytes.
{ cat fatal.desc; echo "patch $((symptr + 5 * 18 + 4)) u32 0x7777"; } > fatal2.desc
run "$gen" fatal2.desc fatal.cof
run "$tq2cod" fatal.cof
check_rc 1 "fatal"
check_contains "$out" "Error - Coff file 'fatal.cof' symbol[5] has an invalid n_offset." "fatal"
check_no_file fatal.cod "fatal: no COD file"
check_no_file fatal.lst "fatal: no listing"
no_leftovers "fatal"

# --- Outputs that cannot be created ---
mkdir good.lst
run "$tq2cod" good.cof
check_rc 1 "listing not creatable"
check_contains "$out" "Error - Could not open list file 'good.lst' for writing." "listing not creatable"
check_no_file good.cod "listing not creatable: no COD file"
rmdir good.lst
mkdir good.cod
run "$tq2cod" good.cof
check_rc 1 "COD file not creatable"
check_contains "$out" "Error - Could not open Cod file 'good.cod' for writing." "COD file not creatable"
check_no_file good.lst "COD file not creatable: no listing"
rmdir good.cod
no_leftovers "not creatable"

# --- An output may not replace the executable it is made from ---
cp good.cof same.cod
run "$tq2cod" same.cod
check_rc 1 "COD file is the input"
check_contains "$out" "Error - Cod file 'same.cod' would replace Coff file 'same.cod', which it is made from." \
  "COD file is the input"
cmp -s good.cof same.cod || fail "COD file is the input: input changed"
mkdir -p sub
cp good.cof sub/same.lst
run "$tq2cod" sub/same.lst
check_rc 1 "listing is the input"
check_contains "$out" "Error - List file 'sub/same.lst' would replace Coff file 'sub/same.lst', which it is made from." \
  "listing is the input"
cmp -s good.cof sub/same.lst || fail "listing is the input: input changed"
run "$tq2cod" -d sub/same.lst
check_rc 0 "listing is the input, no listing"
check_file same.cod "listing is the input, no listing: COD file"

# --- The same input converts once everything is in order ---
run "$tq2cod" good.cof
check_rc 0 "good"
check_file good.cod "good: COD file"
check_file good.lst "good: listing"

finish
