// Bank and WREG tracking: follows, block by block, which bank BSR selects and
// which literal WREG holds, and drops what that makes redundant: a MOVLB of
// the bank already selected, a MOVLW of the value W already holds, and the
// second word of a MOVFF to or from WREG whose other operand lies in the
// selected bank (it becomes a banked MOVF or MOVWF).
//
// Bank knowledge comes only from MOVLB; a call, or any other instruction that
// names BSR, forgets it. A variable's bank is identified by
// the variable itself, by its data section (a section that fits a bank lies
// in one) or by the bank number a varlocate pragma or an absolute section
// gives it. A variable that may span banks (optspanning.cpp) has no bank of
// its own: only a MOVLB of the very address, symbol and offset, selects the
// bank of that address. At banking level 2 the states flow along the block
// graph; WREG knowledge stays inside its block.
//
// Tracking tells when a run right after it would find nothing (every MOVLB it
// dropped left the bank state as it was), and trackingFindsNothing tells it
// for a run after the function's first by a walk of the records: each field
// of a bank state comes from one MOVLB of the function, so a MOVLB where
// nothing can be known yet (the first of a block without predecessors, such
// as the entry, or the first after a call or a write of BSR) or whose operand
// no MOVLB of the function selects stays, and so does a MOVFF with WREG whose
// other operand none selects. optiterations_test.cpp compares the walk's
// answer with a run of tracking (before any run, and after a run and tail
// merging).
#include "optdalvo.h"

#include <array>
#include <cstring>

#include "gensettings.h"
#include "instdalvo.h"
#include "ltinstop.h"
#include "olayer.h"
#include "optsettings.h"
#include "reloct.h"
#include "symtbl.h"
#include "tqassert.h"
#include "type.h"

