/* Declarations: structures, unions, bit-fields in both, enumerations,
 * initialisers of every kind, typedefs, qualifiers, storage classes and
 * declarators. Returns 0, or the number of the first check that failed.
 *
 * The dialect's choices checked here: no padding in structures; a bit-field
 * is at most 8 bits wide, never crosses a byte, and the fields of a byte are
 * laid out from bit 0 up; int is 16 bits and the layout little-endian. */
#include "check.h"

/* Structures: nesting, arrays of structures, no padding. */
struct inner { char c; long l; };
struct outer {
    int i;
    struct inner in;
    struct inner arr[2];
    char tail[3];
};
struct outer so = { 1, { 2, 3L }, { { 4, 5L }, { 6, 7L } }, "ab" };
/* Brace elision: the same values without the inner braces. */
struct outer elided = { 1, 2, 3L, 4, 5L, 6, 7L, 'a', 'b' };
struct outer zeroed;

/* Unions: the first member is initialised; all members start at 0. */
union word { unsigned int w; unsigned char b[2]; long l; };
union word uw = { 0x1234 };
union word unions[2] = { { 0xABCD }, { 1 } };
union last_first { long z; char a; } ur = { 0x12345678L };

/* Bit-fields: widths 1 to 8, signed and unsigned, unnamed and zero-width. */
struct flags {
    unsigned a : 1;
    unsigned b : 3;
    unsigned c : 4;
    unsigned d : 8;
    int s : 5;
    unsigned : 2;
    unsigned e : 2;
    unsigned : 0;
    unsigned f : 7;
    signed int g : 3;
};
struct flags fl = { 1, 5, 9, 200, -3, 2, 100, -2 };

/* Bit-fields in expressions: compound assignments, increments, through
 * pointers, as operands, arguments and returned in a structure. */
struct bits { unsigned a : 3; int s : 4; unsigned b : 8; unsigned c : 1; };
struct bits gbits = { 5, -2, 250, 1 };

int twice_of(int x)
{
    return 2 * x;
}

struct bits make_bits(int a)
{
    struct bits r;
    r.a = a;
    r.s = -a;
    r.b = 2 * a;
    r.c = 0;
    return r;
}

void bitfield_operations(int n)
{
    struct bits l = gbits, *p = &l, m;
    int i;

    check(n + 0, l.a == 5 && l.s == -2 && l.b == 250 && l.c == 1);
    l.a += 4;
    l.s -= 7;
    l.b |= 5;
    l.c ^= 1;
    check(n + 1, l.a == 1 && l.s == 7 && l.b == 255 && l.c == 0);
    p->a = 6;
    p->s = -8;
    p->b++;
    p->c = 3;
    check(n + 2, p->a == 6 && p->s == -8 && p->b == 0 && p->c == 1);
    i = p->a++;
    i += ++p->s;
    check(n + 3, i == 6 - 7 && p->a == 7 && p->s == -7);
    check(n + 4, twice_of(p->a) == 14 && (p->c ? p->a : p->s) == 7 && p->s < 0);
    l.a = l.b = 3;
    check(n + 5, l.a == 3 && l.b == 3);
    switch (l.a) {
    case 3:
        i = 30;
        break;
    default:
        i = 0;
    }
    check(n + 6, i == 30);
    m = make_bits(3);
    check(n + 7, m.a == 3 && m.s == -3 && m.b == 6 && m.c == 0 && make_bits(2).b == 4);
}

/* Enumerations: implicit and explicit values, negative ones. */
enum e1 { E0, E1, E5 = 5, E6, EM = -3, EM2, E100 = 100 };
enum e2 { BIG = 300, BIGGER };

/* Scalars, arrays and pointers initialised at file scope. */
int scalar_braced = { 42 };
char chars[] = { 'x', 'y', 'z' };
int sized[5] = { 1, 2 };
int grid[2][3] = { { 1, 2, 3 }, { 4, 5, 6 } };
int flat_grid[2][3] = { 1, 2, 3, 4 };
char words[3][4] = { "one", "two", "six" };
int *int_ptr = &sized[1];
char *char_ptr = chars + 2;
struct inner *member_ptr = &so.arr[1];
long *long_member_ptr = &so.in.l;
int (*grid_row)[3] = grid + 1;
float fvals[3] = { 1.5, -2, 3 };
long lvals[2] = { -1, 0x12345678 };
unsigned char ubytes[3] = { 255, 256 - 1, 'a' };
int neg_int = -5;
unsigned int big_uint = 65535U;
short long slvals[2] = { -100000L, 8388607L };
int address_arith_diff = sizeof sized / sizeof sized[0];
char *past_middle = &chars[1] + 1;
int *sized_end = sized + 5;
int constant_expr = 3 * 4 + (1 << 3) - 10 / 3 % 2;
char size_of_long = sizeof(long);
long long_cast = (long)1 << 20;
unsigned char folded = (unsigned char)0x1FF + ~0 + 2;
extern int completed_later[];
int completed_later[] = { 4, 5, 6 };
struct node { int v; struct node *next; } node2 = { 2, 0 }, node1 = { 1, &node2 };
struct holder { char tag; union word u; char tail; } holder = { 1, { 0x0102 }, 3 };
/* Partly initialised: the rest is zero. */
struct holder partial = { 9, { 8 } };
struct with_text { char s[4]; int v; } with_text = { "abc", 7 };
long *element_member = &so.arr[1].l;
struct inner *last_inner = so.arr + 1;
int x2, *px2 = &x2, ax2[2];

