// 16-bit sequences: increments and decrements, shifts by the count in W and
// by constants, multiplication and division.
//
// The conventions of gendalvo16.h and gen16seq.h hold (x.lo, x.hi; access
// flags; in place when symbol and offset are equal; k.lo, k.hi; frame
// variables through INDF2/POSTINC2/POSTDEC2 at offset 0 and MOVLW off; PLUSW2
// elsewhere; TBLPTR on a program-memory object's low byte). In addition:
// - A copy (dst := src) is two MOVFF, left out in place. Where a row selects
//   a bank itself, it emits MOVLB for the destination when its flag is 1.
// - An optional destination is none when its symbol is null.
// - Frame offsets are bytes: offset 0 is any offset whose low byte is 0.
// - Math library for 16 bits: the first operand in AARGB0 (high) and AARGB1
//   (low), the second in BARGB0/BARGB1 (the caller loads it for the variable
//   forms); a product's low 16 bits come back in AARGB2 (high) and AARGB3
//   (low), a quotient in AARGB0/AARGB1, a remainder in REMB0/REMB1. AARGB1
//   lies directly below AARGB0 (AARGB1 + 1 is AARGB0), REMB1 below REMB0.
// - Division by the constant 0 is error 1104 and emits nothing; a constant
//   shift by 0 of the value at FSR0 is warning 2060 and emits nothing.
#ifndef GEN16INCMUL_H
#define GEN16INCMUL_H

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

// The program-memory object *= /= %= the value in BARGB0/BARGB1 through the
// library; TBLPTR ends where it began.
void gen16RomMulAssignS(SourcePos pos);
void gen16RomMulAssignU(SourcePos pos);
void gen16RomDivAssignS(SourcePos pos);
void gen16RomDivAssignU(SourcePos pos);
void gen16RomModAssignS(SourcePos pos);
void gen16RomModAssignU(SourcePos pos);

// dst := src / k. A signed division calls the library for every k but -1;
// an unsigned one shifts or moves bytes for powers of two up to 16 and 256,
// clears for 65536 and more, and negates the quotient for a negative k.
void gen16DivLiteral(SymOffset dst, SymOffset src, int32_t k, int32_t isSigned, int32_t a, SourcePos pos);
// dst := low 16 bits of src * k: shifts, byte moves and clears for powers of
// two up to 16 and 256 (negated for a negative k), else partial products.
void gen16MulLiteral(SymOffset dst, SymOffset src, int32_t k, int32_t a, SourcePos pos);
// dst := low 16 bits of src * k from 8x8 partial products. A dst of PRODL
// gathers its bytes in INDF1 and the byte above it; a src in PRODL/PRODH,
// which every multiplication overwrites, is read before the first one (in
// place there, keeping a byte at INDF1, or copied to dst first).
void sGen16MulLiteralParts(SymOffset dst, SymOffset src, int32_t k, int32_t a, SourcePos pos);
// The value at FSR0 *= k; FSR0 ends on the low byte.
void gen16IndMulAssignLiteral(int32_t k, int32_t isSigned, SourcePos pos);
// The frame variable at off *= k (k as unsigned 16 bits).
void gen16FrameMulAssignLiteral(int32_t off, int32_t k, int32_t isSigned, SourcePos pos);
// dst := low 16 bits of src1 * src2. The caller has selected src1's bank;
// src1 is read banked. A dst of PRODL gathers its bytes in INDF1 and the byte
// above it; a factor in PRODL/PRODH is multiplied in place there (a byte
// waiting at INDF1) and the product copied to dst.
void gen16Mul(SymOffset dst, int32_t a, SymOffset src1, SymOffset src2, SourcePos pos);
// dst := src * the unsigned byte in W (src read with access bit sa). Into
// PRODL, or from there, the high partial product waits at INDF1.
void gen16MulW(SymOffset dst, int32_t a, SymOffset src, int32_t sa, SourcePos pos);
// dst := the unsigned byte in W * k. Into PRODL, the high partial product
// waits at INDF1.
void gen16MulWLiteral(SymOffset dst, int32_t a, int32_t k, SourcePos pos);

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
