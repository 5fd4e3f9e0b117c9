// What the files of tail merging share: the pairing of two blocks (one step
// of mergeTails) and the walk over a block's last records it starts with.
#ifndef OPTTAILMERGE_H
#define OPTTAILMERGE_H

#include <cstdint>

#include "optdalvo.h"

// Where the search for a pair of blocks goes on after one pair.
enum class MergeOutcome { NextPartner, NextBlock, Merged };

// What a merge did, for the graph's update: the block whose tail went
// (donor), the block that keeps its copy (keeper), the label placed in the
// keeper before its copy, where the keeper's walk (skipRun from walkStart)
// ended, and whether the removed tail began with the donor's first record,
// or with an instruction that a skip skips.
struct MergeDone {
    BasicBlock *donor;
    BasicBlock *keeper;
    OCode *label;
    OCode *keeperRunStop;
    bool labelAtKeeperStart;
    bool removedFirstRecord;
    bool removedSkipped;
};

// One pair of blocks C (`block`) and a later D (`block2`) with the same
// single successor: merges their common tail, or tells where the search
// goes on. The donor is C when C ends with an unconditional branch, else D.
MergeOutcome mergePair(BasicBlock *block, BasicBlock *block2, MergeDone *done);

// Where the backward walk over a block's tail starts: before its last
// record when that is an unconditional branch, else at its last record.
OCode *walkStart(const BasicBlock *block);
// The first record at or before `from` (in the block, which starts after
// `boundary`) that is a real instruction or of inline assembly, or the
// boundary. The walk from walkStart is kept in the block.
OCode *skipRun(BasicBlock *block, OCode *from, const OCode *boundary);
// The block's records changed: its walk is not known any more.
void forgetRun(BasicBlock *block);

// A number equal for the real instructions that compareInstructions finds
// equal (and, but for collisions, different for the others).
uint64_t instructionKey(OCode *record);

#endif
