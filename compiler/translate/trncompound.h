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

// A target that is read once more and then assigned: null when its address
// reads nothing (a named object, a member of one, an element at a constant
// index), so that the target may be copied as it is. Otherwise its computed
// address goes once into a pointer of the function's frame that neither the
// target nor the value (may be null) uses, the target reads through that
// pointer from then on, and the move into the pointer is returned: it goes
// before both uses.
PcodellNode *addressForTwoUses(PcodellNode *target, const PcodellNode *value, SourcePos pos);

// x++ (increment) or x-- in the function being translated, with the old
// value kept in a temporary of the frame: (old = x, x = old +- 1, old), x's
// address computed once.
PcodellNode *postStepKeepingOld(PcodellNode *x, bool increment, SourcePos pos);

// ++ and -- on a bit-field in program memory, which has no step form: the
// pre forms are += 1 and -= 1 built in full, the post forms keep the old
// value in the frame. Null for any other operand (nothing consumed).
PcodellNode *stepOfProgramMemoryBitfield(PcodellNode *x, bool increment, bool post, SourcePos pos);

#endif
