/*
 * Turns a step number into a one-bit mask: step 3 gives 8.
 */
#include "drivers.h"

unsigned char leds_pattern(unsigned char step)
{
    return 1 << step;
}
