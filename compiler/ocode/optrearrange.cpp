// Code straightening and tail merging: passes that rearrange whole basic
// blocks of a function.
//
// Straightening moves a block that only one unconditional branch reaches,
// and that itself ends with an unconditional branch, to the place of that
// branch. Tail merging lets one of two blocks that continue at the same
// place, and end with the same instructions, jump into the other's copy.
// Neither moves, removes or rewrites a record of inline assembly (which the
// code generator also uses for the stub of an indirect call).
#include "optdalvo.h"

#include "ltcore.h"
#include "ltinst.h"
#include "ltinstop.h"
#include "olayer.h"
#include "tqassert.h"

namespace {

int compareOperands(const Operand &a, const Operand &b)
{
    if (a.type != b.type)
        return 1;
    if (a.type == EMPTY_OP)
        return 0;
    TQ_ASSERT(a.type == LITERAL_OP || a.type == SYMBOL_OP);
    return a.symbol == b.symbol && a.value == b.value && a.offset == b.offset && a.relocType == b.relocType ? 0 : 1;
}

// The block whose first record is the given one, or null.
BasicBlock *blockAt(BasicBlock *blocks, const OCode *first)
{
    for (BasicBlock *block = blocks; block != nullptr; block = block->next) {
        if (block->bblock == first)
            return block;
    }
    return nullptr;
}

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

    // The block now continues where tgt went.
    TQ_ASSERT(tgt->succ && tgt->succ->next==NULL);
    BasicBlock *succ = tgt->succ->node;
    BlockEdge *adj = succ->pred;
    while (adj != nullptr && adj->node != tgt)
        adj = adj->next;
    TQ_ASSERT(adj);
    adj->node = block;
    TQ_ASSERT(block->succ && tgt->succ->next==NULL);
    block->succ->node = succ;
    freeEdgeList(tgt->succ);
    freeEdgeList(tgt->pred);
    freeBasicBlockRecord(tgt);
}

// Where the search for a pair of blocks goes on after one pair.
enum class Outcome { NextPartner, NextBlock, Merged };

// One pair of blocks C (`block`) and a later D (`block2`) with the same
// single successor.
Outcome mergePair(BasicBlock *block, BasicBlock *block2)
{
    BasicBlock *donor = nullptr;
    BasicBlock *keeper = nullptr;
    OCode *a = nullptr;
    OCode *b = nullptr;
    if (isUnconditionalBranchInst(block->eblock) && isUnconditionalBranchInst(block2->eblock)) {
        TQ_ASSERT(sGetRealInstruction(sGetBranchTarget (block->eblock)) == sGetRealInstruction(sGetBranchTarget (block2->eblock)));
        donor = block;
        keeper = block2;
        a = block->eblock->prev;
        b = block2->eblock->prev;
        if (block2->bblock == block2->eblock)
            return Outcome::NextBlock;
    } else {
        const bool first = isUnconditionalBranchInst(block->eblock) != 0;
        donor = first ? block : block2;
        keeper = first ? block2 : block;
        a = donor->eblock->prev;
        b = keeper->eblock;
    }
    if (donor->bblock == donor->eblock)
        return Outcome::NextBlock;
    // The donor's branch is redirected: never one of inline assembly.
    if (donor->eblock->asmLevel != 0)
        return Outcome::NextPartner;

    // Back over the common instructions. A record of inline assembly ends
    // them: the donor's copy could not be removed while its branch went to
    // the keeper's, so the code would run twice.
    const OCode *beforeDonor = donor->bblock->prev;
    const OCode *beforeKeeper = keeper->bblock->prev;
    while (a != beforeDonor && b != beforeKeeper) {
        if (a->asmLevel != 0 || b->asmLevel != 0)
            break;
        if (!isRealInstruction(a)) {
            a = a->prev;
            continue;
        }
        if (!isRealInstruction(b)) {
            b = b->prev;
            continue;
        }
        if (compareInstructions(a, b) != 0)
            break;
        a = a->prev;
        b = b->prev;
    }
    if (sGetRealInstruction(a) == sGetPrevRealInstruction(donor->eblock))
        return Outcome::NextPartner;

    // The common tails start at r and s; a two-word instruction is never
    // split.
    OCode *r = sGetRealInstruction(a->next);
    OCode *s = sGetRealInstruction(b->next);
    if (r->type == OC_INST && r->data.inst.ins->opcode == WORD2) {
        r = sGetRealInstruction(r->next);
        s = sGetRealInstruction(s->next);
    }
    if (r == donor->eblock)
        return Outcome::NextBlock;

    for (OCode *oc = r; oc != donor->eblock;) {
        OCode *next = oc->next;
        if (isRealInstruction(oc))
            removeRecord(oc);
        oc = next;
    }
    OCode *label = ocInsertLabelBefore(s);
    OCode *ocb = donor->eblock;
    TQ_ASSERT(isBranchPseudoInst (ocb));
    ocb->data.branch.type = LABEL_BRANCH;
    ocb->data.branch.target.label = label;
    return Outcome::Merged;
}

} // namespace

int compareInstructions(OCode *oc1, OCode *oc2)
{
    TQ_ASSERT(isRealInstruction(oc1) && isRealInstruction(oc2));
    if (oc1->type != oc2->type)
        return 1;
    if (oc1->type == OC_INST) {
        const Instruction *i1 = oc1->data.inst.ins;
        const Instruction *i2 = oc2->data.inst.ins;
        if (i1->opcode != i2->opcode)
            return 1;
        for (int i = 0; i < 3 && ltinstHasOperand(i1->opcode, CORE_DALVO, i) != 0; ++i) {
            if (compareOperands(i1->operand[i], i2->operand[i]) != 0)
                return 1;
        }
        return 0;
    }
    if (isBranchPseudoInst(oc1))
        return sGetBranchTarget(oc1) == sGetBranchTarget(oc2) ? 0 : 1;
    TQ_ASSERT(0);
    return 1;
}

int straightenCode(BasicBlock *blocks)
{
    for (BasicBlock *block = blocks; block != nullptr; block = block->next) {
        OCode *e = block->eblock;
        // The final branch goes; one of inline assembly stays, and so does
        // one that a skip before it skips.
        if (isUnconditionalBranchInst(e) == 0 || e->asmLevel != 0)
            continue;
        const OCode *before = sGetPrevRealInstruction(e);
        if (before == nullptr || isSkipInst(before) != 0)
            continue;
        BasicBlock *tgt = blockAt(blocks, sGetBranchTarget(e));
        if (tgt == nullptr || tgt->pred == nullptr || tgt->pred->next != nullptr || tgt == block ||
            isUnconditionalBranchInst(tgt->eblock) == 0)
            continue;
        TQ_ASSERT(tgt->pred->node == block);
        moveBehind(block, tgt);
        return 1;
    }
    return 0;
}

int mergeTails(BasicBlock *blocks)
{
    for (BasicBlock *block = blocks; block != nullptr; block = block->next) {
        TQ_ASSERT(!block->next || block->succ);
        if (block->succ == nullptr || block->succ->next != nullptr)
            continue;
        for (BasicBlock *block2 = block->next; block2 != nullptr; block2 = block2->next) {
            TQ_ASSERT(!block2->next || block2->succ);
            if (block2->succ == nullptr || block2->succ->next != nullptr || block2->succ->node != block->succ->node)
                continue;
            const Outcome outcome = mergePair(block, block2);
            if (outcome == Outcome::Merged)
                return 1;
            if (outcome == Outcome::NextBlock)
                break;
        }
    }
    return 0;
}
