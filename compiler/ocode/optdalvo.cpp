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

} // namespace

void setOptRegisters(const OptRegisters &registers)
{
    sRegisters = registers;
}

const OptRegisters &getOptRegisters()
{
    return sRegisters;
}

// Passes compare positions only inside one function, and a function never
// grows while it is optimized, so the rest of the list keeps its numbers.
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

namespace {

// Clears what tail merging remembered of each block's walk over its
// records: the next iteration's passes may change them.
void forgetMergeRuns(BasicBlock *blocks)
{
    for (BasicBlock *block = blocks; block != nullptr; block = block->next) {
        block->mergeRunFrom = nullptr;
        block->mergeRunStop = nullptr;
    }
}

// What one iteration over a function passes to the next: the graph its tail
// merging left after merging (null: none).
struct IterationCarry {
    BasicBlock *blocks = nullptr;
};

// One iteration over a function (optimizeFunction). `carry` passes what one
// iteration knows to the next over the same function (null: nothing is
// passed).
int runIteration(OCode *bfunct, OCode *efunct, IterationCarry *carry, bool *modified)
{
    *modified = false;
    if (hasInlineAsm(bfunct->data.funct)) {
        makePositionCurrent(bfunct->pos);
        cerror(3001, bfunct->data.funct->name);
        return 0;
    }
    // Tail merging that merged leaves the function renumbered and the graph
    // that a build would make of it (up to the order of each block's edges,
    // which no pass depends on); nothing changes the records after it. The
    // graph is carried over, and so is the knowledge that tail merging can
    // make no merge in these records: it ran until nothing was left to
    // merge.
    BasicBlock *carried = nullptr;
    if (carry != nullptr) {
        carried = carry->blocks;
        carry->blocks = nullptr;
    }
    const bool merged = carried != nullptr;
    // Whether a record changed in this iteration so far.
    bool touched = false;

    int changes = 0;
    if (isBranchOptimization()) {
        while (chainBranches(bfunct, efunct) != 0) {
            ++changes;
            touched = true;
        }
    }
    BasicBlock *blocks = nullptr;
    if (carried != nullptr && !touched) {
        blocks = carried;
        forgetMergeRuns(blocks);
    } else {
        if (carried != nullptr)
            freeBasicBlocks(carried);
        blocks = buildBasicBlocks(bfunct, efunct);
    }
    // Whether the records changed since the graph was built: when nothing
    // did, the graph that a build would make anew is this one.
    bool rewritten = false;
    for (BasicBlock *block = blocks; block != nullptr; block = block->next) {
        if (peepholeBlock(block) != 0) {
            rewritten = true;
            touched = true;
        }
    }
    if (isUnreachableCodeRemoval()) {
        // Unreachable blocks that hold no record to remove would go from
        // the graph alone, and the build that follows would make them
        // again from the same records: the graph stays as it is.
        const int rounds = rewritten ? -1 : unreachableRoundsWithoutRecords(blocks);
        if (rounds >= 0) {
            changes += rounds;
        } else {
            int recordsRemoved = 0;
            while (removeUnreachableBlocks(blocks, &recordsRemoved) != 0) {
                ++changes;
                rewritten = true;
            }
            touched |= recordsRemoved != 0;
        }
    }

    // Chaining again, whatever the branch switch says: removal and the
    // peepholes leave branches to branches and to the next word. When the
    // first chaining ran and nothing was rewritten since, its last call
    // found nothing to chain in these very records, and so would this one.
    if (!isBranchOptimization() || rewritten) {
        while (chainBranches(bfunct, efunct) != 0) {
            ++changes;
            rewritten = true;
            touched = true;
        }
    }

    if (rewritten) {
        freeBasicBlocks(blocks);
        blocks = buildBasicBlocks(bfunct, efunct);
    }
    if (getBankingOptLevel() > 0 || isWregTracking())
        touched |= trackBanks(blocks) != 0;
    if (isCodeStraightening()) {
        const int moves = straightenCode(blocks);
        changes += moves;
        touched |= moves != 0;
    }
    *modified = touched;
    // The records are those the last merging left: it would merge nothing.
    if (isTailMerging() && !(merged && !touched)) {
        const int merges = mergeAllTails(&blocks, bfunct, efunct);
        changes += merges;
        if (merges != 0) {
            *modified = true;
            if (carry != nullptr) {
                carry->blocks = blocks;
                return changes;
            }
        }
    }
    if (changes == 0)
        *modified |= tailCallToGoto(blocks) != 0;
    freeBasicBlocks(blocks);
    return changes;
}

} // namespace

int optimizeFunction(OCode *bfunct, OCode *efunct, bool *modified)
{
    bool changedRecords = false;
    const int changes = runIteration(bfunct, efunct, nullptr, &changedRecords);
    if (modified != nullptr)
        *modified = changedRecords;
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
            IterationCarry carry;
            for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
                bool modified = false;
                if (runIteration(function.bfunct, function.efunct, &carry, &modified) == 0)
                    break;
                renumberFunction(function.bfunct, function.efunct);
                // A pass may count a change that changed no record. An
                // iteration that left the function as it found it would do
                // so up to the limit: the rest are skipped, with the same
                // result.
                if (iteration > 0 && !modified)
                    break;
            }
            freeBasicBlocks(carry.blocks);
        }
    }
    resolveBranches(head);
    return head;
}
