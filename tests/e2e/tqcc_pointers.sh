#!/usr/bin/env bash
# tqcc compiles pointers to RAM and program memory, members through pointers,
# switches on char, int and long, calls with results of 2, 3, 4 and more
# bytes, near function pointers, and a call statement inside an expression
# while a temporary holds an earlier call's result. The object names the
# registers its pointer code uses, links with the register definitions and
# the run-time fixtures, and runs in the test simulator (program-memory
# writes through TBLWT take effect) to the values written below.
. "$(dirname "$0")/tqcclib.sh"
need "$TQCC" "$COFFDUMP" "$SIM" "$FIXTURES/startup.o"

cat > ptr.c <<'C'
struct in { char k; int m; };
struct rec { char a; int b; short long c; long d; struct in in; };
struct rec r;
struct rec *pr;
int x, *px, **ppx;
long w, *pw;
rom int t16 = 0x1234;
rom int *pt;
far rom long t32 = 0x11223344;
far rom long *pft;
int rt16, rchain, rb;
short long rc;
long rt32, rwritten;
char sc, sw8;
int si, sw16;
long sl, sw32;

long wide(int a, long b) { return b; }
short long mid(char a, short long b) { return b; }
struct in pair(void) { return r.in; }
struct in got;
int seven(void) { return 7; }
int nine(void) { return 9; }
int *where(void) { return &x; }
int dummy;
int *elsewhere(void) { return &dummy; }
void clobber(void) { *elsewhere() = nine(); }
int (*fp)(void);
long (*fpw)(int, long);

void main(void)
{
    px = &x;
    pw = &w;
    pr = &r;
    ppx = &px;
    *px = -300;
    pr->a = -5;
    pr->b = 1000;
    pr->c = 0x123456;
    pr->d = -2;
    pr->in.k = 3;
    pr->in.m = -4;
    rchain = *px = pr->b;
    **ppx = 77;
    pt = &t16;
    pft = &t32;
    rt16 = *pt;
    rt32 = *pft;
    *pft = 0x55667788;
    rwritten = *pft;
    sc = 5;
    switch (sc) { case 1: sw8 = 1; break; case 2: sw8 = 2; break; case 5: sw8 = 5; break; default: sw8 = 9; }
    si = 0x1234;
    switch (si) { case 0x34: sw16 = 1; break; case 0x1234: sw16 = 2; break; }
    sl = 0x80000002;
    switch (sl) { case 0x80000102: sw32 = 1; break; case 0x80000002: sw32 = 2; break; default: sw32 = 3; }
    w = wide(1, 0x01020304);
    r.c = mid(2, -70000);
    got = pair();
    fp = seven;
    dummy = fp();
    fpw = wide;
    sl = fpw(3, -1);
    *where() = (clobber(), seven());
    rb = pr->b;
    rc = pr->c;
}
C
VALUES="x:2 w:4 rb:2 rc:3 rchain:2 rt16:2 rt32:4 rwritten:4 sw8:1 sw16:2 sw32:4 got:3 dummy:2 sl:4"
# x ends 7: the comma's clobber writes dummy through its own temporary;
# r.c is mid's result.
EXPECTED='x = 7 (0x0007)
w = 16909060 (0x01020304)
rb = 1000 (0x03E8)
rc = 16707216 (0xFEEE90)
rchain = 1000 (0x03E8)
rt16 = 4660 (0x1234)
rt32 = 287454020 (0x11223344)
rwritten = 1432778632 (0x55667788)
sw8 = 5 (0x05)
sw16 = 2 (0x0002)
sw32 = 2 (0x00000002)
got = 16776195 (0xFFFC03)
dummy = 9 (0x0009)
sl = 4294967295 (0xFFFFFFFF)'

args=()
for spec in $VALUES; do args+=(--print "$spec"); done
for opts in "" "-O-"; do
  rm -f ptr.o ptr.err
  run "$TQCC" -q $opts ptr.c
  check_rc 0 "ptr.c $opts: compiles"
  check_out "" "ptr.c $opts: nothing to say"
  check_no_file ptr.err "ptr.c $opts: no error file"
  link_fixtures ptr ptr.o
  check_rc 0 "ptr.c $opts: links with the run-time fixtures"
  run "$SIM" --direct-table-writes "${args[@]}" ptr.cof
  check_rc 0 "ptr.c $opts: runs to its end"
  check_out "$EXPECTED" "ptr.c $opts: the values"
done

# The pointer code names FSR0, the table pointer and its latch, and the
# indirect call's PCLATH; the object reads back.
run "$COFFDUMP" ptr.o
check_rc 0 "coffdump reads ptr.o"
externals=$(printf '%s\n' "$out" | sed -n 's/^Index\[[0-9]*\]= Symbol: _n_name=\([^,]*\), n_value=0x00000000, n_scnum=0,.*/\1/p' | sort | tr '\n' ' ')
for used in FSR0L INDF0 TBLPTRL TABLAT PCLATH PCL; do
  check_contains " $externals" " $used " "ptr.o: external $used"
done

finish
