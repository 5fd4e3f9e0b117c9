// The entry pushes of interrupt routines against a stack of one bank (see
// genisrstack.h).
#include "genisrstack.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "cerror.h"
#include "driver.h"
#include "gensettings.h"
#include "olayer.h"
#include "symtbl.h"
#include "trnentry.h"
#include "trninterrupt.h"

namespace {

// The software stack without -ls: one bank.
constexpr uint64_t kBankBytes = 256;

// Only the pointer to the routine's record is kept, so that record and its save list must outlive
// the check.
struct Entry {
    const InterruptInfo *info;
    uint32_t fixedBytes;
    bool tmpdata;
};

// Filled while code is generated; the check empties it on each of its paths, so no routine is
// carried over into a later run.
std::vector<Entry> sEntries;

// This file's part of each data section: the sizes of the objects it
// placed there (an object declared again is one object).
std::unordered_map<std::string, uint64_t> sectionParts(const OCode *head)
{
    std::unordered_map<std::string, uint64_t> parts;
    std::unordered_set<const SymtblEntry *> seen;
    for (const OCode *r = head; r != nullptr; r = r->next) {
        if (r->type != OC_DECL || r->data.decl.sym == nullptr)
            continue;
        const SymtblEntry *sym = r->data.decl.sym;
        // The insert stands last so that only a variable with a known, named section is marked as
        // seen; its later declarations then add nothing.
        if ((sym->flags & PLACE_SECTION_KNOWN) == 0 || sym->sectionName == nullptr || sym->type != VARIABLE ||
            !seen.insert(sym).second)
            continue;
        parts[sym->sectionName] += sizeofType(sym->data.var.type);
    }
    return parts;
}

} // namespace

void noteInterruptEntry(const InterruptInfo *info, uint32_t fixedBytes, bool savesTmpdata)
{
    sEntries.push_back({info, fixedBytes, savesTmpdata});
}

void checkInterruptStackBound(const OCode *head)
{
    // With the large stack the one-bank limit does not apply, but the notes must still go.
    if (sEntries.empty() || isLargeStack()) {
        sEntries.clear();
        return;
    }
    const std::unordered_map<std::string, uint64_t> parts = sectionParts(head);
    // A section in which this unit placed nothing counts as 0, and the lookup adds no entry to the
    // map.
    const auto partOf = [&](const char *name) {
        const auto found = parts.find(name);
        return found == parts.end() ? uint64_t{0} : found->second;
    };
    for (const Entry &entry : sEntries) {
        uint64_t list = 0;
        // A section item is looked up without the first character of its symbol's name, as the
        // map's keys lack it; other items bring their own size.
        for (const InterruptSaveItem *item = entry.info->saved; item != nullptr; item = item->next)
            list += item->kind == SAVED_SECTION ? partOf(item->sym->name + 1) : item->size;
        // With 12 fixed bytes, a ".tmpdata" of 20 and a list of 224 the total is 256, which still
        // fits; one more byte is reported.
        const uint64_t total = entry.fixedBytes + (entry.tmpdata ? partOf(".tmpdata") : 0) + list;
        if (total <= kBankBytes)
            continue;
        DiagnosticPosition at(entry.info->pos);
        cerror(1232, entry.info->function->name, static_cast<unsigned long>(total),
               static_cast<unsigned long>(list));
    }
    sEntries.clear();
}

void resetInterruptStackNotes()
{
    sEntries.clear();
}
