// Tail merging: one of two blocks that continue at the same place, and end
// with the same instructions, jumps into the other's copy. It never moves,
// removes or rewrites a record of inline assembly (which the code generator
// also uses for the stub of an indirect call).
//
// The pass takes the first pair of blocks, in the order of the blocks and
// then of their partners, that can merge; merges it; and looks again from
// the first block. mergeTails does one such step on a graph built for the
// purpose. mergeAllTails does every step of a function with the same result,
// in time near linear in its blocks: it keeps the graph up to date across a
// merge instead of building it again, finds a block's partners through an
// index of the blocks by their successor, and remembers, per block, that its
// partners gave no merge, until a merge changes one of them.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <new>
#include <queue>
#include <unordered_map>
#include <utility>
#include <vector>

#include "lifepool.h"
#include "ltcore.h"
#include "ltinst.h"
#include "ltinstop.h"
#include "olayer.h"
#include "optdalvo.h"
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

// Where the search for a pair of blocks goes on after one pair.
enum class Outcome { NextPartner, NextBlock, Merged };

// What a merge did, for the graph's update: the block whose tail went
// (donor), the block that keeps its copy (keeper), the label placed in the
// keeper before its copy, and whether the removed tail began with the
// donor's first record, or with an instruction that a skip skips.
struct MergeDone {
    BasicBlock *donor;
    BasicBlock *keeper;
    OCode *label;
    OCode *keeperRunStop;   // where the walk from the keeper's walkStart ended
    bool labelAtKeeperStart;
    bool removedFirstRecord;
    bool removedSkipped;
};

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
Outcome mergePair(BasicBlock *block, BasicBlock *block2, MergeDone *done)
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
    OCode *label = ocInsertLabelBefore(s);
    OCode *ocb = donor->eblock;
    TQ_ASSERT(isBranchPseudoInst (ocb));
    ocb->data.branch.type = LABEL_BRANCH;
    ocb->data.branch.target.label = label;
    done->label = label;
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
            const Outcome outcome = mergePair(block, block2, &done);
            if (outcome == Outcome::Merged)
                return 1;
            if (outcome == Outcome::NextBlock)
                break;
        }
    }
    return 0;
}