namespace {

// The records trackBanks removed or rewrote since it began, and whether one
// of the MOVLBs it dropped told more than the state held before it (then a
// run over the records it left may find more to drop).
int sRewrites = 0;
bool sDropChangedState = false;

bool sameBankState(const BankState &a, const BankState &b)
{
    return a.flags == b.flags && a.symbol == b.symbol && a.offset == b.offset && a.section == b.section &&
           a.bank == b.bank;
}

constexpr uint32_t kBankBits = BANK_SYMBOL_KNOWN | BANK_SECTION_KNOWN | BANK_NUMBER_KNOWN;

bool isInst(const OCode *record, uint8_t opcode)
{
    return record != nullptr && record->type == OC_INST && record->data.inst.ins->opcode == opcode;
}

const Operand &operand(const OCode *record, int index)
{
    return record->data.inst.ins->operand[index];
}

bool isLiteral(const Operand &op, int32_t value)
{
    return op.type == LITERAL_OP && op.value == value;
}

// The operand may name W: the optimizer's WREG (`wreg`), or any symbol of
// that name (a register not declared yet included). Only used where naming
// W too often is safe.
bool mayNameWreg(const Operand &op, const SymtblEntry *wreg)
{
    if (op.type != SYMBOL_OP || op.symbol == nullptr)
        return false;
    return op.symbol == wreg ||
           (op.symbol->name != nullptr && op.symbol->name[0] == 'W' && std::strcmp(op.symbol->name, "WREG") == 0);
}

// How an opcode may change W (changesWreg), looked up once per instruction
// by the tracking's walk.
enum : uint8_t {
    W_KEEPS,            // never
    W_UNLESS_ZERO,      // W op literal: unless the literal is 0
    W_UNLESS_255,       // ANDLW: unless the literal is 255
    W_ALWAYS,
    W_FILE_OR_DEST,     // f op W: when f may be W or the result goes to W
    W_FILE,             // f changed: when f may be W
    W_SECOND_WORD,      // the second word of MOVFF naming W
};

constexpr std::array<uint8_t, 256> makeWregEffects()
{
    std::array<uint8_t, 256> effects{};
    for (const uint8_t op : {ADDLW, IORLW, XORLW})
        effects[op] = W_UNLESS_ZERO;
    effects[ANDLW] = W_UNLESS_255;
    // literal - W changes W for every literal, 0 included.
    for (const uint8_t op : {SUBLW, DAW, MOVLW, RETLW})
        effects[op] = W_ALWAYS;
    for (const uint8_t op : {ADDWF, ADDWFC, ANDWF, COMF, DCFSNZ, DECF, DECFSZ, INCF, INCFSZ, INFSNZ, IORWF, MOVF, RLCF,
                             RLNCF, RRCF, RRNCF, SUBFWB, SUBWF, SUBWFB, SWAPF, XORWF})
        effects[op] = W_FILE_OR_DEST;
    for (const uint8_t op : {BCF, BSF, BTG, CLRF, NEGF, SETF})
        effects[op] = W_FILE;
    effects[WORD2] = W_SECOND_WORD;
    return effects;
}

constexpr std::array<uint8_t, 256> kWregEffects = makeWregEffects();

// changesWreg of an instruction, with the optimizer's WREG given.
inline bool changesW(const Instruction *ins, const SymtblEntry *wreg)
{
    const Operand &op0 = ins->operand[0];
    switch (kWregEffects[ins->opcode]) {
    case W_UNLESS_ZERO:
        // A symbolic literal (low(a)) may be anything.
        return !isLiteral(op0, 0);
    case W_UNLESS_255:
        return !isLiteral(op0, 255);
    case W_ALWAYS:
        return true;
    case W_FILE_OR_DEST:
        return mayNameWreg(op0, wreg) || isLiteral(ins->operand[1], 0);
    case W_FILE:
        return mayNameWreg(op0, wreg);
    case W_SECOND_WORD:
        return mayNameWreg(op0, wreg) && op0.relocType == RELOCT_FF2;
    default:
        return false;
    }
}

// The operand names BSR: an instruction other than MOVLB that may write it
// (MOVWF BSR, CLRF BSR, the second word of MOVFF x, BSR, as an interrupt's
// context restore or C code naming the register writes) leaves the bank
// unknown. Reads are counted too: forgetting is always safe.
bool namesBsr(const Operand &op)
{
    return op.type == SYMBOL_OP && op.symbol != nullptr && op.symbol->name != nullptr &&
           op.symbol->name[0] == 'B' && std::strcmp(op.symbol->name, "BSR") == 0;
}

// The operand is WREG itself (the optimizer's register `wreg`, offset 0).
bool isWreg(const Operand &op, const SymtblEntry *wreg)
{
    return wreg != nullptr && op.type == SYMBOL_OP && op.symbol == wreg && op.offset == 0;
}

// What a MOVLB of the variable at that offset tells about BSR, added to the
// state: the variable's bank, and that of its section and its bank number
// where its placement is known; for a variable that may span banks, the bank
// of that one address.
void addSymbolBank(BankState &state, SymtblEntry *sym, int32_t offset)
{
    state.flags |= BANK_SYMBOL_KNOWN;
    state.symbol = sym;
    state.offset = 0;
    if (spansBanks(sym)) {
        state.offset = offset;
        return;
    }
    if ((sym->flags & PLACE_SECTION_KNOWN) != 0) {
        state.flags |= BANK_SECTION_KNOWN;
        state.section = sym->sectionName;
    }
    if ((sym->flags & PLACE_BANK_KNOWN) != 0) {
        state.flags |= BANK_NUMBER_KNOWN;
        state.bank = static_cast<int32_t>(sym->bank);
    }
}

// Replaces the instruction of a record.
void replaceInstruction(OCode *record, Instruction *ins)
{
    freeInstruction(record->data.inst.ins);
    record->data.inst.ins = ins;
}

// s (a MOVLB or MOVLW of what is already there) goes, with the block's bounds
// following it. It stays when it is the whole block, when it is of inline
// assembly, and when it is the instruction a skip before it skips (through a
// label that starts its block): removing it would make the skip skip the
// next one. Returns the record the walk looks at next, null when the walk
// ends; `after` is the record after s, null when s ends the walk anyway.
OCode *dropRedundant(BasicBlock *block, OCode *s, OCode *after)
{
    if (block->bblock == block->eblock) {
        const OCode *oc = s;
        TQ_ASSERT(oc == block->bblock);
        return after;
    }
    if (s->asmLevel != 0 || isSkipInst(sGetPrevRealInstruction(s)) != 0)
        return after;
    ++sRewrites;
    const OCode *next = s->next;
    if (s == block->bblock)
        block->bblock = s->next;
    if (s == block->eblock) {
        block->eblock = s->prev;
        removeRecord(s);
        noteRemovedBefore(next);
        return nullptr;
    }
    removeRecord(s);
    noteRemovedBefore(next);
    return after;
}

// A MOVFF s to or from WREG whose other operand lies in the selected bank
// becomes a banked MOVF or MOVWF and its second word goes. Only when both
// words lie in the block: a skip before the MOVFF starts a block at its
// second word. 1 when s was rewritten.
int shortenMovff(BasicBlock *block, OCode *s, const BankState &bank, WregState &wreg, const SymtblEntry *wregSymbol)
{
    if (s == block->eblock || !isInst(s->next, WORD2))
        return 0;
    OCode *word2 = s->next;
    if (s->asmLevel != 0 || word2->asmLevel != 0)
        return 0;
    const Operand &src = operand(s, 0);
    const Operand &dst = operand(word2, 0);
    Instruction *shorter = nullptr;
    if (isWreg(dst, wregSymbol) && src.type == SYMBOL_OP && isBankSelected(src.symbol, bank, src.offset) != 0) {
        shorter = instFileOp(MOVF, src.symbol, src.offset, 0, 1);
        wreg = WregState();
    } else if (isWreg(src, wregSymbol) && dst.type == SYMBOL_OP && isBankSelected(dst.symbol, bank, dst.offset) != 0) {
        shorter = instMovwf(dst.symbol, dst.offset, 1);
    } else {
        return 0;
    }
    if (word2 == block->eblock)
        block->eblock = s;
    const OCode *next = word2->next;
    removeRecord(word2);
    noteRemovedBefore(next);
    replaceInstruction(s, shorter);
    ++sRewrites;
    return 1;
}

// Two predecessors' exit states agree on the bank they leave selected.
bool agree(const BankState &a, const BankState &b)
{
    if ((a.flags & BANK_NUMBER_KNOWN) != 0 && (b.flags & BANK_NUMBER_KNOWN) != 0)
        return a.bank == b.bank;
    if ((a.flags & BANK_SECTION_KNOWN) != 0 && (b.flags & BANK_SECTION_KNOWN) != 0)
        return a.section != nullptr && b.section != nullptr && std::strcmp(a.section, b.section) == 0;
    return (a.flags & BANK_SYMBOL_KNOWN) != 0 && (b.flags & BANK_SYMBOL_KNOWN) != 0 && a.symbol == b.symbol &&
           a.offset == b.offset;
}

} // namespace

