#!/usr/bin/env bash
# tqcc writes object files for units of declarations: their sections,
# symbols, initial data and relocations, read back by the COFF library and
# linked by the linker; section pragmas and write failures as users see them.
. "$(dirname "$0")/tqcclib.sh"
need "$TQCC" "$TQ_BIN/tqcpp" "$COFFDUMP"

# has <text> <line> <what>: the text holds that exact line.
has() {
  printf '%s\n' "$1" | grep -qxF -- "$2" || fail "$3: no line '$2' in:
$1"
}
# section <dump> <name>: the header and data lines of the section of that
# name (its string-table offset looked up in the dump).
section() {
  local offset
  offset=$(printf '%s\n' "$1" | sed -n "s/^Offset\[\([0-9]*\)\]= $2\$/\1/p")
  printf '%s\n' "$1" | sed -n "/^_s_offset=$offset\$/,/^Section Header:\|^Symbol Table:/p"
}

cat > vars.c <<'C'
int counter;
int limit = 42;
extern char flag;
char *where = &flag;
static unsigned char table[4] = {1, 2, 3, 4};
C
run "$TQCC" -q vars.c
check_rc 0 "a unit of declarations compiles"
check_out "" "nothing to say"
run "$COFFDUMP" vars.o
check_rc 0 "the COFF library reads the object"
dump=$out
has "$dump" "f_nscns=4" "vars.o: four sections"
has "$dump" "f_flags=0x0000" "vars.o: compiled for a device"
udata=$(section "$dump" .udata_vars.o)
has "$udata" "s_size=0x00000002" "udata: counter"
has "$udata" "s_scnptr=0x00000000" "udata: no raw data"
idata=$(section "$dump" .idata_vars.o)
has "$idata" "s_size=0x00000008" "idata: limit, where and table"
has "$idata" "2a000000 01020304" "idata: the initial values"
has "$idata" "Relocation: r_vaddr=0x00000002, r_symndx=8, r_offset=0, r_type=4" "idata: low byte of &flag"
has "$idata" "Relocation: r_vaddr=0x00000003, r_symndx=8, r_offset=0, r_type=3" "idata: high byte of &flag"
for name in .romdata_vars.o .code_vars.o; do
  has "$(section "$dump" $name)" "s_size=0x00000000" "$name: empty"
done
symbols=$(printf '%s\n' "$dump" | grep '^Index\[')
has "$symbols" "Index[0]= Symbol: _n_name=.file, n_value=0x00000000, n_scnum=-2, n_type=0x0000, n_sclass=103, n_numaux=1" ".file"
has "$dump" "Offset[61]= $PWD/vars.c" ".file names the source by its full path"
has "$symbols" "Index[2]= Symbol: _n_name=counter, n_value=0x00000000, n_scnum=1, n_type=0x0004, n_sclass=2, n_numaux=0" "counter"
has "$symbols" "Index[3]= Symbol: _n_name=limit, n_value=0x00000000, n_scnum=2, n_type=0x0004, n_sclass=2, n_numaux=0" "limit"
has "$symbols" "Index[4]= Symbol: _n_name=where, n_value=0x00000002, n_scnum=2, n_type=0x0012, n_sclass=2, n_numaux=0" "where"
has "$symbols" "Index[5]= Symbol: _n_name=table, n_value=0x00000004, n_scnum=2, n_type=0x003c, n_sclass=3, n_numaux=1" "table"
has "$symbols" "Index[6]= Aux Arr: x_tagndx=0 (unused?), x_lnno=0 (unused?), x_size=4, x_dimen[0]=4, x_dimen[1]=0, x_dimen[2]=0, x_dimen[3]=0" "table's dimensions"
has "$symbols" "Index[7]= Symbol: _n_name=.eof, n_value=0x00000000, n_scnum=-2, n_type=0x0000, n_sclass=107, n_numaux=0" ".eof"
has "$symbols" "Index[8]= Symbol: _n_name=flag, n_value=0x00000000, n_scnum=0, n_type=0x0002, n_sclass=2, n_numaux=0" "flag, external, last of the unit's own"
has "$symbols" "Index[9]= Symbol: _n_name=.tqcc, n_value=0x00000000, n_scnum=-2, n_type=0x0000, n_sclass=0, n_numaux=0" "the compile record: no option, no program-memory pointer"
[ "$(printf '%s\n' "$symbols" | wc -l)" -eq 10 ] || fail "ten symbol entries: $symbols"

# The linker takes the object with another that defines flag.
printf 'char flag;\n' > b.c
run "$TQCC" -q b.c
check_rc 0 "b.c compiles"
cp "$TQ_SOURCE/examples/dalvo/app.lkr" .
run "$TQ_BIN/_tqlink" /q /m app.map /o app.cof app.lkr vars.o b.o
check_rc 0 "the objects link"
map=$(cat app.map)
for name in counter limit where table flag; do
  printf '%s\n' "$map" | grep -qE "^ +$name +0x[0-9a-f]+ +data" || fail "the map lists $name"
