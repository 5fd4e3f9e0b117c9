/* Expressions: every operator on every arithmetic type, in code and folded
 * from constants; the usual arithmetic conversions and promotions; casts;
 * pointers; calls; sequence points, ?: and the comma operator; sizeof.
 * Returns 0, or the number of the first check that failed.
 *
 * The dialect's choices checked here: int is 16 bits, short long 24 and
 * long 32; a right shift fills with zeros whatever the sign; without -Oi+
 * (PROMOTIONS) char operands are not promoted to int, so an operation on
 * two chars is done in 8 bits and a signed char meets an unsigned char as
 * an unsigned char.
 *
 * The whole set does not fit the test device's program memory at once:
 * PART (1 to 4) selects the quarter that one program holds. */
#include "check.h"

#if PROMOTIONS
/* Both arguments are written at each use, but the preprocessor keeps just one, so the other is not
   compiled. The parentheses matter: INTEGER_OPS puts a cast straight in front of the call, and the
   cast has to apply to the whole expected value. */
#define DIALECT_OR_C(dialect, c) (c)
#else
/* This branch is also taken when PROMOTIONS is not defined at all, because an undefined name
   counts as 0 in #if. */
#define DIALECT_OR_C(dialect, c) (dialect)
#endif

/* Every operator on two variables a = A and b = B of type T, then the same
 * on constants of type T (folded). The expected values are those of T:
 * ADD .. CPL the results of + - * / % & | ^ << >> unary - and ~ (>> by S
 * fills with zeros: SHR in the dialect, SHRC where the operand is first
 * promoted to the 16-bit int), LT whether a < b. */
#define INTEGER_OPS(NAME, T, A, B, S, ADD, SUB, MUL, DIV, MOD, AND, OR, XOR, SHL, SHR, SHRC, NEG, \
                    CPL, LT)                                                                        \
    void NAME(int n)                                                                               \
    {                                                                                              \
        T a = A, b = B, r, t;                                                                      \
        int s = S;                                                                                 \
        r = a + b;                                                                                 \
        check(n + 0, r == (T)(ADD));                                                               \
        r = a - b;                                                                                 \
        check(n + 1, r == (T)(SUB));                                                               \
        r = a * b;                                                                                 \
        check(n + 2, r == (T)(MUL));                                                               \
        r = a / b;                                                                                 \
        check(n + 3, r == (T)(DIV));                                                               \
        r = a % b;                                                                                 \
        check(n + 4, r == (T)(MOD));                                                               \
        r = a & b;                                                                                 \
        check(n + 5, r == (T)(AND));                                                               \
        r = a | b;                                                                                 \
        check(n + 6, r == (T)(OR));                                                                \
        r = a ^ b;                                                                                 \
        check(n + 7, r == (T)(XOR));                                                               \
        r = a << s;                                                                                \
        check(n + 8, r == (T)(SHL));                                                               \
        r = a >> s;                                                                                \
        check(n + 9, r == (T)DIALECT_OR_C(SHR, SHRC));                                             \
        r = -a;                                                                                    \
        check(n + 10, r == (T)(NEG));                                                              \
        r = ~a;                                                                                    \
        check(n + 11, r == (T)(CPL));                                                              \
        r = +a;                                                                                    \
        check(n + 12, r == a && !a == 0 && !(a - a) == 1);                                         \
        check(n + 13, (a && b) == 1 && (a || 0) == 1 && (0 && a) == 0 && (b - b || a - a) == 0);   \
        check(n + 14, (a < b) == LT && (a > b) == !LT && (a <= b) == LT && (a >= b) == !LT);       \
        check(n + 38, (a == b) == 0 && (a != b) == 1 && a == a && (a != a) == 0 && a <= a);        \
        t = a;                                                                                     \
        r = t++;                                                                                   \
        check(n + 15, r == a && t == (T)((A) + 1));                                                \
        r = ++t;                                                                                   \
        check(n + 16, r == (T)((A) + 2) && t == r);                                                \
        r = t--;                                                                                   \
        check(n + 17, r == (T)((A) + 2) && t == (T)((A) + 1));                                     \
        r = --t;                                                                                   \
        check(n + 18, r == a && t == a);                                                           \
        t = a;                                                                                     \
        t += b;                                                                                    \
        check(n + 19, t == (T)(ADD));                                                              \
        t = a;                                                                                     \
        t -= b;                                                                                    \
        check(n + 20, t == (T)(SUB));                                                              \
        t = a;                                                                                     \
        t *= b;                                                                                    \
        check(n + 21, t == (T)(MUL));                                                              \
        t = a;                                                                                     \
        t /= b;                                                                                    \
        check(n + 22, t == (T)(DIV));                                                              \
        t = a;                                                                                     \
        t %= b;                                                                                    \
        check(n + 23, t == (T)(MOD));                                                              \
        t = a;                                                                                     \
        t &= b;                                                                                    \
        check(n + 24, t == (T)(AND));                                                              \
        t = a;                                                                                     \
        t |= b;                                                                                    \
        check(n + 25, t == (T)(OR));                                                               \
        t = a;                                                                                     \
        t ^= b;                                                                                    \
        check(n + 26, t == (T)(XOR));                                                              \
        t = a;                                                                                     \
        t <<= s;                                                                                   \
        check(n + 27, t == (T)(SHL));                                                              \
        t = a;                                                                                     \
        t >>= s;                                                                                   \
        check(n + 28, t == (T)DIALECT_OR_C(SHR, SHRC));                                            \
        r = (t = b) + 1;                                                                           \
        check(n + 29, t == b && r == (T)((B) + 1) && (t = a) == a);                                \
        r = a < b ? a : b;                                                                         \
        check(n + 30, r == (LT ? a : b) && (a ? b : a) == b);                                      \
        check(n + 39, ((a - a) ? a : b) == b);                                                     \
        r = (T)(A) + (T)(B);                                                                       \
        check(n + 31, r == (T)(ADD) && (T)((T)(A) - (T)(B)) == (T)(SUB));                          \
        r = (T)(A) * (T)(B);                                                                       \
        check(n + 32, r == (T)(MUL) && (T)((T)(A) / (T)(B)) == (T)(DIV));                          \
        r = (T)(A) % (T)(B);                                                                       \
        check(n + 33, r == (T)(MOD) && (T)((T)(A) & (T)(B)) == (T)(AND));                          \
        r = (T)(A) | (T)(B);                                                                       \
        check(n + 34, r == (T)(OR) && (T)((T)(A) ^ (T)(B)) == (T)(XOR));                           \
        r = (T)(A) << (S);                                                                         \
        check(n + 35, r == (T)(SHL) && (T)((T)(A) >> (S)) == (T)DIALECT_OR_C(SHR, SHRC));          \
        r = -(T)(A);                                                                               \
        check(n + 36, r == (T)(NEG) && (T)~(T)(A) == (T)(CPL));                                    \
        check(n + 37, ((T)(A) < (T)(B)) == LT && ((T)(A) >= (T)(B)) == !LT &&                      \
                          ((T)(A) == (T)(B)) == 0 && !(T)(A) == 0);                                \
    }

