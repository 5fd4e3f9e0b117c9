// The compiler's usage text: the lines of its option table's rows, between
// its head line and the notes on the marks.
#include <cstdio>
#include <string>

#include "cmdline.h"
#include "driveroptions.h"

void printUsage()
{
    std::printf("Syntax is: tqcc [options] file [options]\n");
    for (const std::string &line : optionHelp(driverOptions(nullptr, nullptr, false)))
        std::printf("%s\n", line.c_str());
    std::printf("   %-66s\n", "    '*' default");
    std::printf("   %-66s\n", "    (1) s:  small model   (near rom)");
    std::printf("   %-66s\n", "        l:  large model   (far rom)");
    std::fflush(stdout);
}
