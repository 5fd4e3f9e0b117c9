#!/usr/bin/env bash
# The tools together on a small project of each core family: objects (built
# with coffgen) and a library (built with tqlib) linked by tqlink under a
# linker command file into the executable, the map file, the COD file, the
# listing and the HEX file. An independent Intel HEX reader (srec_info,
# srec_cat) must accept the HEX file and find exactly the executable's
# program memory in it. Then: the converters' options passed on, a missing
# converter, a failing link, and paths with blanks given as absolute paths.
. "$(dirname "$0")/lib.sh"
gen="$TQ_TESTBIN/coffgen"
dump="$TQ_TESTBIN/coffdump"
TQLIB="$TQ_BIN/tqlib"
TQLINK="$TQ_BIN/tqlink"
export PATH=/usr/bin:/bin

# --- the project of one core family --------------------------------------------
# main.o: sets a variable, calls "helper" from the library and loops; an
# initialised variable gives the linker an image section and a .cinit table.
# libhelp.lib: helper.o (imported) and unused.o (left out).
#
# Per family: device, bytes per program location, the code words of main
# (MOVLW 5; MOVWF counter; CALL helper; GOTO the loop), of helper and of
# unused, the line entries (source line:address; both words of a two-word
# instruction have one), and the memories of the command file.
family_setup() {
  case $1 in
    avrel)
      DEVICE=RA1020 BPL=2
      MAIN_CODE="050c 2000 0009 000a"
      MAIN_RELOCS="reloc addr=2 sym=counter type=RELOCT_F
reloc addr=4 sym=helper type=RELOCT_CALL
reloc addr=6 sym=main offset=3 type=RELOCT_GOTO"
      LINES="5:0 5:1 6:2 8:3"
      HELPER_CODE="010c 0008" UNUSED_CODE="020c 0008"
      MEMORIES="CODEPAGE NAME=reset START=0x0 END=0x7 PROTECTED
CODEPAGE NAME=page0 START=0x8 END=0x1FF
CODEPAGE NAME=page1 START=0x200 END=0x3FF
DATABANK NAME=gpr0 START=0x08 END=0x1F" ;;
    bexa)
      DEVICE=RB4010 BPL=2
      MAIN_CODE="0530 8000 0020 0028"
      MAIN_RELOCS="reloc addr=2 sym=counter type=RELOCT_F
reloc addr=4 sym=helper type=RELOCT_CALL
reloc addr=6 sym=main offset=3 type=RELOCT_GOTO"
      LINES="5:0 5:1 6:2 8:3"
      HELPER_CODE="0130 0800" UNUSED_CODE="0230 0800"
      MEMORIES="CODEPAGE NAME=vectors START=0x0 END=0x4 PROTECTED
CODEPAGE NAME=page0 START=0x5 END=0x7FF
CODEPAGE NAME=page1 START=0x800 END=0xFFF
DATABANK NAME=gpr0 START=0x20 END=0x7F
DATABANK NAME=gpr1 START=0xA0 END=0xEF" ;;
    corra)
      DEVICE=RC8020 BPL=2
      MAIN_CODE="05b0 0001 00e0 00c0"
      MAIN_RELOCS="reloc addr=2 sym=counter type=RELOCT_F
reloc addr=4 sym=helper type=RELOCT_CALL
reloc addr=6 sym=main offset=3 type=RELOCT_GOTO"
      LINES="5:0 5:1 6:2 8:3"
      HELPER_CODE="01b0 0200" UNUSED_CODE="02b0 0200"
      MEMORIES="CODEPAGE NAME=vectors START=0x0 END=0x27 PROTECTED
CODEPAGE NAME=page0 START=0x28 END=0x1FFF
DATABANK NAME=gpr0 START=0x20 END=0xFF" ;;
    dalvo)
      DEVICE=1D0332 BPL=1
      MAIN_CODE="050e 006e 00ec 00f0 00ef 00f0"
      MAIN_RELOCS="reloc addr=2 sym=counter type=RELOCT_F
reloc addr=4 sym=helper type=RELOCT_CALL
reloc addr=6 sym=helper type=RELOCT_CALL2
reloc addr=8 sym=main offset=8 type=RELOCT_GOTO
reloc addr=10 sym=main offset=8 type=RELOCT_CALL2"
      LINES="5:0 5:2 6:4 6:6 8:8 8:10"
      HELPER_CODE="010e 1200" UNUSED_CODE="020e 1200"
      MEMORIES="CODEPAGE NAME=vectors START=0x0 END=0x29 PROTECTED
