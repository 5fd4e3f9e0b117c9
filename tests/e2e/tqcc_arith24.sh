#!/usr/bin/env bash
# tqcc compiles 24-bit arithmetic: short long and unsigned short long
# globals in a bank and in the access bank, locals, structure members,
# objects through pointers and in program memory (near and far), with + - &
# | ^ ~, compound assignments, * / % (library calls and products by
# constants), ++ and -- (in program memory too), shifts by a variable and by
# constants. With and without -O-: no message, -x shows the rules expected
# per function, coffdump reads the object, and it links with the register
# definitions and the math library's stand-in. (The values are checked by
# tests/runtime/differential_arith24_test.cpp.)
. "$(dirname "$0")/tqcclib.sh"
need "$TQCC" "$COFFDUMP" "$FIXTURES/sfr.o" "$FIXTURES/mathlib.o"

cat > arith24.c <<'C'
#pragma udata access fast
near short long na;
near unsigned short long nu;
#pragma udata
short long a, b, r;
unsigned short long u, v, w;
unsigned char c, n;
struct S { char x; short long m; } s;
short long *p;
far rom int *fip;
rom short long ra;
far rom unsigned short long fra;
far rom char table[4];

void values(void)
{
    r = a + b;
    r = na - b;
    w = u & v;
    w = u | nu;
    w = nu ^ v;
    r = ~a;
    r = a + 5;
    w = u + c;
    w = (unsigned short long)(table + c);
}

void library(void)
{
    r = a * b;
    w = u * v;
    r = a / b;
    w = u / v;
    r = a % b;
    w = u % v;
    r = a * 4;
    r = a * -256;
    r = a * 10;
    a *= b;
    u /= v;
    na %= b;
    a *= 8;
    *p *= b;
    r = (*p /= b);
}

void assigns(void)
{
    short long l0, l;
    l0 = a;
    l = b;
    a += b;
    na -= b;
    a &= b;
    nu |= v;
    a ^= b;
    r = (a += b);
    *p += b;
    *p -= 5;
    r = (*p += na);
    *p &= 0x00FF00;
    r = (*p ^= b);
    l += 7;
    r = (l -= 1);
    r = l + l0;
}

void steps(void)
{
    short long l;
    l = a;
    a++;
    --na;
    r = a++;
    r = --na;
    s.m++;
    r = ++s.m;
    (*p)++;
    r = (*p)--;
    l++;
    r = l--;
    fip++;
    ra++;
    ra--;
    r = --ra;
    fra--;
    r = fra--;
}

void shifts(void)
{
    r = a << n;
    w = u >> n;
    a <<= n;
    na >>= n;
    *p <<= n;
    r = (*p >>= n);
    r = a << 3;
    w = u >> 23;
    ra += b;
    fra -= b;
    ra *= b;
    fra %= v;
    ra <<= n;
    fra >>= n;
}
C

for opts in "" "-O-"; do
  rm -f arith24.o arith24.err
  run "$TQCC" -q $opts -x arith24.c
  check_rc 0 "arith24.c $opts: compiles"
  check_no_file arith24.err "arith24.c $opts: no error file"
  case "$out" in *Error*|*Warning*|*"internal error"*) fail "arith24.c $opts: a message: $out" ;; esac
  trace=$out
  # The rules each function's statements take, from the -x trace lines of
  # that function's source lines.
  while IFS='|' read -r f rule; do
    first=$(grep -n "^void $f(void)" arith24.c | cut -d: -f1)
    last=$(awk -v s="$first" 'NR > s && /^}/ { print NR; exit }' arith24.c)
    lines=$(printf '%s\n' "$trace" | awk -v s="$first" -v e="$last" '$1 ~ /^[0-9]+:$/ { n = $1 + 0; if (n > s && n < e) print }')
    check_contains "$lines" "$rule" "arith24.c $opts: $f takes $rule"
  done <<'RULES'
values|rv24ram16: I_ADD24(v24ram16,v24ram16)
values|rv24ram16: I_COM24(v24ram16)
values|rv24ram16: I_ADD24(prom24,rv24ram16)
library|mul24result: I_MUL24S(v24ram16,barg24)
library|aarg24result: I_DIV24U(v24ram16,barg24)
library|rv24ram16: rem24result
library|rv24ram16: I_MUL24S(v24ram16,I_CNST24)
library|aarg24result: I_DIV24AS(I_IND24RAM16(v16ram16),barg24)
assigns|v24ram16: I_ADD24A(obj24ram16,v24ram16)
assigns|stmt: I_ADD24A(I_IND24RAM16(v16ram16),v24ram16)
assigns|stmt: I_BAND24A(I_IND24RAM16(v16ram16),cnst24)
assigns|rv24ram16: I_SUB24A(I_IND24RAM16(pstk),cnst24)
steps|rv24ram16: I_PSTINC24RAM(obj24ram16)
steps|stmt: I_PSTINC24RAM(I_IND24RAM16(pstk))
steps|stmt: I_PSTDEC24ROM(I_IND24ROM16(rv16ram8))
steps|rv24ram16: I_PREDEC24ROM(I_IND24ROM16(rv16ram8))
steps|stmt: I_PSTDEC24ROM(I_IND24ROM24(rv24ram8))
shifts|rv24ram16: I_SHL24(v24ram16,wreg)
shifts|stmt: I_SHL24A(I_IND24RAM16(v16ram16),wreg)
shifts|obj24rom24: I_MOD24AU(obj24rom24,barg24)
shifts|obj24rom16: I_SHL24A(obj24rom16,v8ram16)
RULES
  run "$COFFDUMP" arith24.o
  check_rc 0 "arith24.c $opts: coffdump reads the object"
  for f in values library assigns steps shifts; do
    check_contains "$out" "_n_name=$f," "arith24.o $opts: function $f"
  done
  for routine in FXM2424S FXM2424U FXD2424S FXD2424U; do
    check_contains "$out" "]= $routine" "arith24.o $opts: the routine $routine named in the object"
  done
  run "$TQ_BIN/_tqlink" /q /o arith24.cof "$FIXTURES/dalvo_test.lkr" "$FIXTURES/sfr.o" "$FIXTURES/mathlib.o" arith24.o
  check_rc 0 "arith24.o $opts: links with the register definitions and the math library"
done

finish
