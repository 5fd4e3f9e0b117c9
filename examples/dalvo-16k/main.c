/* A program for the 1D2543: samples in one bank, their trend in a section
 * of its own, averages computed with the math routines. */
unsigned char samples[200];               /* .udata_main.o, 206 bytes in all */
unsigned long total;
unsigned int mean;
#pragma udata history
unsigned int trend[60];                   /* the section history: 120 bytes */
#pragma udata

static unsigned int average(const unsigned char *v, unsigned char n)
{
    unsigned long sum = 0;
    unsigned char i;
    for (i = 0; i < n; i++)
        sum += (unsigned long)v[i] * 3;
    total = sum;
    return (unsigned int)(sum / n);       /* FXD3232U */
}

int main(void)
{
    unsigned char i;
    for (i = 0; i < 200; i++)
        samples[i] = i;
    for (i = 0; i < 60; i++) {
        samples[0] = i;
        trend[i] = average(samples, 200);
    }
    mean = trend[59];
    return 0;
}
