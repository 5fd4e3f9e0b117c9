// What the generated programs keep away from, besides what C leaves
// undefined (the model finds that). The generator builds programs within
// these rules, the reducer keeps its candidates within them.
//
// In both modes: a divisor that folds to a constant is not zero and a shift
// count that folds to a constant lies below the shifted value's (promoted)
// width, also in code that never runs (with -Oi+ constant operands fold:
// `8 ? -0x0UL : i`, `2147483648U << 16`, `!010U` are constant zeros); a decimal constant above 0x7FFFFFFF has a U suffix (C90 and later C
// type it differently); a negated constant is at most 0x80000000.
//
// In the default mode the translation gives some constant forms types or
// values of their own, which the model does not follow; the generator keeps
// away from them:
// - an operator with two constant operands and a unary operator on a
//   constant (folding; -c takes the smallest signed kind that holds it, a
//   24-bit fold keeps the carry into the fourth byte); a negated literal
//   (-5, typed by its value) is allowed;
// - a constant zero multiplied (x * 0 of a plain read is a constant, which
//   takes part in later folds);
// - constant operands of &&, || and ?: (they select at compile time);
// - == and != between a constant and a bit-field read (the constant 1 and
//   a one-bit unsigned bit-field give the bit-field itself, not a truth
//   value);
// - a constant cast to signed short long that does not hold its value (the
//   folded value is the whole 32-bit word, not sign-extended from bit 23).
//
// What folds is what the translation folds, valued by the model in the mode
// (foldedValue): constants and operators on them, a ?: with a constant
// condition, && and || that constants decide, a plain read times a constant
// 0. tqcc refuses a constant divisor 0 wherever it stands (error 1104), so
// after the model runs the program through, the generator looks at every
// divisor and count again (a mend may make an enclosing divisor fold to 0).
#ifndef RANDCHECK_RULES_H
#define RANDCHECK_RULES_H

#include <optional>
#include <string>

#include "program.h"

namespace randcheck {

// The value of a constant expression (a literal or casts of one), or none.
std::optional<Value> constantValue(const Expr &e, Mode mode);
bool isConstant(const Expr &e);

// What the translation makes of an expression before any code runs, by the
// model's arithmetic in the mode: a constant when every operand it needs is
// one (literals, casts and operators on constants, a ?: whose condition is
// constant and whose chosen arm is, && and || that constants decide or make
// up) or when it is a plain read (of a variable or through a pointer
// variable, cast or not) times a constant zero. `undefined`: the fold meets
// what C leaves undefined (a shift count out of range, a division by zero,
// the smallest value divided by -1), where the compiler makes a value of its
// own.
struct Folded {
    bool constant = false;
    bool undefined = false;
    Value value;
};
Folded foldedValue(const Program &p, const Function &fn, const Expr &e, Mode mode);
// A divisor that folds to zero or to no defined value: the compiler refuses
// a constant divisor 0 (error 1104) wherever it stands.
bool isFoldedZeroDivisor(const Program &p, const Function &fn, const Expr &divisor, Mode mode);
// A shift count that folds to a value outside 0 .. bits - 1, or to no
// defined value.
bool isFoldedBadCount(const Program &p, const Function &fn, const Expr &count, int bits, Mode mode);
// Whether e reads a bit-field.
bool readsBitField(const Program &p, const Function &fn, const Expr &e);

// The first rule the program breaks, as text; empty when it keeps them all.
std::string brokenRule(const Program &p, Mode mode);

} // namespace randcheck

#endif
