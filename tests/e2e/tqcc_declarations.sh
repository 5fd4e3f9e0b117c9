#!/usr/bin/env bash
# Declarations and scopes: programs whose checks run in the simulator (each
# main returns 0 when right, else the number of the failed check), and
# declarations C does not allow, each refused with its numbered diagnostics
# and nothing else, beside the valid twin that compiles.
. "$(dirname "$0")/tqcclib.sh"
need "$TQCC" "$TQ_BIN/tqcpp" "$SIM" "$FIXTURES/startup.o"

# --- Run rows -----------------------------------------------------------------

# A bit-field of a union is read and written as a bit-field, at the low bits
# of the union's first byte; an initializer sets the first named member.
runs union_bitfields.c <<'C'
union U { unsigned char a; unsigned b : 4; unsigned c : 2; } u;
union V { signed char a; int s : 3; unsigned t : 8; } v;
union W { int : 3; unsigned f : 4; char a; } w = {0x35};
union X { unsigned f : 4; char a; } x = {0x36};
int main(void)
{
    union U l, *p = &l;
    union X y = {0x37};
    u.a = 0xFF;
    if (u.b != 15) return 1;
    u.b = 0;
    if (u.a != 0xF0) return 2;
    v.a = 0x0E;
    if (v.s != -2) return 3;
    v.s = 1;
    if (v.a != 0x09 || v.t != 9) return 4;
    l.a = 0;
    p->b = 0x1D;
    if (l.a != 0x0D) return 5;
    p->c = 2;
    if (l.a != 0x0E || p->b != 14) return 6;
    if (w.a != 5 || x.a != 6 || y.f != 7) return 7;
    if (sizeof u != 1 || sizeof v != 1) return 8;
    return 0;
}
C

# The math routines' work registers are objects like any other: read and
# written without a declaration, or declared with the compiler's own types.
runs work_registers.c <<'C'
extern near unsigned char AARGB0;
extern near char BEXP;
int main(void)
{
    AEXP = 5;
    BEXP = -3;
    AARGB0 = 7;
    if (AEXP + BEXP != 2) return 1;
    REMB0 = AEXP;
    if (REMB0 + AARGB0 != 12) return 2;
    return 0;
}
C

finish
