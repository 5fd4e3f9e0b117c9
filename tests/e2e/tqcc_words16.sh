#!/usr/bin/env bash
# tqcc compiles 16-bit * / % (variables, constants of both signs, compound
# forms), ++ and -- (prefix, postfix, values used, through pointers, frame
# locals, words in program memory) and << >> <<= >>= (by constants and by a
# byte; access-bank and banked globals, frame locals, pointers, program
# memory) on int and unsigned int. The object names the word routines of
# the math library as externals, links with the run-time fixtures and runs
# in the test simulator to the values the host's compiler computes with
# 16-bit types over 0, 1, -1, 0x7F, 0x80, 0xFF, 0x7FFF, 0x8000 and 0xFFFF
# (right shifts of negative values written as the logical shift); a
# constant divisor of 0 is error 1104 and no object.
. "$(dirname "$0")/tqcclib.sh"
need "$TQCC" "$COFFDUMP" "$SIM" "$FIXTURES/mathlib.o"

# Every result goes through mix() into a 16-bit hash per family; the host
# runs the same text with fixed-width types.
cat > words.c <<'C'
#ifdef HOST
typedef uint16_t u16;
typedef int16_t s16;
#else
typedef unsigned int u16;
typedef int s16;
#endif

#pragma udata access acc
near u16 na;
near s16 ns;
#pragma udata
u16 uv[9] = {0, 1, 0xFFFF, 0x7F, 0x80, 0xFF, 0x7FFF, 0x8000, 0xFFFF};
s16 sv[9] = {0, 1, -1, 0x7F, 0x80, 0xFF, 0x7FFF, (s16)0x8000, -1};
u16 gu, gu2;
s16 gs;
u16 cell, *pu = &cell;
s16 scell, *ps = &scell;
rom u16 ru;
rom s16 rs;
unsigned char count;
u16 h, hmul, hdiv, hcomp, hstep, hshift, hrom;

void mix(u16 r)
{
    h = h * 31;
    h += r;
}

void products(void)
{
    unsigned char i, j;
    u16 a, b, r;
    s16 s, t, q;
    h = 0;
    for (i = 0; i < 9; i++) {
        a = uv[i];
        s = sv[i];
        mix(a * 10);
        mix(a * -3);
        mix(a * 256);
        mix(a * 8);
        mix(s * -1);
        mix(s * 0x1234);
        mix(s * -16);
        mix((u16)(unsigned char)i * 300);
        for (j = 0; j < 9; j++) {
            b = uv[j];
            t = sv[j];
            r = a * b;
            mix(r);
            q = s * t;
            mix(q);
        }
    }
    hmul = h;
}

void quotients(void)
{
    unsigned char i, j;
    u16 a, b, r;
    s16 s, t, q;
    h = 0;
    for (i = 0; i < 9; i++) {
        a = uv[i];
        s = sv[i];
        mix(a / 256);
        mix(a / 4);
        mix(a / 10);
        mix(a % 16);
        mix(s / 4);
        mix(s / -1);
        mix(s / -3);
        mix(s % 10);
        for (j = 0; j < 9; j++) {
            b = uv[j];
            t = sv[j];
            if (b != 0) {
                r = a / b;
                mix(r);
                r = a % b;
                mix(r);
            }
            if (t != 0) {
                q = s / t;
                mix(q);
                q = s % t;
                mix(q);
            }
        }
    }
    hdiv = h;
}

void compounds(void)
{
    unsigned char i;
    h = 0;
    for (i = 0; i < 9; i++) {
        na = uv[i];
        na *= uv[8 - i];
        mix(na);
        gu = uv[i];
        gu *= 3;
        mix(gu);
        gu2 = uv[8 - i] | 1;
        gu = uv[i];
        gu /= gu2;
        mix(gu);
        gu = uv[i];
        mix(gu %= gu2);
        mix(gu);
        ns = sv[i];
        ns /= -2;
        mix(ns);
        gs = sv[i];
        gs *= -5;
        mix(gs);
        gs = sv[i];
        gs *= sv[8 - i];
        mix(gs);
        gs = sv[i];
        gs %= 7;
        mix(gs);
        gu = uv[i];
        gu = gu * gu;
        mix(gu);
    }
    hcomp = h;
}

