#!/usr/bin/env bash
# Objects and sections larger than a bank, in DATABANKs that span banks:
# a 300-byte array, two arrays of 200 bytes in one section (the second
# crosses a bank's end inside), a 300-byte structure whose members lie past
# byte 256 (one across the bank's end), written and read at constant
# indexes and members under every optimizer setting and run in the
# simulator; the same object used from another file; an array that fits a
# bank across a bank's end, which another file reaches as one bank, which
# the linker refuses; and the parts of one section from several files that
# fit a bank each but not together, which the linker refuses.
. "$(dirname "$0")/tqcclib.sh"
need "$TQCC" "$TQ_BIN/tqcpp" "$TQ_BIN/_tqlink" "$SIM" "$FIXTURES/startup.o" "$FIXTURES/mathlib.o" "$FIXTURES/sfr.o"

cat > wide.c <<'C'
#pragma udata pair
unsigned char first[200], second[200];    /* second crosses a bank's end at second[56] */
#pragma udata
#pragma udata bigtable
unsigned char table[300];
#pragma udata
#pragma idata frame
struct frame {
    unsigned char head[255];
    unsigned int straddle;                /* bytes 255 and 256 */
    unsigned long words[10];              /* 257 to 296 */
    unsigned short long last;             /* 297 to 299 */
} fr = {{1, 2, 3}, 0x1234, {0x11223344, 0, 0, 0, 0, 0, 0, 0, 0, 0x55667788}, 0x123456};
#pragma idata
unsigned char r8;
unsigned int r16;
unsigned long r32, r24;
int main(void)
{
    table[0] = 0xAA;
    table[255] = 0x55;
    table[256] = 0x66;
    table[299] = 0xBB;
    r8 = table[299] + table[0];
    first[0] = 1;
    first[199] = 2;
    second[0] = 3;
    second[55] = 4;
    second[56] = 5;
    second[199] = 6;
    second[56] += second[55];
    fr.straddle += 0x0101;
    fr.words[9] = fr.words[0] + 1;
    fr.last++;
    fr.head[254] = fr.head[2];
    r16 = fr.straddle;
    r32 = fr.words[9];
    r24 = fr.last;
    return 0;
}
C
# Each section in a DATABANK of its own: pair and frame from a bank's start.
cat > wide.lkr <<'LKR'
CODEPAGE   NAME=vectors   START=0x0    END=0x29   PROTECTED
CODEPAGE   NAME=page      START=0x2A   END=0x7FFF
ACCESSBANK NAME=accessram START=0x0    END=0x5F
DATABANK   NAME=gpr0      START=0x60   END=0xFF
DATABANK   NAME=pair      START=0x100  END=0x28F  PROTECTED
DATABANK   NAME=table     START=0x290  END=0x3BB  PROTECTED
DATABANK   NAME=gpr3      START=0x3BC  END=0x3FF
DATABANK   NAME=frame     START=0x400  END=0x52B  PROTECTED
DATABANK   NAME=stack     START=0x52C  END=0x5FF  PROTECTED
ACCESSBANK NAME=accesssfr START=0xF60  END=0xFFF  PROTECTED
STACK SIZE=0xD4 RAM=stack
SECTION    NAME=pair      RAM=pair
SECTION    NAME=bigtable  RAM=table
SECTION    NAME=frame     RAM=frame
LKR
fixtures=("$FIXTURES/startup.o" "$FIXTURES/mathlib.o" "$FIXTURES/sfr.o")
expected='table = 170 (0xAA)
table+255 = 26197 (0x6655)
table+299 = 187 (0xBB)
first = 1 (0x01)
first+199 = 2 (0x02)
second = 3 (0x03)
second+55 = 2308 (0x0904)
second+199 = 6 (0x06)
fr+254 = 1258755 (0x133503)
r8 = 101 (0x65)
r16 = 4917 (0x1335)
r32 = 287454021 (0x11223345)
r24 = 1193047 (0x123457)'
prints=(--print table:1 --print table+255:2 --print table+299:1 --print first:1 --print first+199:1
        --print second:1 --print second+55:2 --print second+199:1 --print fr+254:3 --print r8:1
        --print r16:2 --print r32:4 --print r24:3)
