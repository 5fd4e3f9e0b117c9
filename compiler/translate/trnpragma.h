// Pragmas of the tree, the records of interrupt functions, and the checks the
// translation layer runs once the whole unit has been translated.
#ifndef TRNPRAGMA_H
#define TRNPRAGMA_H

#include <cstdint>

#include "cpp.h"
#include "sourcepos.h"

struct InterruptInfo;
struct PcodellNode;
struct SymtblEntry;

// The symbol that stands for a saved section: ".<name>" in the file scope,
// in data memory, of type void; one symbol per name, made on first use.
SymtblEntry *saveSectionSymbol(const char *section);

// A pragma of the tree: an I_PRAGMA node, or for an interrupt pragma (which
// records an InterruptInfo for its function) an I_NOP.
PcodellNode *translatePragma(Pragma pragma, SourcePos pos);
// A definition of a function that an interrupt pragma named: parameters
// that declarations after the pragma gave it are error 1107 at pos.
void checkInterruptDefinition(const SymtblEntry *function, SourcePos pos);
// The interrupt record of a function: its save section (the pragma's, or
// "<function>_tmp"), its priority and its save list in the order of the
// pragma line. A name in the list that is no variable is error 1210, a
// function or an object in program memory error 1224; the item is dropped.
InterruptInfo *addInterruptSaveList(SymtblEntry *function, const char *section,
                                    const PragmaSaveItem *saveList, int32_t highPriority);

// The end-of-unit checks, in the order the translation runs them, over the
// functions that the declarations of the unit entered (trndecl.h).
// Each interrupt record goes to its function when the function was defined,
// else error 1211; a saved variable takes its size as the unit completed
// its type, and one of unknown size is error 1224 at the pragma.
void attachInterruptInfo();
// Static functions referenced but not defined (error 1212), defined but never
// referenced (warning 2065), or neither (warning 2064).
void checkStaticFunctions();
// A function that this unit does not define owns no storage for its static
// parameters: their aliases become extern.
void externStaticParamAliases();

#endif
