// Declarations of names and their frame offsets in the translation layer.
#ifndef TRNDECL_H
#define TRNDECL_H

#include <cstdint>

#include "sourcepos.h"

struct InitItem;
struct PcodellList;
struct PcodellNode;
struct SymtblEntry;
struct Type;

// The declared symbol, or null when the declaration is refused.
SymtblEntry *translateDeclaration(const char *name, Type *type, uint8_t linkage, uint8_t storage,
                                  SourcePos pos);
PcodellList *translateDeclarationNode(SymtblEntry *sym, SourcePos pos);
// The declaration tree with its initial values (items may be null).
PcodellList *translateDeclarationInit(PcodellNode *declTree, InitItem *items);

#endif
