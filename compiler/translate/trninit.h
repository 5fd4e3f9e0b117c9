// Initialisers and string literals of the translation layer.
#ifndef TRNINIT_H
#define TRNINIT_H

#include <cstdint>

#include "sourcepos.h"

struct HlString;
struct IData;
struct InitItem;
struct PcodellList;
struct PcodellNode;
struct SymtblEntry;
struct Type;

// The Dalvo builder of the translation table's initializer slot: the initial
// values of the declaration node's symbol from the initializer items; the
// result starts with the declaration node, followed by one tree per run-time
// initialisation of an automatic object. A static object's values become the
// symbol's initial-value list, one item per byte. The items are used up.
PcodellList *dalvoInitializer(PcodellNode *decl, InitItem *items);

// The initial-value list of one object of `type` from the items at the
// cursor, which moves past what it uses. `target` (automatic objects only,
// else null) designates the object; it is read, not taken. `name` names the
// object in diagnostics.
IData *makeInitData(Type *type, InitItem **cursor, int automatic, PcodellNode *target, const char *name);

// 1 when the tree is an address known at link time: a static object's
// address, plus or minus a constant, or the address of one of its members.
int isAddressConstant(const PcodellNode *node);
// The symbol and offset of such an address. A member access whose operand is
// neither an indirection nor based on an identifier reports error 1219 and
// adds nothing.
void evalAddressConstant(const PcodellNode *node, SymtblEntry **sym, int32_t *offset);

// An identifier node of the literal's program-memory symbol (an array of its
// characters, NULs included, and a closing zero).
PcodellNode *translateStringLiteral(const HlString &literal, SourcePos pos);
// The section pragma and the declarations of the used literals, or null when
// the unit has none.
PcodellList *makeStringTable();
// Forgets the unit's literals (their symbols keep their texts).
void resetStringLiterals();

#endif
