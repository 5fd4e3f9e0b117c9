// The selector's fatal report, called by the generated matcher.
#include "selectorfatal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cerror.h"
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
            consoleLine("Bad terminal %s\n", name);
        else
            consoleLine("Bad terminal %d\n", value);
    } else {
        // The matcher's formats end in a newline: an empty line follows.
        const int length = std::snprintf(nullptr, 0, format, value);
        std::string text(length > 0 ? static_cast<std::size_t>(length) + 1 : 1, '\0');
        std::snprintf(&text[0], text.size(), format, value);
        text.resize(text.size() - 1);
        consoleLine("%s\n", text.c_str());
    }
    std::exit(1);
}