CODEPAGE NAME=page START=0x2A END=0x7FFF
ACCESSBANK NAME=accessram START=0x0 END=0x5F
DATABANK NAME=gpr1 START=0x100 END=0x1FF" ;;
  esac
}

# make_project <dir>: the sources, objects, library and command file of the
# current family in <dir>.
make_project() {
  local dir=$1 l lines=()
  mkdir -p "$dir"
  cat > "$dir/main.c" <<'SRC'
int counter;
int limit = 42;
void main(void)
{
    counter = 5;
    helper();
    for (;;)
        ;
}
SRC
  for l in $LINES; do lines+=("line file=src line=${l%%:*} addr=${l#*:} fcn=main"); done
  printf '%s\n' "processor $DEVICE" "section .code code" "data $MAIN_CODE" "$MAIN_RELOCS" "${lines[@]}" \
    "section .idata idata" "data 2a00" "section .udata udata" "size 1" \
    "symbol .file section=debug class=C_FILE id=src" "aux file name=\"${SOURCE_NAME:-main.c}\"" \
    "symbol main section=.code type=0x20 class=C_EXT" "aux fcn" \
    "symbol counter section=.udata class=C_EXT" "symbol limit section=.idata class=C_EXT" \
    "symbol helper class=C_EXT" "symbol .eof section=debug class=107" > "$dir/main.desc"
  printf '%s\n' "processor $DEVICE" "section .code code" "data $HELPER_CODE" \
    "symbol helper section=.code type=0x20 class=C_EXT" > "$dir/helper.desc"
  printf '%s\n' "processor $DEVICE" "section .code code" "data $UNUSED_CODE" \
    "symbol unused section=.code type=0x20 class=C_EXT" > "$dir/unused.desc"
  for f in main helper unused; do
    "$gen" "$dir/$f.desc" "$dir/$f.o" || fail "$FAMILY: coffgen $f"
  done
  (cd "$dir" && "$TQLIB" /q /c libhelp.lib helper.o unused.o) || fail "$FAMILY: tqlib /c"
  printf '%s\n' "// $DEVICE: the memories of the project" "LIBPATH ." "$MEMORIES" > "$dir/app.lkr"
}

