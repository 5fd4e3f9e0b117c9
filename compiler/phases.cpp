// The driver's phase sequence over the modules of the compiler.
//
// While a module is missing from this build its phase prints a note and
// returns false; whoever lands the module replaces the note with the call.
#include "phases.h"

#include <cstdio>

namespace {

void reportMissingPhase(const char *what)
{
    std::printf("This build of tqcc has no %s yet: compilation stopped here and no object file was written.\n",
                what);
    std::fflush(stdout);
}

} // namespace

int runParserInit()
{
    return 0;
}

void runParserFinish()
{
}

bool runParsePhase()
{
    reportMissingPhase("C parser");
    return false;
}

bool runTranslatePhase()
{
    reportMissingPhase("tree translation");
    return false;
}

bool runCodePhases()
{
    reportMissingPhase("code generator");
    return false;
}

void releasePhaseProducts()
{
}
