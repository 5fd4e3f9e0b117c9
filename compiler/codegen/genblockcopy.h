// Copies of a structure or union whose source or destination is reached
// through an address (a pointer, an element at a computed index, a member
// through a pointer), without a temporary of its size.
//
// A source in data memory, FSR0 on its first byte, is pushed whole onto the
// software stack, then FSR0 is loaded with the destination's address and the
// bytes are read back from below FSR1 (MOVFF PLUSW1 with W running from
// -count up to -1) before FSR1 moves down again. A copy of more bytes than W
// reaches below FSR1 pops them instead, from the last down into the
// destination's bytes from its last down (MOVFF POSTDEC1, POSTDEC0), the
// byte read being the one FSR1 is on. An interrupt that pushes meanwhile
// writes above FSR1 only (its context save pre-increments), so it
// overwrites nothing the copy still needs; and every source byte is read
// before the first destination byte is written, so a destination that
// overlaps the source, wholly or in part, ends as a copy of the source's
// old contents. Either way the copy takes its size on top of the stack. A source in program memory,
// TBLPTR on its first byte, is read straight into the destination (TBLRD*+)
// or pushed (an argument).
// The loops count in W; the copy changes W, STATUS, FSR0 and, from program
// memory, TBLPTR and TABLAT.
//
// A return through these copies leaves FSR0 on the return slot's first
// byte, as the caller expects. genCopyBelowFsr1 copies a value lying right
// below FSR1 into a target (through a pointer, into the frame, into a named
// object, at FSR0) and leaves it there: up to 128 bytes read below FSR1, a
// larger one in parts of 128 from the top down, each lower part pushed again
// on top (read through FSR0, below FSR1) for the time of its copy, so that no
// byte is read above FSR1 whatever the size. Nothing goes to .tmpdata.
#ifndef GENBLOCKCOPY_H
#define GENBLOCKCOPY_H

#include <cstdint>

#include "sourcepos.h"
#include "symoffset.h"

struct SymtblEntry;

// The largest copy read back from below FSR1: W reaches 128 bytes down.
constexpr int32_t kStackCopyLimit = 128;

// Where a copy's destination lies: the address a 2-byte pointer holds, a
// frame object at an offset from FSR2, the current function's return slot
// (below its frame, where the caller takes the result), a named object, or
// the bytes FSR0 is on already (a copy of at most kStackCopyLimit bytes).
struct CopyTarget {
    enum Kind { Pointer, Frame, ReturnSlot, Named, AtFsr0 } kind;
    SymOffset pointer;  // Pointer: the pointer (not in the frame); Named: the object
    int32_t frame;      // Frame: the object's offset from FSR2
};

CopyTarget copyThroughPointer(SymOffset pointer);
CopyTarget copyIntoFrame(int32_t n);
CopyTarget copyIntoReturnSlot();
CopyTarget copyIntoObject(SymOffset object);
CopyTarget copyAtFsr0();

// FSR0 := FSR1 + distance (a 16-bit sum; a negative distance reaches below
// the stack pointer). Changes W and STATUS.
void genFsr0FromFsr1(int32_t distance, SourcePos pos);

// The top count bytes below FSR1 (1 or more) into the target, lowest first,
// through FSR0; FSR1 stays. Up to kStackCopyLimit bytes are read below FSR1
// (MOVFF PLUSW1); of a larger value each lower part of at most that size is
// first pushed again on top (read through FSR0, which reaches below FSR1
// only) and read back from there, so that no byte is ever read above FSR1.
// Each byte of the target is written once and none read.
void genCopyBelowFsr1(const CopyTarget &to, int32_t count, SourcePos pos);
// The same of count bytes whose first lies `depth` bytes below FSR1 (a part
// of a larger value): a part that does not end right below FSR1 is pushed
// again on top first.
void genCopyBelowFsr1(const CopyTarget &to, int32_t count, int32_t depth, SourcePos pos);

// count bytes (1 or more) from FSR0 on into the target.
void genCopyAtFsr0ThroughStack(const CopyTarget &to, int32_t count, SourcePos pos);
// count bytes of the frame object at offset n into the target, as above.
void genCopyFrameThroughStack(int32_t n, const CopyTarget &to, int32_t count, SourcePos pos);
// count bytes of program memory from TBLPTR on into the target.
void genCopyFromTable(const CopyTarget &to, int32_t count, SourcePos pos);
// The same into the current function's return slot, FSR0 left on its first
// byte (where the caller takes the result), then a branch to the exit label.
void genReturnAtFsr0ThroughStack(int32_t count, SymtblEntry *label, SourcePos pos);
void genReturnFromTable(int32_t count, SymtblEntry *label, SourcePos pos);
// count bytes of program memory from TBLPTR on pushed onto the stack (an
// argument), lowest first.
void genPushFromTable(int32_t count, SourcePos pos);

#endif
