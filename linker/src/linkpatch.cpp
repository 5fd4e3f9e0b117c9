// Relocation patching: the Avrel call check, and one patcher per core family
// behind a dispatcher that writes the final symbol values into the words of
// the input sections: calls, gotos and branches with their reach and
// evenness checks, bank and page selects, literal address parts, MOVFF
// destinations, section sizes and ends. On the 12-bit core a call into the
// upper half of a page is refused.
#include "linker.h"

#include <iostream>

#include "ltinst.h"
#include "ltinstop.h"
#include "ltproc.h"
#include "textutil.h"
#include "toolmsg.h"
#include "tqassert.h"

// Bits count from the start of the data with the lowest bit of byte 0 first, so bit 8 of a word is
// bit 0 of its second byte: words are stored low byte first. Position 21 falls in byte 2 with mask
// 0x20. The other seven bits of the byte keep their values.
void setBit(Data &d, std::uint32_t bitPos, std::uint32_t value)
{
    TQ_ASSERT(bitPos < 8 * d.size ());
    unsigned char &byte = d.ptr()[bitPos / 8];
    const unsigned char mask = static_cast<unsigned char>(1u << (bitPos % 8));
    if (value)
        byte = static_cast<unsigned char>(byte | mask);
    else
        byte = static_cast<unsigned char>(byte & ~mask);
}

// Copies the field bit by bit, so it may start at any bit and cross a byte boundary, while the
// bits of the word around it, such as an opcode, stay as they were. With rawOffset 4, dstBegin 8
// and width 5 it touches positions 40 to 44, the low five bits of byte 5.
void insertBits(Data &d, std::uint32_t rawOffset, std::uint32_t value, std::uint16_t srcBegin,
                std::uint16_t dstBegin, std::uint16_t width)
{
    const std::uint32_t dsize = d.size();
    TQ_ASSERT(width <= 16);
    TQ_ASSERT(srcBegin < 32);
    TQ_ASSERT(dstBegin < 16);
    // Keeps every shift of value below 32, where the result would be undefined.
    TQ_ASSERT((srcBegin + width) < 32);
    // Only the start is checked here; setBit asserts the position of each single bit. Patch::bits
    // has to refuse a field that runs past the end before it gets this far.
    TQ_ASSERT(rawOffset <= dsize);
    for (std::uint16_t i = 0; i < width; ++i)
        setBit(d, 8 * rawOffset + dstBegin + i, (value >> (srcBegin + i)) & 1u);
}

namespace {

// Returning 0, the failure value of the patchers, lets a caller set the message and leave in one
// statement.
int fail(std::string &error, const std::string &text)
{
    error = text;
    return 0;
}

// The words of one relocation: every write is checked against the section's
// data first, so a relocation of a damaged object is reported, never written
// outside the data.
class Patch {
public:
    // Holds references only, so the data, the relocation and the error string must outlive the
    // Patch; the patchers keep it as a local for one relocation.
    Patch(Data &data, const reloc &rel, std::string &error) : cData(data), cRel(rel), cError(error) {}

