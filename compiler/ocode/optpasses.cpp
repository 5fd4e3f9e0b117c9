// The local passes of an optimizer iteration: branch chaining, the move
// peepholes of a block, unreachable-code removal and the call-then-return
// rewrite.
#include "optdalvo.h"

#include <cstdint>
#include <new>
#include <vector>

#include "instdalvo.h"
#include "lifepool.h"
#include "ltinstop.h"
#include "olayer.h"
#include "reloct.h"
#include "symtbl.h"
#include "tqassert.h"
#include "type.h"

namespace {

// sGetRealInstruction for branch chaining, which asks it of the targets of
// every branch in every sweep: a target is often one of a long run of labels
// (the ends of nested statements meet at one place), and walking the run
// for each branch would take time growing with the square of the run. A
// walk longer than a few records keeps the answer of each record it passed,
// in tables by the records' places (their seq, ascending in a function as
// the passes leave it); chaining removes nothing but real instructions (a
// branch, a skip), and for each one removed the finder keeps the place of
// the record that followed it, where a walk that met it goes on.
class RealInstructionFinder {
public:
    // Gathers the function's branch pseudo-instructions outside inline
    // assembly in list order; false when its records are not in ascending
    // seq.
    bool prepare(OCode *bfunct, OCode *efunct, std::vector<OCode *> &branches)
    {
        bfunct_ = bfunct;
        efunct_ = efunct;
        tables_ = false;
        int64_t previous = static_cast<int64_t>(bfunct->seq) - 1;
        for (OCode *r = bfunct;; r = r->next) {
            TQ_ASSERT(r != NULL);
            if (r->seq <= previous || r->seq > efunct->seq)
                return false;
            previous = r->seq;
            if (r == efunct)
                return true;
            if (r->asmLevel == 0 && isBranchPseudoInst(r))
                branches.push_back(r);
        }
    }

    OCode *find(OCode *record)
    {
        // Most targets have an instruction a few records on: no tables.
        OCode *r = record;
        for (int steps = 0; steps < kShortWalk && r != nullptr; ++steps, r = r->next) {
            if (isRealInstruction(r) || r->type == OC_EFUNCT)
                return r;
        }
        if (!tables_)
            makeTables();
        const int64_t at = placeOf(record);
        if (at < 0)
            return sGetRealInstruction(record);  // outside the function
        sPath.clear();
        int32_t i = static_cast<int32_t>(at);
        for (;;) {
            r = sRecords[static_cast<std::size_t>(i)];
            if (r == nullptr) {
                i = sFound[static_cast<std::size_t>(i)];  // removed: where it went on
                continue;
            }
            if (isRealInstruction(r) || r->type == OC_EFUNCT)
                break;
            sPath.push_back(i);
            const int32_t known = sFound[static_cast<std::size_t>(i)];
            i = known != kUnknown ? known : static_cast<int32_t>(place(r->next));
        }
        for (int32_t passed : sPath)
            sFound[static_cast<std::size_t>(passed)] = i;
        return sRecords[static_cast<std::size_t>(i)];
    }
    // Unlinks and frees a real instruction (removeRecord) and remembers
    // where walks that met it go on.
    void remove(OCode *record)
    {
        if (record->asmLevel != 0)
            return;
        if (tables_) {
            const std::size_t at = place(record);
            sFound[at] = static_cast<int32_t>(place(record->next));
            sRecords[at] = nullptr;
        }
        removeRecord(record);
    }

private:
    static constexpr int32_t kUnknown = -1;
    static constexpr int kShortWalk = 8;

    // The tables, made at the first long walk: the records by place, and per
    // place the place of the answer of a walk from it, or of the record that
    // followed it when it was removed.
    void makeTables()
    {
        base_ = bfunct_->seq;
        count_ = static_cast<std::size_t>(static_cast<int64_t>(efunct_->seq) - base_ + 1);
        sRecords.assign(count_, nullptr);
        sFound.assign(count_, kUnknown);
        for (OCode *r = bfunct_;; r = r->next) {
            sRecords[place(r)] = r;
            if (r == efunct_)
                break;
        }
        tables_ = true;
    }

    std::size_t place(const OCode *r) const { return static_cast<std::size_t>(r->seq - base_); }
    int64_t placeOf(const OCode *r) const
    {
        const int64_t at = static_cast<int64_t>(r->seq) - base_;
        return at >= 0 && at < static_cast<int64_t>(count_) && sRecords[static_cast<std::size_t>(at)] == r ? at : -1;
    }

