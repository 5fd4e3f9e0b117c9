// Compound assignments at the common type.
//
// C defines t op= v as t = (T)(t op v), with t op v done at the type the usual
// arithmetic conversions give (after the integer promotions while they are
// on; by the dialect's own rules for chars otherwise), the target's address
// evaluated once. The compound node does the operation at the target's type
// with v converted to it; where that gives the same value for every pair of
// operands it stands, elsewhere the assignment is built in full.
#ifndef TRNCOMPOUND_H
#define TRNCOMPOUND_H

#include "sourcepos.h"

struct PcodellNode;

enum class CompoundOp { Add, Sub, Mul, Div, Mod, ShiftLeft, ShiftRight, And, Or, Xor };

// Null when the compound form is exact for these operand types (the caller
// builds it; nothing is consumed). Otherwise, and always for a bit-field in
// program memory (which has no compound form), the tree of t = (T)(t op v),
// typed T, which takes both operands over. A target whose address has to be
// computed (through a pointer, an element with a variable index) gets that
// address once, into a pointer of the function's frame, and is read and
// written through it.
PcodellNode *compoundAtCommonType(PcodellNode *target, PcodellNode *value, CompoundOp op, SourcePos pos);

// ++ and -- on a bit-field in program memory, which has no step form: the
// pre forms are += 1 and -= 1 built in full, the post forms keep the old
// value in the frame. Null for any other operand (nothing consumed).
PcodellNode *stepOfProgramMemoryBitfield(PcodellNode *x, bool increment, bool post, SourcePos pos);

#endif
