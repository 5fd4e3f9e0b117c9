// Expressions of the translation layer.
#ifndef TRNEXPR_H
#define TRNEXPR_H

#include <cstdint>

#include "const.h"
#include "sourcepos.h"

struct PcodellNode;
struct SymtblEntry;
struct Type;
struct typehl;

// Every function below takes its operands' trees over: an operand that is
// not part of the result is freed.

PcodellNode *translateIdentifier(const char *name, int isCalled, SourcePos pos);
// The object of a variable or function symbol, read or written through its address.
PcodellNode *translateVariable(SymtblEntry *sym, SourcePos pos);
PcodellNode *translateRvalue(PcodellNode *x, SourcePos pos);
// A basic char converted to int while integer promotion is on; anything else unchanged.
PcodellNode *promoteChar(PcodellNode *x, SourcePos pos);
// Converts both operands to their common arithmetic type (replacing them).
void usualArithmeticConversions(PcodellNode **a, PcodellNode **b, SourcePos pos);
// The truth value of a scalar (compared with zero), in the truth type.
PcodellNode *translateTruthValue(PcodellNode *x, SourcePos pos);
PcodellNode *makeConstant(ConstValue value, SourcePos pos);
// A constant written in the source: of the dialect's type, or of C's type
// while integer promotion is on (const.h).
PcodellNode *translateLiteral(const LiteralConst &literal, SourcePos pos);
PcodellNode *translateCast(PcodellNode *x, Type *type, SourcePos pos);
PcodellNode *translateSizeofExpr(PcodellNode *x, SourcePos pos);
PcodellNode *translateSizeofType(const typehl *specifiers, SourcePos pos);

PcodellNode *translateAddressOf(PcodellNode *x, SourcePos pos);
PcodellNode *translateIndirection(PcodellNode *p, SourcePos pos);
PcodellNode *translateLogicalNot(PcodellNode *x, SourcePos pos);
PcodellNode *translateComplement(PcodellNode *x, SourcePos pos);
PcodellNode *translateUnaryPlus(PcodellNode *x, SourcePos pos);
PcodellNode *translateUnaryMinus(PcodellNode *x, SourcePos pos);
PcodellNode *translatePreIncrement(PcodellNode *x, SourcePos pos);
PcodellNode *translatePreDecrement(PcodellNode *x, SourcePos pos);
PcodellNode *translatePostIncrement(PcodellNode *x, SourcePos pos);
PcodellNode *translatePostDecrement(PcodellNode *x, SourcePos pos);

// `scale` is 1 from the grammar and from subscripts, 0 from the constant
// expressions of declarations.
PcodellNode *translateAdd(PcodellNode *a, PcodellNode *b, int scale, SourcePos pos);
PcodellNode *translateSubtract(PcodellNode *a, PcodellNode *b, SourcePos pos);
PcodellNode *translateMultiply(PcodellNode *a, PcodellNode *b, SourcePos pos);
// A pointer's integer offset times the size of what it points to: an
// address computation, whose constant result is never reported as out of
// range (translateMultiply's is).
PcodellNode *translateScaling(PcodellNode *offset, uint32_t step, SourcePos pos);
PcodellNode *translateDivide(PcodellNode *a, PcodellNode *b, SourcePos pos);
PcodellNode *translateModulus(PcodellNode *a, PcodellNode *b, SourcePos pos);
PcodellNode *translateShiftLeft(PcodellNode *a, PcodellNode *b, SourcePos pos);
PcodellNode *translateShiftRight(PcodellNode *a, PcodellNode *b, SourcePos pos);
PcodellNode *translateBitAnd(PcodellNode *a, PcodellNode *b, SourcePos pos);
PcodellNode *translateBitOr(PcodellNode *a, PcodellNode *b, SourcePos pos);
PcodellNode *translateBitXor(PcodellNode *a, PcodellNode *b, SourcePos pos);
PcodellNode *translateLess(PcodellNode *a, PcodellNode *b, SourcePos pos);
PcodellNode *translateLessEqual(PcodellNode *a, PcodellNode *b, SourcePos pos);
PcodellNode *translateGreater(PcodellNode *a, PcodellNode *b, SourcePos pos);
PcodellNode *translateGreaterEqual(PcodellNode *a, PcodellNode *b, SourcePos pos);
PcodellNode *translateEqual(PcodellNode *a, PcodellNode *b, SourcePos pos);
PcodellNode *translateNotEqual(PcodellNode *a, PcodellNode *b, SourcePos pos);
PcodellNode *translateLogicalOr(PcodellNode *a, PcodellNode *b, SourcePos pos);
PcodellNode *translateLogicalAnd(PcodellNode *a, PcodellNode *b, SourcePos pos);
PcodellNode *translateComma(PcodellNode *a, PcodellNode *b, SourcePos pos);

