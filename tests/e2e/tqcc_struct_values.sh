#!/usr/bin/env bash
# Structures and unions by value: a structure a call returns goes straight
# where it is used (an assignment's target, the argument of an enclosing
# call, the caller's own return), so structures up to the frame limit pass
# and return by value, and the temporary-data block (.tmpdata, in the access
# bank) does not grow with their size. The program checks its values against
# the host's; main returns the number of the first failed check.
. "$(dirname "$0")/tqcclib.sh"
need "$TQCC" "$TQ_BIN/_tqlink" "$SIM" "$COFFDUMP" "$FIXTURES/startup.o" "$FIXTURES/mathlib.o" \
  "$FIXTURES/dalvo_test.lkr"

cd "$tq_scratch" || exit 1
cat > sv.c <<'C'
typedef struct { unsigned char a; unsigned long b; } S5;
typedef struct { unsigned char x[33]; } S33;
typedef struct { unsigned long a; unsigned char b[40]; unsigned int c, d; } S48;
typedef struct { S5 in[2]; unsigned char b[54]; } S64;
typedef struct { unsigned char b[96]; unsigned long t; } S100;
typedef struct { unsigned char a; unsigned char b[6]; } M;

S5 set5(S5 s, unsigned char v) { s.a = v; s.b = s.b * 3 + v; return s; }
unsigned long sum5(S5 s) { return s.a + s.b; }
S5 id5(S5 s) { return s; }
void put5(S5 *p, unsigned char v) { *p = set5(*p, v); }
S33 mk33(unsigned char v) { S33 r; unsigned char i; for (i = 0; i < 33; i++) r.x[i] = v + i; return r; }
S33 mix33(S33 a, S33 b) { unsigned char i; for (i = 0; i < 33; i++) a.x[i] ^= b.x[32 - i]; return a; }
S48 f48(S48 s, unsigned char k) { unsigned char i; s.a = s.a * 7 + k; for (i = 0; i < 40; i++) s.b[i] += k + i; s.c ^= 0x1234; s.d += k; return s; }
S64 f64(S64 s) { unsigned char i; for (i = 0; i < 54; i++) s.b[i] = (unsigned char)(s.b[i] * 3 + i); s.in[1] = set5(s.in[0], 4); return s; }
S100 twist(S100 s) { unsigned char i; for (i = 0; i < 96; i++) s.b[i] = s.b[95 - i] + 1; s.t = s.t * 3; return s; }

M mkm(unsigned char v) { M r; unsigned char i; r.a = v; for (i = 0; i < 6; i++) r.b[i] = v + i; return r; }

unsigned long sum(const unsigned char *p, unsigned char n) { unsigned long s = 0; unsigned char i; for (i = 0; i < n; i++) s += (unsigned long)p[i] * (i + 1u); return s; }

S5 g;
unsigned char t1(void) { S5 l; g.a = 1; g.b = 77;
    if (sum5(set5(g, 5)) != 241) return 1;
    l = id5(id5(set5(g, 2)));
    if (l.a != 2 || l.b != 233) return 2;
    put5(&l, 6);
    if (l.a != 6 || l.b != 705) return 3;
    return 0; }
unsigned char t2(void) { S33 q; q = mix33(mk33(3), mk33(100));
    if (sum(q.x, 33) != 58711UL) return 4;
    return 0; }
unsigned char t3(void) { S48 h; unsigned char i; h.a = 5; h.c = 9; h.d = 100; for (i = 0; i < 40; i++) h.b[i] = i * 2;
    h = f48(f48(h, 1), 2);
    if (sum(h.b, 40) + h.a + h.c + h.d != 88106UL) return 5;
    return 0; }
unsigned char t4(void) { S64 e; unsigned char i; e.in[0] = g; for (i = 0; i < 54; i++) e.b[i] = i;
    e = f64(e);
    if (sum(e.b, 54) + e.in[1].b != 210115UL) return 6;
    return 0; }
unsigned char t5(void) { S100 w; unsigned char i; for (i = 0; i < 96; i++) w.b[i] = i; w.t = 11;
    w = twist(w);
    if (sum(w.b, 96) + w.t != 341073UL) return 7;
    return 0; }
unsigned char t6(void) { unsigned char k = 3; unsigned long r;
    r = mkm(7).b[2] + mkm(9).b[k] + mkm(4).a;
    if (r != 25) return 8;
    return 0; }
int main(void)
{
    unsigned char f;
    if ((f = t1()) != 0 || (f = t2()) != 0 || (f = t3()) != 0 || (f = t4()) != 0 || (f = t5()) != 0 || (f = t6()) != 0)
        return f;
    return 0;
}
C
run_program sv 16 "" "" -ls -Oa+ -ml -O

# Copies whose source or target is reached through an address: through a
# pointer, at a computed index, through a member of a pointed-to structure,
# to and from frame objects and parameters, from program memory (near and,
# with -ml, far), partly overlapping storage, and in an interrupt routine
# that a timer raises all through main's copies. Each copy is checked byte
# by byte against a snapshot of its source taken before it.
cat > sc.c <<'C'
#ifdef __Dalvo
extern volatile near unsigned char INTCON;
#define FAR far
#else
#define rom
#define FAR
unsigned char INTCON;
#endif
typedef struct { unsigned char a; unsigned char b[38]; unsigned char z; } B;
typedef struct { unsigned char k; B m; unsigned char t[3]; } O;
typedef struct { unsigned char a, b, c; } T3;
typedef struct { unsigned char x[128]; } L128;

#ifdef __Dalvo
#pragma udata one
#endif
FAR B ga[3], g;
FAR O go[2];
FAR T3 t3[2];
#ifdef __Dalvo
#pragma udata two
#endif
FAR unsigned char buf[100], snap[128];
#ifdef __Dalvo
#pragma udata three
#endif
typedef struct { unsigned char a; unsigned char b[10]; unsigned char z; } S12;
FAR L128 l128;
FAR S12 ia[3];
#ifdef __Dalvo
#pragma udata
#endif
unsigned char ii, ij, ibad, i, j, quiet;
unsigned int hits;
rom const B rg = {7, {1, 2, 3, 4, 5}, 9};
rom const B ra[2] = {{11, {12, 13}, 14}, {21, {22, 23, 24}, 25}};

void fill(void *p, unsigned char n, unsigned char v)
{ unsigned char *c; unsigned char k; c = (unsigned char *)p; for (k = 0; k < n; k++) c[k] = (unsigned char)(v + k * 7); }
void take(const void *p, unsigned char n)
{ const unsigned char *c; unsigned char k; c = (const unsigned char *)p; for (k = 0; k < n; k++) snap[k] = c[k]; }
unsigned char same(const void *p, unsigned char n)
{ const unsigned char *c; unsigned char k; c = (const unsigned char *)p; for (k = 0; k < n; k++) if (c[k] != snap[k]) return 0; return 1; }
unsigned char sameRom(const void *p, rom const unsigned char *r, unsigned char n)
{ const unsigned char *c; unsigned char k; c = (const unsigned char *)p; for (k = 0; k < n; k++) if (c[k] != r[k]) return 0; return 1; }

