/* Identifiers: scopes (file, block, function, prototype), hidden names,
 * linkage, name spaces and storage durations. Returns 0, or the number of
 * the first check that failed. */
#include "check.h"

int v = 3;                 /* external linkage, static duration */
static int hidden = 10;    /* internal linkage */
int tentative;             /* a tentative definition, completed ... */
int tentative = 21;        /* ... here */
extern int later;          /* declared before its definition */
static int internal_first;
extern int internal_first; /* keeps the internal linkage of the first */
typedef int T;
typedef char C;
struct tag { int a; };
typedef struct tag tag_t;  /* the file-scope struct tag, wherever it is used */
enum tagged_e { ONE = 1, TWO };
typedef enum tagged_e tagged_t;
typedef enum { THREE = 3, FOUR } listed_t;
enum colour { RED, GREEN = 5, BLUE };

int later = 7;
static int internal_first = 11;

/* A prototype's parameter names end with the prototype. */
int proto(int v, int hidden);
int proto(int a, int b)
{
    return a - b;
}

/* Statics in a function keep their value between calls; automatics start
 * again at each call. */
int counter(void)
{
    static int count;      /* zero before the first call */
    static int step = 2;
    int fresh = 0;
    fresh++;
    count += step + fresh - 1;
    return count;
}

/* Each activation has its own automatics. */
int depth(int n)
{
    int mine = n;
    if (n > 0)
        depth(n - 1);
    return mine;
}

/* A block-scope function declaration. */
int uses_declared(void)
{
    int helper(int);
    return helper(4);
}

int helper(int x)
{
    return x * 3;
}

/* A parameter hides a typedef name in the function's body. */
int param_hides(long T)
{
    return (int)(T / 1000);
}

/* A function sees the file-scope v, whatever its callers hide. */
int sees_file_v(void)
{
    return v;
}

/* A block-scope extern of an object defined further down; statics of one
 * name in two functions and two blocks are distinct objects; a static
 * initialised with the address of another. */
int reads_later(void)
{
    extern int defined_later;
    static int same = 1;
    static int *where = &same;
    {
        static int same = 50;
        same++;
        *where += same;
    }
    return defined_later + same;
}

int same_name_static(void)
{
    static int same = 100;
    return ++same;
}

int defined_later = 1000;

/* A structure declared before its members are known. */
struct completed_later *forward;
struct completed_later { int q; } completed;

/* Labels have function scope: a label of one name in two functions, and a
 * goto to a label further down in an enclosing block. */
int labels(int n)
{
    if (n)
        goto done;
    {
        n = 5;
        {
done:
            n++;
        }
    }
    return n;
}

int main(void)
{
    int outer = 1;

    /* Prototype scope and linkage. */
    check(1, proto(9, 4) == 5 && v == 3 && hidden == 10);
    check(2, tentative == 21 && later == 7 && internal_first == 11);

    /* Hidden names: a block's declaration hides the outer one until the
     * block ends. */
    {
        int v = 4;
        int outer = 2;
        check(3, v == 4 && outer == 2);
        {
            int v = 5;
            check(4, v == 5 && outer == 2);
            outer = 6;
        }
        check(5, v == 4 && outer == 6);
        check(6, sees_file_v() == 3);
    }
    check(7, v == 3 && outer == 1);

    /* An inner name's scope begins at its declarator: y, declared before
     * the inner x, reads the outer one. */
    {
        int x = 7;
        {
            int y = x + 1;
            int x = y * 2;
            check(8, x == 16 && y == 8);
        }
        check(9, x == 7);
    }

    /* A typedef name is hidden by an object of the same name. */
    {
        T t = 4;
        {
            long T = 100000L;
            check(10, T == 100000L && t == 4);
        }
        {
            enum { C = 70 };
            check(34, C == 70 && param_hides(70000L) == C && sizeof(T) == 2);
        }
        {
            T inner = 5;
            check(11, inner == 5 && sizeof(T) == 2 && sizeof(C) == 1);
        }
    }

    /* An enumeration constant hides the outer object; the outer one
     * returns after the block. */
    {
        enum inner_e { v = 40, w };
        check(12, v == 40 && w == 41 && RED == 0 && GREEN == 5 && BLUE == 6);
    }
    check(13, v == 3);

    /* Tags: an inner definition hides the outer one; the outer one
     * returns after the block. */
    {
        struct tag { long big; char c; } inner;
        inner.big = 70000L;
        inner.c = 1;
        check(14, sizeof(struct tag) == 5 && inner.big == 70000L);
    }
    {
        struct tag outer_tag;
        outer_tag.a = 8;
        check(15, sizeof(struct tag) == 2 && outer_tag.a == 8);
    }
    /* struct tag; alone in a block declares a new, incomplete type that
     * hides the outer one: a pointer to it is a new type. */
    {
        struct tag;
        struct tag *p;
        struct tag { char only; } x;
        x.only = 9;
        p = &x;
        check(16, p->only == 9 && sizeof(struct tag) == 1);
    }

    /* Name spaces: labels, tags, members and ordinary identifiers. */
    {
        struct name { int name; } name;
        union other { char name; } u;
        name.name = 12;
        u.name = 13;
        goto name;
name:
        check(17, name.name == 12 && u.name == 13);
    }
    {
        /* Members of different structures do not clash. */
        struct a1 { char m; int n; } s1;
        struct a2 { int n; char m; } s2;
        s1.m = 1;
        s1.n = 2;
        s2.n = 3;
        s2.m = 4;
        check(18, s1.m + s2.m == 5 && s1.n + s2.n == 5);
    }

    /* Storage durations. */
    check(19, counter() == 2 && counter() == 4 && counter() == 6);
    check(20, depth(3) == 3);
    check(21, uses_declared() == 12);

    check(29, reads_later() == 1000 + 52 && reads_later() == 1000 + 104);
    check(30, same_name_static() == 101 && same_name_static() == 102);
    forward = &completed;
    forward->q = 31;
    check(31, completed.q == 31 && sizeof *forward == 2);
    check(32, labels(0) == 6 && labels(3) == 4);
    {
        /* A tag and an object of one name. */
        enum colour colour = GREEN;
        struct tag tag;
        tag.a = colour;
        check(33, tag.a == 5 && colour == GREEN);
    }

    /* Block-scope extern: the object with linkage, whatever hides it. */
    {
        int later = 99;
        {
            extern int internal_first;
            check(22, internal_first == 11 && later == 99);
        }
    }
    {
        int v = 4;
        {
            extern int v;
            check(23, v == 3);
            v = 30;
        }
        check(24, v == 4);
    }
    check(25, v == 30);
    v = 3;
    {
        int hidden = 1;
        {
            extern int hidden;  /* internal linkage, from the file scope */
            check(26, hidden == 10);
        }
    }
    {
        int helper = 2;
        {
            int helper(int);
            check(27, helper(5) == 15);
        }
        check(28, helper == 2);
    }

    /* A typedef name means the type its declaration saw, whatever a later
     * scope declares with the tag or the names of its constants. */
    {
        struct tag { char only; } inner;
        enum tagged_e { TWO = 300 } e = TWO;
        tag_t outer;
        tagged_t te = 2;
        outer.a = 300;
        inner.only = 1;
        check(35, sizeof(tag_t) == 2 && sizeof inner == 1 && outer.a == 300 && inner.only == 1);
        check(36, te == 2 && e == 300 && sizeof(tagged_t) == 1 && sizeof e == 2);
    }
    {
        int THREE = 30;
        listed_t l = FOUR;
        check(37, THREE == 30 && l == 4);
    }

    return checks_result();
}
