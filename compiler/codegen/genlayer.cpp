// The code generator's interface: selecting the core family's code
// generator and running it over the unit.
#include "genlayer.h"

#include <cstdio>

#include "cerror.h"
#include "codegen.h"
#include "driver.h"
#include "emitter.h"
#include "gendalvotmp.h"
#include "genisrstack.h"
#include "genisrvectors.h"
#include "gensavedsections.h"
#include "ltproc.h"
#include "olayer.h"
#include "optdalvo.h"
#include "selector.h"
#include "targetsymbols.h"

namespace {

CodeGenInterface sCodeGenInterface;

} // namespace

void initCodeGenerator()
{
    const uint8_t family = ltprocFamily(static_cast<uint8_t>(getProcessor() & 0xFF));
    if (family != CORE_DALVO) {
        // The driver refuses other families before this point.
        char text[64];
        std::snprintf(text, sizeof text, "no code generator for core family %d", family);
        cerror(100, text);
    }
    selectorInit(&sCodeGenInterface);
}

void selectorInit(CodeGenInterface *codeGen)
{
    codeGen->generate = selectorGenerate;
    codeGen->optimize = optimizeOCode;
    codeGen->finish = selectorFinish;
    declareTargetSymbols();
}

void selectorFinish(int)
{
}

OCode *generateCode(PcodellList *list)
{
    ocOpen();
    sCodeGenInterface.generate(list);
    checkSavedSections(ocListHead());
    checkInterruptStackBound(ocListHead());
    ocClose();
    return ocListHead();
}

OCode *runOptimizer(OCode *head)
{
    head = sCodeGenInterface.optimize(head);
    checkInterruptVectors(head);
    return head;
}

void finishCodeGenerator(int value)
{
    if (sCodeGenInterface.finish != nullptr)
        sCodeGenInterface.finish(value);
    releaseCodeGenerator();
}

void releaseCodeGenerator()
{
    resetInterruptStackNotes();
    tempReleaseSaved();
    ocFreeList();
    objFinish();
    // The target symbols go with the symbol table.
    setOptRegisters(OptRegisters());
}
