// Comparisons, the logical operators '||' and '&&', and the comma operator.
// Their results have the truth type.
#include "cerror.h"
#include "const.h"
#include "pcodell.h"
#include "pcodellvtbl.h"
#include "symtbl.h"
#include "trncategory.h"
#include "trnentry.h"
#include "trnexpr.h"
#include "trnexprtypes.h"
#include "trnlabels.h"
#include "trntypes.h"
#include "type.h"

namespace {

PcodellNode *keepLeft(PcodellNode *a, PcodellNode *b)
{
    freePcodellTree(b);
    return a;
}

// A constant result is converted to the truth type; any other result gets a
// copy of it.
PcodellNode *ofTruthType(PcodellNode *node, SourcePos pos)
{
    if (isPcodellConstant(node)) {
        // A folded comparison is an unsigned char 0 or 1.
        if (node->type == nullptr)
            node->type = typeFromConstCode(node->data.expr.cnst.value);
        return translateCast(node, newTruthType(), pos);
    }
    node->type = newTruthType();
    return node;
}

// Two pointers of which one points to void and the other to an object or
// an incomplete type (not a function), in the same memory.
bool voidPointerPair(const Type *a, const Type *b)
{
    if (!isPointerType(a) || !isPointerType(b) || a->next == nullptr || b->next == nullptr)
        return false;
    const bool voidA = isVoidType(a->next);
    const bool voidB = isVoidType(b->next);
    if (!(voidA || voidB) || isTypeFunction(a->next) || isTypeFunction(b->next))
        return false;
    return a->next->location == b->next->location && a->next->range == b->next->range;
}

// Whether a pointed-to type is incomplete: void, a structure or union
// without members, an array of unknown size.
bool incompleteTarget(const Type *target)
{
    return isVoidType(target) || incompleteTagOf(target) != nullptr ||
           (isArrayType(target) && target->data.array.count == 0);
}

// Pointers that the relational operators order: to compatible types in one
// memory, both complete objects or both incomplete; functions have no order.
bool orderedPointers(const Type *a, const Type *b)
{
    return pointerTargetsCompatible(a, b) && !isTypeFunction(a->next) &&
           incompleteTarget(a->next) == incompleteTarget(b->next);
}

// Message 3002 for a signed and an unsigned integer operand, unless the
// signed one is a constant that is not negative (it reads the same both ways).
void checkSignedness(const PcodellNode *a, const PcodellNode *b)
{
    if (!isIntegerType(a->type) || !isIntegerType(b->type))
        return;
    const bool unsignedA = isUnsignedIntegerType(a->type);
    const bool unsignedB = isUnsignedIntegerType(b->type);
    if (unsignedA == unsignedB)
        return;
    const PcodellNode *signedOperand = unsignedA ? b : a;
    if (isPcodellConstant(signedOperand) &&
        const_int_value(signedOperand->data.expr.cnst.value) >= 0)
        return;
    cerror(3002);
}

enum Relation { LESS, GREATER, LESS_EQUAL, GREATER_EQUAL };

// a < b, a > b, a <= b or a >= b; null after error 1128 (the operands are
// then left alone).
PcodellNode *relation(Relation kind, PcodellNode *&a, PcodellNode *&b, SourcePos pos)
{
    if (isArithmeticType(a->type) && isArithmeticType(b->type)) {
        checkSignedness(a, b);
        usualArithmeticConversions(&a, &b, pos);
    } else if (!orderedPointers(a->type, b->type)) {
        cerror(1128);
        return nullptr;
    }
    switch (kind) {
    case LESS:
        return ofTruthType(trnLess(a, b, pos), pos);
    case GREATER:
        return ofTruthType(trnGreater(a, b, pos), pos);
    default:
        break;
    }
    // Floats have <= and >= of their own: with a NaN operand no comparison
    // holds, so a <= b is not !(a > b) there. Integers and pointers take the
    // negation.
    const bool lessEqual = kind == LESS_EQUAL;
    if (isFloatType(a->type))
        return ofTruthType(lessEqual ? trnLessEqual(a, b, pos) : trnGreaterEqual(a, b, pos), pos);
    PcodellNode *other = ofTruthType(lessEqual ? trnGreater(a, b, pos) : trnLess(a, b, pos), pos);
    return translateLogicalNot(other, pos);
}

// A one-bit unsigned bit-field read.
bool isOneBitUnsignedBitfield(const PcodellNode *x)
{
    const Type *type = x->type;
    return type != nullptr && type->type == BASIC_TYPE && type->data.basic.isBitfield &&
           type->data.basic.bitWidth == 1 && !(type->data.basic.flags & BF_SIGNED);
}

// a == b; null after error 1128.
PcodellNode *equality(PcodellNode *&a, PcodellNode *&b, SourcePos pos)
{
    const bool pointerA = isPointerType(a->type);
    const bool pointerB = isPointerType(b->type);
    if (isArithmeticType(a->type) && isArithmeticType(b->type)) {
        checkSignedness(a, b);
        usualArithmeticConversions(&a, &b, pos);
    } else if (pointerTargetsCompatible(a->type, b->type) || voidPointerPair(a->type, b->type) ||
               (pointerA && isNullPointerConstant(b)) || (pointerB && isNullPointerConstant(a))) {
        // The pointer is the reference; the other operand becomes an integer
        // of its size.
        if (pointerA)
            b = trnConvert(b, signedTypeOfSize(sizeofType(a->type)), pos);
        else
            a = trnConvert(a, signedTypeOfSize(sizeofType(b->type)), pos);
    } else {
        cerror(1128);
        return nullptr;
    }
    if (isPcodellConstantZero(a)) {
        freePcodellTree(a);
        return translateLogicalNot(b, pos);
    }
    if (isPcodellConstantZero(b)) {
        freePcodellTree(b);
        return translateLogicalNot(a, pos);
    }
    if (isIntegerConstantOne(a) && isOneBitUnsignedBitfield(b)) {
        freePcodellTree(a);
        return ofTruthType(b, pos);
    }
    if (isIntegerConstantOne(b) && isOneBitUnsignedBitfield(a)) {
        freePcodellTree(b);
        return ofTruthType(a, pos);
    }
    return ofTruthType(trnEqual(a, b, pos), pos);
}

enum Logic { LOGICAL_OR, LOGICAL_AND };

PcodellNode *logical(Logic kind, PcodellNode *a, PcodellNode *b, SourcePos pos)
{
    const bool isOr = kind == LOGICAL_OR;
    if (!isTypeScalar(a->type) || !isTypeScalar(b->type)) {
        cerror(isOr ? 1123 : 1124);
        return keepLeft(a, b);
    }
    // The value that decides the result by itself: true for '||', false for '&&'.
    const int deciding = isOr ? 1 : 0;
    if (isPcodellConstant(a)) {
        const int value = isZeroValuedConstant(a) ? 0 : 1;
        freePcodellTree(a);
        if (value == deciding) {
            freePcodellTree(b);
            return truthConstant(deciding, pos);
        }
        return translateTruthValue(b, pos);
    }
    if (isPcodellConstant(b)) {
        const int value = isZeroValuedConstant(b) ? 0 : 1;
        freePcodellTree(b);
        if (value != deciding)
            return translateTruthValue(a, pos);
        // The first operand is still evaluated.
        PcodellNode *pair = trnRight(a, truthConstant(deciding, pos), pos);
        pair->type = newTruthType();
        return pair;
    }
    SymtblEntry *label = makeLabel(isOr ? "||" : "&&");
    PcodellNode *left = translateTruthValue(a, pos);
    PcodellNode *right = translateTruthValue(b, pos);
    PcodellNode *node = isOr ? trnLogicalOr(left, right, label, pos)
                             : trnLogicalAnd(left, right, label, pos);
    node->type = newTruthType();
    return node;
}

} // namespace

