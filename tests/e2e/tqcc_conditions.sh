#!/usr/bin/env bash
# tqcc compiles conditions: if and else, while, for and do loops on a
# decrement, every relational and equality operator on signed and unsigned
# char, int, short long and long (against 0, -1, 0x8000 and 0x10000 among
# others), &&, || and !, the conditional operator with char and int results,
# and casts among the integer types. With and without -O- the object reads
# back, links with the register definitions into a HEX file, and runs in the
# test simulator with the run-time fixtures, printing what the host's
# compiler computes for the same C.
. "$(dirname "$0")/tqcclib.sh"
need "$TQCC" "$COFFDUMP" "$SIM" "$FIXTURES/startup.o"

# The host takes types of the target's widths; it has no 24-bit type and
# takes a 32-bit one, the values staying inside 24 bits. One operation per
# statement, operands of one type, so the host's promotions change no result.
cat > cond.c <<'C'
#ifdef HOST
typedef short s16;
typedef unsigned short u16;
typedef int s24;
typedef unsigned int u24;
typedef int s32;
typedef unsigned int u32;
#else
typedef int s16;
typedef unsigned int u16;
typedef short long s24;
typedef unsigned short long u24;
typedef long s32;
typedef unsigned long u32;
#endif
signed char sc = -1;
unsigned char uc = 0x80;
s16 si = -32768;
u16 ui = 0x8000;
s24 sl = 0x10000;
u24 ul = 0x800000;
s32 sw = -1;
u32 uw = 0x10000;
char lt, le, gt, ge, eq, ne, both, either, none, pick, loops, last;
s16 ipick, wide;
u32 widened;
char n;

void relations(void)
{
    if (sc < 0) lt = 1; else lt = 2;
    if (uc <= 0x80) le = 1; else le = 2;
    if (si > -1) gt = 1; else gt = 2;
    if (ui >= 0x8000) ge = 1; else ge = 2;
    if (sl == 0x10000) eq = 1; else eq = 2;
    if (ul != 0x800000) ne = 1; else ne = 2;
}

void logic(void)
{
    if (sw == -1 && uw > 0xFFFF) both = 1; else both = 2;
    if (sw != -1 || uw < 0x10000) either = 1; else either = 2;
    none = !(sc < 0);
    pick = (uc > 0x7F) ? 'y' : 'n';
    ipick = (si < -1) ? si : 7;
}

void loop(void)
{
    loops = 0;
    n = 5;
    while (--n)
        last = n;
    n = 3;
    do {
        loops = n;
    } while (--n);
    for (n = 2; --n;)
        if (n == 1)
            loops = 9;
        else
            loops = 8;
}

void casts(void)
{
    wide = (s16)sc;
    widened = (u32)(u16)si;
    sl = (s24)sw;
}

char main(void)
{
    relations();
    logic();
    loop();
    casts();
    return lt;
}
C

VALUES="lt:1 le:1 gt:1 ge:1 eq:1 ne:1 both:1 either:1 none:1 pick:1 loops:1 last:1 ipick:2 wide:2 widened:4 sl:3"

# The host's printout: each value's low bytes, as dalvosim prints them.
{
  echo '#include <stdio.h>'
  echo '#define main tq_main'
  echo '#include "cond.c"'
  echo '#undef main'
  echo 'static void show(const char *n, unsigned long long v, int size) { v &= (1ULL << (8 * size)) - 1; printf("%s = %llu (0x%0*llX)\n", n, v, 2 * size, v); }'
  echo 'int main(void) {'
  echo '  tq_main();'
  for spec in $VALUES; do
    echo "  show(\"${spec%%:*}\", (unsigned long long)${spec%%:*}, ${spec##*:});"
  done
  echo '  return 0; }'
} > host.c
cc -w -DHOST -o host host.c || fail "the host cannot compile the program"
expected=$(./host)

sim_args=()
for spec in $VALUES; do
  sim_args+=(--print "$spec")
done

for opts in "" "-O-"; do
  rm -f cond.o cond.err
  run "$TQCC" -q $opts cond.c
  check_rc 0 "cond.c $opts: compiles"
  check_out "" "cond.c $opts: nothing to say"
  check_no_file cond.err "cond.c $opts: no error file"
  run "$COFFDUMP" cond.o
  check_rc 0 "cond.c $opts: coffdump reads the object"
  # A name of up to 8 characters is in its symbol, a longer one in the
  # string table.
  for name in relations logic loop casts main; do
    printf '%s\n' "$out" | grep -qE "(_n_name=$name,|Offset\[[0-9]+\]= $name\$)" ||
      fail "cond.o $opts: no symbol $name"
  done
  link_fixtures cond cond.o
  check_rc 0 "cond.c $opts: links with the run-time fixtures"
  run "$SIM" "${sim_args[@]}" cond.cof
  check_rc 0 "cond.c $opts: runs to its end"
  check_out "$expected" "cond.c $opts: the values the host computes"
done

# Linked by tqlink with the register definitions under the example's
# memories: a HEX file that an independent reader accepts.
cp "$TQ_SOURCE/examples/dalvo/app.lkr" .
run "$TQ_BIN/tqlink" /q /o cond.cof app.lkr cond.o "$FIXTURES/sfr.o"
check_rc 0 "tqlink links cond.o with sfr.o"
check_file cond.hex "cond.hex"
if command -v srec_info >/dev/null 2>&1; then
  run srec_info cond.hex -intel
  check_rc 0 "srec_info accepts cond.hex"
fi

finish
