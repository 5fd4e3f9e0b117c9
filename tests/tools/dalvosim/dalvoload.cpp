// Reading a linked Dalvo executable for the test simulator.
#include "dalvoload.h"

#include <cstdio>

#include "ltproc.h"

namespace dalvo {

namespace {

std::string hex(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%06X", static_cast<unsigned>(value));
    return text;
}

// The one test for what counts as program memory: either flag is enough. The fit check, the
// symbols' inProgram and load all use it, so a change here shifts all three together.
bool inProgramMemory(const scnhdr &h)
{
    return (h.s_flags & (STYP_TEXT | STYP_DATA_ROM)) != 0;
}

} // namespace

bool Executable::read(const std::string &path, std::string &error)
{
    // Kept as a member because load and stack read the sections from it later; both dereference
    // it, so they need a read that succeeded.
    cCoff = Coff::make(path);
    if (!cCoff || !cCoff->verify()) {
        error = "cannot read the executable '" + path + "'";
        return false;
    }
    const Coff &coff = *cCoff;
    if (!isExecutable(coff.cFileHdr)) {
        error = "'" + path + "' is not a linked executable";
        return false;
    }
    const std::uint8_t device = ltprocCodeFromId(static_cast<std::uint16_t>(coff.cOptHdr.proc_type));
    // The lookup above sees only the low 16 bits of proc_type, so the last test rejects an id such
    // as 0x10123, which would otherwise pass as device 0x0123.
    if (device == 0 || ltprocFamily(device) != CORE_DALVO || coff.cOptHdr.proc_type > 0xFFFF) {
        error = "'" + path + "' is not linked for a Dalvo device";
        return false;
    }
    cProgramSize = ltprocProgramSize(device);
    if (cProgramSize > kMaxProgramSize)
        cProgramSize = kMaxProgramSize;
    // Rounds down to whole two-byte words: 0x7FFF becomes 0x7FFE.
    cProgramSize &= ~1u;
    for (const auto &entry : coff.cScnHdr) {
        const scnhdr &h = entry.second;
        if (!inProgramMemory(h))
            continue;
        const auto raw = coff.cRawData.find(entry.first);
        // The length comes from the raw bytes, which are what load copies, not from s_size. A
        // section without raw data counts as 0 and passes at any address. The 64-bit sum below
        // cannot wrap, and a section ending exactly at cProgramSize fits.
        const std::uint64_t size = raw == coff.cRawData.end() ? 0 : raw->second.size();
        if (size != 0 && h.s_paddr + size > cProgramSize) {
            error = "section '" + entry.first + "' at " + hex(h.s_paddr) + " does not fit in program memory";
            return false;
        }
    }
    // Symbols: externals win over statics of the same name.
    for (std::size_t i = 0; i < coff.cSymbolTbl.size(); ++i) {
        // Auxiliary entries take slots in the same table but are not symbols.
        if (i < coff.cAuxType.size() && coff.cAuxType[i] != 0)
            continue;
        const syment s = coff.cSymbolTbl[i].sym();
        if (s.n_sclass != C_EXT && s.n_sclass != C_STAT)
            continue;
        Symbol symbol;
        symbol.value = s.n_value;
        if (s.n_scnum > 0) {
            const auto number = coff.cScnNum.find(s.n_scnum);
            if (number == coff.cScnNum.end())
                continue;
            symbol.inProgram = inProgramMemory(coff.cScnHdr.at(number->second));
        } else if (s.n_scnum != N_ABS) {
            // Absolute symbols stay with inProgram false; the other section numbers below 1 give
            // no usable address.
            continue;
        }
        std::string name;
        if (isLongName(s)) {
            const auto text = coff.cStringTbl.find(s._n_offset());
            if (text == coff.cStringTbl.end())
                continue;
            name = text->second;
        } else {
            name = inlineName(s._n_name);
        }
        // Assignment replaces what is there, while emplace keeps it, so the order in the table
        // does not matter: statics x=1 and x=2 with an external x=3 give 3, and without the
        // external, 1.
        if (s.n_sclass == C_EXT)
            cSymbols[name] = symbol;
        else
            cSymbols.emplace(name, symbol);
    }
    return true;
}

void Executable::load(Cpu &cpu) const
{
    for (const auto &entry : cCoff->cScnHdr) {
        if (!inProgramMemory(entry.second))
            continue;
        const auto raw = cCoff->cRawData.find(entry.first);
        if (raw == cCoff->cRawData.end())
            continue;
        const Data &bytes = raw->second;
        // Bytes go to s_paddr onward, the range that read checked against cProgramSize.
        for (std::uint32_t i = 0; i < bytes.size(); ++i)
            cpu.setProgramByte(entry.second.s_paddr + i, bytes.ptr()[i]);
    }
}

// On a miss, symbol keeps its old content.
bool Executable::find(const std::string &name, Symbol &symbol) const
{
    const auto found = cSymbols.find(name);
    if (found == cSymbols.end())
        return false;
    symbol = found->second;
    return true;
}

bool Executable::stack(std::uint32_t &start, std::uint32_t &size) const
{
    const auto found = cCoff->cScnHdr.find(".stack");
    // An empty section counts as no stack; start and size are then left untouched.
    if (found == cCoff->cScnHdr.end() || found->second.s_size == 0)
        return false;
    start = found->second.s_paddr;
    size = found->second.s_size;
    return true;
}

std::function<bool(const std::string &name, std::uint32_t &value)> Executable::symbolValues() const
{
    // The lambda holds this object's address, not a copy of the symbols. It drops inProgram, so a
    // caller cannot tell a program address from a data one.
    return [this](const std::string &name, std::uint32_t &value) {
        Symbol symbol;
        if (!find(name, symbol))
            return false;
        value = symbol.value;
        return true;
    };
}

} // namespace dalvo
