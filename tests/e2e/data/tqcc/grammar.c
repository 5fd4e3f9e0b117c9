/* Declarations and statements of ANSI C in the forms the compiler's grammar
   accepts; also valid for the host's C compiler in its C89 mode. */
typedef unsigned char byte;
typedef struct point { int x, y; } point_t, *point_p;
typedef int (*handler_t)(int, char *);
typedef int matrix[2][3];

/* GREEN restarts the count at 4, so BLUE is 5 while RED is 0. */
enum color { RED, GREEN = 4, BLUE };
enum { ONE = 1, TWO };

struct node {
    struct node *next;
    union {
        long l;
        float f;
        char bytes[4];
    } value;
    unsigned flags : 3;
    unsigned : 2;
    signed mode : 2;
};

extern int counter;
static const char names[][6] = { "red", "green", "blue" };
static int table[3][2] = { { 1, 2 }, { 3, 4 }, { 5, 6 } };
point_t origin = { 0, 0 };
volatile byte status;
char message[] = "hello" " " "world\n";
double ratio = 1.5e-3;
long big = 0x7fffffffL;
unsigned long mask = 0xFFFFu;

int apply(handler_t h, int v, char *text);
static int twice(int v);
int sum(int count, ...);
void nothing(void);
int (*choose(int which))(int, char *);

static int twice(int v)
{
    return v << 1;
}

int apply(handler_t h, int v, char *text)
{
    /* A null handler is never called; v comes back negated instead. */
    return h ? (*h)(v, text) : -v;
}

void nothing(void)
{
}

int loops(int n)
{
    int i, total = 0;
    register int k;
    struct node first, *p = &first;
    matrix m;

    /* Only odd i up to 9 are added, so total reaches at most 1 + 3 + 5 + 7 + 9 = 25; i = 11 leaves
       the loop. */
    for (i = 0; i < n; i++) {
        if (i % 2 == 0)
            continue;
        else if (i > 10)
            break;
        total += i;
    }
    i = 0;
    while (i < n)
        i++;
    /* The body runs once even when i is 0, so for n <= 0 the loop ends with i at -1. */
    do {
        --i;
    } while (i > 0);
    for (;;)
        break;
    switch (n) {
    case 0:
    case ONE:
        total = 1;
        break;
    case TWO + 1:
        total = sizeof(struct node) + sizeof total;
        /* fall through */
    default:
        total = -total;
    }
    k = total ? total : n;
    p->next = 0;
    p->flags = 5;
    first.value.bytes[0] = 'a';
    m[1][2] = (int)(unsigned char)k;
    /* && binds before || and & before ^. The right side has bit 2 set for any k, so total becomes
       1; the assignments below then take it through 2, 1, 1, 0, 0, -1, 15, 31 and 30. */
    total = !k && ~k || (k & 3) ^ (k | 4);
    total <<= 1;
    total >>= 1;
    total %= 7;
    total /= 2;
    total *= 3;
    total -= 1;
    total &= 0xF;
    total |= 0x10;
    total ^= 1;
    if (total >= 3 && total <= 9 && total != 5)
        goto done;
    /* With total at 30 the goto is not taken: twice gives 60 and the increment 61. */
    total = twice(total), total++;
done:
    return total + m[1][2] + table[0][1] + names[0][0] + origin.x;
}

int (*choose(int which))(int, char *)
{
    return which ? (int (*)(int, char *))0 : 0;
}
