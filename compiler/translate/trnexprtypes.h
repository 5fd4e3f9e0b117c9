// Small tests on types and translated operands that the translation of
// expressions and statements shares, beside the type categories of
// trncategory.h.
#ifndef TRNEXPRTYPES_H
#define TRNEXPRTYPES_H

#include <cstdint>

#include "sourcepos.h"
#include "trncategory.h"

struct PcodellNode;
struct SymtblEntry;
struct Type;

// An enumeration type stands for its underlying integer type; any other type
// for itself. Null stays null.
const Type *underlyingType(const Type *type);

// An integer type without the signed flag.
bool isUnsignedIntegerType(const Type *type);
// The tag of a struct or union that has no member list yet, else null.
const SymtblEntry *incompleteTagOf(const Type *type);
// For an array (of arrays ...) whose elements are such a struct or union,
// that tag, else null: an array needs complete elements, whatever its
// storage.
const SymtblEntry *incompleteElementTagOf(const Type *type);

// Pointer arithmetic steps by the size of the object pointed to: false
// after error 1207 for an incomplete structure or union, 1186 for void or a
// function, which have no size.
bool checkSteppablePointer(const Type *pointer);

// The type of the results of '!', '&&', '||', comparisons and truth values:
// plain char while integer promotion is off, else int; a record that nodes
// share (shareType), not to be written into.
Type *newTruthType();

// A constant node whose value is zero at its size (any type, pointers
// included), or a float constant 0.0.
bool isZeroValuedConstant(const PcodellNode *node);
// C's null pointer constant: an integer constant 0, or one cast to a pointer
// to void. A floating zero is none: it has no conversion to a pointer.
bool isNullPointerConstant(const PcodellNode *node);
// An integer constant whose value is 1.
bool isIntegerConstantOne(const PcodellNode *node);
// A float constant whose value is 1.0.
bool isFloatConstantOne(const PcodellNode *node);
// A constant zero that an addition or a subtraction may drop: any integer
// zero, but only the float zero of the given sign. x + (-0.0), x - 0.0 and
// (-0.0) - x are exact for every float x (signed zeros, infinities and NaN
// included), while x + 0.0, x - (-0.0) and 0.0 - x turn a zero x into the
// zero of the other sign.
bool isZeroOfSign(const PcodellNode *node, bool negative);
// The value of x is read from a volatile object (its type, or the lvalue it
// was read from, is volatile).
bool isVolatileValue(const PcodellNode *node);

// The value stands for an expression that an error refused: what is built on
// it reports nothing more (error recovery, ptrans.y).
bool isAfterError(const PcodellNode *node);

// Clears the lvalue marks (fromLvalue, lvalueType) of an operand that an
// operator returns unchanged as its value.
PcodellNode *withoutMarks(PcodellNode *node);

// A constant of the truth type with the value 0 or 1 at the position.
PcodellNode *truthConstant(int value, SourcePos pos);

#endif
