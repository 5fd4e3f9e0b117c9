// The driver's phase sequence over the modules of the compiler.
//
// While a module is missing from this build its phase prints a note and
// returns false; whoever lands the module replaces the note with the call.
// Until the instruction selector exists, the code phases compile units of
// declarations only.
#include "phases.h"

#include <cstdio>

#include "cerror.h"
#include "cparse.h"
#include "emitter.h"
#include "genlayer.h"
#include "interhl.h"
#include "pcodell.h"
#include "ptrans.h"

namespace {

// The unit's p-code trees, from the translation to code generation.
PcodellList *sUnitList = nullptr;

void reportMissingSelector()
{
    std::printf("This build of tqcc has no instruction selector yet and compiles units of declarations only: "
                "compilation stopped here and no object file was written.\n");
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
    // Until the instruction selector exists, units with functions (any tree
    // but declarations and pragmas) cannot be compiled.
    if (!canGenerateCode(sUnitList)) {
        reportMissingSelector();
        return false;
    }
    OCode *head = generateCode(sUnitList);
    if (getErrorCount() == 0)
        head = runOptimizer(head);
    if (getErrorCount() == 0)
        emitOCodeList(head);
    if (getErrorCount() == 0)
        finishCodeGenerator(0);
    return true;
}

void releasePhaseProducts()
{
    freeHlTree(getParseTree());
    freePcodellList(sUnitList);
    sUnitList = nullptr;
    releaseCodeGenerator();
}

void finishCompile()
{
    runParserFinish();
    closeErrorFile();
}
