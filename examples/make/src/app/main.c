/*
 * Folds the LED patterns and both status values into result: (1+2+4+8) * 10 + 1 + 2 = 153.
 */
#include "board.h"

unsigned int result;

int main(void)
{
    unsigned char i;
    result = 0;
    for (i = 0; i < LEDS; i++)
        result += leds_pattern(i);
    result = result * 10 + app_status() + drv_status();
#ifdef DEBUG
    result += 1000;
#endif
    return 0;
}
