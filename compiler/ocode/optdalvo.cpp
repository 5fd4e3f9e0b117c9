// The optimizer's driver: varlocate placements, binding, the iterations over
// each function and resolution.
//
// A varlocate placement that contradicts the section or the absolute
// section's bank this file placed the variable in is error 1229 at the
// pragma. Each function is optimized in up to 10 iterations unless -O-; one
// with inline assembly is left as it is (message 3001).
//
// An iteration skips work whose result it knows. Each pass is a function of
// the records and of the graph a build makes of them (the order of a block's
// edges aside, which no pass depends on), so a pass that found nothing finds
// nothing again until a record changes: the iterations remember which passes
// were idle and whether the graph still stands for the records (bank
// tracking, straightening and tail merging keep it up to date; chaining, the
// peepholes and removal do not), and the next iteration skips those passes
// and the build. Tail merging leaves nothing to merge, so the iteration
// after one that merged skips it unless a record changed since. Bank
// tracking tells when a run right after it would find nothing, and a later
// run is skipped when trackingFindsNothing says so (opttracking.cpp).
// Chaining stays idle across the changes of bank tracking and tail merging
// that cannot give it work (noteRemovedBefore, noteRetargeted); it is called
// once per iteration (a call sweeps until a sweep changes nothing), and the
// second chaining does not run after a first that found nothing in the same
// records. Unreachable blocks that hold no record to remove (labels alone
// after a return) are counted but stay in the graph, which a rebuild would
// make again. Every pass reports the records it changed (`modified`), and the
// iterations end at one that changed none, without copying the function to
// compare it. optiterations_test.cpp compares these shortcuts with every pass
// run in full on random functions.
#include "optdalvo.h"

#include <cstring>
#include <string>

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

// A varlocate that contradicts where this file places the variable itself
// (its section, or the bank of an absolute section) would make the code
// reach another bank's bytes: error 1229 at the pragma.
void checkVarlocate()
{
    for (const VarlocateItem *item = getVarlocateList(); item != nullptr; item = item->next) {
        const SymtblEntry *sym = lookupSymbol(item->name, LOOKUP_ALL);
        if (sym == nullptr)
            continue;
        std::string said, placed;
        if (item->kind == VARLOCATE_BANK && (sym->flags & PLACE_BANK_KNOWN) != 0 && sym->bank != item->bank) {
            said = "bank " + std::to_string(item->bank);
            placed = "bank " + std::to_string(sym->bank);
        } else if (item->kind == VARLOCATE_SECTION && (sym->flags & PLACE_SECTION_KNOWN) != 0 &&
                   sym->sectionName != nullptr && std::strcmp(sym->sectionName, item->section) != 0) {
            said = std::string("section '") + item->section + "'";
            placed = std::string("section '") + sym->sectionName + "'";
        }
        if (!said.empty()) {
            DiagnosticPosition at(makeSourcePos(item->line, item->file));
            cerror(1229, item->name, said.c_str(), placed.c_str());
        }
    }
}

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

// The passes that may find that they have nothing to do.
enum : unsigned {
    PASS_CHAINING = 0x1,
    PASS_PEEPHOLES = 0x2,
    PASS_REMOVAL = 0x4,
    PASS_TRACKING = 0x8,
    PASS_STRAIGHTENING = 0x10,
    PASS_MERGING = 0x20,
};

// What one iteration over a function passes to the next. Each pass is a
// function of the records and of the graph a build makes of them (the
// order of each block's edges aside, which no pass depends on): a pass that
// found nothing to do finds nothing again in the same records, and a graph
// that stands for the records is the one a build would make.
struct IterationCarry {
    // The graph of the records as they are, or null.
    BasicBlock *blocks = nullptr;
    // The passes (PASS_*) that found nothing to do in the records as they
    // are.
    unsigned idle = 0;
    // Bank tracking ran over the function: the next run may find that it
    // has nothing to do (trackingFindsNothing) for less than a run.
    bool tracked = false;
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
    IterationCarry none;
    IterationCarry &known = carry != nullptr ? *carry : none;
    // The graph and the idle passes, up to date with the records: a change
    // of a record makes every pass worth running again, and the graph no
    // longer stands (until it is built again) unless the pass kept it up to
    // date (bank tracking and straightening do: they neither add nor remove
    // a block's start, and straightening moves the edges with the blocks).
    BasicBlock *blocks = known.blocks;
    known.blocks = nullptr;
    bool stands = blocks != nullptr;
    unsigned idle = known.idle;
    auto recordsChanged = [&idle, &stands, modified](bool graphKept, bool chainingKept = false) {
        idle &= chainingKept ? PASS_CHAINING : 0u;
        stands = stands && graphKept;
        *modified = true;
    };
    auto runs = [&idle](unsigned pass) { return (idle & pass) == 0; };

