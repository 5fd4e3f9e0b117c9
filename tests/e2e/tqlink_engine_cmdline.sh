#!/usr/bin/env bash
# _tqlink: the command line and the linker command files. Every refusal is one
# "Error - " line, the totals and exit status 1; the help screen exits 255.
source "$(dirname "$0")/lib.sh"
link="$TQ_BIN/_tqlink"
gen="$TQ_TESTBIN/coffgen"

banner="TQLINK 2.60, Linker"

cat > a.desc <<'DESC'
processor 1D0332
section .code code
data 0ef0 6e00
symbol main section=.code class=C_EXT type=0x20
DESC
run "$gen" a.desc a.o
check_rc 0 "fixture a.o"
cp a.o b.o

cat > app.lkr <<'LKR'
// a small device
CODEPAGE NAME=page START=0 END=0x7FFF
DATABANK NAME=gpr0 START=0 END=0xff
LKR

# accepted <what> args...: the command line and every command file pass the
# parser; the link itself goes on (it may still fail in a later phase, never
# with a usage message).
accepted() {
  local what=$1
  shift
  run "$link" "$@"
  case "$out" in
    *"switch requires"* | *"unknown switch"* | *"unrecognized input"* | *"Unrecognized input"* | \
    *"Illegal <"* | *"Invalid attributes"* | *"linker command file required"* | *"Could not find linker"* | \
    *"Multliple inclusion"*)
      fail "$what: refused: $out" ;;
  esac
  check_contains "$out" "$banner" "$what: banner"
}

# refused <message> args...: exactly that message, exit status 1.
refused() {
  local message=$1
  shift
  run "$link" "$@"
  check_rc 1 "$message"
  check_contains "$out" "Error - $message
Errors    : 1" "$message"
}

# --- Help and the bare command line ---
run "$link"
check_rc 255 "no arguments: help"
check_contains "$out" "Syntax:   tqlink { cmdfile | [objfile] | [libfile] | [option] } ...  " "help: syntax line"
check_contains "$out" "   /v              : verbose mode operation (display all warnings and errors)" "help: last line"
case "$out" in *"Errors    :"*) fail "help prints no totals" ;; esac
for sw in -h /H /? -?; do
  run "$link" a.o "$sw"
  check_rc 255 "help by $sw"
done
run "$link" -q /h
check_rc 255 "help in quiet mode"
check_contains "$out" "Syntax:" "help shows in quiet mode"
case "$out" in *"$banner"*) fail "quiet: no banner before the help" ;; esac

# --- Switches ---
refused "unknown switch: -x" -X app.lkr
refused "unknown switch: /z" /Z app.lkr
# A switch that names a file is a switch, never opened as the object.
refused "unknown switch: /x.o" app.lkr /x.o
refused "-a switch requires <hexformat>" /a inhx32 app.lkr
refused "-a switch requires <hexformat>" app.lkr /a
accepted "/a INHX32" /a INHX32 app.lkr a.o
accepted "-aINHX8M" -aINHX8M app.lkr a.o
refused "-l switch requires <pathlist>" -l "a;;b" app.lkr
refused "-l switch requires <pathlist>" -l ";" app.lkr
refused "-k switch requires <pathlist>" -k "" app.lkr
accepted "-l a;b;" -l "a;b;" app.lkr a.o
refused "-o switch requires <filename>" app.lkr -o
# A name refused by its first character says so.
note="(a file name must begin with a letter or digit: A to Z, a to z, 0 to 9)"
refused "-o switch requires <filename>, not '.hidden' $note" -o .hidden app.lkr
refused "-o switch requires <filename>, not '_app.cof' $note" /o _app.cof app.lkr
refused "-o switch requires <filename>, not 'out/_app.cof' $note" /o out/_app.cof app.lkr
refused "-o switch requires <filename>" /o out/ app.lkr
refused "-m switch requires <filename>" app.lkr /m
refused "-m switch requires <filename>, not '.hidden.map' $note" /m .hidden.map app.lkr
refused "-n switch requires <length>: '12k' is not a valid number: 'k' follows its digits (read as 12)." /n 12k app.lkr
refused "-n switch requires <length>: '99999999999' is not a valid number: it is larger than 2147483647." \
  /n 99999999999 app.lkr
