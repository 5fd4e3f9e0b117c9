// Byte sequences longer than one or two instructions: shifts by a constant
// and by the count in W, multiplication and division of a byte by a
// constant, the byte switch, and increments and decrements of floats through
// the float library.
//
// The conventions of gendalvo16.h hold. In addition:
// - A shift count of 0 on W, on a byte variable or on the byte at FSR0 is
//   warning 2060 and emits nothing; a shift of W by 8 or more is warning 2061
//   and clears W. Division by the constant 0 is error 1104 and emits nothing.
// - An optional destination y is none when y.sym is null.
// - Math library: a byte division passes the dividend in AARGB0 and the
//   divisor in BARGB0 and finds the quotient in AARGB0. A float occupies
//   AARGB2, AARGB1, AARGB0, AEXP (operand A, its bytes 0 to 3 in the target
//   layout) and BARGB2 upward (operand B); the result returns in A. The
//   registers lie one above the other, so byte i of operand A is AARGB2 + i.
#ifndef GEN8SHIFT_H
#define GEN8SHIFT_H

#include <cstdint>

#include "sourcepos.h"
#include "symoffset.h"

struct SwitchRecord;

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

// y := x * k (low byte); a is the access bit of the operands the sequence
// addresses with a file-register instruction, whose bank it selects.
void gen8MulLiteral(SymOffset y, SymOffset x, int32_t k, int32_t a, SourcePos pos);
// y := x / k. A negative k divides by |k| and negates the quotient: the
// dividend is a promoted byte, so C's quotient is -(x / |k|). Returns true
// when the library formed the quotient, which AARGB0 then holds as well.
bool gen8DivLiteral(SymOffset y, SymOffset x, int32_t k, int32_t isSigned, int32_t a, SourcePos pos);

// Compares W with each case of the table (newest first), branching to the
// case's label on a match, then branches to the default label, or to the
// exit label when the switch has no default. W is left scrambled.
void gen8Switch(const SwitchRecord *table, SourcePos pos);

// x := the float value: its four bytes in the target layout stored as a
// 32-bit constant (wideStoreLiteral, each byte by gen8StoreLiteral).
void genFStoreLiteral(SymOffset x, int32_t a, float value, SourcePos pos);

// Float x += 1.0 / -= 1.0 (both add through FPA32).
void genFInc(SymOffset x, SourcePos pos);
void genFDec(SymOffset x, SourcePos pos);
// The float at FSR0 += 1.0 / -= 1.0; FSR0 ends where it started. The post
// forms first copy the old value to y.
void genFIndPreInc(SourcePos pos);
void genFIndPreDec(SourcePos pos);
void genFIndPostInc(SymOffset y, SourcePos pos);
void genFIndPostDec(SymOffset y, SourcePos pos);
// The float at frame offset n; FSR2 ends where it started. The pre forms
// copy the new value to y (nothing more when y is AARGB2, where it is), the
// post forms the old value.
void genFFrameInc(int32_t n, SourcePos pos);
void genFFrameDec(int32_t n, SourcePos pos);
void genFFramePreInc(int32_t n, SymOffset y, SourcePos pos);
void genFFramePreDec(int32_t n, SymOffset y, SourcePos pos);
void genFFramePostInc(int32_t n, SymOffset y, SourcePos pos);
void genFFramePostDec(int32_t n, SymOffset y, SourcePos pos);

#endif
