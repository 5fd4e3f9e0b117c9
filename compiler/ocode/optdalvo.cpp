// The optimizer's driver: varlocate placements, binding, the iterations over
// each function and resolution.
#include "optdalvo.h"

#include <cstddef>

#include "cerror.h"
#include "driver.h"
#include "gensettings.h"
#include "olayer.h"
#include "optsettings.h"
#include "optvarlocate.h"
#include "poolarray.h"
#include "symtbl.h"
#include "tqassert.h"

namespace {

// A function that keeps changing stops after this many iterations.
constexpr int kMaxIterations = 10;

OptRegisters sRegisters;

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

// Everything an iteration over one function reads of the function's records:
// each record's identity, links and fields, and its instruction's fields.
// The passes keep no other state between iterations, so an iteration that
// leaves the image as it found it would leave it so again every time.
class FunctionImage {
public:
    // Takes the image of the function's records in place of the one held;
    // true when the two are equal. Records found equal are not copied again.
    bool retake(OCode *bfunct, OCode *efunct)
    {
        bool same = true;
        std::size_t n = 0;
        for (OCode *r = bfunct;; r = r->next) {
            TQ_ASSERT(r != NULL);
            if (n >= count_) {
                same = false;
                if (n == entries_.size())
                    entries_.push_back(Entry());
                store(entries_[n], r);
            } else if (!sameEntry(entries_[n], r)) {
                same = false;
                store(entries_[n], r);
            }
            ++n;
            if (r == efunct)
                break;
        }
        if (n != count_)
            same = false;
        count_ = n;
        return same;
    }

private:
    struct Entry {
        const OCode *record;
        OCode fields;
        bool hasInstruction;
        Instruction instruction;
    };

    static bool hasInstructionOf(const OCode *r) { return r->type == OC_INST && r->data.inst.ins != nullptr; }

    static void store(Entry &entry, const OCode *r)
    {
        entry.record = r;
        entry.fields = *r;
        entry.hasInstruction = hasInstructionOf(r);
        if (entry.hasInstruction)
            entry.instruction = *r->data.inst.ins;
    }

    static bool sameOperand(const Operand &a, const Operand &b)
    {
        return a.type == b.type && a.symbol == b.symbol && a.value == b.value && a.offset == b.offset &&
               a.relocType == b.relocType;
    }

    static bool sameData(const OCode &a, const OCode &b)
    {
        switch (a.type) {
        case OC_INST:
            return a.data.inst.ins == b.data.inst.ins;
        case OC_SECTION:
            return a.data.section.name == b.data.section.name && a.data.section.type == b.data.section.type &&
                   a.data.section.shared == b.data.section.shared &&
                   a.data.section.overlay == b.data.section.overlay &&
                   a.data.section.access == b.data.section.access &&
                   a.data.section.hasAddress == b.data.section.hasAddress &&
                   a.data.section.address == b.data.section.address;
        case OC_BRANCH:
        case OC_BZ:
        case OC_BNZ:
        case OC_BC:
        case OC_BNC:
        case OC_BOV:
        case OC_BNOV:
            if (a.data.branch.type != b.data.branch.type || a.data.branch.form != b.data.branch.form)
                return false;
            switch (a.data.branch.type) {
            case LITERAL_BRANCH:
                return a.data.branch.target.offset == b.data.branch.target.offset;
            case SYMBOL_BRANCH:
                return a.data.branch.target.symbol == b.data.branch.target.symbol;
            default:
                return a.data.branch.target.label == b.data.branch.target.label;
            }
        case OC_DECL:
            return a.data.decl.sym == b.data.decl.sym && a.data.decl.idata == b.data.decl.idata;
        case OC_LABEL:
            return a.data.label == b.data.label;
        case OC_BFUNCT:
        case OC_EFUNCT:
            return a.data.funct == b.data.funct;
        case OC_BFILE:
            return a.data.fileName == b.data.fileName;
        default:
            return true;
        }
    }

    // The entry is the image of the record as it is now.
    static bool sameEntry(const Entry &a, const OCode *r)
    {
        const OCode &x = a.fields;
        const OCode &y = *r;
        const bool hasInstruction = hasInstructionOf(r);
        if (a.record != r || x.type != y.type || x.seq != y.seq || x.asmLevel != y.asmLevel ||
            x.pos.line != y.pos.line || x.pos.file != y.pos.file || x.prev != y.prev || x.next != y.next ||
            !sameData(x, y) || a.hasInstruction != hasInstruction)
            return false;
        if (!hasInstruction)
            return true;
        const Instruction &ins = *r->data.inst.ins;
        if (a.instruction.opcode != ins.opcode)
            return false;
        for (int i = 0; i < kInstructionOperands; ++i) {
            if (!sameOperand(a.instruction.operand[i], ins.operand[i]))
                return false;
        }
        return true;
    }

