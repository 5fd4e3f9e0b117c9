// The basic-block graph of one function and the instruction classes the
// passes share.
//
// The builder marks the blocks' first records in a table by their seq (a
// function whose records are not in ascending seq is numbered again first),
// so a build takes time linear in the function. Edges know their other end
// (BlockEdge::twin), so tail merging can keep the graph up to date.
#include "optdalvo.h"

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
        if (ltopIsSkip(opcode))
            c |= CLASS_SKIP;
        if (ltopIsConditionalBranch(opcode))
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

// What the block builder asks of a record, in one look: the answers of
// isTransferInst, isConditionalInst, isUnconditionalBranchInst and
// isReturnInst.
enum : uint8_t {
    ROLE_TRANSFER = 0x1,
    ROLE_CONDITIONAL = 0x2,
    ROLE_UNCONDITIONAL = 0x4,
    ROLE_RETURN = 0x8,
};

constexpr std::array<uint8_t, 256> makeOpcodeRoles()
{
    std::array<uint8_t, 256> roles{};
    for (int op = 0; op < 256; ++op) {
        const uint8_t c = kOpcodeClasses[op];
        uint8_t role = 0;
        if ((c & (CLASS_SKIP | CLASS_CONDITIONAL_BRANCH | CLASS_JUMP)) != 0)
            role |= ROLE_TRANSFER;
        if ((c & (CLASS_SKIP | CLASS_CONDITIONAL_BRANCH)) != 0)
            role |= ROLE_CONDITIONAL;
        if (op == BRA || op == GOTO)
            role |= ROLE_UNCONDITIONAL;
        if ((c & CLASS_RETURN) != 0)
            role |= ROLE_RETURN;
        roles[op] = role;
    }
    return roles;
}

constexpr std::array<uint8_t, 256> kOpcodeRoles = makeOpcodeRoles();

uint8_t roleOf(const OCode *record)
{
    if (record->type == OC_INST)
        return kOpcodeRoles[record->data.inst.ins->opcode];
    if (record->type == OC_BRANCH)
        return ROLE_TRANSFER | ROLE_UNCONDITIONAL;
    if (isConditionalBranchPseudoInst(record))
        return ROLE_TRANSFER | ROLE_CONDITIONAL;
    return 0;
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

// The edges of each block, from its last record: to the target of a
// transfer, to the next block unless the block ends with an unconditional
// branch or a return, and to the last block from a return.
template <class TargetBlock>
void addEdges(BasicBlock *blocks, BasicBlock *last, TargetBlock targetBlockOf)
{
    for (BasicBlock *block = blocks; block != nullptr; block = block->next) {
        OCode *e = block->eblock;
        const uint8_t role = roleOf(e);
        if ((role & ROLE_UNCONDITIONAL) != 0) {
            addBlockEdge(block, targetBlockOf(e));
        } else if ((role & ROLE_CONDITIONAL) != 0) {
            addBlockEdge(block, targetBlockOf(e));
            if (block->next != nullptr)
                addBlockEdge(block, block->next);
        } else if ((role & ROLE_RETURN) != 0) {
            addBlockEdge(block, last);
        } else if (block->next != nullptr) {
            addBlockEdge(block, block->next);
        }
    }
    blocks->keep = 1;
    last->keep = 1;
}

// The graph of a function whose records are numbered in ascending seq (as
// the passes leave them: numbered, then some removed), in time linear in
// its records: the starts of the blocks are marked in a table by seq, so
// that they need no sort and a target's block is found at once. Null, with
// nothing made, when the numbering does not hold.
BasicBlock *buildNumbered(OCode *bfunct, OCode *efunct, bool justNumbered)
{
    // Kept from one graph to the next, so that their room is not allocated
    // again for each: per place (seq - base), whether a block starts there,
    // and that block (written before it is read: no need to clear it).
    static std::vector<uint8_t> startsAt;
    static std::vector<BasicBlock *> blockAt;
    // A function whose numbers span more than this is numbered again
    // first, so that the tables never hold far more places than records.
    constexpr int64_t kMaxSpan = int64_t(1) << 22;
    const int64_t base = bfunct->seq;
    const int64_t span = static_cast<int64_t>(efunct->seq) - base + 1;
    if (span <= 0 || (span > kMaxSpan && !justNumbered))
        return nullptr;
    const std::size_t n = static_cast<std::size_t>(span);
    startsAt.assign(n, 0);
    if (blockAt.size() < n)
        blockAt.resize(n);
    // The places of the records rise along the list (so each record has a
    // place of its own), and every target lies among them.
    auto placeOf = [base, n](const OCode *r) {
        const int64_t i = static_cast<int64_t>(r->seq) - base;
        return i >= 0 && i < static_cast<int64_t>(n) ? static_cast<std::size_t>(i) : n;
    };
    startsAt[0] = 1;
    int64_t previous = base - 1;
    for (OCode *r = bfunct; r != efunct; r = r->next) {
        TQ_ASSERT(r != NULL);
        if (r->seq <= previous || r->next == nullptr || r->next->seq <= r->seq || r->next->seq > efunct->seq)
            return nullptr;
        previous = r->seq;
        const uint8_t role = roleOf(r);
        if ((role & ROLE_TRANSFER) != 0) {
            const OCode *target = sGetBranchTarget(r);
            TQ_ASSERT(target != NULL);
            const std::size_t at = placeOf(target);
            if (at == n)
                return nullptr;
            startsAt[at] = 1;
            startsAt[placeOf(r->next)] = 1;
        } else if ((role & ROLE_RETURN) != 0) {
            startsAt[placeOf(r->next)] = 1;
        }
    }

    // The blocks in order, each up to the record before the next one's
    // first; a record of inline assembly other than its last keeps it.
    BasicBlock *blocks = nullptr;
    BasicBlock *last = nullptr;
    for (OCode *r = bfunct;; r = r->next) {
        const std::size_t at = static_cast<std::size_t>(r->seq - base);
        if (startsAt[at] != 0) {
            BasicBlock *block = allocBasicBlock();
            block->bblock = r;
            block->prev = last;
            (last != nullptr ? last->next : blocks) = block;
            last = block;
            blockAt[at] = block;
        }
        last->eblock = r;
        if (r == efunct)
            break;
        if (r->asmLevel != 0 && startsAt[static_cast<std::size_t>(r->next->seq - base)] == 0)
            last->keep = 1;
    }
    // A target whose place no block starts at (it lies outside the function
    // or has a number of another record) is a broken invariant.
    addEdges(blocks, last, [base](OCode *e) {
        const OCode *oc = sGetBranchTarget(e);
        TQ_ASSERT(oc != NULL);
        const int64_t at = static_cast<int64_t>(oc->seq) - base;
        BasicBlock *b = at >= 0 && at < static_cast<int64_t>(startsAt.size()) && startsAt[static_cast<std::size_t>(at)] != 0
                            ? blockAt[static_cast<std::size_t>(at)]
                            : nullptr;
        TQ_ASSERT(b != NULL && b->bblock == oc);
        return b;
    });
    return blocks;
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
    try {
        if (BasicBlock *blocks = buildNumbered(bfunct, efunct, false))
            return blocks;
        // A record inserted since the last numbering (it carries 0), or
        // records moved: the function is numbered again, which only its own
        // passes compare, and the blocks follow its records' order.
        renumberFunction(bfunct, efunct);
        BasicBlock *blocks = buildNumbered(bfunct, efunct, true);
        TQ_ASSERT(blocks != NULL);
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
