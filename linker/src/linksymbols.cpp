// The initialised-data table, symbol and line-number relocation, the merged
// string table, the external definitions and the resolution of references.
//
// Every initialised-data section X gets an image X_i in program memory,
// listed in the .cinit table: a count, then per non-empty section its image
// address, data address and size, fields of 4 bytes when the family's
// addresses pass 0xFFFF, else 2. Symbols and line numbers move with their
// parts; _cinit (and with STACK _stack, _stksize) are defined here. A name
// ".x" refers to section x, which must be a data section: the compiler refers
// to a section only to save its bytes in an interrupt routine, so a code or
// romdata section is refused.
//
// Symbol tables are walked symbol by symbol: after a symbol come as many aux
// entries as its n_numaux says, and none of them is ever read as a symbol.
#include "linker.h"

#include <iostream>
#include <set>

#include "ltproc.h"
#include "toolmsg.h"

namespace {

int fail(std::string &error, const std::string &text)
{
    error = text;
    return 0;
}

// Calls visit(index, symbol) for every symbol entry of the table.
template <class Visit>
void forEachSymbol(const std::vector<SymEntry> &table, Visit visit)
{
    std::size_t i = 0;
    while (i < table.size()) {
        const syment sym = table[i].sym();
        visit(i, sym);
        i += 1 + static_cast<std::size_t>(sym.n_numaux);
    }
}

void putLittle(Data &data, std::uint32_t value, int bytes)
{
    unsigned char buffer[4];
    for (int k = 0; k < bytes; ++k)
        buffer[k] = static_cast<unsigned char>(value >> (8 * k));
    data.append(Data(static_cast<std::uint32_t>(bytes), buffer));
}

} // namespace

int Linker::buildCinitTable(std::string &error)
{
    (void)error;
    const int width =
        (ltprocMaxProgramAddress(cProcessor) > 0xFFFF || ltprocMaxDataAddress(cProcessor) > 0xFFFF) ? 4 : 2;
    Data entries;
    std::uint32_t count = 0;
    for (const auto &entry : cScnType) {
        if (entry.second != SCN_IDATA)
            continue;
        const std::string &name = entry.first;
        const std::string image = romInitSectionName(name);
        const std::uint32_t imageAddress = cScnMem[image]->sectionStart(image);
        const std::uint32_t dataAddress = cScnMem[name]->sectionStart(name);
        const std::uint32_t size = static_cast<std::uint32_t>(cScnMem[name]->sectionSize(name));
        if ((width == 2 ? (size & 0xFFFF) : size) == 0)
            continue;
        putLittle(entries, imageAddress, width);
        putLittle(entries, dataAddress, width);
        putLittle(entries, size, width);
        ++count;
    }
    cCinitData = Data();
    putLittle(cCinitData, count, 2);
    cCinitData.append(entries);
    return 1;
}

int Linker::relocateSymbols(std::string &error)
{
    (void)error;
    for (std::size_t i = 0; i < cCoff.size(); ++i) {
        Coff &input = *cCoff[i];
        // Per section number: the section's s_paddr and where this input's
        // part of it was loaded.
        std::map<int, std::pair<std::uint32_t, std::uint32_t>> moves;
        for (const auto &number : input.cScnNum) {
            const std::string &name = number.second;
            const std::uint32_t paddr = input.cScnHdr[name].s_paddr;
            const std::uint32_t load = cScnMem[name]->loadStart(inputKey(i), name);
            moves[number.first] = std::make_pair(paddr, load);
        }
        forEachSymbol(input.cSymbolTbl, [&](std::size_t at, syment sym) {
            if (!isRelocatableSym(sym))
                return;
            const auto move = moves.find(sym.n_scnum);
            if (move == moves.end())
                return;
            sym.n_value = sym.n_value - move->second.first + move->second.second;
            input.cSymbolTbl[at].set(sym);
        });
    }
    return 1;
}

int Linker::relocateLineInfo(std::string &error)
{
    (void)error;
    for (std::size_t i = 0; i < cCoff.size(); ++i) {
        Coff &input = *cCoff[i];
        for (const auto &number : input.cScnNum) {
            const std::string &name = number.second;
            if (cScnType[name] != SCN_CODE)
                continue;
            const auto lines = input.cLineInfo.find(name);
            if (lines == input.cLineInfo.end())
                continue;
            const std::uint32_t paddr = input.cScnHdr[name].s_paddr;
            const std::uint32_t load = cScnMem[name]->loadStart(inputKey(i), name);
            for (coff_lineno &line : lines->second)
                line.l_paddr = line.l_paddr + load - paddr;
        }
    }
    return 1;
}

void Linker::mergeStringTbls()
{
    std::set<std::string> strings;
    for (const auto &input : cCoff) {
        for (const auto &entry : input->cStringTbl)
            strings.insert(entry.second);
    }
    StringTable table;
    std::map<std::string, std::uint32_t> offsetOf;
    std::uint64_t offset = 4;
    for (const std::string &text : strings) {
        table[static_cast<std::uint32_t>(offset)] = text;
        offsetOf[text] = static_cast<std::uint32_t>(offset);
        offset += text.size() + 1;
    }
    cOutput.cStringTbl = table;
    for (const auto &input : cCoff)
        replaceStringTbl(*input, cOutput.cStringTbl, offsetOf);
}

