// What the modules of the statement translation share among themselves.
#ifndef TRNINTERNAL_H
#define TRNINTERNAL_H

#include <cstdint>
#include <string>

#include "sourcepos.h"

struct SymtblEntry;

// While it lives, diagnostics show the given position (a statement's
// keyword) instead of the tree grammar's current one, which has moved on to
// the end of the statement; the current position comes back afterwards.
class DiagnosticPosition {
public:
    explicit DiagnosticPosition(SourcePos pos);
    ~DiagnosticPosition();
    DiagnosticPosition(const DiagnosticPosition &) = delete;
    DiagnosticPosition &operator=(const DiagnosticPosition &) = delete;

private:
    int32_t line_;
    std::string file_;
};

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
