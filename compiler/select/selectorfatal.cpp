// The selector's fatal report, called by the generated matcher.
#include "selectorfatal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pcodell.h"

void selectorFatal(const char *routine, const char *format, int value)
{
    (void)routine;
    static const char kBadTerminal[] = "Bad terminal";
    if (std::strncmp(format, kBadTerminal, sizeof kBadTerminal - 1) == 0) {
        // Codes without a name (429, the code after the last one, included)
        // print their number.
        const char *name = lookupOpcodeName(value);
        if (name != nullptr)
            std::printf("Bad terminal %s\n", name);
        else
            std::printf("Bad terminal %d\n", value);
    } else {
        // The matcher's formats end in a newline: an empty line follows.
        std::printf(format, value);
        std::printf("\n");
    }
    std::fflush(stdout);
    std::exit(1);
}
