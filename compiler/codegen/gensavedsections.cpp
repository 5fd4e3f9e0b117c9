// The save lists' sections against the unit's sections (see
// gensavedsections.h).
#include "gensavedsections.h"

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "cerror.h"
#include "driver.h"
#include "olayer.h"
#include "symtbl.h"
#include "trninterrupt.h"
#include "trnreentry.h"

// Walks the record list twice, because a routine may come before the section its save list names:
// the first pass maps section names to types, the second looks up the saved sections of each
// interrupt routine. The names then go to the check of interrupted calls.
void checkSavedSections(const OCode *head)
{
    std::unordered_map<std::string, uint8_t> types;
    for (const OCode *r = head; r != nullptr; r = r->next)
        if (r->type == OC_SECTION && r->data.section.name != nullptr)
            types.emplace(r->data.section.name, r->data.section.type);
    for (const OCode *r = head; r != nullptr; r = r->next) {
        if (r->type != OC_BFUNCT || r->data.funct == nullptr || r->data.funct->interrupt == nullptr)
            continue;
        const InterruptInfo *info = r->data.funct->interrupt;
        for (const InterruptSaveItem *item = info->saved; item != nullptr; item = item->next) {
            if (item->kind != SAVED_SECTION)
                continue;
            // The item's symbol is "." and the section's name.
            const auto found = types.find(item->sym->name + 1);
            if (found == types.end())
                continue;
            // Any other type leaves kind null, so a saved data section passes without an error.
            const char *kind = found->second == OC_SECTION_CODE      ? "code"
                               : found->second == OC_SECTION_ROMDATA ? "romdata"
                                                                     : nullptr;
            if (kind != nullptr) {
                DiagnosticPosition at(info->pos);
                cerror(1225, found->first.c_str(), kind);
            }
        }
    }
    // Names of all types go in, code and romdata too, as this set stands for what the unit
    // defines.
    std::unordered_set<std::string> sections;
    for (const auto &entry : types)
        sections.insert(entry.first);
    checkInterruptedCallsSaved(sections);
}
