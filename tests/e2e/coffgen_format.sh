#!/usr/bin/env bash
# coffgen and coffdump: every feature of the description format reaches the
# file, and the reader sees it back.
source "$(dirname "$0")/lib.sh"
gen="$TQ_TESTBIN/coffgen"
dump="$TQ_TESTBIN/coffdump"

# --- An object with every kind of record ---
cat > all.desc <<'DESC'
processor 0x452a
opthdr magic=7 vstamp=2 rom=8 ram=8
flags F_GENERIC 0x0001
section .code code paddr=0x100 vaddr=0x10
data 0ef0 6e00
data ec 00 f0 00
reloc addr=4 sym=helper type=RELOCT_CALL
reloc addr=6 sym=helper offset=-2 type=CALL2
reloc addr=0 sym=8 type=21
line file=src line=3 addr=0x100 fcn=main
line file=src line=4 addr=0x102 fcn=main
section .udata udata abs shared
size 16
section .a_long_romdata_name romdata access
fill 3 0xab
section .x code long flags=0x4000
symbol .file section=debug class=C_FILE id=src
aux file name=src/main.c incline=3
symbol main value=0x100 section=.code type=0x20 class=C_EXT
aux fcn size=8 endndx=8
symbol .code section=1 class=C_STAT
aux scn scnlen=8 nreloc=3 nlinno=2
symbol .bf section=.code class=C_FCN
aux bobf lnno=3 endndx=10
symbol .ef section=.code class=C_FCN
aux eobf lnno=4
symbol point section=debug type=8 class=C_STRTAG
aux tag size=4 endndx=14
symbol .eos value=4 section=abs class=C_EOS
aux eos tagndx=point size=4
symbol table section=.udata type=0x30 class=C_STAT
aux arr size=6 dimen=3,2
symbol origin section=.udata type=8 class=C_EXT
aux var tagndx=point size=4
symbol helper_with_a_long_name class=C_EXT id=helper
symbol raw class=107
aux raw 0102030405060708090a0b0c0d0e0f101112
symbol short long section=N_ABS value=-1
string extra_text
time 12345
DESC
run "$gen" all.desc all.o
check_rc 0 "all: coffgen"
run "$dump" all.o
check_rc 0 "all: coffdump"
for line in \
  "f_timdat=12345 (Thu Jan  1 03:25:45 1970) " \
  "f_nscns=4" "f_nsyms=22" "f_opthdr=16" "f_flags=0x8001" \
  "magic=7" "vstamp=2" "proc_type=0x0000452a" "rom_width_bits=8" \
  "_s_name=.code" "s_paddr=0x00000100" "s_vaddr=0x00000010" "s_size=0x00000008" \
  "s_nreloc=3" "s_nlnno=2" "s_flags=0x00000020" \
  "s_size=0x00000010" "s_flags=0x00003080" \
  "s_flags=0x00008100" "s_flags=0x00004020" \
  "Relocation: r_vaddr=0x00000004, r_symndx=18, r_offset=0, r_type=1" \
  "Relocation: r_vaddr=0x00000006, r_symndx=18, r_offset=-2, r_type=14" \
  "Relocation: r_vaddr=0x00000000, r_symndx=8, r_offset=0, r_type=21" \
  "Line Number: l_srcndx=0, l_lnno=3, l_paddr=0x00000100, l_flags=0x0001, l_fcnndx=2" \
  "0ef06e00 ec00f000" "ababab" \
  "Index[0]= Symbol: _n_name=.file, n_value=0x00000000, n_scnum=-2, n_type=0x0000, n_sclass=103, n_numaux=1" \
  "Index[1]= Aux File: x_offset=" \
  ", x_incline=3" \
  "Index[2]= Symbol: _n_name=main, n_value=0x00000100, n_scnum=1, n_type=0x0020, n_sclass=2, n_numaux=1" \
  "Index[3]= Aux Fcn: x_tagndx=0 (unused?), x_size=8 (unused?), x_lnnoptr=0x000000f3, x_edndx=8" \
  "Index[5]= Aux Scn: x_scnlen=8, x_nreloc=3, x_nlinno=2" \
  "Index[7]= Aux Bobf: x_lnno=3, x_endndx=10" \
  "Index[9]= Aux Eobf: x_lnno=4" \
  "Index[11]= Aux Tag: x_size=4, x_endndx=14" \
  "Index[12]= Symbol: _n_name=.eos, n_value=0x00000004, n_scnum=-1, n_type=0x0000, n_sclass=102, n_numaux=1" \
  "Index[13]= Aux Eos: x_tagndx=10, x_size=4" \
  "Index[15]= Aux Arr: x_tagndx=0 (unused?), x_lnno=0 (unused?), x_size=6, x_dimen[0]=3, x_dimen[1]=2, x_dimen[2]=0, x_dimen[3]=0" \
  "Index[17]= Aux Var: x_tagndx=10, x_size=4" \
  "Index[18]= Symbol: _n_offset=" \
  "Index[19]= Symbol: _n_name=raw, n_value=0x00000000, n_scnum=0, n_type=0x0000, n_sclass=107, n_numaux=1" \
  "Index[20]= Symbol: _n_name=" \
  "Index[21]= Symbol: _n_offset=" \
  "n_value=0xffffffff, n_scnum=-1" \
  "]= .a_long_romdata_name" "]= .x" "]= src/main.c" "]= helper_with_a_long_name" "]= short" "]= extra_text"