/* Typedefs: of scalars, structures, pointers, arrays and functions. */
typedef unsigned char byte;
typedef struct inner inner_t;
typedef struct { byte x, y; } point;
typedef int triple[3];
typedef int (*binop)(int, int);
typedef int func_t(int);
typedef byte *byte_ptr;
/* A qualifier written after a typedef name qualifies the type the name
 * stands for: a const (or volatile) pointer to a writable byte. */
byte qual_target[2];
byte_ptr const const_ptr = qual_target;
byte_ptr volatile volatile_ptr = qual_target + 1;

int add(int a, int b)
{
    return a + b;
}

int dbl(int a)
{
    return 2 * a;
}

func_t inc;  /* a function declared through a typedef */

int inc(int a)
{
    return a + 1;
}

int (*fns[])(int) = { dbl, inc };
typedef const int cint;
cint cint_val = 3;
char *(*(*fn_array_ptr)[2])(void);

triple tri = { 7, 8, 9 };
point pt = { 3, 4 };
binop op = add;

/* Qualifiers. */
const int ci = 12;
volatile int vi;
/* A string literal lies in program memory: the dialect points at one with
 * a rom pointer (a plain char * to it draws warning 2066). */
const rom char *const cpc = "qual";
const struct inner cs = { 5, 6L };

/* Returned and passed structures. */
struct inner make_inner(char c, long l)
{
    struct inner r;
    r.c = c;
    r.l = l;
    return r;
}

long inner_sum(struct inner s)
{
    return s.c + s.l;
}

/* A complex declarator: a function returning a pointer to an array of 3
 * ints. */
int (*row_of(int k))[3]
{
    return &grid[k];
}

void structures(int n)
{
    struct outer local;
    struct outer copy;
    struct inner *ip;

    check(n + 0, sizeof(struct inner) == 5 && sizeof(struct outer) == 2 + 5 + 10 + 3 && sizeof so.arr == 10);
    check(n + 1, so.i == 1 && so.in.c == 2 && so.in.l == 3L && so.arr[0].c == 4 && so.arr[1].l == 7L);
    check(n + 2, so.tail[0] == 'a' && so.tail[1] == 'b' && so.tail[2] == 0);
    check(n + 3, elided.i == 1 && elided.in.l == 3L && elided.arr[1].c == 6 && elided.tail[1] == 'b');
    check(n + 4, partial.tag == 9 && partial.u.w == 8 && partial.u.l == 8 && partial.tail == 0);
    check(n + 5, zeroed.i == 0 && zeroed.arr[1].l == 0 && zeroed.tail[2] == 0);
    /* Offsets: no padding. */
    check(n + 6, (char *)&so.in.l - (char *)&so == 3 && (char *)&so.tail - (char *)&so == 17);
    /* Assignment copies the whole structure. */
    local = so;
    local.arr[1].l = 70L;
    check(n + 7, local.arr[1].l == 70L && so.arr[1].l == 7L && local.in.l == 3L);
    copy = local;
    check(n + 8, copy.arr[1].l == 70L && copy.tail[1] == 'b' && copy.i == 1);
    /* Passed and returned by value. */
    check(n + 9, inner_sum(so.in) == 5 && inner_sum(make_inner(-1, 100000L)) == 99999L);
    local.in = make_inner(3, 4L);
    check(n + 10, local.in.c == 3 && local.in.l == 4L && local.i == 1);
    ip = &local.arr[0];
    ip->l += 10;
    (*ip).c *= 2;
    check(n + 11, local.arr[0].l == 15L && local.arr[0].c == 8);
}

