#!/usr/bin/env bash
# tq2cod on executables built with coffgen from real source files: the COD
# file, the listing with source lines, addresses and disassembly, paging,
# included files, the switches, and programs of more than one 64 KB page.
source "$(dirname "$0")/lib.sh"
gen="$TQ_TESTBIN/coffgen"
coddump="$TQ_TESTBIN/coddump"
tq2cod="$TQ_BIN/tq2cod"

banner="TQ2COD 2.60, COFF to COD File Converter
tq 8-bit toolchain. Provided as is, without warranty."

# One listing line, in the listing's own format.
row() { printf '%-6s   %-6s   %-24s %-80s %-s\n' "$@"; }
header() {
  printf 'TQ2COD 2.60, COFF to COD File Converter\n'
  printf 'tq 8-bit toolchain. Provided as is, without warranty.\n'
  printf 'Listing File Generated: Tue May 14 10:30:00 2002\n\n\n'
  printf 'Address  Value    Disassembly              Source%75sFile\n' ''
  printf -- '-------  -------  -----------------------  %s  -----\n' "$(printf -- '-%.0s' $(seq 79))"
}

# --- A Bexa program with an included file ---
cat > main.c <<'SRC'
#include "inc.h"
int x;
void main(void)
{
    x = LIMIT;
}
SRC
cat > inc.h <<'SRC'
#define LIMIT 1
SRC
cat > prog.desc <<'DESC'
processor RB4010
flags F_EXEC
section .code code paddr=0x10
data 8312 0130 8000 0800
line file=main line=4 addr=0x10 fcn=main
line file=main line=5 addr=0x11 fcn=main
line file=main line=5 addr=0x12 fcn=main
line file=main line=6 addr=0x13 fcn=main
section .udata udata paddr=0x20
size 2
symbol .file section=debug class=C_FILE id=main
aux file name=main.c
symbol .file section=debug class=C_FILE id=inc
aux file name=inc.h incline=1
symbol .eof section=debug class=107
symbol main value=0x10 section=.code type=0x20 class=C_EXT
symbol x value=0x20 section=.udata class=C_EXT
symbol a_rather_long_symbol_name value=0x12 section=.code class=C_LABEL
symbol .eof section=debug class=107
symbol end section=debug class=107
DESC
run "$gen" prog.desc prog.cof
check_rc 0 "bexa: coffgen"

run "$tq2cod" prog.cof
check_rc 0 "bexa: tq2cod"
check_out "$banner
Errors    : 0" "bexa: output"
check_file prog.cod "bexa: COD file"
check_file prog.lst "bexa: listing"
expected_listing="$(header
row "" "" "" '#include "inc.h"' main.c
row "" "" "" '#define LIMIT 1' inc.h
row "" "" "" 'int x;' main.c
row "" "" "" 'void main(void)' main.c
row 000010 1283 'BCF       0x3,0x5' '{' main.c
row 000011 3001 'MOVLW     0x1' '    x = LIMIT;' main.c
row 000012 0080 'MOVWF     0x0' '' ''
row 000013 0008 'RETURN    ' '}' main.c)"
[ "$(cat prog.lst)" == "$expected_listing" ] || fail "bexa: listing differs
--- expected
$expected_listing
--- actual
$(cat prog.lst)"

run "$coddump" prog.cod
check_rc 0 "bexa: coddump"
for line in "Source=prog.cod" "Processor=RB4010" "Version=TQ2COD 2.60" "Date=14May02" "Time=1030" \
  "NextDir=0" "SourceName:    FileNameLen=  6,  FileName=main.c" \
  "SourceName:    FileNameLen=  5,  FileName=inc.h" \
  "Symbol:    NameLen=  4,  Name=         main,  SymbolType= 46,  SymbolValue=  16, <address>" \
  "Symbol:    NameLen=  1,  Name=            x,  SymbolType= 47,  SymbolValue=  32, <constant>" \
  "Symbol:    NameLen= 12,  Name= a_rather_lon,  SymbolType= 46,  SymbolValue=  18, <address>" \
  "LongSymbol:    NameLen= 25,  Type= 46,  Value=0x00000012,  Name= a_rather_long_symbol_name, <address>" \
  "LineInfo:    FileNum=  1,  Flags=0x90,  Line=    1,  CodeAddress=0x0000" \
  "LineInfo:    FileNum=  0,  Flags=0x80,  Line=    5,  CodeAddress=0x0011" \
  "LineInfo:    FileNum=  0,  Flags=0x00,  Line=    5,  CodeAddress=0x0012" \
  "MemoryMap:    Start=0x0020,  Last=0x0027" "Code Index=0"; do
  check_contains "$out" "$line" "bexa: COD contents"
done
# 8 header records and one per listing line.
[ "$(grep -c '^LineInfo:' <<< "$out")" -eq 16 ] || fail "bexa: line records: $(grep -c '^LineInfo:' <<< "$out")"

# --- Paging: -n 2 puts a header after every two listing lines ---
rm -f prog.lst prog.cod
run "$tq2cod" -n 2 prog.cof
check_rc 0 "paging: tq2cod"
[ "$(grep -c $'^\f$' prog.lst)" -eq 4 ] || fail "paging: form feeds: $(grep -c $'^\f$' prog.lst)"
[ "$(grep -c '^TQ2COD 2.60, COFF' prog.lst)" -eq 5 ] || fail "paging: headers"
run "$tq2cod" /N 0 -q prog.cof
check_rc 0 "paging 0: tq2cod"
check_out "" "paging 0: quiet"
[ "$(grep -c '^TQ2COD 2.60, COFF' prog.lst)" -eq 1 ] || fail "paging 0: headers"

