#!/usr/bin/env bash
# tqcc compiles bit-field structures in the access bank, in a bank, in the
# frame, behind a RAM pointer and in program memory (read directly, written
# through a program-memory pointer): stores of constants and of W, the
# values of assignments (cut to the field's width, sign-extended for a
# signed field), compound assignments and their values, too-wide constants
# (warning 2070, the operation goes on with the constant cut), steps, one-bit
# copies and tests. The object links with the register definitions and the
# run-time fixtures and runs in the test simulator to the values C gives.
. "$(dirname "$0")/tqcclib.sh"
need "$TQCC" "$COFFDUMP" "$SIM" "$FIXTURES/startup.o"

cat > bf.c <<'C'
struct bf { unsigned char a1:1; signed char b3:3; unsigned char c3:3; signed char d1:1;
            signed char e7:7; unsigned char f1:1; };
#pragma udata access acc
near struct bf n;
#pragma udata
struct bf g;
struct bf *p;
rom struct bf t = { 1, -3, 5, -1, -50, 1 };
rom struct bf *rp;
unsigned char x = 0xAB;
unsigned char nc3, va, vb, vc, vd, ve, vf, vg, vh, vi, vj, vk, ra;
signed char ne7, sa, sb, sc, sd, se, sf, rs, rt;

unsigned char frame(unsigned char k)
{
    struct bf l;
    unsigned char r;
    l.b3 = -1;
    l.c3 = k;
    l.e7 = 10;
    l.c3 += 3;
    --l.b3;
    l.e7 /= 3;
    r = l.c3;
    r += l.e7;
    r -= l.b3;
    return r;
}

void main(void)
{
    n.a1 = 1;
    n.b3 = -3;
    n.c3 = 13;
    n.e7 = -50;
    g.c3 = x;
    g.b3 = x;
    g.e7 = x;
    va = (g.c3 = 9);
    sa = (g.b3 = 7);
    g.c3 = 6;
    vb = (g.c3 += 5);
    g.a1 = 1;
    vc = (g.a1 ^= 1);
    g.c3 &= 16;
    vd = g.c3;
    g.c3 = 2;
    g.c3 += 16;
    ve = g.c3;
    n.b3 = 3;
    sb = ++n.b3;
    n.d1 = 1;
    sc = n.d1++;
    sd = n.d1;
    n.f1 = !n.a1;
    vf = n.f1;
    if (n.a1) vg = 1; else vg = 2;
    nc3 = n.c3;
    ne7 = n.e7;
    p = &g;
    p->e7 = -20;
    se = p->e7;
    p->c3 = p->b3;
    vh = g.c3;
    vi = p->c3++;
    vj = g.c3;
    rp = &t;
    rp->c3 = x;
    ra = t.c3;
    sf = (rp->b3 = 2);
    rs = t.b3;
    rt = t.e7;
    vk = frame(2);
}
C
VALUES="nc3:1 ne7:1 va:1 sa:1 vb:1 vc:1 vd:1 ve:1 sb:1 sc:1 sd:1 vf:1 vg:1 se:1 vh:1 vi:1 vj:1 ra:1 sf:1 rs:1 rt:1 vk:1"
# 13 in 3 bits is 5; (g.c3 = 9) is 1 and (g.b3 = 7) is -1; 6 + 5 in 3 bits
# is 3; &= 16 clears, += 16 keeps; ++ of 3 in a signed 3-bit field is -4;
# a signed one-bit field holding 1 reads -1 and steps to 0; p->c3 = p->b3
# stores -1 cut to 7; (rp->b3 = 2) is 2; frame(2) is 5 + 3 - (-2).
EXPECTED='nc3 = 5 (0x05)
ne7 = 206 (0xCE)
va = 1 (0x01)
sa = 255 (0xFF)
vb = 3 (0x03)
vc = 0 (0x00)
vd = 0 (0x00)
ve = 2 (0x02)
sb = 252 (0xFC)
sc = 255 (0xFF)
sd = 0 (0x00)
vf = 0 (0x00)
vg = 1 (0x01)
se = 236 (0xEC)
vh = 7 (0x07)
vi = 7 (0x07)
vj = 0 (0x00)
ra = 3 (0x03)
sf = 2 (0x02)
rs = 2 (0x02)
rt = 206 (0xCE)
vk = 10 (0x0A)'

args=()
for spec in $VALUES; do args+=(--print "$spec"); done
for opts in "" "-O-"; do
  rm -f bf.o bf.err
  run "$TQCC" -q $opts bf.c
  check_rc 0 "bf.c $opts: compiles"
  check_contains "$out$err" "Warning [2070] constant value 16 is too wide for bitfield and will be truncated" \
    "bf.c $opts: warning 2070"
  link_fixtures bf bf.o
  check_rc 0 "bf.c $opts: links with the run-time fixtures"
  run "$SIM" --direct-table-writes "${args[@]}" bf.cof
  check_rc 0 "bf.c $opts: runs to its end"
  check_out "$EXPECTED" "bf.c $opts: the values"
done

# The field code names FSR0 and its register, the table pointer and its
# latch; the object reads back.
run "$COFFDUMP" bf.o
check_rc 0 "coffdump reads bf.o"
externals=$(printf '%s\n' "$out" | sed -n 's/^Index\[[0-9]*\]= Symbol: _n_name=\([^,]*\), n_value=0x00000000, n_scnum=0,.*/\1/p' | sort | tr '\n' ' ')
for used in FSR0L INDF0 TBLPTRL TABLAT; do
  check_contains " $externals" " $used " "bf.o: external $used"
done

finish
