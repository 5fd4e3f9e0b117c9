// Byte shifts: W by a constant, a byte by the count in W, a byte variable,
// the byte at FSR0 and a frame byte by a constant.
//
// The conventions of gendalvo16.h hold. In addition:
// - A shift count of 0 on W, on a byte variable or on the byte at FSR0 is
//   warning 2060 and emits nothing; a shift of W by 8 or more is warning 2061
//   and clears W.
// - An optional destination y is none when y.sym is null.
#ifndef GEN8SHIFT_H
#define GEN8SHIFT_H

#include <cstdint>

#include "sourcepos.h"
#include "symoffset.h"

// The number of instructions gen8WShrLiteral / gen8WShlLiteral emit for the
// count read as unsigned: 0 for 0, 1 (the CLRF) for every count above 7.
int32_t gen8WShrLiteralCost(int32_t count);
int32_t gen8WShlLiteralCost(int32_t count);

// W shifted in place by a constant (logical); no other register changes.
void gen8WShrLiteral(int32_t count, SourcePos pos);
void gen8WShlLiteral(int32_t count, SourcePos pos);

// x shifted in place by the count in W (logical); a count of 0 leaves x
// alone, every count from 1 to 255 runs the loop that many times. W ends 0.
void gen8ShlW(SymOffset x, int32_t a, SourcePos pos);
void gen8ShrW(SymOffset x, int32_t a, SourcePos pos);

// x >>= count (logical); selects x's bank itself when a is 1.
void gen8ShrLiteral(SymOffset x, int32_t a, int32_t count, SourcePos pos);

// The byte at FSR0 shifted by the low 8 bits of the count.
void gen8IndShlLiteral(int32_t count, SourcePos pos);
void gen8IndShrLiteral(int32_t count, SourcePos pos);

// The frame byte at offset n shifted in place by the low 8 bits of the count
// (no warning for 0), then copied to y when given (MOVF ...,W for WREG).
// Away from offset 0 the loops count in FSR0L, since W holds n.
void gen8FrameShlLiteral(int32_t n, int32_t count, SymOffset y, SourcePos pos);
void gen8FrameShrLiteral(int32_t n, int32_t count, SymOffset y, SourcePos pos);

#endif