# program_memory <executable>: "byteaddress:hexbytes" for every code and
# romdata section of the executable, from its dump.
program_memory() {
  local line paddr=0 size=0 flags=0 raw=0 bytes=""
  while IFS= read -r line; do
    case $line in
      s_paddr=*) paddr=$((${line#*=})) ;;
      s_size=*) size=$((${line#*=})) ;;
      s_flags=*) flags=$((${line#*=})) ;;
      "Raw Data: "*) raw=$(((flags & 0x120) != 0 && size > 0)); bytes="" ;;
      "Symbol Table:"*) break ;;
      "")
        [ "$raw" -eq 1 ] && echo "$((paddr * BPL)):$bytes"
        raw=0 ;;
      *) [ "$raw" -eq 1 ] && bytes+=${line// /} ;;
    esac
  done < <("$dump" "$1")
}

# symbol_value <executable> <name>: the value of the symbol, in decimal.
symbol_value() {
  local line value
  while IFS= read -r line; do
    case $line in
      *"_n_name=$2, n_value="*)
        value=${line#*n_value=}
        echo $((${value%%,*}))
        return ;;
    esac
  done < <("$dump" "$1")
}

# expected_dump <address:hexbytes>...: srec_cat's dump of exactly those bytes.
expected_dump() {
  local args=() piece addr bytes k
  for piece in "$@"; do
    addr=${piece%%:*}
    bytes=${piece#*:}
    args+=(-generate "$addr" "$((addr + ${#bytes} / 2))" -repeat-data)
    for ((k = 0; k < ${#bytes}; k += 2)); do args+=("0x${bytes:k:2}"); done
  done
  srec_cat "${args[@]}" -o - -hex_dump
}

# check_hex_matches <hexfile> <executable> <what>
check_hex_matches() {
  local expected actual
  srec_info "$1" -intel > reader.info 2>&1 || fail "$3: srec_info refuses $1: $(cat reader.info)"
  expected=$(expected_dump $(program_memory "$2"))
  actual=$(srec_cat "$1" -intel -o - -hex_dump 2>&1)
  [ -n "$expected" ] || fail "$3: no program memory found in $2"
  [ "$actual" == "$expected" ] || fail "$3: the HEX file holds
$actual
the executable's program memory is
$expected"
}

# word_at <executable> <byte address>: the 16-bit little-endian word there.
word_at() {
  local piece addr bytes off
  for piece in $(program_memory "$1"); do
    addr=${piece%%:*}
    bytes=${piece#*:}
    off=$((($2 - addr) * 2))
    if [ "$off" -ge 0 ] && [ "$off" -lt "${#bytes}" ]; then
      echo $((0x${bytes:off+2:2}${bytes:off:2}))
      return
    fi
  done
  echo -1
}

# check_call <executable> <what>: the CALL in main reaches helper.
check_call() {
  local main helper site expected word
  main=$(symbol_value "$1" main)
  helper=$(symbol_value "$1" helper)
  [ -n "$main" ] && [ -n "$helper" ] || { fail "$2: main or helper not in the symbol table"; return; }
  site=$(((main + 2 * (3 - BPL)) * BPL))
  case $FAMILY in
    avrel) expected=$((0x900 | (helper & 0xff))) ;;
    bexa) expected=$((0x2000 | (helper & 0x7ff))) ;;
    corra) expected=$((0xe000 | (helper & 0x1fff))) ;;
    dalvo) expected=$((0xec00 | ((helper >> 1) & 0xff)))
           word=$(word_at "$1" $((site + 2)))
           [ "$word" -eq $((0xf000 | ((helper >> 9) & 0xfff))) ] ||
             fail "$2: second word of the call is $(printf 0x%04x "$word")" ;;
  esac
  word=$(word_at "$1" "$site")
  [ "$word" -eq "$expected" ] ||
    fail "$2: the call at $site is $(printf 0x%04x "$word"), expected $(printf 0x%04x "$expected") (helper at $helper)"
}

for FAMILY in avrel bexa corra dalvo; do
  family_setup "$FAMILY"
  make_project "$FAMILY"
  cd "$FAMILY" || exit 1

  # The whole road: executable, map file, COD file, listing, HEX file.
  run "$TQLINK" /m app.map /o app.cof app.lkr main.o libhelp.lib
  check_rc 0 "$FAMILY: tqlink"
  if [ "$rc" -ne 0 ]; then cd ..; continue; fi
  for f in app.cof app.map app.cod app.lst app.hex; do check_file "$f" "$FAMILY: link"; done
  check_contains "$out" "TQLINK 2.60, Linker" "$FAMILY: the linker's banner"
  check_contains "$out" "TQ2COD 2.60, COFF to COD File Converter" "$FAMILY: the COD converter's banner"
  check_contains "$out" "TQ2HEX 2.60, COFF to HEX File Converter" "$FAMILY: the HEX converter's banner"
  [ -z "$err" ] || fail "$FAMILY: standard error: $err"
  check_hex_matches app.hex app.cof "$FAMILY"
  check_call app.cof "$FAMILY"
  check_contains "$(cat app.map)" "helper" "$FAMILY: map file names the imported routine"
  grep -q "unused" app.map && fail "$FAMILY: the unused member was linked"
  check_contains "$(cat app.lst)" "    helper();" "$FAMILY: the listing shows the source"
  run "$TQ_TESTBIN/coddump" app.cod
  check_rc 0 "$FAMILY: coddump reads the COD file"

  # Without /m no map file; without /o the executable is a.out.
  run "$TQLINK" /q app.lkr main.o libhelp.lib
  check_rc 0 "$FAMILY: a.out"
  check_out "" "$FAMILY: quiet link"
  for f in a.out a.cod a.lst a.hex; do check_file "$f" "$FAMILY: default names"; done
  [ "$(echo *.map)" == "app.map" ] || fail "$FAMILY: a map file without /m: $(echo *.map)"
  check_hex_matches a.hex a.out "$FAMILY: a.out"
  cd ..
done

# --- the converters' options reach them ---------------------------------------
family_setup bexa
FAMILY=bexa
cd bexa || exit 1
rm -f out.*
run "$TQLINK" /o out.cof /n 60 /a INHX8M /q app.lkr main.o libhelp.lib
check_rc 0 "options passed on"
check_out "" "options passed on: /q for every program"
for f in out.cof out.cod out.lst out.hex; do check_file "$f" "options passed on"; done
check_hex_matches out.hex out.cof "options passed on, INHX8M"
grep -q '^:......04' out.hex && fail "options passed on: INHX8M has no address records"
[ "$(grep -c '^Listing File Generated' out.lst)" -eq 1 ] || fail "options passed on: a short listing on one page of 60 lines"
run "$TQLINK" /q /n 4 /o out.cof app.lkr main.o libhelp.lib
check_rc 0 "/n 4"
[ "$(grep -c "^Listing File Generated" out.lst)" -eq 3 ] || fail "/n 4: ten listing lines on three pages"

rm -f out.*
run "$TQLINK" /q /d /aINHX8S /oout.cof app.lkr main.o libhelp.lib
check_rc 0 "/d and INHX8S"
for f in out.cof out.cod out.hxl out.hxh; do check_file "$f" "/d and INHX8S"; done
check_no_file out.lst "/d: no listing"
check_no_file out.hex "INHX8S: no .hex"
srec_info out.hxl -intel > /dev/null 2>&1 || fail "INHX8S: srec_info refuses out.hxl"

# The engine refuses a format the converters would not know: nothing runs after it.
rm -f out.*
run "$TQLINK" /q /a inhx32 /o out.cof app.lkr main.o libhelp.lib
check_rc 1 "lower-case format"
check_no_file out.cof "lower-case format"
check_no_file out.cod "lower-case format"

# No arguments: the engine's help screen and its status.
run "$TQLINK"
check_rc 255 "no arguments"
check_contains "$out" "Syntax:   tqlink" "no arguments: help screen"

# --- a failing link runs no converter and returns the linker's status -----------
rm -f out.*
run "$TQLINK" /o out.cof app.lkr main.o
check_rc 1 "unresolved symbol"
check_contains "$out" "Error - " "unresolved symbol: the linker's message"
check_contains "$out" "helper" "unresolved symbol: names the symbol"
for f in out.cof out.cod out.lst out.hex; do check_no_file "$f" "unresolved symbol"; done
[ -z "$err" ] || fail "unresolved symbol: standard error: $err"

# --- a missing converter -------------------------------------------------------
mkdir -p "../no cod"
for p in tqlink _tqlink tq2hex; do cp "$TQ_BIN/$p" "../no cod/$p"; done
rm -f out.*
run "../no cod/tqlink" /q /o out.cof app.lkr main.o libhelp.lib
check_rc 1 "missing tq2cod"
[ "$err" == "exec error for tq2cod: No such file or directory" ] || fail "missing tq2cod: standard error '$err'"
check_file out.cof "missing tq2cod: the link ran"
check_no_file out.cod "missing tq2cod"
check_no_file out.hex "missing tq2cod: the HEX converter does not run"
cd ..

# --- paths with blanks, absolute paths throughout ------------------------------
family_setup dalvo
FAMILY=dalvo
proj="$PWD/my project"
SOURCE_NAME="$proj/src files/main.c" make_project "$proj/src files"
mkdir -p "$proj/lib dir" "$proj/out dir" "$proj/work dir"
mv "$proj/src files/libhelp.lib" "$proj/lib dir/lib help.lib"
mv "$proj/src files/app.lkr" "$proj/app cmd.lkr"
cd "$proj/work dir" || exit 1
run "$TQLINK" /q /m "$proj/out dir/app.map" /o "$proj/out dir/my app.cof" "$proj/app cmd.lkr" \
  "$proj/src files/main.o" "$proj/lib dir/lib help.lib"
check_rc 0 "absolute paths with blanks"
check_file "$proj/out dir/my app.cof" "absolute paths: executable"
check_file "$proj/out dir/app.map" "absolute paths: map file"
check_file "$proj/out dir/my app.lst" "absolute paths: listing beside the executable"
check_file "my app.cod" "absolute paths: COD file in the current directory"
check_file "my app.hex" "absolute paths: HEX file in the current directory"
check_hex_matches "my app.hex" "$proj/out dir/my app.cof" "absolute paths"
check_contains "$(cat "$proj/out dir/my app.lst")" "    helper();" "absolute paths: the listing finds the source"

# Relative paths with blanks, and the files named in the command file.
printf '%s\n' "FILES \"../src files/main.o\" \"../lib dir/lib help.lib\"" >> "$proj/app cmd.lkr"
rm -f "my app.cod" "my app.hex"
run "$TQLINK" /q /o "../out dir/rel app.cof" "../app cmd.lkr"
check_rc 0 "relative paths with blanks in the command file"
check_file "../out dir/rel app.cof" "relative paths: executable"
check_file "rel app.hex" "relative paths: HEX file"
check_hex_matches "rel app.hex" "../out dir/rel app.cof" "relative paths"

finish
