#!/usr/bin/env bash
# tqcc compiles byte arithmetic: + - & | ^ and their compound forms, ~,
# if (x) / if (!x), * / % on signed and unsigned char in access-bank and
# banked globals, frame locals and through pointers. The object names the
# byte division routines as externals, links with the run-time fixtures
# (whose math library defines them) and runs in the test simulator to the
# values the host's compiler computes with 8-bit types; a constant divisor
# of 0 is error 1104 and no object.
. "$(dirname "$0")/tqcclib.sh"
need "$TQCC" "$COFFDUMP" "$SIM" "$FIXTURES/mathlib.o"

cat > bytes.c <<'C'
#pragma udata access acc
near unsigned char na, nb;
near signed char ns;
#pragma udata
unsigned char u0 = 0, u1 = 1, u7f = 0x7F, u80 = 0x80, uff = 0xFF, u3 = 3;
signed char s0 = 0, s1 = 1, sm1 = -1, s7f = 127, s80 = -128, sm3 = -3;
unsigned char cell, *p = &cell;
signed char scell, *sp = &scell;
unsigned char ra, rb, rc, rd, re, rf, rg, rh, ri, rj, rk, rl, rm, rn, ro, rq;
signed char sa, sb, sc, sd, se, sf, sg, sh, si, sj;

void unsignedOps(void)
{
    unsigned char l;
    ra = u80 + uff;
    rb = u1 - u80;
    rc = u7f & u80;
    rd = u7f | u80;
    re = uff ^ u3;
    rf = u80 * u3;
    rg = uff / u3;
    rh = uff % u80;
    ri = ~u7f;
    l = uff;
    l += u3;
    l += 1;
    rj = l;
    na = uff;
    na -= u80;
    na |= 0x80;
    na ^= 1;
    rk = na;
    cell = uff;
    *p /= 4;
    rl = cell;
    cell = 0x80;
    rm = (*p /= 4);
    cell = u7f;
    *p %= u3;
    rn = cell;
    ro = uff / 16;
    rq = 0;
    if (!u0)
        rq = 1;
    if (u80)
        rq += 2;
}

void signedOps(void)
{
    sa = s80 + sm1;
    sb = s7f - sm1;
    sc = s80 * sm1;
    sd = s80 / sm1;
    se = s7f / sm3;
    sf = s80 % sm3;
    ns = s80;
    ns /= -1;
    sg = ns;
    sh = sm3 * -2;
    scell = s7f;
    *sp /= s80;
    si = scell;
    scell = sm3;
    sj = (*sp /= 2);
}

void main(void)
{
    unsignedOps();
    signedOps();
}
C

VALUES="ra rb rc rd re rf rg rh ri rj rk rl rm rn ro rq sa sb sc sd se sf sg sh si sj"

# The host's printout of the same C, with 8-bit chars and the words of the
# target's C taken out.
{
  echo '#include <stdio.h>'
  echo '#define near'
  echo '#define main tq_main'
  cat bytes.c
  echo '#undef main'
  echo 'int main(void) { tq_main();'
  for v in $VALUES; do
    echo "  printf(\"$v = %u (0x%02X)\\n\", (unsigned)(unsigned char)$v, (unsigned)(unsigned char)$v);"
  done
  echo '  return 0; }'
} | sed 's/^#pragma.*//' > host.c
cc -w -o host host.c || { fail "the host cannot compile bytes.c"; finish; }
expected=$(./host)

prints=()
for v in $VALUES; do prints+=(--print "$v:1"); done
for opts in "" "-O-"; do
  rm -f bytes.o bytes.err
  run "$TQCC" -q $opts bytes.c
  check_rc 0 "bytes.c $opts: compiles"
  check_out "" "bytes.c $opts: nothing to say"
  check_file bytes.o "bytes.c $opts: object"
  run "$COFFDUMP" bytes.o
  # Names of eight characters and more stand in the string table.
  externals=$(printf '%s\n' "$out" | awk '
    /^Offset\[[0-9]+\]= / { o = $1; gsub(/[^0-9]/, "", o); names[o] = $2 }
    /^Index\[[0-9]+\]= Symbol: .*n_value=0x00000000, n_scnum=0,/ {
      if (match($0, /_n_name=[^,]*/)) ext[substr($0, RSTART + 8, RLENGTH - 8)] = 1
      else if (match($0, /_n_offset=[0-9]*/)) off[substr($0, RSTART + 10, RLENGTH - 10)] = 1
    }
    END { for (o in off) ext[names[o]] = 1; for (n in ext) print n }' | sort | tr '\n' ' ')
  for used in FXD0808U FXD0808S AARGB0 BARGB0 REMB0 PRODL FSR0L INDF0; do
    check_contains " $externals" " $used " "bytes.o $opts: external $used"
  done
  link_fixtures bytes bytes.o
  check_rc 0 "bytes.c $opts: links with the run-time fixtures"
  run "$SIM" "${prints[@]}" bytes.cof
  check_rc 0 "bytes.c $opts: runs to its end"
  check_out "$expected" "bytes.c $opts: the values the host computes"
done

# A constant divisor of 0: error 1104 at its line, no object.
cat > zero.c <<'C'
unsigned char x, y;
void f(void)
{
    x = y / 0;
}
C
rm -f zero.o
run "$TQCC" -q zero.c
check_rc 1 "y / 0: one error"
check_contains "$out" "zero.c:4:Error [1104] division by zero in constant expression" "y / 0: error 1104"
check_no_file zero.o "y / 0: no object"

finish