# --- No listing: -d, and the warning for -n with -d in verbose mode ---
rm -f prog.lst prog.cod
run "$tq2cod" -d prog.cof
check_rc 0 "no listing: tq2cod"
check_file prog.cod "no listing: COD file"
check_no_file prog.lst "no listing: listing"
run "$coddump" prog.cod
check_contains "$out" "LineTab=0" "no listing: no line records"
run "$tq2cod" -N 60 -D -v prog.cof
check_rc 0 "no listing verbose: tq2cod"
check_out "$banner
Warning - no listing file generated: /n switch ignored
Errors    : 0
Warnings  : 1" "no listing verbose: output"
check_no_file prog.lst "no listing verbose: listing"
# After -n its value is a count of lines: "-d" is refused, and so is any
# text that reads as another number than written, before anything is read
# or written.
rm -f prog.lst prog.cod
for value in -d 60abc -1 99999999999 0x10; do
  run "$tq2cod" -n "$value" prog.cof
  check_rc 1 "page length $value: tq2cod"
  check_contains "$out" "Error - -n requires <listingPageLength>: '$value' is not a valid number: " \
    "page length $value: the message"
  check_no_file prog.lst "page length $value: listing"
  check_no_file prog.cod "page length $value: COD file"
done
check_contains "$out" "'0x10' is not a valid number: 'x10' follows its digits (read as 0)." "page length 0x10: the reason"

# --- Paths: the listing beside the executable, the COD file here ---
mkdir -p build out
cp prog.cof build/prog.cof
rm -f prog.lst prog.cod
run "$tq2cod" "$PWD/build/prog.cof"
check_rc 0 "absolute path: tq2cod"
check_file build/prog.lst "absolute path: listing beside the executable"
check_file prog.cod "absolute path: COD file in the current directory"
check_no_file prog.lst "absolute path: no listing here"

# --- A missing source file is a warning in verbose mode ---
sed 's/name=inc.h/name=gone.h/' prog.desc > gone.desc
run "$gen" gone.desc gone.cof
run "$tq2cod" /v gone.cof
check_rc 0 "missing source: tq2cod"
check_contains "$out" "Warning - Could not open source file 'gone.h'.
This file will not be present in the list file." "missing source: warning"
check_contains "$out" "Warnings  : 1" "missing source: totals"
check_contains "$(cat gone.lst)" "$(row 000010 1283 'BCF       0x3,0x5' '{' main.c)" "missing source: rest listed"

# --- A Dalvo program of three 64 KB pages ---
# (on a device that runs from external program memory of any size)
cat > far.c <<'SRC'
void far(void)
{
}
SRC
cat > far.desc <<'DESC'
processor 1DX10
flags F_EXEC
section .far code paddr=0x1ff00
fill 254 0
data 1200
data 0000 0000
fill 12 0
line file=src line=1 addr=0x1fffe
line file=src line=2 addr=0x20000
line file=src line=3 addr=0x20002
symbol .file section=debug class=C_FILE id=src
aux file name=far.c
symbol far value=0x1fffe section=.far type=0x20 class=C_EXT
symbol .eof section=debug class=107
symbol end section=debug class=107
DESC
run "$gen" far.desc far.cof
check_rc 0 "pages: coffgen"
run "$tq2cod" far.cof
check_rc 0 "pages: tq2cod"
expected_far="$(header
row 01fffe 0012 'RETURN    0x0' 'void far(void)' far.c
row 020000 0000 'NOP       ' '{' far.c
row 020002 0000 'NOP       ' '}' far.c)"
[ "$(cat far.lst)" == "$expected_far" ] || fail "pages: listing differs
--- expected
$expected_far
--- actual
$(cat far.lst)"
run "$coddump" far.cod
check_rc 0 "pages: coddump"
for line in "Directory[0]=" "Directory[1]=" "Directory[2]=" "HighAddr=2" \
  "MemoryMap:    Start=0xff00,  Last=0xffff" "MemoryMap:    Start=0x0000,  Last=0x000f" \
  "LineInfo:    FileNum=  0,  Flags=0x80,  Line=    2,  CodeAddress=0x0000" \
  "LongSymbol:    NameLen=  3,  Type= 46,  Value=0x0001fffe,  Name= far, <address>"; do
  check_contains "$out" "$line" "pages: COD contents"
done
[ "$(grep -c '^Directory\[' <<< "$out")" -eq 3 ] || fail "pages: directory count"
# The first directory's memory map is empty: page 0 has no code.
check_contains "$out" "MemoryMapList[0]=
MemoryMapList[1]=" "pages: page 0 without code"

# --- A base name too long for the COD file's name field: the file keeps
# the whole name, only the name stored inside is cut; two executables whose
# names share the first 59 characters write two COD files ---
long=$(printf 'n%.0s' $(seq 70))
cut=${long:0:59}
for tail in 1 2; do
  cp prog.cof "$long$tail.cof"
  run "$tq2cod" -v "$long$tail.cof"
  check_rc 0 "long name $tail: tq2cod"
  check_file "$long$tail.cod" "long name $tail: the COD file keeps the whole name"
  check_file "$long$tail.lst" "long name $tail: listing keeps the whole name"
  check_contains "$out" "Warning - Cod file '$long$tail.cod' names itself '$cut.cod', its base name cut to fit the file format." \
    "long name $tail: warning"
  run "$TQ_TESTBIN/coddump" "$long$tail.cod"
  check_contains "$out" "Source=$cut.cod" "long name $tail: the stored name"
done
check_no_file "$cut.cod" "long name: no COD file under the cut name"

finish