#if PART == 1
/* Each line like this one defines a whole function, so main must call it by NAME. Traced for char:
   -100 * 13 is -1300, which leaves -20 in 8 bits. -100 is 0x9C, so a zero-filling shift by 3 gives
   0x13, or 19, in the dialect. Promoted first, it is 0xFF9C, shifts to 0x1FF3 and keeps 0xF3, or
   -13. That is why SHR and SHRC differ here. */
INTEGER_OPS(ops_char, char, -100, 13, 3, -87, -113, -20, -7, -9, 12, -99, -111, -32, 19, -13, 100, 99, 1)
INTEGER_OPS(ops_schar, signed char, -100, 13, 3, -87, -113, -20, -7, -9, 12, -99, -111, -32, 19, -13, 100, 99, 1)
INTEGER_OPS(ops_uchar, unsigned char, 200, 13, 3, 213, 187, 40, 15, 5, 8, 205, 197, 64, 25, 25, 56, 55, 0)
INTEGER_OPS(ops_short, short, -1234, 22, 3, -1212, -1256, -27148, -56, -2, 6, -1218, -1224, -9872, 8037, 8037,
            1234, 1233, 1)
INTEGER_OPS(ops_ushort, unsigned short, 60000U, 77U, 3, 60077U, 59923U, 32480U, 779U, 17U, 64U, 60013U, 59949U,
            21248U, 7500U, 7500U, 5536U, 5535U, 0)
#elif PART == 2
INTEGER_OPS(ops_int, int, -1234, 22, 3, -1212, -1256, -27148, -56, -2, 6, -1218, -1224, -9872, 8037, 8037, 1234,
            1233, 1)
INTEGER_OPS(ops_uint, unsigned int, 60000U, 77U, 3, 60077U, 59923U, 32480U, 779U, 17U, 64U, 60013U, 59949U,
            21248U, 7500U, 7500U, 5536U, 5535U, 0)
INTEGER_OPS(ops_slong, short long, -100000L, 77L, 3, -99923L, -100077L, -7700000L, -1298L, -54L, 64L, -99987L,
            -100051L, -800000L, 2084652L, 2084652L, 100000L, 99999L, 1)
INTEGER_OPS(ops_uslong, unsigned short long, 16000123UL, 77UL, 3, 16000200UL, 16000046UL, 7272703UL, 207793UL,
            62UL, 73UL, 16000127UL, 16000054UL, 10560472UL, 2000015UL, 2000015UL, 777093UL, 777092UL, 0)
#elif PART == 3
INTEGER_OPS(ops_long, long, -20000055L, 77L, 3, -19999978L, -20000132L, -1540004235L, -259740L, -75L, 73L,
            -20000051L, -20000124L, -160000440L, 534370905L, 534370905L, 20000055L, 20000054L, 1)
INTEGER_OPS(ops_ulong, unsigned long, 4000000037UL, 77UL, 3, 4000000114UL, 3999999960UL, 3057324833UL,
            51948052UL, 33UL, 5UL, 4000000109UL, 4000000104UL, 1935229224UL, 500000004UL, 500000004UL,
            294967259UL, 294967258UL, 0)