namespace {

// Room between the order keys of neighbouring blocks: a block split in two
// takes the key halfway to its next block's.
constexpr int64_t kOrderGap = int64_t(1) << 24;
// The partners of a block gave no merge up to the last one.
constexpr int64_t kToTheEnd = INT64_MAX;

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

void unlinkEdge(BlockEdge *&list, BlockEdge *edge)
{
    if (edge->prev != nullptr)
        edge->prev->next = edge->next;
    else
        list = edge->next;
    if (edge->next != nullptr)
        edge->next->prev = edge->prev;
    freeBlockEdge(edge);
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
        while (!dirty_.empty()) {
            const Member top = dirty_.top();
            dirty_.pop();
            BasicBlock *block = top.second;
            if (block->mergeDirty == 0 || block->mergeOrder != top.first)
                continue;
            block->mergeDirty = 0;
            if (!hasSingleSuccessor(block))
                continue;
            MergeDone done;
            if (!findMerge(block, &done))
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
    using Member = std::pair<int64_t, BasicBlock *>;
    // The blocks with one successor by their order: the partners a block
    // looks at are the members after it.
    using Group = std::map<int64_t, BasicBlock *>;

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

    void index(BasicBlock *blocks)
    {
        groups_.clear();
        pending_.clear();
        dirty_ = decltype(dirty_)();
        int64_t order = 0;
        for (BasicBlock *block = blocks; block != nullptr; block = block->next) {
            order += kOrderGap;
            block->mergeOrder = order;
            block->mergeDirty = 0;
            block->mergeFull = 1;
            block->mergeStop = kToTheEnd;
        }
        for (BasicBlock *block = blocks; block != nullptr; block = block->next) {
            if (hasSingleSuccessor(block))
                groups_[block->succ->node].emplace(block->mergeOrder, block);
            markDirty(block);
        }
    }

    void markDirty(BasicBlock *block)
    {
        if (block->mergeDirty != 0)
            return;
        block->mergeDirty = 1;
        dirty_.push({block->mergeOrder, block});
    }

    // The first of the block's partners, in order, that merges (true) or
    // ends the search; the block remembers where its search ended. A block
    // whose own records are as they were looks only at the partners that
    // changed since its last search (the others give what they gave), and
    // then on from where that search ended if its last partner changed.
    bool findMerge(BasicBlock *block, MergeDone *done)
    {
        Group &group = groups_[block->succ->node];
        std::vector<int64_t> changedPartners;
        auto pending = pending_.find(block);
        if (pending != pending_.end()) {
            changedPartners.swap(pending->second);
            pending_.erase(pending);
        }
        auto from = group.upper_bound(block->mergeOrder);
        if (block->mergeFull == 0) {
            std::sort(changedPartners.begin(), changedPartners.end());
            const int64_t stop = block->mergeStop;
            bool stopChanged = false;
            for (int64_t order : changedPartners) {
                if (order == stop)
                    stopChanged = true;
                if (order >= stop)
                    break;
                auto partner = group.find(order);
                if (partner == group.end())
                    continue;
                const Outcome outcome = mergePair(block, partner->second, done);
                if (outcome == Outcome::Merged)
                    return true;
                if (outcome == Outcome::NextBlock) {
                    block->mergeStop = order;
                    return false;
                }
            }
            if (stop == kToTheEnd || !stopChanged)
                return false;
            from = group.lower_bound(stop);
        }
        block->mergeFull = 0;
        block->mergeStop = kToTheEnd;
        for (auto it = from; it != group.end(); ++it) {
            const Outcome outcome = mergePair(block, it->second, done);
            if (outcome == Outcome::Merged)
                return true;
            if (outcome == Outcome::NextBlock) {
                block->mergeStop = it->first;
                break;
            }
        }
        return false;
    }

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

    // The block changed, or the record before it did: it looks at all its
    // partners again, and every block of its group before it whose search
    // reached it looks at it again.
    void changed(BasicBlock *block, Group *group)
    {
        block->mergeFull = 1;
        markDirty(block);
        if (group == nullptr)
            return;
        for (auto it = group->begin(); it != group->end() && it->first < block->mergeOrder; ++it) {
            BasicBlock *member = it->second;
            if (member->mergeStop >= block->mergeOrder) {
                if (member->mergeFull == 0)
                    pending_[member].push_back(block->mergeOrder);
                markDirty(member);
            }
        }
    }

    Group *groupOf(BasicBlock *block)
    {
        if (block == nullptr || !hasSingleSuccessor(block))
            return nullptr;
        auto it = groups_.find(block->succ->node);
        return it != groups_.end() ? &it->second : nullptr;
    }

    // The keeper fell through into the successor, which nothing else
    // reaches but the donor's branch: now that the branch goes to the new
    // label, the successor's block begins at that label and takes the
    // keeper's copy of the tail. Both blocks and their partners look again.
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

        Group *group = groupOf(keeper);
        for (BasicBlock *block : {donor, keeper})
            changed(block, group);
        changed(successor, groupOf(successor));
        if (donor->next != nullptr)
            changed(donor->next, groupOf(donor->next));
        return true;
    }

    // Brings the graph up to date after a merge: the keeper splits at the
    // new label into its head and the copy of the tail, which continues at
    // the old successor, and the donor now continues at that copy. False
    // when the merge changed more than that (the successor is no longer
    // where a block starts, a skip now skips another instruction, the donor
    // lost its first record, ...); the graph must then be built again.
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
        const int64_t nextOrder =
            keeper->next != nullptr ? keeper->next->mergeOrder : keeper->mergeOrder + 2 * kOrderGap;
        if (nextOrder - keeper->mergeOrder < 2)
            return false;

        BasicBlock *tail = allocBasicBlock();
        tail->bblock = done.label;
        tail->eblock = keeper->eblock;
        keeper->eblock = done.label->prev;
        tail->mergeOrder = keeper->mergeOrder + (nextOrder - keeper->mergeOrder) / 2;
        tail->mergeStop = kToTheEnd;
        tail->mergeFull = 1;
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
        for (BlockEdge *e = successor->pred; e != nullptr; e = e->next) {
            if (e->node == keeper)
                e->node = tail;
        }
        addBlockEdge(keeper, tail);
        // The donor's edge goes from the successor to the tail.
        for (BlockEdge *e = successor->pred; e != nullptr; e = e->next) {
            if (e->node == donor) {
                unlinkEdge(successor->pred, e);
                break;
            }
        }
        unlinkEdge(donor->succ, donor->succ);
        addBlockEdge(donor, tail);

        Group &old = groups_[successor];
        old.erase(donor->mergeOrder);
        old.erase(keeper->mergeOrder);
        old.emplace(tail->mergeOrder, tail);
        Group &fresh = groups_[tail];
        fresh.emplace(keeper->mergeOrder, keeper);
        fresh.emplace(donor->mergeOrder, donor);

        for (BasicBlock *block : {donor, keeper, tail}) {
            changed(block, &old);
            changed(block, &fresh);
        }
        for (BasicBlock *block : {donor->next, tail->next}) {
            if (block != nullptr)
                changed(block, groupOf(block));
        }
        return true;
    }

    OCode *bfunct_;
    OCode *efunct_;
    std::unordered_map<BasicBlock *, Group> groups_;
    // Per block: the orders of the partners that changed since its search.
    std::unordered_map<BasicBlock *, std::vector<int64_t>> pending_;
    std::priority_queue<Member, std::vector<Member>, std::greater<Member>> dirty_;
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
