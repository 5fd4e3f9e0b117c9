// Binary arithmetic operators: '+', '-', '*', '/', '%', the shifts and the
// bitwise operators, with the scaling of pointer arithmetic and the
// simplifications of neutral and absorbing constants.
#include <cstdint>

#include "cerror.h"
#include "pcodell.h"
#include "pcodellvtbl.h"
#include "symtbl.h"
#include "trnentry.h"
#include "trnexpr.h"
#include "trnexprtypes.h"
#include "trnlayer.h"
#include "trntypes.h"
#include "type.h"

namespace {

// The operator's value is its left operand; the right one goes.
PcodellNode *keepLeft(PcodellNode *a, PcodellNode *b)
{
    freePcodellTree(b);
    return a;
}

PcodellNode *typed(PcodellNode *node, Type *type)
{
    node->type = type;
    return node;
}

bool bothArithmetic(const PcodellNode *a, const PcodellNode *b)
{
    return isArithmeticType(a->type) && isArithmeticType(b->type);
}

bool bothInteger(const PcodellNode *a, const PcodellNode *b)
{
    return isIntegerType(a->type) && isIntegerType(b->type);
}

// The size of what a pointer points to (0 for void and incomplete types).
uint32_t pointedToSize(const Type *pointer)
{
    const Type *target = pointer->next;
    if (target == nullptr || incompleteTagOf(target) != nullptr)
        return 0;
    return sizeofType(target);
}

// An integer offset added to or subtracted from a pointer: converted to the
// signed integer of the pointer's size and scaled by the pointed-to size.
PcodellNode *pointerOffset(PcodellNode *offset, const Type *pointer, bool scale, bool cast,
                           SourcePos pos)
{
    const uint32_t size = sizeofType(pointer);
    if (cast)
        offset = translateCast(offset, signedTypeOfSize(size), pos);
    else if (sizeofType(offset->type) != size)
        offset = trnConvert(offset, signedTypeOfSize(size), pos);
    const uint32_t step = pointedToSize(pointer);
    if (scale)
        offset = translateScaling(offset, step, pos);
    return offset;
}

// A read of a variable, or of an object through a pointer variable,
// converted or not, and nothing else: no call, assignment, increment or
// decrement anywhere in it, and no volatile object read on the way.
bool isDroppableRead(const PcodellNode *x)
{
    while (x != nullptr && isPcodellConversion(x->opcode)) {
        if (isVolatileValue(x))
            return false;
        x = x->left;
    }
    if (x == nullptr || !isPcodellIndirection(x) || isVolatileValue(x))
        return false;
    const PcodellNode *address = x->left;
    if (address == nullptr)
        return false;
    if (isPcodellIdentifier(address))
        return true;
    return isPcodellIndirection(address) && !isVolatileValue(address) && address->left != nullptr &&
           isPcodellIdentifier(address->left);
}

// The value with all bits of the size set: 0xFF, 0xFFFF, 0xFFFFFF or 0xFFFFFFFF.
bool isAllOnes(const PcodellNode *node, uint32_t size)
{
    if (!isPcodellConstant(node) || node->data.expr.cnst.value.type == FLOAT_TYPE)
        return false;
    uint32_t mask = size >= 4 ? 0xFFFFFFFFu : (1u << (8 * size)) - 1u;
    return size >= 1 && const_uint_value(node->data.expr.cnst.value) == mask;
}

enum ShiftKind { SHIFT_LEFT, SHIFT_RIGHT };

PcodellNode *translateShift(ShiftKind kind, PcodellNode *a, PcodellNode *b, SourcePos pos)
{
    if (!bothInteger(a, b)) {
        cerror(1136);
        return keepLeft(a, b);
    }
    a = promoteChar(a, pos);
    b = promoteChar(b, pos);
    if (isPcodellConstantZero(b) && !isVolatileValue(a)) {
        cerror(2060);
        return withoutMarks(keepLeft(a, b));
    }
    Type *type = shareType(a->type);
    // C defines no overflow of a shift; without -Oi+ the constant's type is
    // the dialect's choice, and a left shift that loses bits is reported.
    const ConstantOperand shifted =
        kind == SHIFT_LEFT && isNoIntegerPromotion() ? exactLeftShift(constantOperand(a), constantOperand(b))
                                                      : ConstantOperand();
    b = translateCast(b, copyType(getPredefinedType(PREDEF_UNSIGNED_CHAR)), pos);
    PcodellNode *node = typed(kind == SHIFT_LEFT ? trnShiftLeft(a, b, pos) : trnShiftRight(a, b, pos), type);
    checkConstantResult(shifted, node, true);
    return node;
}

enum BitwiseKind { BITWISE_OR, BITWISE_XOR };

PcodellNode *translateBitwise(BitwiseKind kind, PcodellNode *a, PcodellNode *b, SourcePos pos)
{
    if (!bothInteger(a, b)) {
        cerror(kind == BITWISE_OR ? 1138 : 1139);
        return keepLeft(a, b);
    }
    usualArithmeticConversions(&a, &b, pos);
    Type *type = shareType(a->type);
    PcodellNode *node = kind == BITWISE_OR ? trnBitOr(a, b, pos) : trnBitXor(a, b, pos);
    return typed(node, type);
}

// The product, with no check of a constant result's range.
PcodellNode *multiply(PcodellNode *a, PcodellNode *b, SourcePos pos)
{
    if (!bothArithmetic(a, b)) {
        cerror(1134);
        return keepLeft(a, b);
    }
    usualArithmeticConversions(&a, &b, pos);
    // Zero absorbs integers only: a float times 0.0 is -0.0 for a negative
    // value and NaN for an infinity or a NaN (two float constants fold as
    // singles in trnMul).
    const bool integers = !isFloatType(a->type);
    if (isIntegerConstantOne(b) || isFloatConstantOne(b) ||
        (integers && isPcodellConstantZero(a) && isPcodellConstantZero(b)))
        return withoutMarks(keepLeft(a, b));
    if ((isIntegerConstantOne(a) && isIntegerType(b->type)) || isFloatConstantOne(a))
        return withoutMarks(keepLeft(b, a));
    // A product with zero is zero when the other operand is a plain read;
    // anything else (a call, an assignment, ++ or --, a volatile read) is
    // still evaluated.
    if (integers && isPcodellConstantZero(a) && isDroppableRead(b))
        return keepLeft(a, b);
    if (integers && isPcodellConstantZero(b) && isDroppableRead(a))
        return keepLeft(b, a);
    Type *type = shareType(a->type);
    return typed(trnMul(a, b, pos), type);
}

// The quotient, with no check of a constant result's range.
PcodellNode *divide(PcodellNode *a, PcodellNode *b, SourcePos pos)
{
    if (!bothArithmetic(a, b)) {
        cerror(MSG_DIVISION_OPERANDS);
        return keepLeft(a, b);
    }
    usualArithmeticConversions(&a, &b, pos);
    if (isConstantDivisionByZero(a, b))
        return keepLeft(a, b);
    if (isPcodellConstantZero(b))
        cerror(2071);
    if (isIntegerConstantOne(b) || isFloatConstantOne(b))
        return withoutMarks(keepLeft(a, b));
    Type *type = shareType(a->type);
    return typed(trnDiv(a, b, pos), type);
}

} // namespace

