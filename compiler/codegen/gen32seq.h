// 32-bit sequences: the 32-bit members of the multi-byte families, with the
// conventions of gen24seq.h over four bytes (the operations that differ only
// in their width are genwideseq.h's, called with the width 4). The unsigned compares are a
// subtraction chain; the frame increments and decrements at a non-zero
// offset take a form of their own with the small stack (FSR2 moved to the
// slot and back) and the PLUSW2 form with the large stack (isLargeStack).
#ifndef GEN32SEQ_H
#define GEN32SEQ_H

#include <cstdint>

#include "sourcepos.h"
#include "symoffset.h"

void gen32Inc(SymOffset x, int32_t a, SourcePos pos);
void gen32Dec(SymOffset x, int32_t a, SourcePos pos);

// The value at FSR0. The steps and the adds leave FSR0 on byte 3; the bit
// operations past the value, but the constant one with a dst on byte 3; the
// shifts on byte 0. A byte of a constant equal to the one below it is not
// loaded again (W still holds it).
void gen32IndIncBy(SourcePos pos);
void gen32IndDecBy(SourcePos pos);
// A banked source (a = 1) gets its bank selected here.
void gen32IndAddAssign(SymOffset src, int32_t a, SourcePos pos);
void gen32IndSubAssign(SymOffset src, int32_t a, SourcePos pos);
void gen32IndAddAssignLiteral(uint32_t k, SourcePos pos);
void gen32IndSubAssignLiteral(uint32_t k, SourcePos pos);
void gen32IndBitOpAssignLiteral(uint8_t op0, uint8_t op, SymOffset dst, uint32_t k, SourcePos pos);

// Frame slots.
void gen32StoreFrame(int32_t o, SymOffset src, SourcePos pos);
void gen32LoadFrame(int32_t o, SymOffset dst, SourcePos pos);
void gen32FrameIncBy(int32_t o, SourcePos pos);
void gen32FrameDecBy(int32_t o, SourcePos pos);
void gen32FramePostInc(int32_t o, SymOffset dst, SourcePos pos);
void gen32FramePostDec(int32_t o, SymOffset dst, SourcePos pos);
void gen32FramePreInc(int32_t o, SymOffset dst, SourcePos pos);
void gen32FramePreDec(int32_t o, SymOffset dst, SourcePos pos);
void gen32FrameAddAssignLiteral(int32_t o, uint32_t k, SourcePos pos);
void gen32FrameSubAssignLiteral(int32_t o, uint32_t k, SourcePos pos);
void gen32FrameAddAssignLiteralValue(int32_t o, uint32_t k, SymOffset dst, SourcePos pos);
void gen32FrameSubAssignLiteralValue(int32_t o, uint32_t k, SymOffset dst, SourcePos pos);
// slot <<= W, slot <<= count, slot >>= W (logical), FSR2 walking the slot;
// the count is kept in PRODL where W is needed otherwise. A count of 0
// leaves the slot and FSR2 alone.
void gen32FrameShlW(int32_t o, SourcePos pos);
void gen32FrameShlLiteral(int32_t o, int32_t count, SourcePos pos);
void gen32FrameShrW(int32_t o, SourcePos pos);

// bool compares. gen32CmpGtU subtracts x from y, so there a is y's.
void gen32CmpLtU(SymOffset x, SymOffset y, int32_t a, SourcePos pos);
void gen32CmpGtU(SymOffset x, SymOffset y, int32_t a, SourcePos pos);
void gen32CmpLtS(SymOffset x, int32_t a, SymOffset y, SourcePos pos);
void gen32CmpGtS(SymOffset x, int32_t a, SymOffset y, SourcePos pos);

#endif
