// Inline assembly in the output-code list: the items of an _asm block become
// label and instruction records, checked against the selected device's
// instruction set (1250, 1251, 1252) and its literals against their fields
// (1254: -2^(n-1) to 2^n - 1 for n bits, 0 or 1 for one bit, 12 bits for the
// address of LFSR and MOVFF, a 21-bit byte address for CALL and GOTO).
#include "olayer.h"

#include <memory>

#include "cerror.h"
#include "driver.h"
#include "interhl.h"
#include "ltinst.h"
#include "ltinstop.h"
#include "ltproc.h"
#include "pcodell.h"
#include "tqassert.h"

namespace {

const char *const kOperandWords[] = {"one", "two", "three"};

// An instruction not handed to the list yet: freed when a diagnostic ends
// the phase (the 25th error) on the way.
using PendingInstruction = std::unique_ptr<Instruction, void (*)(Instruction *)>;

PendingInstruction pending(Instruction *ins)
{
    return PendingInstruction(ins, freeInstruction);
}

// Keeps the nesting level balanced when a diagnostic ends the phase.
struct AsmNesting {
    AsmNesting() { ocEnterAsm(); }
    ~AsmNesting() { ocLeaveAsm(); }
    AsmNesting(const AsmNesting &) = delete;
    AsmNesting &operator=(const AsmNesting &) = delete;
};

// The literals operand i takes: a field of w bits holds -2^(w-1) to
// 2^w - 1 (a value written signed or unsigned), a field of one bit 0 or 1.
// An operand that the second word continues holds its whole width: the
// 12-bit address of LFSR and MOVFF's destination, the 21-bit byte address
// of CALL and GOTO (split as secondWord splits it).
void literalRange(uint8_t opcode, uint8_t family, int i, int64_t *low, int64_t *high)
{
    int bits = ltinstOperandWidth(opcode, family, i);
    if (ltinstIsTwoWord(opcode, family) != 0 && ltinstWord2Operand(opcode, family) == i + 1)
        bits = opcode == CALL || opcode == GOTO ? 21 : 12;
    if (bits <= 1) {
        *low = 0;
        *high = 1;
        return;
    }
    *low = -(int64_t{1} << (bits - 1));
    *high = (int64_t{1} << bits) - 1;
}

// Operand i of the instruction from the item's operand. A literal the field
// cannot hold, and a symbol where the field cannot be relocated, are refused
// and assembled as 0, but for the operand of a two-word instruction that its
// second word carries (the destination of MOVFF): the second word relocates
// it.
void fillOperand(Instruction *ins, int i, const AsmOperand *source, const char *mnemonic, uint8_t family)
{
    Operand &op = ins->operand[i];
    if (source->symbol == nullptr) {
        op.type = LITERAL_OP;
        op.value = source->value;
        int64_t low = 0, high = 0;
        literalRange(ins->opcode, family, i, &low, &high);
        if (source->value < low || source->value > high) {
            cerror(1254, mnemonic, kOperandWords[i], static_cast<long>(source->value), static_cast<long>(low),
                   static_cast<long>(high));
            op.value = 0;
        }
        return;
    }
    const int reloc = ltinstOperandReloc(ins->opcode, family, i);
    const bool carriedBySecondWord =
        i == 1 && ltinstIsTwoWord(ins->opcode, family) != 0 && ltinstWord2Operand(ins->opcode, family) == 2;
    if (reloc == -1 && !carriedBySecondWord) {
        cerror(1250, mnemonic, kOperandWords[i]);
        op.type = LITERAL_OP;
        op.value = 0;
        return;
    }
    op.type = SYMBOL_OP;
    op.symbol = source->symbol;
    op.offset = source->value;
    op.relocType = static_cast<int16_t>(reloc);
}

// The second word of a two-word instruction: the operand it continues, with
// the second word's relocation for a symbol. A literal is split between the
// words as a relocation would split a symbol's value: LFSR keeps bits 8-11 of
// the address in its first word and bits 0-7 in the second; CALL and GOTO
// carry bits 1-8 of the byte address in the first word and bits 9-20 in the
// second.
Instruction *secondWord(Instruction *ins, uint8_t family)
{
    const int k = ltinstWord2Operand(ins->opcode, family);
    if (k < 1 || k > 3)
        TQ_ASSERT(0);
    Instruction *word2 = newInstruction();
    word2->opcode = WORD2;
    Operand &continued = ins->operand[k - 1];
    word2->operand[0] = continued;
    if (continued.type == SYMBOL_OP) {
        word2->operand[0].relocType = static_cast<int16_t>(ltinstWord2Reloc(ins->opcode, family));
    } else if (ins->opcode == LFSR) {
        const int32_t address = continued.value;
        word2->operand[0].value = address & 0xFF;
        continued.value = (address & 0xF00) >> 8;
    } else if (ins->opcode == CALL || ins->opcode == GOTO) {
        const uint32_t address = static_cast<uint32_t>(continued.value);
        word2->operand[0].value = static_cast<int32_t>(address >> 9 & 0xFFF);
        continued.value = static_cast<int32_t>(address >> 1 & 0xFF);
    }
    return word2;
}

// One instruction item: its records, or a diagnostic and nothing.
void addInstruction(const HInst *item, uint8_t device, uint8_t family)
{
    uint8_t opcode = 0;
    if (ltinstLookup(item->name, &opcode, family) == 0) {
        cerror(1252, item->name, ltprocName(device));
        return;
    }
    PendingInstruction ins = pending(newInstruction());
    ins->opcode = opcode;
    const AsmOperand *source = item->operands;
    int i = 0;
    for (; i < 3 && source != nullptr && ltinstHasOperand(opcode, family, i) != 0; ++i, source = source->next)
        fillOperand(ins.get(), i, source, item->name, family);
    // Every operand written, none missing: the list is used up exactly where
    // the instruction's operands end (no instruction takes a fourth).
    const bool missing = source == nullptr && i < 3 && ltinstHasOperand(opcode, family, i) != 0;
    if (source != nullptr || missing) {
        ins.reset();
        cerror(1251, item->name);
        return;
    }
    PendingInstruction word2 = pending(ltinstIsTwoWord(opcode, family) != 0 ? secondWord(ins.get(), family) : nullptr);
    ocAddInst(ins.release(), item->pos);
    if (word2 != nullptr)
        ocAddInst(word2.release(), item->pos);
}

} // namespace

void ocAddInlineAsm(HInst *list)
{
    const uint8_t device = getProcessor();
    const uint8_t family = ltprocFamily(device);
    const AsmNesting nesting;
    for (HInst *ilist = list; ilist != nullptr; ilist = ilist->next) {
        if (ilist->type == INST_HINST) {
            // Diagnostics name the item's line.
            makePositionCurrent(ilist->pos);
            addInstruction(ilist, device, family);
            continue;
        }
        TQ_ASSERT(ilist->type == LABEL_HINST);
        ocAddLabel(ilist->label, ilist->pos);
    }
}