/* The operators of float (and double, the same type), in code and folded. */
void ops_float(int n)
{
    /* -2.5 and 0.5 are exact in binary, as are their sum, difference, product and quotient, so the
       checks below may compare with == and need no tolerance. */
    float a = -2.5, b = 0.5, r, t;
    double d = 3;
    r = a + b;
    check(n + 0, r == -2.0 && a - b == -3.0 && a * b == -1.25 && a / b == -5.0);
    check(n + 1, -a == 2.5 && +a == -2.5 && !a == 0 && !(a - a) == 1 && (a && b) == 1);
    check(n + 2, a < b && !(a > b) && a <= b && !(a >= b) && a != b && !(a == b) && a == -2.5);
    t = a;
    r = t++;
    /* The && operands run left to right and each step relies on the one before: t is -1.5 after
       the t++ above, ++t makes it -0.5, t-- yields -0.5 and leaves -1.5, and --t gives -2.5. */
    check(n + 3, r == -2.5 && t == -1.5 && ++t == -0.5 && t-- == -0.5 && --t == -2.5);
    t = a;
    t += b;
    check(n + 4, t == -2.0);
    t -= b;
    check(n + 5, t == -2.5);
    t *= b;
    check(n + 6, t == -1.25);
    t /= b;
    check(n + 7, t == -2.5);
    /* Integer operands on a float target: 1 + 2 is 3, and multiplying by the double d, which is 3,
       gives the 9 checked below. */
    t = 1;
    t += 2;
    t *= d;
    check(n + 8, t == 9 && d / 2 == 1.5 && d * d == 9.0);
    /* The same arithmetic on constants alone, so that folding has to agree with the results
       computed from variables above. */
    check(n + 9, (float)-2.5 + (float)0.5 == -2.0 && -2.5 * 0.5 == -1.25 && 1.0 / 4 == 0.25);
    check(n + 10, (a < b ? a : b) == -2.5 && (a ? 1 : 2) == 1 && (a - a ? 1 : 2) == 2);
    /* Large and small magnitudes keep their 24-bit mantissa. */
    r = 16777215.0;
    /* 16777215 is 2^24 - 1, the largest value that fills a 24-bit mantissa. Adding 1 gives 2^24,
       which is again exact, and subtracting 16777214 must leave exactly 1. A lost low bit would
       show in either result. */
    check(n + 11, r + 1 == 16777216.0 && r - 16777214.0 == 1);
    r = 1e30;
    /* Neither 1e30 nor 1e-30 is exact in binary, so the product is held between two bounds instead
       of being compared with 1. */
    check(n + 12, r * 1e-30 > 0.999 && r * 1e-30 < 1.001 && r > 1e29 && -r < -1e29);
}

