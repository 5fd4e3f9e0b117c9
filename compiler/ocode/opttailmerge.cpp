// Tail merging: one of two blocks that continue at the same place, and end
// with the same instructions, jumps into the other's copy. It never moves,
// removes or rewrites a record of inline assembly (which the code generator
// also uses for the stub of an indirect call).
//
// The pass takes the first pair of blocks, in the order of the blocks and
// then of their partners, that can merge; merges it; and looks again from
// the first block. This file pairs two blocks (mergePair) and does one such
// step on a graph built for the purpose (mergeTails); opttailmergeall.cpp
// does every step of a function with the same result in time near linear in
// its blocks.
#include "opttailmerge.h"

#include <cstdint>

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

// Mixes one more value into a key.
uint64_t mix(uint64_t key, uint64_t value)
{
    key ^= value + 0x9e3779b97f4a7c15ull + (key << 6) + (key >> 2);
    return key;
}

uint64_t operandKey(uint64_t key, const Operand &op)
{
    key = mix(key, op.type);
    if (op.type == LITERAL_OP || op.type == SYMBOL_OP) {
        key = mix(key, reinterpret_cast<uintptr_t>(op.symbol));
        key = mix(key, static_cast<uint64_t>(static_cast<int64_t>(op.value)));
        key = mix(key, static_cast<uint64_t>(static_cast<int64_t>(op.offset)));
        key = mix(key, static_cast<uint64_t>(static_cast<int64_t>(op.relocType)));
    }
    return key;
}

} // namespace

// Where the backward walk over a block's tail starts: before its last
// record when that is an unconditional branch, else at its last record.
OCode *walkStart(const BasicBlock *block)
{
    return isUnconditionalBranchInst(block->eblock) ? block->eblock->prev : block->eblock;
}

// The first record at or before `from` (in the block, which starts after
// `boundary`) that is a real instruction or of inline assembly, or the
// boundary. The walk from a block's start is kept in the block: the ends of
// nested statements leave long runs of labels at the end of a block, which
// the block's every pairing would walk again.
OCode *skipRun(BasicBlock *block, OCode *from, const OCode *boundary)
{
    if (block->mergeRunFrom == from && from != nullptr)
        return block->mergeRunStop;
    OCode *r = from;
    while (r != boundary && r->asmLevel == 0 && !isRealInstruction(r))
        r = r->prev;
    if (from == walkStart(block)) {
        block->mergeRunFrom = from;
        block->mergeRunStop = r;
    }
    return r;
}

// The block's records changed: its walk is not known any more.
void forgetRun(BasicBlock *block)
{
    block->mergeRunFrom = nullptr;
    block->mergeRunStop = nullptr;
}

// One pair of blocks C (`block`) and a later D (`block2`) with the same
// single successor.
MergeOutcome mergePair(BasicBlock *block, BasicBlock *block2, MergeDone *done)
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
            return MergeOutcome::NextBlock;
    } else {
        const bool first = isUnconditionalBranchInst(block->eblock) != 0;
        donor = first ? block : block2;
        keeper = first ? block2 : block;
        a = donor->eblock->prev;
        b = keeper->eblock;
    }
    if (donor->bblock == donor->eblock)
        return MergeOutcome::NextBlock;
    // The donor's branch is redirected: never one of inline assembly.
    if (donor->eblock->asmLevel != 0)
        return MergeOutcome::NextPartner;

    // Back over the common instructions. A record of inline assembly ends
    // them: the donor's copy could not be removed while its branch went to
    // the keeper's, so the code would run twice. (So a merge never moves a
    // record of inline assembly but the keeper's last.) The loop first
    // passes a's records that are not instructions, then b's: the blocks
    // keep where those walks end.
    const OCode *beforeDonor = donor->bblock->prev;
    const OCode *beforeKeeper = keeper->bblock->prev;
    OCode *donorStop = skipRun(donor, a, beforeDonor);
    if (b->asmLevel == 0) {
        a = donorStop;
        if (a != beforeDonor && a->asmLevel == 0)
            b = skipRun(keeper, b, beforeKeeper);
    }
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
    OCode *lastBeforeBranch = donorStop != beforeDonor && isRealInstruction(donorStop)
                                  ? donorStop
                                  : sGetPrevRealInstruction(donor->eblock);
    if (sGetRealInstruction(a) == lastBeforeBranch)
        return MergeOutcome::NextPartner;

    // The common tails start at r and s; a two-word instruction is never
    // split.
    OCode *r = sGetRealInstruction(a->next);
    OCode *s = sGetRealInstruction(b->next);
    if (r->type == OC_INST && r->data.inst.ins->opcode == WORD2) {
        r = sGetRealInstruction(r->next);
        s = sGetRealInstruction(s->next);
    }
    if (r == donor->eblock)
        return MergeOutcome::NextBlock;

    done->donor = donor;
    done->keeper = keeper;
    done->keeperRunStop = skipRun(keeper, walkStart(keeper), beforeKeeper);
    done->labelAtKeeperStart = s == keeper->bblock;
    done->removedFirstRecord = r == donor->bblock;
    done->removedSkipped = r == sGetRealInstruction(donor->bblock) && isSkipInst(sGetPrevRealInstruction(r)) != 0;
    for (OCode *oc = r; oc != donor->eblock;) {
        OCode *next = oc->next;
        if (isRealInstruction(oc))
            removeRecord(oc);
        oc = next;
    }
    noteRemovedBefore(donor->eblock);
    OCode *label = ocInsertLabelBefore(s);
    OCode *ocb = donor->eblock;
    TQ_ASSERT(isBranchPseudoInst (ocb));
    ocb->data.branch.type = LABEL_BRANCH;
    ocb->data.branch.target.label = label;
    noteRetargeted(ocb);
    done->label = label;
    return MergeOutcome::Merged;
}

uint64_t instructionKey(OCode *record)
{
    uint64_t key = mix(0, record->type);
    if (record->type == OC_INST) {
        const Instruction *ins = record->data.inst.ins;
        key = mix(key, ins->opcode);
        for (int i = 0; i < 3 && ltinstHasOperand(ins->opcode, CORE_DALVO, i) != 0; ++i)
            key = operandKey(key, ins->operand[i]);
    } else if (isBranchPseudoInst(record)) {
        key = mix(key, reinterpret_cast<uintptr_t>(sGetBranchTarget(record)));
    }
    return key;
}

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
            MergeDone done;
            const MergeOutcome outcome = mergePair(block, block2, &done);
            if (outcome == MergeOutcome::Merged)
                return 1;
            if (outcome == MergeOutcome::NextBlock)
                break;
        }
    }
    return 0;
}

