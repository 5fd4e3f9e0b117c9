// Instruction records: making, copying and the text form.
#include "instruction.h"

#include <cstdio>
#include <new>
#include <string>

#include "lifepool.h"
#include "phasepool.h"
#include "ltinst.h"
#include "reloct.h"
#include "symtbl.h"

namespace {

std::string sText;

// The opening text an operand at that index gets for its relocation type;
// null for none. Section size and end selectors are shown in operands 0 and
// 1 only.
const char *openingPrefix(int16_t relocType, int index)
{
    switch (relocType) {
    case RELOCT_HIGH:
        return "high( ";
    case RELOCT_UPPER:
        return "upper( ";
    default:
        break;
    }
    if (index > 1)
        return nullptr;
    switch (relocType) {
    case RELOCT_SCNEND_LOW:
        return "scn_low( ";
    case RELOCT_SCNEND_HIGH:
        return "scn_high( ";
    case RELOCT_SCNSZ_LOW:
        return "scnsz_low( ";
    case RELOCT_SCNSZ_HIGH:
        return "scnsz_high( ";
    default:
        return nullptr;
    }
}

void appendOperand(std::string &text, const Operand &op, int index)
{
    char number[32];
    switch (op.type) {
    case SYMBOL_OP: {
        text += index == 0 ? " " : ", ";
        const char *prefix = openingPrefix(op.relocType, index);
        if (prefix != nullptr)
            text += prefix;
        text += op.symbol != nullptr && op.symbol->name != nullptr ? op.symbol->name : "#null#";
        if (op.offset != 0) {
            std::snprintf(number, sizeof number, " + %ld", static_cast<long>(op.offset));
            text += number;
        }
        if (prefix != nullptr)
            text += " )";
        break;
    }
    case LITERAL_OP:
        std::snprintf(number, sizeof number, index == 0 ? " %ld" : ", %ld", static_cast<long>(op.value));
        text += number;
        break;
    default:
        break;
    }
}

} // namespace

namespace {

// Instructions are made and freed in great numbers (every emitted word, and
// the optimizer's rewrites); the pool serves a freed one to the next made.
// It lasts until the program ends: no record may outlive it.
RecyclePool<Instruction> &instructionPool()
{
    static RecyclePool<Instruction> *pool = new RecyclePool<Instruction>();
    return *pool;
}

} // namespace

Instruction *newInstruction()
{
    return instructionPool().make();
}

Instruction *copyInstruction(const Instruction *source)
{
    Instruction *copy = newInstruction();
    *copy = *source;
    return copy;
}

void freeInstruction(Instruction *instruction)
{
    instructionPool().free(instruction);
}

void disposeInstruction(Instruction *instruction)
{
    instructionPool().dispose(instruction);
}

const char *instructionText(const Instruction *instruction)
{
    try {
        sText.clear();
        for (const char *m = ltinstMnemonic(instruction->opcode); *m != '\0'; ++m)
            sText += (*m >= 'A' && *m <= 'Z') ? static_cast<char>(*m - 'A' + 'a') : *m;
        for (int i = 0; i < kInstructionOperands; ++i)
            appendOperand(sText, instruction->operand[i], i);
    } catch (const std::bad_alloc &) {
        raiseOutOfMemory();
    }
    return sText.c_str();
}
