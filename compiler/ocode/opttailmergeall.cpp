// Every merge of a function's tails at once (mergeAllTails), with the same
// result as mergeTails again and again on a graph built anew after each
// merge, in time near linear in the function's blocks: the graph is kept up
// to date across a merge instead of being built again, and each block's
// search for a partner goes through the partner index (opttailpartners.h),
// which tries only the partners that can merge with it, and searches again
// only where a merge changed what a search found.
//
// The members and groups of the partner index lie in pool blocks; a small
// group keeps a few members in place and only a large one makes its sets.
// The members that indexing finds wait for their search in one batch in the
// order of their blocks (placed by it, not sorted), beside the queue of those
// marked later: a short run kept sorted for the marks near its lowest, where
// a long chain's merges put nearly all, and a heap for the others. Indexing
// makes its members without a change's bookkeeping, a member keeps the first
// two partners it hears of in its record, and a changed member that stays in
// its small group keeps its place there. The randomised test of
// optrearrange_test.cpp compares this with merging a step at a time and
// checks that merging again finds nothing.
#include <cstdint>
#include <new>

#include "lifepool.h"
#include "olayer.h"
#include "optdalvo.h"
#include "opttailmerge.h"
#include "opttailpartners.h"
#include "tqassert.h"

namespace {

// Room between the orders of neighbouring blocks: a block split in two
// takes the order halfway to its next block's.
constexpr MergeOrder kOrderGap = MergeOrder(1) << 24;

bool hasSingleSuccessor(const BasicBlock *block)
{
    return block->succ != nullptr && block->succ->next == nullptr;
}

// A block holds inline assembly before its last record: it is never
// removed as unreachable (the block builder's rule).
bool holdsInlineAsm(const BasicBlock *block)
{
    for (const OCode *oc = block->bblock; oc != block->eblock; oc = oc->next) {
        if (oc->asmLevel != 0)
            return true;
    }
    return false;
}

// Every merge of a function, with the graph kept up to date.
class TailMerger {
public:
    TailMerger(OCode *bfunct, OCode *efunct) : bfunct_(bfunct), efunct_(efunct) {}

    int run(BasicBlock **blocks)
    {
        if (!anyPartners(*blocks))
            return 0;
        index(*blocks);
        int merges = 0;
        while (BasicBlock *block = partners_.nextDirty()) {
            if (!hasSingleSuccessor(block))
                continue;
            MergeDone done;
            if (!partners_.search(block, &done))
                continue;
            ++merges;
            if (!update(done)) {
                // A merge that changes more than the two blocks and their
                // successors: the graph is built again and every block
                // looks for a partner again, as after any merge of a step.
                renumberFunction(bfunct_, efunct_);
                freeBasicBlocks(*blocks);
                *blocks = buildBasicBlocks(bfunct_, efunct_);
                index(*blocks);
            }
        }
        if (merges != 0)
            renumberFunction(bfunct_, efunct_);
        return merges;
    }

private:
    // Two blocks continue alone at one place: only then can tails merge.
    static bool anyPartners(const BasicBlock *blocks)
    {
        for (const BasicBlock *block = blocks; block != nullptr; block = block->next) {
            int alone = 0;
            for (const BlockEdge *e = block->pred; e != nullptr; e = e->next)
                alone += hasSingleSuccessor(e->node) ? 1 : 0;
            if (alone >= 2)
                return true;
        }
        return false;
    }

    void index(BasicBlock *blocks) { partners_.index(blocks, kOrderGap); }

    static MergeOrder orderOf(const BasicBlock *block) { return block->mergeOrder; }

    // The successor stays the start of a block once the donor's branch goes
    // elsewhere: it is the function's first block, follows a transfer or a
    // return, or another block's transfer goes to it.
    static bool stillStarts(const BasicBlock *successor, const BasicBlock *donor)
    {
        if (successor->prev == nullptr)
            return true;
        OCode *before = successor->prev->eblock;
        if (isTransferInst(before) != 0 || isReturnInst(before) != 0)
            return true;
        for (const BlockEdge *e = successor->pred; e != nullptr; e = e->next) {
            if (e->node != donor && isTransferInst(e->node->eblock) != 0 &&
                sGetBranchTarget(e->node->eblock) == successor->bblock)
                return true;
        }
        return false;
    }