// Where C requires a constant expression, the operators that it may not hold
// are errors: a comma operator (with the place's own error: 1219 in a
// declaration's array size, bit-field width or enumerator, 1214 in a static
// object's initialiser, 1113 in a case label) and a division or remainder
// of a constant by a constant zero (1104). The operand of sizeof is no such
// place. Setting a context returns the one it replaces.
enum class ConstantContext { None, Declaration, Initializer, CaseLabel };
ConstantContext setConstantContext(ConstantContext context);
// The comma operator's error in the current context; false where it has none.
bool reportCommaInConstantContext();
// In a context, error 1104 and true when the constant a is divided by the
// integer constant zero b.
bool isConstantDivisionByZero(const PcodellNode *a, const PcodellNode *b);
// Sets a context for the guard's lifetime.
class ConstantContextGuard {
public:
    explicit ConstantContextGuard(ConstantContext context) : previous_(setConstantContext(context)) {}
    ~ConstantContextGuard() { setConstantContext(previous_); }
    ConstantContextGuard(const ConstantContextGuard &) = delete;
    ConstantContextGuard &operator=(const ConstantContextGuard &) = delete;

private:
    ConstantContext previous_;
};

// Operands that are not evaluated: the operand of sizeof, and a branch of
// ?: or the right operand of && or || that a constant before it skips.
// Setting the state returns the one it replaces.
bool setUnevaluated(bool unevaluated);
bool isUnevaluated();

// The value of an integer constant operand as its own type reads it, before
// any conversion; not known for anything else.
struct ConstantOperand {
    bool known = false;
    int64_t value = 0;
};
ConstantOperand constantOperand(const PcodellNode *node);
// The exact result of an operation on two known operands (a product beyond
// 64 bits, or a shift past them, stands as INT64_MAX); not known when an
// operand is not, nor for a divisor of zero.
ConstantOperand exactSum(const ConstantOperand &a, const ConstantOperand &b);
ConstantOperand exactDifference(const ConstantOperand &a, const ConstantOperand &b);
ConstantOperand exactProduct(const ConstantOperand &a, const ConstantOperand &b);
ConstantOperand exactQuotient(const ConstantOperand &a, const ConstantOperand &b);
ConstantOperand exactLeftShift(const ConstantOperand &a, const ConstantOperand &count);
// Warning 2095 when the folded integer constant `result` does not hold the
// exact value of its operation: for a signed result always, for an unsigned
// one only without -Oi+, where constants are typed by their value. Nothing
// in an operand that is not evaluated. `asBits` (a left shift) takes any
// value the type's bits hold, signed or unsigned: a bit shifted into the
// sign is kept, only one shifted out of the type is lost.
void checkConstantResult(const ConstantOperand &exact, const PcodellNode *result, bool asBits = false);

// 1, or 0 after error 1102 when x is a constant node.
int checkModifiable(PcodellNode *x);
// Both evaluated, the value b's: an I_RIGHT typed as a copy of b's type.
PcodellNode *makeRightPair(PcodellNode *a, PcodellNode *b, SourcePos pos);

#endif
