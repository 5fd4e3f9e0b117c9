// Relocation patching: every relocation type of every core family, with the
// range, evenness and destination checks and their messages.
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include "linktestutil.h"

namespace {

// Each call works on the bytes the earlier ones left in d, so the expected values hold only in
// this order. After the byte offset and the value, insertBits takes the first source bit, the
// first destination bit and the width.
TEST(PatchBits, InsertBitsWritesOnlyTheFieldOfTheWord)
{
    const std::vector<unsigned char> start = {0xFF, 0xFF, 0xAA, 0x55};
    Data d(4, start.data());
    insertBits(d, 2, 0x0, 4, 3, 6);  // clears bits 3..8 of the word at byte 2
    EXPECT_EQ(d.ptr()[0], 0xFF);
    EXPECT_EQ(d.ptr()[1], 0xFF);
    EXPECT_EQ(d.ptr()[2], 0x02);  // 0xAA with bits 3..7 cleared
    EXPECT_EQ(d.ptr()[3], 0x54);  // 0x55 with bit 8 (bit 0 here) cleared
    // Bits 8 to 23 of 0x12345678 are 0x3456. Stored low byte first, they make byte 0 0x56 and byte
    // 1 0x34; the source bits outside the field do not matter.
    insertBits(d, 0, 0x12345678, 8, 0, 16);
    EXPECT_EQ(d.ptr()[0], 0x56);
    EXPECT_EQ(d.ptr()[1], 0x34);
    // setBit numbers bits through the whole buffer: bit 31 is bit 7 of byte 3, so 0x54 becomes
    // 0xD4 and returns to 0x54 when the bit is cleared.
    setBit(d, 31, 1);
    EXPECT_EQ(d.ptr()[3], 0xD4);
    setBit(d, 31, 0);
    EXPECT_EQ(d.ptr()[3], 0x54);
    // Sixteen bits from byte 3 would reach bit 39 of a 32-bit buffer, which must end the process
    // with code 1. EXPECT_EXIT runs the call in a child process, so the test itself carries on.
    EXPECT_EXIT(insertBits(d, 3, 0xFF, 0, 0, 16), testing::ExitedWithCode(1), "bitPos < 8 \\* d.size \\(\\)");
    // 20 + 12 is exactly 32 and the bound is strict, so even a field that ends at the top bit of
    // the value is refused.
    EXPECT_EXIT(insertBits(d, 0, 0xFF, 20, 0, 12), testing::ExitedWithCode(1), "\\(srcBegin \\+ width\\) < 32");
}

// Rows are positional initialisers, so the field order is part of every table. A row that sets a
// late field such as sectionSize must spell out message, offset, vaddr and loadStart before it; a
// new field belongs at the end, with a default.
struct PatchCase {
    const char *what;
    const char *device;
    std::uint16_t type;
    std::uint32_t value;              // the symbol's value
    std::vector<std::uint16_t> before;  // the section's words
    std::vector<std::uint16_t> after;   // expected words; empty when the patch fails
    const char *message = "";
    std::int16_t offset = 0;          // r_offset
    std::uint32_t vaddr = 0;          // r_vaddr
    std::uint32_t loadStart = 0x100;  // where the input's part of the section begins
    std::uint32_t sectionSize = 0;    // > 0: the symbol is a reference to section "sec" of this size
};

// Every row gets its own Linker, so no memory or section size carries over from one row to the
// next. setUp, if given, runs on each of these linkers before the processor is chosen.
void runCases(const std::vector<PatchCase> &cases, const std::function<void(Linker &)> &setUp = nullptr)
{
    for (const PatchCase &c : cases) {
        Linker linker;
        if (setUp)
            setUp(linker);
        setProcessor(linker, c.device);
        std::vector<unsigned char> bytes;
        // The low byte goes first, matching the way the words are joined again below, so the
        // result does not depend on the byte order of the host.
        for (std::uint16_t w : c.before) {
            bytes.push_back(static_cast<unsigned char>(w));
            bytes.push_back(static_cast<unsigned char>(w >> 8));
        }
        Data data(static_cast<std::uint32_t>(bytes.size()), bytes.data());
        syment sym;
        // A section reference is the symbol ".sec", while its size is filed in cScnSize under
        // "sec", without the dot. The name "target" is quoted by the expected error texts, so the
        // two must change together.
        const std::string name = c.sectionSize ? ".sec" : "target";
        // No terminator is copied. Both names are shorter than the eight characters a COFF symbol
        // can hold in place, so the string table passed to doPatch needs no entry for them.
        std::memcpy(sym._n_name, name.data(), name.size());
        sym.n_value = c.value;
        sym.n_sclass = C_EXT;
        // In COFF, section number 0 marks an external symbol that is not defined here, which is
        // what a reference to a section's size or end looks like; 1 makes it an ordinary defined
        // symbol.
        sym.n_scnum = c.sectionSize ? 0 : 1;
        if (c.sectionSize)
            linker.cScnSize["sec"] = c.sectionSize;
        const std::vector<SymEntry> symbols = {SymEntry(sym)};
        reloc rel;
        // r_vaddr is the offset of the patched word inside data, and loadStart + r_vaddr is its
        // address. With 0x100 and 2 the word lies at 0x102, so a BRA to 0x110 counts from 0x104
        // and stores 0xC / 2 = 6.
        rel.r_vaddr = c.vaddr;
        rel.r_symndx = 0;
        rel.r_offset = c.offset;
        rel.r_type = c.type;
        std::string error;
        const int ok = linker.doPatch(c.loadStart, data, rel, symbols, StringTable(), error);
        // An empty after list is the only mark of an expected failure. Such a row checks the
        // return value and the exact message, but not what the bytes look like afterwards.
        if (c.after.empty()) {
            EXPECT_EQ(ok, 0) << c.what;
            EXPECT_EQ(error, c.message) << c.what;
            continue;
        }
        EXPECT_EQ(ok, 1) << c.what << ": " << error;
        std::vector<std::uint16_t> words;
        for (std::uint32_t k = 0; k + 1 < data.size(); k += 2)
            words.push_back(static_cast<std::uint16_t>(data.ptr()[k] | (data.ptr()[k + 1] << 8)));
        // All words are compared, not just the patched one, so filler such as 0x5555 or 0x777 in a
        // row shows that the patch stopped where it should.
        EXPECT_EQ(words, c.after) << c.what;
    }
}

const char *const kAligned =
    "Symbol 'target' is not word-aligned.\nIt cannot be used as the target of a call or goto instruction.";
const char *const kRange = "Symbol 'target' out of range of relative branch instruction.";
const char *const kUnsupported = "unsupported relocation type.";

// Addresses count bytes here while calls, gotos and branches store word numbers, hence the
// evenness checks. CALL and CALL2 patch the two halves of one instruction separately, so only the
// first half has to reject an odd target.
TEST(PatchDalvo, EveryRelocationType)
{
    const char *d = kDalvoDevice;
    // CALL of 0x1234 stores the low byte of word 0x91A, giving 0xEC1A; CALL2 stores the bits above
    // it, giving 0xF009. The SCNSZ rows use only size plus addend: 0x2FFF0 + 0x10 has 3 as its
    // upper byte. The SCNEND rows mean the last address inside the section: 0x100 + 0x20 - 1 =
    // 0x11F, so LOW gives 0x1F and HIGH gives 0x01.
    runCases({
        {"CALL", d, RELOCT_CALL, 0x1234, {0xEC00, 0xF000}, {0xEC1A, 0xF000}},
        {"CALL to an odd address", d, RELOCT_CALL, 0x1235, {0xEC00}, {}, kAligned},
        {"GOTO with addend", d, RELOCT_GOTO, 0x1FFFFC, {0xEF00}, {0xEFFF}, "", 2},
        {"CALL2 has no evenness check", d, RELOCT_CALL2, 0x1235, {0xEC00, 0xF000}, {0xEC00, 0xF009}, "", 0, 2},
        {"CALL2 of the top address", d, RELOCT_CALL2, 0x1FFFFE, {0xF000}, {0xFFFF}},
        {"HIGH", d, RELOCT_HIGH, 0x1234, {0x0E00}, {0x0E12}},
        {"BANKSEL", d, RELOCT_BANKSEL, 0x3A5, {0x0100}, {0x0103}},
        {"IBANKSEL", d, RELOCT_IBANKSEL, 0x3A5, {0x0000}, {0x0003}},
        {"MOVLB", d, RELOCT_MOVLB, 0x5A5, {0x0100}, {0x0105}},
        {"LOW", d, RELOCT_LOW, 0x1234, {0x0EFF}, {0x0E34}},
        {"F", d, RELOCT_F, 0x1234, {0x6E00}, {0x6E34}},
        {"LFSR2", d, RELOCT_LFSR2, 0xABC, {0xF000}, {0xF0BC}},
        {"ALL", d, RELOCT_ALL, 0xBEEF, {0x0000}, {0xBEEF}},
        {"FF1", d, RELOCT_FF1, 0x123, {0xCFFF}, {0xC123}},
        {"FF2", d, RELOCT_FF2, 0xFF8, {0xF000}, {0xFFF8}},
        {"FF2 to PCL", d, RELOCT_FF2, 0xFF9, {0xF000}, {}, "PCL cannot be used as the destination of a MOVFF instruction."},
        {"FF2 to TOSL", d, RELOCT_FF2, 0xFFD, {0xF000}, {}, "TOSL cannot be used as the destination of a MOVFF instruction."},
        {"FF2 to TOSH", d, RELOCT_FF2, 0xFFE, {0xF000}, {}, "TOSH cannot be used as the destination of a MOVFF instruction."},
        {"FF2 to TOSU", d, RELOCT_FF2, 0xFFF, {0xF000}, {}, "TOSU cannot be used as the destination of a MOVFF instruction."},
        {"LFSR1", d, RELOCT_LFSR1, 0xABC, {0xEE00}, {0xEE0A}},
        // Branches from the word at 0x100 (0x1000): D = target - 0x102 (0x1002).
        {"BRA to the farthest word ahead", d, RELOCT_BRA, 0x102 + 2046, {0xD000}, {0xD3FF}},
        {"BRA one word too far ahead", d, RELOCT_BRA, 0x102 + 2048, {0xD000}, {}, kRange},
        {"BRA to the farthest word back", d, RELOCT_BRA, 0x1002 - 2048, {0xD000}, {0xD400}, "", 0, 0, 0x1000},
        {"BRA one word too far back", d, RELOCT_BRA, 0x1002 - 2050, {0xD000}, {}, kRange, 0, 0, 0x1000},
        {"BRA to an odd address", d, RELOCT_BRA, 0x103, {0xD000}, {}, kAligned},
        {"BRA from the second word of the part", d, RELOCT_BRA, 0x110, {0x0000, 0xD000}, {0x0000, 0xD006}, "", 0, 2},
        {"CONDBRA back one word", d, RELOCT_CONDBRA, 0x100, {0xE000}, {0xE0FF}},
        {"CONDBRA farthest ahead", d, RELOCT_CONDBRA, 0x102 + 254, {0xE000}, {0xE07F}},
        {"CONDBRA farthest back", d, RELOCT_CONDBRA, 0x102 - 256, {0xE000}, {0xE080}},
        {"CONDBRA too far ahead", d, RELOCT_CONDBRA, 0x102 + 256, {0xE000}, {}, kRange},
        {"CONDBRA to an odd address", d, RELOCT_CONDBRA, 0x105, {0xE000}, {}, kAligned},
        {"UPPER", d, RELOCT_UPPER, 0x123456, {0x0E00}, {0x0E12}},
        {"SCNSZ_LOW", d, RELOCT_SCNSZ_LOW, 0x100, {0x0E00}, {0x0E34}, "", 0, 0, 0x100, 0x1234},
        {"SCNSZ_HIGH", d, RELOCT_SCNSZ_HIGH, 0x100, {0x0E00}, {0x0E12}, "", 0, 0, 0x100, 0x1234},
        {"SCNSZ_UPPER with addend", d, RELOCT_SCNSZ_UPPER, 0x100, {0x0E00}, {0x0E03}, "", 0x10, 0, 0x100, 0x2FFF0},
        {"SCNEND_LOW", d, RELOCT_SCNEND_LOW, 0x100, {0x0E00}, {0x0E1F}, "", 0, 0, 0x100, 0x20},
        {"SCNEND_HIGH", d, RELOCT_SCNEND_HIGH, 0x100, {0x0E00}, {0x0E01}, "", 0, 0, 0x100, 0x20},
        {"SCNEND_UPPER", d, RELOCT_SCNEND_UPPER, 0x1F0000, {0x0E00}, {0x0E1F}, "", 0, 0, 0x100, 0x10},
        {"SCNEND_LFSR1", d, RELOCT_SCNEND_LFSR1, 0x100, {0xEE00}, {0xEE01}, "", 0, 0, 0x100, 0x20},
        {"SCNEND_LFSR2 with addend", d, RELOCT_SCNEND_LFSR2, 0x100, {0xF000}, {0xF020}, "", 1, 0, 0x100, 0x20},
        {"a section type against a plain symbol", d, RELOCT_SCNSZ_LOW, 0x100, {0x0E00}, {},
         "relocation of a section's size or end names symbol 'target', which is not a section reference."},
        {"a word past the section's data", d, RELOCT_LOW, 0x12, {0x0E00}, {},
         "relocation at offset 0x00000002 lies outside the section's data.", 0, 2},
        {"PAGESEL", d, RELOCT_PAGESEL, 0, {0}, {}, kUnsupported},
        {"P", d, RELOCT_P, 0, {0}, {}, kUnsupported},
        {"TRIS", d, RELOCT_TRIS, 0, {0}, {}, kUnsupported},
        {"MOVLR", d, RELOCT_MOVLR, 0, {0}, {}, kUnsupported},
        {"PAGESEL_WREG", d, RELOCT_PAGESEL_WREG, 0, {0}, {}, kUnsupported},
        {"PAGESEL_BITS", d, RELOCT_PAGESEL_BITS, 0, {0}, {}, kUnsupported},
        {"type 0", d, 0, 0, {0}, {}, kUnsupported},
        {"type 33", d, 33, 0, {0}, {}, kUnsupported},
    });
}

// Each word starts with the opposite flag from the one expected, so the patch has to clear the bit
// as well as set it. The low byte already holds the address and must stay as it is.
TEST(PatchDalvo, AccessBitFollowsTheAccessBanks)
{
    const char *d = kDalvoDevice;
    // MOVWF-like words whose bit 8 is the banked flag.
    runCases({{"inside an access bank", d, RELOCT_ACCESS, 0x20, {0x6F20}, {0x6E20}},
              {"in the second access bank", d, RELOCT_ACCESS, 0xF80, {0x6F80}, {0x6E80}},
              {"outside", d, RELOCT_ACCESS, 0x80, {0x6E80}, {0x6F80}}},
             [](Linker &l) {
                 // Two separate ranges make sure that every access bank is searched: 0xF80 lies
                 // only in the second, and 0x80 falls between the two.
                 addMemory(l, "ACCESSBANK", "acc0", 0x00, 0x5F);
                 addMemory(l, "ACCESSBANK", "acc1", 0xF60, 0xFFF);
             });
    // Without setUp the linker has no memories, so even a low address such as 0x20 counts as
    // banked and bit 8 is set.
    runCases({{"no access bank at all", d, RELOCT_ACCESS, 0x20, {0x6E20}, {0x6F20}}});
}

// The unsupported SCNSZ_LOW row still passes a section size, so its refusal comes from the core
// family and not from the symbol being a plain one.
TEST(PatchCorra, EveryRelocationType)
{
    const char *d = kCorraDevice;
    // GOTO keeps 13 bits of 0x3FFF, so 0xC000 becomes 0xDFFF. BANKSEL replaces the whole word,
    // which is why it starts as 0xFFFF: 0x125 puts bank 1 in the upper nibble of the low byte
    // (0xBA10), 0x305 puts bank 3 in the lower one (0xB803). PAGESEL writes two words, so a
    // section with only one fails even though its first word is inside.
    runCases({
        {"CALL", d, RELOCT_CALL, 0x1ABC, {0xE000}, {0xFABC}},
        {"GOTO keeps the opcode", d, RELOCT_GOTO, 0x3FFF, {0xC000}, {0xDFFF}},
        {"HIGH", d, RELOCT_HIGH, 0x1234, {0xB000}, {0xB012}},
        {"LOW", d, RELOCT_LOW, 0x1234, {0xB000}, {0xB034}},
        {"F", d, RELOCT_F, 0x1234, {0x0100}, {0x0134}},
        {"P", d, RELOCT_P, 0x15, {0x6000}, {0x7500}},
        {"BANKSEL of a general-purpose register", d, RELOCT_BANKSEL, 0x125, {0xFFFF}, {0xBA10}},
        {"BANKSEL of a special-function register", d, RELOCT_BANKSEL, 0x305, {0xFFFF}, {0xB803}},
        {"IBANKSEL", d, RELOCT_IBANKSEL, 0x225, {0x0000}, {0xBA20}},
        {"PAGESEL", d, RELOCT_PAGESEL, 0x1234, {0xFFFF, 0xFFFF}, {0xB012, 0x0103}},
        {"PAGESEL_WREG", d, RELOCT_PAGESEL_WREG, 0x0FFF, {0, 0, 0x5555}, {0xB00F, 0x0103, 0x5555}},
        {"PAGESEL without room for its second word", d, RELOCT_PAGESEL, 0x1234, {0}, {},
         "relocation at offset 0x00000000 lies outside the section's data."},
        {"ALL", d, RELOCT_ALL, 0xBEEF, {0}, {0xBEEF}},
        {"MOVLR", d, RELOCT_MOVLR, 0x345, {0xBA00}, {0xBA30}},
        {"MOVLB", d, RELOCT_MOVLB, 0x345, {0xB800}, {0xB803}},
        {"TRIS", d, RELOCT_TRIS, 0, {0}, {}, kUnsupported},
        {"CALL2", d, RELOCT_CALL2, 0, {0}, {}, kUnsupported},
        {"BRA", d, RELOCT_BRA, 0, {0}, {}, kUnsupported},
        {"UPPER", d, RELOCT_UPPER, 0, {0}, {}, kUnsupported},
        {"ACCESS", d, RELOCT_ACCESS, 0, {0}, {}, kUnsupported},
        {"PAGESEL_BITS", d, RELOCT_PAGESEL_BITS, 0, {0}, {}, kUnsupported},
        {"SCNSZ_LOW", d, RELOCT_SCNSZ_LOW, 0, {0}, {}, kUnsupported, 0, 0, 0, 4},
    });
}

TEST(PatchAvrel, EveryRelocationType)
{
    const char *d = kAvrelDevice;   // four pages, four banks
    // Bank and page selection writes one bit instruction per address bit, 0x5xx to set and 0x4xx
    // to clear. For BANKSEL, 0x25 has bit 5 set and bit 6 clear, giving 0x5A4 and 0x4C4. PAGESEL
    // looks at bits 9 and 10 in the same way. Two pages need only the first instruction and one
    // page needs none; that still counts as success, with the words left alone.
    runCases({
        {"CALL", d, RELOCT_CALL, 0x0FF, {0x900}, {0x9FF}},
        {"GOTO", d, RELOCT_GOTO, 0x1FF, {0xA00}, {0xBFF}},
        {"HIGH", d, RELOCT_HIGH, 0x1234, {0xC00}, {0xC12}},
        {"LOW", d, RELOCT_LOW, 0x1234, {0xC00}, {0xC34}},
        {"BANKSEL, both bits set", d, RELOCT_BANKSEL, 0x65, {0, 0}, {0x5A4, 0x5C4}},
        {"BANKSEL, bit 6 clear", d, RELOCT_BANKSEL, 0x25, {0, 0}, {0x5A4, 0x4C4}},
        {"IBANKSEL, both clear", d, RELOCT_IBANKSEL, 0x05, {0xFFF, 0xFFF}, {0x4A4, 0x4C4}},
        {"PAGESEL on four pages", d, RELOCT_PAGESEL, 0x200, {0, 0}, {0x5A3, 0x4C3}},
        {"PAGESEL_BITS on four pages", d, RELOCT_PAGESEL_BITS, 0x600, {0, 0}, {0x5A3, 0x5C3}},
        {"ALL", d, RELOCT_ALL, 0xBEEF, {0}, {0xBEEF}},
        {"F", d, RELOCT_F, 0x3F, {0x020}, {0x03F}},
        {"TRIS", d, RELOCT_TRIS, 0xE, {0x000}, {0x006}},
        {"P", d, RELOCT_P, 0, {0}, {}, kUnsupported},
        {"MOVLR", d, RELOCT_MOVLR, 0, {0}, {}, kUnsupported},
        {"BRA", d, RELOCT_BRA, 0, {0}, {}, kUnsupported},
        {"PAGESEL_WREG", d, RELOCT_PAGESEL_WREG, 0, {0}, {}, kUnsupported},
        {"SCNEND_LOW", d, RELOCT_SCNEND_LOW, 0, {0}, {}, kUnsupported, 0, 0, 0, 4},
        {"PAGESEL on two pages", "1A107", RELOCT_PAGESEL, 0x200, {0, 0x777}, {0x5A3, 0x777}},
        {"PAGESEL on one page", "1A184", RELOCT_PAGESEL, 0x200, {0x111, 0x777}, {0x111, 0x777}},
    });
}

TEST(PatchBexa, EveryRelocationType)
{
    const char *d = kBexaDevice;   // two pages, four banks
    // BANKSEL of 0x80 has bit 7 set and bit 8 clear, giving 0x1683 and 0x1303; fewer banks mean
    // fewer words written. IBANKSEL depends on bit 8 alone, so 0x80 yields the clearing form
    // 0x1383. PAGESEL loads the high byte of the address, 0x12 of 0x1234, while PAGESEL_BITS sets
    // or clears single bits, one for two pages and two for four.
    runCases({
        {"CALL", d, RELOCT_CALL, 0x7FF, {0x2000}, {0x27FF}},
        {"GOTO", d, RELOCT_GOTO, 0xFFF, {0x2800}, {0x2FFF}},
        {"HIGH", d, RELOCT_HIGH, 0x1234, {0x3000}, {0x3012}},
        {"LOW", d, RELOCT_LOW, 0x1234, {0x3000}, {0x3034}},
        {"BANKSEL on four banks", d, RELOCT_BANKSEL, 0x180, {0, 0}, {0x1683, 0x1703}},
        {"BANKSEL, bank 1", d, RELOCT_BANKSEL, 0x80, {0, 0}, {0x1683, 0x1303}},
        {"BANKSEL on two banks", "1B209T", RELOCT_BANKSEL, 0x80, {0, 0x777}, {0x1683, 0x777}},
        {"BANKSEL on one bank", "1B461L", RELOCT_BANKSEL, 0x80, {0x111, 0x777}, {0x111, 0x777}},
        {"PAGESEL", d, RELOCT_PAGESEL, 0x1234, {0, 0}, {0x3012, 0x008A}},
        {"PAGESEL_WREG", d, RELOCT_PAGESEL_WREG, 0x0800, {0, 0}, {0x3008, 0x008A}},
        {"ALL", d, RELOCT_ALL, 0xBEEF, {0}, {0xBEEF}},
        {"IBANKSEL on four banks", d, RELOCT_IBANKSEL, 0x100, {0}, {0x1783}},
        {"IBANKSEL, bit 8 clear", d, RELOCT_IBANKSEL, 0x80, {0}, {0x1383}},
        {"IBANKSEL on two banks", "1B209T", RELOCT_IBANKSEL, 0x100, {0x111}, {0x111}},
        {"F", d, RELOCT_F, 0x1FF, {0x0080}, {0x00FF}},
        {"PAGESEL_BITS on two pages", d, RELOCT_PAGESEL_BITS, 0x800, {0, 0x777}, {0x158A, 0x777}},
        {"PAGESEL_BITS on four pages", "1B227T", RELOCT_PAGESEL_BITS, 0x1800, {0, 0}, {0x158A, 0x160A}},
        {"PAGESEL_BITS on one page", "1B461L", RELOCT_PAGESEL_BITS, 0x800, {0x111}, {0x111}},
        {"P", d, RELOCT_P, 0, {0}, {}, kUnsupported},
        {"TRIS", d, RELOCT_TRIS, 0, {0}, {}, kUnsupported},
        {"MOVLB", d, RELOCT_MOVLB, 0, {0}, {}, kUnsupported},
        {"BRA", d, RELOCT_BRA, 0, {0}, {}, kUnsupported},
        {"ACCESS", d, RELOCT_ACCESS, 0, {0}, {}, kUnsupported},
        {"SCNSZ_HIGH", d, RELOCT_SCNSZ_HIGH, 0, {0}, {}, kUnsupported, 0, 0, 0, 4},
    });
}

} // namespace