# The banking levels with and without WREG tracking, each pass that moves
# or merges code off, no optimization, the promotions and static locals;
# the sample of tests/spancheck runs the branch and unreachable-code
# switches and -ls.
for options in "" "-O-" "-On0" "-On0 -Ow-" "-On1 -Ow-" "-Os-" "-Ot-" "-Oi+" "-Ol+"; do
  what="wide.c ${options:-(default)}"
  rm -f wide.o wide.cof
  run "$TQCC" -q $options wide.c
  check_rc 0 "$what: compiles"
  run "$TQ_BIN/_tqlink" /q /o wide.cof wide.lkr "${fixtures[@]}" wide.o
  check_rc 0 "$what: links"
  run "$SIM" "${prints[@]}" wide.cof
  check_rc 0 "$what: runs"
  check_out "$expected" "$what"
done

# The 300-byte array used from another file, declared with its size or
# without one: each access there selects its own address's bank too.
cat > owner.c <<'C'
#pragma udata bigtable
unsigned char table[300];
#pragma udata
void sized(void);
void unsized(void);
int main(void)
{
    sized();
    unsized();
    return 0;
}
C
cat > sized.c <<'C'
extern unsigned char table[300];
void sized(void)
{
    table[0] = 1;
    table[299] = 2;
    table[256] = table[0] + table[299];
}
C
cat > unsized.c <<'C'
extern unsigned char table[];
void unsized(void)
{
    table[255] = 4;
    table[298] = table[255] + table[256];
}
C
cat > owner.lkr <<'LKR'
CODEPAGE   NAME=vectors   START=0x0    END=0x29   PROTECTED
CODEPAGE   NAME=page      START=0x2A   END=0x7FFF
ACCESSBANK NAME=accessram START=0x0    END=0x5F
ACCESSBANK NAME=accesssfr START=0xF60  END=0xFFF  PROTECTED
DATABANK   NAME=gpr0      START=0x60   END=0xFF
DATABANK   NAME=big       START=0x100  END=0x2FF  PROTECTED
DATABANK   NAME=gpr3      START=0x300  END=0x52B
DATABANK   NAME=stack     START=0x52C  END=0x5FF  PROTECTED
STACK SIZE=0xD4 RAM=stack
SECTION    NAME=bigtable  RAM=big
LKR
for options in "" "-O-"; do
  what="a 300-byte array used from other files ${options:-(default)}"
  run "$TQCC" -q $options owner.c
  check_rc 0 "$what: owner.c"
  run "$TQCC" -q $options sized.c
  check_rc 0 "$what: sized.c"
  run "$TQCC" -q $options unsized.c
  check_rc 0 "$what: unsized.c"
  run "$TQ_BIN/_tqlink" /q /o owner.cof owner.lkr "${fixtures[@]}" owner.o sized.o unsized.o
  check_rc 0 "$what: links"
  run "$SIM" --print table:1 --print table+255:2 --print table+298:2 owner.cof
  check_out 'table = 1 (0x01)
table+255 = 772 (0x0304)
table+298 = 519 (0x0207)' "$what"
done

# An array that fits a bank, in a larger section, across a bank's end
# (second, from 0x1C8 to 0x28F): another file that declares it with its size
# reaches it as one bank, which the linker refuses; declared without a
# size, it is reached byte by byte. A write to one byte alone selects that
# byte's bank and is right.
cat > pair.c <<'C'
#pragma udata pair
unsigned char first[200], second[200];
#pragma udata
void poke(void);
int main(void) { poke(); return 0; }
C
cat > poke.c <<'C'
extern unsigned char second[200];
void poke(void) { second[0] = 1; second[100] = 0x5A; }
C
run "$TQCC" -q pair.c
check_rc 0 "pair.c"
run "$TQCC" -q poke.c
check_rc 0 "poke.c"
run "$TQ_BIN/_tqlink" /o poke.cof wide.lkr "${fixtures[@]}" pair.o poke.o
check_rc 1 "an array across a bank's end, reached as one bank from another file"
check_contains "$out" "Error - symbol 'second' of file './pair.o' lies across the bank boundary at 0x0200, and file './poke.o' reaches it as one bank (its byte at 0x022c in the bank of 0x01c8): give the object a section of its own, which the linker keeps in one bank." \
  "an array reached as one bank: the message"
