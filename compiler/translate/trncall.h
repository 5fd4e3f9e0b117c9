// Assignments, conditionals, subscripts, member access, calls and the items
// of initializer lists in the translation layer.
#ifndef TRNCALL_H
#define TRNCALL_H

#include <cstdint>

#include "sourcepos.h"

struct PcodellNode;
struct TagMember;
struct TypeParam;

// One item of a declaration's initializer as the tree grammar collects it.
enum : uint8_t {
    INIT_OPEN_BRACE = 0,
    INIT_CLOSE_BRACE = 1,
    INIT_EXPRESSION = 2,
};

struct InitItem {
    uint8_t type;       // INIT_OPEN_BRACE, INIT_CLOSE_BRACE or INIT_EXPRESSION
    PcodellNode *tree;  // the expression's tree
    SourcePos pos;      // its position
    InitItem *next;
    InitItem *last;     // on the first item of a chain built by joinInitItems: its last item
};

PcodellNode *translateAssign(PcodellNode *target, PcodellNode *value, int checkConst, SourcePos pos);
PcodellNode *translateAddAssign(PcodellNode *target, PcodellNode *value, SourcePos pos);
PcodellNode *translateSubAssign(PcodellNode *target, PcodellNode *value, SourcePos pos);
PcodellNode *translateMulAssign(PcodellNode *target, PcodellNode *value, SourcePos pos);
PcodellNode *translateDivAssign(PcodellNode *target, PcodellNode *value, SourcePos pos);
PcodellNode *translateModAssign(PcodellNode *target, PcodellNode *value, SourcePos pos);
PcodellNode *translateShiftLeftAssign(PcodellNode *target, PcodellNode *value, SourcePos pos);
PcodellNode *translateShiftRightAssign(PcodellNode *target, PcodellNode *value, SourcePos pos);
PcodellNode *translateBitAndAssign(PcodellNode *target, PcodellNode *value, SourcePos pos);
PcodellNode *translateBitOrAssign(PcodellNode *target, PcodellNode *value, SourcePos pos);
PcodellNode *translateBitXorAssign(PcodellNode *target, PcodellNode *value, SourcePos pos);

PcodellNode *translateConditional(PcodellNode *condition, PcodellNode *whenTrue,
                                  PcodellNode *whenFalse, SourcePos pos);
PcodellNode *translateSubscript(PcodellNode *array, PcodellNode *index, SourcePos pos);
PcodellNode *translateMember(PcodellNode *aggregate, const char *memberName, int isDot,
                             SourcePos pos);
// The member of a structure or union object (an lvalue tree, taken): the
// member's address read through an indirection, typed as the member placed
// where the object is.
PcodellNode *memberAccess(PcodellNode *aggregate, const TagMember *member, SourcePos pos);
PcodellNode *translateCall(PcodellNode *function, PcodellNode *firstArgument, SourcePos pos);
// Arranges a call's arguments (the first argument's node and the chain it
// heads) so that every call inside them is made before the first static
// parameter is written: a call there may reach the same function, here or
// through others, and would overwrite what was stored. Stores into static
// parameters trade places, and later values that call are computed first
// into frame temporaries.
void callsBeforeStaticParameters(PcodellNode *firstArgument, SourcePos pos);
// The argument node of one argument; `parameter` is the parameter it meets
// (null when there is none left), `number` counts from 1.
PcodellNode *translateArgument(PcodellNode *value, TypeParam *parameter, PcodellNode *callee,
                               int32_t number, int unchecked, SourcePos pos);
// An argument through '...' that is not a cast as written: without -Oi+ it
// keeps its type, and a constant of one byte passes as one byte where the
// function may read an int: warning 2098 at the argument. A cast to a char
// type says that one byte is meant.
void checkConstantThroughEllipsis(const PcodellNode *value, int32_t number, SourcePos pos);

// Initializer items live until the end of the compilation; the trees of
// value items are owned by the items until an initializer takes them.
InitItem *newExprInitItem(PcodellNode *tree);
// `rest` after `first` (either may be null), between an opening and a closing
// brace when `braced` is set.
InitItem *joinInitItems(InitItem *first, InitItem *rest, int braced);
// Frees the trees that the items still hold (an initializer that is not used).
void dropInitItems(InitItem *items);

#endif
