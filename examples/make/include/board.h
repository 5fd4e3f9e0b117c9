/* The board: what the application's files share. */
#ifndef BOARD_H
#define BOARD_H

#define LEDS 4

unsigned char app_status(void);                 /* src/app/status.c */
unsigned char drv_status(void);                 /* src/drivers/status.c */
unsigned char leds_pattern(unsigned char step); /* src/drivers/leds.c */

#endif