check_no_file poke.cof "an array reached as one bank: no executable"
for declaration in "second[]" "second[200]"; do
  if [ "$declaration" = "second[]" ]; then
    sed -i 's/second\[200\];/second[];/' poke.c
  else
    printf 'extern unsigned char second[200];\nvoid poke(void) { second[100] = 0x5A; }\n' > poke.c
  fi
  what="an array across a bank's end, $declaration in the other file"
  run "$TQCC" -q poke.c
  check_rc 0 "$what: compiles"
  run "$TQ_BIN/_tqlink" /q /o poke.cof wide.lkr "${fixtures[@]}" pair.o poke.o
  check_rc 0 "$what: links"
  run "$SIM" --print first+44:1 --print second+100:1 poke.cof
  check_out 'first+44 = 0 (0x00)
second+100 = 90 (0x5A)' "$what"
done

# An absolute section that fits a bank but crosses a bank's end: the
# compiler knows where it lies, and its objects' bytes on both sides of the
# end are reached (a varlocate pragma's bank for them is not taken).
cat > fixed.c <<'C'
#pragma udata fixed = 0x1F0
unsigned char head[15];
unsigned int mid;                         /* 0x1FF and 0x200 */
unsigned long tail;                       /* 0x201 to 0x204 */
#pragma udata
#pragma varlocate 1 mid, tail
unsigned int r;
int main(void)
{
    head[14] = 7;
    mid = 0x1234;
    mid++;
    tail = 0x01020304;
    tail += mid;
    r = mid;
    return 0;
}
C
sed 's/END=0x2FF  PROTECTED/END=0x2FF/; /^SECTION/d' owner.lkr > fixed.lkr
for options in "" "-On0"; do
  what="an absolute section across a bank's end ${options:-(default)}"
  run "$TQCC" -q $options fixed.c
  check_rc 0 "$what: compiles"
  run "$TQ_BIN/_tqlink" /q /o fixed.cof fixed.lkr "${fixtures[@]}" fixed.o
  check_rc 0 "$what: links"
  run "$SIM" --print head+14:1 --print mid:2 --print tail:4 --print r:2 fixed.cof
  check_out 'head+14 = 7 (0x07)
mid = 4661 (0x1235)
tail = 16913721 (0x01021539)
r = 4661 (0x1235)' "$what"
done

# Parts of one section from two files, each fitting a bank: together they
# pass a bank's end inside the second part, whose code reaches it in one
# bank. The linker refuses the link; parts larger than a bank link.
cat > front.c <<'C'
#pragma udata frame
unsigned char front[200];
#pragma udata
int main(void) { front[199] = 1; return 0; }
C
cat > back.c <<'C'
#pragma udata frame
unsigned char back[200];
#pragma udata
void clear(void) { back[0] = 0; back[199] = 0; }
C
sed 's/bigtable/frame/' owner.lkr > frame.lkr
run "$TQCC" -q front.c
check_rc 0 "front.c"
run "$TQCC" -q back.c
check_rc 0 "back.c"
run "$TQ_BIN/_tqlink" /o parts.cof frame.lkr "${fixtures[@]}" front.o back.o
check_rc 1 "parts of one section that fit a bank each, across a bank's end"
check_contains "$out" "Error - section 'frame' in file './back.o' lies across the bank boundary at 0x0200, and a part of a data section that fits a bank (0x000000c8 bytes) must lie in one bank." \
  "parts across a bank's end: the message"
check_no_file parts.cof "parts across a bank's end: no executable"
sed -i 's/\[200\]/[300]/' front.c back.c
sed -i 's/END=0x2FF  PROTECTED/END=0x3FF  PROTECTED/; s/START=0x300  END=0x52B/START=0x400  END=0x52B/' frame.lkr
run "$TQCC" -q front.c
run "$TQCC" -q back.c
run "$TQ_BIN/_tqlink" /q /o parts.cof frame.lkr "${fixtures[@]}" front.o back.o
check_rc 0 "parts of one section, each larger than a bank"

finish