    int changes = 0;
    // Chaining sweeps until a sweep finds nothing: a second call would find
    // nothing (and count nothing), and so would any later one in these
    // records.
    auto chain = [&]() {
        if (!runs(PASS_CHAINING))
            return false;
        const bool chained = chainBranches(bfunct, efunct) != 0;
        if (chained) {
            ++changes;
            recordsChanged(false);
        }
        idle |= PASS_CHAINING;
        return chained;
    };
    if (isBranchOptimization())
        chain();
    if (!stands) {
        freeBasicBlocks(blocks);
        blocks = buildBasicBlocks(bfunct, efunct);
        stands = true;
    } else {
        forgetMergeRuns(blocks);
    }

    // Whether the records changed since the graph was built: when nothing
    // did, the graph that a build would make anew is this one.
    bool rewritten = false;
    if (runs(PASS_PEEPHOLES)) {
        for (BasicBlock *block = blocks; block != nullptr; block = block->next)
            rewritten |= peepholeBlock(block) != 0;
        if (rewritten)
            recordsChanged(false);
        else
            idle |= PASS_PEEPHOLES;
    }
    if (isUnreachableCodeRemoval() && runs(PASS_REMOVAL)) {
        // Unreachable blocks that hold no record to remove would go from
        // the graph alone, and the build that follows would make them
        // again from the same records: the graph stays as it is.
        const int rounds = rewritten ? -1 : unreachableRoundsWithoutRecords(blocks);
        if (rounds >= 0) {
            changes += rounds;
            if (rounds == 0)
                idle |= PASS_REMOVAL;
        } else {
            // The peepholes rewrote (the graph may not be the one a build
            // would make now), or records go.
            int recordsRemoved = 0;
            int removals = 0;
            while (removeUnreachableBlocks(blocks, &recordsRemoved) != 0)
                ++removals;
            changes += removals;
            if (removals != 0)
                rewritten = true;
            if (recordsRemoved != 0)
                recordsChanged(false);
        }
    }

    // Chaining again, whatever the branch switch says: removal and the
    // peepholes leave branches to branches and to the next word. When the
    // first chaining ran and nothing was rewritten since, its last call
    // found nothing to chain in these very records, and so would this one.
    if (!isBranchOptimization() || rewritten)
        rewritten |= chain();

    if (rewritten) {
        freeBasicBlocks(blocks);
        blocks = buildBasicBlocks(bfunct, efunct);
        stands = true;
    }
    if ((getBankingOptLevel() > 0 || isWregTracking()) && runs(PASS_TRACKING)) {
        // After a run, the next one mostly finds nothing (the changes since
        // left no MOVLB where a state may select its bank): a walk of the
        // records tells so without the states' flow.
        bool settled = known.tracked && trackingFindsNothing(blocks);
        known.tracked = true;
        clearChainingWatch();
        if (!settled && trackBanks(blocks, &settled) != 0)
            recordsChanged(true, !chainingMayFindWork());
        // A run right after this one would find nothing.
        if (settled)
            idle |= PASS_TRACKING;
    }
    if (isCodeStraightening() && runs(PASS_STRAIGHTENING)) {
        const int moves = straightenCode(blocks);
        changes += moves;
        if (moves != 0)
            recordsChanged(true);
        else
            idle |= PASS_STRAIGHTENING;
    }
    // Merging leaves nothing to merge. When it merged from a graph that
    // stood for the records, it leaves the graph a build would make.
    if (isTailMerging() && runs(PASS_MERGING)) {
        const bool stood = stands;
        clearChainingWatch();
        const int merges = mergeAllTails(&blocks, bfunct, efunct);
        changes += merges;
        if (merges != 0)
            recordsChanged(false, !chainingMayFindWork());
        if (stood) {
            stands = true;
            idle |= PASS_MERGING;
        }
    }
    if (changes == 0) {
        if (tailCallToGoto(blocks) != 0)
            recordsChanged(false);
    }
    if (stands && carry != nullptr) {
        known.blocks = blocks;
    } else {
        freeBasicBlocks(blocks);
    }
    known.idle = idle;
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
    checkVarlocate();
    applyVarlocate();
    bindLiteralBranches(head);
    markBankSpanningObjects(head);
    selectSpanningBanks(head);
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
