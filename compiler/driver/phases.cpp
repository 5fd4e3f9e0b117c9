// The driver's phase sequence over the modules of the compiler.
//
// While a module is missing from this build its phase prints a note and
// returns false; whoever lands the module replaces the note with the call.
#include "phases.h"

#include <cstdio>

#include "cerror.h"
#include "cparse.h"
#include "interhl.h"
#include "pcodell.h"
#include "ptrans.h"

namespace {

// The unit's p-code trees, from the translation to code generation.
PcodellList *sUnitList = nullptr;

void reportMissingPhase(const char *what)
{
    std::printf("This build of tqcc has no %s yet: compilation stopped here and no object file was written.\n",
                what);
    std::fflush(stdout);
}

} // namespace

int runParserInit()
{
    return parserInit();
}

void runParserFinish()
{
    parserFinish();
}

bool runParsePhase()
{
    // A syntax error is counted by yyerror; the driver then stops here.
    yyparse();
    return true;
}

bool runTranslatePhase()
{
    // With "-l" the translation prints the tree it receives, and with "-x"
    // the trees it made.
    sUnitList = translateProgram(getParseTree());
    return true;
}

bool runCodePhases()
{
    reportMissingPhase("code generator");
    return false;
}

void releasePhaseProducts()
{
    freeHlTree(getParseTree());
    freePcodellList(sUnitList);
    sUnitList = nullptr;
}

void finishCompile()
{
    runParserFinish();
    closeErrorFile();
}
