#!/usr/bin/env bash
# Member and index chains of structure values: what a call, a '?:', an
# assignment or a comma gives, read at constant and variable indexes at
# every depth, with elements of one byte (an array of one element at offset
# 0 inside an array of such), of two and of four, in a value of 2 bytes
# (back in PRODL and PRODH), of 3 to 4 (a temporary) and of 33 (on the
# stack); structures in program memory (near and far) as operands of '?:'
# and of commas; and a union member assigned a value computed from another
# member that it overlaps in part. Each chain of a value must read what the
# same chain of the object reads; main returns the number of the first
# failed check.
. "$(dirname "$0")/tqcclib.sh"
need "$TQCC" "$TQ_BIN/_tqlink" "$SIM" "$COFFDUMP" "$FIXTURES/startup.o" "$FIXTURES/mathlib.o" \
  "$FIXTURES/dalvo_test.lkr"

cd "$tq_scratch" || exit 1
cat > chains.c <<'C'
typedef struct { unsigned char raw[1]; } U1;
typedef struct { int w[1]; } W1;
typedef struct { U1 s[2]; } S;                          /* 2 bytes: PRODL, PRODH */
typedef struct { unsigned char pre; U1 s[3]; } SP;      /* a member before s */
typedef struct { W1 a[2]; } SW;                         /* elements of 2 bytes */
typedef struct { long l[1]; U1 one[1]; U1 s[2]; } L;    /* arrays of one element */
typedef struct { unsigned char h; SP q[3]; unsigned char z[17]; } BIG;  /* 33 bytes */

#pragma udata chains
far S gS, hS, tS; far SP gSP, hSP, tSP; far SW gSW, hSW, tSW; far L gL, hL, tL; far BIG gBIG, hBIG, tBIG;
#pragma udata
/* Far in sections of their own: with -Oa+ the access bank could not hold them. */
#pragma idata small
far unsigned char v = 1, z, m, k0, k1 = 1, k2 = 2, k3 = 3, k100 = 100, n;
far int i1 = 1;
far unsigned long sink, sa = 0x12345678UL, sb = 0x9ABCDEF0UL;
#pragma idata

S mkS(void) { return gS; }
SP mkSP(void) { return gSP; }
SW mkSW(void) { return gSW; }
L mkL(void) { return gL; }
BIG mkBIG(void) { return gBIG; }
/* An index whose call uses temporaries of its own. */
unsigned char kf(unsigned char n) { sink = sa * (sb + sa * (sb + sa * n)); return n; }

void fill(unsigned char *p, unsigned char n, unsigned char salt)
{
    unsigned char i;
    for (i = 0; i < n; i++)
        p[i] = (unsigned char)(i * 7 + salt);
}

