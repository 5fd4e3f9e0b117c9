#!/usr/bin/env bash
# tqcc compiles 16-bit addition, subtraction and the bitwise operators: int
# and unsigned int operands in a bank and in the access bank, constants, an
# unsigned char operand, the distance of two array elements, += and -= on
# globals, frame locals and through pointers with their values used, the low
# and high byte of an int, one-byte mask tests. The objects read back with
# coffdump and link with the register definitions. (Their values are checked
# by the differential table, tests/runtime/differential_test.cpp.)
#
# Constructs whose other operations are compiled by rules still to be written
# (a byte index into an array, a signed division) may be refused with error
# 1190 and nothing else: never an internal error or a crash.
. "$(dirname "$0")/tqcclib.sh"
need "$TQCC" "$COFFDUMP" "$FIXTURES/sfr.o"

cat > arith.c <<'C'
#pragma udata access fast
near int na;
near unsigned int nu;
#pragma udata
int a, b, r;
unsigned int u, v, w;
unsigned char c, lo, hi;
char arr[12];
int *ip = &a;

void values(void)
{
    r = a + b;
    r = na - b;
    r = b - na;
    w = u & v;
    w = nu | v;
    w = v ^ nu;
    r = a + 0x1234;
    r = 0x00FF & a;
    w = u | 0x8000;
    w = nu ^ 0xFFFF;
    w = u - 1;
    u = u & 0x00FF;
}

void bytes(void)
{
    w = u + c;
    w = nu - c;
    u += c;
    nu -= c;
    u &= c;
    u |= c;
    u ^= c;
    r = &arr[7] - &arr[2];
    lo = (unsigned char)(u & 0x0F);
    hi = (unsigned char)(u / 256);
    hi = (unsigned char)(nu / 256);
    if (u & 0x0080)
        lo = 1;
    if (nu & 0x8000)
        hi = 2;
    if (u & 0x00FF)
        lo = 3;
}

void assigns(void)
{
    int l0, l;
    l0 = a;
    l = b;
    a += b;
    na -= b;
    na += 5;
    b -= 0x0101;
    l += 1;
    l -= 1;
    r = (l += 300);
    r = (l0 -= 2);
    *ip += 5;
    *ip -= 1;
    r = (*ip += b);
    r = (*ip -= na);
    r = l + l0;
}
C

cat > later.c <<'C'
unsigned int w;
int s;
unsigned char c, f;
int table[8];

void later(void)
{
    w = table[c];
    f = (signed char)(s / 256);
}
C

for opts in "" "-O-"; do
  rm -f arith.o arith.err
  run "$TQCC" -q $opts arith.c
  check_rc 0 "arith.c $opts: compiles"
  check_out "" "arith.c $opts: nothing to say"
  check_no_file arith.err "arith.c $opts: no error file"
  run "$COFFDUMP" arith.o
  check_rc 0 "arith.c $opts: coffdump reads the object"
  for f in values bytes assigns; do
    check_contains "$out" "_n_name=$f," "arith.o $opts: function $f"
  done
  run "$TQ_BIN/_tqlink" /q /o arith.cof "$FIXTURES/dalvo_test.lkr" "$FIXTURES/sfr.o" arith.o
  check_rc 0 "arith.o $opts: links with the register definitions"

  rm -f later.o later.err
  run "$TQCC" -q $opts later.c
  case $rc in
    0)
      # s / 256 calls the signed division routine.
      run "$TQ_BIN/_tqlink" /q /o later.cof "$FIXTURES/dalvo_test.lkr" "$FIXTURES/sfr.o" "$FIXTURES/mathlib.o" later.o
      check_rc 0 "later.o $opts: links with the register definitions and the math library" ;;
    [1-9]|[1-2][0-9])
      # Only "operation not supported" errors, one per refused statement.
      others=$(printf '%s\n' "$out" | grep -v '^later.c:[0-9]*:Error \[1190\] operation not supported: ' | grep -v '^$')
      [ -z "$others" ] || fail "later.c $opts: messages other than 1190: $others"
      check_no_file later.o "later.c $opts: no object after an error" ;;
    *) fail "later.c $opts: status $rc" ;;
  esac
done

finish