#else
/* Conversions between the arithmetic types, by assignment and by cast. */
void conversions(int n)
{
    /* -56 and the 200 in uc share the bit pattern 0xC8. Widening them therefore shows whether the
       sign bit is copied upwards (char) or zeros are filled in (unsigned char). */
    char c = -56;
    unsigned char uc = 200;
    int i = -1;
    unsigned int u = 65535U;
    short long sl = -2;
    unsigned short long usl = 0xFFFFFFUL;
    long l = 70000L;
    unsigned long ul = 0xFFFFFFFFUL;
    float f = -2.75;

    /* Narrowing keeps the low byte: 300 is 0x12C, which leaves 0x2C, or 44. */
    check(n + 0, (char)300 == 44 && (unsigned char)-1 == 255 && (unsigned char)uc == 200);
    check(n + 1, (int)c == -56 && (int)uc == 200 && (unsigned)c == 65480U && (long)uc == 200);
    /* The type of the source decides how the upper half is filled: i is signed and spreads its
       sign to 0xFFFFFFFF, while u has the same 16 bits but widens to 65535. */
    check(n + 2, (long)i == -1 && (long)u == 65535L && (unsigned long)i == 0xFFFFFFFFUL);
    /* 70000 is 0x11170. The low 16 bits are 0x1170, or 4464, and the low byte is 0x70, or 112. As
       112 is below 128, char and unsigned char agree. */
    check(n + 3, (int)l == 4464 && (unsigned char)l == 112 && (char)l == 112 && (unsigned)l == 4464);
    check(n + 4, (long)sl == -2 && (long)usl == 16777215L && (short long)l == 70000L && (int)sl == -2);
    check(n + 5, (unsigned short long)i == 0xFFFFFFUL && (short long)u == 65535L && (char)ul == -1);
    /* A float loses its fraction toward zero, so -2.75 becomes -2 and not -3, and 2.75 becomes 2. */
    check(n + 6, (int)f == -2 && (long)f == -2 && (char)f == -2 && (int)(-f) == 2 && (unsigned char)-f == 2);
    check(n + 7, (float)i == -1.0 && (float)uc == 200.0 && (float)u == 65535.0 && (float)l == 70000.0);
    /* 16777215 fits in 24 bits and converts exactly. 0xFFFFFFFF needs 32 bits and has to be
       rounded, so it is checked against a lower bound. */
    check(n + 8, (float)c == -56 && (float)sl == -2 && (float)usl == 16777215.0 && (float)ul > 4.29e9);
    f = 200.7;
    check(n + 9, (unsigned char)f == 200 && (int)f == 200 && (unsigned)f == 200 && (long)f == 200);
    f = 1e9;
    /* 1e9 is 1953125 times 2^9, which fits the mantissa, so the conversion back to an integer must
       be exact. */
    check(n + 10, (long)f == 1000000000L && (unsigned long)f == 1000000000UL);
    /* By assignment. */
    i = c;
    u = c;
    l = c;
    /* From here on the variables carry new values, and the later assignments build on them: u
       holds 65480, the 16-bit pattern of -56. */
    check(n + 11, i == -56 && u == 65480U && l == -56L);
    i = uc;
    l = u;
    ul = c;
    /* l takes 65480 from the unsigned u and stays positive, while ul takes the negative c, whose
       sign is extended over 32 bits. */
    check(n + 12, i == 200 && l == 65480L && ul == 0xFFFFFFC8UL);
    /* 65480 is 0xFFC8, and the low byte 0xC8 brings back -56, so a value that went from char
       through unsigned int to long survives the way back. */
    c = l;
    uc = 0x1234;
    check(n + 13, c == -56 && uc == 0x34);
    f = l;
    l = -f;
    check(n + 14, f == 65480.0 && l == -65480L);

    /* The usual arithmetic conversions of mixed operands. */
    i = -1;
    u = 1;
    l = -1;
    ul = 1;
    c = -1;
    uc = 1;
    sl = -1;
    /* -1 against an unsigned int becomes 65535, so i < u is false. Against long the unsigned int
       is the one converted, since 32 bits hold all its values, and -1 < 1 is true. With unsigned
       long on the right, -1 becomes 0xFFFFFFFF and the comparison is false again. */
    check(n + 15, (i < u) == 0 && (l < u) == 1 && (i < ul) == 0 && (c < u) == 0 && (c < i + 2));
    /* A 24-bit short long can hold every 16-bit unsigned value, so u is converted to the signed
       type and -1 stays negative. */
    check(n + 16, (sl < u) == 1 && (sl < l + 1) == 1 && (c < l + 1) && (uc > i) && (c < 0.5));
    /* i + u is done as unsigned int: 65535 + 1 wraps to 0 in 16 bits. */
    check(n + 17, i + u == 0 && sizeof(i + u) == 2 && sizeof(i + l) == 4 && sizeof(c + f) == 4);
    check(n + 18, sizeof(sl + i) == 3 && sizeof(sl + l) == 4 && sizeof(u + ul) == 4);
    check(n + 19, (i + 0.5 == -0.5) && (l * 2.0 == -2.0) && (u / 2.0 == 0.5));
    /* A signed char and an unsigned char: compared as ints in C; in the
     * dialect both are unsigned chars (-1 becomes 255). */
    check(n + 20, (c < uc) == DIALECT_OR_C(0, 1) && (c == 255) == DIALECT_OR_C(1, 0));
    /* A sum of two unsigned chars: 8 bits in the dialect, int in C. */
    {
        unsigned char x = 200, y = 100;
        /* 200 + 100 is 300. Kept in 8 bits it is 44, and half of that is 22; as an int it halves
           to 150. The division shows that the carry is gone before the result is used. */
        check(n + 21, (x + y) / 2 == DIALECT_OR_C(22, 150) && sizeof(x + y) == DIALECT_OR_C(1, 2));
        /* The wide target does not widen the multiplication. 200 * 100 is 20000, or 0x4E20, and an
           8-bit product leaves 0x20, or 32, for l. */
        l = x * y;
        check(n + 22, l == DIALECT_OR_C(32, 20000));
        /* One cast or one long operand is enough to make the sum wide in both modes, giving 300;
           the cast of the finished sum cuts it to 44. */
        check(n + 23, (unsigned char)(x + y) == 44 && (int)x + y == 300 && x + 100L == 300);
        c = 100;
        l = c * c;
        /* 100 * 100 is 10000, or 0x2710, so the 8-bit product is 0x10, or 16. In the second test
           the cast applies to the first c alone, before the multiplication, and so the product is
           a long. */
        check(n + 24, l == DIALECT_OR_C(16, 10000) && (long)c * c == 10000);
        check(n + 25, (x << 1) == DIALECT_OR_C(144, 400) && -x == DIALECT_OR_C(56, -200));
        /* In the dialect -1 is a char constant and meets the unsigned char x as 255, so 200 > -1
           is false. With promotions both are ints and it is true. */
        check(n + 26, ~x == DIALECT_OR_C(55, -201) && (x > -1) == DIALECT_OR_C(0, 1));
    }
    /* Shifts take the type of the left operand alone. */
    i = 1;
    l = 1;
    /* l and i both hold 1, but l can be shifted by 20 because it is a long, whereas the int
       reaches its top bit at 15. */
    check(n + 27, (l << 20) == 0x100000L && (i << 15) == (int)0x8000 && (1L << 31) == 0x80000000UL);
    /* The negation of a constant takes the smallest signed type of its
     * value in the dialect: -1L is a char there, a long in C. */
    check(n + 28, (0x8000U >> 15) == 1 && (-1L >> 28) == DIALECT_OR_C(0, 15) && ((unsigned char)0x80 >> 7) == 1);
    /* Binary minus binds tighter than >>, and 0L - 1 is a subtraction of longs, not a negated
       constant. It is therefore 32 bits wide in both modes: 0xFFFFFFFF >> 28 is 15. */
    check(n + 30, sizeof(-1L) == DIALECT_OR_C(1, 4) && sizeof(-70000L) == DIALECT_OR_C(3, 4) && (0L - 1 >> 28) == 15);
    /* The shift count is in turn a long and an unsigned char, both 1 here. Check 29 runs after
       check 30, and if both fail the result is 30, since the first failure in running order is the
       one kept. */
    check(n + 29, (ul << l) == 2 && (u >> uc) == 0 && (i << uc) == 2);
}