int isBankSelected(const SymtblEntry *sym, const BankState &state, int32_t offset)
{
    TQ_ASSERT(sym != NULL);
    TQ_ASSERT(sym->type == VARIABLE);
    TQ_ASSERT(typeLocation (sym->data.var.type) == RAM_LOC);
    if (spansBanks(sym))
        return (state.flags & BANK_SYMBOL_KNOWN) != 0 && state.symbol == sym && state.offset == offset ? 1 : 0;
    if ((state.flags & BANK_SYMBOL_KNOWN) != 0 && state.symbol == sym)
        return 1;
    if ((state.flags & BANK_SECTION_KNOWN) != 0 && (sym->flags & PLACE_SECTION_KNOWN) != 0 && state.section != nullptr &&
        sym->sectionName != nullptr && std::strcmp(sym->sectionName, state.section) == 0)
        return 1;
    if ((state.flags & BANK_NUMBER_KNOWN) != 0 && (sym->flags & PLACE_BANK_KNOWN) != 0 &&
        static_cast<int32_t>(sym->bank) == state.bank)
        return 1;
    return 0;
}

int isBankLiteralSelected(int32_t literal, const BankState &state)
{
    return (state.flags & BANK_NUMBER_KNOWN) != 0 && (literal & 0xFF) == state.bank ? 1 : 0;
}

int changesWreg(const OCode *record)
{
    if (record == nullptr || record->type != OC_INST)
        return 0;
    return changesW(record->data.inst.ins, getOptRegisters().wreg) ? 1 : 0;
}