void cp(B *p, B *q) { *p = *q; }
void cp3(T3 *p, T3 *q) { *p = *q; }
void cp128(L128 *p, L128 *q) { *p = *q; }
void idx(void) { ga[i] = ga[j]; }
void fromIdx(B *p) { *p = ga[i]; }
void toIdx(B *p) { ga[i] = *p; }
void mem(O *p, O *q) { p->m = q->m; }
#ifdef __Dalvo
#pragma udata four
#endif
void viaLocal(B *p) { B l; l = *p; l.a++; *p = l; }
void viaLocalIdx(void) { B l; l = ga[i]; l.z ^= 0x55; ga[j] = l; }
void viaLocalMem(O *p) { B l; l = p->m; l.b[3] = 99; p->m = l; g = l; }
void viaParam(B *p, B v) { *p = v; v = *p; v.z ^= 1; g = v; }
void fromRom(B *p) { B l; *p = rg; ga[i] = ra[j]; l = ra[i]; l.a += 2; g = l; }
#ifdef __Dalvo
#pragma udata
#endif
unsigned char t1(void)
{
    fill(&ga[0], 40, 1); fill(&ga[1], 40, 2); take(&ga[1], 40);
    cp(&ga[0], &ga[1]); if (!same(&ga[0], 40) || !same(&ga[1], 40)) return 1;
    fill(&ga[0], 40, 3); take(&ga[0], 40);
    cp(&ga[0], &ga[0]); if (!same(&ga[0], 40)) return 2;
#ifdef __Dalvo
    /* Partly overlapping storage (undefined in C; the host skips it): a copy
       of the source's old contents, as a copy of separate storage gives. */
    fill(buf, 100, 5); take(buf, 40);
    cp((B *)(buf + 1), (B *)buf); if (!same(buf + 1, 40)) return 3;
    fill(buf, 100, 6); take(buf + 3, 40);
    cp((B *)buf, (B *)(buf + 3)); if (!same(buf, 40)) return 4;
#endif
    fill(&t3[0], 3, 8); fill(&t3[1], 3, 9); take(&t3[1], 3);
    cp3(&t3[0], &t3[1]); if (!same(&t3[0], 3)) return 5;
    if (quiet) return 0;  /* the stack holds no interrupt on top of 128 bytes */
    fill(&l128, 128, 10); fill(snap, 128, 11);
    cp128(&l128, (L128 *)snap); if (!same(&l128, 128)) return 6;
    return 0;
}
unsigned char t2(void)
{
    fill(ga, 120, 20); take(&ga[2], 40); i = 0; j = 2;
    idx(); if (!same(&ga[0], 40)) return 10;
    i = 1; j = 1; take(&ga[1], 40); idx(); if (!same(&ga[1], 40)) return 11;
    fill(&g, 40, 30); take(&g, 40); i = 2; toIdx(&g); if (!same(&ga[2], 40)) return 12;
    fill(&ga[1], 40, 31); take(&ga[1], 40); i = 1; fromIdx(&g); if (!same(&g, 40)) return 13;
    fromIdx(&ga[1]); if (!same(&ga[1], 40)) return 14;
    return 0;
}
unsigned char t3c(void)
{
    fill(go, 2 * sizeof(O), 40); take(&go[1].m, 40);
    mem(&go[0], &go[1]); if (!same(&go[0].m, 40) || go[0].k != 40 || go[0].t[0] != 71) return 20;
    mem(&go[1], &go[1]); if (!same(&go[1].m, 40)) return 21;
    fill(&g, 40, 50); take(&g, 40); snap[0]++;
    viaLocal(&g); if (!same(&g, 40)) return 22;
    fill(ga, 120, 60); take(&ga[1], 40); snap[39] ^= 0x55; i = 1; j = 0;
    viaLocalIdx(); if (!same(&ga[0], 40)) return 23;
    fill(go, 2 * sizeof(O), 70); take(&go[1].m, 40); snap[4] = 99;
    viaLocalMem(&go[1]); if (!same(&go[1].m, 40) || !same(&g, 40)) return 24;
    return 0;
}
unsigned char t4(void)
{
    B v;
    fill(&v, 40, 80); take(&v, 40);
    viaParam(&ga[2], v); if (!same(&ga[2], 40)) return 30;
    snap[39] ^= 1; if (!same(&g, 40)) return 31;
    i = 0; j = 1; fromRom(&ga[2]);
    if (!sameRom(&ga[2], (rom const unsigned char *)&rg, 40)) return 32;
    if (!sameRom(&ga[0], (rom const unsigned char *)&ra[1], 40)) return 33;
    take(&g, 40); snap[0] -= 2; if (!sameRom(snap, (rom const unsigned char *)&ra[0], 40)) return 34;
    return 0;
}

/* An interrupt routine copies through pointers and indexes while main does. */
void isrCopy(S12 *p) { S12 l; l = ia[ii]; *p = l; ia[ij] = *p; }
#ifdef __Dalvo
#pragma interrupt isr
#endif
void isr(void)
{
    S12 l;
    l = ia[ii]; ia[ij] = l; ia[2] = ia[ii]; isrCopy(&ia[1]);
    if (ia[1].z != ia[0].z || ia[2].b[9] != ia[0].b[9]) ibad = 1;
    hits++;
}
#ifdef __Dalvo
#pragma code high_vector=0x08
void high_vector(void)
{
    _asm goto isr _endasm
}
#pragma code
#endif
unsigned char t5(void)
{
    unsigned char n, f;
    fill(ia, 36, 90); ii = 0; ij = 1;
    quiet = 1;
    INTCON = 0xC0;
    for (n = 0; n < 12; n++) {
        f = t1() | t2() | t3c() | t4();
        if (f != 0) { INTCON = 0; return f; }
    }
    INTCON = 0;
    if (ibad) return 40;
    return 0;
}
int main(void)
{
    unsigned char f;
    f = t1(); if (f != 0) return f;
    f = t2(); if (f != 0) return f;
    f = t3c(); if (f != 0) return f;
    f = t4(); if (f != 0) return f;
    return t5();
}
C
run_program sc 8 "--timer-high 3001" "" -ls -Oa+ -ml -O -Ol+

# Values that must be held while the expression goes on (a member of a
# returned value, two of them in one statement, a structure '?:') take a
# frame temporary; x = c ? a : b assigns in each arm; a call's structure goes
# straight into a volatile object. The globals are far: with -Oa+ the access
# bank could not hold them.
cat > held.c <<'C'
typedef struct { unsigned char a; unsigned char b[39]; } B40;
typedef struct { unsigned char h[2]; B40 inner; unsigned char t[2]; } Big;
typedef struct { unsigned char x[24]; } B60;

B40 bump(B40 v, unsigned char k) { unsigned char i; v.a += k; for (i = 0; i < 39; i++) v.b[i] += i + k; return v; }
#pragma udata svheld
far B40 ga, gb; far volatile B40 gv;
#pragma udata svheld2
far Big gbig; far B60 g60, h60;
#pragma udata
unsigned char pick(B40 v) { return v.a + v.b[38]; }
B40 choose(unsigned char c) { return c ? ga : bump(gb, 1); }

unsigned char t7(unsigned char c)
{
    unsigned char r, i, k = 5;
    for (i = 0; i < 39; i++) { ga.b[i] = i; gb.b[i] = 100 + i; }
    ga.a = 3; gb.a = 50;
    r = bump(ga, 1).b[2];                       /* a member of a returned value */
    if (r != 5) return 11;
    if (bump(ga, 0).a == 3) r = 1; else r = 2;  /* a compared member */
    if (r != 1) return 12;
    r = bump(ga, 1).a + bump(gb, 2).b[k];       /* two held values in one statement */
    if (r != 4 + 112) return 13;
    return 0;
}
unsigned char t8(unsigned char c)
{
    B40 l; unsigned char r, i;
    l = gb;
    i = 5;                                      /* members of '?:' of objects */
    r = (c ? l : ga).b[3] + (!c ? gb : ga).a + (c ? gb : l).b[i];
    if (r != 103 + 3 + 105) return 23;
    l = c ? bump(ga, 1) : bump(gb, 2);          /* '?:' of two calls */
    if (l.a != 4 || l.b[9] != 19) return 14;
    ga = !c ? bump(ga, 1) : gb;                 /* '?:' of a call and a named one */
    if (ga.a != 50 || ga.b[0] != 100) return 15;
    for (i = 0; i < 24; i++) { g60.x[i] = i; h60.x[i] = 200 - i; }
    g60 = c ? h60 : g60;                        /* '?:' of two named */
    if (g60.x[23] != 177) return 16;
    gv = bump(gb, 3);                           /* a volatile target */
    if (gv.a != 53 || gv.b[1] != 105) return 17;
    gbig.h[1] = 9; gbig.t[0] = 8;
    gbig.inner = bump(gb, 1);                   /* a member in the middle */
    if (gbig.inner.b[38] != 177 || gbig.h[1] != 9 || gbig.t[0] != 8) return 18;
    r = bump(bump(gb, 1), 2).b[1];              /* nested calls */
    if (r != 106) return 19;
    return 0;
}
unsigned char t9(unsigned char c)
{
    unsigned char r;
    r = pick(c ? ga : gb);                      /* '?:' as an argument */
    if (r != 188) return 20;
    gv = choose(0);                             /* '?:' returned */
    if (gv.a != 51 || gv.b[0] != 101) return 21;
    r = (c ? bump(ga, 0) : gb).b[38];           /* a member of '?:' */
    if (r != 176) return 22;
    return 0;
}
/* A frame with no room for the value: an arm of a '?:' argument that is a
   comma ending in a call pushes the call's value from the stack. */
