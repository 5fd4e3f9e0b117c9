/* The large project for the 1D1951 (128 KB of program memory), compiled
   with -ml: main and the interrupt vector lie below 64 KB, the tables and
   the functions of upper.c above it, reached through 3-byte pointers. */
extern volatile near unsigned char INTCON;

extern rom const unsigned int squares[16];      /* upper.c, above 64 KB */
extern rom const char name[];
extern volatile unsigned char ticks;
unsigned int sum(rom const unsigned int *from, unsigned char count);
void tick(void);

rom const unsigned int *table = squares;        /* 3 bytes with -ml */
unsigned int (*add)(rom const unsigned int *, unsigned char) = sum;

unsigned int total;
unsigned char letters;

/* The high-priority vector: a goto to the routine above 64 KB. */
#pragma code high_vector=0x08
void high_vector(void)
{
    _asm goto tick _endasm
}
#pragma code

int main(void)
{
    rom const char *c;

    /* The first half through both pointers, the second by a direct call. */
    total = add(table, 8) + sum(squares + 8, 8);
    for (c = name; *c != 0; c++)
        letters++;
    INTCON = 0x80;                        /* GIEH: the timer's interrupts on */
    while (ticks < 4)                     /* until the routine has run 4 times */
        ;
    INTCON = 0;
    return 0;
}
