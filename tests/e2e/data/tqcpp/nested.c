/* Macros called inside the arguments of the same macro, macros built on
   others, and names that must not expand inside their own expansion. */
#define MAX(a, b) ((a) > (b) ? (a) : (b))
#define MIN(a, b) ((a) < (b) ? (a) : (b))
#define MAX3(a, b, c) MAX(MAX(a, b), c)
#define CLAMP(x, lo, hi) MIN(MAX(x, lo), hi)
#define ABS(x) ((x) < 0 ? -(x) : (x))
#define SQUARE(x) ((x) * (x))
#define APPLY(f, x) f(x)
#define TWICE(f, x) f(f(x))
#define ID(x) x
#define errno errno
#define later(a) a * soon
#define soon(a) later(a)

int errno;
int soon;
int m1 = MAX(1, MAX(2, 3));
int m2 = MAX(MAX(4, 5), MAX(6, MAX(7, 8)));
int m3 = MAX3(1, 2, 3);
int c1 = CLAMP(ABS(-12), 0, MIN(10, 20));
int a1 = ABS(ABS(-3));
int s1 = SQUARE(SQUARE(2));
int p1 = APPLY(ABS, -4);
int t1 = TWICE(SQUARE, 3);
int i1 = ID(ID(ID(7)));

int f(void)
{
    int e1 = errno;
    int l1 = later(2)(9);
    return e1 + l1;
}
