// Float constants stored into a variable, and the float increments and
// decrements by 1.0 through the float library.
//
// The conventions of gendalvo16.h hold. In addition:
// - An optional destination y is none when y.sym is null.
// - A float occupies AARGB2, AARGB1, AARGB0, AEXP (operand A, its bytes 0 to
//   3 in the target layout) and BARGB2 upward (operand B); the result
//   returns in A. The registers lie one above the other, so byte i of
//   operand A is AARGB2 + i.
#ifndef GENFSTEP_H
#define GENFSTEP_H

#include <cstdint>

#include "sourcepos.h"
#include "symoffset.h"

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