    // Bits srcBegin.. of value into bits dstBegin.. of the word at r_vaddr
    // (plus wordOffset bytes).
    bool bits(std::uint32_t value, std::uint16_t srcBegin, std::uint16_t dstBegin, std::uint16_t width,
              std::uint32_t wordOffset = 0)
    {
        // Computed in 64 bits: with a huge r_vaddr a 32-bit sum or the product with 8 could wrap
        // to a small number and pass the check below.
        const std::uint64_t offset = static_cast<std::uint64_t>(cRel.r_vaddr) + wordOffset;
        // The last bit written decides, not the whole word, so an 8-bit field in the final byte is
        // accepted. For 4 bytes of data, a 16-bit field at offset 2 ends at bit 31 and fits; at
        // offset 3 it ends at bit 39 and is refused. Empty data refuses every field.
        const std::uint64_t lastBit = 8 * offset + dstBegin + width - 1;
        if (lastBit >= 8 * static_cast<std::uint64_t>(cData.size())) {
            cError = "relocation at offset " + hexString(cRel.r_vaddr, 4) + " lies outside the section's data.";
            return false;
        }
        // The cast loses nothing, as the offset has been shown to lie inside the data.
        insertBits(cData, static_cast<std::uint32_t>(offset), value, srcBegin, dstBegin, width);
        return true;
    }
    // A whole 16-bit word.
    bool word(std::uint16_t value, std::uint32_t wordOffset = 0) { return bits(value, 0, 0, 16, wordOffset); }

private:
    Data &cData;
    const reloc &cRel;
    std::string &cError;
};

// A word of zeros with the opcode and operands of one instruction.
std::uint16_t encode(std::uint8_t id, std::uint8_t family, std::uint32_t operand0, int operand1 = -1)
{
    // Starts from zero, so the result depends only on the opcode and operands; Patch::word then
    // replaces all 16 bits and nothing of the old word remains. An operand1 of -1 means the
    // instruction has no second operand.
    std::uint16_t w = 0;
    ltinstSetOpcode(&w, id, family);
    ltinstSetOperand0(&w, operand0, family);
    if (operand1 >= 0)
        ltinstSetOperand1(&w, static_cast<std::uint32_t>(operand1), family);
    return w;
}

// BSF f,n when the bit is set, else BCF f,n.
std::uint16_t bitWord(std::uint32_t value, int bit, std::uint32_t f, int n, std::uint8_t family)
{
    return encode(((value >> bit) & 1u) ? BSF : BCF, family, f, n);
}

const char *const kUnsupported = "unsupported relocation type.";

} // namespace

namespace {

// The relocation's symbol: its entry and its name.
struct RelocSymbol {
    syment sym;
    std::string name;
};

// Indexes the table without a check, so namesSymbol must have accepted the relocation first.
RelocSymbol relocSymbol(const reloc &rel, const std::vector<SymEntry> &symbols, const StringTable &strings)
{
    RelocSymbol s;
    s.sym = symbols[rel.r_symndx].sym();
    s.name = Coff::getName(s.sym, strings);
    return s;
}

// Marks the entries of a symbol table that are symbols (not aux entries).
std::vector<char> symbolEntries(const std::vector<SymEntry> &table)
{
    // Each symbol is followed by n_numaux aux entries, which the step jumps over: if entry 0 has
    // two of them, entries 0 and 3 are marked and 1 and 2 stay 0. The result is as long as the
    // table, so a symbol index can be looked up in it directly.
    std::vector<char> isSymbol(table.size(), 0);
    for (std::size_t i = 0; i < table.size(); i += 1 + static_cast<std::size_t>(table[i].sym().n_numaux))
        isSymbol[i] = 1;
    return isSymbol;
}

// A relocation of a damaged object may name an aux entry.
bool namesSymbol(const reloc &rel, const std::vector<char> &isSymbol, std::string &error)
{
    // The bounds test must come first, since it guards the lookup after it.
    if (rel.r_symndx < isSymbol.size() && isSymbol[rel.r_symndx])
        return true;
    error = "relocation at offset " + hexString(rel.r_vaddr, 4) + " names entry " + std::to_string(rel.r_symndx) +
            " of the symbol table, which is not a symbol.";
    return false;
}

// The name that messages show: a section reference shows its section.
std::string shownName(const RelocSymbol &s)
{
    // An external reference named ".code" is shown as "code"; a name without the dot, or a symbol
    // that is no external reference, is shown unchanged.
    if (isExtRef(s.sym) && !s.name.empty() && s.name[0] == '.')
        return s.name.substr(1);
    return s.name;
}

} // namespace

