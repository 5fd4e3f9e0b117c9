// The optimizer's driver: varlocate placements, binding, the iterations over
// each function and resolution.
#include "optdalvo.h"

#include "cerror.h"
#include "driver.h"
#include "gensettings.h"
#include "olayer.h"
#include "optsettings.h"
#include "optvarlocate.h"
#include "symtbl.h"
#include "tqassert.h"

namespace {

// A function that keeps changing stops after this many iterations.
constexpr int kMaxIterations = 10;

OptRegisters sRegisters;

// Tells each variable named by a varlocate pragma where it will lie; the
// bank tracking reads it.
void applyVarlocate()
{
    for (const VarlocateItem *item = getVarlocateList(); item != nullptr; item = item->next) {
        SymtblEntry *sym = lookupSymbol(item->name, LOOKUP_ALL);
        if (sym == nullptr) {
            yywarning("symbol '%s' unknown in varlocate", item->name);
            continue;
        }
        if (item->kind == VARLOCATE_BANK) {
            sym->flags |= PLACE_BANK_KNOWN;
            sym->bank = item->bank;
        } else {
            TQ_ASSERT(item->kind == VARLOCATE_SECTION);
            sym->flags |= PLACE_SECTION_KNOWN;
            sym->sectionName = item->section;
        }
    }
}

// Numbers the function's records on from the seq of its OC_BFUNCT. Passes
// compare positions only inside one function, and a function never grows
// while it is optimized, so the rest of the list keeps its numbers.
void renumberFunction(OCode *bfunct, OCode *efunct)
{
    int32_t seq = bfunct->seq;
    for (OCode *r = bfunct;; r = r->next) {
        TQ_ASSERT(r != NULL);
        r->seq = seq++;
        if (r == efunct)
            break;
    }
}

} // namespace

void setOptRegisters(const OptRegisters &registers)
{
    sRegisters = registers;
}

const OptRegisters &getOptRegisters()
{
    return sRegisters;
}

int optFirstFunction(OptFunction *cursor, OCode *head)
{
    OCode *ocode = head;
    while (ocode != nullptr && ocode->type != OC_BFUNCT)
        ocode = ocode->next;
    if (ocode == nullptr)
        return -1;
    cursor->bfunct = ocode;
    do {
        ocode = ocode->next;
        TQ_ASSERT(ocode != NULL);
    } while (ocode->type != OC_EFUNCT);
    cursor->efunct = ocode;
    return 0;
}

int optNextFunction(OptFunction *cursor)
{
    return optFirstFunction(cursor, cursor->efunct->next);
}

int optimizeFunction(OCode *bfunct, OCode *efunct)
{
    if (hasInlineAsm(bfunct->data.funct)) {
        makePositionCurrent(bfunct->pos);
        cerror(3001, bfunct->data.funct->name);
        return 0;
    }
    int changes = 0;
    if (isBranchOptimization()) {
        while (chainBranches(bfunct, efunct) != 0)
            ++changes;
    }
    BasicBlock *blocks = buildBasicBlocks(bfunct, efunct);
    for (BasicBlock *block = blocks; block != nullptr; block = block->next)
        peepholeBlock(block);
    if (isUnreachableCodeRemoval()) {
        while (removeUnreachableBlocks(blocks) != 0)
            ++changes;
    }
    freeBasicBlocks(blocks);

    // Chaining again, whatever the branch switch says: removal and the
    // peepholes leave branches to branches and to the next word.
    while (chainBranches(bfunct, efunct) != 0)
        ++changes;

    blocks = buildBasicBlocks(bfunct, efunct);
    if (getBankingOptLevel() > 0 || isWregTracking())
        trackBanks(blocks);
    if (isCodeStraightening()) {
        while (straightenCode(blocks) != 0)
            ++changes;
    }
    if (isTailMerging()) {
        while (mergeTails(blocks) != 0) {
            renumberFunction(bfunct, efunct);
            freeBasicBlocks(blocks);
            blocks = buildBasicBlocks(bfunct, efunct);
            ++changes;
        }
    }
    if (changes == 0)
        tailCallToGoto(blocks);
    freeBasicBlocks(blocks);
    return changes;
}

OCode *optimizeOCode(OCode *head)
{
    applyVarlocate();
    bindLiteralBranches(head);
    if (isOptimizerEnabled()) {
        renumberOCode(head);
        OptFunction function;
        for (int found = optFirstFunction(&function, head); found == 0; found = optNextFunction(&function)) {
            for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
                if (optimizeFunction(function.bfunct, function.efunct) == 0)
                    break;
                renumberFunction(function.bfunct, function.efunct);
            }
        }
    }
    resolveBranches(head);
    return head;
}
