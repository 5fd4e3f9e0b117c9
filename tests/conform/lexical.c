/* Lexical elements: keywords, identifiers, integer, floating and character
 * constants with every escape, wide characters, string literals, operators
 * and comments. Returns 0, or the number of the first check that failed.
 *
 * The dialect's choices checked here: integer and character constants take
 * the smallest type that holds their value unless -Oi+ gives them C's types
 * (PROMOTIONS); int is 16 bits, short long 24, long 32; float and double
 * are one 32-bit type; wchar_t is 16 bits; plain char is signed. */
#include "check.h"

/* Identifiers: significant beyond 8 characters, case distinct. */
int an_identifier_of_thirty_one_ch1 = 1;
int an_identifier_of_thirty_one_ch2 = 2;
static int internal_name_longer_than_8a = 3;
static int internal_name_longer_than_8b = 4;
int Case = 5, CASE = 6, case_ = 7, _case = 8, c4se = 9;

/* Every keyword of the language, used once in a function of its own. */
typedef unsigned long ulong_t;
struct kw { signed char s; };
union kwu { short h; long l; };
enum kwe { KW_A, KW_B };
extern int keyword_count(int n);
int keyword_count(register int n)
{
    auto int total = 0;
    static const volatile double scale = 1.0;
    float f = (float)scale;
    char c = 1;
    unsigned u = 2;
    struct kw k;
    union kwu w;
    enum kwe e = KW_B;
    ulong_t big = sizeof(int);
    void *none = 0;

    k.s = -1;
    w.h = 0;
    for (;;) {
        if (n < 0)
            break;
        else
            n--;
        do {
            total++;
            continue;
        } while (0);
    }
    while (total > 100)
        goto out;
    switch (e) {
    case KW_A:
        total = 0;
        break;
    default:
        total += c + (int)u + k.s + (int)w.h + (int)big + (int)f + (none != 0);
    }
out:
    return total;
}

/* Integer constants compared after an assignment, so that each value is
 * judged whatever type the constant takes. */
long octal[6] = { 0, 07, 010, 0377, 0177777, 017777777777 };
long hexa[6] = { 0x0, 0xa, 0XF, 0xfF, 0x7FfF, 0x7fffffff };
long decimal[6] = { 0, 9, 127, 255, 32767, 2147483647 };
unsigned long suffixed[8] = { 1u, 2U, 3l, 4L, 5ul, 6UL, 7lu, 8LU };