void unions_and_bitfields(int n)
{
    union word w;
    struct flags f;
    unsigned char u;

    check(n + 0, sizeof(union word) == 4 && uw.w == 0x1234 && uw.b[0] == 0x34 && uw.b[1] == 0x12);
    check(n + 1, unions[0].w == 0xABCD && unions[1].w == 1 && unions[1].l == 1);
    check(n + 16, ur.z == 0x12345678L && ur.a == 0x78 && sizeof ur == 4);
    {
        union last_first lu = { -2L };
        struct flags lf = { 1, 7, 3 };
        check(n + 17, lu.z == -2L && lf.a == 1 && lf.b == 7 && lf.c == 3 && lf.d == 0 && lf.g == 0);
    }
    w.l = 0x11223344L;
    check(n + 2, w.w == 0x3344 && w.b[1] == 0x33);
    w.b[1] = 0;
    check(n + 3, w.l == 0x11220044L);
    /* Bit-fields: the initial values, then writes and reads. */
    check(n + 4, fl.a == 1 && fl.b == 5 && fl.c == 9 && fl.d == 200 && fl.s == -3);
    check(n + 5, fl.e == 2 && fl.f == 100 && fl.g == -2);
    check(n + 6, sizeof(struct flags) == 6);
    f = fl;
    f.b = 7;
    f.c = 0;
    check(n + 7, f.a == 1 && f.b == 7 && f.c == 0 && f.d == 200);
    f.b = 9;  /* 9 does not fit in 3 bits: 1 is kept */
    check(n + 8, f.b == 1 && f.a == 1 && f.c == 0);
    f.s = 15;
    check(n + 9, f.s == 15 && (f.s = -16) == -16 && f.s < 0);
    f.g = 3;
    f.g++;
    check(n + 10, f.g == -4 && f.f == 100);
    f.f += 30;
    check(n + 11, f.f == 2 && f.e == 2);
    u = f.d;
    f.d = 0;
    check(n + 12, u == 200 && f.d == 0 && f.e == 2);
    /* The layout: fields of a byte from bit 0 up. */
    f.a = 1;
    f.b = 0;
    f.c = 0xF;
    check(n + 13, *(unsigned char *)&f == 0xF1);
    {
        union bits { unsigned char all; unsigned low : 4; unsigned one : 1; } ub;
        ub.all = 0xFF;
        check(n + 14, ub.low == 15 && ub.one == 1);
        ub.all = 0;
        ub.low = 0x1A;
        check(n + 15, ub.all == 0x0A && ub.one == 0);
    }
}

void initialisers(int n)
{
    /* Automatic objects: initialisers are evaluated at each entry. */
    int a = n, b = a * 2;
    long l = a + 100000L;
    char arr[4] = { 1, 2 };
    int m[2][2] = { { 1 }, { 3, 4 } };
    struct inner s = { 'q', 77L };
    struct inner t = s;
    char str[] = "auto";
    char str5[5] = "ab";
    union word u = { 0xBEEF };
    static int st[3] = { 1 };
    static char names[][3] = { "ab", "cd" };

    check(n + 0, b == 2 * n && l == n + 100000L && arr[1] == 2 && arr[2] == 0 && arr[3] == 0);
    check(n + 1, m[0][0] == 1 && m[0][1] == 0 && m[1][0] == 3 && m[1][1] == 4);
    check(n + 2, s.c == 'q' && s.l == 77L && t.l == 77L && t.c == 'q');
    check(n + 3, sizeof str == 5 && str[0] == 'a' && str[4] == 0 && str5[1] == 'b' && str5[4] == 0);
    check(n + 4, u.w == 0xBEEF && st[0] == 1 && st[2] == 0 && names[1][1] == 'd');
    check(n + 5, scalar_braced == 42 && sizeof chars == 3 && chars[2] == 'z');
    check(n + 6, sized[0] == 1 && sized[1] == 2 && sized[4] == 0 && sizeof sized == 10);
    check(n + 7, grid[1][2] == 6 && flat_grid[1][0] == 4 && flat_grid[1][2] == 0 && grid[0][1] == 2);
    check(n + 8, words[1][2] == 'o' && words[2][3] == 0 && sizeof words == 12);
    check(n + 9, *int_ptr == 2 && *char_ptr == 'z' && member_ptr->l == 7L && *long_member_ptr == 3L);
    check(n + 10, (*grid_row)[0] == 4 && fvals[0] == 1.5 && fvals[1] == -2.0 && fvals[2] == 3.0);
    check(n + 11, lvals[0] == -1L && lvals[1] == 0x12345678L && ubytes[0] == 255 && ubytes[1] == 255);
    check(n + 12, neg_int == -5 && big_uint == 65535U && slvals[0] == -100000L && slvals[1] == 8388607L);
    check(n + 13, address_arith_diff == 5 && ubytes[2] == 'a');
    check(n + 14, *past_middle == 'z' && sized_end - sized == 5 && constant_expr == 19);
    check(n + 15, size_of_long == 4 && long_cast == 0x100000L && folded == 0);
    check(n + 16, completed_later[2] == 6 && sizeof completed_later == 6);
    check(n + 17, node1.next->v == 2 && node1.next->next == 0 && node1.v == 1);
    check(n + 18, holder.tag == 1 && holder.u.w == 0x0102 && holder.tail == 3 && sizeof holder == 6);
    check(n + 20, with_text.s[2] == 'c' && with_text.s[3] == 0 && with_text.v == 7);
    check(n + 21, *element_member == 7L && last_inner->c == 6 && last_inner[-1].l == 5L);
    {
        struct with_text local = { "xy", 3 };
        check(n + 22, local.s[1] == 'y' && local.s[2] == 0 && local.v == 3);
    }
    px2[0] = 4;
    ax2[1] = 5;
    check(n + 19, x2 == 4 && ax2[1] == 5 && sizeof ax2 == 4);
    st[1]++;
    arr[0]++;
}

