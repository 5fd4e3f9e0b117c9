// The optimizer's list of varlocate items.
#include "optvarlocate.h"

#include <cstdlib>
#include <cstring>

#include "cerror.h"
#include "driver.h"

namespace {

// The destructor empties the global list rather than its own head, so the type works for the
// single instance below only.
struct VarlocateList {
    VarlocateItem *head = nullptr;
    ~VarlocateList() { freeVarlocateList(); }
};

VarlocateList sVarlocateList;

char *copyText(const char *text)
{
    std::size_t n = std::strlen(text) + 1;
    char *copy = static_cast<char *>(std::malloc(n));
    if (copy)
        std::memcpy(copy, text, n);
    return copy;
}

// Takes over the item: it is either linked or freed with its texts. A bank item's section is still
// null from calloc, which free ignores.
void push(VarlocateItem *item)
{
    item->line = currentLine;
    item->file = copyText(currentFileName);
    if (item->file == nullptr) {
        std::free(item->section);
        std::free(item->name);
        std::free(item);
        cerror(101);
        return;
    }
    item->next = sVarlocateList.head;
    sVarlocateList.head = item;
}

VarlocateItem *newItem()
{
    return static_cast<VarlocateItem *>(std::calloc(1, sizeof(VarlocateItem)));
}

} // namespace

void optVarlocateBank(const char *name, uint32_t bank)
{
    VarlocateItem *item = newItem();
    char *nameCopy = item ? copyText(name) : nullptr;
    // A null name copy means that either allocation failed; free accepts the null item.
    if (!nameCopy) {
        std::free(item);
        cerror(101);
        return;
    }
    item->kind = VARLOCATE_BANK;
    item->bank = bank;
    item->name = nameCopy;
    push(item);
}

void optVarlocateSection(const char *name, const char *section)
{
    // Each allocation is tried only if the one before succeeded, so testing the last covers all
    // three.
    VarlocateItem *item = newItem();
    char *sectionCopy = item ? copyText(section) : nullptr;
    char *nameCopy = sectionCopy ? copyText(name) : nullptr;
    if (!nameCopy) {
        std::free(sectionCopy);
        std::free(item);
        cerror(101);
        return;
    }
    item->kind = VARLOCATE_SECTION;
    item->section = sectionCopy;
    item->name = nameCopy;
    push(item);
}

VarlocateItem *getVarlocateList()
{
    return sVarlocateList.head;
}

void freeVarlocateList()
{
    while (sVarlocateList.head) {
        // Read before the item is freed; head then moves on, so the list ends empty and a second
        // call does nothing.
        VarlocateItem *next = sVarlocateList.head->next;
        std::free(sVarlocateList.head->section);
        std::free(sVarlocateList.head->name);
        std::free(sVarlocateList.head->file);
        std::free(sVarlocateList.head);
        sVarlocateList.head = next;
    }
}