    OCode *bfunct_ = nullptr;
    OCode *efunct_ = nullptr;
    bool tables_ = false;
    int64_t base_ = 0;
    std::size_t count_ = 0;

    // Kept from one call to the next, so that their room is not allocated
    // again for each.
    static std::vector<OCode *> sRecords;
    static std::vector<int32_t> sFound;
    static std::vector<int32_t> sPath;
};

std::vector<OCode *> RealInstructionFinder::sRecords;
std::vector<int32_t> RealInstructionFinder::sFound;
std::vector<int32_t> RealInstructionFinder::sPath;

// t(x): the first real instruction where control goes when x is taken.
OCode *takenInstruction(OCode *record, RealInstructionFinder &finder)
{
    return finder.find(sGetBranchTarget(record));
}

bool isInst(const OCode *record, uint8_t opcode)
{
    return record != nullptr && record->type == OC_INST && record->data.inst.ins->opcode == opcode;
}

const Operand &operand(const OCode *record, int index)
{
    return record->data.inst.ins->operand[index];
}

// The operand names the register (a symbol, offset 0); a register not known
// yet matches nothing.
bool isRegister(const Operand &op, const SymtblEntry *reg)
{
    return reg != nullptr && op.type == SYMBOL_OP && op.symbol == reg && op.offset == 0;
}

bool isNearSymbol(const Operand &op)
{
    if (op.type != SYMBOL_OP || op.symbol == nullptr)
        return false;
    const Type *type = op.symbol->data.var.type;
    return type != nullptr && type->range == NEAR_RANGE;
}

// A volatile object, or an array of volatile elements: every access to it
// counts.
bool isVolatileSymbol(const SymtblEntry *sym)
{
    for (const Type *type = sym->data.var.type; type != nullptr; type = type->next) {
        if ((type->qualifiers & Q_VOLATILE) != 0)
            return true;
        if (type->type != ARRAY_TYPE)
            break;
    }
    return false;
}

// Skips that write their register: removing one loses the write.
bool isWritingSkip(const OCode *record)
{
    return isInst(record, DECFSZ) || isInst(record, DCFSNZ) || isInst(record, INCFSZ) || isInst(record, INFSNZ);
}

// Skips that read a volatile object (a register, POSTINC0 ...): removing one
// loses the read, which C asks for (and a step of an FSR).
bool isVolatileSkip(const OCode *record)
{
    const Operand &op = record->data.inst.ins->operand[0];
    return op.type == SYMBOL_OP && op.symbol != nullptr && op.symbol->type == VARIABLE && isVolatileSymbol(op.symbol);
}

// Rule 2 of branch chaining: p, an unconditional branch to the next word,
// and the skip before it go. 1 when they went, 0 when the rule does not
// apply, -1 when p branches one word back and must be left alone.
int removeBranchToNextWord(OCode *p, RealInstructionFinder &finder)
{
    if (p->type != OC_BRANCH || branchDistanceWithin(p, 2) != 1)
        return 0;
    if (sGetBranchTarget(p)->seq <= p->seq)
        return -1;
    OCode *s = sGetPrevRealInstruction(p);
    if (s != nullptr && isSkipInst(s)) {
        // A skip that writes its register, or reads a volatile one, keeps
        // its effect; one of inline assembly stays as written; and a skip
        // that is itself skipped by the one before it must stay, or that one
        // would skip the next instruction instead.
        if (isWritingSkip(s) || isVolatileSkip(s) || s->asmLevel != 0 || isSkipInst(sGetPrevRealInstruction(s)))
            return 0;
    } else {
        s = nullptr;
    }
    finder.remove(p);
    if (s != nullptr)
        finder.remove(s);
    return 1;
}

// Applies the first chaining rule that fits p; 1 when p changed. *removed
// tells that p went (with the skip before it, never a branch).
int chainRecord(OCode *p, bool *removed, RealInstructionFinder &finder)
{
    // Records of inline assembly stay as written.
    if (p->asmLevel != 0 || !isBranchPseudoInst(p))
        return 0;
    // Where p goes stays the same unless rule 2 removes p.
    OCode *q = takenInstruction(p, finder);
    if (isConditionalBranchPseudoInst(p)) {
        if (q != nullptr && q->type == p->type && q != p && takenInstruction(q, finder) != q) {
            p->data.branch = q->data.branch;
            return 1;
        }
    }
    const int went = removeBranchToNextWord(p, finder);
    if (went != 0) {
        *removed = went > 0;
        return went > 0 ? 1 : 0;
    }
    if (q != nullptr && q->type == OC_BRANCH && q != p && takenInstruction(q, finder) != q) {
        p->data.branch = q->data.branch;
        return 1;
    }
    return 0;
}

// Replaces the instruction of a record.
void replaceInstruction(OCode *record, Instruction *ins)
{
    freeInstruction(record->data.inst.ins);
    record->data.inst.ins = ins;
}

// Peephole rules 1 to 3 at a MOVFF s whose WORD2 w lies in the block. The
// record the walk looks at next, or null when it steps on from s as usual;
// *rewrote tells that a rule applied.
OCode *rewriteMovff(BasicBlock *block, OCode *s, OCode *w, bool *rewrote)
{
    const OptRegisters &regs = getOptRegisters();
    const Operand &src = operand(s, 0);
    const Operand &dst = operand(w, 0);
    const bool plain = s->asmLevel == 0 && w->asmLevel == 0;
    Instruction *shorter = nullptr;
    if (plain && isNearSymbol(src) && isRegister(dst, regs.wreg))
        shorter = instFileOp(MOVF, src.symbol, src.offset, 0, 0);
    else if (plain && isRegister(src, regs.wreg) && isNearSymbol(dst))
        shorter = instMovwf(dst.symbol, dst.offset, 0);
    if (shorter != nullptr) {
        *rewrote = true;
        replaceInstruction(s, shorter);
        if (w == block->eblock)
            block->eblock = s;
        removeRecord(w);
        return nullptr;
    }

    // A copy onto itself does nothing, unless the object is volatile.
    const bool selfCopy = src.type == SYMBOL_OP && dst.type == SYMBOL_OP && src.symbol == dst.symbol &&
                          src.offset == dst.offset && !isVolatileSymbol(src.symbol);
    const bool wasFirst = s == block->bblock;
    const bool wasLast = w == block->eblock;
    if (!plain || !selfCopy || (wasFirst && wasLast))
        return nullptr;
    OCode *before = s->prev;
    OCode *after = w->next;
    *rewrote = true;
    removeRecord(s);
    removeRecord(w);
    if (wasFirst)
        block->bblock = after;
    if (wasLast) {
        // One more look at the record before the pair, now the last.
        block->eblock = before;
        return before;
    }
    return after;
}

// Peephole rule 4 at s: MOVWF POSTDEC1 then MOVF PREINC1,W (a push and a
// pop of W) is MOVWF INDF1, unless a branch after the pair tests the Z, N or
// OV flags that the MOVF sets and MOVWF does not. 1 when it applied.
int rewritePushPop(BasicBlock *block, OCode *s)
{
    const OptRegisters &regs = getOptRegisters();
    if (s == block->eblock || s->asmLevel != 0 || !isInst(s, MOVWF) || !isRegister(operand(s, 0), regs.postdec1) ||
        regs.indf1 == nullptr)
        return 0;
    OCode *pop = s->next;
    if (!isInst(pop, MOVF) || pop->asmLevel != 0 || !isRegister(operand(pop, 0), regs.preinc1) ||
        operand(pop, 1).type != LITERAL_OP || operand(pop, 1).value != 0)
        return 0;
    const OCode *after = sGetRealInstruction(pop->next);
    if (after != nullptr && (after->type == OC_BNOV || after->type == OC_BZ || after->type == OC_BNZ))
        return 0;
    if (pop == block->eblock)
        block->eblock = s;
    removeRecord(pop);
    s->data.inst.ins->operand[0].symbol = regs.indf1;
    return 1;
}

} // namespace

