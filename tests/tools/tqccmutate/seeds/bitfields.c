/* Bit-fields of every width, unnamed ones that close a byte, and the
   compound assignments through pointers that once had no rules. */
struct B {
    unsigned a : 1;
    unsigned b : 5;
    unsigned : 0;
    unsigned c : 8;
    int d : 3;
    unsigned : 2;
    unsigned e : 7;
} bf, *p = &bf;
struct L { unsigned char lo : 4; unsigned char hi : 4; } nib;
unsigned char n = 3;
long big, *lp = &big;

void update(unsigned char c)
{
    struct B local;
    p->b /= n;
    p->b %= n;
    p->b = n;
    p->b += c;
    p->c *= 2;
    p->e |= c;
    local.b = 9;
    local.b /= n;
    bf.d = -1;
    nib.hi = nib.lo + 1;
    big = (*lp |= c);
}
