/* Header guards and nested includes: config.h twice, list.h pulls in
   types.h, which is also included directly. */
#include "config.h"
#include "config.h"
#include <util/list.h>
#include <util/types.h>

static u8 buffer[BUFFER_SIZE];

int version(void)
{
    return VERSION;
}

int fill(u8 value)
{
    int i;
#if HAVE_FAST_PATH
    for (i = 0; i < BUFFER_SIZE; i += 2) {
        buffer[i] = value;
        buffer[i + 1] = value;
    }
#else
    for (i = 0; i < BUFFER_SIZE; i++)
        buffer[i] = value;
#endif
    return list_length(0) + i;
}