void types_and_qualifiers(int n)
{
    byte b = 255;
    inner_t it;
    point p;
    triple t;
    binop f = add;
    func_t *g = dbl;
    byte_ptr bp = &b;
    const int local_const = 7;
    int *const fixed = &t[0];
    const int *to_const = &local_const;
    volatile long vl = 5;
    register int r = 3;
    auto int au = 4;
    enum e1 e = E6;
    enum e2 big = BIGGER;

    b++;
    check(n + 0, b == 0 && sizeof(byte) == 1 && sizeof(point) == 2 && sizeof(triple) == 6);
    it.c = 1;
    it.l = 2;
    p.x = 5;
    p.y = 6;
    t[2] = 9;
    check(n + 1, it.l == 2 && p.x + p.y == 11 && t[2] == 9 && sizeof it == 5);
    check(n + 2, f(2, 3) == 5 && op(4, 4) == 8 && g(5) == 10 && inc(1) == 2 && tri[1] == 8 && pt.y == 4);
    *bp = 7;
    *fixed = 11;
    check(n + 3, b == 7 && t[0] == 11 && *to_const == 7 && ci == 12);
    check(n + 11, cpc[3] == 'l' && cpc[4] == 0 && *cpc == 'q');
    vi = 3;
    vi += 2;
    vl *= 3;
    check(n + 4, vi == 5 && vl == 15 && r + au == 7 && cs.l == 6L);
    check(n + 5, E0 == 0 && E1 == 1 && E5 == 5 && E6 == 6 && EM == -3 && EM2 == -2 && E100 == 100);
    check(n + 6, e == 6 && big == 301 && BIG == 300 && sizeof(enum e2) == 2);
    /* An enumeration and its constants take the smallest type that holds
     * every value (C gives the constants the type int). */
    check(n + 10, sizeof(enum e1) == 1 && sizeof E0 == 1 && sizeof BIG == 2 && sizeof big == 2);
    e = EM;
    check(n + 7, e < 0 && e == -3);
    check(n + 8, (*row_of(1))[1] == 5 && row_of(0)[0][2] == 3 && sizeof *row_of(0) == 6);
    to_const = &ci;
    check(n + 9, *to_const == 12 && fns[0](3) == 6 && (*fns[1])(3) == 4 && cint_val == 3);
    check(n + 12, sizeof fn_array_ptr == 2 && sizeof *fn_array_ptr == 4);
    *const_ptr = 'p';
    *volatile_ptr = 'q';
    volatile_ptr--;
    check(n + 13, qual_target[0] == 'p' && qual_target[1] == 'q' && volatile_ptr == const_ptr);
}

/* Redeclarations: a parameter counts as its unqualified type, and after a
 * second declaration the name has the composite type, which holds what
 * either declaration tells (an array's size, a prototype). */
void set_through(char *p);
void set_through(char *const p)
{
    *p = 1;
}
int plus_one(int);
int plus_one(const int a)
{
    return a + 1;
}
long sum_of();
long sum_of(long a, int b, double c)
{
    return a + b + (long)c;
}
char (*grid_of(void))[];
char (*grid_of(void))[3];
extern char later_sized[];
char later_sized[4];
/* An array parameter in program memory, passed through a static parameter:
 * the parameter is a pointer in data memory. */
rom char letters[] = "ab";
char second_letter(static rom char a[])
{
    return a[1];
}

char grid_rows[2][3];

void redeclarations(int n)
{
    char c = 0;
    set_through(&c);
    check(n + 0, c == 1 && plus_one(2) == 3 && sum_of(100000L, -1, 2.5) == 100001L);
    grid_rows[0][2] = 3;
    grid_rows[1][0] = 4;
    check(n + 1, sizeof *grid_of() == 3 && (*grid_of())[2] == 3 && grid_of()[1][0] == 4);
    check(n + 2, sizeof later_sized == 4 && second_letter(letters) == 'b');
}

char (*grid_of(void))[3]
{
    return grid_rows;
}

int main(void)
{
    redeclarations(500);
    structures(100);
    unions_and_bitfields(200);
    initialisers(300);
    initialisers(350);
    types_and_qualifiers(400);
    bitfield_operations(450);
    return checks_result();
}