accepted "/n 60" /n 60 /d app.lkr a.o
refused "multiple output files declared: 'x.cof', 'y.cof'" /o x.cof -oy.cof app.lkr
refused "multiple map files declared: 'x.map', 'y.map'" /m x.map /M y.map app.lkr
refused "unrecognized input: notes.txt" notes.txt app.lkr
refused "unrecognized input: _x.obj" _x.obj app.lkr
refused "unrecognized input: _main.o $note" _main.o app.lkr
refused "unrecognized input: ölçü.o $note" ölçü.o app.lkr
refused "unrecognized input: sub/.hidden.LIB $note" app.lkr sub/.hidden.LIB
refused "unrecognized input: ./-x.lkr $note" ./-x.lkr
printf 'FILES a.o _b.o\n' > under.lkr
refused "Illegal <filename> for FILES in './under.lkr:1': '_b.o' $note" under.lkr
printf 'INCLUDE .x.lkr\n' > dot.lkr
refused "Illegal <filename> for INCLUDE in './dot.lkr:1': '.x.lkr' $note" dot.lkr
# A backslash is part of a name: the name begins with its first character.
cp a.o 'x\_a.o'
accepted "a name with a backslash" app.lkr 'x\_a.o'
refused "linker command file required." a.o
refused "mutliple inclusion of object file 'a.o' " a.o a.o app.lkr

# Quiet: "-q" anywhere hides the banner and the totals; "-quiet" is the
# switch q, but only once the banner is out.
run "$link" /o x.cof -X -q
check_rc 1 "-q: exit status"
check_out "" "-q: nothing printed"
run "$link" -quiet -X
check_rc 1 "-quiet: exit status"
check_contains "$out" "$banner" "-quiet: banner still printed"
case "$out" in *"Error -"*) fail "-quiet: the error is hidden" ;; esac

# --- Absolute paths are files, not switches ---
mkdir -p w
cp app.lkr w/app.lkr
cp a.o w/a.o
accepted "absolute command file and object" "$PWD/w/app.lkr" "$PWD/w/a.o"
refused "could not find file '$PWD/w/none.o'." "$PWD/w/app.lkr" "$PWD/w/none.o"

# --- Command files ---
refused "Could not find linker command file 'none.lkr'." none.lkr
refused "Could not find linker command file 'sub/none.lkr'." sub/none.lkr
mkdir -p d.lkr
refused "Could not open './d.lkr'" d.lkr

echo "codepage NAME=x START=0 END=0xff" > lower.lkr
refused "Unrecognized input in './lower.lkr:1': codepage" lower.lkr

printf '// first\n\nLIBPATH a b\n' > libpath.lkr
refused "Unrecognized input in './libpath.lkr:3': b" libpath.lkr

printf 'DATABANK NAME=b START=0x20 END=0x7f FILL=0\n' > fillbank.lkr
refused "Invalid attributes for DATABANK in './fillbank.lkr:1'" fillbank.lkr
printf 'CODEPAGE NAME=page START=0 END=0x7FF FILL=0x3FFF PROTECTED\nFILES a.o\n' > fillpage.lkr
accepted "FILL and PROTECTED on a code page" fillpage.lkr

printf 'CODEPAGE NAME=p START=0 END=0xff\nSECTION NAME=.code\n' > sec.lkr
refused "Invalid attributes for SECTION in './sec.lkr:2'" sec.lkr
printf 'CODEPAGE NAME=p START=0 END=0xff\nDATABANK NAME=g START=0 END=0xff\nSECTION NAME=.code ROM=p RAM=g\nFILES a.o\n' > secboth.lkr
accepted "SECTION with ROM and RAM" secboth.lkr

printf 'HEAP MINSIZE=16 MINSIZE=32\n' > heap.lkr
refused "Invalid attributes for HEAP in './heap.lkr:1'" heap.lkr
printf 'HEAP MINSIZE=16\nHEAP MINSIZE=32\n' > heap2.lkr
refused "multiple min heap sizes declared: '16', '32' in './heap2.lkr:2' (the other in './heap2.lkr:1')" heap2.lkr

printf 'CODEPAGE NAME=p START=0 END=0xff\nCODEPAGE NAME=q START=0xff END=0x1ff\n' > overlap.lkr
refused "memory 'q' overlaps memory 'p' in './overlap.lkr:2' (the other in './overlap.lkr:1')" overlap.lkr
printf 'STACK SIZE=0x40 RAM=gpr1\nDATABANK NAME=gpr1 START=0 END=0xff\n' > stack.lkr
refused "undefined DATABANK/SHAREBANK 'gpr1' for STACK. In './stack.lkr:1'." stack.lkr

