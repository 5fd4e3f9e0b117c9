// The driver's phase sequence over the modules of the compiler.
#include "phases.h"

#include <cstdio>

#include "cerror.h"
#include "cparse.h"
#include "emitter.h"
#include "genlayer.h"
#include "hlalloc.h"
#include "interhl.h"
#include "pcodell.h"
#include "ptrans.h"

namespace {

// The unit's p-code trees, from the translation to code generation.
PcodellList *sUnitList = nullptr;

// The high-level tree with everything of the front end's arena: the
// translation has consumed it (what later phases read, the translation
// copied), so it goes before code generation needs the memory.
void releaseParseTree()
{
    freeHlTree(getParseTree());
    hlReleaseAll();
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
    releaseParseTree();
    return true;
}

bool runCodePhases()
{
    OCode *head = generateCode(sUnitList);
    // Code generation has consumed the trees: they go now, as a whole, before
    // the optimizer and the emitter need their memory.
    sUnitList = nullptr;
    releaseLivePcodell();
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
    releaseParseTree();
    sUnitList = nullptr;
    releaseLivePcodell();
    releaseCodeGenerator();
}
