#!/usr/bin/env bash
# Structure assignments whose value is used, where the value must not wait
# in .tmpdata at its size: into a frame local and a parameter (through a
# pointer, as an argument, into a global), a call's value through a frame
# local into an element at an index a call computes, a structure in program
# memory so assigned behind a comma with a member of its value read, a '?:'
# of 120 bytes assigned at such an index in a function with a one-byte
# local, and, in a frame with no room for the value, a call's value so
# assigned and used (behind a comma too) and a '?:' after a comma as an
# argument; there too, in a program of its own, assignments of 40 and 80
# bytes whose value is used, their target and source at indexes calls
# compute or their target volatile. Every function keeps within 8 bytes of
# .tmpdata in both typings,
# with and without the optimizers, -Ol+, -ls, -ml and -Oa+, and the checks
# hold while an interrupt routine copies structures of its own; main returns
# the number of the first failed check.
. "$(dirname "$0")/tqcclib.sh"
need "$TQCC" "$TQ_BIN/_tqlink" "$SIM" "$COFFDUMP" "$FIXTURES/startup.o" "$FIXTURES/mathlib.o" \
  "$FIXTURES/dalvo_test.lkr"

cd "$tq_scratch" || exit 1
cat > used.c <<'C'
#ifdef __Dalvo
extern volatile near unsigned char INTCON;
#else
unsigned char INTCON;
#endif
typedef struct { unsigned char a; unsigned char b[27]; unsigned char z; } S29;
typedef struct { unsigned char b[38]; unsigned int w; } S40;
typedef struct { unsigned char b[27]; unsigned char m; unsigned int w; } S30;
typedef struct { unsigned char b[118]; unsigned int w; } S120;
typedef struct { unsigned char a; unsigned char b[10]; unsigned char z; } S12;

#pragma udata uv1
far S29 a29, g29, q29;
far S40 c40[3];
#pragma udata uv2
far S30 c30[2];
#pragma udata uv3
far S120 c120[1];
far S12 ia[3], ig;
#pragma udata uv4
far S120 r120[2];
#pragma udata uv5
far S29 m29;
far S40 m40;
#pragma udata
unsigned char n, r, quiet, ibad;
unsigned int hits;
rom const S30 rs = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 77, 0x5AA5};

void fill(void *p, unsigned char cnt, unsigned char v)
{ unsigned char *q; unsigned char j; q = (unsigned char *)p; for (j = 0; j < cnt; j++) q[j] = (unsigned char)(v + j * 3); }
unsigned char same(const void *p, const void *q, unsigned char cnt)
{ const unsigned char *c, *d; unsigned char j; c = (const unsigned char *)p; d = (const unsigned char *)q; for (j = 0; j < cnt; j++) if (c[j] != d[j]) return 0; return 1; }
unsigned char filled(const void *p, unsigned char cnt, unsigned char v)
{ const unsigned char *q; unsigned char j; q = (const unsigned char *)p; for (j = 0; j < cnt; j++) if (q[j] != (unsigned char)(v + j * 3)) return 0; return 1; }
unsigned char sameRom(const void *p, rom const unsigned char *q, unsigned char cnt)
{ const unsigned char *c; unsigned char j; c = (const unsigned char *)p; for (j = 0; j < cnt; j++) if (c[j] != q[j]) return 0; return 1; }

unsigned char ix(unsigned char i) { n++; return i; }
unsigned char sum29(S29 s) { return s.a + s.b[26] + s.z; }
unsigned char sum40(S40 s) { return s.b[0] + s.b[37] + (unsigned char)s.w; }
S29 mk29(unsigned char v) { fill(&m29, 29, v); return m29; }
S40 mk(unsigned char v) { fill(&m40, 40, v); return m40; }

/* With -Ol+ the locals of each function take a section of their own. */
#pragma udata uvl1
/* A frame local and a parameter assigned, their value used: through a
   pointer, as an argument, into a global. */
