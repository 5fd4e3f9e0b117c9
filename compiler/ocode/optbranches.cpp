// Branch binding and resolution, and the navigation helpers over branches.
//
// A Dalvo BRA at byte address A with operand n continues at A + 2 + 2n and
// takes n from -1024 to 1023; the conditional branches take -128 to 127;
// GOTO reaches everything in two words. branchDistance counts program words
// along the records' links; resolution keeps the words of the unit's records
// in a tree of sums by their place, numbered once before it decides, and
// since each form expands into as many records as it has words, the sums
// stay true while the branches are expanded.
//
// So time stays near linear for functions of thousands of branches: an
// undecided branch is measured again only when the words the records lost
// since its last measure could bring it within a BRA's reach.
// optbranches_test.cpp compares resolution with walking in every pass.
#include "optdalvo.h"

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "cerror.h"
#include "instdalvo.h"
#include "lifepool.h"
#include "ltinstop.h"
#include "olayer.h"
#include "symtbl.h"
#include "tqassert.h"

namespace {

// Distances from this one on are too long for any relative form.
constexpr uint32_t kBraLimit = 1020;
constexpr uint32_t kBccLimit = 120;

// Program words of a record for distance counting: an instruction (each
// WORD2 its own record) 1, a pseudo-instruction the words of its form (the
// most it can become while undecided), anything else 0.
uint32_t wordSize(const OCode *record)
{
    if (record->type == OC_INST)
        return 1;
    if (!isBranchPseudoInst(record))
        return 0;
    switch (record->data.branch.form) {
    case BRANCH_UNDECIDED:
        return record->type == OC_BRANCH ? 2 : 3;
    case BRANCH_BRA:
    case BRANCH_BCC:
        return 1;
    case BRANCH_BCC_BRA:
    case BRANCH_GOTO:
        return 2;
    default:
        TQ_ASSERT(record->data.branch.form == BRANCH_BCC_GOTO);
        return 3;
    }
}

// The label record a bound branch targets.
OCode *boundTarget(const OCode *branch)
{
    OCode *target = branch->data.branch.type == SYMBOL_BRANCH ? branch->data.branch.target.symbol->ocLabel
                                                               : branch->data.branch.target.label;
    TQ_ASSERT(target != NULL);
    return target;
}

// branchDistance, but the walk stops once the distance reaches `limit`
// (which it then returns or passes): no relative form is decided by more.
uint32_t measure(OCode *branch, uint32_t limit)
{
    TQ_ASSERT(isBranchPseudoInst(branch));
    if (branch->data.branch.type == LITERAL_BRANCH)
        cerror(100, "literal branch detected in branch resolution");
    const OCode *target = boundTarget(branch);
    uint32_t words = 0;
    if (target->seq < branch->seq) {
        for (const OCode *r = branch->prev;; r = r->prev) {
            TQ_ASSERT(r != NULL);
            words += wordSize(r);
            if (r == target || words >= limit)
                break;
        }
    } else if (target->seq > branch->seq) {
        words = 1;
        for (const OCode *r = branch; r != target && words < limit;) {
            TQ_ASSERT(r->next != NULL);
            r = r->next;
            words += wordSize(r);
        }
    }
    return words;
}

// The word sizes of the unit's records by their place in the list (their seq
// after resolution's numbering), summed in a Fenwick tree: a distance is two
// prefix sums, and a decided form changes one size, each in time logarithmic
// in the records, where walking from a branch to its target takes time
// proportional to the records between them.
class WordSums {
public:
    explicit WordSums(std::size_t records) : tree_(records + 1, 0) {}

    // The sums of the records from head on, numbered by their seq.
    void fill(const OCode *head)
    {
        for (const OCode *r = head; r != nullptr; r = r->next)
            tree_[static_cast<std::size_t>(r->seq) + 1] = wordSize(r);
        for (std::size_t i = 1; i < tree_.size(); ++i) {
            const std::size_t up = i + (i & (~i + 1));
            if (up < tree_.size())
                tree_[up] += tree_[i];
        }
    }

    void add(int32_t seq, int64_t delta)
    {
        if (delta < 0)
            shrunk_ += -delta;
        for (std::size_t i = static_cast<std::size_t>(seq) + 1; i < tree_.size(); i += i & (~i + 1))
            tree_[i] += delta;
    }
    // The words of the records numbered first to last, both included: the
    // walks up from both ends stop where they meet, so that a short
    // distance takes a few steps however long the unit.
    int64_t sum(int32_t first, int32_t last) const
    {
        std::size_t from = static_cast<std::size_t>(first);
        std::size_t to = static_cast<std::size_t>(last) + 1;
        int64_t total = 0;
        while (to != from) {
            if (to > from) {
                total += tree_[to];
                to -= to & (~to + 1);
            } else {
                total -= tree_[from];
                from -= from & (~from + 1);
            }
        }
        return total;
    }

