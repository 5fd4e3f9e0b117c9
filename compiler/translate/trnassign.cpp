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

// Two pointed-to types that agree in const, volatile, location and range.
bool samePlaceAndQualifiers(const Type *a, const Type *b)
{
    return (a->qualifiers & (Q_CONST | Q_VOLATILE)) == (b->qualifiers & (Q_CONST | Q_VOLATILE)) &&
           a->location == b->location && a->range == b->range;
}

// The offset added to or subtracted from a pointer: converted to the signed
// integer of the pointer's size and scaled by the pointed-to size.
PcodellNode *pointerOffset(PcodellNode *value, const Type *pointer, SourcePos pos)
{
    value = trnConvert(value, signedTypeOfSize(sizeofType(pointer)), pos);
    uint32_t step = sizeofType(pointer->next);
    if (step > 1)
        value = translateMultiply(value, trnUnsignedConstant(step, pos), pos);
    return value;
}

// The operands of a compound assignment: enumeration values read as plain
// integers; error 1102 for a const target, after which the translation goes on.
void prepareCompoundOperands(PcodellNode *target, PcodellNode *value)
{
    plainEnumValue(target);
    plainEnumValue(value);
    if (isConstQualified(target->type))
        cerror(1102);
}

bool bothIntegers(const PcodellNode *a, const PcodellNode *b)
{
    return isIntegerType(a->type) && isIntegerType(b->type);
}

bool bothArithmetic(const PcodellNode *a, const PcodellNode *b)
{
    return isArithmeticType(a->type) && isArithmeticType(b->type);
}

// The target's address reads no object that the operation could change and
// has no side effect: a named variable, or a member (not a bit-field) of a
// named structure or union, members of members included. Such a target may
// be read once more and then assigned.
bool isPlainNamedObject(const PcodellNode *target)
{
    if (target == nullptr || !isPcodellIndirection(target))
        return false;
    const PcodellNode *address = target->left;
    while (address != nullptr && !isPcodellIdentifier(address)) {
        const PcodellNode *aggregate = address->left;
        if (address->right != nullptr || isPcodellBitfield(address) || aggregate == nullptr ||
            !isPcodellIndirection(aggregate) || !isStructOrUnion(aggregate->type))
            return false;
        address = aggregate->left;
    }
    return address != nullptr;
}

bool isSignedInteger(const Type *type)
{
    return isIntegerType(type) && !isUnsignedIntegerType(type);
}

// Every value of integer type `from` is a value of integer type `to`.
bool integerTypeFits(const Type *from, const Type *to)
{
    const uint32_t fromSize = sizeofType(from);
    const uint32_t toSize = sizeofType(to);
    if (isSignedInteger(from) == isSignedInteger(to))
        return fromSize <= toSize;
    return fromSize < toSize && isSignedInteger(to);
}

// The integer value v holds, as far as its tree tells: a constant is
// judged by its value, a widening conversion that keeps every value by the
// operand it widens (a promoted char is still a char's value).
bool integerValueFits(const PcodellNode *value, const Type *to)
{
    if (isPcodellConstant(value)) {
        const ConstValue c = value->data.expr.cnst.value;
        const int64_t v = isUnsignedIntegerType(value->type) ? int64_t(const_uint_value(c))
                                                              : int64_t(const_int_value(c));
        const uint32_t bits = 8 * sizeofType(to);
        const int64_t low = isSignedInteger(to) ? -(int64_t(1) << (bits - 1)) : 0;
        const int64_t high = isSignedInteger(to) ? (int64_t(1) << (bits - 1)) - 1
                                                 : (int64_t(1) << bits) - 1;
        return v >= low && v <= high;
    }
    while (isPcodellConversion(value->opcode) && value->left != nullptr &&
           isIntegerType(value->left->type) && integerTypeFits(value->left->type, value->type))
        value = value->left;
    return integerTypeFits(value->type, to);
}

typedef PcodellNode *(*BinaryOperator)(PcodellNode *, PcodellNode *, SourcePos);

// t op= v computed as C defines it, t = (T)(t op v) with t op v at the
// common type of the usual arithmetic conversions, where converting v to t's
// type first would give another value: an integer t with a float v, and an
// integer t divided by a v that t's type cannot hold (-1 for an unsigned
// char, 300 for a signed char, a wide or other-signed variable). Only a
// target that can be read twice takes this form (see isPlainNamedObject);
// null when the compound form stands (v then converted to the common type
// when that has t's size and signedness: u16 /= s16 divides as before).
PcodellNode *atCommonType(PcodellNode *target, PcodellNode **value, BinaryOperator op, bool divides,
                          SourcePos pos)
{
    const Type *type = target->type;
    if (!isIntegerType(type) || !isPlainNamedObject(target))
        return nullptr;
    const bool floating = isFloatType((*value)->type);
    if (!floating && !(divides && isIntegerType((*value)->type) && !integerValueFits(*value, type)))
        return nullptr;
    PcodellNode *read = translateRvalue(copyPcodellTree(target), pos);
    usualArithmeticConversions(&read, value, pos);
    if (!floating && sizeofType(read->type) == sizeofType(type) &&
        isSignedInteger(read->type) == isSignedInteger(type)) {
        freePcodellTree(read);
        return nullptr;
    }
    return translateAssign(target, op(read, *value, pos), 0, pos);
}

} // namespace