PcodellNode *translateAdd(PcodellNode *a, PcodellNode *b, int scale, SourcePos pos)
{
    const ConstantOperand sum = exactSum(constantOperand(a), constantOperand(b));
    const bool pointerA = isPointerType(a->type);
    const bool pointerB = isPointerType(b->type);
    Type *type;
    if (bothArithmetic(a, b)) {
        usualArithmeticConversions(&a, &b, pos);
        type = shareType(a->type);
    } else if (pointerA && isIntegerType(b->type)) {
        if (!checkSteppablePointer(a->type))
            return keepLeft(a, b);
        type = shareType(a->type);
        b = pointerOffset(b, a->type, scale != 0, false, pos);
    } else if (pointerB && isIntegerType(a->type)) {
        if (!checkSteppablePointer(b->type))
            return keepLeft(b, a);
        type = shareType(b->type);
        a = pointerOffset(a, b->type, scale != 0, false, pos);
    } else {
        cerror(pointerA || pointerB ? 1141 : 1142);
        return keepLeft(a, b);
    }
    // Adding a zero drops the operation; for floats only -0.0 leaves every
    // value as it was (-0.0 + 0.0 is +0.0).
    if (isZeroOfSign(b, true))
        return withoutMarks(keepLeft(a, b));
    if (isZeroOfSign(a, true))
        return withoutMarks(keepLeft(b, a));
    PcodellNode *node = typed(trnAdd(a, b, pos), type);
    checkConstantResult(sum, node);
    return node;
}

