// The check of 16-bit program-memory addresses on Dalvo devices whose
// program memory passes 64 KB.
//
// A near program-memory address (a near pointer to rom data or to a
// function, the default of the small memory model, and the code that reads
// rom data through it) holds 16 bits: the low byte of the address through a
// RELOCT_LOW relocation, the high byte through a RELOCT_HIGH one, and no
// upper byte. A 24-bit address adds a RELOCT_UPPER relocation of the same
// symbol and offset, in the same section: the compiler writes the three
// bytes of one address that way, in code and in initialisers alike. So a
// RELOCT_HIGH relocation of a program-memory symbol that no RELOCT_UPPER of
// the same symbol and offset in its section pairs with is a 16-bit address;
// when it points above 0xFFFF, or at an array (by the size its definition
// records) that reaches past 0xFFFF, the address would be cut short without
// a word, so the link stops with a message naming the symbol.
//
// The relocation's offset has 16 bits. For an element 32 KB or more into an
// object of another file the compiler writes the offset cut to 16 bits (the
// low 16 bits of the address stay right), so a negative offset that, taken
// 64 KB further, still falls inside what the definition spans (the array,
// else the rest of its file's part of the section) is read that way.
#include "linker.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ltproc.h"
#include "textutil.h"

namespace {

// Program memory that a 16-bit address reaches.
constexpr std::int64_t kNearProgramBytes = 0x10000;

int fail(std::string &error, const std::string &text)
{
    error = text;
    return 0;
}

// What a symbol's definition tells: whether it lies in program memory, the
// bytes of its array (1 for any other symbol) and the bytes from it to the
// end of its file's part of the section.
struct Extent {
    bool program = false;
    std::uint32_t size = 1;
    std::int64_t reach = 1;
};

// The whole offset of a relocation at the symbol (see above).
std::int64_t wholeOffset(std::int16_t offset, const Extent &extent)
{
    const std::int64_t further = static_cast<std::int64_t>(offset) + 0x10000;
    const std::int64_t spans = extent.size > 1 ? extent.size : extent.reach;
    return offset < 0 && further <= spans ? further : offset;
}

} // namespace

int Linker::verifyNearProgramAddresses(std::string &error)
{
    if (ltprocProgramSize(cProcessor) <= kNearProgramBytes)
        return 1;
    // The extent of the symbol at index at of input i, which defines it.
    auto definedExtent = [this](std::size_t i, std::size_t at) {
        Extent extent;
        const Coff &input = *cCoff[i];
        const syment sym = input.cSymbolTbl[at].sym();
        const auto section = input.cScnNum.find(sym.n_scnum);
        if (sym.n_scnum <= 0 || section == input.cScnNum.end())
            return extent;
        const std::string &name = section->second;
        const auto type = cScnType.find(name);
        const auto memory = cScnMem.find(name);
        const auto header = input.cScnHdr.find(name);
        if (type == cScnType.end() || memory == cScnMem.end() || header == input.cScnHdr.end())
            return extent;
        extent.program = type->second == SCN_CODE || type->second == SCN_ROMDATA;
        extent.reach = static_cast<std::int64_t>(memory->second->loadStart(inputKey(i), name)) +
                       header->second.s_size - sym.n_value;
        if (isArraySym(sym) && sym.n_numaux >= 1 && at + 1 < input.cSymbolTbl.size()) {
            const aux_arr aux = input.cSymbolTbl[at + 1].get<aux_arr>();
            if (aux.x_size > 1)
                extent.size = aux.x_size;
        }
        return extent;
    };

    // The external definitions of every input, by name; "_cinit" is the
    // linker's own, in program memory.
    std::map<std::string, Extent> external;
    external[Coff::getName(cCinitSym.sym(), cOutput.cStringTbl)].program = true;
    for (std::size_t i = 0; i < cCoff.size(); ++i) {
        const std::vector<SymEntry> &table = cCoff[i]->cSymbolTbl;
        for (std::size_t at = 0; at < table.size(); at += 1 + static_cast<std::size_t>(table[at].sym().n_numaux)) {
            if (isExtDef(table[at].sym()))
                external.emplace(Coff::getName(table[at].sym(), cCoff[i]->cStringTbl, cCoff[i]->inputName()),
                                 definedExtent(i, at));
        }
    }

    for (std::size_t i = 0; i < cCoff.size(); ++i) {
        const Coff &input = *cCoff[i];
        const std::vector<SymEntry> &table = input.cSymbolTbl;
        std::vector<char> isSymbol(table.size(), 0);
        for (std::size_t at = 0; at < table.size(); at += 1 + static_cast<std::size_t>(table[at].sym().n_numaux))
            isSymbol[at] = 1;
        for (const auto &number : input.cScnNum) {
            const std::string &section = number.second;
            const auto relocs = input.cReloc.find(section);
            if (relocs == input.cReloc.end())
                continue;
            // Per symbol and offset: the high bytes that no upper byte pairs with.
            std::map<std::pair<std::uint32_t, std::int16_t>, int> unpaired;
            for (const reloc &rel : relocs->second) {
                // A relocation of a damaged input is patchSections' to report.
                if (rel.r_symndx >= table.size() || !isSymbol[rel.r_symndx])
                    continue;
                if (rel.r_type == RELOCT_HIGH)
                    ++unpaired[{rel.r_symndx, rel.r_offset}];
                else if (rel.r_type == RELOCT_UPPER)
                    --unpaired[{rel.r_symndx, rel.r_offset}];
            }
            for (const auto &entry : unpaired) {
                if (entry.second <= 0)
                    continue;
                const syment sym = table[entry.first.first].sym();
                const std::string name = Coff::getName(sym, input.cStringTbl, input.inputName());
                Extent extent;
                if (isExtRef(sym)) {
                    const auto def = external.find(name);
                    if (def != external.end())
                        extent = def->second;
                } else {
                    extent = definedExtent(i, entry.first.first);
                }
                if (!extent.program)
                    continue;
                const std::int64_t start = sym.n_value;
                const std::int64_t address = start + wholeOffset(entry.first.second, extent);
                const std::int64_t last = start + extent.size - 1;
                if (address < kNearProgramBytes && last < kNearProgramBytes)
                    continue;
                const std::int64_t shown = address >= kNearProgramBytes ? address : last;
                return fail(error, "file '" + input.inputName() + "', section '" + section + "', symbol '" + name +
                                       "' reaches program memory above 64 KB (" +
                                       hexString(static_cast<std::uint32_t>(shown), 4) +
                                       "), out of reach of its 16-bit address. Compile with -ml (24-bit "
                                       "program-memory addresses), or keep it below 0x10000.");
            }
        }
    }
    return 1;
}
