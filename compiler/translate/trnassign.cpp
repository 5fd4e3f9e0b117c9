// Assignment and the ten compound assignments.
//
// Each function takes the target (an lvalue tree) and the value, both
// translated and owned by the call: what it does not build into its result
// it frees. After an error the named operand stands for the whole
// expression, so that the translation goes on.
#include "cerror.h"
#include "pcodell.h"
#include "pcodellvtbl.h"
#include "trncall.h"
#include "trncategory.h"
#include "trncompound.h"
#include "trnentry.h"
#include "trnexpr.h"
#include "trnexprtypes.h"
#include "trntypes.h"
#include "type.h"

namespace {

bool isConstQualified(const Type *type)
{
    return type != nullptr && (type->qualifiers & Q_CONST) != 0;
}

bool isVolatileQualified(const Type *type)
{
    return type != nullptr && (type->qualifiers & Q_VOLATILE) != 0;
}

bool isFloatConstantOf(const PcodellNode *node, float value)
{
    return isPcodellConstant(node) && isFloatType(node->type) &&
           const_float_value(node->data.expr.cnst.value) == value;
}

void clearMarks(PcodellNode *node)
{
    node->fromLvalue = 0;
    node->lvalueType = nullptr;
}

// The operand that stands for the operator after an error, the other freed.
PcodellNode *keep(PcodellNode *kept, PcodellNode *dropped)
{
    freePcodellTree(dropped);
    return kept;
}

PcodellNode *typedAs(PcodellNode *node, const Type *type)
{
    node->type = copyType(type);
    return node;
}

// The offset added to or subtracted from a pointer: converted to the signed
// integer of the pointer's size and scaled by the pointed-to size.
PcodellNode *pointerOffset(PcodellNode *value, const Type *pointer, SourcePos pos)
{
    value = trnConvert(value, signedTypeOfSize(sizeofType(pointer)), pos);
    return translateScaling(value, sizeofType(pointer->next), pos);
}

// Whether the target is an object that may be written, else its one
// error: an array (1153), a function (1101, it is no object), a const
// object (1102, when asked: initialising one is no assignment to it).
bool writableTarget(const PcodellNode *target, bool checkConst)
{
    const Type *type = target->type;
    if (isArrayType(type)) {
        cerror(1153);
        return false;
    }
    if (type != nullptr && isTypeFunction(type)) {
        cerror(1101);
        return false;
    }
    if (checkConst && isConstObject(type)) {
        cerror(1102);
        return false;
    }
    return true;
}

// The operands of a compound assignment: enumeration values read as plain
// integers; false after the target's error.
bool prepareCompoundOperands(PcodellNode *target, PcodellNode *value)
{
    plainEnumValue(target);
    plainEnumValue(value);
    return writableTarget(target, true);
}

bool bothIntegers(const PcodellNode *a, const PcodellNode *b)
{
    return isIntegerType(a->type) && isIntegerType(b->type);
}

bool bothArithmetic(const PcodellNode *a, const PcodellNode *b)
{
    return isArithmeticType(a->type) && isArithmeticType(b->type);
}

} // namespace

namespace {

const uint32_t kQualifiers = Q_CONST | Q_VOLATILE;

// A string literal read as a value. Its characters are C's plain chars: the
// const that keeps them from being written is no qualifier that a pointer
// to them may lose.
bool isStringLiteralValue(const PcodellNode *value)
{
    return value != nullptr && isPcodellIdentifier(value) && value->data.expr.sym != nullptr &&
           value->data.expr.sym->literal != nullptr;
}

// A pointer to `from` stored into a pointer to `to` (C's rule: both point
// to compatible types, or one of them to void and the other to an object,
// and `to` has every qualifier of `from`). A pointer into the other memory
// than its target's (data or program) is such a loss too: it reads or
// writes the other memory at the same address. Pointers to void must agree
// in memory and range.
Conversion pointerConversion(const Type *to, const Type *from, bool literal)
{
    uint32_t qualifiers = objectQualifiers(from);
    if (literal)
        qualifiers &= ~static_cast<uint32_t>(Q_CONST);
    const bool lost = (qualifiers & ~objectQualifiers(to)) != 0;
    if (typesCompatible(to, from, 0)) {
        const bool otherMemory = to->location != from->location;
        return lost || otherMemory ? Conversion::QualifiersLost : Conversion::Accepted;
    }
    const bool voidAndObject = (isVoidType(to) && !isTypeFunction(from)) ||
                               (isVoidType(from) && !isTypeFunction(to));
    if (voidAndObject && to->location == from->location && to->range == from->range)
        return lost ? Conversion::QualifiersLost : Conversion::Accepted;
    return Conversion::Suspicious;
}

// A pointer and a float: scalars that no conversion joins.
bool pointerAndFloat(const Type *a, const Type *b)
{
    return (isPointerType(a) && isFloatType(b)) || (isFloatType(a) && isPointerType(b));
}

} // namespace

