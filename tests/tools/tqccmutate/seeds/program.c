/* An ordinary program: structures, pointers, loops, calls, longs, floats,
   strings in program memory, a table and sections. */
#pragma udata buffers
struct Point { int x, y; };
struct Point path[8];
long total;
float scale = 1.5;
const rom char banner[] = "tqcc";
const rom unsigned char font[] = {0x3e, 0x51, 0x49, 0x45, 0x3e, 0x00, 0x42, 0x7f};
#pragma udata

void put(const rom char *s);

static int length(const struct Point *p, unsigned char n)
{
    int sum = 0;
    unsigned char i;
    for (i = 0; i < n; ++i, ++p)
        sum += p->x * p->x + (p->y >> 1);
    return sum;
}

long measure(unsigned char n)
{
    unsigned char i = 0;
    while (i < n && i < sizeof path / sizeof path[0]) {
        path[i].x = font[i] - 10;
        path[i].y = (int)(scale * i);
        i++;
    }
    total += length(path, n);
    put(banner);
    return total > 1000L ? total / 3 : -total;
}
