// The varlocate items that a "#pragma varlocate" line records for the
// optimizer, which places the named variables when it runs.
#ifndef OPTVARLOCATE_H
#define OPTVARLOCATE_H

#include <cstdint>

enum {
    VARLOCATE_BANK = 0,
    VARLOCATE_SECTION = 1
};

struct VarlocateItem {
    uint8_t kind;           // VARLOCATE_BANK or VARLOCATE_SECTION
    uint32_t bank;          // VARLOCATE_BANK
    char *section;          // VARLOCATE_SECTION: own copy of the section name
    char *name;             // own copy of the variable name
    int32_t line;           // the pragma's line and file (own copy), for diagnostics
    char *file;
    VarlocateItem *next;
};

// Record an item at the front of the list, with own copies of the texts and
// of the current source position.
void optVarlocateBank(const char *name, uint32_t bank);
void optVarlocateSection(const char *name, const char *section);
// The list, newest item first.
VarlocateItem *getVarlocateList();
// Releases every item.
void freeVarlocateList();

#endif