PcodellNode *translateSubtract(PcodellNode *a, PcodellNode *b, SourcePos pos)
{
    const ConstantOperand exact = exactDifference(constantOperand(a), constantOperand(b));
    const bool pointerA = isPointerType(a->type);
    const bool pointerB = isPointerType(b->type);
    bool difference = false;
    Type *type;
    if (bothArithmetic(a, b)) {
        usualArithmeticConversions(&a, &b, pos);
        type = shareType(a->type);
    } else if (pointerTargetsCompatible(a->type, b->type)) {
        // Both point to objects of one size (an array of unknown size
        // compatible with a sized one is no object to count in).
        if (!checkSteppablePointer(a->type) || !checkSteppablePointer(b->type))
            return keepLeft(a, b);
        difference = true;
        type = signedTypeOfSize(sizeofType(a->type));
    } else if (pointerA && isIntegerType(b->type)) {
        if (!checkSteppablePointer(a->type))
            return keepLeft(a, b);
        type = shareType(a->type);
        b = pointerOffset(b, a->type, true, true, pos);
    } else {
        if (pointerA && pointerB) {
            cerror(1143);
        } else if (pointerA) {
            cerror(1144);
        } else {
            cerror(1145);
        }
        return keepLeft(a, b);
    }
    // x - 0 is x and 0 - x is -x; for floats only x - 0.0 and (-0.0) - x
    // are exact (0.0 - 0.0 is +0.0 where the negation of 0.0 is -0.0).
    if (isZeroOfSign(b, false))
        return withoutMarks(keepLeft(a, b));
    if (isZeroOfSign(a, true)) {
        freePcodellTree(a);
        PcodellNode *negated = multiply(b, trnSignedConstant(-1, pos), pos);
        checkConstantResult(exact, negated);
        return negated;
    }
    const uint32_t step = difference ? pointedToSize(a->type) : 0;
    PcodellNode *node = typed(trnSub(a, b, pos), type);
    // A pointer difference counts elements: an address computation.
    if (step > 1)
        return divide(node, trnUnsignedConstant(step, pos), pos);
    checkConstantResult(exact, node);
    return node;
}

PcodellNode *translateMultiply(PcodellNode *a, PcodellNode *b, SourcePos pos)
{
    const ConstantOperand product = exactProduct(constantOperand(a), constantOperand(b));
    PcodellNode *node = multiply(a, b, pos);
    checkConstantResult(product, node);
    return node;
}

PcodellNode *translateDivide(PcodellNode *a, PcodellNode *b, SourcePos pos)
{
    const ConstantOperand quotient = exactQuotient(constantOperand(a), constantOperand(b));
    PcodellNode *node = divide(a, b, pos);
    checkConstantResult(quotient, node);
    return node;
}

PcodellNode *translateScaling(PcodellNode *offset, uint32_t step, SourcePos pos)
{
    return step > 1 ? multiply(offset, trnUnsignedConstant(step, pos), pos) : offset;
}

PcodellNode *translateModulus(PcodellNode *a, PcodellNode *b, SourcePos pos)
{
    if (!bothInteger(a, b)) {
        cerror(1135);
        return keepLeft(a, b);
    }
    usualArithmeticConversions(&a, &b, pos);
    if (isConstantDivisionByZero(a, b))
        return keepLeft(a, b);
    Type *type = shareType(a->type);
    return typed(trnMod(a, b, pos), type);
}

PcodellNode *translateShiftLeft(PcodellNode *a, PcodellNode *b, SourcePos pos)
{
    return translateShift(SHIFT_LEFT, a, b, pos);
}

PcodellNode *translateShiftRight(PcodellNode *a, PcodellNode *b, SourcePos pos)
{
    return translateShift(SHIFT_RIGHT, a, b, pos);
}

PcodellNode *translateBitAnd(PcodellNode *a, PcodellNode *b, SourcePos pos)
{
    if (!bothInteger(a, b)) {
        cerror(1137);
        return keepLeft(a, b);
    }
    usualArithmeticConversions(&a, &b, pos);
    const uint32_t size = sizeofType(a->type);
    if (isAllOnes(b, size))
        return withoutMarks(keepLeft(a, b));
    if (isAllOnes(a, size))
        return withoutMarks(keepLeft(b, a));
    Type *type = shareType(a->type);
    return typed(trnBitAnd(a, b, pos), type);
}

PcodellNode *translateBitOr(PcodellNode *a, PcodellNode *b, SourcePos pos)
{
    return translateBitwise(BITWISE_OR, a, b, pos);
}

PcodellNode *translateBitXor(PcodellNode *a, PcodellNode *b, SourcePos pos)
{
    return translateBitwise(BITWISE_XOR, a, b, pos);
}