unsigned char t10(unsigned char c)
{
    unsigned char big[100], e, k;
    big[0] = c; k = 0;
    e = pick(bump(ga, 1));
    if (pick(big[0] ? (k++, bump(ga, 1)) : gb) != e || k != 1) return 24;
    if (pick(!big[0] ? gb : (k++, bump(ga, 1))) != e || k != 2) return 25;
    return 0;
}
int main(void) { unsigned char f; f = t7(1); if (f == 0) f = t8(1); if (f == 0) f = t9(1); if (f == 0) f = t10(1); return f; }
C
run_program held 4 "" "" -ls -Oa+ -ml -O -Ol+

# No copy of a structure takes its size in .tmpdata: into volatile objects
# (straight, each byte written once), assignments whose value is used
# (through pointers and indexes, of 84 bytes), copies of more than 128
# bytes through pointers (also overlapping), returns from pointers, indexes
# and program memory, and the values a frame has no room left for ('?:'
# into a target or as an argument or returned, members of returned
# structures at constant and variable indexes, a comma's call), while an
# interrupt routine copies structures of its own. The globals are far: with
# -Oa+ the access bank could not hold them.
cat > vheld.c <<'C'
#ifdef __Dalvo
extern volatile near unsigned char INTCON;
#else
unsigned char INTCON;
#endif
/* The frames of t4 and r1 leave no room for a 30-byte value (with -Ol+,
   whose locals are static, the programs take a small BIGN). */
#ifndef BIGN
#define BIGN 92
#endif
typedef struct { unsigned char a; unsigned char b[28]; unsigned char z; } M;
typedef struct { unsigned char x[84]; } T;
typedef struct { unsigned char x[150]; } L;

#pragma udata vh1
far M gm, gn, gma[3];
far unsigned char snap[84];
#pragma udata vh5
far volatile M vm, vma[2];
#pragma udata vh2
far T ta[2];
typedef struct { unsigned char a; unsigned char b[10]; unsigned char z; } S;
far S im, in, ima[2]; far volatile S ivm;
#pragma udata vh3
far L l1;
#pragma udata vh4
far L l2;
#pragma udata
M *mp; T *tp, *tq; L *lp, *lq;
unsigned char c, i, k, y, quiet;
rom const M rm = {1, {2, 3, 4}, 5};
rom const M rma[2] = {{11, {12, 13}, 14}, {21, {22, 23, 24}, 25}};

void fill(void *p, unsigned char n, unsigned char v)
{ unsigned char *q; unsigned char j; q = (unsigned char *)p; for (j = 0; j < n; j++) q[j] = (unsigned char)(v + j * 3); }
void take(const void *p, unsigned char n)
{ const unsigned char *q; unsigned char j; q = (const unsigned char *)p; for (j = 0; j < n; j++) snap[j] = q[j]; }
unsigned char same(const void *p, unsigned char n)
{ const unsigned char *q; unsigned char j; q = (const unsigned char *)p; for (j = 0; j < n; j++) if (q[j] != snap[j]) return 0; return 1; }
unsigned char filled(const void *p, unsigned char n, unsigned char v)
{ const unsigned char *q; unsigned char j; q = (const unsigned char *)p; for (j = 0; j < n; j++) if (q[j] != (unsigned char)(v + j * 3)) return 0; return 1; }
unsigned char sameRom(const void *p, rom const unsigned char *r, unsigned char n)
{ const unsigned char *q; unsigned char j; q = (const unsigned char *)p; for (j = 0; j < n; j++) if (q[j] != r[j]) return 0; return 1; }
M fm(unsigned char v) { M r; fill(&r, 30, v); return r; }
unsigned char sum(M v) { return v.a + v.b[27] + v.z; }
typedef struct { unsigned char q[4]; } Q;
typedef struct { unsigned char h; Q in; unsigned char t[25]; } P;
P fp(unsigned char v) { P r; fill(&r, 30, v); return r; }
unsigned char takeq(Q v) { return v.q[0] + v.q[3]; }
unsigned char takep(P v) { return v.h + v.t[24]; }
/* Parts of a returned value behind members, bit-fields and indexes at every
   depth, elements of one byte among them. */
typedef struct { unsigned char raw[1]; } U;
typedef struct { unsigned char lo : 3; unsigned char hi : 5; } B;
typedef struct { unsigned char a[6]; unsigned char f : 3; unsigned char g : 5; } E;
typedef struct { unsigned char h; U s[2]; B bb[2]; struct { unsigned char a : 2; unsigned char b : 6; } in; Q qa[2]; E e[2]; unsigned char t[2]; } V;
V *vp;
V fv(unsigned char v) { V r; fill(&r, 30, v); return r; }
#pragma udata vh6
far E ge; far volatile E vge;
unsigned char takee(E v) { return v.a[0] + v.a[5] + v.g; }
#pragma udata
E *ep;

/* Into volatile structures: each straight, the value of the assignment the value written. */
unsigned char t1(void)
{
    fill(&gm, 30, 1); fill(&gn, 30, 2); mp = &gn; c = 1;
    take(&gm, 30); vm = gm; if (!same((M *)&vm, 30)) return 1;
    take(&gn, 30); vm = c ? *mp : gm; if (!same((M *)&vm, 30)) return 2;
    vm = *mp; if (!same((M *)&vm, 30)) return 3;
    vm = rm; if (!sameRom((M *)&vm, (rom const unsigned char *)&rm, 30)) return 4;
    i = 1; vm = rma[i]; if (!sameRom((M *)&vm, (rom const unsigned char *)&rma[1], 30)) return 5;
    fill(snap, 30, 7); vm = fm(7); if (!same((M *)&vm, 30)) return 6;
    fill(&gn, 30, 9); take(&gm, 30); gn = vm = gm; if (!same(&gn, 30) || !same((M *)&vm, 30)) return 7;
    fill(&gn, 30, 10); take(&gn, 30); c = 0; gm = vm = c ? gm : *mp; if (!same(&gm, 30) || !same((M *)&vm, 30)) return 8;
    fill(snap, 30, 11); gn = vm = fm(11); if (!same(&gn, 30) || !same((M *)&vm, 30)) return 9;
    fill(&gm, 30, 12); take(&gm, 30); i = 1; vma[i] = gm; if (!same((M *)&vma[1], 30)) return 10;
    y = (vm = gm).b[4]; if (y != snap[5]) return 11;
    y = sum(vm = gm); if (y != (unsigned char)(snap[0] + snap[28] + snap[29])) return 12;
    return 0;
}