namespace {

// A change since the watch was cleared may have given chaining work.
bool sChainingMayFindWork = false;

// The branch pseudo-instruction reaches its target before any program word:
// the target follows it with nothing but records of no words between (the
// rule of a branch to the next word). Walks forward only, without the
// records' numbers (a merge inserts labels before renumbering).
bool reachesTargetAtNextWord(const OCode *branch)
{
    const OCode *target = sGetBranchTarget(const_cast<OCode *>(branch));
    for (const OCode *r = branch->next; r != nullptr; r = r->next) {
        if (r == target)
            return true;
        if (isRealInstruction(r) || r->type == OC_EFUNCT)
            return false;
    }
    return false;
}

} // namespace

void clearChainingWatch()
{
    sChainingMayFindWork = false;
}

bool chainingMayFindWork()
{
    return sChainingMayFindWork;
}

void noteRemovedBefore(const OCode *next)
{
    if (sChainingMayFindWork)
        return;
    // A branch whose target's first instruction was the removed one now
    // finds the one after the place: no rule applies to it unless that is a
    // branch, and only a branch whose target lies in the run of records
    // without words before the place can have had it so (a label there).
    const OCode *q = sGetRealInstruction(const_cast<OCode *>(next));
    bool labelBefore = false;
    const OCode *before = next->prev;
    while (before != nullptr && before->type != OC_BFUNCT && !isRealInstruction(before)) {
        labelBefore = labelBefore || before->type == OC_LABEL;
        before = before->prev;
    }
    if (labelBefore && q != nullptr && isBranchPseudoInst(q)) {
        sChainingMayFindWork = true;
        return;
    }
    // The instruction before the place may now branch to the next word.
    if (before != nullptr && before->type == OC_BRANCH && reachesTargetAtNextWord(before))
        sChainingMayFindWork = true;
}