// Checks without changing any data. It computes targets from n_value just as the patchers do, so
// the symbols must already hold their final values. Families other than the two tested here pass
// at once.
int Linker::verifyRelocations(std::string &error)
{
    if (cFamily == CORE_DALVO)
        return verifyNearProgramAddresses(error);
    if (cFamily != CORE_AVREL)
        return 1;
    const std::uint32_t page = ltprocPageSize(cProcessor);
    const std::uint32_t half = page / 2;
    // Without a page size there is nothing to check against, and the remainder below would divide
    // by zero.
    if (page == 0)
        return 1;
    for (const auto &input : cCoff) {
        const std::vector<char> isSymbol = symbolEntries(input->cSymbolTbl);
        for (const auto &number : input->cScnNum) {
            const std::string &name = number.second;
            const auto relocs = input->cReloc.find(name);
            if (relocs == input->cReloc.end())
                continue;
            for (const reloc &rel : relocs->second) {
                if (rel.r_type != RELOCT_CALL)
                    continue;
                std::string message;
                if (!namesSymbol(rel, isSymbol, message))
                    return fail(error, "file '" + input->inputName() + "', section '" + name + "', " + message);
                const RelocSymbol s = relocSymbol(rel, input->cSymbolTbl, input->cStringTbl);
                // The offset passes through a signed 32-bit value, so a negative one still
                // subtracts when added unsigned: 0x102 with offset -2 becomes 0x102 + 0xFFFFFFFE,
                // which wraps to 0x100.
                const std::uint32_t v = s.sym.n_value + static_cast<std::uint32_t>(static_cast<std::int32_t>(rel.r_offset));
                // doPatchAvrel writes only eight bits of a call's target but nine of a goto's,
                // which is why only calls are tested. With a page of 0x200, target 0x2FF leaves
                // 0xFF and passes, while 0x300 leaves 0x100 and is refused.
                if (v % page >= half) {
                    return fail(error, "file '" + input->inputName() + "', section '" + name + "', performs a call to \n" +
                                           " symbol '" + s.name + "' which is not in the lower half of a page.");
                }
            }
        }
    }
    return 1;
}

// Patches the raw data of the inputs in place and stops at the first failure, so after a return of
// 0 some words are already patched and others are not.
int Linker::patchSections(std::string &error)
{
    for (std::size_t i = 0; i < cCoff.size(); ++i) {
        Coff &input = *cCoff[i];
        std::vector<char> isSymbol;
        for (const auto &number : input.cScnNum) {
            const std::string &name = number.second;
            const auto relocs = input.cReloc.find(name);
            if (relocs == input.cReloc.end() || relocs->second.empty())
                continue;
            // Built once per input, and only when a section with relocations turns up.
            if (isSymbol.empty())
                isSymbol = symbolEntries(input.cSymbolTbl);
            // Sections without relocations were skipped above, so only those that need patching
            // must have a place in cScnMem.
            const auto mem = cScnMem.find(name);
            TQ_ASSERT(mem != cScnMem.end());
            const std::uint32_t loadStart = mem->second->loadStart(inputKey(i), name);
            Data &data = input.cRawData[name];
            for (const reloc &rel : relocs->second) {
                std::string message;
                // The order matters: the patchers index the symbol table by r_symndx unchecked, so
                // namesSymbol has to run before doPatch.
                if (!namesSymbol(rel, isSymbol, message) ||
                    !doPatch(loadStart, data, rel, input.cSymbolTbl, input.cStringTbl, message))
                    return fail(error, "file '" + input.inputName() + "', section '" + name + "', " + message);
            }
        }
    }
    return 1;
}

// Only the Dalvo patcher gets loadStart and the string table: it has relative branches, which need
// the address of the patched word, and it names symbols in its messages and looks up sections by
// name.
int Linker::doPatch(std::uint32_t loadStart, Data &data, const reloc &rel, const std::vector<SymEntry> &symbols,
                    const StringTable &strings, std::string &error)
{
    switch (cFamily) {
    case CORE_DALVO:
        return doPatchDalvo(loadStart, data, rel, symbols, strings, error);
    case CORE_CORRA:
        return doPatchCorra(data, rel, symbols, error);
    case CORE_AVREL:
        return doPatchAvrel(data, rel, symbols, error);
    case CORE_BEXA:
        return doPatchBexa(data, rel, symbols, error);
    default:
        TQ_ASSERT(!"core family of the link");
        return 0;
    }
}

