// Disassembler and mnemonic lookup of the instruction-set table.
#include "ltinst.h"

#include <cstdio>
#include <cstring>

#include "ltinstop.h"
#include "ltinstrows.h"
#include "tqassert.h"

namespace {

constexpr std::size_t kTextSize = 80;

// Per family (index = family code): the returned line and the text of the
// operand being formed. A line stays valid until the next disassembly for
// the same family.
char sLine[5][kTextSize];
char sOperand[5][kTextSize];

void appendOperand(uint8_t family, bool first, unsigned long value)
{
    std::snprintf(sOperand[family], kTextSize, first ? "0x%lx" : ",0x%lx", value);
    std::strncat(sLine[family], sOperand[family], kTextSize - 1 - std::strlen(sLine[family]));
}

void appendText(uint8_t family, const char *text)
{
    std::snprintf(sOperand[family], kTextSize, "%s", text);
    std::strncat(sLine[family], sOperand[family], kTextSize - 1 - std::strlen(sLine[family]));
}

// Sign-extends the low bits of a branch field.
int32_t signedField(uint32_t value, int bits)
{
    const uint32_t sign = 1u << (bits - 1);
    return static_cast<int32_t>((value ^ sign) - sign);
}

// Target of a Dalvo relative branch, formed and printed as an unsigned
// 32-bit number: a target below 0 shows its two's complement.
uint32_t branchTarget(uint32_t address, uint32_t field, int bits)
{
    return address + 2u + 2u * static_cast<uint32_t>(signedField(field, bits));
}

bool isConditionalBranch(uint8_t id)
{
    switch (id) {
    case BC: case BN: case BNC: case BNN: case BNOV: case BNZ: case BOV: case BZ:
        return true;
    default:
        return false;
    }
}

// The 12-bit operand of the next word when that word is a WORD2 word.
bool secondWord(uint16_t next, uint32_t *value)
{
    if (!ltinstIsValid(next, CORE_DALVO) || ltinstDecode(next, CORE_DALVO) != WORD2)
        return false;
    *value = ltinstOperand0(next, CORE_DALVO);
    return true;
}

// The operands of the Dalvo instructions whose text is not their field values.
// Returns false for every other instruction.
bool dalvoOperands(const ltinst::Row &row, uint32_t address, uint16_t word, uint16_t next,
                   uint8_t *used)
{
    const uint8_t f = CORE_DALVO;
    uint32_t continued = 0;
    if (isConditionalBranch(row.id)) {
        appendOperand(f, true, branchTarget(address, ltinstOperand0(word, f), 8));
        return true;
    }
    switch (row.id) {
    case BRA:
    case RCALL:
        appendOperand(f, true, branchTarget(address, ltinstOperand0(word, f), 11));
        return true;
    case CALL:
    case GOTO:
        if (secondWord(next, &continued)) {
            *used = 2;
            appendOperand(f, true, ((continued << 8) | ltinstOperand0(word, f)) * 2u);
        } else {
            appendText(f, "???");
        }
        if (row.id == CALL)
            appendOperand(f, false, ltinstOperand1(word, f));
        return true;
    case LFSR:
        appendOperand(f, true, ltinstOperand0(word, f));
        if (secondWord(next, &continued)) {
            *used = 2;
            appendOperand(f, false, (ltinstOperand1(word, f) << 8) | (continued & 0xFFu));
        } else {
            appendText(f, ",???");
        }
        return true;
    case MOVFF:
        appendOperand(f, true, ltinstOperand0(word, f));
        if (secondWord(next, &continued)) {
            *used = 2;
            appendOperand(f, false, continued);
        } else {
            appendText(f, ",???");
        }
        return true;
    default:
        return false;
    }
}

bool sameIgnoringCase(const char *a, const char *b)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (; *a && *b; ++a, ++b) {
        if (lower(*a) != lower(*b))
            return false;
    }
    return *a == *b;
}

} // namespace

const char *ltinstDisassemble(uint32_t address, uint16_t word, uint16_t next, uint8_t *used,
                              uint8_t family)
{
    TQ_ASSERT(used != nullptr);
    const ltinst::Row &row = ltinst::rowOfWord(word, family);
    *used = 1;
    std::snprintf(sLine[family], kTextSize, "%-10s", ltinstMnemonic(row.id));
    if (family == CORE_DALVO && dalvoOperands(row, address, word, next, used))
        return sLine[family];
    for (int k = 0; k < row.operandCount; ++k)
        appendOperand(family, k == 0, ltinstOperand(word, family, k));
    return sLine[family];
}

int ltinstLookup(const char *text, uint8_t *id, uint8_t family)
{
    TQ_ASSERT(id != nullptr);
    const ltinst::Family &f = ltinst::family(family);
    if (text == nullptr)
        return 0;
    for (std::size_t r = 0; r < f.count; ++r) {
        if (sameIgnoringCase(text, ltinstMnemonic(f.rows[r].id))) {
            *id = f.rows[r].id;
            return 1;
        }
    }
    return 0;
}
