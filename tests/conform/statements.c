/* Statements: labelled, compound, expression and null statements; if and
 * else; switch with every form of case label; while, do and for with break
 * and continue; goto into and out of blocks; return. Returns 0, or the
 * number of the first check that failed. */
#include "check.h"

enum colour { RED, GREEN, BLUE = 20 };

/* switch on a char: character constants, escapes, a negative value, an
 * enumeration constant and constant expressions as case labels; default in
 * the middle; falling through. */
int classify_char(char c)
{
    int r = 0;
    switch (c) {
    case 'a':
        r = 1;
        break;
    case '\n':
    case '\t':
        r = 2;
        break;
    default:
        r = 9;
        break;
    case -1:
        r = 3;
        break;
    case BLUE:
        r = 4;
    case 'A' + 1:
        r += 10;
        break;
    case sizeof(long):
        r = 5;
        break;
    case (char)0x130:
        r = 6;
        break;
    }
    return r;
}

/* switch on int, unsigned, long and unsigned char values, with hexadecimal,
 * octal, negative and large labels. */
int classify_int(int i)
{
    switch (i) {
    case 0x7FFF:
        return 1;
    case -32767 - 1:
        return 2;
    case 0400:
        return 3;
    case -1:
        return 4;
    case 1000:
        return 5;
    }
    return 0;
}

int classify_unsigned(unsigned u)
{
    switch (u) {
    case 65535U:
        return 1;
    case 0x8000:
        return 2;
    default:
        return 0;
    case 7:
        return 3;
    }
}

int classify_long(long l)
{
    switch (l) {
    case 100000L:
        return 1;
    case -100000L:
        return 2;
    case 0x7FFFFFFFL:
        return 3;
    case -1:
        return 4;
    case 65536L:
        return 5;
    default:
        return 0;
    }
}

int classify_uchar(unsigned char u)
{
    switch (u) {
    case 255:
        return 1;
    case 128:
        return 2;
    case 0:
        return 3;
    }
    return 0;
}

/* Dense labels (a table of jumps, perhaps); a goto into a case of a
 * switch. */
int dense(int k)
{
    switch (k) {
    case 0: return 10;
    case 1: return 11;
    case 2: return 12;
    case 3: return 13;
    case 4: return 14;
    case 5: return 15;
    case 6: return 16;
    case 7: return 17;
    case 8: return 18;
    case 9: return 19;
    case 10: return 20;
    case 11: return 21;
    case 12: return 22;
    case 13: return 23;
    case 14: return 24;
    case 15: return 25;
    }
    return -1;
}

int dense_uchar(unsigned char k)
{
    switch (k) {
    case 250: return 1;
    case 251: return 2;
    case 252: return 3;
    case 253: return 4;
    case 254: return 5;
    case 255: return 6;
    case 0: return 7;
    default: return 0;
    }
}

int into_switch(int k)
{
    int r = 0;
    if (k < 0)
        goto inside;
    switch (k) {
    case 1:
        r = 1;
inside:
        r += 10;
        break;
    default:
        r = 5;
    }
    return r;
}

/* A switch without default that matches nothing; a switch whose body is
 * one statement; nested switches; a case inside a nested block (the
 * control enters the loop in the middle). */
int nested(int a, int b)
{
    int r = 0;
    switch (a)
        case 1:
            r = 100;
    switch (a) {
    case 2:
        switch (b) {
        case 2:
            r += 22;
            break;
        default:
            r += 20;
        }
        r += 1000;
        break;
    case 3:
        r = 3;
    }
    return r;
}

int copy_unrolled(char *to, char *from, int count)
{
    int n = (count + 3) / 4;
    int copied = 0;
    switch (count % 4) {
    case 0:
        do {
            *to++ = *from++;
            copied++;
    case 3:
            *to++ = *from++;
            copied++;
    case 2:
            *to++ = *from++;
            copied++;
    case 1:
            *to++ = *from++;
            copied++;
        } while (--n > 0);
    }
    return copied;
}

