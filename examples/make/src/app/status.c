/* The application's status: a file of the same name as a driver's. */
#include "board.h"

unsigned char app_status(void)
{
    return 1;
}
