// Code straightening: moves a block that only one unconditional branch
// reaches, and that itself ends with an unconditional branch, to the place of
// that branch. It never moves, removes or rewrites a record of inline
// assembly (which the code generator also uses for the stub of an indirect
// call).
#include "optdalvo.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "lifepool.h"
#include "ltcore.h"
#include "ltinst.h"
#include "ltinstop.h"
#include "olayer.h"
#include "tqassert.h"

namespace {

void freeEdgeList(BlockEdge *edge)
{
    while (edge != nullptr) {
        BlockEdge *next = edge->next;
        freeBlockEdge(edge);
        edge = next;
    }
}

// Moves the block tgt, which only `block` reaches and whose final branch
// `block` ends with, in place of that branch; frees tgt's block record.
void moveBehind(BasicBlock *block, BasicBlock *tgt)
{
    OCode *first = tgt->bblock;
    OCode *last = tgt->eblock;
    first->prev->next = last->next;
    if (last->next != nullptr)
        last->next->prev = first->prev;
    if (tgt->prev != nullptr)
        tgt->prev->next = tgt->next;
    if (tgt->next != nullptr)
        tgt->next->prev = tgt->prev;

    OCode *e = block->eblock;
    OCode *before = e->prev;
    const bool wasFirst = e == block->bblock;
    removeRecord(e);
    if (wasFirst)
        block->bblock = first;
    first->prev = before;
    last->next = before->next;
    if (before->next != nullptr)
        before->next->prev = last;
    before->next = first;
    block->eblock = last;

    // The block now continues where tgt went: the other end of tgt's edge
    // names the block, and pairs with the block's own edge.
    TQ_ASSERT(tgt->succ && tgt->succ->next==NULL);
    BasicBlock *succ = tgt->succ->node;
    BlockEdge *adj = tgt->succ->twin;
    TQ_ASSERT(adj);
    adj->node = block;
    TQ_ASSERT(block->succ && tgt->succ->next==NULL);
    block->succ->node = succ;
    block->succ->twin = adj;
    adj->twin = block->succ;
    freeEdgeList(tgt->succ);
    freeEdgeList(tgt->pred);
    freeBasicBlockRecord(tgt);
}

} // namespace

int straightenCode(BasicBlock *blocks)
{
    if (blocks == nullptr)
        return 0;
    // The blocks by the places of their first records (seq - base): the
    // graph's builder left the function's records numbered in ascending seq,
    // so each first record has a place of its own, and a move keeps every
    // record's number. A move frees the moved block's record and may give
    // the block it joins a new first record. The table keeps its room from
    // one call to the next.
    static std::vector<BasicBlock *> byPlace;
    const int64_t base = blocks->bblock->seq;
    int64_t span = 0;
    for (BasicBlock *block = blocks; block != nullptr; block = block->next) {
        TQ_ASSERT(block->bblock->seq >= base);
        span = std::max(span, static_cast<int64_t>(block->bblock->seq) - base + 1);
    }
    try {
        byPlace.assign(static_cast<std::size_t>(span), nullptr);
    } catch (const std::bad_alloc &) {
        raiseOutOfMemory();
    }
    auto placeOf = [base](const OCode *first) { return static_cast<std::size_t>(first->seq - base); };
    for (BasicBlock *block = blocks; block != nullptr; block = block->next) {
        BasicBlock *&slot = byPlace[placeOf(block->bblock)];
        TQ_ASSERT(slot == NULL);
        slot = block;
    }
    // The block whose first record is `first`, null for none.
    auto startingAt = [base, span](const OCode *first) -> BasicBlock * {
        if (first == nullptr || first->seq < base || first->seq - base >= span)
            return nullptr;
        BasicBlock *block = byPlace[static_cast<std::size_t>(first->seq - base)];
        return block != nullptr && block->bblock == first ? block : nullptr;
    };

    int moves = 0;
    BasicBlock *block = blocks;
    while (block != nullptr) {
        OCode *e = block->eblock;
        // The final branch goes; one of inline assembly stays, and so does
        // one that a skip before it skips.
        if (isUnconditionalBranchInst(e) == 0 || e->asmLevel != 0) {
            block = block->next;
            continue;
        }
        const OCode *before = sGetPrevRealInstruction(e);
        BasicBlock *tgt = startingAt(sGetBranchTarget(e));
        if (before == nullptr || isSkipInst(before) != 0 || tgt == nullptr || tgt->pred == nullptr ||
            tgt->pred->next != nullptr || tgt == block || isUnconditionalBranchInst(tgt->eblock) == 0) {
            block = block->next;
            continue;
        }
        TQ_ASSERT(tgt->pred->node == block);
        // The block's first record may be its final branch, which the move
        // frees: its place is taken now.
        const OCode *oldFirst = block->bblock;
        const std::size_t oldPlace = placeOf(oldFirst);
        byPlace[placeOf(tgt->bblock)] = nullptr;
        moveBehind(block, tgt);
        if (block->bblock != oldFirst) {
            byPlace[oldPlace] = nullptr;
            byPlace[placeOf(block->bblock)] = block;
        }
        ++moves;
        // The block now ends with the moved block's branch and is looked at
        // again. No block before it can have become movable: the move left
        // their branches, their targets' predecessors and final branches as
        // they were, and can only have put a skip before one's branch.
    }
    return moves;
}
