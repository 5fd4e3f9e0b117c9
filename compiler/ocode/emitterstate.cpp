// The emitter's state and the start of an object.
#include "emitterstate.h"

#include <cstdio>
#include <cstdint>
#include <new>

#include "cerror.h"
#include "coffwriter.h"
#include "emitter.h"
#include "lifepool.h"
#include "ltproc.h"
#include "symtbl.h"
#include "tqassert.h"

namespace {

// Holds the one current emitter state and the bookkeeping that ties symbols to symbol-table
// indexes. objInit must come first, since the index and reference functions assert that a state
// exists; objFinish ends its life. A relocation made before its symbol has an index is queued by
// addReference, and resolveReferences later writes the index into the queued relocations and drops
// the symbol from the queue. The queue is a hash entry per symbol, pointing into one shared array
// of linked records.
EmitterState *sState = nullptr;

} // namespace

EmitterState::EmitterState() = default;

// The state owns its CoffFile, so a pointer taken from sCoff is dead once the state is deleted.
EmitterState::~EmitterState()
{
    coffFileFree(sCoff);
}

EmitterState *emitterState()
{
    return sState;
}

int objInit(const char *name, uint8_t family, uint8_t device, int generic)
{
    // The driver passes names of any length it accepts (an absolute path);
    // only a missing name is refused.
    if (name == nullptr || name[0] == '\0')
        return 0;
    // A state left from an earlier object is released here, so pointers from emitterState() do not
    // survive a second objInit.
    objFinish();
    CoffFile *coff = coffFileNew();
    if (coff == nullptr)
        raiseOutOfMemory();
    EmitterState *state = new (std::nothrow) EmitterState();
    if (state == nullptr) {
        // No state owns coff yet, so it has to be freed by hand on this path.
        coffFileFree(coff);
        raiseOutOfMemory();
    }
    // Published before the names are copied: if a copy runs out of memory, objFinish can still
    // reach and free both objects.
    sState = state;
    state->sCoff = coff;
    try {
        state->sObjectFileName = name;
        coff->name = name;
    } catch (const std::bad_alloc &) {
        raiseOutOfMemory();
    }
    // Only stored here; emitVariable reads it to choose how the section counter advances for
    // program-memory data.
    state->sFamily = family;
    state->sDevice = device;
    coff->optHeader.proc_type = ltprocId(device);
    coff->optHeader.rom_width_bits = ltprocProgramWidth(device);
    coff->optHeader.ram_width_bits = ltprocDataWidth(device);
    if (generic)
        coff->fileHeader.f_flags = F_GENERIC;
    state->sStringTableSize = 4;
    return 1;
}

// Does nothing harmful without a state, as deleting null is a no-op, so it may be called
// repeatedly.
void objFinish()
{
    delete sState;
    sState = nullptr;
}

// ---- index maps ----

namespace {

using IndexMap = PointerMap<int32_t>;

// Returns 0 and leaves *index untouched when the symbol is absent. A null index makes it a pure
// presence test.
int findIndex(const IndexMap &map, SymtblEntry *sym, int32_t *index)
{
    const int32_t *found = map.find(sym);
    if (found == nullptr)
        return 0;
    if (index != nullptr)
        *index = *found;
    return 1;
}

// A symbol entered again takes the new index (the newest entry is found first).
void enterIndex(IndexMap &map, SymtblEntry *sym, int32_t index)
{
    map[sym] = index;
}

EmitterState &state()
{
    TQ_ASSERT(sState != NULL);
    return *sState;
}

} // namespace

int symbolIndex(SymtblEntry *sym, int32_t *index)
{
    return findIndex(state().sSymbolIndexMap, sym, index);
}

void recordSymbolIndex(SymtblEntry *sym, int32_t index)
{
    enterIndex(state().sSymbolIndexMap, sym, index);
}

// Newness is judged by whether the map grew. A symbol already present still has its index
// overwritten, and the 0 returned lets emitLabel report the duplicate.
int recordNewSymbolIndex(SymtblEntry *sym, int32_t index)
{
    IndexMap &map = state().sSymbolIndexMap;
    const std::size_t before = map.size();
    map[sym] = index;
    return map.size() != before ? 1 : 0;
}