/* Assignments whose value is used, through pointers and indexes. */
unsigned char t2(void)
{
    fill(&ta[0], 84, 20); fill(&ta[1], 84, 21); tp = &ta[0]; tq = &ta[1];
    take(&ta[1], 84); fill(&gn, 30, 0);
    ta[0] = *tp = *tq; if (!same(&ta[0], 84)) return 20;
    fill(&ta[0], 84, 22); take(&ta[1], 84); c = 1; i = 0;
    ta[i] = *tp = (c ? ta[1] : *tp); if (!same(&ta[0], 84) || !same(&ta[1], 84)) return 21;
    fill(&gm, 30, 23); take(&gm, 30); mp = &gn; i = 2;
    gma[i] = *mp = gm; if (!same(&gn, 30) || !same(&gma[2], 30)) return 22;
    y = (*mp = gm).b[i]; if (y != snap[3]) return 23;
    return 0;
}

/* Copies of more than 128 bytes through pointers, also overlapping. */
unsigned char t3(void)
{
    unsigned char *b;
    if (quiet) return 0;
    fill(&l1, 150, 30); fill(&l2, 150, 31); lp = &l1; lq = &l2;
    *lp = *lq; if (!filled(&l1, 150, 31)) return 30;
    c = 0; fill(&l1, 150, 32); *lq = c ? *lq : l1; if (!filled(&l2, 150, 32)) return 31;
    fill(&l1, 150, 33); fill(&l2, 150, 0); l2 = *lp = l1; if (!filled(&l2, 150, 33)) return 32;
#ifdef __Dalvo
    /* Partly overlapping storage (undefined in C; the host skips it): a copy
       of the source's old contents. */
    b = (unsigned char *)&ta[0];
    fill(b, 158, 34); *(L *)(b + 5) = *(L *)b; if (!filled(b + 5, 150, 34)) return 33;
    fill(b, 158, 35); *(L *)b = *(L *)(b + 7); if (!filled(b, 150, 35 + 21)) return 34;
#endif
    return 0;
}

/* A frame without room for the held values. */
#ifdef __Dalvo
#pragma udata vh7
#endif
unsigned char t4(void)
{
    unsigned char big[BIGN];
    big[1] = 3; fill(&gm, 30, 40); fill(&gn, 30, 41); mp = &gn; c = 1; i = 2;
    take(&gm, 30); *mp = c ? gm : gn; if (!same(&gn, 30)) return 40;
    take(&gm, 30); gma[i] = c ? gm : *mp; if (!same(&gma[2], 30)) return 41;
    fill(snap, 30, 5); y = fm(5).b[2] + big[1]; if (y != snap[3] + 3) return 42;
    k = 4; y = fm(5).b[k]; if (y != snap[5]) return 43;
    c = 1; y = (c ? fm(5) : gm).b[2]; if (y != snap[3]) return 44;
    c = 0; fill(&gm, 30, 42); fill(&gn, 30, 43);
    y = sum(c ? gm : gn); if (y != 44) return 45;  /* 43 + 127 + 130 */
    fill(snap, 30, 6); gm = (k++, fm(6)); if (!same(&gm, 30) || k != 5) return 46;
    fill(&gm, 30, 44); take(&gm, 30); c = 1; gn = vm = c ? gm : *mp; if (!same(&gn, 30) || !same((M *)&vm, 30)) return 47;
    y = takeq(fp(7).in); if (y != 7 + 3 + 7 + 12) return 48;
    k = 1; y = takep((k++, fp(8))); if (y != (unsigned char)(8 + 8 + 29 * 3) || k != 2) return 39;
    vp = (V *)&ta[0]; fill(vp, 30, 9); i = 1; k = 0;
    if (fv(9).s[i].raw[k] != vp->s[1].raw[0] || fv(9).s[1].raw[k] != vp->s[1].raw[0]) return 38;
    if (fv(9).qa[i].q[k + 3] != vp->qa[1].q[3] || fv(9).qa[1].q[i] != vp->qa[1].q[1]) return 37;
    if (fv(9).bb[i].hi != vp->bb[1].hi || fv(9).bb[1].lo != vp->bb[1].lo || fv(9).in.b != vp->in.b) return 36;
    if (takeq(fv(9).qa[i]) != takeq(vp->qa[1]) || fv(9).t[i] != vp->t[1]) return 35;
    if (fv(9).e[i].g != vp->e[1].g || fv(9).e[k].f != vp->e[0].f) return 34;
    /* A structure of 7 bytes at a computed index: copied from the stack. */
    ge = fv(9).e[i]; if (ge.a[5] != vp->e[1].a[5] || ge.g != vp->e[1].g || ge.a[0] != vp->e[1].a[0]) return 82;
    vge = fv(9).e[k + 1]; if (vge.a[0] != vp->e[1].a[0] || vge.f != vp->e[1].f) return 81;
    if (takee(fv(9).e[i]) != takee(vp->e[1])) return 80;
    fill(&ge, 7, 0); ep = (E *)&ge; *ep = fv(9).e[k + 1]; if (ge.a[0] != vp->e[1].a[0] || ge.g != vp->e[1].g) return 86;
    /* Such an element as an arm of '?:' passed on, after a comma, and at a constant index: from the stack too. */
    fill(&ge, 7, 60); c = 1;
    if (takee(c ? fv(9).e[i] : ge) != takee(vp->e[1]) || takee(c ? ge : fv(9).e[k + 1]) != takee(ge)) return 89;
    c = 0;
    if (takee(c ? fv(9).e[i] : ge) != takee(ge) || takee(c ? ge : fv(9).e[1]) != takee(vp->e[1])) return 90;
    if (takee(c ? fv(9).e[i] : fv(9).e[k]) != takee(vp->e[0]) || takee(fv(9).e[1]) != takee(vp->e[1])) return 91;
    y = k; if (takee((k++, fv(9).e[i])) != takee(vp->e[1]) || k != y + 1) return 92;
    k = 0; fill(&ge, 7, 0); ge = (k++, fv(9).e[i]); if (ge.a[5] != vp->e[1].a[5] || ge.g != vp->e[1].g || k != 1) return 93;
    k = 0; y = (k++, fv(9).e[i]).a[k + 4]; if (y != vp->e[1].a[5] || k != 1) return 94;
    fill(&ge, 7, 0); *ep = (k++, fv(9).e[k - 1]); if (ge.a[0] != vp->e[1].a[0] || ge.g != vp->e[1].g) return 95;
    /* An arm of a '?:' argument that is a comma ending in a call's value or an element of it. */
    fill(&ge, 7, 60); c = 1; k = 0;
    if (takee(c ? (k++, fv(9).e[i]) : ge) != takee(vp->e[1]) || takee(c ? (k++, fv(9).e[1]) : ge) != takee(vp->e[1]) || k != 2) return 97;
    /* Such an element assigned to a volatile object and used: copied into it from the stack, read there
       (with -Ol+ the frame has room for the call's value, whose element still passes through .tmpdata). */
#if BIGN > 4
    fill(&ge, 7, 60); k = 0;
    y = (vge = fv(9).e[i]).a[k + 5]; if (y != vp->e[1].a[5] || vge.a[0] != vp->e[1].a[0] || vge.g != vp->e[1].g) return 98;
    fill(&ge, 7, 60); if (takee(vge = fv(9).e[i]) != takee(vp->e[1]) || vge.a[5] != vp->e[1].a[5]) return 99;
    if (takee(vge = (k++, fv(9).e[k - 1])) != takee(vp->e[0]) || k != 1 || vge.f != vp->e[0].f) return 100;
    c = 1; y = (vge = c ? fv(9).e[i] : ge).a[1]; if (y != vp->e[1].a[1] || vge.a[4] != vp->e[1].a[4]) return 101;
#endif
    /* A call's value assigned to a volatile object and used: the value written. */
    fill(snap, 30, 8); k = 4;
    y = (vm = fm(8)).b[2] + big[1]; if (y != snap[3] + 3 || !same((M *)&vm, 30)) return 79;
    y = (vm = fm(8)).b[k]; if (y != snap[5] || !same((M *)&vm, 30)) return 78;
    y = sum(vm = fm(8)); if (y != (unsigned char)(snap[0] + snap[28] + snap[29]) || !same((M *)&vm, 30)) return 77;
    fill(&gn, 30, 0); gn = (vm = fm(8)); if (!same(&gn, 30) || !same((M *)&vm, 30)) return 76;
    /* The value of an assignment to a volatile object, from '?:' and from program memory. */
    fill(&gm, 30, 45); take(&gm, 30); c = 1; k = 3;
    y = (vm = c ? gm : *mp).b[k]; if (y != snap[4] || !same((M *)&vm, 30)) return 75;
    take(mp, 30); c = 0;
    y = (vm = c ? gm : *mp).z; if (y != snap[29] || !same((M *)&vm, 30)) return 74;
    i = 1; y = (vm = rma[i]).b[k - 1]; if (y != 24 || !sameRom((M *)&vm, (rom const unsigned char *)&rma[1], 30)) return 73;
    c = 1; y = (vm = c ? rm : gn).b[2]; if (y != 4 || !sameRom((M *)&vm, (rom const unsigned char *)&rm, 30)) return 72;
    take(&gm, 30); y = (vm = c ? gm : rma[i]).a; if (y != snap[0] || !same((M *)&vm, 30)) return 70;
    y = sum((vm = c ? rma[i] : gm)); if (y != 21 + 0 + 25) return 71;
    return big[1] == 3 ? 0 : 49;
}
/* A volatile local and a volatile element given a call's value that is read
   (with -Ol+ the local would be static, and data memory has no room left). */