# Broken lines: a missing value, an END below START, an open quote, a
# huge line and binary garbage all end with a message.
printf 'CODEPAGE NAME=p START= END=0xff\n' > novalue.lkr
refused "Invalid attributes for CODEPAGE in './novalue.lkr:1'" novalue.lkr
printf 'CODEPAGE NAME=p START END=0xff\n' > noequal.lkr
refused "Invalid attributes for CODEPAGE in './noequal.lkr:1'" noequal.lkr
printf 'CODEPAGE NAME=p START=0x800 END=0x7ff\n' > backwards.lkr
refused "memory 'p' ends below its start in './backwards.lkr:1'" backwards.lkr
printf 'FILES a.o "b.o\n' > quote.lkr
refused "Illegal <filename> for FILES in './quote.lkr:1'" quote.lkr
printf 'INCLUDE "x.lkr\n' > quote2.lkr
refused "Illegal <filename> for INCLUDE in './quote2.lkr:1'" quote2.lkr
printf 'FILES\n' > nofiles.lkr
refused "Illegal <filename> for FILES in './nofiles.lkr:1'" nofiles.lkr
printf 'LIBPATH\n' > nolibpath.lkr
refused "Illegal <libpath> for LIBPATH in './nolibpath.lkr:1'" nolibpath.lkr
printf 'LKRPATH a;;b\n' > badlkrpath.lkr
refused "Illegal <lkrpath> for LKRPATH in './badlkrpath.lkr:1'" badlkrpath.lkr
{ printf 'FILES a.o\n'; head -c 5000 /dev/zero | tr '\0' 'x'; printf '\n'; } > huge.lkr
refused "Line too long in linker command file './huge.lkr:2'" huge.lkr
head -c 3000 /dev/urandom | tr -d '\000' > garbage.lkr
run "$link" garbage.lkr
check_rc 1 "binary garbage: exit status"
check_contains "$out" "Error - " "binary garbage: a message"
# NUL bytes are read like any other character (tr keeps them out of the
# shell's variables).
head -c 300 /dev/zero > zeros.lkr
out=$("$link" zeros.lkr a.o | tr -d '\000')
check_contains "$out" "Error - Unrecognized input in './zeros.lkr:1': " "NUL bytes: a message"

# A comment ends the line, even inside quotes.
printf 'CODEPAGE NAME=p START=0 END=0xff\nFILES a.o // b.o\n' > comment.lkr
accepted "a comment hides the rest of the line" comment.lkr b.o

# --- INCLUDE, the search path and multiple inclusion ---
mkdir -p inc deeper
printf 'CODEPAGE NAME=p START=0 END=0xff\nINCLUDE inner.lkr\n' > inc/outer.lkr
printf 'FILES a.o\n' > deeper/inner.lkr
refused "Could not find linker command file 'outer.lkr'." outer.lkr
accepted "INCLUDE along /k" /k "inc;deeper" outer.lkr
printf 'LKRPATH deeper\nINCLUDE inc/outer.lkr\n' > top.lkr
accepted "INCLUDE along LKRPATH" top.lkr
# /k after the command file does not serve it.
refused "Could not find linker command file 'inner.lkr'. In 'inc/outer.lkr:2'." inc/outer.lkr /k deeper
printf 'INCLUDE self.lkr\n' > self.lkr
refused "Multliple inclusion of linker command file './self.lkr' in './self.lkr:1'" self.lkr
refused "Multliple inclusion of linker command file './app.lkr' " app.lkr a.o app.lkr
printf 'INCLUDE app.lkr\n' > again.lkr
refused "Multliple inclusion of linker command file './app.lkr' in './again.lkr:1'" app.lkr again.lkr
printf 'INCLUDE notacmd.txt\n' > badinc.lkr
refused "Illegal <filename> for INCLUDE in './badinc.lkr:1'" badinc.lkr

# The command file is read at its place: definitions after it follow its own.
printf 'FILES a.o\n' > files.lkr
refused "mutliple inclusion of object file 'a.o' (the other in './files.lkr:1')" files.lkr app.lkr a.o

# Every message about a definition of a command file names the file and its
# line, and where two definitions clash the other's line too; a number that
# is not well formed is named with what its reader would have taken (row: the
# lines of def.lkr, printf escapes allowed, then the message).
printf 'DATABANK NAME=gpr0 START=0x100 END=0x1ff\n' > sub.lkr
while IFS='|' read -r lines message; do
  printf "$lines" > def.lkr
  refused "$message" def.lkr
