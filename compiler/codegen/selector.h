// The instruction selector's driver: every p-code tree of the unit is
// labelled by the tree matcher and reduced along the cover it chose, running
// the rules' pre-, in- and post-actions, which emit the code.
//
// The driver reaches the matcher only through a MatcherTables record
// (matchertables.h): the generated matcher's by default, a small grammar's
// in tests.
//
// reduceTree runs pre-action, first kid, in-action, other kids, post-action,
// with a stack of its own however deep the tree; -x prints "%4d:", four
// blanks per level and the rule's text. Once a node's rule other than a
// chain rule is found, the matcher states of the node and of the nodes its
// pattern covers are released (nothing reads them again), so that a large
// statement's states make room for its output code. The temporary map is
// emptied after each statement tree's root, never after a stmt kid inside an
// expression. After every rule action the reducer notes the temporaries its
// code referred to (tempNoteReferences); selectorPendingPlaces gives a call
// the places (result, destination, object, temporary) of the rule
// applications under way and of their kids reduced so far, up to the nearest
// enclosing call whose arguments are being reduced.
#ifndef SELECTOR_H
#define SELECTOR_H

#include <cstdint>
#include <vector>

#include "symoffset.h"

struct MatcherTables;
struct PcodellList;
struct PcodellNode;

// The goal of every statement tree.
constexpr int kGoalStmt = 1;

// The matcher the driver uses; null brings back the generated one.
void selectorUseTables(const MatcherTables *tables);
const MatcherTables &selectorTables();

// The generate slot: makes the file-wide temporary-data symbol, then labels
// and reduces every tree for `stmt`, and at the end declares the temporary
// data. A tree whose root derives no `stmt` (valid C that no rule covers) is
// error 1190 at its line, naming the construct. The next trees go on.
void selectorGenerate(PcodellList *list);

// Reduces the tree under node for the goal: the rule's pre-action, its first
// kid, its in-action (rules with kids only), the other kids, its
// post-action. With the tree trace (-x) each rule prints as "%4d:" (line),
// four blanks per level (the root one level deep) and the rule's text. A node
// that cannot derive the goal is dumped, then fatal internal error 100
// "unable to reduce tree:". When a rule application ends, the temporaries
// its kids own are free again but those it hands up, and a temporary of the
// node that holds nothing yet lends its bytes to the first kid (templife.h).
// When the outermost reduction (a statement tree's root) ends, every
// temporary is free again; a `stmt` kid inside an expression frees only
// what its own kids owned.
void reduceTree(PcodellNode *node, int goal);

// The places (result, destination, object, temporary) that the rule
// applications under way may still read once the call's in-action is done:
// those of every application's node and of its kids reduced so far, but
// the call's own kids, from the call up to the nearest enclosing call whose
// arguments are being reduced (that call saved what lies further up). The
// call's temporaries that hold a value there must survive it. Nothing
// outside reduceTree.
void selectorPendingPlaces(const PcodellNode *call, std::vector<SymOffset> &out);

// The application under way above node (a rule of node's whose value is an
// address) that reads through the address: the address goes up through
// additions, member offsets and indirections (an element of an array
// member, a member of the element ...); the first application of another
// node above them reads at the address, and nothing after it does. Null
// when none is under way.
PcodellNode *selectorAddressReader(const PcodellNode *node);

// Gives the node n bytes of temporary: its `temp` becomes the current
// temporary-data block at tempAlloc(n), its `tempSize` n. The node owns it
// (templife.h).
void allocTempForNode(PcodellNode *node, int32_t n);

#endif
