#!/usr/bin/env bash
# tqcc compiles the 16-bit bitwise assignments (&= |= ^= with variables,
# constants and single bits), ~, x & (1 << n), x |= 1 << n, x &= ~(1 << n),
# words merged from a high and an unsigned or signed low byte, and += -=
# on words in program memory (near and far, named and through pointers).
# The object names the mask routine and the table registers as externals,
# links with the run-time fixtures and runs in the test simulator (table
# writes reaching program memory) to the values the host computes with
# 16-bit types, for the edge values 0, 1, -1, 0x7F, 0x80, 0xFF, 0x7FFF,
# 0x8000 and bit numbers 0 to 15.
#
# *= /= %= of int globals, through pointers and on rom int go through the
# library's operand chains: a second program may be refused with error 1190
# and nothing else until those exist; once it compiles it must run to the
# host's values too.
. "$(dirname "$0")/tqcclib.sh"
need "$TQCC" "$COFFDUMP" "$SIM" "$FIXTURES/mathlib.o"

cat > bits.c <<'C'
#pragma udata access acc
near unsigned int na, nt;
near unsigned char nh;
#pragma udata
unsigned int e[9] = {0, 1, 0xFFFF, 0x7F, 0x80, 0xFF, 0x7FFF, 0x8000, 0x5AA5};
unsigned char lows[5] = {0, 1, 0x7F, 0x80, 0xFF};
unsigned int *pi, *pj, x, y;
unsigned char *bi, *bj;
unsigned int w, v, *p = &v;
unsigned char h, n;
signed char s;
rom unsigned int rw = 0x1234;
far rom unsigned int fw = 0x8001;
rom unsigned int *rp = &rw;
far rom unsigned int *fp = &fw;
unsigned int sum, mix, s0, s1, s2, s3, rsum;

/* Folds a word into the checksums. */
void take(unsigned int t)
{
    sum = sum + t;
    mix = mix ^ t;
    mix = mix + mix;
    mix = mix + t;
}

void variables(void)
{
    for (pi = e; pi != e + 9; pi++) {
        x = *pi;
        for (pj = e; pj != e + 9; pj++) {
            y = *pj;
            w = x;
            w &= y;
            take(w);
            na = x;
            na |= y;
            take(na);
            v = x;
            *p ^= y;
            take(v);
            w = x;
            take(~w);
        }
    }
    s0 = sum;
}

void constants(void)
{
    for (pi = e; pi != e + 9; pi++) {
        x = *pi;
        w = x; w &= 0x00FF; take(w);
        w = x; w &= 0xFF00; take(w);
        w = x; w |= 0x1234; take(w);
        w = x; w ^= 0x0101; take(w);
        na = x; na |= 0x0001; take(na);
        na = x; na |= 0x0080; take(na);
        na = x; na |= 0x0100; take(na);
        na = x; na |= 0x8000; take(na);
        w = x; w &= 0xFFFE; take(w);
        w = x; w &= 0xFF7F; take(w);
        w = x; w &= 0xFEFF; take(w);
        w = x; w &= 0x7FFF; take(w);
        na = x; na ^= 0x0001; take(na);
        na = x; na ^= 0x0080; take(na);
        w = x; w ^= 0x0100; take(w);
        w = x; w ^= 0x8000; take(w);
    }
    s1 = sum;
}

void masks(void)
{
    for (pi = e; pi != e + 9; pi++) {
        x = *pi;
        for (n = 0; n < 16; n++) {
            w = x;
            w |= (unsigned int)1 << n;
            take(w);
            na = x;
            na &= ~((unsigned int)1 << n);
            take(na);
            nt = x & ((unsigned int)1 << n);
            take(nt);
            if (x & ((unsigned int)1 << n))
                take(n);
            take((unsigned int)3 << n);
        }
    }
    for (bi = lows; bi != lows + 5; bi++) {
        h = *bi;
        for (bj = lows; bj != lows + 5; bj++) {
            nh = *bj;
            w = ((unsigned int)h << 8) | nh;
            take(w);
            s = (signed char)nh;
            nt = ((unsigned int)nh << 8) | s;
            take(nt);
            take(0x1230 | (unsigned int)h);
        }
    }
    s2 = sum;
}

void program(void)
{
    for (pi = e; pi != e + 9; pi++) {
        x = *pi;
        rw += x; take(rw);
        fw -= x; take(fw);
        rw &= 0xF7FF; take(rw);
        fw |= x; take(fw);
        *rp ^= x; take(rw);
        *fp += x; take(fw);
        na = x;
        *rp -= na; take(rw);
    }
    rsum = rw + fw;
    s3 = sum;
}

