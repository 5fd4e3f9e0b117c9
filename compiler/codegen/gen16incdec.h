// 16-bit increments and decrements: in RAM, at FSR0, in the frame and in
// program memory, with the old or new value copied out; a frame variable
// stepped by a constant with its new value copied out.
//
// The conventions of gendalvo16.h and gen16seq.h hold (x.lo, x.hi; access
// flags; in place when symbol and offset are equal; k.lo, k.hi; frame
// variables through INDF2/POSTINC2/POSTDEC2 at offset 0 and MOVLW off; PLUSW2
// elsewhere; TBLPTR on a program-memory object's low byte). In addition:
// - A copy (dst := src) is two MOVFF, left out in place. Where a row selects
//   a bank itself, it emits MOVLB for the destination when its flag is 1.
// - An optional destination is none when its symbol is null.
// - Frame offsets are bytes: offset 0 is any offset whose low byte is 0.
#ifndef GEN16INCDEC_H
#define GEN16INCDEC_H

#include <cstdint>

#include "sourcepos.h"
#include "symoffset.h"

// x += 1 / x -= 1 in place.
void gen16Inc(SymOffset x, int32_t a, SourcePos pos);
void gen16Dec(SymOffset x, int32_t a, SourcePos pos);

// The value at FSR0 += n / -= n. An increment by 1 leaves FSR0 on the high
// byte, every other step on the low byte.
void gen16IndIncBy(int32_t n, SourcePos pos);
void gen16IndDecBy(int32_t n, SourcePos pos);
// The step with the new (pre) or old (post) value copied to dst. When dst is
// FSR0 itself (FSR0L, offset 0, checked) the pointer is loaded from that
// value.
void gen16IndPreInc(SymOffset dst, int32_t n, SourcePos pos);
void gen16IndPostInc(SymOffset dst, int32_t n, SourcePos pos);
void gen16IndPreDec(SymOffset dst, int32_t n, SourcePos pos);
void gen16IndPostDec(SymOffset dst, int32_t n, SourcePos pos);

// The frame variable at off += n / -= n; FSR2 ends where it began.
void gen16FrameIncBy(int32_t off, int32_t n, SourcePos pos);
void gen16FrameDecBy(int32_t off, int32_t n, SourcePos pos);
// The same with the old (post) or new (pre) value copied to dst.
void gen16FramePostInc(int32_t off, SymOffset dst, int32_t n, SourcePos pos);
void gen16FramePostDec(int32_t off, SymOffset dst, int32_t n, SourcePos pos);
void gen16FramePreInc(int32_t off, SymOffset dst, int32_t n, SourcePos pos);
void gen16FramePreDec(int32_t off, SymOffset dst, int32_t n, SourcePos pos);
// The frame variable += k / -= k and its new value to dst; a k whose low 16
// bits are 0 only copies.
void gen16FrameAddAssignLiteralValue(int32_t off, int32_t k, SymOffset dst, SourcePos pos);
void gen16FrameSubAssignLiteralValue(int32_t off, int32_t k, SymOffset dst, SourcePos pos);

// The program-memory object += n / -= n, with the old (post) or new (pre)
// value copied to dst when given. TBLPTR ends on the high byte.
void gen16RomPostInc(SymOffset dst, int32_t n, SourcePos pos);
void gen16RomPreInc(SymOffset dst, int32_t n, SourcePos pos);
void gen16RomPostDec(SymOffset dst, int32_t n, SourcePos pos);
void gen16RomPreDec(SymOffset dst, int32_t n, SourcePos pos);

#endif
