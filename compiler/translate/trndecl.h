// Declarations of names and their frame offsets in the translation layer.
#ifndef TRNDECL_H
#define TRNDECL_H

#include <cstdint>
#include <functional>
#include <vector>

#include "sourcepos.h"

struct InitItem;
struct PcodellList;
struct PcodellNode;
struct SymtblEntry;
struct Type;

// The declared symbol, or null when the declaration is refused.
SymtblEntry *translateDeclaration(const char *name, Type *type, uint8_t linkage, uint8_t storage,
                                  SourcePos pos);
// A function called where no declaration of its name is in scope: declared
// 'extern int NAME();' at file scope, which must fit the declarations of the
// name that blocks made before (1109).
SymtblEntry *declareImplicitFunction(const char *name);
// At the unit's end: each name with linkage that blocks declared takes, for
// its object or function, the composite of its type at file scope and every
// declaration of it, in scope there or not: an array the size a block's
// declaration gave, a function the parameters (and their static objects) of
// a block's prototype.
void completeLinkedTypes();
PcodellList *translateDeclarationNode(SymtblEntry *sym, SourcePos pos);
// The declaration tree with its initial values (items may be null).
PcodellList *translateDeclarationInit(PcodellNode *declTree, InitItem *items);
// An automatic local of the function being translated for a value the
// translation computes once (an address, a bit-field's old value): one made
// earlier in the function with this type's size that `inUse` does not
// refuse, else a new one of this type (placed in the frame, named
// "#temp<n>", which no declaration can name). A read of it that needs
// another type of that size retypes the read.
SymtblEntry *frameTemporary(const Type *type, const std::function<bool(const SymtblEntry *)> &inUse);
// Whether frameTemporary would find or place such a temporary without
// pushing the frame past its limit (error 1300).
bool frameTemporaryFits(const Type *type, const std::function<bool(const SymtblEntry *)> &inUse);

// The functions declared in the unit, each once, in the order of their first
// declaration: those with static linkage, and all others. The end-of-unit
// checks walk them.
const std::vector<SymtblEntry *> &staticFunctions();
const std::vector<SymtblEntry *> &otherFunctions();
// Forgets both lists for another compilation.
void resetNameDeclarations();

#endif
