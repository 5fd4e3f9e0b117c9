#!/usr/bin/env bash
# Program memory past 32 and 64 KB, run in the simulator on the 1D3135
# (64 KB) and the 1D1951 (128 KB) with the run-time stand-ins rebuilt for
# them (<build>/runtime/<device>/), in both memory models (on the 1D3135
# with and without optimization):
# - a rom object of 40000 bytes read at constant offsets past 32767, at
#   variable ones and through initialised pointers, in the file that
#   defines it (the compiler's label nearer the address) and in another
#   file (the offset's upper part added in code);
# - on the 1D1951 with -ml, that object above 64 KB, code, a table and the
#   targets of function pointers on both sides of 64 KB;
# - on the 1D1951 with -ms, code above 64 KB reached by calls, and the link
#   refusing 16-bit addresses of an object and of a function above 64 KB;
# - tqcc's error 1314 for what a relocation of another file's object
#   cannot reach;
# - sizes and offsets past 64 KB that the compiler computes: sizeof of a
#   70000-byte far structure and its members (in initialisers, in code, in
#   an array bound), initialised far pointers into it, constant offsets
#   added in code, member offsets through a pointer, pointer steps of 70000
#   bytes; each value against the host compiler's for the same C, in both
#   typings (-Oi+ too) and both memory models.
# The programs run with and without optimization (their parameters and the
# local array of pointers are "auto", so that they hold with -Ol+ too); TQ_LARGE_SETTINGS, a list
# of tqcc option sets separated by commas ("-O-,-Ob- -Ow-,-Ol+"), runs them
# in those settings instead, for a campaign by hand, and the script then
# prints how many programs ran and how many went wrong.
. "$(dirname "$0")/tqcclib.sh"
need "$TQCC" "$COFFDUMP" "$SIM" "$FIXTURES/1d3135/startup.o" "$FIXTURES/1d1951/startup.o"

# big[k] = (7k + 3) & 255
awk 'BEGIN { for (k = 0; k < 40000; k++) printf "%d,%s", (7 * k + 3) % 256, (k % 32 == 31 ? "\n" : "") }' > pattern.h

# The checks, in the file that defines big and in another; 0 or the first
# failed check.
checks='
    auto rom const unsigned char *lp[2] = { big + 39999, big + 32768 };
    rom const unsigned char *p;
    if (big[39999] != 188) return 1;
    if (*(big + 39999) != 188) return 2;
    if (big[32768] != 3) return 3;
    if (big[32767] != 252) return 4;
    if (big[vi] != 188) return 5;
    p = big + 39999;
    if (*p != 188) return 6;
    p = &big[32768];
    if (p[vi - 32768] != 188) return 7;
    if (big[39000u + vc] != 100) return 8;
    if (*lp[0] != 188 || *lp[1] != 3) return 9;
    if (p[1] != 10 || *(p - 1) != 252) return 10;'

