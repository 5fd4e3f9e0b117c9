/* The interrupt routines of the 1D3135 project. The timer's high-priority
   routine samples a wave into a buffer that 1d3135.lkr places in bank 12;
   the low-priority routine averages the samples taken so far, as a count
   and as volts of a 5 V reference. */
rom const unsigned char wave[16] = {
    128, 177, 218, 245, 255, 245, 218, 177, 128, 79, 38, 11, 1, 11, 38, 79
};

#pragma udata samples
unsigned char samples[64];
#pragma udata

volatile unsigned char taken;             /* samples taken */
volatile unsigned char averaged;          /* samples the average covers */
unsigned int average;
float volts;
unsigned char peak;

#pragma interrupt sample
void sample(void)
{
    unsigned char v;
    if (taken < 64) {
        v = wave[taken & 15];
        samples[taken] = v;
        if (v > peak)
            peak = v;
        taken++;
    }
}

#pragma interruptlow report
void report(void)
{
    unsigned int sum = 0;
    unsigned char i, n = taken;
    for (i = 0; i < n; i++)
        sum += samples[i];
    if (n != 0) {
        average = sum / n;
        volts = sum * (5.0 / 256) / n;
    }
    averaged = n;
}
