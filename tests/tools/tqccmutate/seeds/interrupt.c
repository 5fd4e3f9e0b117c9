/* An interrupt routine with a save list, and globals it shares. */
volatile unsigned char ticks;
unsigned int counter;
unsigned char saved;

#pragma interrupt onTimer save=saved
void onTimer(void)
{
    ticks++;
    if (ticks == 100) {
        ticks = 0;
        counter += 1;
    }
}

unsigned int elapsed(void)
{
    unsigned int now;
    now = counter;
    return now * 10u + ticks;
}
