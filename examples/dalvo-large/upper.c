/* The large project's upper half: its tables, a function and the timer's
   interrupt routine lie above 64 KB, in the sections "tables" and "upper",
   which large.lkr places in program memory from 0x10000. */
#pragma romdata tables
rom const unsigned int squares[16] = {
    0, 1, 4, 9, 16, 25, 36, 49, 64, 81, 100, 121, 144, 169, 196, 225
};
rom const char name[] = "1D1951";
#pragma romdata

volatile unsigned char ticks;             /* the interrupt routine's */
unsigned int tick_sum;

#pragma code upper

/* The sum of count entries of a table, read through a pointer. */
unsigned int sum(rom const unsigned int *from, unsigned char count)
{
    unsigned int total = 0;
    while (count-- != 0)
        total += *from++;
    return total;
}

/* The timer's routine: on each of its first four interrupts it adds an
   entry of squares to tick_sum, then it only returns. */
#pragma interrupt tick
void tick(void)
{
    if (ticks < 4) {
        tick_sum += squares[ticks + 4];
        ticks++;
    }
}

#pragma code
