// The basic-block graph of one function and the instruction classes the
// passes share.
#include "optdalvo.h"

#include <algorithm>
#include <array>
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

constexpr bool isSkipOpcode(uint8_t opcode)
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

constexpr bool isConditionalBranchOpcode(uint8_t opcode)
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

// The classes of every opcode, looked up once per record by the block
// builder and the passes.
enum : uint8_t {
    CLASS_SKIP = 0x1,
    CLASS_CONDITIONAL_BRANCH = 0x2,
    CLASS_JUMP = 0x4,       // BRA, GOTO, RESET
    CLASS_RETURN = 0x8,     // RETURN, RETFIE, RETLW
};

constexpr std::array<uint8_t, 256> makeOpcodeClasses()
{
    std::array<uint8_t, 256> classes{};
    for (int op = 0; op < 256; ++op) {
        const uint8_t opcode = static_cast<uint8_t>(op);
        uint8_t c = 0;
        if (isSkipOpcode(opcode))
            c |= CLASS_SKIP;
        if (isConditionalBranchOpcode(opcode))
            c |= CLASS_CONDITIONAL_BRANCH;
        if (opcode == BRA || opcode == GOTO || opcode == RESET)
            c |= CLASS_JUMP;
        if (opcode == RETURN || opcode == RETFIE || opcode == RETLW)
            c |= CLASS_RETURN;
        classes[op] = c;
    }
    return classes;
}

constexpr std::array<uint8_t, 256> kOpcodeClasses = makeOpcodeClasses();

uint8_t classOf(const OCode *record)
{
    return kOpcodeClasses[opcodeOf(record)];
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

BlockEdge *pushEdge(BlockEdge *&list, BasicBlock *node)
{
    BlockEdge *edge = allocBlockEdge();
    edge->node = node;
    edge->next = list;
    if (list != nullptr)
        list->prev = edge;
    list = edge;
    return edge;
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

// Sorts the block starts by seq, equal ones in the order given (a stable
// sort). They come nearly in order (only the targets of backward branches
// are not), so each is moved back into place; should that take long, the
// rest goes to std::stable_sort, which keeps the order reached so far.
void sortStarts(std::vector<OCode *> &starts)
{
    std::size_t budget = 8 * starts.size();
    for (std::size_t i = 1; i < starts.size(); ++i) {
        OCode *start = starts[i];
        std::size_t j = i;
        for (; j > 0 && starts[j - 1]->seq > start->seq && budget > 0; --j, --budget)
            starts[j] = starts[j - 1];
        starts[j] = start;
        if (budget == 0) {
            std::stable_sort(starts.begin(), starts.end(),
                             [](const OCode *a, const OCode *b) { return a->seq < b->seq; });
            return;
        }
    }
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
    return (classOf(record) & CLASS_SKIP) != 0 ? 1 : 0;
}

int isTransferInst(const OCode *record)
{
    if (record == nullptr)
        return 0;
    if (isBranchPseudoInst(record))
        return 1;
    return (classOf(record) & (CLASS_SKIP | CLASS_CONDITIONAL_BRANCH | CLASS_JUMP)) != 0 ? 1 : 0;
}

int isConditionalInst(const OCode *record)
{
    if (record == nullptr)
        return 0;
    if (isConditionalBranchPseudoInst(record))
        return 1;
    return (classOf(record) & (CLASS_SKIP | CLASS_CONDITIONAL_BRANCH)) != 0 ? 1 : 0;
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
    return (classOf(record) & CLASS_RETURN) != 0 ? 1 : 0;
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
    BlockEdge *out = pushEdge(from->succ, to);
    BlockEdge *in = pushEdge(to->pred, from);
    out->twin = in;
    in->twin = out;
}

void unlinkBlockEdge(BlockEdge *&list, BlockEdge *edge)
{
    if (edge->prev != nullptr)
        edge->prev->next = edge->next;
    else
        list = edge->next;
    if (edge->next != nullptr)
        edge->next->prev = edge->prev;
    freeBlockEdge(edge);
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
        sortStarts(starts);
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
