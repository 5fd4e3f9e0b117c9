// The compiler's usage text.
#include <cctype>
#include <cstdio>
#include <string>

#include "driver.h"
#include "driveroptions.h"
#include "ltproc.h"

namespace {

void option(const char *name, const char *description)
{
    std::printf("   %-24s%-42s\n", name, description);
}

} // namespace

void printUsage()
{
    std::string processor = "set processor (";
    if (const char *name = ltprocName(kDefaultDevice))
        for (const char *p = name; *p; p++)
            processor += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    processor += " default)";

    std::printf("Syntax is: tqcc [options] file [options]\n");
    std::printf("   %-24s%-41s\n", "-v", "display compiler version number and exit");
    option("-?,h", "this help screen");
    option("-i<path>", "add 'path' to include path");
    option("-fo=<name>", "object file name");
    option("-fe=<name>", "error file name");
    option("-k", "set plain char type to unsigned char");
    option("-lfsr", "allow compiler to use LFSR instruction");
    option("-ls", "large stack (can span multiple banks)");
    option("-m{s*|l}", "set compiler memory model(1)");
    option("-O", "enable all optimizations");
    option("-Oi[-|+]", "disable*/enable integer promotions");
    option("-Om[-|+]", "disable/enable* duplicate string merging");
    option("-On{0|1|2*}", "set banking optimizer level");
    option("-Ou[-|+]", "disable/enable* unreachable code removal");
    option("-Os[-|+]", "disable/enable* code straightening");
    option("-Ot[-|+]", "disable/enable* tail merging");
    option("-Ob[-|+]", "disable/enable* branch optimizations");
    option("-Ol[-|+]", "disable*/enable default static locals");
    std::printf("   %-24s%s\n", "-Oa[-|+]", "disable*/enable default data in access memory");
    option("-Ow[-|+]", "disable/enable* WREG content tracking");
    option("-p=<processor>", processor.c_str());
    option("-d<macro>[=<text>]", "define a macro");
    option("-e", "Preprocess only");
    option("-w{1|2*|3}", "set warning level");
    option("-nw<n>", "suppress message n");
    option("-q", "operate quietly (no banner)");
    option("--help-message-list", "display a list of all diagnostic messages");
    option("--help-message-all", "display help for all diagnostic messages");
    option("--help-message <n>", "display help on diagnostic number <n>");
    std::printf("   %-66s\n", "    '*' default");
    std::printf("   %-66s\n", "    (1) s:  small model   (near rom)");
    std::printf("   %-66s\n", "        l:  large model   (far rom)");
    std::fflush(stdout);
}