do
  check_contains "$out" "$line" "all: dump line"
done
# The raw aux entry is carried byte for byte (read as a symbol entry, since
# a symbol of class 107 has no aux kind).
check_contains "$out" "Index[20]= Symbol: _n_name=$(printf '\001\002\003\004\005\006\007\010'), n_value=0x0c0b0a09" "all: raw aux"

# --- Processor by device name ---
printf 'processor 1d0332\n' > dev.desc
run "$gen" dev.desc dev.o
check_rc 0 "device: coffgen"
run "$dump" dev.o
check_contains "$out" "proc_type=0x0000dd98" "device: identifier"
check_contains "$out" "rom_width_bits=8" "device: program width"
check_contains "$out" "ram_width_bits=8" "device: data width"
printf 'processor RB4010\nopthdr ram=9\n' > dev2.desc
run "$gen" dev2.desc dev2.o
run "$dump" dev2.o
check_contains "$out" "proc_type=0x00006a14" "device 2: identifier"
check_contains "$out" "rom_width_bits=14" "device 2: program width"
check_contains "$out" "ram_width_bits=9" "device 2: opthdr overrides"
printf 'processor NOPE\n' > dev3.desc
run "$gen" dev3.desc dev3.o
check_rc 1 "unknown device"
check_contains "$err" "line 1: unknown processor 'NOPE'" "unknown device: message"

# --- A stripped executable: no symbols, long section names still readable ---
cat > exe.desc <<'DESC'
processor 0x452a
flags F_EXEC F_NOSYMS F_LNNO
section .cinit_with_long_name romdata paddr=0x40
data 0000
DESC
run "$gen" exe.desc exe.cof
check_rc 0 "exe: coffgen"
run "$dump" exe.cof
check_rc 0 "exe: coffdump"
check_contains "$out" "f_symptr=0x00000000" "exe: no symbol table"
check_contains "$out" "f_timdat=1021372200 (Tue May 14 10:30:00 2002) " "exe: time stamp from SOURCE_DATE_EPOCH"
check_contains "$out" "Offset[4]= .cinit_with_long_name" "exe: string table"

# --- Damaged files for bad-input tests ---
printf 'section .code code\ndata 00\npatch 0 u16 0x1235\n' > magic.desc
run "$gen" magic.desc magic.o
check_rc 0 "patch: coffgen"
run "$dump" magic.o
check_rc 1 "patch: coffdump refuses"
check_contains "$err" "Error - Coff file 'magic.o' does not appear to be a valid COFF file." "patch: message"
printf 'section .code code\ndata 0102030405\ntruncate 60\n' > short.desc
run "$gen" short.desc short.o
run "$dump" short.o
check_rc 1 "truncate: coffdump refuses"
check_contains "$err" "Error - Coff file 'short.o' could not read" "truncate: message"
printf 'section .code code\npatch 36 bytes 00000000 7f000000\n' > name.desc
run "$gen" name.desc name.o
run "$dump" name.o
check_rc 255 "missing section name is fatal"
check_contains "$err" "Error - Coff file 'name.o': Unable to find section name in string table." "missing name: message"

# --- Description errors ---
printf 'section .code code\nreloc addr=0 sym=nowhere type=CALL\n' > bad.desc
run "$gen" bad.desc bad.o
check_rc 1 "unknown symbol"
check_contains "$err" "coffgen: bad.desc: line 2: unknown symbol 'nowhere'" "unknown symbol: message"
check_no_file bad.o "unknown symbol: no output"
printf 'frobnicate\n' > bad2.desc
run "$gen" bad2.desc bad2.o
check_rc 1 "unknown directive"
check_contains "$err" "line 1: unknown directive 'frobnicate'" "unknown directive: message"

finish
