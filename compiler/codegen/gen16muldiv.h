// 16-bit multiplication and division: by a constant, of two values, by the
// byte in W, and the compound assignments on program-memory objects through
// the math library.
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
// - Division by the constant 0 is error 1104 and emits nothing.
#ifndef GEN16MULDIV_H
#define GEN16MULDIV_H

#include <cstdint>

#include "sourcepos.h"
#include "symoffset.h"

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

#endif
