/* The drivers' own header, found beside their sources. */
#ifndef DRIVERS_H
#define DRIVERS_H

#define DRIVER_READY 2

unsigned char drv_status(void);
unsigned char leds_pattern(unsigned char step);

#endif