cat > bigtab.c <<C
#ifdef HIGH
#pragma romdata bigtab = 0x10800
#endif
rom const unsigned char big[40000] = {
#include "pattern.h"
};
#ifdef HIGH
#pragma romdata
#endif
extern unsigned int vi;
extern unsigned char vc;
rom const unsigned char *qr = big + 39999;
rom const unsigned char *rom const qk = big + 32769;
unsigned char here(void)
{$checks
    if (*qr != 188) return 11;
    if (*qk != 10) return 12;
    return 0;
}
C
cat > bigext.c <<C
extern rom const unsigned char big[40000];
extern unsigned int vi;
extern unsigned char vc;
unsigned char there(void)
{$checks
    return 0;
}
C
cat > main.c <<'C'
extern unsigned char here(void);
#ifdef THERE
extern unsigned char there(void);
#endif
unsigned int vi = 39999;
unsigned char vc = 255;
rom const unsigned char lowtab[4] = {1, 2, 3, 4};
unsigned char lowfn(auto unsigned char x) { return lowtab[x & 3] * 10; }
#ifdef HIDIRECT
extern unsigned char twice(unsigned char);
#endif
#ifdef HICODE
extern unsigned char higet(auto unsigned int), hicall(auto unsigned char);
unsigned char (*fp)(auto unsigned int) = higet;
unsigned char (*fq)(auto unsigned char);
#endif
int main(void)
{
    unsigned char r;
    r = here();
#ifdef THERE
    if (r == 0)
        r = there();
#endif
#ifdef HIDIRECT
    if (r == 0 && twice(21) != 42)
        r = 40;
#endif
#ifdef HICODE
    if (r == 0 && fp(vi) != 188)
        r = 30;
    fq = hicall;
    if (r == 0 && fq(2) != 30 + 43)
        r = 31;
    if (r == 0 && higet(32768) != 3)
        r = 32;
#endif
    return r;
}
C
# Above 64 KB: code, a table, a function pointer back to lowfn.
cat > hicode.c <<'C'
#pragma code hicode = 0x1C000
extern rom const unsigned char big[40000];
#pragma romdata hitab = 0x1D000
rom const unsigned char hitab[4] = {41, 42, 43, 44};
#pragma romdata
extern unsigned char lowfn(auto unsigned char);
unsigned char (*backfp)(auto unsigned char) = lowfn;
unsigned char higet(auto unsigned int k) { return big[k]; }
unsigned char hicall(auto unsigned char x) { return backfp(x) + hitab[x & 3]; }
C
cat > hidirect.c <<'C'
#pragma code hidirect = 0x1E000
unsigned char twice(unsigned char x) { return x + x; }
C