unsigned char t7(void)
{
#if BIGN > 4
    volatile M lv; unsigned char big[BIGN - 2];
    big[1] = 3; fill(snap, 30, 12); k = 6;
    y = (lv = fm(12)).b[k] + big[1]; if (y != snap[7] + 3 || !same((M *)&lv, 30)) return 83;
    y = (vma[1] = fm(12)).z; if (y != snap[29] || !same((M *)&vma[1], 30)) return 84;
    return big[1] == 3 ? 0 : 85;
#else
    return 0;
#endif
}
/* A structure at a computed index of a call's value returned, and into a local. */
#ifdef __Dalvo
#pragma udata vh8
#endif
E re(void) { unsigned char big[BIGN]; big[0] = c; return fv(9).e[big[0]]; }
E rc(void) { unsigned char big[BIGN]; big[0] = c; return (k++, fv(9).e[big[0]]); }
unsigned char le(void) { E l; unsigned char big[BIGN]; big[0] = c; l = fv(9).e[big[0]]; return takee(l); }
#if BIGN > 4
/* A call's value assigned to a volatile object and returned (with -Ol+ data
   memory has no room left for the static frames). */
M rvm(void) { unsigned char big[BIGN]; big[0] = c; return vm = fm(big[0]); }
#endif
unsigned char t8(void)
{
#if BIGN > 4
    M l;
    fill(snap, 30, 2); c = 2; fill(&l, 30, 0);
    l = rvm(); if (!same(&l, 30) || !same((M *)&vm, 30)) return 88;
#endif
    vp = (V *)&ta[0]; fill(vp, 30, 9); c = 1;
    if (takee(rc()) != takee(vp->e[1])) return 96;
    return takee(re()) != takee(vp->e[1]) || le() != takee(vp->e[1]) ? 87 : 0;
}
#ifdef __Dalvo
#pragma udata vh7
#endif
M r1(void) { unsigned char big[BIGN]; big[0] = c; return big[0] ? gm : *mp; }
M r6(void) { unsigned char big[BIGN]; big[0] = c; return (k = big[0], (i++, fm(k))); }
M r7(void) { unsigned char big[BIGN]; big[0] = c; return (k++, big[0] ? gm : *mp); }
#ifdef __Dalvo
#pragma udata
#endif
M r2(void) { return *mp; }
M r3(void) { return gma[i]; }
M r4(void) { return rma[i]; }
M r5(void) { return *mp = gn; }
unsigned char t5(void)
{
    M l;
    fill(&gm, 30, 50); fill(&gn, 30, 51); mp = &gn; c = 0;
    take(&gn, 30); l = r1(); if (!same(&l, 30)) return 50;
    l = r2(); if (!same(&l, 30)) return 51;
    fill(&gma[1], 30, 52); take(&gma[1], 30); i = 1; l = r3(); if (!same(&l, 30)) return 52;
    l = r4(); if (!sameRom(&l, (rom const unsigned char *)&rma[1], 30)) return 53;
    mp = &gma[0]; take(&gn, 30); l = r5(); if (!same(&l, 30) || !same(&gma[0], 30)) return 54;
    y = sum(rm) + sum(rma[i]); if (y != 1 + 0 + 5 + 21 + 0 + 25) return 55;
    c = 3; i = 0; fill(snap, 30, 3); l = r6(); if (!same(&l, 30) || i != 1) return 56;
    c = 0; k = 7; take(mp, 30); l = r7(); if (!same(&l, 30) || k != 8) return 57;
    return 0;
}

/* An interrupt routine copying structures of its own, into volatile ones too. */
S *ip; unsigned char ic, ibad, iy; unsigned int hits;
#ifdef __Dalvo
#pragma interrupt isr
#endif
void isr(void)
{
    unsigned char j;
    ic = !ic; ip = &ima[1];
    ivm = ic ? im : *ip;
    in = ivm = im;
    ima[0] = *ip = in;
    iy = (*ip = im).b[3];
    for (j = 0; j < 12; j++)
        if (((unsigned char *)&in)[j] != ((unsigned char *)&im)[j] || ((unsigned char *)&ima[0])[j] != ((unsigned char *)&im)[j]) ibad = 1;
    hits++;
}
#ifdef __Dalvo
#pragma code high_vector=0x08
void high_vector(void) { _asm goto isr _endasm }
#pragma code
#endif
unsigned char t6(void)
{
    unsigned char n, f;
    fill(&im, 12, 60); fill(&ima[1], 12, 61);
    quiet = 1;
    INTCON = 0xC0;
    for (n = 0; n < 6; n++) {
        f = t1(); if (f == 0) f = t2(); if (f == 0) f = t3(); if (f == 0) f = t4(); if (f == 0) f = t5(); if (f == 0) f = t7(); if (f == 0) f = t8();
        if (f != 0) { INTCON = 0; return f; }
    }
    INTCON = 0;
    if (ibad) return 60;
    if (hits == 0) return 61;
    return 0;
}
int main(void)
{
    unsigned char f;
    f = t1(); if (f != 0) return f;
    f = t2(); if (f != 0) return f;
    f = t3(); if (f != 0) return f;
    f = t4(); if (f != 0) return f;
    f = t5(); if (f != 0) return f;
    f = t7(); if (f != 0) return f;
    f = t8(); if (f != 0) return f;
    return t6();
}
C
run_program vheld 8 "--timer-high 3001" "" -Oi+ -ls -Oa+ -ml -O "-Ol+ -dBIGN=4" "-Oi+ -Ol+ -ml -dBIGN=4" "-Oi+ -Oa+ -ls"

