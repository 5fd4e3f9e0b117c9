// Operand properties of the instruction-set table: which operands an
// instruction takes, whether it occupies two words, and the relocation types
// of symbolic operands and of the second word.
#include "ltinst.h"

#include "ltinstrows.h"
#include "tqassert.h"

namespace {

// Answers questions about an instruction's operands from its identifier, with no instruction word
// to decode. Each query gets the family's row through rowOf, which stops the program for an
// identifier outside the family, and reads the answer from it. The numbered variants pass a fixed
// index to the general functions, where checkIndex guards the three-entry arrays.
void checkIndex(int index)
{
    TQ_ASSERT(index >= 0 && index <= 2);
}

} // namespace

int ltinstHasOperand(uint8_t id, uint8_t family, int index)
{
    checkIndex(index);
    // Counts operands taken, including one held wholly by the second word.
    return index < ltinst::rowOf(id, family).operandCount ? 1 : 0;
}

int ltinstHasOperand0(uint8_t id, uint8_t family)
{
    return ltinstHasOperand(id, family, 0);
}

int ltinstHasOperand1(uint8_t id, uint8_t family)
{
    return ltinstHasOperand(id, family, 1);
}

int ltinstHasOperand2(uint8_t id, uint8_t family)
{
    return ltinstHasOperand(id, family, 2);
}

int ltinstOperandWidth(uint8_t id, uint8_t family, int index)
{
    checkIndex(index);
    const ltinst::Row &row = ltinst::rowOf(id, family);
    // Such an operand has no field in this word, so fieldCount is the bound here.
    return index < row.fieldCount ? row.fields[index].width : 0;
}

int ltinstIsTwoWord(uint8_t id, uint8_t family)
{
    // makeRow sets twoWord only when the continued operand is 1 or more.
    return ltinst::rowOf(id, family).twoWord ? 1 : 0;
}

int ltinstOperandReloc(uint8_t id, uint8_t family, int index)
{
    checkIndex(index);
    return ltinst::rowOf(id, family).reloc[index];
}

int ltinstOperand0Reloc(uint8_t id, uint8_t family)
{
    return ltinstOperandReloc(id, family, 0);
}

int ltinstOperand1Reloc(uint8_t id, uint8_t family)
{
    return ltinstOperandReloc(id, family, 1);
}

int ltinstOperand2Reloc(uint8_t id, uint8_t family)
{
    return ltinstOperandReloc(id, family, 2);
}

int ltinstWord2Reloc(uint8_t id, uint8_t family)
{
    return ltinst::rowOf(id, family).word2Reloc;
}

int ltinstWord2Operand(uint8_t id, uint8_t family)
{
    return ltinst::rowOf(id, family).word2Operand;
}
