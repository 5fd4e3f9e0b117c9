#!/usr/bin/env bash
# tqcc compiles the byte shifts (<< >> <<= >>=), the prefix and postfix ++
# and -- and the compound assignments on program-memory bytes: on access and
# banked globals of both signednesses, frame locals, bytes through RAM
# pointers and near and far rom bytes, named and through pointers. With and
# without -O- the unit compiles without a message, its object names the
# registers those sequences use, and it links with the run-time fixtures
# and runs to its end in the test simulator. (The values are the
# differential table's: tests/runtime/differential_test.cpp.)
. "$(dirname "$0")/tqcclib.sh"
need "$TQCC" "$COFFDUMP" "$SIM" "$FIXTURES/startup.o"

cat > byteops.c <<'C'
#pragma udata access fast
near unsigned char a, n;
near signed char sa;
#pragma udata
unsigned char far x, r;
signed char far s;
unsigned char *p = &r;
unsigned char *px = &x;
rom unsigned char t;
far rom unsigned char ft;
rom unsigned char *rp = &t;
far rom unsigned char *fp = &ft;

void shifts(void)
{
    unsigned char l;
    r = x >> 5;
    r = x << n;
    s = s >> 1;
    sa = sa << 4;
    a <<= 3;
    a >>= n;
    x >>= 2;
    x <<= n;
    l = x;
    l <<= 3;
    l >>= 4;
    r = l;
    *p <<= 2;
    *p >>= n;
}

void steps(void)
{
    unsigned char l;
    r = x++;
    r = --x;
    a++;
    sa--;
    l = a;
    l++;
    r = --l;
    (*px)++;
    r = (*px)--;
}

void rombytes(void)
{
    t = x;
    ft = x;
    t += x;
    ft -= x;
    r = (t &= x);
    t *= x;
    t >>= n;
    ft <<= x;
    *rp |= x;
    *fp ^= 5;
    *rp <<= 3;
    (*rp)++;
    r = (*fp)--;
}

void main(void)
{
    a = 0x81;
    n = 3;
    x = 0xF0;
    s = -2;
    sa = 7;
    shifts();
    steps();
    rombytes();
}
C

for opts in "" "-O-"; do
  rm -f byteops.o byteops.err
  run "$TQCC" -q $opts byteops.c
  check_rc 0 "byteops $opts: compiles"
  check_out "" "byteops $opts: nothing to say"
  check_no_file byteops.err "byteops $opts: no error file"
  run "$COFFDUMP" byteops.o
  externals=$(printf '%s\n' "$out" | sed -n 's/^Index\[[0-9]*\]= Symbol: _n_name=\([^,]*\), n_value=0x00000000, n_scnum=0,.*/\1/p' | sort | tr '\n' ' ')
  for used in FSR0L INDF0 INDF2 STATUS TABLAT TBLPTRL WREG PRODL; do
    check_contains " $externals" " $used " "byteops $opts: external $used"
  done
  link_fixtures byteops byteops.o
  check_rc 0 "byteops $opts: links with the run-time fixtures"
  run "$SIM" --direct-table-writes --print r:1 --print t:1 byteops.cof
  check_rc 0 "byteops $opts: runs to its end"
done

finish
