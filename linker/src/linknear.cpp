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
// when it points above 0xFFFF, or at an object (an array, by the size its
// definition records) that reaches past 0xFFFF, the address would be cut
// short without a word, so the link stops with a message naming the symbol.
#include "linker.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ltproc.h"
#include "textutil.h"

namespace {

// Program memory that a 16-bit address reaches.
constexpr std::uint32_t kNearProgramBytes = 0x10000;

int fail(std::string &error, const std::string &text)
{
    error = text;
    return 0;
}

// Where a symbol lies: in program memory or not, and the bytes it spans
// (an array's size as its definition records it, else 1).
struct Extent {
    bool program = false;
    std::uint32_t size = 1;
};

bool isProgramSection(const std::map<std::string, std::uint8_t> &types, const std::string &name)
{
    const auto type = types.find(name);
    return type != types.end() && (type->second == SCN_CODE || type->second == SCN_ROMDATA);
}

// The extent of the symbol at index at of an input that defines it.
Extent definedExtent(const Coff &input, const std::map<std::string, std::uint8_t> &types, std::size_t at)
{
    Extent extent;
    const syment sym = input.cSymbolTbl[at].sym();
    const auto name = input.cScnNum.find(sym.n_scnum);
    if (sym.n_scnum <= 0 || name == input.cScnNum.end())
        return extent;
    extent.program = isProgramSection(types, name->second);
    if (isArraySym(sym) && sym.n_numaux >= 1 && at + 1 < input.cSymbolTbl.size()) {
        const aux_arr aux = input.cSymbolTbl[at + 1].get<aux_arr>();
        if (aux.x_size > 1)
            extent.size = aux.x_size;
    }
    return extent;
}

} // namespace

int Linker::verifyNearProgramAddresses(std::string &error)
{
    if (ltprocProgramSize(cProcessor) <= kNearProgramBytes)
        return 1;
    // The external definitions of every input, by name; "_cinit" is the
    // linker's own, in program memory.
    std::map<std::string, Extent> external;
    external[Coff::getName(cCinitSym.sym(), cOutput.cStringTbl)].program = true;
    for (const auto &input : cCoff) {
        const std::vector<SymEntry> &table = input->cSymbolTbl;
        for (std::size_t at = 0; at < table.size(); at += 1 + static_cast<std::size_t>(table[at].sym().n_numaux)) {
            if (isExtDef(table[at].sym()))
                external.emplace(Coff::getName(table[at].sym(), input->cStringTbl), definedExtent(*input, cScnType, at));
        }
    }

    for (const auto &input : cCoff) {
        const std::vector<SymEntry> &table = input->cSymbolTbl;
        std::vector<char> isSymbol(table.size(), 0);
        for (std::size_t at = 0; at < table.size(); at += 1 + static_cast<std::size_t>(table[at].sym().n_numaux))
            isSymbol[at] = 1;
        for (const auto &number : input->cScnNum) {
            const std::string &section = number.second;
            const auto relocs = input->cReloc.find(section);
            if (relocs == input->cReloc.end())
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
                const std::string name = Coff::getName(sym, input->cStringTbl);
                Extent extent;
                if (isExtRef(sym)) {
                    const auto def = external.find(name);
                    if (def != external.end())
                        extent = def->second;
                } else {
                    extent = definedExtent(*input, cScnType, entry.first.first);
                }
                if (!extent.program)
                    continue;
                const std::int64_t start = sym.n_value;
                const std::int64_t address = start + entry.first.second;
                const std::int64_t last = start + extent.size - 1;
                if (address < static_cast<std::int64_t>(kNearProgramBytes) &&
                    last < static_cast<std::int64_t>(kNearProgramBytes))
                    continue;
                const std::int64_t shown = address >= static_cast<std::int64_t>(kNearProgramBytes) ? address : last;
                return fail(error, "file '" + input->cFileName + "', section '" + section + "', symbol '" + name +
                                       "' reaches program memory above 64 KB (" +
                                       hexString(static_cast<std::uint32_t>(shown), 4) +
                                       "), out of reach of its 16-bit address. Compile with -ml (24-bit "
                                       "program-memory addresses), or keep it below 0x10000.");
            }
        }
    }
    return 1;
}
