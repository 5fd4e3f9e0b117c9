// Code straightening: moves a block that only one unconditional branch
// reaches, and that itself ends with an unconditional branch, to the place of
// that branch. It never moves, removes or rewrites a record of inline
// assembly (which the code generator also uses for the stub of an indirect
// call).
#include "optdalvo.h"

#include <new>
#include <unordered_map>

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
    // The blocks by their first records: a move frees the moved block's
    // record and may give the block it joins a new first record.
    std::unordered_map<const OCode *, BasicBlock *> byFirst;
    try {
        for (BasicBlock *block = blocks; block != nullptr; block = block->next)
            byFirst.emplace(block->bblock, block);
    } catch (const std::bad_alloc &) {
        raiseOutOfMemory();
    }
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
        auto found = byFirst.find(sGetBranchTarget(e));
        BasicBlock *tgt = found != byFirst.end() ? found->second : nullptr;
        if (before == nullptr || isSkipInst(before) != 0 || tgt == nullptr || tgt->pred == nullptr ||
            tgt->pred->next != nullptr || tgt == block || isUnconditionalBranchInst(tgt->eblock) == 0) {
            block = block->next;
            continue;
        }
        TQ_ASSERT(tgt->pred->node == block);
        const OCode *oldFirst = block->bblock;
        byFirst.erase(found);
        moveBehind(block, tgt);
        if (block->bblock != oldFirst) {
            byFirst.erase(oldFirst);
            try {
                byFirst[block->bblock] = block;
            } catch (const std::bad_alloc &) {
                raiseOutOfMemory();
            }
        }
        ++moves;
        // The block now ends with the moved block's branch and is looked at
        // again. No block before it can have become movable: the move left
        // their branches, their targets' predecessors and final branches as
        // they were, and can only have put a skip before one's branch.
    }
    return moves;
}
