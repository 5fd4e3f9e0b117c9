// The long-expression profile of the generator (randcheck --long): besides
// what a default program holds, a quarter of the assignments, conditions and
// returns get a value many operators long, mostly a chain whose left operand
// is the long part and whose other operands are small (calls of pure
// functions among them), over every kind and operator, so that a statement
// needs as many temporary values as the compiler can reuse. A statement may
// then hold up to kLongStatementNodes expression nodes instead of 14.
//
// The profile only adds choices: with it off, the generator draws the same
// numbers as before and a seed's program is the one it always was.
#ifndef RANDCHECK_LONGEXPR_H
#define RANDCHECK_LONGEXPR_H

namespace randcheck {

// Expression nodes a statement of the long profile may hold.
constexpr int kLongStatementNodes = 160;

// The chance (percent) that an assignment, a condition or a return gets a
// long value, and the depth of that value: the length of its chain. A
// program gets at most kLongValuesPerProgram of them, so that its code fits
// the test device's 32 KB of program memory beside the probe functions,
// also without the optimizer.
constexpr int kLongValueChance = 25;
constexpr int kLongValuesPerProgram = 6;
constexpr int kLongMinDepth = 8;
constexpr int kLongDepthSpread = 25;

// Deeper than this, an expression is part of a long chain: it is an operand
// less often (kLongLeafChance percent instead of 25), and the operands
// beside its long one are at most this deep.
constexpr int kLongSideDepth = 2;
constexpr int kLongLeafChance = 3;

} // namespace randcheck

#endif