unsigned char t1(S29 *qp, S29 p)
{
    S29 l;
    fill(&a29, 29, 1);
    *qp = l = a29;
    if (!filled(qp, 29, 1) || !filled(&l, 29, 1)) return 1;
    fill(&a29, 29, 2);
    if (sum29(l = a29) != 171U || !filled(&l, 29, 2)) return 2;
    fill(&a29, 29, 3);
    g29 = p = a29;
    if (!filled(&g29, 29, 3) || !filled(&p, 29, 3)) return 3;
    if (sum29(p = mk29(4)) != 177U || !filled(&p, 29, 4)) return 4;
    return 0;
}
/* A frame local assigned a call's value, that value assigned at an index a
   call computes. */
#pragma udata uvl2
unsigned char t2(void)
{
    S40 l;
    n = 0;
    c40[ix(1)] = l = mk(4);
    if (!filled(&c40[1], 40, 4) || !filled(&l, 40, 4) || n != 1) return 10;
    return 0;
}
/* A structure in program memory assigned at an index a call computes, the
   assignment behind a comma, a member of its value read. */
unsigned char t3(void)
{
    n = 0;
    r = (n++, (c30[ix(1)] = rs)).m;
    if (r != 77 || !sameRom(&c30[1], (rom const unsigned char *)&rs, 30) || n != 2) return 20;
    return 0;
}
/* A '?:' of 120 bytes assigned at an index a call computes, in a function
   with a one-byte local. */
unsigned char t4(unsigned char kk)
{
    unsigned char k;
    k = kk;
    n = 0;
    c120[ix(0)] = k ? r120[0] : r120[1];
    if (!same(&c120[0], &r120[kk ? 0 : 1], 120) || n != 1) return 30;
    return 0;
}
/* A frame with no room for a 40-byte value: a call's value assigned at an
   index a call computes and used, behind a comma too; '?:' after a comma
   as an argument. */
#pragma udata uvl5
unsigned char t5(unsigned char kk)
{
    S40 l;
    unsigned char big[80];
    big[0] = kk;
    n = 0;
    if (sum40(c40[ix(0)] = mk(6)) != 243U || !filled(&c40[0], 40, 6)) return 40;
    c40[ix(2)] = (n++, c40[ix(1)] = mk(7));
    if (!filled(&c40[2], 40, 7) || !filled(&c40[1], 40, 7) || n != 4) return 41;
    l = mk(8);
    if (sum40((n++, big[0] ? l : c40[1])) != 249U || n != 5) return 42;
    return 0;
}
#pragma udata
unsigned char all(void)
{
    unsigned char f;
    f = t1(&q29, g29);
    if (f == 0) f = t2();
    if (f == 0) f = t3();
    if (f == 0) { fill(r120, 240, 9); f = t4(1); }
    if (f == 0) f = t4(0);
    if (f == 0) f = t5(1);
    return f;
}

