// 16-bit shifts (logical) by the count in W and by constants: in RAM, at
// FSR0, in the frame and in program memory.
//
// The conventions of gendalvo16.h and gen16seq.h hold (x.lo, x.hi; access
// flags; in place when symbol and offset are equal; k.lo, k.hi; frame
// variables through INDF2/POSTINC2/POSTDEC2 at offset 0 and MOVLW off; PLUSW2
// elsewhere; TBLPTR on a program-memory object's low byte). In addition:
// - A copy (dst := src) is two MOVFF, left out in place. Where a row selects
//   a bank itself, it emits MOVLB for the destination when its flag is 1.
// - An optional destination is none when its symbol is null.
// - Frame offsets are bytes: offset 0 is any offset whose low byte is 0.
// - A constant shift by 0 of the value at FSR0 is warning 2060 and emits
//   nothing.
#ifndef GEN16SHIFT_H
#define GEN16SHIFT_H

#include <cstdint>

#include "sourcepos.h"
#include "symoffset.h"

// x <<= W / x >>= W (logical) in place. Unless noGuard is set a count of 0
// skips the loop; with it the caller knows W is not 0.
void gen16ShlW(SymOffset x, int32_t a, int32_t noGuard, SourcePos pos);
void gen16ShrW(SymOffset x, int32_t a, int32_t noGuard, SourcePos pos);
// The value at FSR0 <<= W / >>= W; the right shift leaves FSR0 on the high
// byte.
void gen16IndShlW(SourcePos pos);
void gen16IndShrW(SourcePos pos);
// The program-memory object <<= W / >>= W; W = 0 skips everything.
void gen16RomShlAssign(SourcePos pos);
void gen16RomShrAssign(SourcePos pos);

// dst := src << n / src >> n (logical); the source keeps its value, the
// sequences select the banks they need. Counts of 16 and more give 0.
void gen16ShlLiteral(SymOffset src, int32_t sa, SymOffset dst, int32_t da, int32_t n, SourcePos pos);
void gen16ShrLiteral(SymOffset src, int32_t sa, SymOffset dst, int32_t da, int32_t n, SourcePos pos);
// The value at FSR0 shifted by the low 8 bits of n; FSR0 ends on the low
// byte.
void gen16IndShlLiteral(int32_t n, SourcePos pos);
void gen16IndShrLiteral(int32_t n, SourcePos pos);
// The frame variable at off shifted by the low 8 bits of n (no warning for
// 0). Away from offset 0 the loops count in FSR0L and a byte move of 8 uses
// FSR0L as scratch.
void gen16FrameShlLiteral(int32_t off, int32_t n, SourcePos pos);
void gen16FrameShrLiteral(int32_t off, int32_t n, SourcePos pos);

#endif
