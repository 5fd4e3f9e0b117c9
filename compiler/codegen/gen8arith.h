// Byte multiplication and division by a constant.
//
// The conventions of gendalvo16.h hold. In addition:
// - Division by the constant 0 is error 1104 and emits nothing.
// - Math library: a byte division passes the dividend in AARGB0 and the
//   divisor in BARGB0 and finds the quotient in AARGB0.
#ifndef GEN8ARITH_H
#define GEN8ARITH_H

#include <cstdint>

#include "sourcepos.h"
#include "symoffset.h"

// y := x * k (low byte); a is the access bit of the operands the sequence
// addresses with a file-register instruction, whose bank it selects.
void gen8MulLiteral(SymOffset y, SymOffset x, int32_t k, int32_t a, SourcePos pos);
// y := x / k. A negative k divides by |k| and negates the quotient: the
// dividend is a promoted byte, so C's quotient is -(x / |k|). Returns true
// when the library formed the quotient, which AARGB0 then holds as well.
bool gen8DivLiteral(SymOffset y, SymOffset x, int32_t k, int32_t isSigned, int32_t a, SourcePos pos);

#endif