/* The chain of every kind of value against the chain of the object. */
#define EACH(T, chain, n) \
    if ((mk##T() chain) != (g##T chain)) return n; \
    if (((v ? g##T : h##T) chain) != (g##T chain)) return n + 1; \
    if (((t##T = g##T) chain) != (g##T chain)) return n + 2; \
    if (((m++, g##T) chain) != (g##T chain)) return n + 3; \
    if (((v ? mk##T() : h##T) chain) != (g##T chain)) return n + 4; \
    if (((z ? h##T : mk##T()) chain) != (g##T chain)) return n + 5;

unsigned char values(void)
{
    fill((unsigned char *)&gS, sizeof gS, 3); fill((unsigned char *)&hS, sizeof hS, 90);
    fill((unsigned char *)&gSP, sizeof gSP, 5); fill((unsigned char *)&hSP, sizeof hSP, 91);
    fill((unsigned char *)&gSW, sizeof gSW, 7); fill((unsigned char *)&hSW, sizeof hSW, 92);
    fill((unsigned char *)&gL, sizeof gL, 9); fill((unsigned char *)&hL, sizeof hL, 93);
    fill((unsigned char *)&gBIG, sizeof gBIG, 11); fill((unsigned char *)&hBIG, sizeof hBIG, 94);
    gS.s[1].raw[0] = 0x21;
    if (mkS().s[1].raw[k0] != 0x21 || mkS().s[k1].raw[k0] != 0x21) return 1;
    EACH(S, .s[1].raw[k0], 10)
    EACH(S, .s[k1].raw[k0], 20)
    EACH(S, .s[k1].raw[0], 30)
    EACH(S, .s[kf(1)].raw[kf(0)], 40)
    EACH(SP, .s[2].raw[k0], 50)
    EACH(SP, .s[k2].raw[k0], 60)
    EACH(SP, .s[i1].raw[k0 + k0], 70)
    EACH(SW, .a[1].w[k0], 80)
    EACH(SW, .a[k1].w[0], 90)
    EACH(L, .l[k0], 100)
    EACH(L, .one[k0].raw[k0], 110)
    EACH(L, .s[k1].raw[k0], 120)
    EACH(BIG, .q[2].s[k1].raw[k0], 130)
    EACH(BIG, .q[k2].s[2].raw[k0], 140)
    EACH(BIG, .q[k1].s[k2].raw[kf(0)], 150)
    EACH(BIG, .z[k3 + 13], 160)
    if (m != 16 * 1) return 170;
    return 0;
}

/* Structures in program memory as operands. */
struct R { unsigned char a; unsigned char b; unsigned char c[3]; };
struct M { unsigned char m; int w; };
rom struct R r1 = {1, 2, {3, 4, 5}}, r2 = {6, 7, {8, 9, 10}};
rom struct R ra[3] = {{11, 12, {13, 14, 15}}, {16, 17, {18, 19, 20}}, {21, 22, {23, 24, 25}}};
far rom struct R fr = {31, 32, {33, 34, 35}};
near rom struct R nr = {41, 42, {43, 44, 45}};
rom struct M rm[2] = {{50, 3000}, {51, 3100}};
rom U1 ru = {{0x5A}};
far struct R g1 = {61, 62, {63, 64, 65}}, xr;
far struct M gm = {70, 7000};
far U1 gu = {{0x77}};
struct R id(struct R s) { return s; }

unsigned char roms(void)
{
    if ((v ? r1 : g1).b != 2 || (z ? r1 : g1).b != 62) return 201;
    if ((v ? r1 : r2).c[1] != 4 || (z ? r1 : r2).c[k2] != 10) return 202;
    if ((v ? ra[v] : g1).b != 17 || (v ? g1 : r1).b != 62) return 203;
    if ((n++, ra[k1]).a != 16 || (n++, ra[k2]).c[k1] != 24) return 204;
    if ((v ? fr : nr).c[k2] != 35 || (z ? fr : nr).b != 42 || (n++, fr).c[0] != 33) return 205;
    if ((n++, rm[k1]).w != 3100 || (v ? rm[0] : gm).w != 3000 || (z ? rm[0] : gm).m != 70) return 206;
    if ((n++, ru).raw[k0] != 0x5A || (z ? gu : ru).raw[0] != 0x5A) return 207;
    if ((v ? (n++, ra[k2]) : g1).c[k0] != 23) return 208;
    xr = (n++, ra[k1]);
    if (xr.b != 17 || id((n++, r2)).c[2] != 10 || id(v ? nr : fr).a != 41) return 209;
    if (n != 8) return 210;
    return 0;
}

/* A union member computed from a member it overlaps in part. */
union OV { unsigned char b[8]; unsigned long m0; struct { signed char c; long l; } m1; };
union OW { unsigned int w[2]; struct { unsigned char c; unsigned int x; unsigned char d; } s; };
far union OV ov1 = {{1, 2, 3, 4, 5, 6, 7, 8}}, ov2 = {{1, 2, 3, 4, 5, 6, 7, 8}};
far union OW ow = {{0x0201, 0x0403}};

unsigned char unions(void)
{
    ov1.m1.l = (long)k100 - (long)ov1.m0;
    if (ov1.m1.l != (long)0xFBFCFE63UL || ov1.b[0] != 1 || ov1.b[5] != 6) return 221;
    ov2.m1.l = (long)ov2.m0 + (long)k100;
    if (ov2.m1.l != 0x04030265L) return 222;
    ow.s.x = ow.w[0] + ow.w[1];
    if (ow.s.x != 0x0604 || ow.w[0] != 0x0401) return 223;
    ov2.m0 = ov2.m0 + 1;
    if (ov2.m0 != 0x03026502UL) return 224;
    return 0;
}

int main(void)
{
    unsigned char f;
    f = values();
    if (f == 0)
        f = roms();
    if (f == 0)
        f = unions();
    return f;
}
C
for options in "" "-Oi+ -ml" "-Ol+ -ls" "-O- -Oa+" "-On0"; do
  rm -f chains.o chains.cof
  # shellcheck disable=SC2086 # no options is no word
  run "$TQCC" -q $options chains.c
  healthy "chains.c $options"
  check_rc 0 "chains.c $options"
  [ "$rc" -eq 0 ] || continue
  link_fixtures chains chains.o
  check_rc 0 "chains.c $options: the link"
  run "$SIM" --check-stack --print _main_result:2 chains.cof
  check_rc 0 "chains.c $options: the run"
  check_out "_main_result = 0 (0x0000)" "chains.c $options: the failed check"
done
finish
