// The record of an interrupt function, which an interrupt pragma makes and
// the code generator reads from the function symbol's interrupt field to save
// and restore the listed variables and sections around the function.
#ifndef TRNINTERRUPT_H
#define TRNINTERRUPT_H

#include <cstdint>

#include "sourcepos.h"

struct SymtblEntry;

// Kinds of a saved item.
enum : uint8_t {
    SAVED_VARIABLE = 0,
    SAVED_SECTION = 1,
};

// One item of the save list.
struct InterruptSaveItem {
    uint8_t kind;               // SAVED_VARIABLE or SAVED_SECTION
    SymtblEntry *sym;           // the variable, or the symbol ".<name>" of the section
    uint32_t size;              // the variable's size in bytes; 0 for a section
    InterruptSaveItem *next;
    InterruptSaveItem *prev;
};

struct InterruptInfo {
    SymtblEntry *function;      // the interrupt function
    char *sectionName;          // the section of its save area
    int32_t highPriority;       // 1 for "interrupt", 0 for "interruptlow"
    InterruptSaveItem *saved;   // the save list in the order of the pragma line
    SourcePos pos;              // the pragma's line (the record keeps the file name)
};

#endif