/* break and continue in every loop, and inside a switch in a loop. */
int loops(int n)
{
    int i, j, sum;
    char a[6];

    /* while: continue skips the rest, break leaves. */
    i = 0;
    sum = 0;
    while (i < 10) {
        i++;
        if (i % 2)
            continue;
        if (i > 8)
            break;
        sum += i;
    }
    check(n + 0, sum == 2 + 4 + 6 + 8 && i == 10);

    /* do: continue goes to the test. */
    i = 0;
    sum = 0;
    do {
        i++;
        if (i == 3)
            continue;
        sum += i;
    } while (i < 5);
    check(n + 1, sum == 1 + 2 + 4 + 5 && i == 5);
    do
        i--;
    while (0);
    check(n + 2, i == 4);

    /* for: continue runs the third expression; empty parts. */
    sum = 0;
    for (i = 0; i < 10; i++) {
        if (i == 2)
            continue;
        if (i == 6)
            break;
        sum += i;
    }
    check(n + 3, sum == 0 + 1 + 3 + 4 + 5 && i == 6);
    i = 0;
    for (;;) {
        if (++i == 7)
            break;
    }
    check(n + 4, i == 7);
    for (i = 0; i < 3;)
        i++;
    for (; i < 5; i++)
        ;
    check(n + 5, i == 5);

    /* Nested loops: break and continue act on the innermost. */
    sum = 0;
    for (i = 0; i < 4; i++) {
        for (j = 0; j < 4; j++) {
            if (j == i)
                break;
            if (j == 1)
                continue;
            sum += 10 * i + j;
        }
    }
    check(n + 6, sum == 10 + 20 + 30 + 32);

    /* break in a switch leaves the switch; continue in it goes on with the
     * loop. */
    sum = 0;
    for (i = 0; i < 5; i++) {
        switch (i) {
        case 1:
            continue;
        case 3:
            break;
        default:
            sum += i;
            break;
        }
        sum += 100;
    }
    check(n + 7, sum == 0 + 2 + 4 + 400);

    /* A loop whose condition is never true, and a null statement body. */
    while (0)
        sum = -1;
    for (i = 0; i < 6; a[i] = (char)(i + 1), i++)
        ;
    check(n + 8, sum == 406 && a[0] == 1 && a[5] == 6);

    /* Loop variables of every width. */
    {
        unsigned char uc;
        long l;
        int count = 0;
        for (uc = 250; uc != 4; uc++)
            count++;
        for (l = 70000L; l > 69990L; l -= 3)
            count++;
        check(n + 9, count == 10 + 4);
    }
    return 0;
}

/* goto: forward and backward, out of nested blocks and loops, into a
 * block (whose automatics exist but are not initialised), a loop made of a
 * label and a goto. */
int jumps(int n)
{
    int i = 0, r = 0;

back:
    i++;
    if (i < 3)
        goto back;
    check(n + 0, i == 3);

    for (i = 0; i < 10; i++) {
        int j;
        for (j = 0; j < 10; j++) {
            if (i * j == 12)
                goto out;
        }
    }
out:
    check(n + 1, i == 2 && r == 0);

    goto inside;
    {
        int k = 100;
        r = k;
inside:
        k = 5;
        r += k;
    }
    check(n + 2, r == 5);

    i = 0;
    {
        {
            if (i == 0)
                goto level1;
            r = -1;
        }
level1:
        r += 10;
    }
    check(n + 3, r == 15);

    /* A label on a null statement at the end of a block. */
    {
        if (r)
            goto end;
        r = 0;
end:;
    }
    check(n + 4, r == 15);

    /* A label before a declaration-free compound statement, reached from
     * inside a switch. */
    switch (r) {
    case 15:
        goto after_switch;
    default:
        r = 0;
    }
after_switch:
    check(n + 5, r == 15);
    return 0;
}

/* if and else: the else belongs to the nearest if; conditions of every
 * type. */
int choose(int a, int b)
{
    if (a)
        if (b)
            return 1;
        else
            return 2;
    return 3;
}

