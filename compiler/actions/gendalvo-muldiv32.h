// Actions of the 32-bit multiplications, divisions and remainders, and of
// the chain rules that carry 32-bit operands into the math library's
// registers and results out of them.
//
// The library (no part of this system) takes operand A at AARGB3 (byte 0)
// .. AARGB0 and operand B at BARGB3 .. BARGB0; FXM3232 leaves the low four
// bytes of its product at AARGB7 .. AARGB4, FXD3232U and FXD3232S the
// quotient at AARGB3 .. AARGB0 and the remainder at REMB3 .. REMB0. The low
// 32 bits of a product do not depend on signedness: FXM3232 serves both.
//
// An operand of a rule with a library call that is not the one the chain
// rules placed is copied in by the post-action, after every kid's code ran,
// so a call inside the other operand cannot overwrite it.
//
// The conventions of actsupport.h hold; a is the access bit of the node's
// destination or of the named object the rule works on.
//
// FXM3232 for every product, FXD3232U/S for quotients and remainders, the
// operand the chain rules did not place copied in by the post-action;
// constants through gen32MulLiteral, gen32DivLiteral (a divisor of 0 is
// error 1104 and no code) and gen32FrameMulLiteral; compound assignments
// named and through FSR0.
#ifndef GENDALVO_MULDIV32_H
#define GENDALVO_MULDIV32_H

#include <cstdint>

#include "actsupport.h"

// Which library result a rule takes: the product's low four bytes, the
// quotient, the remainder.
enum class Lib32 : uint8_t { Product, Quotient, Remainder };

// The routine a rule calls: FXM3232, FXD3232U, FXD3232S.
enum class Fn32 : uint8_t { Mul, DivU, DivS };

// Where a constant-operand rule finds the other operand and leaves its
// result: the left kid's value into p.dest; the quotient in AARGB3 into
// p.dest; the quotient in AARGB3 in place; a frame slot (the left kid's
// loc.offset) into p.dest.
enum class Src32 : uint8_t { Value, Quotient, QuotientInPlace, Frame };

// Chain rules. Pre-action: the rv32 value is computed straight into operand
// A (aarg 1) or operand B (aarg 0).
void act32IntoLibrary(PcodellNode *p, int32_t aarg);
// Post-action: p.dest := the library's result.
void act32FromLibrary(PcodellNode *p, Lib32 from);

// The left kid's value into operand A (aarg 1; operand B already placed) or
// operand B (aarg 0: a product whose right operand is a quotient already in
// AARGB3), then CALL of the routine.
void act32LibCall(PcodellNode *p, Fn32 routine, int32_t aarg);
// The left kid's own constant into operand A, then CALL.
void act32LibCallConstLeft(PcodellNode *p, Fn32 routine);
// p.dest (or AARGB3) := the source times the constant (the right kid's own
// constant when own is 1, else its carried one).
void act32MulLit(PcodellNode *p, Src32 src, int32_t own, int32_t a);
// p.dest := the left kid's value / the right kid's own constant.
void act32DivLit(PcodellNode *p, int32_t isSigned, int32_t a);

// The named object at the left kid's loc *=, /=, %= operand B through the
// routine; p.result := the object.
void act32LibAssign(PcodellNode *p, Fn32 routine, Lib32 from);
// The same by a constant: *= the right kid's own constant, /= its carried
// one (mul 1 or 0).
void act32LitAssign(PcodellNode *p, int32_t mul, int32_t isSigned, int32_t a);
// The object at the pointer (LL kid's value) op= operand B through the
// routine; the result stays in the library's registers too.
void act32IndLibAssign(PcodellNode *p, Fn32 routine, Lib32 from);

#endif
