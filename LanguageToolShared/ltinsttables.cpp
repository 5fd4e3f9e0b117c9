// The encoding tables of the four core families and the lookup of rows.
//
// A family's decode index (the row of every word) is made when the family is
// first decoded; encoding never builds it (ltinst.cpp).
#include <array>
#include <vector>

#include "ltcore.h"
#include "ltinstop.h"
#include "ltinstrows.h"
#include "reloct.h"
#include "tqassert.h"

namespace ltinst {
namespace {

// Turns textual bit layouts into one constant row table per core family at compile time, then
// finds rows in them by instruction id or by instruction word. Encoding asks family() for the
// table and findRow() or rowOf() for the row, through the index made by makeIndex(). Decoding goes
// through matchRow() or rowOfWord(), which read a table with one entry for every possible word of
// the family. That table is filled on first use from the order made by makeDecodeOrder(), so it
// gives the same row as matchRowBySearch(). The returned rows lie in constant tables and stay
// valid for the whole run.
constexpr Row B(uint8_t id, const char *layout, const char *operands)
{
    return makeRow(14, id, layout, operands);
}

constexpr Row C(uint8_t id, const char *layout, const char *operands, int reloc0 = -1)
{
    return makeRow(16, id, layout, operands, reloc0);
}

constexpr Row A(uint8_t id, const char *layout, const char *operands)
{
    return makeRow(12, id, layout, operands);
}

// MOVFF is the one row that passes operandCount: its layout shows a single operand letter, so the
// layout alone would not reveal the second operand. The word2 arguments tie an operand to the
// WORD2 word that follows, with a relocation of its own.
constexpr Row D(uint8_t id, const char *layout, const char *operands, int reloc0 = -1,
                int reloc1 = -1, int word2Reloc = -1, int word2Operand = -1,
                int operandCount = -1)
{
    return makeRow(16, id, layout, operands, reloc0, reloc1, word2Reloc, word2Operand,
                   operandCount);
}

// Shared by literals and file addresses alike: in the Dalvo table ADDLW uses it for k and ADDWF
// for f, both eight-bit fields in the low byte.
constexpr int F = RELOCT_F;

// Bexa: 14-bit words.
constexpr Row kBexa[] = {
    B(ADDLW, "11 111- kkkk kkkk", "k"),
    B(ADDWF, "00 0111 dfff ffff", "fd"),
    B(ANDLW, "11 1001 kkkk kkkk", "k"),
    B(ANDWF, "00 0101 dfff ffff", "fd"),
    B(BCF, "01 00bb bfff ffff", "fb"),
    B(BSF, "01 01bb bfff ffff", "fb"),
    B(BTFSC, "01 10bb bfff ffff", "fb"),
    B(BTFSS, "01 11bb bfff ffff", "fb"),
    B(CALL, "10 0kkk kkkk kkkk", "k"),
    B(CLRF, "00 0001 1fff ffff", "f"),
    B(CLRW, "00 0001 0--- ----", ""),
    B(CLRWDT, "00 0000 0110 0100", ""),
    B(COMF, "00 1001 dfff ffff", "fd"),
    B(DECF, "00 0011 dfff ffff", "fd"),
    B(DECFSZ, "00 1011 dfff ffff", "fd"),
    B(GOTO, "10 1kkk kkkk kkkk", "k"),
    B(INCF, "00 1010 dfff ffff", "fd"),
    B(INCFSZ, "00 1111 dfff ffff", "fd"),
    B(IORLW, "11 1000 kkkk kkkk", "k"),
    B(IORWF, "00 0100 dfff ffff", "fd"),
    B(MOVF, "00 1000 dfff ffff", "fd"),
    B(MOVLW, "11 00-- kkkk kkkk", "k"),
    B(MOVWF, "00 0000 1fff ffff", "f"),
    B(NOP, "00 0000 0--0 0000", ""),
    B(OPTION, "00 0000 0110 0010", ""),
    B(RETFIE, "00 0000 0000 1001", ""),
    B(RETLW, "11 01-- kkkk kkkk", "k"),
    B(RETURN, "00 0000 0000 1000", ""),
    B(RLF, "00 1101 dfff ffff", "fd"),
    B(RRF, "00 1100 dfff ffff", "fd"),
    B(SLEEP, "00 0000 0110 0011", ""),
    B(SUBLW, "11 110- kkkk kkkk", "k"),
    B(SUBWF, "00 0010 dfff ffff", "fd"),
    B(SWAPF, "00 1110 dfff ffff", "fd"),
    B(TRIS, "00 0000 0110 0fff", "f"),
    B(XORLW, "11 1010 kkkk kkkk", "k"),
    B(XORWF, "00 0110 dfff ffff", "fd"),
};

// Corra: 16-bit words.
constexpr Row kCorra[] = {
    C(ADDLW, "1011 0001 kkkk kkkk", "k", F),
    C(ADDWF, "0000 111d ffff ffff", "fd"),
    C(ADDWFC, "0001 000d ffff ffff", "fd"),
    C(ANDLW, "1011 0101 kkkk kkkk", "k"),
    C(ANDWF, "0000 101d ffff ffff", "fd"),
    C(BCF, "1000 1bbb ffff ffff", "fb"),
    C(BSF, "1000 0bbb ffff ffff", "fb"),
    C(BTFSC, "1001 1bbb ffff ffff", "fb"),
    C(BTFSS, "1001 0bbb ffff ffff", "fb"),
    C(BTG, "0011 1bbb ffff ffff", "fb"),
    C(CALL, "111k kkkk kkkk kkkk", "k"),
    C(CLRF, "0010 100s ffff ffff", "fs"),
    C(CLRWDT, "0000 0000 0000 0100", ""),
    C(COMF, "0001 001d ffff ffff", "fd"),
    C(CPFSEQ, "0011 0001 ffff ffff", "f"),
    C(CPFSGT, "0011 0010 ffff ffff", "f"),
    C(CPFSLT, "0011 0000 ffff ffff", "f"),
    C(DAW, "0010 111s ffff ffff", "fs"),
    C(DCFSNZ, "0010 011d ffff ffff", "fd"),
    C(DECF, "0000 011d ffff ffff", "fd"),
    C(DECFSZ, "0001 011d ffff ffff", "fd"),
    C(GOTO, "110k kkkk kkkk kkkk", "k"),
    C(INCF, "0001 010d ffff ffff", "fd"),
    C(INCFSZ, "0001 111d ffff ffff", "fd"),
    C(INFSNZ, "0010 010d ffff ffff", "fd"),
    C(IORLW, "1011 0011 kkkk kkkk", "k"),
    C(IORWF, "0000 100d ffff ffff", "fd"),
    C(LCALL, "1011 0111 kkkk kkkk", "k"),
    C(LOG, "0000 0000 0000 1000", ""),
    C(MOVFP, "011p pppp ffff ffff", "fp"),
    C(MOVLB, "1011 1000 ---- kkkk", "k"),
    C(MOVLR, "1011 101- kkkk ----", "k"),
    C(MOVLW, "1011 0000 kkkk kkkk", "k"),
    C(MOVPF, "010p pppp ffff ffff", "pf"),
    C(MOVWF, "0000 0001 ffff ffff", "f"),
    C(MULLW, "1011 1100 kkkk kkkk", "k"),
    C(MULWF, "0011 0100 ffff ffff", "f"),
    C(NEGW, "0010 110s ffff ffff", "fs"),
    C(NOP, "0000 0000 0000 0000", ""),
    C(PAUSE, "0000 0000 0000 1110", ""),
    C(RETFIE, "0000 0000 0000 0101", ""),
    C(RETLW, "1011 0110 kkkk kkkk", "k"),
    C(RETURN, "0000 0000 0000 0010", ""),
    C(RLCF, "0001 101d ffff ffff", "fd"),
    C(RLNCF, "0010 001d ffff ffff", "fd"),
    C(RRCF, "0001 100d ffff ffff", "fd"),
    C(RRNCF, "0010 000d ffff ffff", "fd"),
    C(SETF, "0010 101s ffff ffff", "fs"),
    C(SLEEP, "0000 0000 0000 0011", ""),
    C(STOP, "0000 0000 0000 0001", ""),
    C(SUBLW, "1011 0010 kkkk kkkk", "k"),
    C(SUBWF, "0000 010d ffff ffff", "fd"),
    C(SUBWFB, "0000 001d ffff ffff", "fd"),
    C(SWAPF, "0001 110d ffff ffff", "fd"),
    C(TABLRD, "1010 10ti ffff ffff", "tif"),
    C(TABLWT, "1010 11ti ffff ffff", "tif"),
    C(TLRD, "1010 00t- ffff ffff", "tf"),
    C(TLWT, "1010 01t- ffff ffff", "tf"),
    C(TSTFSZ, "0011 0011 ffff ffff", "f"),
    C(XORLW, "1011 0100 kkkk kkkk", "k"),
    C(XORWF, "0000 110d ffff ffff", "fd"),
};

// Avrel: 12-bit words.
constexpr Row kAvrel[] = {
    A(ADDWF, "0001 11df ffff", "fd"),
    A(ANDLW, "1110 kkkk kkkk", "k"),
    A(ANDWF, "0001 01df ffff", "fd"),
    A(BCF, "0100 bbbf ffff", "fb"),
    A(BSF, "0101 bbbf ffff", "fb"),
    A(BTFSC, "0110 bbbf ffff", "fb"),
    A(BTFSS, "0111 bbbf ffff", "fb"),
    A(CALL, "1001 kkkk kkkk", "k"),
    A(CLRF, "0000 011f ffff", "f"),
    A(CLRW, "0000 0100 0000", ""),
    A(CLRWDT, "0000 0000 0100", ""),
    A(COMF, "0010 01df ffff", "fd"),
    A(DECF, "0000 11df ffff", "fd"),
    A(DECFSZ, "0010 11df ffff", "fd"),
    A(GOTO, "101k kkkk kkkk", "k"),
    A(INCF, "0010 10df ffff", "fd"),
    A(INCFSZ, "0011 11df ffff", "fd"),
    A(IORLW, "1101 kkkk kkkk", "k"),
    A(IORWF, "0001 00df ffff", "fd"),
    A(MOVF, "0010 00df ffff", "fd"),
    A(MOVLW, "1100 kkkk kkkk", "k"),
    A(MOVWF, "0000 001f ffff", "f"),
    A(NOP, "0000 0000 0000", ""),
    A(OPTION, "0000 0000 0010", ""),
    A(RETLW, "1000 kkkk kkkk", "k"),
    A(RLF, "0011 01df ffff", "fd"),
    A(RRF, "0011 00df ffff", "fd"),
    A(SLEEP, "0000 0000 0011", ""),
    A(SUBWF, "0000 10df ffff", "fd"),
    A(SWAPF, "0011 10df ffff", "fd"),
    A(TRIS, "0000 0000 0fff", "f"),
    A(XORLW, "1111 kkkk kkkk", "k"),
    A(XORWF, "0001 10df ffff", "fd"),
};

// For the conditional branches, whose n field has eight bits. It cannot stand in for BRANCH, whose
// field is wider.
constexpr int CONDBRA = RELOCT_CONDBRA;
// For BRA and RCALL, whose n field has eleven bits: three in the high byte and eight in the low
// one.
constexpr int BRANCH = RELOCT_BRA;

// Dalvo: 16-bit words of the enhanced core. CALL, GOTO, LFSR and MOVFF are
// followed by a WORD2 word that continues one of their operands.
constexpr Row kDalvo[] = {
    D(ADDLW, "0000 1111 kkkk kkkk", "k", F),
    D(ADDWF, "0010 01da ffff ffff", "fda", F),
    D(ADDWFC, "0010 00da ffff ffff", "fda", F),
    D(ANDLW, "0000 1011 kkkk kkkk", "k", F),
    D(ANDWF, "0001 01da ffff ffff", "fda", F),
    D(BC, "1110 0010 nnnn nnnn", "n", CONDBRA),
    D(BCF, "1001 bbba ffff ffff", "fba", F),
    D(BN, "1110 0110 nnnn nnnn", "n", CONDBRA),
    D(BNC, "1110 0011 nnnn nnnn", "n", CONDBRA),
    D(BNN, "1110 0111 nnnn nnnn", "n", CONDBRA),
    D(BNOV, "1110 0101 nnnn nnnn", "n", CONDBRA),
    D(BNZ, "1110 0001 nnnn nnnn", "n", CONDBRA),
    D(BOV, "1110 0100 nnnn nnnn", "n", CONDBRA),
    D(BRA, "1101 0nnn nnnn nnnn", "n", BRANCH),
    D(BSF, "1000 bbba ffff ffff", "fba", F),
    D(BTFSC, "1011 bbba ffff ffff", "fba", F),
    D(BTFSS, "1010 bbba ffff ffff", "fba", F),
    D(BTG, "0111 bbba ffff ffff", "fba", F),
    D(BZ, "1110 0000 nnnn nnnn", "n", CONDBRA),
    D(CALL, "1110 110s kkkk kkkk", "ks", RELOCT_CALL, -1, RELOCT_CALL2, 1),
    D(CLRF, "0110 101a ffff ffff", "fa", F),
    D(CLRWDT, "0000 0000 0000 0100", ""),
    D(COMF, "0001 11da ffff ffff", "fda", F),
    D(CPFSEQ, "0110 001a ffff ffff", "fa", F),
    D(CPFSGT, "0110 010a ffff ffff", "fa", F),
    D(CPFSLT, "0110 000a ffff ffff", "fa", F),
    D(DAW, "0000 0000 0000 0111", ""),
    D(DCFSNZ, "0100 11da ffff ffff", "fda", F),
    D(DECF, "0000 01da ffff ffff", "fda", F),
    D(DECFSZ, "0010 11da ffff ffff", "fda", F),
    D(GOTO, "1110 1111 kkkk kkkk", "k", RELOCT_GOTO, -1, RELOCT_CALL2, 1),
    D(HALT, "0000 0000 0000 0001", ""),
    D(INCF, "0010 10da ffff ffff", "fda", F),
    D(INCFSZ, "0011 11da ffff ffff", "fda", F),
    D(INFSNZ, "0100 10da ffff ffff", "fda", F),
    D(IORLW, "0000 1001 kkkk kkkk", "k", F),
    D(IORWF, "0001 00da ffff ffff", "fda", F),
    D(LFSR, "1110 1110 00rr kkkk", "rk", -1, RELOCT_LFSR1, RELOCT_LFSR2, 2),
    D(LOG, "0000 0000 0010 0001", ""),
    D(MOVF, "0101 00da ffff ffff", "fda", F),
    // The destination, operand 1, lies wholly in the second word.
    D(MOVFF, "1100 ffff ffff ffff", "f", RELOCT_FF1, -1, RELOCT_FF2, 2, 2),
    D(MOVLB, "0000 0001 kkkk kkkk", "k", RELOCT_MOVLB),
    D(MOVLW, "0000 1110 kkkk kkkk", "k", F),
    D(MOVWF, "0110 111a ffff ffff", "fa", F),
    D(MULLW, "0000 1101 kkkk kkkk", "k", F),
    D(MULWF, "0000 001a ffff ffff", "fa", F),
    D(NEGF, "0110 110a ffff ffff", "fa", F),
    D(NOP, "0000 0000 0000 0000", ""),
    D(PAUSE, "0000 0000 0010 0010", ""),
    D(POP, "0000 0000 0000 0110", ""),
    D(PUSH, "0000 0000 0000 0101", ""),
    D(RCALL, "1101 1nnn nnnn nnnn", "n", BRANCH, -1, -1, 0),
    D(RESET, "0000 0000 1111 1111", ""),
    D(RETFIE, "0000 0000 0001 000s", "s"),
    D(RETLW, "0000 1100 kkkk kkkk", "k", F),
    D(RETURN, "0000 0000 0001 001s", "s"),
    D(RLCF, "0011 01da ffff ffff", "fda", F),
    D(RLNCF, "0100 01da ffff ffff", "fda", F),
    D(RRCF, "0011 00da ffff ffff", "fda", F),
    D(RRNCF, "0100 00da ffff ffff", "fda", F),
    D(SETF, "0110 100a ffff ffff", "fa", F),
    D(SLEEP, "0000 0000 0000 0011", ""),
    D(STOP, "0000 0000 0010 0000", ""),
    D(SUBFWB, "0101 01da ffff ffff", "fda", F),
    D(SUBLW, "0000 1000 kkkk kkkk", "k", F),
    D(SUBWF, "0101 11da ffff ffff", "fda", F),
    D(SUBWFB, "0101 10da ffff ffff", "fda", F),
    D(SWAPF, "0011 10da ffff ffff", "fda", F),
    D(TBLRD, "0000 0000 0000 1000", ""),
    D(TBLRDPOSTDEC, "0000 0000 0000 1010", ""),
    D(TBLRDPOSTINC, "0000 0000 0000 1001", ""),
    D(TBLRDPREINC, "0000 0000 0000 1011", ""),
    D(TBLWT, "0000 0000 0000 1100", ""),
    D(TBLWTPOSTDEC, "0000 0000 0000 1110", ""),
    D(TBLWTPOSTINC, "0000 0000 0000 1101", ""),
    D(TBLWTPREINC, "0000 0000 0000 1111", ""),
    D(TRAP, "0000 0000 1110 0000", "", -1, -1, -1, 0),
    D(TRET, "0000 0000 1110 0001", "", -1, -1, -1, 0),
    D(TSTFSZ, "0110 011a ffff ffff", "fa", F),
    D(WORD2, "1111 kkkk kkkk kkkk", "k"),
    D(XORLW, "0000 1010 kkkk kkkk", "k", F),
    D(XORWF, "0001 10da ffff ffff", "fda", F),
};

// Adding or removing a row means changing its count here too, which catches a row lost or repeated
// while editing a table.
static_assert(sizeof kBexa / sizeof kBexa[0] == 37, "Bexa has 37 instructions");
static_assert(sizeof kCorra / sizeof kCorra[0] == 61, "Corra has 61 instructions");
static_assert(sizeof kAvrel / sizeof kAvrel[0] == 33, "Avrel has 33 instructions");
// The count includes WORD2, which is a row of its own so that the second word of a two-word
// instruction can be decoded as well.
static_assert(sizeof kDalvo / sizeof kDalvo[0] == 82, "Dalvo has 82 instructions");

// Maps an instruction id to its row number, negative where the family lacks the instruction.
// Entries are int8_t, so a table can have at most 128 rows; the largest has 82.
constexpr auto kBexaIndex = makeIndex(kBexa);
constexpr auto kCorraIndex = makeIndex(kCorra);
constexpr auto kAvrelIndex = makeIndex(kAvrel);
constexpr auto kDalvoIndex = makeIndex(kDalvo);

// The order matters because layouts overlap. On Bexa the word 0x0063 fits both SLEEP and TRIS with
// f = 3, and on Avrel the word 0x003 does the same, so whichever row comes first in this order
// decides the decoding.
constexpr auto kBexaOrder = makeDecodeOrder(kBexa, 14, TRIS);
constexpr auto kCorraOrder = makeDecodeOrder(kCorra, 16, TRIS);
constexpr auto kAvrelOrder = makeDecodeOrder(kAvrel, 12, TRIS);
constexpr auto kDalvoOrder = makeDecodeOrder(kDalvo, 16, TRIS);

// N ties the rows to their decode order, so an order of another length does not compile. The index
// has the same type for every family, so the compiler would not notice one taken from another
// table. Family keeps bare pointers into both arrays, which must therefore be constants of static
// lifetime, not temporaries.
template <std::size_t N>
constexpr Family makeFamily(int width, const Row (&rows)[N], const std::array<uint8_t, N> &order,
                            const std::array<int8_t, kIdCount> &index)
{
    return Family{width, widthMask(width), rows, N, order.data(), index.data()};
}

// Indexed by family code; entry 0 is unused.
constexpr Family kFamilies[5] = {
    Family{0, 0, nullptr, 0, nullptr, nullptr},
    makeFamily(14, kBexa, kBexaOrder, kBexaIndex),
    makeFamily(16, kCorra, kCorraOrder, kCorraIndex),
    makeFamily(12, kAvrel, kAvrelOrder, kAvrelIndex),
    makeFamily(16, kDalvo, kDalvoOrder, kDalvoIndex),
};

} // namespace

// The code must be one of the four core families. Entry 0 holds null pointers, so a Family taken
// from it could not be used by findRow().
const Family &family(uint8_t code)
{
    TQ_ASSERT(code >= CORE_BEXA && code <= CORE_DALVO);
    return kFamilies[code];
}

const Row *findRow(const Family &f, uint8_t id)
{
    // The range test must come first, since it guards the read of the index. Row 0 is a valid
    // result (ADDLW on Bexa), hence the test for a negative entry. BRA on Bexa gives nullptr.
    if (id >= kIdCount || f.index[id] < 0)
        return nullptr;
    return &f.rows[f.index[id]];
}

// Tries the rows one by one in decode order and returns the first whose opcode bits agree. For the
// Avrel word 0xC05, MOVLW has mask 0xF00 and pattern 0xC00; 0xC05 & 0xF00 is 0xC00, so it matches
// and 0x05 is left as the literal.
const Row *matchRowBySearch(const Family &f, uint16_t word)
{
    // Bits above the family's width are ignored: 0xFC05 on Avrel is looked up as 0xC05.
    const uint16_t bits = word & f.widthMask;
    for (std::size_t i = 0; i < f.count; ++i) {
        const Row &row = f.rows[f.decodeOrder[i]];
        if ((bits & row.mask) == row.pattern)
            return &row;
    }
    // Not every word is an instruction; the Avrel word 0x008, for instance, fits no row.
    return nullptr;
}

namespace {

// Cannot collide with a row number, as the highest one in use is 81, in the Dalvo table.
constexpr uint8_t kNoRow = 0xFF;

// The row of every word of the family (kNoRow where none matches), as the
// search above finds it. Every row writes the words it matches, enumerated
// as the subsets of its non-opcode bits; the rows go in the reverse of the
// decode order so that the row tried first writes a shared word last.
std::vector<uint8_t> buildDecodeIndex(const Family &f)
{
    // Checking Dalvo covers the other families, whose tables are shorter. A family that outgrows
    // it would need this check instead.
    static_assert(sizeof kDalvo / sizeof kDalvo[0] < kNoRow, "row numbers fit a byte");
    // One entry for each word value, so 4096 for the 12-bit family and 65536 for the 16-bit ones.
    std::vector<uint8_t> index(std::size_t(f.widthMask) + 1, kNoRow);
    // The decrement happens inside the test, so the unsigned counter reaches row 0 and stops there
    // without wrapping.
    for (std::size_t i = f.count; i-- > 0;) {
        const uint8_t r = f.decodeOrder[i];
        const Row &row = f.rows[r];
        // The complement is taken in int and would set bits above the word; the width mask removes
        // them, which keeps every index below within the vector.
        const uint16_t free = static_cast<uint16_t>(f.widthMask & ~row.mask);
        uint16_t subset = 0;
        // The body runs before the test because the empty subset is a word too. A row without free
        // bits, such as CLRWDT, writes its single word and stops.
        do {
            index[row.pattern | subset] = r;
            // Steps to the next larger subset of the free bits: subtracting makes the carry skip
            // the fixed bits. With free = 5 the subsets are 0, 1, 4 and 5, after which (5 - 5) & 5
            // gives 0 and ends the loop.
            subset = static_cast<uint16_t>((subset - free) & free);
        } while (subset != 0);
    }
    return index;
}

// The decode index of a family by its code, each made on its first use (a
// program that reads one family, as the compiler does, builds no other).
const std::vector<uint8_t> &decodeIndex(uint8_t code)
{
    static std::array<std::vector<uint8_t>, 5> sIndexes;
    std::vector<uint8_t> &index = sIndexes[code];
    // An empty vector means not built yet; a built one has at least 4096 entries, so the test
    // never builds an index twice.
    if (index.empty())
        index = buildDecodeIndex(kFamilies[code]);
    return index;
}

// Expects a valid family code, which both callers establish beforehand. Masking the word keeps the
// lookup inside the vector even when bits above the family's width are set.
const Row *indexedRow(uint8_t code, uint16_t word)
{
    const Family &f = kFamilies[code];
    const uint8_t r = decodeIndex(code)[word & f.widthMask];
    return r == kNoRow ? nullptr : &f.rows[r];
}

} // namespace

// Recovers the family code by comparing addresses, so f must be the very object returned by
// family(). A copy with equal contents matches none and ends at the assertion. A null result for a
// genuine family just means that no row fits the word.
const Row *matchRow(const Family &f, uint16_t word)
{
    for (uint8_t code = CORE_BEXA; code <= CORE_DALVO; ++code) {
        if (&f == &kFamilies[code])
            return indexedRow(code, word);
    }
    TQ_ASSERT(0);
    return nullptr;
}

// For callers that know the family has the instruction; where it may be absent, findRow() reports
// that with nullptr.
const Row &rowOf(uint8_t id, uint8_t familyCode)
{
    const Row *row = findRow(family(familyCode), id);
    TQ_ASSERT(row != nullptr);
    return *row;
}

// For words already known to be instructions of the family. A word that may fit no row belongs
// with matchRow(), which returns nullptr for it.
const Row &rowOfWord(uint16_t word, uint8_t familyCode)
{
    TQ_ASSERT(familyCode >= CORE_BEXA && familyCode <= CORE_DALVO);
    const Row *row = indexedRow(familyCode, word);
    TQ_ASSERT(row != nullptr);
    return *row;
}

} // namespace ltinst