int typedefIndex(SymtblEntry *sym, int32_t *index)
{
    return findIndex(state().sTypedefIndexMap, sym, index);
}

void recordTypedefIndex(SymtblEntry *sym, int32_t index)
{
    enterIndex(state().sTypedefIndexMap, sym, index);
}

// ---- waiting references ----

int hasReference(SymtblEntry *sym)
{
    return state().cReferenceHash.count(sym) != 0 ? 1 : 0;
}

void addReference(SymtblEntry *sym, EmitterSection *section, uint32_t index)
{
    EmitterState &s = state();
    // Keeps every position below the end mark, so a real link is never taken for the end of a
    // chain.
    TQ_ASSERT(s.cWaiting.size() < kNoWaiting);
    const uint32_t at = static_cast<uint32_t>(s.cWaiting.size());
    // One probe: a symbol new to the map gets its entry made here.
    const std::size_t before = s.cReferenceHash.size();
    // Chains of different symbols interleave in cWaiting. With references A, B, A at positions 0,
    // 1, 2, A has first 0 and last 2, record 0 links to 2, and B has first and last 1.
    EmitterState::WaitingList &list = s.cReferenceHash[sym];
    if (s.cReferenceHash.size() != before) {
        try {
            s.cReferenceList.push_back(sym);
        } catch (const std::bad_alloc &) {
            // Undoes the new map entry, so no symbol is in the hash without a place in the list.
            s.cReferenceHash.erase(sym);
            raiseOutOfMemory();
        }
        list = EmitterState::WaitingList{s.cReferenceList.size() - 1, at, at};
    } else {
        s.cWaiting[list.last].next = at;
        list.last = at;
    }
    s.cWaiting.push_back(WaitingReloc{section, index, kNoWaiting});
}

void removeReference(SymtblEntry *sym)
{
    EmitterState &s = state();
    const EmitterState::WaitingList *found = s.cReferenceHash.find(sym);
    if (found == nullptr)
        return;
    // The list keeps its order; the symbol's place is emptied.
    s.cReferenceList[found->listed] = nullptr;
    // Must follow the line above, which still reads the entry. The symbol's records stay in
    // cWaiting, merely unreachable.
    s.cReferenceHash.erase(sym);
}

void resolveReferences(SymtblEntry *sym, int32_t index)
{
    EmitterState &s = state();
    const EmitterState::WaitingList *found = s.cReferenceHash.find(sym);
    if (found == nullptr)
        return;
    for (uint32_t at = found->first; at != kNoWaiting; at = s.cWaiting[at].next) {
        const WaitingReloc &waiting = s.cWaiting[at];
        waiting.section->relocs[waiting.index].r_symndx = static_cast<uint32_t>(index);
    }
    // Comes after the walk because found points into the map entry that this erases.
    removeReference(sym);
}

void dumpReferences()
{
    EmitterState &s = state();
    std::printf(" list: ");
    int n = 0;
    for (SymtblEntry *sym : s.cReferenceList) {
        if (sym == nullptr)
            continue;
        // n counts only symbols still waiting, so for a list of A, null, B the numbers printed are
        // 0 and 1, not list places.
        std::printf("\n cReferenceList[%d]: s=%lx, symbol dump:\n", n++,
                    static_cast<unsigned long>(reinterpret_cast<uintptr_t>(sym)));
        std::printf("  %s\n", sym->name != nullptr ? sym->name : "");
        const EmitterState::WaitingList *found = s.cReferenceHash.find(sym);
        if (found == nullptr) {
            std::printf(" Error...missing hash table entry for symbol!\n");
            continue;
        }
        std::printf(" cReferenceHash[%lx], reloc list:\n",
                    static_cast<unsigned long>(reinterpret_cast<uintptr_t>(sym)));
        int k = 0;
        for (uint32_t at = found->first; at != kNoWaiting; at = s.cWaiting[at].next) {
            const WaitingReloc &waiting = s.cWaiting[at];
            const reloc &r = waiting.section->relocs[waiting.index];
            std::printf("  reloclist[%d], reloc dump:\n", k++);
            std::printf("   r_vaddr=%s r_symndx=%u r_offset=%d r_type=%u\n", formatHex(r.r_vaddr, 4), r.r_symndx,
                        r.r_offset, r.r_type);
        }
    }
    std::printf("\n");
}