int Linker::doPatchDalvo(std::uint32_t loadStart, Data &data, const reloc &rel,
                         const std::vector<SymEntry> &symbols, const StringTable &strings, std::string &error)
{
    const RelocSymbol s = relocSymbol(rel, symbols, strings);
    const std::uint32_t v = s.sym.n_value + static_cast<std::uint32_t>(static_cast<std::int32_t>(rel.r_offset));
    // The address of the patched word itself, needed for the distance of relative branches.
    const std::uint32_t p = loadStart + rel.r_vaddr;
    Patch patch(data, rel, error);
    const std::string aligned = "Symbol '" + shownName(s) + "' is not word-aligned.\n" +
                                "It cannot be used as the target of a call or goto instruction.";

    // Section sizes and ends: the symbol must name a section of the link.
    std::uint32_t size = 0;
    // The range test relies on the numeric order of the relocation types: a size or end type
    // numbered outside these two bounds would skip the lookup and be patched with a size of 0.
    if (rel.r_type >= RELOCT_SCNSZ_LOW && rel.r_type <= RELOCT_SCNEND_LFSR2) {
        // The symbol's name carries a leading dot that the keys of cScnSize lack.
        const bool isScn = !s.name.empty() && s.name[0] == '.' && cScnSize.count(s.name.substr(1)) != 0;
        if (!isScn)
            return fail(error, "relocation of a section's size or end names symbol '" + s.name +
                                   "', which is not a section reference.");
        size = cScnSize[s.name.substr(1)];
    }
    const std::uint32_t sizeValue = size + static_cast<std::uint32_t>(static_cast<std::int32_t>(rel.r_offset));
    // The end is the section's last address, hence the -1: a start of 0x100 and a size of 0x20
    // give 0x11F.
    const std::uint32_t endValue = s.sym.n_value + size + static_cast<std::uint32_t>(static_cast<std::int32_t>(rel.r_offset)) - 1;

    switch (rel.r_type) {
    case RELOCT_CALL:
    case RELOCT_GOTO:
        // The field starts at bit 1 of the address, so an odd target would silently lose its
        // lowest bit.
        if (v & 1)
            return fail(error, aligned);
        // The target is split over two relocations: 0x1234 gives 0x1A here, from bits 1 to 8, and
        // RELOCT_CALL2 writes the rest from bit 9 up, 0x009.
        return patch.bits(v, 1, 0, 8);
    case RELOCT_HIGH:
    case RELOCT_BANKSEL:
    case RELOCT_IBANKSEL:
    case RELOCT_MOVLB:
        return patch.bits(v, 8, 0, 8);
    case RELOCT_LOW:
    case RELOCT_F:
    case RELOCT_LFSR2:
        return patch.bits(v, 0, 0, 8);
    case RELOCT_ALL:
        return patch.bits(v, 0, 0, 16);
    case RELOCT_CALL2:
        return patch.bits(v, 9, 0, 12);
    case RELOCT_FF1:
        return patch.bits(v, 0, 0, 12);
    case RELOCT_FF2: {
        // Only the destination is restricted; RELOCT_FF1 writes the same twelve bits without this
        // test.
        const char *reg = v == 0xFFF ? "TOSU" : v == 0xFFE ? "TOSH" : v == 0xFFD ? "TOSL" : v == 0xFF9 ? "PCL" : nullptr;
        if (reg)
            return fail(error, std::string(reg) + " cannot be used as the destination of a MOVFF instruction.");
        return patch.bits(v, 0, 0, 12);
    }
    case RELOCT_LFSR1:
        // The upper part of a 12-bit address, whose low byte RELOCT_LFSR2 writes: 0x3A7 is split
        // into 3 and 0xA7.
        return patch.bits(v, 8, 0, 4);
    case RELOCT_BRA:
    case RELOCT_CONDBRA: {
        // The distance counts from the word after the branch. The unsigned difference wraps and
        // the cast makes it signed: a branch at 0x100 to 0xF0 gives 0xF0 - 0x102 = -18, stored as
        // -9 words, 0xF7 in eight bits.
        const std::int32_t d = static_cast<std::int32_t>(v - (p + 2));
        const bool bra = rel.r_type == RELOCT_BRA;
        // The fields hold signed word counts: 11 bits reach -1024 to 1023 words, or -2048 to 2046
        // bytes, and 8 bits reach -128 to 127 words, or -256 to 254 bytes.
        if (d > (bra ? 2046 : 254) || d < (bra ? -2048 : -256))
            return fail(error, "Symbol '" + shownName(s) + "' out of range of relative branch instruction.");
        if (d & 1)
            return fail(error, aligned);
        return patch.bits(static_cast<std::uint32_t>(d), 1, 0, bra ? 11 : 8);
    }
    case RELOCT_UPPER:
        return patch.bits(v, 16, 0, 8);
    case RELOCT_ACCESS: {
        // The bit stays 1 unless the address lies in one of the access banks, both ends included;
        // with no access banks it is always 1.
        std::uint32_t banked = 1;
        for (const Memory &m : cAccessBanks) {
            if (m.start() <= v && v <= m.end()) {
                banked = 0;
                break;
            }
        }
        return patch.bits(banked, 0, 8, 1);
    }
    case RELOCT_SCNSZ_LOW:
        return patch.bits(sizeValue, 0, 0, 8);
    case RELOCT_SCNSZ_HIGH:
        return patch.bits(sizeValue, 8, 0, 8);
    case RELOCT_SCNSZ_UPPER:
        return patch.bits(sizeValue, 16, 0, 8);
    case RELOCT_SCNEND_LOW:
    case RELOCT_SCNEND_LFSR2:
        return patch.bits(endValue, 0, 0, 8);
    case RELOCT_SCNEND_HIGH:
        return patch.bits(endValue, 8, 0, 8);
    case RELOCT_SCNEND_UPPER:
        return patch.bits(endValue, 16, 0, 8);
    case RELOCT_SCNEND_LFSR1:
        return patch.bits(endValue, 8, 0, 4);
    default:
        return fail(error, kUnsupported);
    }
}

