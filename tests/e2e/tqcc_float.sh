#!/usr/bin/env bash
# tqcc compiles float arithmetic: + - * / of globals, members, locals,
# values behind pointers and program-memory floats with variables and
# constants, compound assignments, ++ and -- as statements and as values,
# conversions from and to char (signed and unsigned), < <= > >= in
# conditions and as int values (each its own library test), == and != too
# (the library's equality test); conversions from and to int,
# short long and long, signed and unsigned. The objects name the float
# library's routines as external symbols and link with the test device's
# fixtures (whose math library defines them). (The values are checked by the
# differential rows, tests/runtime/differential_float_test.cpp.)
. "$(dirname "$0")/tqcclib.sh"
need "$TQCC" "$COFFDUMP" "$FIXTURES/mathlib.o"

cat > floats.c <<'C'
#pragma udata access fast
near float n;
#pragma udata
float a, b, c;
struct point { float x, y; } pt;
float arr[4];
float *p = &b;
rom float r = 2.5;
far rom float fr = -1.0;
rom float *rp = &r;
far rom float *fp = &fr;
signed char sc;
unsigned char uc;
int t;

void arithmetic(void)
{
    float l;
    l = a;
    c = a + b;
    c = a - 2.5;
    c = a * b * c;
    c = a / (b - c);
    pt.x = pt.y * l;
    arr[2] = *p + n;
    c = r * a;
    c = n - fr;
    l = l / 4.0;
    c = l;
}

void assignments(void)
{
    float l;
    l = 1.0;
    a += b;
    n -= a;
    pt.y *= 3.0;
    arr[1] /= b;
    *p += a;
    l -= a;
    c = (a *= b);
    r += a;
    fr -= a;
    r *= b;
    fr /= b;
    *rp += a;
    *fp *= a;
    c = (*rp -= b);
    c = l;
}

void steps(void)
{
    float l;
    l = 0.5;
    a++;
    --b;
    c = a++ + b;
    c = --pt.x;
    (*p)++;
    c = (*p)--;
    l++;
    c = --l;
    r++;
    --fr;
    c = r--;
    c = ++fr;
    (*rp)++;
    c = --*fp;
}

void conversions(void)
{
    sc = a;
    uc = b;
    a = sc;
    b = uc;
    c = sc * a;
}

void comparisons(void)
{
    if (a < b)
        t = 1;
    if (a <= b)
        t = 2;
    if (a > b)
        t = 3;
    if (a >= b)
        t = 4;
    t = a < b;
    t = c >= n;
    if (a == b)
        t = 5;
    t = a != c;
}
C

cat > wide.c <<'C'
float f;
int i;
unsigned int u;
short long sl;
unsigned short long usl;
long l;
unsigned long ul;

void wide(void)
{
    i = f;
    u = f;
    sl = f;
    usl = f;
    l = f;
    ul = f;
    f = i;
    f = u;
    f = sl;
    f = usl;
    f = l;
    f = ul;
}
C

for opts in "" "-O-"; do
  rm -f floats.o floats.err
  run "$TQCC" -q $opts floats.c
  check_rc 0 "floats.c $opts: compiles"
  check_out "" "floats.c $opts: nothing to say"
  check_no_file floats.err "floats.c $opts: no error file"
  run "$COFFDUMP" floats.o
  check_rc 0 "floats.c $opts: coffdump reads the object"
  # Functions and routines by name (a name of more than 8 characters
  # stands in the string table); the routines are resolved by the link
  # below from the fixtures' math library only.
  for name in arithmetic assignments steps conversions comparisons FPA32 FPS32 FPM32 FPD32 INT3208 FLO0832S \
    FLO0832U TALTB32 TAGTB32 TALEB32 TAGEB32 TAEQB32; do
    printf '%s\n' "$out" | grep -Eq "(_n_name=|\]= )$name(,|\$)" || fail "floats.o $opts: no symbol $name"
  done
  run "$TQ_BIN/_tqlink" /q /o floats.cof "$FIXTURES/dalvo_test.lkr" "$FIXTURES/sfr.o" floats.o
  [ "$rc" -ne 0 ] || fail "floats.o $opts: links without the math library"
  run "$TQ_BIN/_tqlink" /q /o floats.cof "$FIXTURES/dalvo_test.lkr" "$FIXTURES/sfr.o" "$FIXTURES/mathlib.o" floats.o
  check_rc 0 "floats.o $opts: links with the fixtures"

  rm -f wide.o wide.err
  run "$TQCC" -q $opts wide.c
  check_rc 0 "wide.c $opts: compiles"
  check_out "" "wide.c $opts: nothing to say"
  run "$COFFDUMP" wide.o
  for name in INT3216 INT3224 INT3232 FLO1632S FLO1632U FLO2432S FLO2432U FLO3232S FLO3232U; do
    printf '%s\n' "$out" | grep -Eq "(_n_name=|\]= )$name(,|\$)" || fail "wide.o $opts: no symbol $name"
  done
  run "$TQ_BIN/_tqlink" /q /o wide.cof "$FIXTURES/dalvo_test.lkr" "$FIXTURES/sfr.o" "$FIXTURES/mathlib.o" wide.o
  check_rc 0 "wide.o $opts: links with the fixtures"
done

finish