done
flag=$(printf '%s\n' "$map" | sed -n 's/^ *flag *0x\([0-9a-f]*\) .*/\1/p' | head -1)
run "$COFFDUMP" app.cof
image=$(section "$out" .idata_vars.o_i)
expected="2a00${flag:4:2}${flag:2:2} 01020304"
has "$image" "$expected" "where holds flag's address (0x$flag) in its two bytes"

# Compiled for the core family alone: flagged, and linked all the same.
run "$TQCC" -q -p=Dalvo vars.c
check_rc 0 "-p=Dalvo compiles"
run "$COFFDUMP" vars.o
has "$out" "f_flags=0x8000" "-p=Dalvo: F_GENERIC"
run "$TQ_BIN/_tqlink" /q /o generic.cof app.lkr vars.o b.o
check_rc 0 "a core-family object links with a device's"

# A section refused: the pragma's line is named, no object is left.
printf '#pragma udata s1\nint a;\n#pragma idata s1\nint b = 1;\n' > sec.c
run "$TQCC" -q sec.c
check_rc 1 "a refused section is an error"
check_out "sec.c:3:Error [1054] section type does not match definition" "1054 at the pragma's line"
check_no_file sec.o "no object after an error"

# A near variable in a far default section.
printf 'near char q;\n' > near.c
run "$TQCC" -q near.c
check_rc 1 "near in a non-access section"
check_out "near.c:1:Error [1303] 'near' symbol 'q' in non-access section '.udata_near.o'" "1303"
check_no_file near.o "no object after 1303"

# A code section beyond what the object format counts (65,535 relocations
# and line numbers): an error naming the section, the count and the limit;
# no internal error, no object.
{
  printf '#define A x = y;\n#define B A A A A A A A A A A\n#define C B B B B B B B B B B\n'
  printf '#define D C C C C C C C C C C\nchar x, y;\n'
  for i in $(seq 0 33); do printf 'void f%d(void) { D }\n' "$i"; done
} > big.c
run "$TQCC" -q big.c
check_rc 2 "two counts beyond the format are two errors"
check_out "big.c:39:Error [1310] section '.code_big.o' has 68000 relocation entries; an object file holds at most 65535
big.c:39:Error [1310] section '.code_big.o' has 68034 line numbers; an object file holds at most 65535" "1310 for each count"
check_no_file big.o "no object after 1310"

# A function is labelled and reduced: its frame, its return and its symbol.
printf 'char g;\nvoid f(int a)\n{\n}\n' > fn.c
run "$TQCC" -q -x fn.c
check_rc 0 "a function compiles"
check_contains "$out" "   1:    stmt: I_DECL
   2:    stmt: I_DECL
   2:    stmt: I_BFUNCT
   2:    stmt: I_DECL" "the reduction's trace"
check_contains "$out" "   3:    stmt: label
   3:        label: I_LABEL
   3:    stmt: I_EFUNCT" "a kid one level deeper"
check_file fn.o "the object of a unit with a function"
run "$COFFDUMP" fn.o
check_contains "$out" "_n_name=f, n_value=0x00000000, n_scnum=4" "f in the code section"
check_contains "$out" "_n_name=FSR2L" "the frame pointer is an external"

# Valid C that once had no rule (the value of '|=' on a long through a near
# pointer): now compiled, one object.
printf 'near long *p;\nlong c;\nvoid f(void)\n{\n    c = (*p |= c);\n    c = (*p |= c);\n}\n' > rom.c
run "$TQCC" -q rom.c
check_rc 0 "the value of a compound assignment through a near pointer compiles"
check_file rom.o "its object"

# An object that cannot be written is an error.
if [ -e /dev/full ]; then
  run "$TQCC" -q -fo=/dev/full vars.c
  [ "$rc" -ne 0 ] || fail "a failed write must not exit 0"
  check_contains "$out" "File '/dev/full' could not write COFF" "the write failure is said"
fi
# In a folder that takes no new file, an object is not written, not even
# over an old one in place: the old one stays as it was.
mkdir ro && echo old > ro/x.o && chmod 555 ro
if ! touch ro/probe 2>/dev/null; then
  run "$TQCC" -q -fo=ro/x.o vars.c
  check_rc 1 "an object that cannot be opened"
  check_out "vars.c:Error [1500] unable to open file 'ro/x.o'. Folder 'ro' takes no new file." "1500 names the object"
  [ "$(cat ro/x.o)" = old ] || fail "an object in a folder that takes no new file was written in place"
fi
chmod 755 ro

# A source path of 300 characters keeps its .file entry.
deep=$PWD
while [ ${#deep} -lt 300 ]; do deep=$deep/dddddddddddddddddddddddddddddd; done
mkdir -p "$deep"
cp vars.c "$deep/"
(cd "$deep" && "$TQCC" -q vars.c > out.txt 2>&1)
run "$COFFDUMP" "$deep/vars.o"
has "$out" "Offset[61]= $deep/vars.c" "the long path is the .file name"

finish