/* Pointers: arithmetic, comparison, subscripts, conversions. */
int arr[5] = { 10, 20, 30, 40, 50 };
long larr[3] = { 100000L, 200000L, 300000L };
/* Without padding c is at offset 0, x at 1 and y at 3, and an element takes 7 bytes. The offset
   and size checks in pointers, and the 14-byte distance in placed, rest on this layout. */
struct pt { char c; int x; long y; } pts[2] = { { 1, 2, 3L }, { 4, 5, 6L } };
char matrix[3][4] = { { 1, 2, 3, 4 }, { 5, 6, 7, 8 }, { 9, 10, 11, 12 } };

void pointers(int n)
{
    int *p = arr, *q = &arr[4];
    long *lp = larr;
    struct pt *sp = pts;
    char (*row)[4] = matrix;
    int **pp = &p;
    void *vp;
    char *cp;
    /* Three index variables of different width and signedness. Each has to be scaled by the
       element size as a full address offset when it is used as a subscript below. */
    char ci = 2;
    long li = 1;
    unsigned char ui = 3;

    check(n + 0, *p == 10 && *(p + 2) == 30 && *(2 + p) == 30 && p[1] == 20 && 1[p] == 20);
    check(n + 1, q - p == 4 && p - q == -4 && *(q - 1) == 40 && q[-1] == 40 && sizeof(q - p) == 2);
    check(n + 2, p < q && q > p && p <= p && q >= p && p != q && !(p == q) && p + 4 == q);
    /* p starts at arr[0], moves to arr[1], then arr[2], back to arr[1] and ends at arr[0]. The p
       += 2 that follows counts on that end position. */
    check(n + 3, *p++ == 10 && *p == 20 && *++p == 30 && *p-- == 30 && *--p == 10);
    p += 2;
    check(n + 4, *p == 30);
    p -= 1;
    /* The parentheses separate stepping the element from stepping the pointer: arr[1] goes from 20
       to 21, 22 and back to 21, and p does not move. */
    check(n + 5, *p == 20 && (*p)++ == 20 && arr[1] == 21 && ++*p == 22 && --(*p) == 21);
    /* Restores the element left at 21 above, because the next check reads 20 through p[li]. */
    arr[1] = 20;
    p = arr;
    check(n + 6, p[ci] == 30 && p[li] == 20 && p[ui] == 40 && *(p + ui) == 40 && *(lp + ci) == 300000L);
    check(n + 7, lp[1] == 200000L && &lp[2] - lp == 2 && (char *)&lp[1] - (char *)lp == 4);
    /* The last operand moves sp to pts[1] for good, and the next check compares sp->y with
       pts[1].y on that basis. */
    check(n + 8, sp->x == 2 && (sp + 1)->y == 6L && (*sp).c == 1 && sp[1].c == 4 && (++sp)->x == 5);
    check(n + 9, &pts[1].y == &sp->y && (char *)&sp->y - (char *)sp == 3 && sizeof *sp == 7);
    /* row steps by whole rows of 4 bytes, so *(row + 1) is the second row and adding 1 to that
       moves by a single char, to 6. */
    check(n + 10, row[1][2] == 7 && (*(row + 2))[3] == 12 && *(*(row + 1) + 1) == 6 && sizeof *row == 4);
    check(n + 11, **pp == 10 && *pp == arr && pp[0][3] == 40 && *(*pp + 4) == 50);
    vp = p;
    p = vp;
    check(n + 12, vp == (void *)arr && p == arr && *(int *)vp == 10);
    /* Little-endian layout through a char pointer. */
    cp = (char *)&larr[0];
    /* 100000 is 0x000186A0, so the bytes from the lowest address are A0, 86, 01, 00. The casts put
       both sides of a comparison into the same signedness, as bytes above 0x7F are negative in a
       plain char. */
    check(n + 13, (unsigned char)cp[0] == 0xA0 && cp[1] == (char)0x86 && cp[2] == 1 && cp[3] == 0);
    /* Null pointers. */
    p = 0;
    check(n + 14, p == 0 && !p && (p ? 1 : 2) == 2 && (p || 0) == 0 && p == (int *)0 && 0 == p);
    q = arr;
    check(n + 15, q && q != 0 && (q ? 1 : 2) == 1 && (q && 1) == 1 && p != q);
    /* Pointer conversions through integers keep the address. */
    check(n + 16, (int *)(unsigned int)q == q && (char *)q + sizeof(int) == (char *)(q + 1));
    *q = 10;
    cp = (char *)q;
    *(int *)cp = 11;
    check(n + 17, arr[0] == 11);
    /* Puts back the initial value, so that arr is unchanged when the function ends. */
    arr[0] = 10;
}

/* Calls: prototypes convert the arguments, old-style definitions take the
 * promoted ones; variable arguments; recursion; pointers to functions. */
long widen(char c, unsigned char u, int i, long l)
{
    /* The sum runs from left to right, so without promotions c + u is done in 8 bits. For -1 and
       255 that is 255 + 255, which wraps to 254, the same as 255 - 1 in int. Arguments for a new
       check must be chosen so that both modes agree, or the expected value has to be split by
       mode. */
    return c + u + i + l;
}

long no_prototype();

/* This definition supplies the parameter types that the declaration above leaves out. The call in
   calls comes later and has its arguments converted to them: -2000 + 70000 + 4 is 68004, with 4.5
   cut to 4. */
