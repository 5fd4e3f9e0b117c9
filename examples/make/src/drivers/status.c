/* The drivers' status: a file of the same name as the application's. */
#include "drivers.h"

unsigned char drv_status(void)
{
    return DRIVER_READY;
}
