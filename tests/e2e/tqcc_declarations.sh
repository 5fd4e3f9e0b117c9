#!/usr/bin/env bash
# Declarations and scopes: programs whose checks run in the simulator (each
# main returns 0 when right, else the number of the failed check), and
# declarations C does not allow, each refused with its numbered diagnostics
# and nothing else, beside the valid twin that compiles.
. "$(dirname "$0")/tqcclib.sh"
need "$TQCC" "$TQ_BIN/tqcpp" "$SIM" "$FIXTURES/startup.o"

# --- Run rows -----------------------------------------------------------------

# A block's extern names the object or function of file scope, or the one a
# block declared extern before, whatever locals hide them; a static object
# of the file keeps its internal linkage; an extern of a name the file has
# not declared yet is the object that the file defines later.
runs block_extern.c <<'C'
int v = 3;
static int s = 7;
int eleven(void) { return 11; }
int viaExtern(void) { int v = 4; { extern int v; return v; } }
int viaStatic(void) { int s = 1; { extern int s; return s; } }
int viaFunction(void) { int eleven = 2; { int eleven(void); return eleven(); } }
int setLater(void) { extern int w; w = 9; return 0; }
int readLater(void) { int w = 1; { extern int w; return w + 0 * w; } }
int w;
int nested(void)
{
    int x = 5;
    {
        int x = 6;
        {
            extern int v;
            x = v;
        }
        return x;
    }
}
int twice(void) { { extern int u; u = 4; } { extern int u; return u; } }
int u;
int main(void)
{
    if (viaExtern() != 3) return 1;
    if (viaStatic() != 7) return 2;
    if (viaFunction() != 11) return 3;
    setLater();
    if (readLater() != 9 || w != 9) return 4;
    if (nested() != 3) return 5;
    if (twice() != 4 || u != 4) return 6;
    return 0;
}
C

# Name spaces and scopes: a tag, a member, an object and a label of one
# name; an object or a parameter hides a typedef name in its scope only; a
# static local lasts between calls; 'struct s;' in a block declares a new
# type there.
runs name_spaces.c <<'C'
struct n { int n; } n;
typedef int T;
int f(int T) { return T + 1; }
int counter(void) { static int c; return ++c; }
int g(void)
{
    T t = 5;
    {
        int T = 2;
        t += T;
    }
    {
        T u = 1;
        t += u;
    }
    return t;
}
struct s { char a; };
int h(void)
{
    struct s outer;
    outer.a = 1;
    {
        struct s;
        struct s { long b; } inner;
        inner.b = 70000;
        return outer.a + (inner.b == 70000) + (int)sizeof inner;
    }
}
int main(void)
{
    n.n = 3;
    if (n.n != 3) return 1;
    if (f(4) != 5) return 2;
    counter();
    counter();
    if (counter() != 3) return 3;
    if (g() != 8) return 4;
    if (h() != 6) return 5;
    goto n;
n:
    return 0;
}
C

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
