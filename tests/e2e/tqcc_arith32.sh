#!/usr/bin/env bash
# tqcc compiles 32-bit arithmetic: long and unsigned long globals in a bank
# and in the access bank, frame locals, structure members, objects reached
# through pointers and objects in program memory at near and far addresses,
# through + - & | ^, * / % (library calls and constants), ++ and --, shifts
# by a byte and by constants, the whole-byte idioms, ~ and masks with
# constants, widened bytes and words, and every compound assignment. The
# objects read back with coffdump and link with the register definitions and
# the math library's stand-ins. (Their values are checked by the
# differential rows, tests/runtime/differential_arith32_test.cpp.)
#
# Constructs that no rule covers may be refused with error 1190 and nothing
# else: never an internal error or a crash.
. "$(dirname "$0")/tqcclib.sh"
need "$TQCC" "$COFFDUMP" "$FIXTURES/sfr.o" "$FIXTURES/mathlib.o"

cat > arith32.c <<'C'
#pragma udata access fast
near unsigned long na;
near long ns;
near unsigned char nc;
#pragma udata
unsigned long a, b, d;
long s, t;
unsigned char c, n;
unsigned int w;
signed char sc;
struct pair { char tag; long v; unsigned long u; } g;
unsigned long *p = &a;
long *q = &s;
rom unsigned long r = 7;
far rom long fr = -7;
rom unsigned long *rp = &r;

void values(void)
{
    d = a + b; d = na - b; d = b & na; d = a | b; d = b ^ na;
    s = s * t; d = a * b; d = a / b; s = s / t; d = a % b; s = s % t;
    d = a * 4; d = a * 256; d = a * 10; s = s * -1; d = a / 8; s = s / 4; d = a / 0xFFFFFFFF;
    d = 0x0012FF00 / a; d = a * (b / d);
    d = a << n; d = a >> n; d = a >> 24; d = a >> 3; d = na >> 1;
    c = (unsigned char)(a >> 8); c = (unsigned char)(na >> 24);
    d = (unsigned long)c << 16; s = (long)sc << 24; d = *p >> 8; d = *p >> 16;
    d = ~a; d = ~(a + b); d = a & 0xFF00FF00; na = b | 0xFF; d = (a + b) ^ 0xFFFFFFFF;
    c = (unsigned char)(a & 0x1FF);
}

void assigns(void)
{
    long l = 5;
    unsigned long m = 9;
    a += b; na -= b; a &= b; na |= b; a ^= b;
    a *= b; na /= b; s %= t; a *= 3; na /= 5; s /= -3;
    a += c; na -= w; a &= nc; na |= w; a ^= c;
    *p += b; *p -= na; *p += 256; d = (*p += b); *p *= b; *p /= b; *p %= b;
    *p &= b; *p |= na; *p ^= 0x1111; d = (*p &= 0xFF); *p += c; *p -= w;
    *p <<= n; d = (*p >>= n);
    l += 5; l -= 7; d = (l -= 3); l <<= n; l <<= 4; l >>= n; d = l * 3;
    g.v += s; g.u -= b; g.u <<= n; g.v++; d = --g.u;
    r += a; r -= na; r &= b; r |= na; r ^= b; r *= a; r /= a; r %= a; r <<= n; r >>= n;
    fr += s; fr ^= s; fr /= s; fr %= s;
    d = l + m;
}

void steps(void)
{
    long l = 0;
    a++; ++na; d = a--; d = --na; s++; d = s++; d = ++s;
    (*p)++; d = (*p)--; d = ++(*p); --(*q);
    l++; d = l--; d = ++l;
    (*rp)++; d = ++(*rp); r++; d = r++;
    --r; r--; d = --(*rp); d = (*rp)--;
}
C


for opts in "" "-O-"; do
  rm -f arith32.o arith32.err
  run "$TQCC" -q $opts arith32.c
  check_rc 0 "arith32.c $opts: compiles"
  check_out "" "arith32.c $opts: nothing to say"
  check_no_file arith32.err "arith32.c $opts: no error file"
  run "$COFFDUMP" arith32.o
  check_rc 0 "arith32.c $opts: coffdump reads the object"
  for f in values assigns steps; do
    check_contains "$out" "_n_name=$f," "arith32.o $opts: function $f"
  done
  # (A name of eight characters or more lies in the string table.)
  check_contains "$out" "_n_name=FXM3232," "arith32.o $opts: calls FXM3232"
  for routine in FXD3232U FXD3232S; do
    check_contains "$out" "= $routine" "arith32.o $opts: calls $routine"
  done
  run "$TQ_BIN/_tqlink" /q /o arith32.cof "$FIXTURES/dalvo_test.lkr" "$FIXTURES/sfr.o" "$FIXTURES/mathlib.o" arith32.o
  check_rc 0 "arith32.o $opts: links with the register definitions and the math library"
done

# A constant divisor of 0: error 1104, no object.
cat > zero.c <<'C'
unsigned long a, d;
long s;
void f(void) { d = a / 0; s /= 0; }
C
rm -f zero.o
run "$TQCC" -q zero.c
check_rc 2 "zero.c: refused"
check_contains "$out" "zero.c:3:Error [1104] division by zero in constant expression" "zero.c: error 1104"
others=$(printf '%s\n' "$out" | grep -v 'Error \[1104\]' | grep -v 'Warning \[2071\]' | grep -v '^$')
[ -z "$others" ] || fail "zero.c: messages other than 1104 and warning 2071: $others"
check_no_file zero.o "zero.c: no object after an error"

finish