long no_prototype(int a, long b, double f)
{
    return a + b + (long)f;
}

int variadic(int count, ...)
{
    /* Just the named argument is read. The calls pass an int, a long and a double after it, or
       nothing, and count must be found correctly either way. */
    return count;
}

unsigned long factorial(unsigned char k)
{
    /* 0 and 1 end the recursion, so k - 1 is computed for k of 2 or more and cannot wrap. The
       recursive result makes the product an unsigned long. 12! is 479001600 and fits in 32 bits;
       13! does not. */
    return k <= 1 ? 1 : k * factorial(k - 1);
}

int twice(int x)
{
    return 2 * x;
}

int thrice(int x)
{
    return 3 * x;
}

float halve(float x)
{
    return x / 2;
}

/* Read from the name outwards: pick takes an int and returns a pointer to a function that takes an
   int and returns an int. */
int (*pick(int which))(int)
{
    return which ? thrice : twice;
}

/* Shared by mark, which appends digits to it, and pick_big, which counts in it. The checks that
   use it set it to 0 first. */
int evaluated;

int mark(int v)
{
    /* Appends v as a decimal digit, so the value records how many calls were made and in what
       order. Four calls with 1 to 4 reach at most 4321, well inside a 16-bit int. */
    evaluated = evaluated * 10 + v;
    return v;
}

void calls(int n)
{
    int (*fp)(int) = twice;
    int (*table[2])(int);
    float (*hp)(float) = halve;

    table[0] = twice;
    table[1] = thrice;
    check(n + 0, widen(-1, 255, -1000, 100000L) == 100000L - 1000 + 255 - 1);
    /* The prototype narrows three arguments before the call: 300 becomes 44, 257 becomes 1 and
       70000 becomes 4464, while the 5 is widened to long. */
    check(n + 1, widen(300, 257, 70000L, 5) == 44 + 1 + 4464 + 5);
    check(n + 2, no_prototype(-2000, 70000L, 4.5) == 68004L);
    check(n + 3, variadic(3, 1, 2L, 3.0) == 3 && variadic(0) == 0);
    check(n + 4, factorial(10) == 3628800UL && factorial(12) == 479001600UL);
    check(n + 5, fp(4) == 8 && (*fp)(5) == 10 && table[1](2) == 6 && (*table[0])(3) == 6);
    /* The int argument 1 must arrive as the float 1.0, even through a pointer, for halve to return
       0.5. */
    check(n + 6, pick(1)(7) == 21 && (*pick(0))(7) == 14 && hp(3.0) == 1.5 && (*hp)(1) == 0.5);
    fp = fp == twice ? thrice : twice;
    check(n + 7, fp(1) == 3 && fp != twice && fp == thrice && fp != 0);
    /* Every argument is evaluated before the call. */
    evaluated = 0;
    /* C leaves the order of argument evaluation open, so the exact digits are not checked. Four
       calls in whatever order leave a four-digit number above 1000, and three would give at most
       432. */
    check(n + 8, widen(mark(1), mark(2), mark(3), mark(4)) == 10 && evaluated > 1000);
}

/* Structures and unions as operands of ?: and the comma operator;
 * functions reached through members. */
struct big { char c; long l; int i; };
struct big gb1 = { 1, 10L, 100 }, gb2 = { 2, 20L, 200 };
struct ops { int (*fp)(int); char tag; } op_table[2] = { { twice, 't' }, { thrice, 'h' } };

struct big make_big(int k)
{
    struct big r;
    r.c = k;
    /* The long constant makes this product 32 bits wide. The three members are derived differently
       from k, for example 3, 3000 and -3, so a member copied to the wrong place is noticed. */
    r.l = 1000L * k;
    r.i = -k;
    return r;
}

long big_sum(struct big b)
{
    return b.l + b.i;
}

struct big pick_big(int c)
{
    /* The count goes up just when gb2 is chosen, which lets the caller see that the other operand
       was not evaluated. */
    return c ? gb1 : (evaluated++, gb2);
}

void aggregates(int n)
{
    /* c steers the selections below and is changed by the comma expressions as well, so the checks
       depend on their order. */
    int c = 0;
    struct big a, r;
    struct ops *po = op_table;

    a = make_big(3);
    r = c ? a : gb2;
    check(n + 0, r.c == 2 && r.l == 20L && r.i == 200);
    r = !c ? a : make_big(4);
    check(n + 1, r.l == 3000L && (c ? gb1 : gb2).i == 200 && (c ? make_big(5) : make_big(6)).i == -6);
    r = (c++, gb1);
    /* The c-- inside the second test brings c back to 0, which the next check needs to select gb2. */
    check(n + 2, r.l == 10L && c == 1 && (c--, a).i == -3 && c == 0);
    /* gb2 gives 20 + 200, or 220, and a, made from 3, gives 3000 - 3, or 2997. The char member is
       not part of the sum. */
    check(n + 3, big_sum(c ? gb1 : gb2) == 220L && big_sum((c, a)) == 2997L);
    evaluated = 0;
    check(n + 4, pick_big(1).i == 100 && pick_big(0).l == 20L && evaluated == 1);
    /* c is 0 when tested, so the right operand runs and leaves c at 1. If both operands ran, c
       would be 2. */
    r = c ? (c++, a) : (c++, gb1);
    check(n + 5, r.c == 1 && c == 1);
    check(n + 6, op_table[0].fp(4) == 8 && po[1].fp(4) == 12 && (po + 1)->tag == 'h' && (*po->fp)(1) == 2);
}

