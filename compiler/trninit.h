// Initialisers and string literals of the translation layer.
#ifndef TRNINIT_H
#define TRNINIT_H

#include "sourcepos.h"

struct InitItem;
struct PcodellList;
struct PcodellNode;

// The Dalvo builder of the translation table's initializer slot: the initial
// values of the declaration node's symbol from the initializer items; the
// result starts with the declaration node, followed by one tree per run-time
// initialisation of an automatic object.
PcodellList *dalvoInitializer(PcodellNode *decl, InitItem *items);

// An identifier node of the literal's program-memory symbol.
PcodellNode *translateStringLiteral(const char *text, SourcePos pos);
// The section pragma and the declarations of the used literals, or null when
// the unit has none.
PcodellList *makeStringTable();

#endif