int Linker::doPatchCorra(Data &data, const reloc &rel, const std::vector<SymEntry> &symbols, std::string &error)
{
    const std::uint32_t v =
        symbols[rel.r_symndx].sym().n_value + static_cast<std::uint32_t>(static_cast<std::int32_t>(rel.r_offset));
    Patch patch(data, rel, error);
    switch (rel.r_type) {
    case RELOCT_CALL:
    case RELOCT_GOTO:
        return patch.bits(v, 0, 0, 13);
    case RELOCT_HIGH:
        return patch.bits(v, 8, 0, 8);
    case RELOCT_LOW:
    case RELOCT_F:
        return patch.bits(v, 0, 0, 8);
    case RELOCT_P:
        // Goes into the upper byte of the word, bits 8 to 12, and leaves the low byte to another
        // relocation or to what it already holds.
        return patch.bits(v, 0, 8, 5);
    case RELOCT_BANKSEL:
    case RELOCT_IBANKSEL: {
        const std::uint32_t bank = ltprocBank(cProcessor, v);
        // The processor's answer for the address picks the instruction, so the whole word is
        // written, opcode included. RELOCT_MOVLR and RELOCT_MOVLB below instead fill in the bank
        // and keep the opcode already there.
        const std::uint8_t id = ltprocIsGpr(cProcessor, v) == 1 ? MOVLR : MOVLB;
        return patch.word(encode(id, CORE_CORRA, bank));
    }
    case RELOCT_PAGESEL:
    case RELOCT_PAGESEL_WREG:
        // Takes two words, the second 2 bytes on: 0x1234 gives MOVLW 0x12, then MOVWF 3. The
        // sequence overwrites WREG. If the first word does not fit, the second is not tried.
        return patch.word(encode(MOVLW, CORE_CORRA, (v >> 8) & 0xFF)) && patch.word(encode(MOVWF, CORE_CORRA, 3), 2);
    case RELOCT_ALL:
        return patch.bits(v, 0, 0, 16);
    case RELOCT_MOVLR:
        return patch.bits(ltprocBank(cProcessor, v), 0, 4, 4);
    case RELOCT_MOVLB:
        return patch.bits(ltprocBank(cProcessor, v), 0, 0, 4);
    default:
        return fail(error, kUnsupported);
    }
}