# Each byte of a volatile structure is written once per assignment and never
# read back for the assignment's value: the simulator counts the accesses.
cat > vw.c <<'C'
typedef struct { unsigned char a; unsigned char b[28]; unsigned char z; } M;
#pragma udata vws
far volatile M vm; far M gm, gn;
#pragma udata
M *mp; unsigned char c, y;
rom const M rm = {1, {2}, 3};
M fm(unsigned char v) { M r; r.a = v; r.z = v; return r; }
typedef struct { unsigned char h; M m[2]; } H;
H fh(unsigned char v) { H r; r.h = v; r.m[0].a = v; r.m[1].a = v + 1; r.m[1].b[1] = v + 2; return r; }
unsigned char sum(M v) { return v.a + v.b[1]; }
/* A frame without room to hold the call's value: read on the stack, also
   where an element at a computed index of it is assigned (to a volatile
   local as well). */
unsigned char full(void)
{
    volatile M lv; unsigned char big[62];
    big[0] = c;
    y = (vm = fm(3)).b[big[0]];
    if ((vm = fh(3).m[big[0]]).b[big[0]] != 5) return 1;
    if (sum(vm = fh(4).m[big[0]]) != 11) return 2;
    if ((lv = fh(5).m[big[0]]).b[big[0]] != 7) return 3;
    return lv.a == 6 && lv.b[1] == 7 ? 0 : 4;
}
int main(void)
{
    mp = &gn; c = 1;
    vm = gm;
    vm = c ? gm : *mp;
    vm = *mp;
    vm = rm;
    vm = fm(1);
    gn = vm = gm;
    gn = vm = c ? gm : *mp;
    gn = vm = fm(2);
    y = (vm = gm).b[3];
    y = full();
    gm = vm;
    return y;
}
C
for options in "" -Oa+ "-Oi+ -ls" -Ol+ -ml; do
  # shellcheck disable=SC2086 # no options is no word
  run "$TQCC" -q $options vw.c
  check_rc 0 "vw.c $options"
  # The elements full() assigns pass through the stack, not .tmpdata.
  tmp=$(( $(section_size vw.o .tmpdata) ))
  [ "$tmp" -le 8 ] || fail "vw.c $options: .tmpdata is $tmp bytes"
  link_fixtures vw vw.o
  check_rc 0 "vw.c $options: the link"
  run "$SIM" --watch vm:30 --print _main_result:2 vw.cof
  check_rc 0 "vw.c $options: the run"
  grep -q '^_main_result = 0 (0x0000)$' <<<"$out" || fail "vw.c $options: the failed check: $(tail -1 <<<"$out")"
  writes=$(grep -c '^write' <<<"$out")
  reads=$(grep -c '^read' <<<"$out")
  once=$(grep '^write' <<<"$out" | awk '{print $2}' | sort | uniq -c | awk '$1 != 12' | wc -l)
  [ "$writes" -eq 360 ] && [ "$once" -eq 0 ] && [ "$reads" -eq 30 ] ||
    fail "vw.c $options: $writes writes ($once bytes not written 12 times), $reads reads of vm; expected 360 and 30"
done

# A volatile source of an assignment whose value is used is read once (the
# value is the target read again), not once for each copy.
cat > vr.c <<'C'
typedef struct { unsigned char b[6]; } S;
#pragma udata vrs
far volatile S vh; far S a, t;
#pragma udata
S *p;
int main(void) { p = &t; a = *p = vh; return 0; }
C
for options in "" -Oa+ -Ol+; do
  # shellcheck disable=SC2086 # no options is no word
  run "$TQCC" -q $options vr.c
  check_rc 0 "vr.c $options"
  link_fixtures vr vr.o
  check_rc 0 "vr.c $options: the link"
  run "$SIM" --watch vh:6 vr.cof
  check_rc 0 "vr.c $options: the run"
  reads=$(grep -c '^read' <<<"$out")
  [ "$reads" -eq 6 ] || fail "vr.c $options: $reads reads of vh; expected 6"
done

# A copy of more bytes than one loop counts (300), through pointers, also
# overlapping, on a 672-byte stack (-ls) beside a section that spans banks.
cat > huge.c <<'C'
typedef struct { unsigned char x[300]; } H;
#pragma udata bigpair
H ha, hb;
#pragma udata
H *hp, *hq;
unsigned char ok(const unsigned char *p, unsigned char v)
{ unsigned int j; for (j = 0; j < 300; j++) if (p[j] != (unsigned char)(v + j)) return 0; return 1; }
int main(void)
{
    unsigned int j;
    for (j = 0; j < 300; j++) { ha.x[j] = (unsigned char)(7 + j); hb.x[j] = (unsigned char)(100 + j); }
    hp = &ha; hq = &hb;
    *hp = *hq;
    if (!ok(ha.x, 100) || !ok(hb.x, 100)) return 1;
    for (j = 0; j < 300; j++) { ha.x[j] = (unsigned char)(7 + j); hb.x[j] = (unsigned char)(7 + 300 + j); }
    if (hq != (H *)((unsigned char *)hp + 300)) return 3;
    *hq = *(H *)((unsigned char *)hq - 200);   /* overlapping: from ha's 100th byte on */
    if (!ok(hb.x, 107)) return 2;
    return 0;
}
C
cat > huge.lkr <<'LKR'
CODEPAGE   NAME=vectors   START=0x0    END=0x29   PROTECTED
CODEPAGE   NAME=page      START=0x2A   END=0x7FFF
ACCESSBANK NAME=accessram START=0x0    END=0x5F
DATABANK   NAME=gpr0      START=0x60   END=0xFF
DATABANK   NAME=pair      START=0x100  END=0x35F  PROTECTED
DATABANK   NAME=stack     START=0x360  END=0x5FF  PROTECTED
ACCESSBANK NAME=accesssfr START=0xF60  END=0xFFF  PROTECTED
STACK SIZE=0x2A0 RAM=stack
SECTION    NAME=bigpair   RAM=pair
LKR
for options in -ls "-ls -Oi+" "-ls -ml"; do
  # shellcheck disable=SC2086 # options are words
  run "$TQCC" -q $options huge.c
  check_rc 0 "huge.c $options"
  run "$TQ_BIN/_tqlink" /q /o huge.cof huge.lkr "$FIXTURES/startup.o" "$FIXTURES/mathlib.o" "$FIXTURES/sfr.o" huge.o
  check_rc 0 "huge.c $options: the link"
  run "$SIM" --check-stack --print _main_result:2 huge.cof
  check_rc 0 "huge.c $options: the run"
  check_out "_main_result = 0 (0x0000)" "huge.c $options: the failed check"
done

# An interrupt routine's own temporary block (which it also saves) does not
# grow with the structures it holds.
cat > isr.c <<'C'
typedef struct { unsigned char a; unsigned char b[39]; } B40;
B40 bump(B40 v, unsigned char k) { v.a += k; return v; }
B40 gi; unsigned char ri;
#pragma interrupt hi
void hi(void) { ri = bump(gi, 1).b[3] + (ri ? bump(gi, 2) : gi).a; gi = ri ? bump(gi, 3) : gi; }
C
run "$TQCC" -q isr.c
check_rc 0 "isr.c"
isrtmp=$(( $("$COFFDUMP" isr.o | awk '/^_s_name=hi_tmp/ { h = 1; next } h && /^s_size=/ { sub(/s_size=/, ""); print; exit }') ))
[ "$isrtmp" -le 4 ] || fail "isr.c: the routine's temporary block is $isrtmp bytes"

# One program for the '?:' returns and the copies between bytes that
# overlap, run on small stacks:
# - A '?:' returned takes no more stack than an if with two returns: each
#   arm returns its own value (nested, commas, members, program memory,
#   pointers, indexes, parameters and calls among them). 60-byte values: the
#   forms without calls run in a 128-byte stack (the caller's room for the
#   result, the function's frame and the copy through the stack), with calls
#   in a 192-byte one; and on the full stack while an interrupt routine
#   copies structures of its own.
# - A copy onto the same bytes leaves them as they were, in every form.
# - Between parts that overlap (C leaves such a copy undefined), the forms
#   the guide promises leave the target as the source's old bytes: both
#   named, both reached through addresses, a frame object on either side;
#   also as an assignment's value used, after a comma and as an arm of '?:'.
#   A table (forms.h) run for a type the structure rules copy and one moved
#   as a scalar.
cat > forms.h <<'C'
/* The copies between parts that overlap that the guide promises, for the
   type S of N bytes in the union U (p.x one byte above a): each row fills
   the object, copies, and compares with the bytes moved as memmove moves
   them (each '?:' takes its first arm). FORMS is the function's name. */
