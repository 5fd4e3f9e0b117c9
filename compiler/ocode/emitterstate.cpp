// The emitter's state and the start of an object.
#include "emitterstate.h"

#include <cstdio>
#include <cstdint>
#include <new>

#include "cerror.h"
#include "coffwriter.h"
#include "emitter.h"
#include "hashtable.h"
#include "lifepool.h"
#include "ltproc.h"
#include "symtbl.h"
#include "tqassert.h"

namespace {

EmitterState *sState = nullptr;

// Payloads of the symbol maps and of the waiting references; the key is the
// symbol reference itself.
struct IndexItem {
    SymtblEntry *key;
    int32_t index;
};

struct ReferenceItem {
    SymtblEntry *key;
    std::vector<WaitingReloc> *relocs;
};

HashTable *newSymbolTable(uint32_t elementSize)
{
    HashTable *table = hashCreate(elementSize, sizeof(SymtblEntry *), 1024);
    if (table == nullptr)
        raiseOutOfMemory();
    return table;
}

void freeReferenceItem(void *payload)
{
    delete static_cast<ReferenceItem *>(payload)->relocs;
}

} // namespace

EmitterState::EmitterState() = default;

EmitterState::~EmitterState()
{
    coffFileFree(sCoff);
    hashDestroy(cReferenceHash, freeReferenceItem);
    hashDestroy(sSymbolIndexMap, nullptr);
    hashDestroy(sTypedefIndexMap, nullptr);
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
    objFinish();
    CoffFile *coff = coffFileNew();
    if (coff == nullptr)
        raiseOutOfMemory();
    EmitterState *state = new (std::nothrow) EmitterState();
    if (state == nullptr) {
        coffFileFree(coff);
        raiseOutOfMemory();
    }
    sState = state;
    state->sCoff = coff;
    state->cReferenceHash = newSymbolTable(sizeof(ReferenceItem));
    state->sSymbolIndexMap = newSymbolTable(sizeof(IndexItem));
    state->sTypedefIndexMap = newSymbolTable(sizeof(IndexItem));
    try {
        state->sObjectFileName = name;
        coff->name = name;
    } catch (const std::bad_alloc &) {
        raiseOutOfMemory();
    }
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

void objFinish()
{
    delete sState;
    sState = nullptr;
}

// ---- index maps ----

namespace {

int findIndex(const HashTable *map, SymtblEntry *sym, int32_t *index)
{
    const IndexItem *item = map != nullptr ? static_cast<const IndexItem *>(hashFind(map, &sym)) : nullptr;
    if (item == nullptr)
        return 0;
    if (index != nullptr)
        *index = item->index;
    return 1;
}

void enterIndex(HashTable *map, SymtblEntry *sym, int32_t index)
{
    IndexItem *item = static_cast<IndexItem *>(hashInsert(map, &sym));
    if (item == nullptr)
        raiseOutOfMemory();
    item->index = index;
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
    return hashFind(state().cReferenceHash, &sym) != nullptr ? 1 : 0;
}

void addReference(SymtblEntry *sym, WaitingReloc relocation)
{
    EmitterState &s = state();
    auto *item = static_cast<ReferenceItem *>(hashFind(s.cReferenceHash, &sym));
    if (item == nullptr) {
        s.cReferenceList.push_back(sym);
        item = static_cast<ReferenceItem *>(hashInsert(s.cReferenceHash, &sym));
        if (item == nullptr)
            raiseOutOfMemory();
        item->relocs = new std::vector<WaitingReloc>();
    }
    item->relocs->push_back(relocation);
}

void removeReference(SymtblEntry *sym)
{
    EmitterState &s = state();
    if (hashRemove(s.cReferenceHash, &sym, freeReferenceItem) != 0)
        return;
    for (SymtblEntry *&listed : s.cReferenceList) {
        if (listed == sym) {
            listed = nullptr;
            break;
        }
    }
}

void resolveReferences(SymtblEntry *sym, int32_t index)
{
    EmitterState &s = state();
    const auto *item = static_cast<const ReferenceItem *>(hashFind(s.cReferenceHash, &sym));
    if (item == nullptr)
        return;
    for (const WaitingReloc &waiting : *item->relocs)
        waiting.section->relocs[waiting.index].r_symndx = static_cast<uint32_t>(index);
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
        std::printf("\n cReferenceList[%d]: s=%lx, symbol dump:\n", n++,
                    static_cast<unsigned long>(reinterpret_cast<uintptr_t>(sym)));
        std::printf("  %s\n", sym->name != nullptr ? sym->name : "");
        const auto *item = static_cast<const ReferenceItem *>(hashFind(s.cReferenceHash, &sym));
        if (item == nullptr) {
            std::printf(" Error...missing hash table entry for symbol!\n");
            continue;
        }
        std::printf(" cReferenceHash[%lx], reloc list:\n",
                    static_cast<unsigned long>(reinterpret_cast<uintptr_t>(sym)));
        int k = 0;
        for (const WaitingReloc &waiting : *item->relocs) {
            const reloc &r = waiting.section->relocs[waiting.index];
            std::printf("  reloclist[%d], reloc dump:\n", k++);
            std::printf("   r_vaddr=%s r_symndx=%u r_offset=%d r_type=%u\n", formatHex(r.r_vaddr, 4), r.r_symndx,
                        r.r_offset, r.r_type);
        }
    }
    std::printf("\n");
}
