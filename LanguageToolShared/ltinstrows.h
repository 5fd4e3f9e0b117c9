// Rows of the instruction-set table, shared by the modules of ltinst.
//
// A row is written as the word layout of its instruction, from the top bit of
// the family's width down to bit 0, in groups of four counted from bit 0:
// '0' and '1' are opcode bits, a letter marks a bit of an operand field and
// '-' a bit that decoding ignores. The operand string names the letters of
// the operand fields in operand order. The layouts are turned into masks and
// fields at compile time, and a malformed layout does not compile.
#ifndef LTINSTROWS_H
#define LTINSTROWS_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace ltinst {

struct Field {
    uint8_t pos;    // bit of the field's least significant bit
    uint8_t width;  // bits
};

struct Row {
    uint8_t id;            // opcode identifier
    uint16_t mask;         // 1 at every opcode bit
    uint16_t pattern;      // the opcode bits' values
    uint16_t ignored;      // bits that decoding ignores
    uint8_t fieldCount;    // operand fields held by this word
    uint8_t operandCount;  // operands the instruction takes (may lie in a second word)
    Field fields[3];
    int8_t reloc[3];       // relocation type of a symbolic operand, or -1
    int8_t word2Reloc;     // relocation type of the second word, or -1
    int8_t word2Operand;   // operand (from 1) continued by the second word; 0 or -1 otherwise
    bool twoWord;
};

constexpr int layoutBits(const char *layout)
{
    int n = 0;
    for (; *layout; ++layout) {
        if (*layout != ' ')
            ++n;
    }
    return n;
}

// Builds a row from its layout. relocs: operand 0 and 1 relocation types,
// the second word's type and the continued operand; operandCount overrides
// the number of operands taken when one lies wholly in the second word.
constexpr Row makeRow(int width, uint8_t id, const char *layout, const char *operands,
                      int reloc0 = -1, int reloc1 = -1, int word2Reloc = -1,
                      int word2Operand = -1, int operandCount = -1)
{
    if (layoutBits(layout) != width)
        throw std::logic_error("layout width differs from the family's width");

    Row row{id, 0, 0, 0, 0, 0, {{0, 0}, {0, 0}, {0, 0}},
            {static_cast<int8_t>(reloc0), static_cast<int8_t>(reloc1), -1},
            static_cast<int8_t>(word2Reloc), static_cast<int8_t>(word2Operand),
            word2Operand >= 1};

    int bit = width;
    for (const char *c = layout; *c; ++c) {
        if (*c == ' ')
            continue;
        --bit;
        const uint16_t m = static_cast<uint16_t>(1u << bit);
        if (*c == '0' || *c == '1') {
            row.mask |= m;
            if (*c == '1')
                row.pattern |= m;
        } else if (*c == '-') {
            row.ignored |= m;
        } else {
            bool listed = false;
            for (const char *o = operands; *o; ++o)
                listed = listed || *o == *c;
            if (!listed)
                throw std::logic_error("layout letter missing from the operand list");
        }
    }

    for (const char *o = operands; *o; ++o) {
        if (row.fieldCount == 3)
            throw std::logic_error("more than three operand fields");
        int low = -1;
        int high = -1;
        int count = 0;
        bit = width;
        for (const char *c = layout; *c; ++c) {
            if (*c == ' ')
                continue;
            --bit;
            if (*c == *o) {
                if (high < 0)
                    high = bit;
                low = bit;
                ++count;
            }
        }
        if (count == 0 || high - low + 1 != count)
            throw std::logic_error("operand field missing or not contiguous");
        row.fields[row.fieldCount++] = Field{static_cast<uint8_t>(low), static_cast<uint8_t>(count)};
    }
    row.operandCount = static_cast<uint8_t>(operandCount >= 0 ? operandCount : row.fieldCount);
    return row;
}

constexpr uint16_t widthMask(int width)
{
    return static_cast<uint16_t>((1u << width) - 1u);
}

// Number of identifiers, 0 to 98.
constexpr int kIdCount = 99;

// Row index by identifier, -1 for identifiers outside the family.
template <std::size_t N>
constexpr std::array<int8_t, kIdCount> makeIndex(const Row (&rows)[N])
{
    std::array<int8_t, kIdCount> index{};
    for (auto &i : index)
        i = -1;
    for (std::size_t r = 0; r < N; ++r) {
        if (rows[r].id == 0 || rows[r].id > 96 || index[rows[r].id] != -1)
            throw std::logic_error("identifier out of range or listed twice");
        index[rows[r].id] = static_cast<int8_t>(r);
    }
    return index;
}

// The order in which the decoder tries the rows: first the rows without
// operand and without ignored bits, then TRIS, then all others. Only TRIS
// shares words with other rows (NOP, OPTION, SLEEP, CLRWDT), and this order
// gives each shared word to the instruction it stands for.
template <std::size_t N>
constexpr std::array<uint8_t, N> makeDecodeOrder(const Row (&rows)[N], int width, uint8_t trisId)
{
    std::array<uint8_t, N> order{};
    std::size_t n = 0;
    for (int pass = 0; pass < 3; ++pass) {
        for (std::size_t r = 0; r < N; ++r) {
            const bool exact = rows[r].mask == widthMask(width);
            const bool tris = rows[r].id == trisId;
            if ((pass == 0 && exact) || (pass == 1 && tris && !exact) ||
                (pass == 2 && !exact && !tris))
                order[n++] = static_cast<uint8_t>(r);
        }
    }
    return order;
}

// One family's table with its lookup aids.
struct Family {
    int width;
    uint16_t widthMask;
    const Row *rows;
    std::size_t count;
    const uint8_t *decodeOrder;   // count entries
    const int8_t *index;          // kIdCount entries
};

// The table of a family code; a code other than 1 to 4 stops the program.
const Family &family(uint8_t code);

// The row of an identifier in the family, or nullptr.
const Row *findRow(const Family &f, uint8_t id);

// The row that the word matches, or nullptr: an index of every word of the
// family, made once.
const Row *matchRow(const Family &f, uint16_t word);

// The same by trying the rows in decode order; the index is checked against it.
const Row *matchRowBySearch(const Family &f, uint16_t word);

// The row of an identifier that must be in the family (stops otherwise).
const Row &rowOf(uint8_t id, uint8_t familyCode);

// The row of a word that must be valid in the family (stops otherwise).
const Row &rowOfWord(uint16_t word, uint8_t familyCode);

} // namespace ltinst

#endif