#define UP(row, obj, setup, stmt) \
    fill(&obj, N + 1, row); setup; take(&obj, N + 1); moved(1, 0, N); stmt; if (!wanted(&obj, N + 1)) return row;
#define DOWN(row, obj, setup, stmt) \
    fill(&obj, N + 1, row); setup; take(&obj, N + 1); moved(0, 1, N); stmt; if (!wanted(&obj, N + 1)) return row;
S RETP(void) { return *ps; }
unsigned char FORMS(auto U pu)
{
    auto U l, l2;
    /* Both named (members of one union, elements at constant indexes). */
    UP(1, u, , u.p.x = u.a)
    DOWN(2, u, , u.a = u.p.x)
    UP(3, ua[1], , ua[1].p.x = ua[1].a)
    UP(4, u, , u2.p.x = u.p.x = u.a)
    UP(5, u, , u.p.x = (n++, u.a))
    UP(6, u, , u.p.x = c ? u.a : g)
    /* Both reached through addresses. */
    UP(7, u, pd = &u.p.x; ps = &u.a, *pd = *ps)
    DOWN(8, u, pd = &u.a; ps = &u.p.x, *pd = *ps)
    UP(9, ua[1], i = 1, ua[i].p.x = ua[i].a)
    UP(10, buf, d = 0, *(S *)(buf + d + 1) = *(S *)(buf + d))
    DOWN(11, buf, d = 0, *(S *)(buf + d) = *(S *)(buf + d + 1))
    UP(12, u, pd = &u.p.x; ps = &u.a, g = *pd = *ps)
    UP(13, u, pd = &u.p.x; ps = &u.a, *pd = (n++, *ps))
    UP(14, u, pd = &u.p.x; ps = &u.a, *pd = c ? *ps : g)
    UP(15, u, pd = &u.p.x; ps = &u.a, *pd = RETP())
    /* A local or parameter of the frame on either side ('auto' under
       -Ol+ too). */
    UP(16, l, , l.p.x = l.a)
    DOWN(17, l, , l.a = l.p.x)
    UP(18, l, ps = &l.a, l.p.x = *ps)
    DOWN(19, l, ps = &l.p.x, l.a = *ps)
    UP(20, l, pd = &l.p.x, *pd = l.a)
    DOWN(21, l, pd = &l.a, *pd = l.p.x)
    UP(22, pu, ps = &pu.a, pu.p.x = *ps)
    UP(23, l, , l2.p.x = l.p.x = l.a)
    UP(24, l, ps = &l.a, l.p.x = (n++, *ps))
    UP(25, l, ps = &l.a, l.p.x = c ? *ps : g)
    UP(26, l, pd = &l.p.x, *pd = c ? l.a : g)
    return 0;
}
#undef UP
#undef DOWN
C
cat > cret.c <<'C'
#ifdef __Dalvo
extern volatile near unsigned char INTCON;
#define FAR far
#else
#define rom const
#define FAR
#endif
typedef struct { unsigned char b[60]; } Big;
typedef struct { unsigned char h; Big in; unsigned char t; } Wrap;
typedef struct { unsigned char a; unsigned char b[10]; unsigned char z; } S12;
#ifdef __Dalvo
#pragma udata cr0
#endif
FAR Big g0, g1, g2, out;
#ifdef __Dalvo
#pragma udata cr1
#endif
FAR Wrap w;
FAR Big arr[2];
#ifdef __Dalvo
#pragma udata cr2
#endif
FAR S12 ia[3];
#ifdef __Dalvo
#pragma udata
#endif
rom Big rg = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28,
               29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53,
               54, 55, 56, 57, 58, 59, 60}};
Big *p;
unsigned char n, k, ii, ij, ibad;
unsigned int hits;

void fill(void *q, unsigned char size, unsigned char v)
{ unsigned char *c; unsigned char i; c = (unsigned char *)q; for (i = 0; i < size; i++) c[i] = (unsigned char)(v + i * 7); }
unsigned char same60(const Big *x, const Big *y)
{ unsigned char i; for (i = 0; i < 60; i++) if (x->b[i] != y->b[i]) return 0; return 1; }
unsigned char sameRom(const Big *x)
{ unsigned char i; for (i = 0; i < 60; i++) if (x->b[i] != i + 1) return 0; return 1; }

/* A '?:' returned: each arm returns its value straight, nested '?:', commas,
   members, program memory, pointers, computed indexes and parameters among
   them, so the return takes no more stack than an if with two returns. */
Big r1(unsigned char c) { return c ? g0 : g1; }
Big r2(unsigned char c, unsigned char d) { return c ? (d ? g0 : w.in) : (d ? rg : *p); }
Big r3(unsigned char c) { return c ? (n++, arr[k]) : (n += 2, g2); }
Big r4(unsigned char c) { return (n++, c ? *p : rg); }
Big r5(Big v, unsigned char c) { return c ? v : g1; }
#ifdef CALLS
Big mk(unsigned char v) { n += v; return arr[v & 1]; }
Big r6(unsigned char c, unsigned char d) { return c ? mk(1) : (d ? r1(d) : (n++, mk(2))); }
#endif

unsigned char returns(void)
{
    fill(&g0, 60, 1); fill(&g1, 60, 2); fill(&g2, 60, 3); fill(&w, 62, 4); fill(arr, 120, 5);
    p = &g2; k = 1;
    out = r1(1); if (!same60(&out, &g0)) return 1;
    out = r1(0); if (!same60(&out, &g1)) return 2;
    out = r2(1, 1); if (!same60(&out, &g0)) return 3;
    out = r2(1, 0); if (!same60(&out, &w.in)) return 4;
    out = r2(0, 1); if (!sameRom(&out)) return 5;
    out = r2(0, 0); if (!same60(&out, &g2)) return 6;
    n = 0; out = r3(1); if (!same60(&out, &arr[1]) || n != 1) return 7;
    out = r3(0); if (!same60(&out, &g2) || n != 3) return 8;
    out = r4(1); if (!same60(&out, &g2) || n != 4) return 9;
    out = r4(0); if (!sameRom(&out) || n != 5) return 10;
    out = r5(g0, 1); if (!same60(&out, &g0)) return 11;
    out = r5(g0, 0); if (!same60(&out, &g1)) return 12;
#ifdef CALLS
    n = 0; out = r6(1, 0); if (!same60(&out, &arr[1]) || n != 1) return 13;
    out = r6(0, 1); if (!same60(&out, &g0) || n != 1) return 14;
    out = r6(0, 0); if (!same60(&out, &arr[0]) || n != 4) return 15;
#endif
    return 0;
}

#ifdef ISR
/* An interrupt routine copies structures of its own meanwhile. */
void isrCopy(S12 *q) { S12 l; l = ia[ii]; *q = l; ia[ij] = *q; }
#pragma interrupt isr
void isr(void)
{
    S12 l;
    l = ia[ii]; ia[ij] = l; ia[2] = ia[ii]; isrCopy(&ia[1]);
    if (ia[1].z != ia[0].z || ia[2].b[9] != ia[0].b[9]) ibad = 1;
    hits++;
}
#pragma code high_vector=0x08
void high_vector(void)
{
    _asm goto isr _endasm
}
#pragma code
#endif