int conditions(int n)
{
    long l = 0x10000L;
    float f = 0.25;
    char *p = 0;
    unsigned char uc = 0x80;
    int r = 0;

    check(n + 0, choose(1, 1) == 1 && choose(1, 0) == 2 && choose(0, 1) == 3 && choose(0, 0) == 3);
    if (l)
        r += 1;
    if (f)
        r += 2;
    if (p)
        r += 4;
    else
        r += 8;
    if (uc)
        r += 16;
    if (!uc)
        r += 32;
    else if (l - 0x10000L)
        r += 64;
    else
        r += 128;
    check(n + 1, r == 1 + 2 + 8 + 16 + 128);
    /* A compound statement as a statement, and empty statements. */
    {
        ;
        {
            r = 0;
        }
        ;
    }
    check(n + 2, r == 0);
    return 0;
}

/* return of each type, of an expression converted to the function's type,
 * and from a void function. */
char ret_char(int v)
{
    return v;
}

unsigned long ret_ulong(int v)
{
    return v;
}

float ret_float(int v)
{
    return v / 2;
}

int side;

void ret_void(int v)
{
    if (v)
        return;
    side = 1;
}

int main(void)
{
    char buf[9];
    char src[9];
    int i;

    check(1, classify_char('a') == 1 && classify_char('\n') == 2 && classify_char('\t') == 2);
    check(2, classify_char(-1) == 3 && classify_char(10) == 2 && classify_char('B') == 10 && classify_char(20) == 14);
    check(3, classify_char(4) == 5 && classify_char(0x30) == 6 && classify_char('z') == 9);
    check(4, classify_char(0) == 9 && classify_char((char)0xFF) == 3);
    check(5, classify_int(32767) == 1 && classify_int(-32768) == 2 && classify_int(256) == 3);
    check(6, classify_int(-1) == 4 && classify_int(1000) == 5 && classify_int(255) == 0 && classify_int(0) == 0);
    check(7, classify_unsigned(65535U) == 1 && classify_unsigned(32768U) == 2 && classify_unsigned(7) == 3);
    check(8, classify_unsigned(0) == 0 && classify_unsigned(0xFFFE) == 0);
    check(9, classify_long(100000L) == 1 && classify_long(-100000L) == 2 && classify_long(0x7FFFFFFFL) == 3);
    check(10, classify_long(-1L) == 4 && classify_long(65536L) == 5 && classify_long(0) == 0);
    check(11, classify_long(0xFFFFL) == 0 && classify_long(34464L) == 0);
    check(12, classify_uchar(255) == 1 && classify_uchar(128) == 2 && classify_uchar(0) == 3 && classify_uchar(127) == 0);
    check(13, nested(1, 0) == 100 && nested(2, 2) == 1022 && nested(2, 5) == 1020 && nested(3, 0) == 3);
    check(14, nested(4, 4) == 0);
    for (i = 0; i < 9; i++) {
        src[i] = (char)(i + 1);
        buf[i] = 0;
    }
    check(15, copy_unrolled(buf, src, 7) == 7 && buf[0] == 1 && buf[6] == 7 && buf[7] == 0);
    check(16, copy_unrolled(buf, src, 8) == 8 && buf[7] == 8 && buf[8] == 0);
    check(17, copy_unrolled(buf, src, 1) == 1);
    for (i = 0; i < 16; i++)
        check(18, dense(i) == i + 10);
    check(19, dense(16) == -1 && dense(-1) == -1 && dense(1000) == -1);
    check(73, dense_uchar(250) == 1 && dense_uchar(255) == 6 && dense_uchar(0) == 7 && dense_uchar(100) == 0);
    check(74, into_switch(1) == 11 && into_switch(-1) == 10 && into_switch(2) == 5);
    loops(20);
    jumps(40);
    conditions(60);
    check(70, ret_char(0x141) == 0x41 && ret_ulong(-1) == 0xFFFFFFFFUL && ret_float(5) == 2.0);
    ret_void(1);
    check(71, side == 0);
    ret_void(0);
    check(72, side == 1);
    return checks_result();
}