PcodellNode *translateLess(PcodellNode *a, PcodellNode *b, SourcePos pos)
{
    PcodellNode *result = relation(LESS, a, b, pos);
    return result != nullptr ? result : keepLeft(a, b);
}

PcodellNode *translateGreater(PcodellNode *a, PcodellNode *b, SourcePos pos)
{
    PcodellNode *result = relation(GREATER, a, b, pos);
    return result != nullptr ? result : keepLeft(a, b);
}

PcodellNode *translateLessEqual(PcodellNode *a, PcodellNode *b, SourcePos pos)
{
    PcodellNode *result = relation(LESS_EQUAL, a, b, pos);
    return result != nullptr ? result : keepLeft(a, b);
}

PcodellNode *translateGreaterEqual(PcodellNode *a, PcodellNode *b, SourcePos pos)
{
    PcodellNode *result = relation(GREATER_EQUAL, a, b, pos);
    return result != nullptr ? result : keepLeft(a, b);
}

PcodellNode *translateEqual(PcodellNode *a, PcodellNode *b, SourcePos pos)
{
    PcodellNode *result = equality(a, b, pos);
    return result != nullptr ? result : keepLeft(a, b);
}

PcodellNode *translateNotEqual(PcodellNode *a, PcodellNode *b, SourcePos pos)
{
    PcodellNode *result = equality(a, b, pos);
    return result != nullptr ? translateLogicalNot(result, pos) : keepLeft(a, b);
}

PcodellNode *translateLogicalOr(PcodellNode *a, PcodellNode *b, SourcePos pos)
{
    return logical(LOGICAL_OR, a, b, pos);
}

PcodellNode *translateLogicalAnd(PcodellNode *a, PcodellNode *b, SourcePos pos)
{
    return logical(LOGICAL_AND, a, b, pos);
}

PcodellNode *translateComma(PcodellNode *a, PcodellNode *b, SourcePos pos)
{
    // sizeof (a, array) measures a pointer: the array has decayed.
    if (b->fromLvalue && isArrayType(b->lvalueType))
        b->fromLvalue = 0;
    // A constant expression holds no comma operator: reported where one is
    // required, as the fold below would leave a constant that could not
    // tell the comma afterwards; once for a chain of them.
    const bool refused = isAfterError(a) || reportCommaInConstantContext();
    if (refused || isPcodellConstant(a)) {
        freePcodellTree(a);
        if (refused)
            b->afterError = 1;
        return b;
    }
    return makeRightPair(a, b, pos);
}
