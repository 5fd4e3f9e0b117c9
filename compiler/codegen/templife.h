// The lifetimes of the temporaries that rule actions give to nodes
// (allocTempForNode): a temporary is free again once the operation that
// reads it has run, so that a statement needs the temporaries of its widest
// point, not one per operation.
//
// Each such temporary has an owner, the node it was given to. A node's value
// is read by the actions of its parent's rule application (the rule whose
// kid it is) and by nothing after them: when that application ends, every
// temporary its kids own is free again, but those that the parent's own
// places (result, destination, object, temporary) still lie in: the parent
// hands that value up, and owns the temporary from then on. Temporaries
// taken without an owner (tempAlloc) stay until the statement ends.
//
// A node's temporary taken before its kids are reduced (the pre-action of
// "tmpN: rvNram8" makes the node compute straight into it) holds nothing
// while the kids compute: when no code refers to it yet and no kid and no
// other node of the rule's pattern was pointed at it, it is set aside
// (tempLifePostpone) while the first kid is reduced, and the kids' own
// temporaries may take its bytes; it gets its bytes back (tempLifePlace)
// before the rule's in-action runs, or before its post-action when the
// rule has no in-action. The node's places that lay in it move with it.
// When only the first kid was pointed at it (a widening computes its
// operand straight into its low bytes), it is handed down: the kid's rule
// decides the same way before the kid's own kids, and the places of every
// node it was handed down to move with it.
//
// A temporary whose address a rule hands on as a value (an element of an
// array member of a structure held in a temporary, `f().a[i]`) is read
// through that address by nodes further up, which the places of the nodes do
// not show: it stays until the application that reads through the address
// ends, then belongs to that node (tempLifeKeepAddressed), or until the
// statement ends when no such reader is known; every call until then saves
// it (tempLifeAddressedPlaces).
//
// The selector calls these around every rule application; the statement's
// root ends them all (tempLifeReset, with tempReset).
#ifndef TEMPLIFE_H
#define TEMPLIFE_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pcodell.h"

// Forgets every owned temporary: a statement tree begins or has ended.
void tempLifeReset();

// The count of owned temporaries so far: a rule application notes it when
// it begins; the temporaries owned from there on were taken inside it.
std::size_t tempLifeMark();

// Notes that node owns the n bytes at offset of the current block.
void tempLifeOwn(PcodellNode *node, uint32_t offset, uint32_t n);

// The rule application of node that began at mark has run its post-action:
// the temporaries its kids (kids, count entries; a chain rule's kid is the
// node itself) own are free again, but those that one of node's places or
// `dest` (the destination its parent asked for) lies in: node owns them
// now.
void tempLifeEnd(PcodellNode *node, PcodellNode *const *kids, int count, std::size_t mark, SymOffset dest);

// Before the first of the kids of node's rule (not a chain rule) is
// reduced, for node's temporaries taken since `from` (the mark of the first
// rule application under way on node) and those handed down to node, that
// hold no value: sets aside those no node of the rule's pattern below node
// (kids included) points into, and hands down to the first kid those only
// it points into (the kid computes into it: the kid's rule decides in
// turn). Returns 1 when it set one aside.
int tempLifePostpone(const PcodellNode *node, PcodellNode *const *kids, int count, std::size_t from);

// The address of the temporary that place lies in (if any) is taken as a
// value, which `reader`'s application reads through: the temporary stays
// until that application ends and then belongs to reader; with no reader,
// until the statement ends.
void tempLifeKeepAddressed(SymOffset place, PcodellNode *reader);

// Appends a place in each temporary kept so of the current block (its reader
// not done yet): what a call must save besides the places of the rule
// applications under way.
void tempLifeAddressedPlaces(std::vector<SymOffset> &out);

// One move of a set-aside temporary: from its old first offset to its new
// one, n bytes.
struct TempMove {
    int32_t from;
    int32_t to;
    uint32_t n;
};

// Gives the temporaries node set aside their bytes again (first fit) and
// moves the places that lay in them of their holders: their owners and the
// nodes they were handed down to, node last. Appends the moves and the
// holders, so that the caller can move its own notes of those places too.
void tempLifePlace(const PcodellNode *node, std::vector<TempMove> &moves, std::vector<PcodellNode *> &holders);

// Moves a place that lies in a moved temporary of the current block.
void tempMovePlace(SymOffset &place, const std::vector<TempMove> &moves);

#endif