done <<'ROWS'
DATABANK NAME=gpr0 START=0 END=0xff\nDATABANK NAME=gpr0 START=0x100 END=0x1ff\n|duplicate definition of memory 'gpr0' in './def.lkr:2' (the other in './def.lkr:1')
CODEPAGE NAME=gpr0 START=0 END=0xff\n// two files\nINCLUDE sub.lkr\n|duplicate definition of memory 'gpr0' in './sub.lkr:1' (the other in './def.lkr:1')
DATABANK NAME=gpr2 START=0x200 END=0x2ff\n\nDATABANK NAME=gpr3 START=0x2f0 END=0x3ff\n|memory 'gpr3' overlaps memory 'gpr2' in './def.lkr:3' (the other in './def.lkr:1')
SHAREBANK NAME=sh START=0x20 END=0x2f\nSHAREBANK NAME=sh START=0x120 END=0x13f\n|inconsistent length definitions of SHAREBANK 'sh' in './def.lkr:2' (the other in './def.lkr:1')
STACK SIZE=0x40 RAM=nosuch\n|undefined DATABANK/SHAREBANK 'nosuch' for STACK. In './def.lkr:1'.
DATABANK NAME=g START=0 END=0xff\nSTACK SIZE=0x10\nSTACK SIZE=0x20 RAM=g\n|multiple STACK definitions in './def.lkr:3' (the other in './def.lkr:2')
DATABANK NAME=g START=0 END=0xff\nSECTION NAME=.code ROM=g\n|undefined CODEPAGE 'g' for SECTION '.code' in './def.lkr:2'
SECTION NAME=.data RAM=nosuch\n|undefined DATABANK/SHAREBANK 'nosuch' for SECTION '.data' in './def.lkr:1'
CODEPAGE NAME=p START=0 END=0xff\nSECTION NAME=.code ROM=p\nSECTION NAME=.code ROM=p\n|duplicate definitions of SECTION '.code' in './def.lkr:3' (the other in './def.lkr:2')
FILES a.o\nFILES b.o a.o\n|mutliple inclusion of object file 'a.o' in './def.lkr:2' (the other in './def.lkr:1')
CODEPAGE NAME=p START=0 END=0xff\nFILES none.o\n|could not find file 'none.o'. In './def.lkr:2'.
CODEPAGE NAME=p START=0 END=0xff\nFILES a.o\nFILES none.lib\n|could not find file 'none.lib'. In './def.lkr:3'.
INCLUDE none.lkr\n|Could not find linker command file 'none.lkr'. In './def.lkr:1'.
// a typo in a number\nCODEPAGE NAME=p START=0 END=0x7FFFzz\n|END=0x7FFFzz in './def.lkr:2' is not a valid number: 'zz' follows its digits (read as 0x00007fff).
CODEPAGE NAME=p START=0 END=0x7FFF-1\n|END=0x7FFF-1 in './def.lkr:1' is not a valid number: '-1' follows its digits (read as 0x00007fff).
CODEPAGE NAME=p START=0x500.5 END=0x7FFF\n|START=0x500.5 in './def.lkr:1' is not a valid number: '.5' follows its digits (read as 0x00000500).
CODEPAGE NAME=p START=0x2A, END=0x7FFF\n|START=0x2A, in './def.lkr:1' is not a valid number: ',' follows its digits (read as 0x0000002a).
DATABANK NAME=g START=0 END=0x\n|END=0x in './def.lkr:1' is not a valid number: it has no digits after '0x' (read as 0).
DATABANK NAME=g START=-1 END=0xff\n|START=-1 in './def.lkr:1' is not a valid number: it has a sign (read as 4294967295).
DATABANK NAME=g START=0 END=4294967296\n|END=4294967296 in './def.lkr:1' is not a valid number: it is larger than 4294967295.
DATABANK NAME=g START=0 END=0xff\nSTACK SIZE=0x100q RAM=g\n|SIZE=0x100q in './def.lkr:2' is not a valid number: 'q' follows its digits (read as 0x00000100).
HEAP MINSIZE=sixteen\n|MINSIZE=sixteen in './def.lkr:1' is not a valid number: it has no digits (read as 0).
CODEPAGE NAME=p START=0 END=0xff FILL=0x12zz\n|FILL=0x12zz in './def.lkr:1' is not a valid fill value: 'zz' follows its digits.
CODEPAGE NAME=p START=0 END=0xff FILL=0x\n|FILL=0x in './def.lkr:1' is not a valid fill value: it has no digits after '0x'.
CODEPAGE NAME=p START=0 END=0xff FILL=70000\n|FILL=70000 in './def.lkr:1' is not a valid fill value: it is larger than 65535.
ROWS

finish
