// Mnemonic texts, decoding, validity, operand extraction and the setters of
// the instruction-set table.
//
// ltinstEncode, which the compiler's object writer uses for every
// instruction, looks at the table once. Whether an instruction's bare opcode
// decodes as itself is found once per instruction, by a search of the rows,
// so that encoding never builds a family's decode index.
#include "ltinst.h"

#include "ltinstrows.h"
#include "tqassert.h"

using ltinst::Field;
using ltinst::Row;

namespace {

const char *const kMnemonics[ltinst::kIdCount] = {
    nullptr,
    "ADDLW", "ADDWF", "ADDWFC", "ANDLW", "ANDWF", "BC", "BCF", "BN", "BNC", "BNN",
    "BNOV", "BNZ", "BOV", "BRA", "BSF", "BTFSC", "BTFSS", "BTG", "BZ", "CALL",
    "CLRF", "CLRW", "CLRWDT", "COMF", "CPFSEQ", "CPFSGT", "CPFSLT", "DAW", "DCFSNZ", "DECF",
    "DECFSZ", "GOTO", "HALT", "INCF", "INCFSZ", "INFSNZ", "IORLW", "IORWF", "LCALL", "LFSR",
    "LOG", "MOVF", "MOVFF", "MOVFP", "MOVLB", "MOVLR", "MOVLW", "MOVPF", "MOVWF", "MULLW",
    "MULWF", "NEGF", "NEGW", "NOP", "OPTION", "PAUSE", "POP", "PUSH", "RCALL", "RESET",
    "RETFIE", "RETLW", "RETURN", "RLCF", "RLF", "RLNCF", "RRCF", "RRF", "RRNCF", "SETF",
    "SLEEP", "STOP", "SUBFWB", "SUBLW", "SUBWF", "SUBWFB", "SWAPF", "TABLRD", "TABLWT", "TBLRD",
    "TBLRDPOSTDEC", "TBLRDPOSTINC", "TBLRDPREINC", "TBLWT", "TBLWTPOSTDEC", "TBLWTPOSTINC",
    "TBLWTPREINC", "TLRD", "TLWT", "TRAP",
    "TRET", "TRIS", "TSTFSZ", "WORD2", "XORLW", "XORWF", "BANKSEL", "PAGESEL",
};

uint16_t fieldMask(const Field &field)
{
    return static_cast<uint16_t>(((1u << field.width) - 1u) << field.pos);
}

uint32_t operandOf(uint16_t word, uint8_t family, int index)
{
    TQ_ASSERT(index >= 0 && index <= 2);
    const Row &row = ltinst::rowOfWord(word, family);
    if (index >= row.fieldCount)
        return 0;
    const Field &field = row.fields[index];
    return (word & fieldMask(field)) >> field.pos;
}

void setOperand(uint16_t *word, uint32_t value, uint8_t family, int index)
{
    TQ_ASSERT(word != nullptr);
    const Row &row = ltinst::rowOfWord(*word, family);
    if (index >= row.fieldCount)
        return;
    const Field &field = row.fields[index];
    const uint16_t mask = fieldMask(field);
    const uint32_t bits = (value << field.pos) & mask;
    *word = static_cast<uint16_t>((*word & ~mask) | bits);
}

} // namespace

const char *ltinstMnemonic(uint8_t id)
{
    TQ_ASSERT(id >= 1 && id < ltinst::kIdCount);
    return kMnemonics[id];
}

uint8_t ltinstDecode(uint16_t word, uint8_t family)
{
    return ltinst::rowOfWord(word, family).id;
}

int ltinstIsValid(uint16_t word, uint8_t family)
{
    return ltinst::matchRow(ltinst::family(family), word) != nullptr ? 1 : 0;
}

uint32_t ltinstOperand0(uint16_t word, uint8_t family)
{
    return operandOf(word, family, 0);
}

uint32_t ltinstOperand1(uint16_t word, uint8_t family)
{
    return operandOf(word, family, 1);
}

uint32_t ltinstOperand2(uint16_t word, uint8_t family)
{
    return operandOf(word, family, 2);
}

uint32_t ltinstOperand(uint16_t word, uint8_t family, int index)
{
    return operandOf(word, family, index);
}

void ltinstSetOpcode(uint16_t *word, uint8_t id, uint8_t family)
{
    TQ_ASSERT(word != nullptr);
    const Row &row = ltinst::rowOf(id, family);
    *word = static_cast<uint16_t>((*word & ~row.mask) | row.pattern);
}

void ltinstSetOperand0(uint16_t *word, uint32_t value, uint8_t family)
{
    setOperand(word, value, family, 0);
}

void ltinstSetOperand1(uint16_t *word, uint32_t value, uint8_t family)
{
    setOperand(word, value, family, 1);
}

void ltinstSetOperand2(uint16_t *word, uint32_t value, uint8_t family)
{
    setOperand(word, value, family, 2);
}

namespace {

// Per family and identifier: 0 not known yet, 1 when the bare opcode decodes
// as the instruction itself, 2 when it is another instruction's word.
uint8_t sSelfDecoding[CORE_DALVO + 1][ltinst::kIdCount];

bool decodesAsItself(const Row &row, uint8_t family)
{
    uint8_t &known = sSelfDecoding[family][row.id];
    // One word to decode: the search over the rows, not the word index,
    // whose building costs more than a short compilation's encoding.
    if (known == 0)
        known = ltinst::matchRowBySearch(ltinst::family(family), row.pattern) == &row ? 1 : 2;
    return known == 1;
}

} // namespace

uint16_t ltinstEncode(uint8_t id, uint8_t family, const uint32_t values[3], unsigned given)
{
    const Row &row = ltinst::rowOf(id, family);
    uint16_t word = row.pattern;
    if (given == 0)
        return word;
    if (!decodesAsItself(row, family)) {
        // The bare opcode is another instruction's word (TRIS's is NOP's on
        // some families): the setters' way, decoding at each operand.
        for (int i = 0; i < 3; ++i) {
            if ((given & (1u << i)) != 0)
                setOperand(&word, values[i], family, i);
        }
        return word;
    }
    // Then every word made of the opcode and field values decodes as the
    // row, so the setters would find this row each time (the encoding test
    // compares the two ways for every field value of every instruction).
    for (int i = 0; i < row.fieldCount && (given >> i) != 0; ++i) {
        if ((given & (1u << i)) == 0)
            continue;
        const Field &field = row.fields[i];
        const uint16_t mask = fieldMask(field);
        word = static_cast<uint16_t>((word & ~mask) | ((values[i] << field.pos) & mask));
    }
    return word;
}
