// Multiplication, division and shifts of 24- and 32-bit values by a
// constant: a short inline sequence where the constant allows one (-1, a
// power of two done by one-bit shifts, a whole-byte move), else a call of the
// math library.
//
// Conventions (those of gen24seq.h): x+i is symPlus(x, i); a is the access
// bit of dst, and every member that works on a banked dst selects its bank
// with MOVLB once, before the first instruction that addresses dst through
// the bank. Sources are read with MOVFF only. "Copying" is genCopyBytes from
// src to dst, left out when the two are the same location.
//
// The math library takes an n-byte operand at AARGB(n-1)+0 .. +n-1 (operand
// A, lowest byte first), operand B likewise at BARGB(n-1); the low 24 bits of
// a 24 x 24 product are read from AARGB5, the low 32 bits of a 32 x 32
// product from AARGB7, a 32-bit quotient from AARGB3.
//
// Byte moves toward higher bytes run from the top byte down and moves
// toward lower bytes from the bottom byte up, so dst may be src. W and
// STATUS are clobbered.
#ifndef GENMULCONST_H
#define GENMULCONST_H

#include <cstdint>

#include "sourcepos.h"
#include "symoffset.h"

// dst := src * k, 24 bits. FXM2424S serves both signednesses (the low 24
// bits of the product agree).
void gen24MulLiteral(SymOffset dst, SymOffset src, int32_t k, int32_t a, SourcePos pos);
// dst := src * k, 32 bits, signed and unsigned.
void gen32MulLiteral(SymOffset dst, SymOffset src, int32_t k, int32_t a, SourcePos pos);
// dst := src / k, 32 bits. isSigned 0 reads k as an unsigned 32-bit number:
// 1, 2, 4, 8 and 256 are done inline, every other divisor by FXD3232U.
// isSigned 1: -1 negates, every other divisor goes to FXD3232S, which
// truncates toward zero. A k of 0 is error 1104 and emits nothing.
void gen32DivLiteral(SymOffset dst, SymOffset src, int32_t k, int32_t a, int32_t isSigned, SourcePos pos);
// dst := (the 32-bit frame slot at FSR2 + o) * k. -1 negates inline; every
// other k (powers of two too) calls FXM3232. FSR2 ends as it began; the
// library path with o not 0 uses FSR0.
void gen32FrameMulLiteral(SymOffset dst, int32_t o, int32_t k, int32_t a, SourcePos pos);
// dst := src << count / src >> count (logical, zero fill), 32 bits. aSrc is
// not needed (src is read with MOVFF). A count of 0 only copies; any count
// that is not 0, 1, 2, 8 (or 16, 24 to the right) runs a loop of count
// passes with the count's low byte in W, so 32 and more give 0.
void gen32ShlLiteral(SymOffset src, int32_t aSrc, SymOffset dst, int32_t a, int32_t count, SourcePos pos);
void gen32ShrLiteral(SymOffset src, int32_t aSrc, SymOffset dst, int32_t a, int32_t count, SourcePos pos);

#endif
