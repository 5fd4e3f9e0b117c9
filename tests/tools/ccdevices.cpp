// Lists the compiler's device set as "<family code> <name>" lines, so that
// tests can pick a device of a given core family by name.
#include <cstdio>

#include "ltproc.h"

int main()
{
    for (unsigned code = 1; code <= 255; code++) {
        const char *name = ltprocName(static_cast<uint8_t>(code));
        if (name)
            std::printf("%u %s\n", static_cast<unsigned>(ltprocFamily(static_cast<uint8_t>(code))), name);
    }
    return 0;
}
