// What the modules of the statement translation share among themselves.
#ifndef TRNINTERNAL_H
#define TRNINTERNAL_H

#include <cstdint>
#include <string>

#include "driver.h"
#include "sourcepos.h"

struct SymtblEntry;

// A label of the current function by name: found, or inserted.
SymtblEntry *functionLabel(const char *name);
// A label used before its definition; the end of the function reports it
// (error 1111) unless a definition removes it.
void addLabelForwardReference(SymtblEntry *label);
// Places a label: removes its forward reference; a label placed twice in one
// function is an error.
void defineLabel(SymtblEntry *label);

// Each module's state back to its start (resetStatementTranslation runs them all).
void resetLabelsAndTargets();
void resetPragmaRecords();
void resetSwitchRecords();

#endif