    // Entries of the records in list order, the first `count_` of the image
    // held (pool blocks: a large function's image is never copied to grow).
    PoolArray<Entry> entries_;
    std::size_t count_ = 0;
};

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

// What one iteration over a function passes to the next: the graph its tail
// merging left after merging (null: none).
struct IterationCarry {
    BasicBlock *blocks = nullptr;
};

// One iteration over a function. `carry` passes what one iteration knows to
// the next over the same function (null: nothing is passed).
int runIteration(OCode *bfunct, OCode *efunct, IterationCarry *carry)
{
    if (hasInlineAsm(bfunct->data.funct)) {
        makePositionCurrent(bfunct->pos);
        cerror(3001, bfunct->data.funct->name);
        return 0;
    }
    // Tail merging that merged leaves the function renumbered and the graph
    // that a build would make of it (up to the order of each block's edges,
    // which no pass depends on); nothing changes the records after it. The
    // graph is carried over, and so is the knowledge that tail merging can
    // make no merge in these records: it ran until nothing was left to
    // merge.
    BasicBlock *carried = nullptr;
    if (carry != nullptr) {
        carried = carry->blocks;
        carry->blocks = nullptr;
    }
    const bool merged = carried != nullptr;
    // Whether a record changed in this iteration so far (a pass counts a
    // change only when it may have made one).
    bool touched = false;

    int changes = 0;
    if (isBranchOptimization()) {
        while (chainBranches(bfunct, efunct) != 0) {
            ++changes;
            touched = true;
        }
    }
    BasicBlock *blocks = nullptr;
    if (carried != nullptr && !touched) {
        blocks = carried;
        forgetMergeRuns(blocks);
    } else {
        if (carried != nullptr)
            freeBasicBlocks(carried);
        blocks = buildBasicBlocks(bfunct, efunct);
    }
    // Whether the records changed since the graph was built: when nothing
    // did, the graph that a build would make anew is this one.
    bool rewritten = false;
    for (BasicBlock *block = blocks; block != nullptr; block = block->next)
        rewritten |= peepholeBlock(block) != 0;
    if (isUnreachableCodeRemoval()) {
        while (removeUnreachableBlocks(blocks) != 0) {
            ++changes;
            rewritten = true;
        }
    }

    // Chaining again, whatever the branch switch says: removal and the
    // peepholes leave branches to branches and to the next word. When the
    // first chaining ran and nothing was rewritten since, its last call
    // found nothing to chain in these very records, and so would this one.
    if (!isBranchOptimization() || rewritten) {
        while (chainBranches(bfunct, efunct) != 0) {
            ++changes;
            rewritten = true;
        }
    }

    if (rewritten) {
        freeBasicBlocks(blocks);
        blocks = buildBasicBlocks(bfunct, efunct);
        touched = true;
    }
    if (getBankingOptLevel() > 0 || isWregTracking())
        touched |= trackBanks(blocks) != 0;
    if (isCodeStraightening()) {
        const int moves = straightenCode(blocks);
        changes += moves;
        touched |= moves != 0;
    }
    // The records are those the last merging left: it would merge nothing.
    if (isTailMerging() && !(merged && !touched)) {
        const int merges = mergeAllTails(&blocks, bfunct, efunct);
        changes += merges;
        if (merges != 0 && carry != nullptr) {
            carry->blocks = blocks;
            return changes;
        }
    }
    if (changes == 0)
        tailCallToGoto(blocks);
    freeBasicBlocks(blocks);
    return changes;
}

} // namespace

int optimizeFunction(OCode *bfunct, OCode *efunct)
{
    return runIteration(bfunct, efunct, nullptr);
}

OCode *optimizeOCode(OCode *head)
{
    applyVarlocate();
    bindLiteralBranches(head);
    if (isOptimizerEnabled()) {
        renumberOCode(head);
        OptFunction function;
        FunctionImage image;
        for (int found = optFirstFunction(&function, head); found == 0; found = optNextFunction(&function)) {
            IterationCarry carry;
            for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
                if (runIteration(function.bfunct, function.efunct, &carry) == 0)
                    break;
                renumberFunction(function.bfunct, function.efunct);
                // A pass may count a change that changed nothing (an
                // unreachable block holding no instruction is "removed" every
                // time). An iteration that left the function as it found it
                // would do so up to the limit: the rest are skipped, with the
                // same result.
                const bool unchanged = image.retake(function.bfunct, function.efunct);
                if (iteration > 0 && unchanged)
                    break;
            }
            freeBasicBlocks(carry.blocks);
        }
    }
    resolveBranches(head);
    return head;
}