void Linker::replaceStringTbl(Coff &input, const StringTable &table,
                              const std::map<std::string, std::uint32_t> &offsetOf)
{
    (void)table;
    const StringTable &old = input.cStringTbl;
    for (auto &entry : input.cScnHdr) {
        scnhdr &h = entry.second;
        if (isLongName(h))
            h.setLongName(offsetOf.at(Coff::getName(h, old, input.inputName())));
    }
    forEachSymbol(input.cSymbolTbl, [&](std::size_t at, syment sym) {
        const std::string name = Coff::getName(sym, old, input.inputName());
        if (name == ".file") {
            if (sym.n_numaux == 0 || at + 1 >= input.cSymbolTbl.size())
                return;
            aux_file aux = input.cSymbolTbl[at + 1].get<aux_file>();
            aux.x_offset = offsetOf.at(Coff::getName(aux, old, input.inputName()));
            input.cSymbolTbl[at + 1].set(aux);
        } else if (isLongName(sym)) {
            sym.setLongName(offsetOf.at(name));
            input.cSymbolTbl[at].set(sym);
        }
    });
    // The input keeps its own strings at their offsets in the merged table:
    // every name it holds reads the same through either table, and no input
    // carries a copy of every other input's strings.
    StringTable own;
    for (const auto &entry : old)
        own[offsetOf.at(entry.second)] = entry.second;
    input.cStringTbl.swap(own);
}

int Linker::buildExtSymDef(std::string &error)
{
    cExtSymDef.clear();
    cExtSymDef[Coff::getName(cCinitSym.sym(), cOutput.cStringTbl)] = &cCinitSym;
    if (cHasStackDesc) {
        Memory *memory = cScnMem[cStackScnName];
        syment stack;
        Coff::setName(stack, cOutput.cStringTbl, "_stack");
        stack.n_scnum = N_UNDEF;
        stack.n_sclass = C_EXT;
        stack.n_value = memory->sectionStart(cStackScnName);
        cStackSym.set(stack);
        cExtSymDef["_stack"] = &cStackSym;

        syment size;
        Coff::setName(size, cOutput.cStringTbl, "_stksize");
        size.n_scnum = N_UNDEF;
        size.n_sclass = C_EXT;
        size.n_value = static_cast<std::uint32_t>(memory->sectionSize(cStackScnName));
        cStkSizeSym.set(size);
        cExtSymDef["_stksize"] = &cStkSizeSym;
    }
    // A second definition names both inputs, or the input and the linker
    // for a symbol the linker defines itself.
    std::map<std::string, const Coff *> definedBy;
    for (const auto &input : cCoff) {
        std::string duplicate;
        forEachSymbol(input->cSymbolTbl, [&](std::size_t at, const syment &sym) {
            if (!duplicate.empty() || !isExtDef(sym))
                return;
            const std::string name = Coff::getName(sym, input->cStringTbl, input->inputName());
            if (cExtSymDef.emplace(name, &input->cSymbolTbl[at]).second)
                definedBy[name] = input.get();
            else
                duplicate = name;
        });
        if (duplicate.empty())
            continue;
        const auto first = definedBy.find(duplicate);
        const std::string inputs = first == definedBy.end()
                                       ? "The linker and file '" + input->inputName() + "'."
                                       : "Files '" + first->second->inputName() + "' and '" + input->inputName() + "'.";
        return fail(error, "symbol '" + duplicate + "' has multiple definitions. " + inputs);
    }
    return 1;
}

int Linker::resolveExternals(std::string &error)
{
    for (const auto &input : cCoff) {
        std::string failure;
        forEachSymbol(input->cSymbolTbl, [&](std::size_t at, syment sym) {
            if (!failure.empty() || !isExtRef(sym))
                return;
            const std::string name = Coff::getName(sym, input->cStringTbl, input->inputName());
            if (!name.empty() && name[0] == '.') {
                const std::string section = name.substr(1);
                if (cScnSize.count(section) == 0) {
                    failure = "could not resolve section reference '" + section + "' in file '" +
                              input->inputName() + "'.";
                    return;
                }
                // The compiler refers to a section only to save its bytes
                // of data memory in an interrupt routine (save=section()).
                const std::uint8_t type = cScnType[section];
                if (type == SCN_CODE || type == SCN_ROMDATA) {
                    failure = "section reference '" + section + "' in file '" + input->inputName() + "' names a " +
                              (type == SCN_CODE ? "code" : "romdata") +
                              " section: an interrupt routine's save= list saves data sections only.";
                    return;
                }
                sym.n_value = cScnMem[section]->sectionStart(section);
            } else {
                const auto def = cExtSymDef.find(name);
                if (def == cExtSymDef.end()) {
                    failure = "could not resolve symbol '" + name + "' in file '" + input->inputName() + "'.";
                    return;
                }
                sym.n_value = def->second->sym().n_value;
            }
            input->cSymbolTbl[at].set(sym);
        });
        if (!failure.empty())
            return fail(error, failure);
    }
    return 1;
}
