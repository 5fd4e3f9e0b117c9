// The semantic value of the tree grammar (ptrans.y).
#ifndef PTRANSVALUE_H
#define PTRANSVALUE_H

#include <cstdint>

#include "sourcepos.h"

struct HlNode;
struct InitItem;
struct PcodellList;
struct PcodellNode;
struct SymtblEntry;
struct TypeParam;

// Flags of a call context.
enum : uint32_t {
    ZZ_PROTOTYPE = 0x1,     // the called function's type has a prototype
    ZZ_VARIADIC = 0x2,      // it takes a variable argument list
};

// One entry of the value stack. Each production uses the members of its
// kind; the others stay zero.
struct ZzValue {
    HlNode *node;               // a token: its high-level node
    PcodellList *list;          // declarations, statements, external items
    PcodellList *last;          // the last item of `list` when a list production knows it, else null
    PcodellNode *tree;          // an expression (null for a missing one)
    SymtblEntry *sym;           // the function being defined
    InitItem *init;             // an initializer's items
    // A call context and its arguments.
    PcodellNode *label;         // the argument node, or the first argument of a call
    PcodellNode *lastLabel;     // the last argument node of an argument list
    TypeParam *params;          // the parameters still to be matched
    int32_t argNo;              // the number of the argument being translated
    PcodellNode *callee;        // the called expression
    uint32_t flags;             // ZZ_PROTOTYPE, ZZ_VARIADIC
    bool unevaluated;           // the evaluation state a mid-rule action replaced
    // A loop's targets.
    SymtblEntry *continueLabel;
    SymtblEntry *breakLabel;
    // A compound statement's recorded position, carried up to its function.
    SourcePos blockPos;
};

#endif