/* Sequence points: && || ?: and the comma operator evaluate their left
 * operand first and skip what they do not need; sizeof evaluates nothing. */
void sequence(int n)
{
    int i = 0, j = 0;
    long l = 5;
    char a[4];

    check(n + 0, (i++, i++, i) == 2 && i == 2);
    check(n + 1, (0 && i++) == 0 && i == 2 && (1 || i++) == 1 && i == 2);
    /* i starts at 2. i++ yields 2 and the right operand already sees 3. Then i-- - 3 is 0, so ||
       has to go on to its right operand, which sees i back at 2. */
    check(n + 2, (i++ && i == 3) && (i-- - 3 || i == 2) && i == 2);
    /* j++ yields 0 and makes j 1. The second condition, j - 1, is then 0, so its j++ runs, yields
       1 and leaves j at 2, with i untouched throughout. */
    check(n + 3, (i ? j++ : i++) == 0 && j == 1 && i == 2 && (j - 1 ? i++ : j++) == 1 && i == 2);
    check(n + 4, sizeof(i++) == 2 && sizeof(l = 7) == 4 && i == 2 && l == 5);
    i = (j = 3, j + 1);
    check(n + 5, i == 4 && j == 3);
    for (i = 0, j = 10; i < j; i++, j--)
        ;
    check(n + 6, i == 5 && j == 5);
    i = 0;
    a[i++] = 7;
    a[i++] = 8;
    check(n + 7, a[0] == 7 && a[1] == 8 && i == 2);
    i = j = 4;
    /* Assignments group from the right: j becomes 3 first, then i becomes 4 + 3. The checks that
       follow still use i as 7 and j as a nonzero condition. */
    check(n + 8, i == 4 && j == 4 && (i += j -= 1) == 7 && j == 3);
    /* ?: of mixed arithmetic operands has the converted type. */
    check(n + 9, sizeof(i ? 'a' : 1.0) == 4 && (i ? 1 : 2.5) == 1.0 && (0 ? 1 : 2.5) == 2.5);
    check(n + 10, sizeof(i ? l : 1) == 4 && (j ? i : l) == 7L);
    /* Assignment is an expression whose value is the left operand's new one. */
    {
        unsigned char uc;
        int k;
        k = uc = 300;
        /* 300 is cut to 44 when stored in uc, and k receives that stored value, not 300. 44 + 250
           is 294, which leaves 38 in 8 bits. */
        check(n + 11, k == 44 && (uc += 250) == 38);
    }
}

/* Operands in every place: globals, statics, parameters, elements with
 * variable indexes, members through pointers, results of calls; compound
 * assignments whose left operand has side effects or another type. */
int g_int = 1000;
long g_long = -70000L;
unsigned char g_uc = 250;
float g_float = 1.5;
struct pt g_pts[3];
/* Starts as zeros, having no initialiser. Check 3 of placed relies on this when it reads an
   element that nothing has written. */
long g_grid[3][4];

struct pt make_pt(char c, int x, long y)
{
    struct pt r;
    r.c = c;
    r.x = x;
    r.y = y;
    return r;
}

/* The expected values hold for p_int 10, p_long 10500 and the initial globals. The function
   changes those globals and its own static s_ulong, so a second call in the same run would not
   pass. */
int placed(int n, int p_int, long p_long)
{
    static int s_int = -3;
    static unsigned long s_ulong = 0xFFFF0000UL;
    struct pt *sp = g_pts;
    int i = 1, j = 2, k = 0;
    int idx[3];
    char c = 100;
    int x = 7;
    float f = 2;
    int *ip = idx;

    check(n + 0, g_int * s_int == -3000 && g_long / p_int == -7000 && p_long % g_int == 500);
    /* 250 + 10 wraps to 4 in 8 bits, 0xFFFF0000 shifted by 16 leaves 0xFFFF, and -70000 - 10500 is
       -80500. Each compound assignment must yield the value that was stored. */
    check(n + 1, (g_uc += 10) == 4 && (s_ulong >>= 16) == 0xFFFF && (g_long -= p_long) == -80500L);
    g_pts[i].x = 30;
    g_pts[j].y = 40000L;
    sp[i].c = 'q';
    check(n + 2, g_pts[1].x * 2 == 60 && sp[i].x + sp[j].y == 40030L && (sp + i)->c == 'q');
    g_grid[i][j] = 5;
    /* With i at 1 and j at 2 this is g_grid[2][3], the last element of the array, so i + j must
       not grow further. */
    g_grid[j][i + j] = -6;
    check(n + 3, g_grid[1][2] * g_grid[2][3] == -30 && g_grid[i][j + 1] == 0 && g_grid[j][3] == -6);
    check(n + 4, make_pt(1, 2, 3L).y + make_pt(4, 5, 6L).x == 8 && &g_pts[2] - &g_pts[0] == 2);
    check(n + 5, (char *)&g_pts[2] - (char *)&g_pts[0] == 14 && &g_pts[j] - sp == 2);
    /* The left operand of a compound assignment is evaluated once. */
    idx[0] = idx[1] = idx[2] = 0;
    /* k++ must take effect once: idx[0] becomes 5 and k becomes 1, then idx[1] becomes -2 and k
       becomes 2. Through ip, idx[0] is tripled to 15 and ip moves on by one element. */
    idx[k++] += 5;
    idx[k++] -= 2;
    *ip++ *= 3;
    check(n + 6, idx[0] == 15 && idx[1] == -2 && k == 2 && ip == &idx[1]);
    /* Compound assignments of mixed types convert the result to the left
     * operand's type. */
    c += 300;
    /* The arithmetic is done in float and cut when stored: 7 * 2.5 is 17.5, so x is 17. Then f is
       2 + 17, or 19, and g_int is 1000 / 19, cut to 52. Converting the right operand to int first
       would give 14 for x. */
    x *= 2.5;
    f += x;
    g_int /= f;
    check(n + 7, c == (char)144 && x == 17 && f == 19.0 && g_int == 52);
    x -= 20L;
    c -= c;
    g_float *= -2;
    check(n + 8, x == -3 && c == 0 && g_float == -3.0);
    return 0;
}