/* Copies onto the same bytes and between bytes that overlap. */
typedef struct { unsigned char b[5]; } S;
typedef union { S a; S a2; struct { unsigned char pad; S x; } p; } U;
typedef struct { unsigned char b[3]; } S3;
typedef union { S3 a; struct { unsigned char pad; S3 x; } p; } U3;
typedef struct { unsigned char b[130]; } L;
#ifdef __Dalvo
#pragma udata ov0
#endif
FAR U u, u2, ua[2];
FAR S s0, s1, sa[3], g;
FAR volatile S vs;
#ifdef __Dalvo
#pragma udata ov1
#endif
FAR U3 u3, u32, u3a[2];
FAR S3 g3;
FAR unsigned char buf[16], want[16], snap[16];
#ifdef CALLS
#ifdef __Dalvo
#pragma udata ov2
#endif
FAR L big;
#endif
#ifdef __Dalvo
#pragma udata
#endif
S *ps, *pd;
S3 *ps3, *pd3;
volatile S *pv;
L *pl;
unsigned char i, c, d;

void fillo(void *q, unsigned char size, unsigned char v)
{ unsigned char *t; unsigned char k; t = (unsigned char *)q; for (k = 0; k < size; k++) t[k] = (unsigned char)(v + k * 5); }
void take(const void *q, unsigned char size)
{ const unsigned char *t; unsigned char k; t = (const unsigned char *)q; for (k = 0; k < size; k++) snap[k] = t[k]; }
unsigned char kept(const void *q, unsigned char size)
{ const unsigned char *t; unsigned char k; t = (const unsigned char *)q; for (k = 0; k < size; k++) if (t[k] != snap[k]) return 0; return 1; }
/* want: the snapshot with size bytes moved from offset from to offset to, as
   memmove moves them. */
void moved(unsigned char to, unsigned char from, unsigned char size)
{
    unsigned char k;
    for (k = 0; k < 16; k++) want[k] = snap[k];
    for (k = 0; k < size; k++) want[to + k] = snap[from + k];
}
unsigned char wanted(const void *q, unsigned char size)
{ const unsigned char *t; unsigned char k; t = (const unsigned char *)q; for (k = 0; k < size; k++) if (t[k] != want[k]) return 0; return 1; }
void cp(S *to, S *from) { *to = *from; }

/* A copy onto the same bytes leaves them as they were, in every form. */
unsigned char onto(void)
{
    S l, *lp;
    fillo(&s0, 5, 1); take(&s0, 5); ps = &s0;
    s0 = *ps; if (!kept(&s0, 5)) return 1;
    *ps = s0; if (!kept(&s0, 5)) return 2;
    *ps = *ps; if (!kept(&s0, 5)) return 3;
    s0 = s0; if (!kept(&s0, 5)) return 4;
    cp(&s0, &s0); if (!kept(&s0, 5)) return 5;
    *ps = c ? s0 : *ps; if (!kept(&s0, 5)) return 6;
    fillo(sa, 15, 2); take(&sa[1], 5); i = 1; pd = &sa[1];
    sa[i] = sa[i]; if (!kept(&sa[1], 5)) return 7;
    sa[1] = sa[i]; if (!kept(&sa[1], 5)) return 8;
    sa[i] = sa[1]; if (!kept(&sa[1], 5)) return 9;
    s1 = sa[1] = *pd; if (!kept(&sa[1], 5) || !kept(&s1, 5)) return 10;
    n = 0; sa[1] = (n++, *pd); if (!kept(&sa[1], 5) || n != 1) return 11;
    sa[1] = c ? *pd : sa[1]; if (!kept(&sa[1], 5)) return 12;
    sa[i] = c ? sa[1] : sa[i]; if (!kept(&sa[1], 5)) return 13;
    fillo(&u, 6, 3); take(&u, 6);
    u.a = u.a2; if (!kept(&u, 6)) return 14;
    fillo((S *)&vs, 5, 4); take((S *)&vs, 5); pv = &vs;
    vs = *pv; if (!kept((S *)&vs, 5)) return 15;
    fillo(&l, 5, 5); take(&l, 5); lp = &l;
    l = *lp; *lp = l; if (!kept(&l, 5)) return 16;
    fillo(buf, 16, 6); take(buf, 16);
    *(S *)(buf + d) = *(S *)(buf + d); if (!kept(buf, 16)) return 17;
#ifdef CALLS
    /* Larger than the 128 bytes read from below the stack pointer. */
    fillo(&big, 130, 7); pl = &big;
    big = *pl; *pl = big; *pl = *pl;
    if (big.b[0] != 7 || big.b[129] != 140) return 18;
#endif
    return 0;
}

#define S S
#define U U
#define N 5
#define FORMS forms5
#define RETP retp5
#include "forms.h"
#undef S
#undef U
#undef N
#undef FORMS
#undef RETP
#define S S3
#define U U3
#define N 3
#define FORMS forms3
#define RETP retp3
#define u u3
#define u2 u32
#define ua u3a
#define g g3
#define ps ps3
#define pd pd3
#include "forms.h"
#undef u
#undef u2
#undef ua
#undef g
#undef ps
#undef pd

int main(void)
{
    unsigned char f;
#ifdef ISR
    fill(ia, 36, 90); ii = 0; ij = 1; INTCON = 0xC0;
#endif
    f = returns();
    if (f != 0) return f;
    c = 1; d = 2;
    f = onto(); if (f != 0) return 20 + f;
    c = 0;
    f = onto(); if (f != 0) return 40 + f;
    c = 1;
    f = forms5(u); if (f != 0) return 60 + f;
    f = forms3(u3); if (f != 0) return 90 + f;
#ifdef ISR
    INTCON = 0;
    if (ibad || hits == 0) return 200;
#endif
    return 0;
}
C
# run_stack <name> <stack size> <simulator options> <options>...: name.c
# linked under the test device's memories with a stack of that size.
run_stack() {
  local name=$1 size=$2 sim=$3 options
  shift 3
  sed "s/^STACK SIZE=0x100/STACK SIZE=$size/" "$FIXTURES/dalvo_test.lkr" > "stack$size.lkr"
  for options in "$@"; do
    rm -f "$name.o" "$name.cof"
    # shellcheck disable=SC2086 # no options is no word
    run "$TQCC" -q $options "$name.c"
    healthy "$name.c $options"
    check_rc 0 "$name.c $options"
    [ "$rc" -eq 0 ] || continue
    run "$TQ_BIN/_tqlink" /q /o "$name.cof" "stack$size.lkr" "$FIXTURES/startup.o" "$FIXTURES/mathlib.o" \
      "$FIXTURES/sfr.o" "$name.o"
    check_rc 0 "$name.c $options: the link"
    # shellcheck disable=SC2086 # no simulator options is no word
    run "$SIM" --check-stack $sim --print _main_result:2 "$name.cof"
    check_rc 0 "$name.c $options (stack $size): the run"
    check_out "_main_result = 0 (0x0000)" "$name.c $options (stack $size): the failed check"
  done
}
run_stack cret 0x80 "" "" "-Oi+ -k -ls" -O- "-Ol+ -ml" -Oa+
says docs/data-memory.md "A returned \`?:\` holds nothing: each arm returns its own value, so \`return c ? a : b;\` takes no more stack than an \`if\` with two returns."
says docs/data-memory.md "An assignment between two objects that overlap in part (members of a union at different offsets, structures laid over one byte array) is undefined in C."
says docs/data-memory.md "also when such an assignment's value is used, after a comma and in an arm of \`?:\`. It promises no more"
run_stack cret 0xC0 "" "-dCALLS" "-dCALLS -Oi+ -Ol+ -ml -ls"
run_stack cret 0x100 "--timer-high 3001" "-dCALLS -dISR" "-dCALLS -dISR -Ol+ -k -ls"
finish