    // branchDistance from the sums: backward, the words from the target to
    // the record before the branch; forward, 1 and the words after the
    // branch up to the target.
    uint32_t distance(OCode *branch) const
    {
        TQ_ASSERT(isBranchPseudoInst(branch));
        if (branch->data.branch.type == LITERAL_BRANCH)
            cerror(100, "literal branch detected in branch resolution");
        const OCode *target = boundTarget(branch);
        if (target->seq < branch->seq)
            return static_cast<uint32_t>(sum(target->seq, branch->seq - 1));
        if (target->seq > branch->seq)
            return static_cast<uint32_t>(1 + sum(branch->seq + 1, target->seq));
        return 0;
    }

    // The words the records lost since the sums were filled: no distance
    // shrank by more since then.
    int64_t shrunk() const { return shrunk_; }

private:
    std::vector<int64_t> tree_;
    int64_t shrunk_ = 0;
};

// What a deciding pass measured of an undecided branch: its distance, and
// the words the records had lost by then.
struct Measured {
    int64_t distance = 0;
    int64_t shrunk = 0;
};

// Sets a branch's form and its words in the sums.
void setForm(OCode *branch, uint8_t form, WordSums &sums)
{
    const uint32_t before = wordSize(branch);
    branch->data.branch.form = form;
    sums.add(branch->seq, static_cast<int64_t>(wordSize(branch)) - static_cast<int64_t>(before));
}

// One pass over the undecided branches (the unit's branches in list order);
// 1 when it decided one. A branch stays undecided while its distance is
// kBraLimit or more: one that measured far enough beyond it that the words
// lost since cannot bring it below is not measured again (`measured` holds
// the last measure of each).
int decideBranches(const std::vector<OCode *> &branches, std::vector<Measured> &measured, WordSums &sums)
{
    int decided = 0;
    for (std::size_t i = 0; i < branches.size(); ++i) {
        OCode *r = branches[i];
        if (r->data.branch.form != BRANCH_UNDECIDED)
            continue;
        Measured &last = measured[i];
        if (last.distance - (sums.shrunk() - last.shrunk) >= kBraLimit)
            continue;
        const uint32_t d = sums.distance(r);
        last.distance = d;
        last.shrunk = sums.shrunk();
        uint8_t form = BRANCH_UNDECIDED;
        if (r->type == OC_BRANCH) {
            if (d < kBraLimit)
                form = BRANCH_BRA;
        } else if (d < kBccLimit) {
            form = BRANCH_BCC;
        } else if (d < kBraLimit) {
            form = BRANCH_BCC_BRA;
        }
        if (form != BRANCH_UNDECIDED) {
            setForm(r, form, sums);
            decided = 1;
        }
    }
    return decided;
}

using BranchConstructor = Instruction *(*)(int32_t);

// The conditional branch that takes the branch when the kind's condition
// holds, or when it does not.
BranchConstructor conditional(uint8_t kind, bool inverted)
{
    switch (kind) {
    case OC_BZ:
        return inverted ? instBnz : instBz;
    case OC_BNZ:
        return inverted ? instBz : instBnz;
    case OC_BC:
        return inverted ? instBnc : instBc;
    case OC_BNC:
        return inverted ? instBc : instBnc;
    case OC_BOV:
        return inverted ? instBnov : instBov;
    default:
        TQ_ASSERT(kind == OC_BNOV);
        return inverted ? instBov : instBnov;
    }
}

// The label symbol a GOTO names: the branch's own, or that of its label
// record, which gets a temporary label symbol when it has none.
SymtblEntry *gotoSymbol(const OCode *branch)
{
    if (branch->data.branch.type == SYMBOL_BRANCH)
        return branch->data.branch.target.symbol;
    OCode *label = boundTarget(branch);
    TQ_ASSERT(label->type == OC_LABEL);
    if (label->data.label == nullptr)
        label->data.label = newTemporaryLabel(label);
    return label->data.label;
}

// Rewrites one decided pseudo-instruction into its instructions in place.
// Each form becomes as many instruction records as it has words, so the
// sums stay true while the branches are expanded.
void expandBranch(OCode *branch, const WordSums &sums)
{
    const uint8_t kind = branch->type;
    const uint8_t form = branch->data.branch.form;
    TQ_ASSERT(form >= BRANCH_BRA && form <= BRANCH_BCC_GOTO);
    TQ_ASSERT((kind == OC_BRANCH) == (form == BRANCH_BRA || form == BRANCH_GOTO));
    int32_t d = 0;
    bool forward = true;
    SymtblEntry *label = nullptr;
    if (form == BRANCH_GOTO || form == BRANCH_BCC_GOTO) {
        label = gotoSymbol(branch);
    } else {
        d = static_cast<int32_t>(sums.distance(branch));
        forward = boundTarget(branch)->seq > branch->seq;
    }
    Instruction *first = nullptr;
    switch (form) {
    case BRANCH_BRA:
        first = instBra(forward ? d - 1 : -d - 1);
        break;
    case BRANCH_BCC:
        first = conditional(kind, false)(forward ? d - 1 : -d - 1);
        break;
    case BRANCH_BCC_BRA:
        first = conditional(kind, true)(1);
        ocInsertInstAfter(instBra(forward ? d - 1 : -d - 2), branch);
        break;
    case BRANCH_GOTO:
        first = instGoto(label, 0);
        ocInsertInstAfter(instGotoWord2(label, 0), branch);
        break;
    default:
        first = conditional(kind, true)(2);
        ocInsertInstAfter(instGotoWord2(label, 0), ocInsertInstAfter(instGoto(label, 0), branch));
        break;
    }
    branch->type = OC_INST;
    branch->data.inst.ins = first;
}

// Instructions that transfer control without being skips.
bool isBranchOpcode(uint8_t opcode)
{
    switch (opcode) {
    case BRA:
    case GOTO:
    case BC:
    case BN:
    case BNC:
    case BNN:
    case BNOV:
    case BNZ:
    case BOV:
    case BZ:
    case RESET:
        return true;
    default:
        return false;
    }
}

} // namespace