void steps(void)
{
    unsigned char i;
    s16 l;
    u16 n;
    h = 0;
    for (i = 0; i < 9; i++) {
        gs = sv[i];
        mix(gs++);
        mix(++gs);
        mix(gs--);
        mix(--gs);
        na = uv[i];
        na++;
        mix(na);
        mix(na--);
        l = sv[i];
        mix(l++);
        mix(--l);
        mix(l);
        scell = sv[i];
        mix((*ps)++);
        mix(--*ps);
        mix(scell);
        rs = sv[i];
        rs++;
        mix(rs);
        mix(rs--);
        mix(--rs);
        mix(rs);
    }
    for (n = 3; n--;)
        mix(n);
    hstep = h;
}

void shifts(void)
{
    unsigned char i, k;
    u16 a, l;
    s16 s;
    h = 0;
    for (i = 0; i < 9; i++) {
        a = uv[i];
        s = sv[i];
        mix(a << 4);
        mix(a >> 9);
        mix(s << 12);
        mix((u16)s >> 15);
        mix(a >> 20);
        for (k = 0; k < 18; k += 3) {
            mix(a << k);
            mix(a >> k);
            na = a;
            na <<= k;
            mix(na);
            gu = a;
            gu >>= k;
            mix(gu);
            l = a;
            l <<= 2;
            mix(l);
            cell = a;
            *pu >>= k;
            mix(cell);
            count = k;
            ru = a;
            ru <<= count;
            mix(ru);
            ru = a;
            ru >>= count;
            mix(ru);
        }
    }
    hshift = h;
}

void main(void)
{
    products();
    quotients();
    compounds();
    steps();
    shifts();
}
C

VALUES="hmul hdiv hcomp hstep hshift"

{
  echo '#include <stdint.h>'
  echo '#include <stdio.h>'
  echo '#define HOST'
  echo '#define near'
  echo '#define rom'
  echo '#define main tq_main'
  cat words.c
  echo '#undef main'
  echo 'int main(void) { tq_main();'
  for v in $VALUES; do
    echo "  printf(\"$v = %u (0x%04X)\\n\", (unsigned)$v, (unsigned)$v);"
  done
  echo '  return 0; }'
} | sed 's/^#pragma.*//' > host.c
cc -w -o host host.c || { fail "the host cannot compile words.c"; finish; }
expected=$(./host)

prints=(--direct-table-writes)
for v in $VALUES; do prints+=(--print "$v:2"); done
for opts in "" "-O-" "-ls"; do
  rm -f words.o words.err
  run "$TQCC" -q $opts words.c
  check_rc 0 "words.c $opts: compiles"
  check_out "" "words.c $opts: nothing to say"
  check_file words.o "words.c $opts: object"
  run "$COFFDUMP" words.o
  # Names of eight characters and more stand in the string table.
  externals=$(printf '%s\n' "$out" | awk '
    /^Offset\[[0-9]+\]= / { o = $1; gsub(/[^0-9]/, "", o); names[o] = $2 }
    /^Index\[[0-9]+\]= Symbol: .*n_value=0x00000000, n_scnum=0,/ {
      if (match($0, /_n_name=[^,]*/)) ext[substr($0, RSTART + 8, RLENGTH - 8)] = 1
      else if (match($0, /_n_offset=[0-9]*/)) off[substr($0, RSTART + 10, RLENGTH - 10)] = 1
    }
    END { for (o in off) ext[names[o]] = 1; for (n in ext) print n }' | sort | tr '\n' ' ')
  for used in FXM1616U FXM1616S FXD1616U FXD1616S AARGB1 AARGB3 BARGB1 REMB1 PRODL TBLPTRL; do
    check_contains " $externals" " $used " "words.o $opts: external $used"
  done
  link_fixtures words words.o
  check_rc 0 "words.c $opts: links with the run-time fixtures"
  run "$SIM" "${prints[@]}" words.cof
  check_rc 0 "words.c $opts: runs to its end"
  check_out "$expected" "words.c $opts: the values the host computes"
done

# A constant divisor of 0, in a value and in /=: error 1104 at each line,
# no object.
cat > zero.c <<'C'
int x, y;
void f(void)
{
    x = y / 0;
    y /= 0;
}
C
rm -f zero.o
run "$TQCC" -q zero.c
check_rc 2 "y / 0 and y /= 0: two errors"
check_contains "$out" "zero.c:4:Error [1104] division by zero in constant expression" "y / 0: error 1104"
check_contains "$out" "zero.c:5:Error [1104] division by zero in constant expression" "y /= 0: error 1104"
check_no_file zero.o "no object"

finish