/* Division and remainder truncate toward zero for every sign, in code and
 * folded from constants. */
void signs(int n)
{
    int a = 7, b = -7, two = 2, mtwo = -2;
    long la = 70000L, lb = -70000L, l3 = 3, lm3 = -3;
    char ca = 100, cb = -100, c7 = 7, cm7 = -7;

    /* Rounding down would give -4 for -7 / 2; truncation gives -3. */
    check(n + 0, b / two == -3 && a / mtwo == -3 && b / mtwo == 3 && a / two == 3);
    /* The remainder takes the sign of the left operand, so that quotient times divisor plus
       remainder gives the left operand back: -3 * 2 + -1 is -7. */
    check(n + 1, b % two == -1 && a % mtwo == 1 && b % mtwo == -1 && a % two == 1);
    check(n + 2, -7 / 2 == -3 && 7 / -2 == -3 && -7 / -2 == 3 && -7 % 2 == -1 && 7 % -2 == 1 && -7 % -2 == -1);
    /* The same rule in 32 bits: 70000 is 3 * 23333 + 1, so the remainder is 1 or -1 by the sign of
       the dividend. */
    check(n + 3, lb / l3 == -23333L && la / lm3 == -23333L && lb % l3 == -1 && la % lm3 == 1 && lb % lm3 == -1);
    check(n + 4, -70000L / 3 == -23333L && 70000L % -3 == 1 && -70000L % 3 == -1 && -70000L % -3 == -1);
    check(n + 5, cb / c7 == -14 && ca / cm7 == -14 && cb % c7 == -2 && ca % cm7 == 2 && cb % cm7 == -2);
    /* The casts give the constants type char, matching the variables of the check above: 100 is 7
       * 14 + 2. */
    check(n + 6, (char)-100 % (char)7 == -2 && (char)100 % (char)-7 == 2 && (char)-100 / (char)-7 == 14);
}

/* sizeof of types and expressions. */
void sizes(int n)
{
    char a[7];
    long la[3];
    int *ptrs[4];
    int (*pa)[3];
    struct s3 { char c; int i; long l; float f; } s;

    check(n + 0, sizeof(char) == 1 && sizeof(signed char) == 1 && sizeof(unsigned char) == 1);
    check(n + 1, sizeof(short) == 2 && sizeof(int) == 2 && sizeof(unsigned) == 2 && sizeof(short long) == 3);
    check(n + 2, sizeof(long) == 4 && sizeof(float) == 4 && sizeof(double) == 4 && sizeof(long double) == 4);
    /* Data pointers take 2 bytes here, so four of them make 8. pa is itself one pointer, while *pa
       is the array of three ints it points to, 6 bytes. */
    check(n + 3, sizeof a == 7 && sizeof la == 12 && sizeof ptrs == 8 && sizeof *pa == 6 && sizeof pa == 2);
    check(n + 4, sizeof s == 11 && sizeof(struct s3) == 11 && sizeof s.l == 4 && sizeof(int (*)[3]) == 2);
    check(n + 5, sizeof(char *[4]) == 8 && sizeof(int (*)(void)) == 2 && sizeof a[0] == 1 && sizeof &a == 2);
    /* In a + 1 the array turns into a pointer, so the size is 2 and not the 7 of the array itself. */
    check(n + 6, sizeof la / sizeof la[0] == 3 && sizeof(a + 1) == 2);
}

#endif

int main(void)
{
#if PART == 1
    /* The functions made by INTEGER_OPS use offsets 0 to 39, so their bases lie 40 apart and the
       number returned points to one check. Leave that room when adding a type or a check. */
    ops_char(100);
    ops_schar(140);
    ops_uchar(180);
    ops_short(220);
    ops_ushort(260);
#elif PART == 2
    ops_int(300);
    ops_uint(340);
    ops_slong(380);
    ops_uslong(420);
#elif PART == 3
    ops_long(460);
    ops_ulong(500);
    ops_float(540);
#else
    /* This branch serves PART 4 and also a build where PART is undefined or has another value. The
       bases are spaced more closely here, by 20 in places, so a function that gains checks must
       stay below the next base. */
    conversions(560);
    pointers(600);
    calls(640);
    sequence(660);
    sizes(680);
    /* 10 and 10500 are part of the test: placed expects -70000 / 10 to be -7000 and 10500 % 1000
       to be 500. */
    placed(700, 10, 10500L);
    aggregates(740);
    signs(720);
#endif
    return checks_result();
}
