/* Expressions of every type: integer widths, signedness, shifts,
   division by constants, floats, conditionals, commas and compound
   assignments. */
signed char sc = -5;
unsigned char uc = 200;
int si = -300;
unsigned int ui = 40000u;
short long sl = -70000;
unsigned short long usl = 0x800000;
long sln = -100000L;
unsigned long ul = 0xFFFFFFFFul;
float f = 2.5;

long mix(unsigned char k)
{
    si = si / 7 + si % -3 + (si >> 2) + (ui << k);
    uc *= 3;
    uc >>= 1;
    sc = -sc ^ 0x55;
    sl += usl / 16 - (sl & 0xFF00);
    ul = (ul >> 31) | (ul << 1);
    f = f * si - uc / 2.0;
    sln = k ? sln * 3 : (sln, -sln);
    ui = ~ui & (ui | 0x0F0F);
    return (long)f + sl + sln + (k > 4 && uc != 0 || !sc);
}
