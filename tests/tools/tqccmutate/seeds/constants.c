/* Constant expressions of declarations: array sizes, enumerators and
   bit-field widths, with sizeof, casts, ?: and the logical operators. */
enum Size { SMALL = 2, LARGE = SMALL * 8, HUGE = LARGE << 2 };
struct P { char x; int y; long z; };
int x;
char a[1 && 1];
char b[2 || 0];
char c[(char)1.5 + 1];
char d[sizeof(struct P) * 2];
char e[SMALL ? LARGE : HUGE];
char f[sizeof(x++) + sizeof(char[3])];
int g[-(-4)];
unsigned char h[LARGE / 3 % 5 + 1];
struct W { unsigned w : sizeof(char) + 2; unsigned v : HUGE / 16; } widths;
enum { FIRST = sizeof a, SECOND = FIRST + (int)2.5, THIRD = ~0 & 7 };

int sum(void)
{
    char local[THIRD + 1];
    local[0] = sizeof d;
    return local[0] + e[1] + g[3];
}