Conversion assignmentConversion(const Type *to, const PcodellNode *value)
{
    const Type *from = value->type;
    if (isArithmeticType(to) && isArithmeticType(from))
        return Conversion::Accepted;
    if (isStructOrUnion(to) && isStructOrUnion(from))
        return typesCompatible(to, from, 0) ? Conversion::Accepted : Conversion::Refused;
    if (isPointerType(to) && isNullPointerConstant(value))
        return Conversion::Accepted;
    if (isPointerType(to) && isPointerType(from))
        return pointerConversion(to->next, from->next, isStringLiteralValue(value));
    if (isTypeScalar(to) && isTypeScalar(from) && !pointerAndFloat(to, from))
        return Conversion::Suspicious;
    return Conversion::Refused;
}

bool isConstObject(const Type *type)
{
    if (isConstQualified(type))
        return true;
    if (!isStructOrUnion(type))
        return false;
    const TagLayout *layout = layoutOf(type);
    if (layout == nullptr)
        return false;
    for (const TagMember *member = layout->data.su.members; member != nullptr; member = member->next) {
        const Type *memberType = member->type;
        while (isArrayType(memberType))
            memberType = memberType->next;
        if (isConstObject(memberType))
            return true;
    }
    return false;
}

bool checkAssignedValue(const Type *to, const PcodellNode *value)
{
    switch (assignmentConversion(to, value)) {
    case Conversion::Accepted:
        return true;
    case Conversion::QualifiersLost:
        cerror(2066);
        return true;
    default:
        cerror(1131);
        return false;
    }
}

PcodellNode *translateAssign(PcodellNode *target, PcodellNode *value, int checkConst, SourcePos pos)
{
    plainEnumValue(target);
    plainEnumValue(value);
    if (!writableTarget(target, checkConst != 0))
        return keep(value, target);
    const Type *type = target->type;
    if (!checkAssignedValue(type, value))
        return keep(value, target);
    if (!isStructOrUnion(type))
        value = trnConvert(value, type, pos);
    return typedAs(trnMove(target, value, static_cast<int32_t>(sizeofType(type)), pos), type);
}

namespace {

// += and -=: arithmetic operands, or a pointer target and an integer value
// scaled to its element size. Adding or subtracting a constant zero drops the
// operation unless the target is volatile (which is still written back); on
// a float only the zero that changes no value does (x += -0.0, x -= 0.0).
PcodellNode *additiveAssign(PcodellNode *target, PcodellNode *value, bool subtract, SourcePos pos)
{
    if (!prepareCompoundOperands(target, value))
        return keep(target, value);
    const Type *type = target->type;
    if (bothArithmetic(target, value)) {
        if (PcodellNode *exact =
                compoundAtCommonType(target, value, subtract ? CompoundOp::Sub : CompoundOp::Add, pos))
            return exact;
        value = trnConvert(value, type, pos);
    } else if (isPointerType(type) && isIntegerType(value->type)) {
        if (!checkSteppablePointer(type))
            return keep(target, value);
        value = pointerOffset(value, type, pos);
    } else {
        cerror(!subtract ? 1131 : isPointerType(type) ? 1132 : 1133);
        return keep(target, value);
    }
    if (isZeroOfSign(value, !subtract) && !isVolatileQualified(type))
        return keep(target, value);
    return typedAs(subtract ? trnSubAssign(target, value, pos) : trnAddAssign(target, value, pos), type);
}

} // namespace

PcodellNode *translateAddAssign(PcodellNode *target, PcodellNode *value, SourcePos pos)
{
    return additiveAssign(target, value, false, pos);
}

PcodellNode *translateSubAssign(PcodellNode *target, PcodellNode *value, SourcePos pos)
{
    return additiveAssign(target, value, true, pos);
}

PcodellNode *translateMulAssign(PcodellNode *target, PcodellNode *value, SourcePos pos)
{
    if (!prepareCompoundOperands(target, value))
        return keep(target, value);
    const Type *type = target->type;
    if (!bothArithmetic(target, value)) {
        cerror(1134);
        return keep(target, value);
    }
    if (PcodellNode *exact = compoundAtCommonType(target, value, CompoundOp::Mul, pos))
        return exact;
    value = trnConvert(value, type, pos);
    // A volatile object is read and written as the source says.
    if (!isVolatileQualified(type)) {
        if (isIntegerConstantOne(value) || isFloatConstantOf(value, 1.0f)) {
            clearMarks(target);
            return keep(target, value);
        }
        // A named integer times zero becomes zero; a float keeps its
        // product (-0.0 for a negative value, NaN for an infinity).
        if (target->left != nullptr && isPcodellIdentifier(target->left) &&
            isPcodellConstantZero(value) && !isFloatType(value->type)) {
            const int32_t size = static_cast<int32_t>(sizeofType(value->type));
            return typedAs(trnMove(target, value, size, pos), type);
        }
    }
    return typedAs(trnMulAssign(target, value, pos), type);
}

