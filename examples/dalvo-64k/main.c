/* The project for the 1D3135 (64 KB of program memory, 3840 bytes of data
   memory): main and both interrupt vectors. main computes a checksum, then
   waits until the routines of isr.c have sampled and averaged 64 values.
   Every file of the program is compiled with -p=1d3135 -ls. */
extern volatile near unsigned char INTCON;

extern volatile unsigned char averaged;   /* isr.c */
void sample(void);
void report(void);

unsigned long checksum;

unsigned long mix(unsigned long sum, unsigned int i)
{
    return sum * 33 + i / 7;
}

/* The vectors: an absolute code section at each, a goto to its routine. */
#pragma code high_vector=0x08
void high_vector(void)
{
    _asm goto sample _endasm
}
#pragma code low_vector=0x18
void low_vector(void)
{
    _asm goto report _endasm
}
#pragma code

int main(void)
{
    unsigned int i;
    INTCON = 0xC0;                        /* GIEH and GIEL: both priorities on */
    for (i = 0; i < 400; i++)
        checksum = mix(checksum, i);
    while (averaged < 64)                 /* until the average covers 64 samples */
        ;
    INTCON = 0;
    return 0;
}
