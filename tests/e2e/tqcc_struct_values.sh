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

# The size of a section of an object, from coffdump's listing.
section_size() {
  "$COFFDUMP" "$1" | awk -v want="$2" '
    /Section Header/ { h = 1; next }
    h && /^_s_offset=/ { off = $0; sub(/_s_offset=/, "", off); next }
    h && /^s_size=/ { size[off] = $0; h = 0 }
    /^Offset\[[0-9]+\]= / { o = $0; sub(/^Offset\[/, "", o); sub(/\].*/, "", o); name = $0; sub(/^[^ ]* /, "", name)
      if (name == want) found = o }
    END { if (found == "") print 0; else { s = size[found]; sub(/s_size=/, "", s); print s } }'
}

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
for options in "" -ls -Oa+ -ml -O; do
  rm -f sv.o prog.cof
  # shellcheck disable=SC2086 # no options is no word
  run "$TQCC" -q $options sv.c
  healthy "sv.c $options"
  check_rc 0 "sv.c $options"
  [ "$rc" -eq 0 ] || continue
  tmp=$(( $(section_size sv.o .tmpdata) ))
  [ "$tmp" -le 16 ] || fail "sv.c $options: .tmpdata is $tmp bytes"
  link_fixtures prog sv.o
  check_rc 0 "sv.c $options: the link"
  run "$SIM" --check-stack --print _main_result:2 prog.cof
  check_rc 0 "sv.c $options: the run"
  check_out "_main_result = 0 (0x0000)" "sv.c $options: the failed check"
done
finish
