/* Object-like and function-like macros, multi-line definitions, stringizing,
   pasting and variadic macros. */
int printf(const char *format, ...);

#define SQUARE(x) ((x) * (x))
#define MAX(a, b) ((a) > (b) ? (a) : (b))
#define MIN(a, b) ((a) < (b) ? (a) : (b))
#define CLAMP(v, lo, hi) MIN(MAX(v, lo), hi)
#define NEGATE(x) -x
#define LIMIT -5
#define STR(x) #x
/* The extra level expands x before # turns it into a string; STR alone quotes the argument as
   written. */
#define XSTR(x) STR(x)
#define CAT(a, b) a ## b
#define FIELD(n) CAT(field_, n)
#define EMPTY
/* Needs at least one argument after fmt, or the comma before the closing parenthesis stays; TRACE
   takes a format alone. */
#define LOG(fmt, ...) printf(fmt, __VA_ARGS__)
#define TRACE(...) printf(__VA_ARGS__)
#define SWAP(type, a, b) \
    do {                 \
        type tmp_ = (a); \
        (a) = (b);       \
        (b) = tmp_;      \
    } while (0)
#define APPLY(f, x) f(x)
#define TWICE(x) APPLY(SQUARE, x) + APPLY(SQUARE, x)

struct record {
    int FIELD(a);
    int FIELD(b);
};

int compute(int p, int q)
{
    struct record r;
    int m = MAX(p, q) EMPTY;
    int c = CLAMP(p + q, 0, 100);
    /* Expands to - -1 - -5 - - -5, which is 1 + 5 - 5 = 1. */
    int neg = NEGATE(-1) - LIMIT - -LIMIT;
    r.field_a = SQUARE(p + 1);
    r.field_b = TWICE(q);
    SWAP(int, p, q);
    LOG("%d %d\n", m, c);
    LOG("%s\n", STR(hello   world));
    TRACE("plain\n");
    TRACE("%d, %d, %d\n", r.field_a, r.field_b, neg);
    return STR(abc)[0] + (int) sizeof(XSTR(abc));
}

int SELF = 1;
int PING = 2;
#define SELF SELF + 1
#define PING PONG
#define PONG PING
int recursion(void)
{
    /* Neither name expands again inside its own expansion, so this is SELF + 1 + PING on the
       variables: 1 + 1 + 2 = 4. */
    return SELF + PING;
}