PcodellNode *translateDivAssign(PcodellNode *target, PcodellNode *value, SourcePos pos)
{
    if (!prepareCompoundOperands(target, value))
        return keep(target, value);
    const Type *type = target->type;
    if (!bothArithmetic(target, value)) {
        cerror(MSG_DIVISION_OPERANDS);
        return keep(target, value);
    }
    if (PcodellNode *exact = compoundAtCommonType(target, value, CompoundOp::Div, pos))
        return exact;
    value = trnConvert(value, type, pos);
    const bool keepsAccess = isVolatileQualified(type);
    if (isIntegerType(value->type)) {
        if (isPcodellConstantZero(value))
            cerror(2071);
        else if (isIntegerConstantOne(value) && !keepsAccess)
            return keep(target, value);
    } else {
        if (isFloatConstantOf(value, 1.0f) && !keepsAccess) {
            clearMarks(target);
            return keep(target, value);
        }
        if (isPcodellConstantZero(value))
            cerror(2071);
    }
    return typedAs(trnDivAssign(target, value, pos), type);
}

PcodellNode *translateModAssign(PcodellNode *target, PcodellNode *value, SourcePos pos)
{
    if (!prepareCompoundOperands(target, value))
        return keep(target, value);
    if (!bothIntegers(target, value)) {
        cerror(1135);
        return keep(target, value);
    }
    const Type *type = target->type;
    if (PcodellNode *exact = compoundAtCommonType(target, value, CompoundOp::Mod, pos))
        return exact;
    // Both are integers, so the cast is the conversion. A remainder by zero
    // is reported as the binary '%' reports it.
    value = trnConvert(value, type, pos);
    if (isPcodellConstantZero(value))
        cerror(2071);
    return typedAs(trnModAssign(target, value, pos), type);
}

namespace {

PcodellNode *shiftAssign(PcodellNode *target, PcodellNode *value, bool left, SourcePos pos)
{
    if (!prepareCompoundOperands(target, value))
        return keep(target, value);
    if (!bothIntegers(target, value)) {
        cerror(1136);
        return keep(target, value);
    }
    const Type *type = target->type;
    if (isPcodellConstantZero(value) && !isVolatileQualified(type)) {
        cerror(2060);
        return keep(target, value);
    }
    if (PcodellNode *exact =
            compoundAtCommonType(target, value, left ? CompoundOp::ShiftLeft : CompoundOp::ShiftRight, pos))
        return exact;
    value = trnConvert(value, getPredefinedType(PREDEF_UNSIGNED_CHAR), pos);
    PcodellNode *node = left ? trnShiftLeftAssign(target, value, pos)
                             : trnShiftRightAssign(target, value, pos);
    return typedAs(node, type);
}

} // namespace

PcodellNode *translateShiftLeftAssign(PcodellNode *target, PcodellNode *value, SourcePos pos)
{
    return shiftAssign(target, value, true, pos);
}

PcodellNode *translateShiftRightAssign(PcodellNode *target, PcodellNode *value, SourcePos pos)
{
    return shiftAssign(target, value, false, pos);
}

namespace {

// &=, |= and ^=: integer operands, the value converted to the target's type.
// `zeroKeeps` drops the operation for a constant zero value (x ^= 0 changes
// nothing) unless the target is volatile.
PcodellNode *bitwiseAssign(PcodellNode *target, PcodellNode *value, uint32_t error,
                           PcodellNode *(*build)(PcodellNode *, PcodellNode *, SourcePos), CompoundOp op,
                           bool zeroKeeps, SourcePos pos)
{
    if (!prepareCompoundOperands(target, value))
        return keep(target, value);
    if (!bothIntegers(target, value)) {
        cerror(error);
        return keep(target, value);
    }
    const Type *type = target->type;
    if (zeroKeeps && isPcodellConstantZero(value) && !isVolatileQualified(type))
        return keep(target, value);
    if (PcodellNode *exact = compoundAtCommonType(target, value, op, pos))
        return exact;
    return typedAs(build(target, trnConvert(value, type, pos), pos), type);
}

} // namespace

PcodellNode *translateBitAndAssign(PcodellNode *target, PcodellNode *value, SourcePos pos)
{
    return bitwiseAssign(target, value, 1137, trnBitAndAssign, CompoundOp::And, false, pos);
}

PcodellNode *translateBitOrAssign(PcodellNode *target, PcodellNode *value, SourcePos pos)
{
    return bitwiseAssign(target, value, 1138, trnBitOrAssign, CompoundOp::Or, false, pos);
}

PcodellNode *translateBitXorAssign(PcodellNode *target, PcodellNode *value, SourcePos pos)
{
    return bitwiseAssign(target, value, 1139, trnBitXorAssign, CompoundOp::Xor, true, pos);
}