# compile <device> <options> <file>...: each file (a name, or "name:-dMACRO
# ..." with options of its own) compiled into <name>.o.
compile() {
  local device=$1 options=$2 file
  shift 2
  for file in "$@"; do
    # shellcheck disable=SC2086 # the options are words
    run "$TQCC" -q -p=$device $options ${file#*:} "${file%%:*}.c"
    healthy "${file%%:*}.c $device $options"
    check_rc 0 "${file%%:*}.c $device $options"
  done
}

# For the small model: the 1D1951's program memory above 64 KB as a
# protected page of its own, which takes absolute sections (and those a
# SECTION directive assigns) but none of the others.
sed 's/^CODEPAGE   NAME=page .*/CODEPAGE   NAME=page      START=0x2A   END=0xFFFF\
CODEPAGE   NAME=high      START=0x10000 END=0x1FFFF PROTECTED/' "$FIXTURES/1d1951/dalvo_test.lkr" > small.lkr
grep -q "NAME=high" small.lkr || fail "small.lkr: no page above 64 KB"

# link_device <device> <name> <object>...: linked with the device's stand-ins
# (under small.lkr for the 1D1951 in the small model, $lkr).
link_device() {
  local device=$1 name=$2 r=$FIXTURES/$1
  shift 2
  run "$TQ_BIN/_tqlink" /o "$name.cof" "${lkr:-$r/dalvo_test.lkr}" "$r/startup.o" "$r/mathlib.o" "$r/sfr.o" "$@"
}

# program <what> <device> <objects...>: links and runs to _main_result 0.
programs=0 wrong=0
program() {
  local what=$1 device=$2 before=$tq_failures
  shift 2
  programs=$((programs + 1))
  link_device "$device" prog "$@"
  check_rc 0 "$what: the link"
  if [ "$rc" -eq 0 ]; then
    run "$SIM" --print _main_result:2 prog.cof
    check_rc 0 "$what: the run"
    check_out "_main_result = 0 (0x0000)" "$what: the failed check"
  fi
  [ "$tq_failures" -eq "$before" ] || wrong=$((wrong + 1))
}

# Sizes and offsets past 64 KB. Each case is a value: STATIC in an
# initialiser, POINTER read through an initialised far pointer, RUN computed
# in code. Row 14 of pad holds a pattern: an offset cut to 16 bits (69900 +
# k less 65536) reads it instead of tail, as the bit-fields would.
cat > sizecases.h <<'C'
STATIC(s_t, sizeof t)
STATIC(s_struct, sizeof(struct big))
STATIC(s_pad, sizeof t.pad)
STATIC(s_row, sizeof t.pad[0])
STATIC(s_rows, sizeof t.pad / sizeof t.pad[0])
STATIC(s_type, sizeof(unsigned char[233][300]))
STATIC(s_less, sizeof t - 69995)
STATIC(s_above, sizeof t > 65535u)
STATIC(s_twice, sizeof t * 2)
STATIC(s_bound, sizeof bound)
STATIC(s_enum, BIG)
POINTER(p_tail, &t.tail[9])
POINTER(p_base, (far rom const unsigned char *)&t + 69901)
POINTER(p_row, t.pad[232] + 303)
RUN(r_add, *(fp0 + 69905))
RUN(r_index, fp0[69908])
RUN(r_step, (fp = fp0, fp += 69909, *fp))
RUN(r_diff, &t.tail[9] - fp0)
RUN(r_diff2d, &t.pad[232][299] - &t.pad[0][0])
RUN(r_member, sp->tail[7])
RUN(r_first, t.pad[0][0])
RUN(r_half, sizeof t / 2)
RUN(r_offset, (far rom const unsigned char *)&sp->tail[0] - (far rom const unsigned char *)sp)
RUN(r_plus, *((far rom const unsigned char *)(sp + 1) - 95))
RUN(r_inc, (sq = sp, sq++, *((far rom const unsigned char *)sq - 91)))
RUN(r_dec, (sq--, sq->tail[3]))
RUN(r_named, (gq = sp, ++gq, gq--, gq->tail[4]))
RUN(r_bits, sp->low + sp->high)
RUN(r_count, (sq = sp + 1, sq - sp))
RUN(r_end, (far rom const unsigned char *)end - (far rom const unsigned char *)sp)
C
awk 'BEGIN { for (j = 0; j < 300; j++) printf "%d,%s", (7 * j + 3) % 256, (j % 32 == 31 ? "\n" : "") }' > row14.h
cat > sizes.c <<'C'
#ifdef HOST
#include <stdio.h>
#define far
#define rom
#endif
struct big { unsigned char pad[233][300]; unsigned char tail[99]; unsigned char low : 4, high : 4; };
far rom const struct big t = {
    { {1}, {0}, {0}, {0}, {0}, {0}, {0}, {0}, {0}, {0}, {0}, {0}, {0}, {0}, {
#include "row14.h"
    } },
    {10, 11, 12, 13, 14, 15, 16, 17, 18, 19} };
far rom const struct big *gq, *end = &t + 1;
unsigned char bound[sizeof t / 10000];
enum { BIG = sizeof t };
#define STATIC(n, e) unsigned long n = e;
#define POINTER(n, e) far rom const unsigned char *n##_p = e; unsigned long n;
#define RUN(n, e) unsigned long n;
#include "sizecases.h"
#undef STATIC
#undef POINTER
#undef RUN
#define STATIC(n, e)
#define POINTER(n, e) n = *n##_p;
#define RUN(n, e) n = e;
void compute(void)
{
    far rom const unsigned char *fp0 = &t.pad[0][0], *fp;
    far rom const struct big *sp = &t, *sq;
#include "sizecases.h"
}
#undef STATIC
#undef POINTER
#undef RUN
int main(void)
{
    compute();
#ifdef HOST
#define STATIC(n, e) printf("%s = %lu\n", #n, (unsigned long)(unsigned)n);
#define POINTER STATIC
#define RUN STATIC
#include "sizecases.h"
#endif
    return 0;
}
C
command -v gcc >/dev/null || fail "the host C compiler gcc is missing"
gcc -DHOST -w -o sizes_host sizes.c || fail "sizes.c: the host's program"
host_sizes=$(./sizes_host)
read -r -a size_prints <<< "$(sed -n 's/^[A-Z]*(\([a-z0-9_]*\),.*/--print \1:4/p' sizecases.h | tr '\n' ' ')"
# sizes_program <options>: sizes.c compiled with them for the 1D1951, run,
# every value as the host computed it.
sizes_program() {
  compile 1d1951 "$1" sizes
  link_device 1d1951 sizes sizes.o
  check_rc 0 "sizes.c $1: the link"
  run "$SIM" "${size_prints[@]}" sizes.cof
  check_rc 0 "sizes.c $1: the run"
  out=$(printf '%s\n' "$out" | sed 's/ (0x.*//')
  check_out "$host_sizes" "sizes.c $1: the values"
}

says docs/dialect.md "an unsigned int up to 65535, and an unsigned short long past it, in either mode"
says docs/dialect.md "\`sizeof big\` is 70000 for \`far rom const char big[70000];\`"

IFS=, read -r -a settings <<< "${TQ_LARGE_SETTINGS:-,-O-}"

for opt in "${settings[@]}"; do
  for model in -ms -ml; do
    compile 1d3135 "$model $opt" bigtab bigext main:-dTHERE
    program "1d3135 $model $opt" 1d3135 main.o bigtab.o bigext.o
  done
  compile 1d1951 "-ml $opt" "bigtab:-dHIGH" bigext "main:-dTHERE -dHICODE -dHIDIRECT" hicode hidirect
  program "1d1951 -ml $opt" 1d1951 main.o bigtab.o bigext.o hicode.o hidirect.o
  compile 1d1951 "-ms $opt" bigtab bigext "main:-dTHERE -dHIDIRECT" hidirect
  lkr=small.lkr program "1d1951 -ms $opt" 1d1951 main.o bigtab.o bigext.o hidirect.o
  sizes_program "-ml $opt"
  sizes_program "-ms -Oi+ $opt"
done
[ -z "${TQ_LARGE_SETTINGS:-}" ] || echo "programs: $programs, wrong: $wrong"
# The labels of bigtab.o: every relocation past 32767 names one.
compile 1d3135 "" bigtab
run "$COFFDUMP" bigtab.o
check_contains "$out" "big+32768" "the label 32768 bytes into big"

lkr=small.lkr

# The small model's 16-bit addresses of what lies above 64 KB.
compile 1d1951 -ms "bigtab:-dHIGH"
link_device 1d1951 prog main.o bigtab.o bigext.o hidirect.o
check_rc 1 "-ms, big above 64 KB"
# qr's initial value, big + 39999, names the label 32768 bytes into big.
check_contains "$out" "section '.idata_bigtab.o', symbol 'big+32768' reaches program memory above 64 KB (0x0001a43f), out of reach of its 16-bit address. Compile with -ml" "-ms, big above 64 KB"
compile 1d1951 -ms bigtab "main:-dHICODE -dHIDIRECT" hicode
link_device 1d1951 prog main.o bigtab.o bigext.o hicode.o hidirect.o
check_rc 1 "-ms, function pointers above 64 KB"
check_contains "$out" "symbol 'higet' reaches program memory above 64 KB (0x0001c000)" "-ms, function pointers above 64 KB"
# An array of 70000 bytes from below 64 KB: its object records its size as
# at least 65535 bytes (its 16-bit field cut short once let the link pass).
printf '%s\n' 'rom const unsigned char t[70000] = {1};' 'rom const unsigned char *p = t;' \
  'int main(void) { return *p; }' > near.c
compile 1d1951 -ms near
lkr= link_device 1d1951 prog near.o
check_rc 1 "-ms, a 16-bit address of an array past 64 KB"
check_contains "$out" "symbol 't' reaches program memory above 64 KB" "-ms, an array past 64 KB"
says docs/program-memory.md "the object file records its size as at least 65,535 bytes"

# Error 1314: the upper byte of another file's object's address, an offset
# past 32767, in an initialiser; a 16-bit one needs no more.
init='extern rom const unsigned char big[40000];
rom const unsigned char *qr = big + 39999;'
E="Error [1314] offset 39999 from external symbol 'big' out of reach of a relocation"
printf '%s\n' "$init" | refused_alone init.c "init.c:2:$E" -p=1d1951 -ml
printf '%s\n' "$init" | accepted init.c -p=1d1951 -ms

finish