void renumberOCode(OCode *from)
{
    int32_t seq = 0;
    for (OCode *r = from; r != nullptr; r = r->next)
        r->seq = seq++;
}

OCode *findLiteralTarget(OCode *branch)
{
    TQ_ASSERT(isBranchPseudoInst(branch) && branch->data.branch.type == LITERAL_BRANCH);
    const int64_t n = branch->data.branch.target.offset;
    OCode *ocode = branch;
    if (n > 0) {
        for (int64_t counted = 1; counted < n;) {
            ocode = ocode->next;
            TQ_ASSERT(ocode != NULL && ocode->type != OC_EFUNCT);
            if (isRealInstruction(ocode))
                ++counted;
        }
        ocode = ocode->next;
        TQ_ASSERT(ocode != NULL);
    } else {
        for (int64_t counted = 0; counted < -n;) {
            ocode = ocode->prev;
            TQ_ASSERT(ocode != NULL && ocode->type != OC_BFUNCT);
            if (isRealInstruction(ocode))
                ++counted;
        }
    }
    return ocode;
}

void bindLiteralBranches(OCode *head)
{
    for (OCode *r = head; r != nullptr; r = r->next) {
        if (isBranchPseudoInst(r) && r->data.branch.type == LITERAL_BRANCH) {
            OCode *label = ocInsertLabelBefore(findLiteralTarget(r));
            r->data.branch.type = LABEL_BRANCH;
            r->data.branch.target.label = label;
        } else if (r->type == OC_INST) {
            // The code generator emits every branch as a pseudo-instruction;
            // real ones come from inline assembly only.
            const bool realBranchOutsideAsm = r->asmLevel == 0 && isBranchOpcode(r->data.inst.ins->opcode);
            TQ_ASSERT(!realBranchOutsideAsm);
        }
    }
}

uint32_t branchDistance(OCode *branch)
{
    return measure(branch, UINT32_MAX);
}

uint32_t branchDistanceWithin(OCode *branch, uint32_t limit)
{
    return measure(branch, limit);
}

void resolveBranches(OCode *head)
{
    // The passes below change the branches' forms only, so the branches are
    // gathered once, in list order, instead of walking the whole list each
    // time; the expansions then go in the same order as a walk would.
    std::vector<OCode *> branches;
    int32_t seq = 0;
    try {
        for (OCode *r = head; r != nullptr; r = r->next) {
            r->seq = seq++;
            if (isBranchPseudoInst(r))
                branches.push_back(r);
        }
    } catch (const std::bad_alloc &) {
        raiseOutOfMemory();
    }
    std::unique_ptr<WordSums> sums;
    std::vector<Measured> measured;
    try {
        sums.reset(new WordSums(static_cast<std::size_t>(seq)));
        measured.resize(branches.size());
    } catch (const std::bad_alloc &) {
        raiseOutOfMemory();
    }
    sums->fill(head);
    while (decideBranches(branches, measured, *sums) != 0) {
    }
    for (OCode *r : branches) {
        if (r->data.branch.form == BRANCH_UNDECIDED)
            setForm(r, r->type == OC_BRANCH ? BRANCH_GOTO : BRANCH_BCC_GOTO, *sums);
    }
    for (OCode *r : branches)
        expandBranch(r, *sums);
}

OCode *sGetBranchTarget(OCode *record)
{
    if (isBranchPseudoInst(record))
        return record->data.branch.type == LITERAL_BRANCH ? findLiteralTarget(record) : boundTarget(record);
    if (record->type != OC_INST)
        return record;
    TQ_ASSERT(isSkipInst(record));
    // The record after the skipped instruction (both words of a two-word one
    // are skipped, so that is its WORD2 record).
    OCode *branch = record;
    do {
        TQ_ASSERT(branch->next && branch->next->type != OC_EFUNCT);
        branch = branch->next;
    } while (!isRealInstruction(branch));
    TQ_ASSERT(branch->next);
    return branch->next;
}

OCode *sGetRealInstruction(OCode *record)
{
    for (OCode *r = record; r != nullptr; r = r->next) {
        if (isRealInstruction(r) || r->type == OC_EFUNCT)
            return r;
    }
    return nullptr;
}

OCode *sGetPrevRealInstruction(OCode *record)
{
    for (OCode *r = record->prev; r != nullptr && r->type != OC_BFUNCT; r = r->prev) {
        if (isRealInstruction(r))
            return r;
    }
    return nullptr;
}