/* An interrupt routine copies structures of its own while main does. */
S12 imk(void) { return ia[0]; }
#ifdef __Dalvo
#pragma interrupt isr
#endif
void isr(void)
{
    S12 l;
    ig = (l = ia[0]);
    ia[1] = l = imk();
    ia[2] = (hits & 1) ? ia[0] : l;
    if (ia[1].z != ia[0].z || ia[2].b[9] != ia[0].b[9] || ig.a != ia[0].a) ibad = 1;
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
int main(void)
{
    unsigned char f, i;
    f = all();
    if (f != 0) return f;
    fill(ia, 36, 50);
    INTCON = 0xC0;
    for (i = 0; i < 6 && f == 0; i++)
        f = all();
    INTCON = 0;
    if (f == 0 && (ibad || hits == 0)) f = 50;
    return f;
}
C
run_program used 8 "--timer-high 3001" "" "-k -O-" -Ol+ "-Oi+ -ml -ls" "-Oa+ -ml -Ol+"

# Frames with no room for the value of an assignment whose target and source
# lie at indexes calls compute, or whose target is volatile, at 40 and 80
# bytes (in a program of its own: the banks hold no more beside the one
# above). The value goes on the stack; once it waited in .tmpdata at its
# size, or twice, and at 80 bytes the link failed.
cat > full.c <<'C'
typedef struct { unsigned char b[38]; unsigned int w; } S40;
typedef struct { unsigned char b[80]; } S80;
typedef struct { unsigned char q[20]; } T20;
typedef struct { unsigned char a[4]; T20 t[2]; unsigned char b[86]; } S130;
#pragma udata f40
far S40 c40[3], m40;
far volatile S40 v40;
#pragma udata f80
far S80 s80[2];
far volatile S80 v80;
#pragma udata fa
far S130 ba[1];
#pragma udata fb
far S130 bt[1];
#pragma udata fv
far volatile S130 vb;
far T20 gt, *tp = &gt;
#pragma udata
unsigned char n, r, k = 1;
void fill(void *p, unsigned char cnt, unsigned char v)
{ unsigned char *q; unsigned char j; q = (unsigned char *)p; for (j = 0; j < cnt; j++) q[j] = (unsigned char)(v + j * 3); }
unsigned char filled(const void *p, unsigned char cnt, unsigned char v)
{ const unsigned char *q; unsigned char j; q = (const unsigned char *)p; for (j = 0; j < cnt; j++) if (q[j] != (unsigned char)(v + j * 3)) return 0; return 1; }
unsigned char ix(unsigned char i) { n++; return i; }
unsigned char sum40(S40 s) { return s.b[0] + s.b[37] + (unsigned char)s.w; }
/* The frames are auto (full with -Ol+ too) and no larger than they must be. */
unsigned char t40(unsigned char kk)
{
    auto unsigned char big[81];
    big[0] = kk;
    fill(c40, 120, 11);
    n = 0;
    r = (c40[ix(0)] = c40[ix(2)]).b[1];
    if (r != 254U || !filled(&c40[0], 40, 251U) || n != 2) return 1;
    r = (v40 = c40[ix(1)]).b[2];
    m40 = v40;
    if (r != 137U || !filled(&m40, 40, 131U) || n != 3) return 2;
    if (sum40(c40[ix(2)] = (v40 = c40[ix(1)])) != 106U || !filled(&c40[2], 40, 131U) || n != 5) return 3;
    return big[0] != kk ? 4 : 0;
}
unsigned char t80(unsigned char kk)
{
    auto unsigned char big[41];
    big[0] = kk;
    fill(s80, 160, 5);
    n = 0;
    r = (s80[ix(0)] = s80[ix(1)]).b[70];
    if (r != 199U || !filled(&s80[0], 80, 245U) || n != 2) return 10;
    r = (v80 = s80[ix(0)]).b[79];
    if (r != 226U || n != 3) return 11;
    fill(s80, 80, 9);
    s80[ix(1)] = (v80 = s80[ix(0)]);
    if (!filled(&s80[1], 80, 9U) || n != 5 || big[0] != kk) return 12;
    return 0;
}
/* Past the 128 bytes a read below the stack pointer reaches: the value
   copied in parts, and its parts and elements taken where they lie. */
unsigned char take20(T20 v) { return v.q[0] + v.q[19]; }
unsigned char t130(void)
{
    fill(ba, 130, 7);
    n = 0;
    r = (bt[ix(0)] = ba[ix(0)]).b[85];
    if (r != 138U || !filled(bt, 130, 7U) || n != 2) return 20;
    fill(bt, 130, 1);
    r = (vb = ba[ix(0)]).b[2];
    if (r != 145U || n != 3) return 21;
    if (take20((vb = ba[ix(0)]).t[k]) != 215U || n != 4) return 22;
    *tp = (bt[ix(0)] = ba[ix(0)]).t[k];
    if (!filled(tp, 20, 79U) || !filled(bt, 130, 7U) || n != 6) return 23;
    fill(bt, 130, 2);
    bt[ix(0)] = (vb = ba[ix(0)]);
    if (!filled(bt, 130, 7U) || n != 8) return 24;
    fill(tp, 20, 0);
    *tp = (vb = ba[ix(0)]).t[0];
    if (!filled(tp, 20, 19U) || n != 9) return 25;
    fill(bt, 130, 3);
    r = (bt[ix(0)] = (vb = ba[ix(0)])).b[0];
    if (r != 139U || !filled(bt, 130, 7U) || n != 11) return 26;
    return 0;
}
/* An interrupt routine pushes onto the stack above what the values keep
   there, at every point of them. */
extern volatile near unsigned char INTCON;
unsigned int hits;
unsigned char isum(unsigned char a, unsigned char b, unsigned char c) { return a + b + c; }
#pragma interrupt isr
void isr(void)
{
    unsigned char pad[8];
    pad[0] = isum(1, 2, 3);
    pad[7] = pad[0];
    hits += pad[7] - 5U;
}
#pragma code high_vector=0x08
void high_vector(void)
{
    _asm goto isr _endasm
}
#pragma code
int main(void)
{
    unsigned char f, i;
    INTCON = 0xC0;
    for (i = 0, f = 0; i < 4 && f == 0; i++) {
        f = t40(1);
        if (f == 0)
            f = t80(1);
        if (f == 0)
            f = t130();
    }
    INTCON = 0;
    return f == 0 && hits == 0 ? 30 : f;
}
C
run_program full 8 "--timer-high 311" "" "-k -O-" -Ol+ "-Oi+ -ml -ls" "-Oa+ -ml -Ol+"

# In a full frame, a volatile target of such an assignment is written once
# and never read back, a volatile source read once: the simulator counts
# the accesses.
cat > vk.c <<'C'
typedef struct { unsigned char a; unsigned char b[28]; unsigned char z; } M;
#pragma udata vks
far volatile M vm, vs;
far M ga[3];
#pragma udata
unsigned char n, y, c = 2;
unsigned char ix(unsigned char i) { n++; return i; }
unsigned char sum(M v) { return v.a + v.b[1]; }
unsigned char full(void)
{
    auto unsigned char big[100];
    big[0] = c;
    y = (vm = ga[ix(1)]).b[big[0]];
    ga[ix(0)] = (vm = ga[ix(2)]);
    y += sum(vm = ga[ix(1)]);
    y += (ga[ix(2)] = vs).b[1];
    y += sum(ga[ix(1)] = vs);
    return big[0] != c || n != 6;
}
int main(void) { return full(); }
C
for options in "" -Oa+ "-Oi+ -ls" -Ol+ -ml; do
  # shellcheck disable=SC2086 # no options is no word
  run "$TQCC" -q $options vk.c
  check_rc 0 "vk.c $options"
  tmp=$(( $(section_size vk.o .tmpdata) ))
  [ "$tmp" -le 8 ] || fail "vk.c $options: .tmpdata is $tmp bytes"
  link_fixtures vk vk.o
  check_rc 0 "vk.c $options: the link"
  run "$SIM" --watch vm:30 --watch vs:30 --print _main_result:2 vk.cof
  check_rc 0 "vk.c $options: the run"
  grep -q '^_main_result = 0 (0x0000)$' <<<"$out" || fail "vk.c $options: the failed check: $(tail -1 <<<"$out")"
  uneven=$(grep -E '^(write vm|read vs)' <<<"$out" | awk '{print $1, $2}' | sort | uniq -c |
    awk '($2 == "write" && $1 != 3) || ($2 == "read" && $1 != 2)' | wc -l)
  count=$(grep -cE '^(write vm|read vs)' <<<"$out")
  others=$(grep -cE '^(read vm|write vs)' <<<"$out")
  [ "$count" -eq 150 ] && [ "$uneven" -eq 0 ] && [ "$others" -eq 0 ] ||
    fail "vk.c $options: $count writes of vm and reads of vs ($uneven bytes uneven), $others reads of vm or writes of vs; expected 150 and none"
done

finish
