// The basic-block graph of one function and the instruction classes the
// passes share.
#include "optdalvo.h"

#include <algorithm>
#include <new>
#include <vector>

#include "lifepool.h"
#include "ltinstop.h"
#include "olayer.h"
#include "phasepool.h"
#include "tqassert.h"

namespace {

uint8_t opcodeOf(const OCode *record)
{
    return record != nullptr && record->type == OC_INST ? record->data.inst.ins->opcode : 0;
}

bool isSkipOpcode(uint8_t opcode)
{
    switch (opcode) {
    case TSTFSZ:
    case CPFSLT:
    case CPFSGT:
    case CPFSEQ:
    case BTFSC:
    case BTFSS:
    case DECFSZ:
    case DCFSNZ:
    case INFSNZ:
    case INCFSZ:
        return true;
    default:
        return false;
    }
}

bool isConditionalBranchOpcode(uint8_t opcode)
{
    switch (opcode) {
    case BC:
    case BN:
    case BNC:
    case BNN:
    case BNOV:
    case BNZ:
    case BOV:
    case BZ:
        return true;
    default:
        return false;
    }
}

RecyclePool<BasicBlock> &blockPool()
{
    static RecyclePool<BasicBlock> *pool = new RecyclePool<BasicBlock>();
    return *pool;
}

RecyclePool<BlockEdge> &edgePool()
{
    static RecyclePool<BlockEdge> *pool = new RecyclePool<BlockEdge>();
    return *pool;
}

void freeEdges(BlockEdge *edge)
{
    while (edge != nullptr) {
        BlockEdge *next = edge->next;
        freeBlockEdge(edge);
        edge = next;
    }
}

void pushEdge(BlockEdge *&list, BasicBlock *node)
{
    BlockEdge *edge = allocBlockEdge();
    edge->node = node;
    edge->next = list;
    if (list != nullptr)
        list->prev = edge;
    list = edge;
}

// The blocks of a function by their first records, in ascending seq: the
// first records are looked up by a binary search on seq (records of equal
// seq, made by a pass since the last renumbering, are told apart by address).
struct BlockStart {
    const OCode *first;
    BasicBlock *block;
};

BasicBlock *blockStartingAt(const std::vector<BlockStart> &starts, const OCode *oc)
{
    auto at = std::lower_bound(starts.begin(), starts.end(), oc->seq,
                               [](const BlockStart &s, int32_t seq) { return s.first->seq < seq; });
    for (; at != starts.end() && at->first->seq == oc->seq; ++at) {
        if (at->first == oc)
            return at->block;
    }
    return nullptr;
}

// The block whose first record is the target of the transfer at `last`.
BasicBlock *targetBlock(const std::vector<BlockStart> &starts, OCode *last)
{
    const OCode *oc = sGetBranchTarget(last);
    TQ_ASSERT(oc != NULL);
    BasicBlock *b = blockStartingAt(starts, oc);
    TQ_ASSERT(b != NULL);
    return b;
}

} // namespace

BasicBlock *allocBasicBlock()
{
    return blockPool().make();
}

void freeBasicBlockRecord(BasicBlock *block)
{
    blockPool().free(block);
}

BlockEdge *allocBlockEdge()
{
    return edgePool().make();
}

void freeBlockEdge(BlockEdge *edge)
{
    edgePool().free(edge);
}

int isSkipInst(const OCode *record)
{
    return isSkipOpcode(opcodeOf(record)) ? 1 : 0;
}

int isTransferInst(const OCode *record)
{
    if (record == nullptr)
        return 0;
    if (isBranchPseudoInst(record))
        return 1;
    const uint8_t opcode = opcodeOf(record);
    return isSkipOpcode(opcode) || isConditionalBranchOpcode(opcode) || opcode == BRA || opcode == GOTO ||
                   opcode == RESET
               ? 1
               : 0;
}

int isConditionalInst(const OCode *record)
{
    if (record == nullptr)
        return 0;
    if (isConditionalBranchPseudoInst(record))
        return 1;
    const uint8_t opcode = opcodeOf(record);
    return isSkipOpcode(opcode) || isConditionalBranchOpcode(opcode) ? 1 : 0;
}

int isUnconditionalBranchInst(const OCode *record)
{
    if (record == nullptr)
        return 0;
    const uint8_t opcode = opcodeOf(record);
    return record->type == OC_BRANCH || opcode == BRA || opcode == GOTO ? 1 : 0;
}

