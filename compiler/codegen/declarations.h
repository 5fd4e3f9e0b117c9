// Code generation for units of declarations, which needs no instruction
// selector: each tree gets the action of its statement rule ("stmt: I_DECL",
// "stmt: I_PRAGMA", "stmt: I_NOP"). The instruction selector replaces it.
#ifndef DECLARATIONS_H
#define DECLARATIONS_H

struct PcodellList;

// 1 when every tree of the unit is an I_DECL, I_PRAGMA or I_NOP.
int isDeclarationUnit(const PcodellList *list);
// Appends the unit's declarations and section and listing switches.
void generateDeclarations(PcodellList *list);

#endif