void main(void)
{
    variables();
    constants();
    masks();
    program();
}
C

cat > lib.c <<'C'
#pragma udata access acc
near int na;
#pragma udata
int e[9] = {0, 1, -1, 0x7F, 0x80, 0xFF, 0x7FFF, -32767, 0x5AA5};
int d[4] = {3, -7, 0x100, 1};
int *pi, *pj, x, y;
int w, v, *p = &v;
unsigned int uv, *up = &uv;
rom int rw = 1000;
far rom int fw = -1000;
rom int *rp = &rw;
int sum, rsum;

void take(int t)
{
    sum = sum + t;
}

void main(void)
{
    int l;
    for (pi = e; pi != e + 9; pi++) {
        x = *pi;
        for (pj = d; pj != d + 4; pj++) {
            y = *pj;
            w = x; w *= y; take(w);
            na = x; na /= y; take(na);
            w = x; w %= y; take(w);
            v = x; *p /= y; take(v);
            v = x; *p %= y; take(v);
            v = x; *p *= y; take(v);
            uv = (unsigned int)x; *up /= (unsigned int)y; take((int)uv);
            l = x; l *= 3; take(l);
            rw = x; rw *= y; take(rw);
            fw = x; fw /= y; take(fw);
            *rp %= y; take(rw);
        }
    }
    rsum = rw;
}
C

# The host's printout of the same C with 16-bit ints, as dalvosim prints
# the words: "NAME = DECIMAL (0xHEX)".
host_program() {   # source, names...
  local src=$1
  shift
  {
    echo '#include <stdint.h>'
    echo '#include <stdio.h>'
    echo '#define near'
    echo '#define rom'
    echo '#define far'
    echo '#define main tq_main'
    sed -e 's/unsigned int/uint16_t/g' -e 's/\bint\b/int16_t/g' -e 's/unsigned char/uint8_t/g' \
        -e 's/signed char/int8_t/g' "$src"
    echo '#undef main'
    echo 'int main(void) { tq_main();'
    for name in "$@"; do
      echo "  printf(\"$name = %u (0x%04X)\\n\", (unsigned)(uint16_t)$name, (unsigned)(uint16_t)$name);"
    done
    echo '  return 0; }'
  } | sed 's/^#pragma.*//' > host.c
  cc -w -o host host.c && HOST_OUT=$(./host)
}

run_against_host() {   # source, options, names...
  local src=$1 opts=$2 base=${1%.c}
  shift 2
  local prints=()
  for name in "$@"; do prints+=(--print "$name:2"); done
  link_fixtures "$base" "$base.o"
  check_rc 0 "$src $opts: links with the run-time fixtures"
  run "$SIM" --direct-table-writes "${prints[@]}" "$base.cof"
  check_rc 0 "$src $opts: runs to its end"
  check_out "$HOST_OUT" "$src $opts: the values the host computes"
}

NAMES="s0 s1 s2 s3 mix rsum"
host_program bits.c $NAMES || { fail "the host cannot compile bits.c"; finish; }
for opts in "" "-O-"; do
  rm -f bits.o bits.err
  run "$TQCC" -q $opts bits.c
  check_rc 0 "bits.c $opts: compiles"
  check_out "" "bits.c $opts: nothing to say"
  check_file bits.o "bits.c $opts: object"
  run "$COFFDUMP" bits.o
  check_rc 0 "bits.c $opts: coffdump reads the object"
  for used in pow2x16 PRODL PRODH TBLPTRL TABLAT INDF1 FSR0L; do
    check_contains "$out" "$used" "bits.o $opts: names $used"
  done
  run_against_host bits.c "$opts" $NAMES
done

host_program lib.c sum rsum || { fail "the host cannot compile lib.c"; finish; }
for opts in "" "-O-"; do
  rm -f lib.o lib.err
  run "$TQCC" -q $opts lib.c
  case $rc in
    0) run_against_host lib.c "$opts" sum rsum ;;
    [1-9]|[1-2][0-9])
      others=$(printf '%s\n' "$out" | grep -v '^lib.c:[0-9]*:Error \[1190\] operation not supported: ' | grep -v '^$')
      [ -z "$others" ] || fail "lib.c $opts: messages other than 1190: $others"
      check_no_file lib.o "lib.c $opts: no object after an error" ;;
    *) fail "lib.c $opts: status $rc" ;;
  esac
done

finish