int trackBlock(BasicBlock *block)
{
    block->visited |= 1;
    BankState bank = block->bankIn;
    WregState wreg = block->wregIn;
    const int level = getBankingOptLevel();
    const bool wregTracking = isWregTracking() != 0;
    const SymtblEntry *wregSymbol = getOptRegisters().wreg;
    for (OCode *s = block->bblock; s != nullptr;) {
        OCode *after = s == block->eblock ? nullptr : s->next;
        if (s->type != OC_INST) {
            s = after;
            continue;
        }
        const uint8_t opcode = s->data.inst.ins->opcode;
        if (opcode == CALL || opcode == RCALL) {
            bank = BankState();
            wreg = WregState();
        }
        if (opcode != MOVLB && namesBsr(operand(s, 0)))
            bank = BankState();
        if (opcode == MOVFF && shortenMovff(block, s, bank, wreg, wregSymbol) != 0) {
            s = s == block->eblock ? nullptr : s->next;
            continue;
        }
        if (opcode == MOVLB) {
            const BankState before = bank;
            const Operand &k = operand(s, 0);
            const bool symbolic = k.type == SYMBOL_OP;
            const int known =
                symbolic ? isBankSelected(k.symbol, bank, k.offset) : isBankLiteralSelected(k.value, bank);
            if (known == 0)
                bank = BankState();
            if (symbolic) {
                addSymbolBank(bank, k.symbol, k.offset);
            } else {
                const OCode *oc = s;
                if (known != 0)
                    TQ_ASSERT(oc->data.inst.ins->operand[0].type == LITERAL_OP);
                bank.flags |= BANK_NUMBER_KNOWN;
                bank.bank = k.value;
            }
            if (known != 0 && level > 0) {
                const int rewrites = sRewrites;
                s = dropRedundant(block, s, after);
                if (sRewrites != rewrites && !sameBankState(before, bank))
                    sDropChangedState = true;
            } else {
                s = after;
            }
            continue;
        }
        if (wregTracking && changesW(s->data.inst.ins, wregSymbol)) {
            const Operand &k = operand(s, 0);
            if (opcode == MOVLW && k.type == LITERAL_OP) {
                if ((wreg.flags & WREG_VALUE_KNOWN) != 0 && wreg.value == k.value) {
                    s = dropRedundant(block, s, after);
                    continue;
                }
                wreg.flags |= WREG_VALUE_KNOWN;
                wreg.value = k.value;
            } else {
                wreg = WregState();
            }
        }
        s = after;
    }

    int changed = 0;
    if ((bank.flags & kBankBits) != (block->bankOut.flags & kBankBits)) {
        block->bankOut = bank;
        changed = 1;
    }
    if ((wreg.flags & WREG_VALUE_KNOWN) != (block->wregOut.flags & WREG_VALUE_KNOWN)) {
        block->wregOut = wreg;
        changed = 1;
    }
    return changed;
}

int propagateBankState(BasicBlock *block)
{
    int changed = 0;
    for (BlockEdge *succ = block->succ; succ != nullptr; succ = succ->next) {
        BasicBlock *target = succ->node;
        bool agreed = true;
        if (target->pred != nullptr && target->pred->next == nullptr) {
            TQ_ASSERT(succ->node->pred->node == block);
        } else {
            for (const BlockEdge *pred = target->pred; pred != nullptr && agreed; pred = pred->next)
                agreed = pred->node == block || agree(block->bankOut, pred->node->bankOut);
        }
        if (agreed) {
            target->bankIn = block->bankOut;
            target->visited &= static_cast<uint8_t>(~1u);
            changed = 1;
        }
    }
    return changed;
}

int trackBanks(BasicBlock *blocks, bool *settled)
{
    sRewrites = 0;
    sDropChangedState = false;
    if (settled != nullptr)
        *settled = false;
    int count = 0;
    for (BasicBlock *block = blocks; block != nullptr; block = block->next, ++count) {
        block->bankIn = BankState();
        block->bankOut = BankState();
        block->wregIn = WregState();
        block->wregOut = WregState();
        block->visited &= static_cast<uint8_t>(~1u);
    }
    // Only at level 2 do states flow, and a sweep repeats only after one
    // propagated. The states a block can leave are few, so a handful of
    // sweeps per block settles any graph; the bound only guards against a
    // graph whose states never settle (every state stored is true on every
    // path, so stopping early loses redundancies, never correctness).
    const bool flow = getBankingOptLevel() == 2;
    const int maxSweeps = 4 * (count + 1);
    for (int sweep = 0; sweep < maxSweeps; ++sweep) {
        int propagated = 0;
        for (BasicBlock *block = blocks; block != nullptr; block = block->next) {
            if ((block->visited & 1) == 0 && trackBlock(block) != 0 && flow)
                propagated |= propagateBankState(block);
        }
        if (propagated == 0) {
            if (settled != nullptr)
                *settled = !sDropChangedState;
            return sRewrites;
        }
    }
    return sRewrites;
}