int main(void)
{
    long l;
    unsigned long ul;
    unsigned int ui;
    int i;
    char c;
    float f;
    double d;
    char buf[8];
    static char filled[6] = "ab";
    static char exact[3] = "xyz";
    static char text[] = "hi\tthere\n";
    static char splice[] = "ab\
cd";

    /* Identifiers. */
    check(1, an_identifier_of_thirty_one_ch1 == 1 && an_identifier_of_thirty_one_ch2 == 2);
    check(2, internal_name_longer_than_8a == 3 && internal_name_longer_than_8b == 4);
    check(3, Case == 5 && CASE == 6 && case_ == 7 && _case == 8 && c4se == 9);
    check(4, keyword_count(2) == 3 + 1 + 2 - 1 + 0 + 2 + 1 + 0);

    /* Integer constants: octal, hexadecimal, decimal, suffixes. */
    check(10, octal[1] == 7 && octal[2] == 8 && octal[3] == 255);
    check(11, octal[4] == 65535L && octal[5] == 2147483647L && octal[0] == 0);
    check(12, hexa[1] == 10 && hexa[2] == 15 && hexa[3] == 255 && hexa[4] == 32767);
    check(13, hexa[5] == 2147483647L && hexa[0] == 0);
    check(14, decimal[1] == 9 && decimal[2] == 127 && decimal[3] == 255);
    check(15, decimal[4] == 32767 && decimal[5] == 017777777777);
    for (i = 0; i < 8; i++)
        check(16 + i, suffixed[i] == (unsigned long)(i + 1));
    ul = 0xFFFFFFFFUL;
    check(24, ul == 4294967295UL && ul + 1 == 0);
    ul = 037777777777;
    check(25, ul == 0xFFFFFFFF);
    ui = 0xFFFF;
    check(26, ui == 65535u && ui == 0177777);
    l = 0x12345678L;
    check(27, (int)(l >> 16) == 0x1234 && (int)(l & 0xFFFF) == 0x5678);
    check(28, sizeof 1L == 4 && sizeof 1UL == 4 && sizeof 0x10000L == 4);
    check(29, sizeof(long) == 4 && sizeof(int) == 2 && sizeof(short) == 2);
    /* A constant's type: C's by suffix, value and base with -Oi+; the
     * smallest type that holds its value in the dialect. */
#if PROMOTIONS
    check(30, sizeof 0 == 2 && sizeof 127 == 2 && sizeof 255 == 2 && sizeof 256 == 2);
    check(31, sizeof 32767 == 2 && sizeof 32768 == 4 && sizeof 0x8000 == 2);
    check(32, sizeof 65535 == 4 && sizeof 0xFFFF == 2 && sizeof 65536 == 4);
    check(33, sizeof 1u == 2 && sizeof 0177777 == 2);
    check(34, -32768 < 0 && -0x8000 > 0);
#else
    check(30, sizeof 0 == 1 && sizeof 127 == 1 && sizeof 255 == 1 && sizeof 256 == 2);
    check(31, sizeof 32767 == 2 && sizeof 32768 == 2 && sizeof 0x8000 == 2);
    check(32, sizeof 65535 == 2 && sizeof 0xFFFF == 2 && sizeof 65536 == 3);
    check(33, sizeof 1u == 1 && sizeof 0177777 == 2);
    /* Minus of a constant: a constant of the smallest signed type that
     * holds the negated value in the dialect; with -Oi+ C's unsigned int
     * 0x8000 stays unsigned. */
    check(34, -32768 < 0 && -0x8000 < 0 && sizeof -0x8000 == 2 && sizeof -1 == 1);
#endif

    /* Floating constants: every form; float and double are one 32-bit type. */
    f = 1.5;
    check(40, f == 1.5f && f == 1.5F && f == 1.5L && f == 15e-1);
    f = .5;
    check(41, f + .5 == 1.0 && f == 5e-1 && f == 0.5e0);
    d = 5.;
    check(42, d == 5 && d == 5.e0 && d == 500E-2);
    d = 1e3;
    check(43, d == 1000 && d == 1E3 && d == 1e+3 && d == 1.0e3f);
    d = 1.5e-3;
    check(44, d > 0.00149 && d < 0.00151);
    check(45, sizeof 1.0 == 4 && sizeof 1.0f == 4 && sizeof(double) == 4 && sizeof(float) == 4);
    d = 16777216.0;
    check(46, (long)d == 16777216L);
    d = 0.1;
    check(47, d * 10 > 0.999 && d * 10 < 1.001);

    /* Character constants and every escape. */
    check(50, 'a' == 97 && 'A' == 65 && '0' == 48 && ' ' == 32 && '~' == 126);
    check(51, '\'' == 39 && '\"' == 34 && '"' == 34 && '\?' == 63 && '\\' == 92);
    check(52, '\a' == 7 && '\b' == 8 && '\f' == 12 && '\n' == 10);
    check(53, '\r' == 13 && '\t' == 9 && '\v' == 11);
    check(54, '\0' == 0 && '\7' == 7 && '\12' == 10 && '\101' == 65 && '\177' == 127);
    check(55, '\x41' == 65 && '\x7f' == 127 && '\x7F' == 127 && '\x0' == 0);
    c = '\377';
    check(56, c == -1);
    c = '\xff';
    check(57, c == -1);
    c = '\x80';
    check(58, c == -128);
    /* A character constant's type and the value of one above 127: int in
     * C (its value that of the char, -1 for '\377' where char is signed);
     * unsigned char in the dialect. */
#if PROMOTIONS
    check(59, sizeof 'a' == 2 && '\x7f' == 127);
    check(64, '\377' == -1 && '\xff' < 0 && '\200' == -128);
#else
    check(59, sizeof 'a' == 1 && '\377' == 255 && '\xff' > 0);
#endif

    /* Wide characters: wchar_t is 16 bits. */
    check(60, L'a' == 97 && L'\0' == 0 && L'\n' == 10);
    check(63, sizeof L'a' == 2);
    check(61, L'\377' == 255 && L'\x7f' == 127);
    check(62, L'\x100' == 256 && L'\x1234' == 0x1234 && L'\777' == 511);
    /* Wide string literals: arrays of the 16-bit wchar_t. */
    check(65, sizeof L"ab" == 6 && sizeof L"ab"[0] == 2 && L"ab"[1] == 'b' && L"ab"[2] == 0);
    check(66, L"\x1234"[0] == 0x1234 && (L"a" L"bc")[2] == 'c' && sizeof(L"a" L"bc") == 8);

    /* String literals. */
    check(70, sizeof "abc" == 4 && sizeof "" == 1 && sizeof("ab" "cd") == 5);
    check(71, "abc"[0] == 'a' && "abc"[2] == 'c' && "abc"[3] == 0 && ""[0] == 0);
    check(72, ("ab" "cd")[2] == 'c' && ("ab" "" "cd")[3] == 'd');
    check(73, "\n\t\\\"\'?"[0] == 10 && "\n\t\\\"\'?"[3] == 34 && "\n\t\\\"\'?"[5] == '?');
    check(74, "\x41\101\7"[0] == 'A' && "\x41\101\7"[1] == 'A' && "\x41\101\7"[2] == 7);
    /* Escapes end before adjacent literals are joined. */
    check(75, sizeof("\1" "23") == 4 && ("\1" "23")[0] == 1 && ("\1" "23")[1] == '2');
    check(76, sizeof("\x4" "1") == 3 && ("\x4" "1")[0] == 4);
    check(77, "\377"[0] == -1 && "\200"[0] == -128);
    check(78, filled[0] == 'a' && filled[1] == 'b' && filled[2] == 0 && filled[5] == 0);
    check(79, sizeof exact == 3 && exact[0] == 'x' && exact[2] == 'z');
    check(80, sizeof text == 10 && text[2] == '\t' && text[8] == '\n' && text[9] == 0);
    check(81, sizeof splice == 5 && splice[2] == 'c');
    for (i = 0; i < 8; i++)
        buf[i] = "0123456"[i];
    check(82, buf[0] == '0' && buf[6] == '6' && buf[7] == 0);
    check(83, sizeof "ab\0cd" == 6 && "ab\0cd"[3] == 'c' && "a\x00" "b"[2] == 'b');
    {
        static char nul[6] = "ab\0cd";
        check(84, nul[3] == 'c' && nul[4] == 'd' && nul[2] == 0);
    }
    /* A hexadecimal escape takes every hexadecimal digit that follows. */
    {
        static char hex[] = "\x000041Z";
        check(85, sizeof hex == 3 && hex[0] == 'A' && hex[1] == 'Z' && "\x00041"[0] == 'A');
    }

    /* Operators and punctuators: the longest token is taken. */
    i = 5;
    l = 2;
    check(90, i+++l == 7 && i == 6);
    check(91, i---l == 4 && i == 5);
    check(92, i - -l == 7 && i-- - --l == 4 && l == 1 && i == 4);
    check(93, (i/*comment*//l) == 4 && (i /**/ - /**/ 1) == 3);
    check(94, (i>>1<<1) == 4 && (i>=4) && (i<=4) && (i!=3) && (i==4));
    ui = 1;
    ui <<= 3;
    ui >>= 1;
    ui |= 1;
    ui ^= 7;
    ui &= 3;
    check(95, ui == 2);
    /* // comments are the dialect's. */
    i = 8 // / 2
        / 2;
    check(96, i == 4);
    i = sizeof(int)/*/ 2 */;
    check(97, i == 2);

    return checks_result();
}