int isReturnInst(const OCode *record)
{
    const uint8_t opcode = opcodeOf(record);
    return opcode == RETURN || opcode == RETFIE || opcode == RETLW ? 1 : 0;
}

void removeRecord(OCode *record)
{
    if (record->asmLevel != 0)
        return;
    if (record->prev != nullptr)
        record->prev->next = record->next;
    if (record->next != nullptr)
        record->next->prev = record->prev;
    ocFree(record);
}

BasicBlock *newBasicBlock(BasicBlock *blocks, OCode *first)
{
    BasicBlock *after = nullptr;
    for (BasicBlock *b = blocks; b != nullptr; b = b->next) {
        if (b->bblock == first)
            return nullptr;
        if (b->bblock->seq <= first->seq)
            after = b;
    }
    BasicBlock *block = allocBasicBlock();
    block->bblock = first;
    if (after != nullptr) {
        block->prev = after;
        block->next = after->next;
        if (after->next != nullptr)
            after->next->prev = block;
        after->next = block;
    } else if (blocks != nullptr) {
        block->next = blocks;
        blocks->prev = block;
    }
    return block;
}

void addBlockEdge(BasicBlock *from, BasicBlock *to)
{
    pushEdge(from->succ, to);
    pushEdge(to->pred, from);
}

BasicBlock *buildBasicBlocks(OCode *bfunct, OCode *efunct)
{
    // The first records of the blocks, in ascending seq, each once.
    // Kept from one graph to the next, so that their room is not allocated
    // again for each.
    static std::vector<OCode *> starts;
    static std::vector<BlockStart> blockAt;
    starts.clear();
    blockAt.clear();
    try {
        starts.push_back(bfunct);
        for (OCode *r = bfunct; r != efunct; r = r->next) {
            TQ_ASSERT(r != NULL);
            if (isTransferInst(r)) {
                starts.push_back(sGetBranchTarget(r));
                starts.push_back(r->next);
            } else if (isReturnInst(r)) {
                starts.push_back(r->next);
            }
        }
        // Mostly in order already (only backward targets are not): sorted
        // only when they are not, which gives the same order.
        const auto bySeq = [](const OCode *a, const OCode *b) { return a->seq < b->seq; };
        if (!std::is_sorted(starts.begin(), starts.end(), bySeq))
            std::stable_sort(starts.begin(), starts.end(), bySeq);
        BasicBlock *blocks = nullptr;
        BasicBlock *last = nullptr;
        blockAt.reserve(starts.size());
        for (OCode *first : starts) {
            TQ_ASSERT(first != NULL);
            if (blockStartingAt(blockAt, first) != nullptr)
                continue;
            BasicBlock *block = allocBasicBlock();
            block->bblock = first;
            block->prev = last;
            (last != nullptr ? last->next : blocks) = block;
            last = block;
            blockAt.push_back({first, block});
        }

        // Bounds: each block runs up to the record before the next block's
        // first record; the last one ends with efunct.
        for (BasicBlock *block = blocks; block != nullptr; block = block->next) {
            OCode *oc = block->bblock;
            for (;;) {
                if (oc == efunct) {
                    TQ_ASSERT(oc != efunct || block->next == NULL);
                    break;
                }
                if (block->next != nullptr && oc->next == block->next->bblock)
                    break;
                if (oc->asmLevel != 0)
                    block->keep = 1;
                oc = oc->next;
                TQ_ASSERT(oc != NULL);
            }
            block->eblock = oc;
        }

        for (BasicBlock *block = blocks; block != nullptr; block = block->next) {
            OCode *e = block->eblock;
            if (isUnconditionalBranchInst(e)) {
                addBlockEdge(block, targetBlock(blockAt, e));
            } else if (isConditionalInst(e)) {
                addBlockEdge(block, targetBlock(blockAt, e));
                if (block->next != nullptr)
                    addBlockEdge(block, block->next);
            } else if (isReturnInst(e)) {
                addBlockEdge(block, last);
            } else if (block->next != nullptr) {
                addBlockEdge(block, block->next);
            }
        }
        blocks->keep = 1;
        last->keep = 1;
        return blocks;
    } catch (const std::bad_alloc &) {
        raiseOutOfMemory();
    }
}

void freeBasicBlocks(BasicBlock *blocks)
{
    while (blocks != nullptr) {
        BasicBlock *next = blocks->next;
        freeEdges(blocks->succ);
        freeEdges(blocks->pred);
        freeBasicBlockRecord(blocks);
        blocks = next;
    }
}