    // The keeper fell through into the successor, which nothing else
    // reaches but the donor's branch: now that the branch goes to the new
    // label, the successor's block begins at that label and takes the
    // keeper's copy of the tail.
    bool absorbTail(const MergeDone &done, BasicBlock *successor)
    {
        BasicBlock *donor = done.donor;
        BasicBlock *keeper = done.keeper;
        if (keeper->next != successor)
            return false;
        // The records that move hold no inline assembly (the merge walked
        // them all), so the successor's keep flag stays; the keeper's may
        // drop when a record of inline assembly becomes its last.
        OCode *oldStart = successor->bblock;
        successor->bblock = done.label;
        keeper->eblock = done.label->prev;
        if (keeper->keep != 0)
            keeper->keep = keeper->prev == nullptr || holdsInlineAsm(keeper) ? 1 : 0;
        // The successor's walk went back to its old start: it goes on over
        // the keeper's records it took, where the keeper's walk ended (the
        // keeper fell through, so that walk started at its last record,
        // just before the successor's old start).
        OCode *start = walkStart(successor);
        if (successor->mergeRunFrom != start || successor->mergeRunStop == oldStart->prev) {
            OCode *stop = start;
            while (stop != oldStart->prev && stop->asmLevel == 0 && !isRealInstruction(stop))
                stop = stop->prev;
            if (stop == oldStart->prev)
                stop = done.keeperRunStop;
            successor->mergeRunFrom = start;
            successor->mergeRunStop = stop;
        }
        forgetRun(keeper);
        forgetRun(donor);

        partners_.changed(donor);
        partners_.changed(keeper);
        partners_.changed(successor);
        if (donor->next != nullptr)
            partners_.changed(donor->next);
        return true;
    }

    // Brings the graph up to date after a merge: the keeper splits at the
    // new label into its head and the copy of the tail, which continues at
    // the old successor, and the donor now continues at that copy; or the
    // successor takes the copy (absorbTail). False when the merge changed
    // more than that (the successor is no longer where a block starts, a
    // skip now skips another instruction, the donor lost its first record,
    // ...); the graph must then be built again.
    bool update(const MergeDone &done)
    {
        BasicBlock *donor = done.donor;
        BasicBlock *keeper = done.keeper;
        BasicBlock *successor = donor->succ->node;
        TQ_ASSERT(keeper->succ->node == successor);
        if (successor == donor || successor == keeper || successor->next == nullptr)
            return false;
        if (done.labelAtKeeperStart || done.removedFirstRecord)
            return false;
        if (done.removedSkipped)
            return false;
        if (!stillStarts(successor, donor))
            return absorbTail(done, successor);
        const MergeOrder keeperOrder = orderOf(keeper);
        const MergeOrder nextOrder = keeper->next != nullptr ? orderOf(keeper->next) : keeperOrder + 2 * kOrderGap;
        if (nextOrder - keeperOrder < 2)
            return false;

        BasicBlock *tail = allocBasicBlock();
        tail->bblock = done.label;
        tail->eblock = keeper->eblock;
        keeper->eblock = done.label->prev;
        tail->prev = keeper;
        tail->next = keeper->next;
        if (keeper->next != nullptr)
            keeper->next->prev = tail;
        keeper->next = tail;
        // Of the records that move, only the last may be of inline assembly
        // (the merge walked all the others), and a block's last record does
        // not count for its keep flag. The tail's walk is the keeper's.
        tail->keep = tail->next == nullptr ? 1 : 0;
        if (keeper->keep != 0)
            keeper->keep = keeper->prev == nullptr || holdsInlineAsm(keeper) ? 1 : 0;
        tail->mergeRunFrom = keeper->mergeRunFrom;
        tail->mergeRunStop = keeper->mergeRunStop;
        forgetRun(keeper);
        forgetRun(donor);

        // The keeper's edge to the successor is now the tail's.
        tail->succ = keeper->succ;
        keeper->succ = nullptr;
        tail->succ->twin->node = tail;
        addBlockEdge(keeper, tail);
        // The donor's edge goes from the successor to the tail.
        unlinkBlockEdge(successor->pred, donor->succ->twin);
        unlinkBlockEdge(donor->succ, donor->succ);
        addBlockEdge(donor, tail);

        partners_.add(tail, keeperOrder + (nextOrder - keeperOrder) / 2);
        partners_.changed(donor);
        partners_.changed(keeper);
        for (BasicBlock *block : {donor->next, tail->next}) {
            if (block != nullptr)
                partners_.changed(block);
        }
        return true;
    }

    OCode *bfunct_;
    OCode *efunct_;
    PartnerIndex partners_;
};

} // namespace

int mergeAllTails(BasicBlock **blocks, OCode *bfunct, OCode *efunct)
{
    try {
        TailMerger merger(bfunct, efunct);
        return merger.run(blocks);
    } catch (const std::bad_alloc &) {
        raiseOutOfMemory();
    }
}