void noteRetargeted(const OCode *branch)
{
    if (sChainingMayFindWork)
        return;
    const OCode *q = sGetRealInstruction(sGetBranchTarget(const_cast<OCode *>(branch)));
    if ((q != nullptr && isBranchPseudoInst(q)) || (branch->type == OC_BRANCH && reachesTargetAtNextWord(branch)))
        sChainingMayFindWork = true;
}

int chainBranches(OCode *bfunct, OCode *efunct)
{
    // Only the branch pseudo-instructions outside inline assembly take part,
    // and chaining neither adds records nor moves them: the sweeps go over
    // those branches, gathered once in list order, instead of every record;
    // a branch that went is dropped from the list. Kept from one call to the
    // next, so that its room is not allocated again for each.
    static std::vector<OCode *> branches;
    int changed = 0;
    try {
        // Branch chaining compares places by seq: a function whose records
        // are not in ascending seq (one inserted since the last numbering)
        // is numbered again first.
        RealInstructionFinder finder;
        branches.clear();
        if (!finder.prepare(bfunct, efunct, branches)) {
            renumberFunction(bfunct, efunct);
            branches.clear();
            const bool prepared = finder.prepare(bfunct, efunct, branches);
            TQ_ASSERT(prepared);
        }
        for (;;) {
            int sweep = 0;
            std::size_t kept = 0;
            for (OCode *p : branches) {
                bool removed = false;
                sweep |= chainRecord(p, &removed, finder);
                if (!removed)
                    branches[kept++] = p;
            }
            branches.resize(kept);
            if (sweep == 0)
                return changed;
            changed = 1;
        }
    } catch (const std::bad_alloc &) {
        raiseOutOfMemory();
    }
}

int peepholeBlock(BasicBlock *block)
{
    int rewrites = 0;
    OCode *s = block->bblock;
    for (;;) {
        OCode *lookAt = nullptr;
        if (isInst(s, MOVFF) && s != block->eblock && isInst(s->next, WORD2)) {
            bool rewrote = false;
            lookAt = rewriteMovff(block, s, s->next, &rewrote);
            rewrites += rewrote ? 1 : 0;
        } else if (rewritePushPop(block, s) != 0) {
            ++rewrites;
            continue;  // s again
        }
        if (lookAt != nullptr) {
            s = lookAt;
        } else {
            if (s == block->eblock)
                return rewrites;
            s = s->next;
        }
    }
}

