// The translation driver: from the high-level tree of a translation unit to
// its list of p-code trees, and the settings the translation reads.
//
// translateProgram prepares the symbol table, the translation table and the
// predefined types, threads the high-level nodes into prefix order and runs
// the tree grammar (zzparse, ptrans.y), whose tokens are the high-level
// operation codes in that order and whose actions call the translation layer.
#ifndef PTRANS_H
#define PTRANS_H

#include <cstdint>

struct HlNode;
struct PcodellList;
struct typehl;

// The unit's list of p-code trees (first item), or null for an empty unit.
PcodellList *translateProgram(HlNode *root);

// Appends the node and then its left and right subtrees, depth first, to the
// prefix chain (HlNode::prefixNext); the first node linked starts the chain.
void linkPrefixOrder(HlNode *node);
// The tree grammar's scanner: the next node's operation code, or -1 at the
// end of the chain; sets the current source position from the node.
int zzlex();
// 0 when the whole chain was reduced to a program, 1 after a syntax error or
// a stack failure (both reported through yyerror).
int zzparse();

// The linkage code of a declaration's specifier list: extern gives EXTERNAL,
// static, register and auto 101, none 0 (of the storage class that
// specifierStorage reads, with its diagnostics).
uint8_t specifierLinkage(const typehl *specifiers);

// "-l": print each high-level tree and declaration specifier list.
void setParseTreeDump(int32_t flag);
int32_t isParseTreeDump();

// Puts the translation driver back to its state at start (prefix cursor,
// unit list) for another compilation in the same run.
void resetTranslationDriver();

#endif