int assignability(const Type *to, const Type *from, const PcodellNode *value, bool argument)
{
    if (isArithmeticType(to) && isArithmeticType(from))
        return 1;
    if (isStructOrUnion(to) && isStructOrUnion(from))
        return typesCompatible(to, from, 0) ? 1 : 0;
    if (isPointerType(to) && isPointerType(from)) {
        const Type *toTarget = to->next;
        const Type *fromTarget = from->next;
        if (typesCompatible(toTarget, fromTarget, 1))
            return 1;
        if (typesCompatible(toTarget, fromTarget, 0)) {
            bool warn = argument ? (toTarget->qualifiers & Q_CONST) == 0 ||
                                       (fromTarget->qualifiers & Q_CONST) != 0
                                 : (fromTarget->qualifiers & (Q_CONST | Q_VOLATILE)) == 0;
            return warn ? 2 : 1;
        }
        if ((isVoidType(toTarget) || isVoidType(fromTarget)) &&
            samePlaceAndQualifiers(toTarget, fromTarget))
            return 1;
        return 0;
    }
    // A null pointer is an integer zero: a floating zero has no conversion
    // to a pointer.
    if (isPointerType(to) && isPcodellConstantZero(value) && !isFloatType(value->type))
        return 1;
    return 0;
}

PcodellNode *translateAssign(PcodellNode *target, PcodellNode *value, int checkConst, SourcePos pos)
{
    plainEnumValue(target);
    plainEnumValue(value);
    const Type *type = target->type;
    if (isArrayType(type))
        cerror(1153);
    if (checkConst && isConstQualified(type))
        cerror(1102);
    switch (assignability(type, value->type, value, false)) {
    case 0:
        cerror(1131);
        return keep(value, target);
    case 2:
        cerror(2066);
        break;
    default:
        break;
    }
    if (!isStructOrUnion(type))
        value = trnConvert(value, type, pos);
    return typedAs(trnMove(target, value, static_cast<int32_t>(sizeofType(type)), pos), type);
}

namespace {

PcodellNode *addition(PcodellNode *a, PcodellNode *b, SourcePos pos)
{
    return translateAdd(a, b, 1, pos);
}

// += and -=: arithmetic operands, or a pointer target and an integer value
// scaled to its element size. Adding or subtracting a constant zero drops the
// operation unless the target is volatile (which is still written back); on
// a float only the zero that changes no value does (x += -0.0, x -= 0.0).
PcodellNode *additiveAssign(PcodellNode *target, PcodellNode *value, bool subtract, SourcePos pos)
{
    prepareCompoundOperands(target, value);
    const Type *type = target->type;
    if (bothArithmetic(target, value)) {
        if (PcodellNode *exact = atCommonType(target, &value, subtract ? translateSubtract : addition, false, pos))
            return exact;
        value = trnConvert(value, type, pos);
    } else if (isPointerType(type) && isIntegerType(value->type)) {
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
    prepareCompoundOperands(target, value);
    const Type *type = target->type;
    if (!bothArithmetic(target, value)) {
        cerror(1134);
        return keep(target, value);
    }
    if (PcodellNode *exact = atCommonType(target, &value, translateMultiply, false, pos))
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
    prepareCompoundOperands(target, value);
    const Type *type = target->type;
    if (!bothArithmetic(target, value)) {
        cerror(MSG_DIVISION_OPERANDS);
        return keep(target, value);
    }
    if (PcodellNode *exact = atCommonType(target, &value, translateDivide, true, pos))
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
    prepareCompoundOperands(target, value);
    if (!bothIntegers(target, value)) {
        cerror(1135);
        return keep(target, value);
    }
    const Type *type = target->type;
    if (PcodellNode *exact = atCommonType(target, &value, translateModulus, true, pos))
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
    prepareCompoundOperands(target, value);
    if (!bothIntegers(target, value)) {
        cerror(1136);
        return keep(target, value);
    }
    const Type *type = target->type;
    if (isPcodellConstantZero(value) && !isVolatileQualified(type)) {
        cerror(2060);
        return keep(target, value);
    }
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
                           PcodellNode *(*build)(PcodellNode *, PcodellNode *, SourcePos), bool zeroKeeps,
                           SourcePos pos)
{
    prepareCompoundOperands(target, value);
    if (!bothIntegers(target, value)) {
        cerror(error);
        return keep(target, value);
    }
    const Type *type = target->type;
    if (zeroKeeps && isPcodellConstantZero(value) && !isVolatileQualified(type))
        return keep(target, value);
    return typedAs(build(target, trnConvert(value, type, pos), pos), type);
}

} // namespace

PcodellNode *translateBitAndAssign(PcodellNode *target, PcodellNode *value, SourcePos pos)
{
    return bitwiseAssign(target, value, 1137, trnBitAndAssign, false, pos);
}

PcodellNode *translateBitOrAssign(PcodellNode *target, PcodellNode *value, SourcePos pos)
{
    return bitwiseAssign(target, value, 1138, trnBitOrAssign, false, pos);
}

PcodellNode *translateBitXorAssign(PcodellNode *target, PcodellNode *value, SourcePos pos)
{
    return bitwiseAssign(target, value, 1139, trnBitXorAssign, true, pos);
}