int Linker::doPatchAvrel(Data &data, const reloc &rel, const std::vector<SymEntry> &symbols, std::string &error)
{
    const std::uint32_t v =
        symbols[rel.r_symndx].sym().n_value + static_cast<std::uint32_t>(static_cast<std::int32_t>(rel.r_offset));
    Patch patch(data, rel, error);
    switch (rel.r_type) {
    case RELOCT_CALL:
    case RELOCT_LOW:
        // Bit 8 of a call's target has no room here; verifyRelocations must have refused such
        // calls beforehand.
        return patch.bits(v, 0, 0, 8);
    case RELOCT_GOTO:
        return patch.bits(v, 0, 0, 9);
    case RELOCT_HIGH:
        return patch.bits(v, 8, 0, 8);
    case RELOCT_BANKSEL:
    case RELOCT_IBANKSEL:
        // Bits 5 and 6 of the address go to the same bits of register 4: 0xA0 gives BSF 4,5 and
        // BCF 4,6. Both words are written whatever the number of banks.
        return patch.word(bitWord(v, 5, 4, 5, CORE_AVREL)) && patch.word(bitWord(v, 6, 4, 6, CORE_AVREL), 2);
    case RELOCT_PAGESEL:
    case RELOCT_PAGESEL_BITS: {
        const std::uint32_t pages = ltprocPageCount(cProcessor);
        // With a single page there is nothing to select, and the words keep their contents; this
        // counts as success.
        if (pages <= 1)
            return 1;
        if (!patch.word(bitWord(v, 9, 3, 5, CORE_AVREL)))
            return 0;
        // A second word is written only for more than two pages, so its place must exist only
        // then. Target 0x400 gives BCF 3,5 and BSF 3,6.
        return pages <= 2 || patch.word(bitWord(v, 10, 3, 6, CORE_AVREL), 2);
    }
    case RELOCT_ALL:
        return patch.bits(v, 0, 0, 16);
    case RELOCT_F:
        // Only the place within a bank; bits 5 and 6 of the address are what RELOCT_BANKSEL sets.
        return patch.bits(v, 0, 0, 5);
    case RELOCT_TRIS:
        return patch.bits(v, 0, 0, 3);
    default:
        return fail(error, kUnsupported);
    }
}

int Linker::doPatchBexa(Data &data, const reloc &rel, const std::vector<SymEntry> &symbols, std::string &error)
{
    const std::uint32_t v =
        symbols[rel.r_symndx].sym().n_value + static_cast<std::uint32_t>(static_cast<std::int32_t>(rel.r_offset));
    Patch patch(data, rel, error);
    switch (rel.r_type) {
    case RELOCT_CALL:
    case RELOCT_GOTO:
        // Bits 11 and 12 of the target do not fit the instruction; RELOCT_PAGESEL_BITS handles
        // them, or RELOCT_PAGESEL with the whole upper byte.
        return patch.bits(v, 0, 0, 11);
    case RELOCT_HIGH:
        return patch.bits(v, 8, 0, 8);
    case RELOCT_LOW:
        return patch.bits(v, 0, 0, 8);
    case RELOCT_BANKSEL: {
        const std::uint32_t banks = ltprocBankCount(cProcessor);
        if (banks <= 1)
            return 1;
        if (!patch.word(bitWord(v, 7, 3, 5, CORE_BEXA)))
            return 0;
        // Up to two banks need only address bit 7 and one word; beyond that bit 8 follows in the
        // next word. Address 0x120 gives BCF 3,5 and BSF 3,6.
        return banks <= 2 || patch.word(bitWord(v, 8, 3, 6, CORE_BEXA), 2);
    }
    case RELOCT_PAGESEL:
    case RELOCT_PAGESEL_WREG:
        return patch.word(encode(MOVLW, CORE_BEXA, (v >> 8) & 0xFF)) && patch.word(encode(MOVWF, CORE_BEXA, 10), 2);
    case RELOCT_ALL:
        return patch.bits(v, 0, 0, 16);
    case RELOCT_IBANKSEL:
        // Only address bit 8 is selected here, which matters only from the third bank on; with
        // fewer banks the word is left alone.
        if (ltprocBankCount(cProcessor) <= 2)
            return 1;
        return patch.word(bitWord(v, 8, 3, 7, CORE_BEXA));
    case RELOCT_F:
        return patch.bits(v, 0, 0, 7);
    case RELOCT_PAGESEL_BITS: {
        const std::uint32_t pages = ltprocPageCount(cProcessor);
        if (pages <= 1)
            return 1;
        if (!patch.word(bitWord(v, 11, 10, 3, CORE_BEXA)))
            return 0;
        // Target 0x1000 has bit 11 clear and bit 12 set, giving BCF 10,3 and BSF 10,4; with two
        // pages only the first of these is written.
        return pages <= 2 || patch.word(bitWord(v, 12, 10, 4, CORE_BEXA), 2);
    }
    default:
        return fail(error, kUnsupported);
    }
}
