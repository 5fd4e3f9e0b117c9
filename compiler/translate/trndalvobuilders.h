// The Dalvo builders of operations, conversions and constants, shared by the
// files of the Dalvo translation table.
#ifndef TRNDALVOBUILDERS_H
#define TRNDALVOBUILDERS_H

#include <cstdint>

#include "const.h"
#include "sourcepos.h"

// Declares the builders that go into the table's operation, conversion and constant slots, so that
// the files implementing the table can also call them directly. The binary ones share one path:
// two constants are computed at the left operand's size, both nodes are freed and a new constant
// is built; otherwise a code is derived from size and signedness and the operands become children
// of a new node.
struct PcodellNode;
struct Type;

// Constants.
PcodellNode *dalvoConstant(ConstValue value, SourcePos pos);
PcodellNode *dalvoUnsignedConstant(uint32_t value, SourcePos pos);
PcodellNode *dalvoSignedConstant(int32_t value, SourcePos pos);
PcodellNode *dalvoFloatConstant(float value, SourcePos pos);
PcodellNode *dalvoConvert(PcodellNode *expression, const Type *target, SourcePos pos);

// Binary operations; each folds two constant operands.
PcodellNode *dalvoAdd(PcodellNode *left, PcodellNode *right, SourcePos pos);
PcodellNode *dalvoSub(PcodellNode *left, PcodellNode *right, SourcePos pos);
PcodellNode *dalvoMul(PcodellNode *left, PcodellNode *right, SourcePos pos);
// A constant divisor of -1 is handled by negating in unsigned arithmetic, because the lowest value
// would overflow: for 16 bits, -32768 / -1 wraps back to -32768.
PcodellNode *dalvoDiv(PcodellNode *left, PcodellNode *right, SourcePos pos);
PcodellNode *dalvoMod(PcodellNode *left, PcodellNode *right, SourcePos pos);
// A constant count must be one byte wide and is masked with 31, so a 32-bit 1 shifted by 33 is
// shifted by 1 and gives 2.
PcodellNode *dalvoShiftLeft(PcodellNode *left, PcodellNode *right, SourcePos pos);
PcodellNode *dalvoShiftRight(PcodellNode *left, PcodellNode *right, SourcePos pos);
PcodellNode *dalvoBitAnd(PcodellNode *left, PcodellNode *right, SourcePos pos);
PcodellNode *dalvoBitOr(PcodellNode *left, PcodellNode *right, SourcePos pos);
PcodellNode *dalvoBitXor(PcodellNode *left, PcodellNode *right, SourcePos pos);
PcodellNode *dalvoLess(PcodellNode *left, PcodellNode *right, SourcePos pos);
PcodellNode *dalvoGreater(PcodellNode *left, PcodellNode *right, SourcePos pos);
PcodellNode *dalvoEqual(PcodellNode *left, PcodellNode *right, SourcePos pos);
PcodellNode *dalvoLessEqual(PcodellNode *left, PcodellNode *right, SourcePos pos);
PcodellNode *dalvoGreaterEqual(PcodellNode *left, PcodellNode *right, SourcePos pos);

// Unary operations.
PcodellNode *dalvoLogicalNot(PcodellNode *operand, SourcePos pos);
// Only the bytes of the operand's size change in a constant: the 8-bit value 0x0F becomes 0xF0.
PcodellNode *dalvoComplement(PcodellNode *operand, SourcePos pos);
PcodellNode *dalvoTest(PcodellNode *operand, SourcePos pos);

// Increments and decrements of an lvalue by a step.
PcodellNode *dalvoPreIncrement(PcodellNode *lvalue, uint32_t step, SourcePos pos);
// Its codes lie five above those of the pre-increment, one for each of the four integer sizes and
// the float form.
PcodellNode *dalvoPostIncrement(PcodellNode *lvalue, uint32_t step, SourcePos pos);
PcodellNode *dalvoPreDecrement(PcodellNode *lvalue, uint32_t step, SourcePos pos);
PcodellNode *dalvoPostDecrement(PcodellNode *lvalue, uint32_t step, SourcePos pos);

// Compound assignments (lvalue, value).
PcodellNode *dalvoAddAssign(PcodellNode *lvalue, PcodellNode *value, SourcePos pos);
PcodellNode *dalvoSubAssign(PcodellNode *lvalue, PcodellNode *value, SourcePos pos);
PcodellNode *dalvoMulAssign(PcodellNode *lvalue, PcodellNode *value, SourcePos pos);
PcodellNode *dalvoDivAssign(PcodellNode *lvalue, PcodellNode *value, SourcePos pos);
// Passes no float code, so the lvalue must be integral; its signedness picks the signed or
// unsigned remainder.
PcodellNode *dalvoModAssign(PcodellNode *lvalue, PcodellNode *value, SourcePos pos);
PcodellNode *dalvoShiftLeftAssign(PcodellNode *lvalue, PcodellNode *value, SourcePos pos);
PcodellNode *dalvoShiftRightAssign(PcodellNode *lvalue, PcodellNode *value, SourcePos pos);
PcodellNode *dalvoBitAndAssign(PcodellNode *lvalue, PcodellNode *value, SourcePos pos);
PcodellNode *dalvoBitOrAssign(PcodellNode *lvalue, PcodellNode *value, SourcePos pos);
PcodellNode *dalvoBitXorAssign(PcodellNode *lvalue, PcodellNode *value, SourcePos pos);

#endif