namespace {

// A MOVLB seen by trackingFindsNothing, by what it tells of BSR.
constexpr int kMaxSelections = 8;

// The state a MOVLB of `k` leaves when nothing was known before it.
BankState selectionState(const Operand &k)
{
    BankState state = BankState();
    if (k.type == SYMBOL_OP) {
        addSymbolBank(state, k.symbol, k.offset);
    } else {
        state.flags |= BANK_NUMBER_KNOWN;
        state.bank = k.value;
    }
    return state;
}

bool selects(const BankState &state, const Operand &k)
{
    return k.type == SYMBOL_OP ? isBankSelected(k.symbol, state, k.offset) != 0
                               : isBankLiteralSelected(k.value, state) != 0;
}

} // namespace

// Tells without a walk of the states whether trackBanks would rewrite
// nothing: no MOVLB where the state may know something, or no MOVLB of the
// function that would show its operand selected; no MOVFF to or from WREG
// whose other operand such a MOVLB selects; no MOVLW of the value an
// earlier one of its block left in W. False when in doubt.
bool trackingFindsNothing(BasicBlock *blocks)
{
    const bool wregTracking = isWregTracking() != 0;
    const SymtblEntry *wregSymbol = getOptRegisters().wreg;
    // Every field of a bank state comes from one MOVLB of the function (a
    // state starts empty, and a block's entry state is a copy of another
    // block's exit state). The operands that a state might show selected:
    // those of the MOVLBs met where the state may know something, and the
    // other operands of the MOVFFs to or from WREG.
    BankState selections[kMaxSelections];
    int selectionCount = 0;
    const Operand *checks[kMaxSelections];
    int checkCount = 0;
    for (BasicBlock *block = blocks; block != nullptr; block = block->next) {
        // The bank state may know something here: the block's entry state
        // is copied from a predecessor's exit, or a MOVLB before (since the
        // last thing that forgot the bank) in the block.
        bool bankMayBeKnown = block->pred != nullptr;
        WregState wreg = WregState();
        for (OCode *s = block->bblock; s != nullptr; s = s == block->eblock ? nullptr : s->next) {
            if (s->type != OC_INST)
                continue;
            const Instruction *ins = s->data.inst.ins;
            const uint8_t opcode = ins->opcode;
            if (opcode == CALL || opcode == RCALL) {
                bankMayBeKnown = false;
                wreg = WregState();
            }
            if (opcode != MOVLB && namesBsr(ins->operand[0]))
                bankMayBeKnown = false;
            if (opcode == MOVLB) {
                if (selectionCount == kMaxSelections)
                    return false;
                selections[selectionCount++] = selectionState(ins->operand[0]);
                if (bankMayBeKnown) {
                    if (checkCount == kMaxSelections)
                        return false;
                    checks[checkCount++] = &ins->operand[0];
                }
                bankMayBeKnown = true;
                continue;
            }
            if (opcode == MOVFF && s != block->eblock && isInst(s->next, WORD2) && s->asmLevel == 0 &&
                s->next->asmLevel == 0) {
                const Operand &src = ins->operand[0];
                const Operand &dst = operand(s->next, 0);
                const Operand *other = nullptr;
                if (isWreg(dst, wregSymbol) && src.type == SYMBOL_OP)
                    other = &src;
                else if (isWreg(src, wregSymbol) && dst.type == SYMBOL_OP)
                    other = &dst;
                if (other != nullptr) {
                    if (checkCount == kMaxSelections)
                        return false;
                    checks[checkCount++] = other;
                }
            }
            if (wregTracking && changesW(ins, wregSymbol)) {
                const Operand &k = ins->operand[0];
                if (opcode == MOVLW && k.type == LITERAL_OP) {
                    if ((wreg.flags & WREG_VALUE_KNOWN) != 0 && wreg.value == k.value)
                        return false;
                    wreg.flags |= WREG_VALUE_KNOWN;
                    wreg.value = k.value;
                } else {
                    wreg = WregState();
                }
            }
        }
    }
    for (int c = 0; c < checkCount; ++c) {
        for (int m = 0; m < selectionCount; ++m) {
            if (selects(selections[m], *checks[c]))
                return false;
        }
    }
    return true;
}