int removeBlock(BasicBlock *block)
{
    int removed = 0;
    for (OCode *oc = block->bblock;;) {
        OCode *next = oc->next;
        const bool last = oc == block->eblock;
        if (isRealInstruction(oc) && oc->asmLevel == 0) {
            removeRecord(oc);
            ++removed;
        }
        if (last)
            break;
        oc = next;
    }
    if (block->prev != nullptr)
        block->prev->next = block->next;
    if (block->next != nullptr)
        block->next->prev = block->prev;

    // Out of the other end's list of every edge.
    auto drop = [block](BlockEdge *&list, bool mustExist) {
        BlockEdge *edge = list;
        while (edge != nullptr && edge->node != block)
            edge = edge->next;
        if (mustExist) {
            BlockEdge *pred = edge;
            TQ_ASSERT(pred != NULL);
        }
        if (edge != nullptr)
            unlinkBlockEdge(list, edge);
    };
    while (block->succ != nullptr) {
        BlockEdge *edge = block->succ;
        block->succ = edge->next;
        if (edge->node != block)
            drop(edge->node->pred, true);
        freeBlockEdge(edge);
    }
    while (block->pred != nullptr) {
        BlockEdge *edge = block->pred;
        block->pred = edge->next;
        if (edge->node != block)
            drop(edge->node->succ, false);
        freeBlockEdge(edge);
    }
    freeBasicBlockRecord(block);
    return removed;
}

int removeUnreachableBlocks(BasicBlock *blocks, int *recordsRemoved)
{
    int removed = 0;
    for (BasicBlock *block = blocks; block != nullptr;) {
        BasicBlock *next = block->next;
        if (block->pred == nullptr && block->keep == 0) {
            const int records = removeBlock(block);
            if (recordsRemoved != nullptr)
                *recordsRemoved += records;
            removed = 1;
        }
        block = next;
    }
    return removed;
}

int unreachableRoundsWithoutRecords(BasicBlock *blocks)
{
    const BasicBlock *unreached = blocks;
    while (unreached != nullptr && (unreached->pred != nullptr || unreached->keep != 0))
        unreached = unreached->next;
    if (unreached == nullptr)
        return 0;
    for (BasicBlock *block = blocks; block != nullptr; block = block->next) {
        int32_t edges = 0;
        for (const BlockEdge *e = block->pred; e != nullptr; e = e->next)
            ++edges;
        block->reachingEdges = edges;
    }
    // As removeUnreachableBlocks goes: in the order of the blocks, each
    // removal taking its edges out of the lists of the blocks it reaches,
    // so that a later block may go in the same call, an earlier one in the
    // next.
    int rounds = 0;
    for (;;) {
        bool removed = false;
        for (BasicBlock *block = blocks; block != nullptr; block = block->next) {
            if (block->reachingEdges != 0 || block->keep != 0)
                continue;
            for (const OCode *oc = block->bblock;; oc = oc->next) {
                if (isRealInstruction(oc) && oc->asmLevel == 0)
                    return -1;
                if (oc == block->eblock)
                    break;
            }
            block->reachingEdges = -1;
            removed = true;
            for (const BlockEdge *e = block->succ; e != nullptr; e = e->next) {
                if (e->node != block) {
                    TQ_ASSERT(e->node->reachingEdges > 0);
                    --e->node->reachingEdges;
                }
            }
        }
        if (!removed)
            return rounds;
        ++rounds;
    }
}

int tailCallToGoto(BasicBlock *block)
{
    int rewrites = 0;
    for (OCode *oc = block->bblock;; oc = oc->next) {
        TQ_ASSERT(oc);
        // The CALL, its WORD2 and the RETURN must lie in this block: were
        // the WORD2 a block's start (a skip before the CALL makes it one),
        // a skipped GOTO would run on past the removed RETURN. Records of
        // inline assembly stay as written.
        if (isInst(oc, CALL) && oc != block->eblock && oc->next != block->eblock && isInst(oc->next->next, RETURN) &&
            oc->asmLevel == 0 && oc->next->next->asmLevel == 0) {
            Instruction *ins = oc->data.inst.ins;
            ins->opcode = GOTO;
            if (ins->operand[0].type == SYMBOL_OP) {
                ins->operand[0].relocType = RELOCT_GOTO;
                ins->operand[1] = Operand();
                ins->operand[1].type = EMPTY_OP;
                TQ_ASSERT(oc->next->data.inst.ins->opcode == WORD2);
                oc->next->data.inst.ins->operand[0].relocType = RELOCT_CALL2;
            }
            OCode *ret = oc->next->next;
            if (ret == block->eblock)
                block->eblock = oc->next;
            removeRecord(ret);
            ++rewrites;
        }
        if (oc == block->eblock)
            break;
    }
    return rewrites;
}
