// The semantic value of the tree grammar (ptrans.y).
//
// An entry is 96 bytes: the members of a call context, a loop's targets, the
// function being defined and an initializer's items share places.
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

// Flags of a call context, and of an expression's value.
enum : uint32_t {
    ZZ_PROTOTYPE = 0x1,     // the called function's type has a prototype
    ZZ_VARIADIC = 0x2,      // it takes a variable argument list
    ZZ_CAST = 0x4,          // the expression is a cast as written
};

// One entry of the value stack. Each production uses the members of its
// kind; the others stay zero. The members of different kinds that no value
// holds together (a call context, a loop's targets, a function, an
// initializer) share places: a deep tree's stack holds thousands of entries,
// and every reduction copies one.
struct ZzValue {
    HlNode *node;               // a token: its high-level node
    PcodellList *list;          // declarations, statements, external items
    PcodellList *last;          // the last item of `list` when a list production knows it, else null
    PcodellNode *tree;          // an expression (null for a missing one)
    union {
        PcodellNode *label;             // a call's arguments: the argument node, or the first argument
        SymtblEntry *continueLabel;     // a loop's targets
        SymtblEntry *sym;               // the function being defined
        InitItem *init;                 // an initializer's items
    };
    union {
        PcodellNode *lastLabel;         // the last argument node of an argument list
        SymtblEntry *breakLabel;        // a loop's targets
    };
    TypeParam *params;          // a call context: the parameters still to be matched
    PcodellNode *callee;        // a call context: the called expression
    int32_t argNo;              // a call context: the number of the argument being translated
    uint32_t flags;             // ZZ_PROTOTYPE, ZZ_VARIADIC; or the constant context a mid-rule action replaced
    bool unevaluated;           // the evaluation state a mid-rule action replaced
    // A compound statement's recorded position, carried up to its function.
    SourcePos blockPos;
};

#endif
