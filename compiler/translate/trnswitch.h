// The case table of a switch statement: the translation builds it while it
// translates the statement's body, and the switch node (data.sw.table) hands
// it to the code generator. Tables live for the whole compilation.
#ifndef TRNSWITCH_H
#define TRNSWITCH_H

#include <cstdint>

struct SymtblEntry;
struct Type;

// One case label: its value as the control type reads it (an unsigned 32-bit
// pattern) and the label placed before its statement.
struct CaseEntry {
    uint32_t value;
    SymtblEntry *label;
    CaseEntry *next;
};

struct SwitchRecord {
    Type *controlType;          // a copy of the promoted control expression's type
    SymtblEntry *exitLabel;     // after the switch statement; its break target
    SymtblEntry *defaultLabel;  // null until a default label is met
    CaseEntry *cases;           // newest first
    SwitchRecord *next;         // the enclosing open switch
};

#endif
