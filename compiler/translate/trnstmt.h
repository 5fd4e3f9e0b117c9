// Functions and statements of the translation layer.
#ifndef TRNSTMT_H
#define TRNSTMT_H

#include "sourcepos.h"

struct HInst;
struct PcodellList;
struct PcodellNode;
struct SymtblEntry;

// The continue and break labels of a loop, made by beginLoop.
struct LoopLabels {
    SymtblEntry *continueLabel;
    SymtblEntry *breakLabel;
};

void translateFunctionBegin(const char *name, SourcePos pos);
void translateParamsEnd();
PcodellList *translateFunctionEnd(SymtblEntry *function, PcodellList *params, PcodellList *body,
                                  SourcePos pos, SourcePos endPos);
PcodellList *translateUnitEnd(PcodellList *list);

PcodellList *translateCompound(PcodellList *stmts, PcodellList *decls, SourcePos pos,
                               SourcePos endPos);
PcodellList *translateIf(PcodellNode *condition, PcodellList *stmt, SourcePos pos);
PcodellList *translateIfElse(PcodellNode *condition, PcodellList *thenPart, PcodellList *elsePart,
                             SourcePos pos, SourcePos elsePos);
LoopLabels beginLoop(const char *prefix);
PcodellList *translateWhile(PcodellNode *condition, PcodellList *body, SymtblEntry *continueLabel,
                            SymtblEntry *breakLabel, SourcePos pos);
PcodellList *translateDoWhile(PcodellNode *condition, PcodellList *body, SymtblEntry *continueLabel,
                              SymtblEntry *breakLabel, SourcePos pos);
// A missing part (first, condition or step) is null.
PcodellList *translateFor(PcodellNode *init, PcodellNode *condition, PcodellNode *step,
                          PcodellList *body, SymtblEntry *continueLabel, SymtblEntry *breakLabel,
                          SourcePos pos);
PcodellNode *translateSwitchBegin(PcodellNode *expression);
PcodellList *translateCase(PcodellNode *value, PcodellList *stmt, SourcePos pos);
PcodellList *translateDefault(PcodellList *stmt, SourcePos pos);
PcodellList *translateSwitch(PcodellNode *expression, PcodellList *body, SourcePos pos);
PcodellList *translateBreak(SourcePos pos);
PcodellList *translateContinue(SourcePos pos);
PcodellList *translateGoto(const char *name, SourcePos pos);
PcodellList *translateLabelStatement(const char *name, PcodellList *stmt, SourcePos pos);
// A return without a value passes null.
PcodellList *translateReturn(PcodellNode *value, SourcePos pos);
PcodellList *translateInlineAsm(HInst *list);

// An I_NOP node.
PcodellNode *makeNop(SourcePos pos);

// Puts the translation of functions and statements (function state, forward
// references of labels, open switch statements, the label counter, the
// break and continue targets and the interrupt records) back to its state at
// start, for a new compilation.
void resetStatementTranslation();

#endif
