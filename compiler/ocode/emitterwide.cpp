// Relocations whose constant offset from their symbol passes the signed 16
// bits of a relocation entry: an element 32 KB or more into an object in
// program memory (big[39999], big + 39999 in an initialiser).
//
// The linker adds the sign-extended 16-bit offset to the symbol's address,
// so an offset cut to 16 bits gives the right low 16 bits of the address but
// not the bits above. For a symbol that this object defines in program
// memory, every such relocation names instead a label that the emitter
// places in the symbol's section at a multiple of 32 KB from the symbol,
// with the rest of the offset: the linker then computes the whole address.
// The label is named after the symbol and its distance ("big+32768"), so
// the map file and the debugger show what it stands for. Every relocation
// of one address gets the same label and offset, whatever its type, so the
// low, high and upper bytes of an address still name one symbol and offset
// (the linker pairs them to tell 24-bit addresses from 16-bit ones).
//
// A symbol defined elsewhere cannot get such a label. Its relocation keeps
// the offset cut to 16 bits where the bits it patches come out the same
// (the low and high bytes: the linker reads such an offset of a 16-bit
// program-memory address inside what the definition spans when it checks
// the address against 64 KB); it is error 1314 where they would not, the
// bits from 16 up. The code generator adds the upper byte's part in code
// (gendalvoptr.h), so this leaves initialisers and inline assembly.
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <utility>

#include "cerror.h"
#include "driver.h"
#include "emitter.h"
#include "reloct.h"
#include "symtbl.h"
#include "tqassert.h"

namespace {

// Labels lie at multiples of this distance from their symbol, so the rest
// of an offset always fits the entry.
constexpr int32_t kAnchorStep = 0x8000;

EmitterState &state()
{
    EmitterState *s = emitterState();
    TQ_ASSERT(s != NULL);
    return *s;
}

bool fitsEntry(int32_t offset)
{
    return offset >= std::numeric_limits<int16_t>::min() && offset <= std::numeric_limits<int16_t>::max();
}

// Types whose patched bits come from bit 16 of the value or above.
bool patchesUpperBits(uint16_t type)
{
    return type == RELOCT_UPPER || type == RELOCT_CALL2 || type == RELOCT_SCNSZ_UPPER ||
           type == RELOCT_SCNEND_UPPER;
}

bool programSectionNumber(const EmitterState &s, int16_t scnum)
{
    if (scnum <= 0 || static_cast<std::size_t>(scnum) > s.sSections.size())
        return false;
    const int type = coffScnType(s.sSections[static_cast<std::size_t>(scnum) - 1]->header);
    return type == 1 || type == 4;
}

std::string anchorName(const char *symbol, int32_t distance)
{
    return std::string(symbol) + (distance < 0 ? "-" : "+") +
           std::to_string(distance < 0 ? -static_cast<int64_t>(distance) : distance);
}

void refuse(const WideReloc &w)
{
    DiagnosticPosition at(makeSourcePos(w.line, w.file.empty() ? nullptr : w.file.c_str()));
    cerror(1314, static_cast<long>(w.offset), w.sym->name);
}

} // namespace

void addRelocationAt(EmitterSection *section, int32_t index, uint16_t type, int32_t offset, SymtblEntry *sym,
                     int waiting)
{
    addRelocation(section, index, type, static_cast<int16_t>(offset), sym, waiting);
    if (fitsEntry(offset))
        return;
    EmitterState &s = state();
    WideReloc wide;
    wide.section = section;
    wide.index = static_cast<uint32_t>(section->relocs.size() - 1);
    wide.sym = sym;
    wide.offset = offset;
    wide.file = s.sRecordPos.file != nullptr ? s.sRecordPos.file : "";
    wide.line = s.sRecordPos.line;
    s.sWideRelocs.push_back(std::move(wide));
}

void anchorWideRelocations()
{
    EmitterState &s = state();
    // (symbol's table index, distance) -> the label's table index
    std::map<std::pair<int32_t, int32_t>, uint32_t> anchors;
    for (const WideReloc &w : s.sWideRelocs) {
        reloc &entry = w.section->relocs[w.index];
        int32_t index = 0;
        if (w.sym != nullptr && symbolIndex(w.sym, &index)) {
            syment symbol;
            decodeRecord(s.sSymbolList[static_cast<std::size_t>(index)].bytes, symbol);
            // A data-memory object's addresses have 12 bits: the cut offset
            // leaves them as they were.
            if (!programSectionNumber(s, symbol.n_scnum))
                continue;
            const int32_t rest = w.offset % kAnchorStep;
            const int32_t distance = w.offset - rest;
            auto found = anchors.find({index, distance});
            if (found == anchors.end()) {
                const std::string name = anchorName(w.sym->name, distance);
                const uint32_t value = symbol.n_value + static_cast<uint32_t>(distance);
                const uint32_t label = appendSymbolEntry(name.c_str(), value, symbol.n_scnum, 0, C_STAT);
                found = anchors.emplace(std::make_pair(index, distance), label).first;
            }
            entry.r_symndx = found->second;
            entry.r_offset = static_cast<int16_t>(rest);
            continue;
        }
        // Not defined here: an external symbol.
        if (patchesUpperBits(entry.r_type))
            refuse(w);
    }
    s.sWideRelocs.clear();
}
