// The classification table of p-code nodes.
//
// Other modules ask what a node is (a constant, an identifier, a move ...)
// through one table of ten operations, filled once per compilation for the
// target's core family before the first node is built; the dispatchers below
// call its slots.
#ifndef PCODELLVTBL_H
#define PCODELLVTBL_H

#include "pcodell.h"

struct PcodellVtbl {
    void (*freeNode)(PcodellNode *node);                    // 0: release one node (and its matcher state)
    int (*isBitfield)(const PcodellNode *node);             // 1
    int (*isConstant)(const PcodellNode *node);             // 2
    int (*isIdentifier)(const PcodellNode *node);           // 3
    int (*isMove)(const PcodellNode *node);                 // 4
    int (*isConstantZero)(const PcodellNode *node);         // 5
    int (*isNop)(const PcodellNode *node);                  // 6
    int (*isIndirection)(const PcodellNode *node);          // 7
    void (*dumpTree)(const PcodellNode *node);              // 8
    const char *(*opcodeName)(int code);                    // 9
};

extern PcodellVtbl sPcodellVtbl;

// Stores the ten Dalvo operations in slot order.
void fillPcodellVtbl(PcodellVtbl *table);
// Fills sPcodellVtbl for the selected device's core family: Dalvo fills it,
// the three other families are an internal failure, any other value leaves
// the table empty.
void selectPcodellVtbl();
// The same for a given core family code.
void selectPcodellVtblForFamily(int family);

// Dispatchers: each calls its slot of sPcodellVtbl (1 or 0 for the tests).
int isPcodellBitfield(const PcodellNode *node);
int isPcodellConstant(const PcodellNode *node);
int isPcodellIdentifier(const PcodellNode *node);
int isPcodellMove(const PcodellNode *node);
// A constant of a basic char or int type whose value, read unsigned, is 0, or
// a constant of the basic float type equal to 0.0 (-0.0 included).
int isPcodellConstantZero(const PcodellNode *node);
int isPcodellNop(const PcodellNode *node);
int isPcodellIndirection(const PcodellNode *node);
// Prints the tree on the standard output, one line per node:
// "%4d: ", four blanks per level, the operation's name ("--ERROR--" for an
// unknown code) and its detail: "(0x%x)" for a char or int constant,
// "(%f)" for a float constant, "(name)" for an identifier or a declaration.
void dumpPcodellTree(const PcodellNode *node);
const char *pcodellOpcodeName(int code);

#endif
