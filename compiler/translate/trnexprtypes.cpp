// Categories of types and tests on translated operands.
#include "trnexprtypes.h"

#include <cmath>
#include <cstring>

#include "cerror.h"
#include "const.h"
#include "pcodell.h"
#include "pcodellvtbl.h"
#include "symtbl.h"
#include "trnentry.h"
#include "trnexpr.h"
#include "trnlayer.h"
#include "type.h"

// Classifies types and tests operands that are already translated, so that the expression code can
// pick a conversion or report an error. Enumerations are resolved to their integer type, and a
// structure counts as incomplete when neither its type record nor its tag has a layout. The
// constant tests first make sure the node is a constant, then treat float values apart from
// integer ones. Near the end, the truth type and truth constants are built to follow the integer
// promotion setting.
const Type *underlyingType(const Type *type)
{
    if (type == nullptr || type->type != SUE_TYPE)
        return type;
    const TagLayout *layout = type->data.sue.type;
    // A record with no layout of its own uses its tag's, so an enumeration completed after the
    // record was made still resolves.
    if (layout == nullptr && type->data.sue.tag != nullptr)
        layout = type->data.sue.tag->data.tag.layout;
    if (layout != nullptr && layout->type == ENUM_TAG && layout->data.en.intType != nullptr)
        return layout->data.en.intType;
    return type;
}

namespace {

float constantFloat(const PcodellNode *node)
{
    float value;
    // Callers check for FLOAT_TYPE first, since an integer's bytes would read as an unrelated
    // number.
    std::memcpy(&value, node->data.expr.cnst.value.value.bytes, sizeof value);
    return value;
}

} // namespace

bool isUnsignedIntegerType(const Type *type)
{
    return isIntegerType(type) && !(type->data.basic.flags & BF_SIGNED);
}

const SymtblEntry *incompleteTagOf(const Type *type)
{
    if (!isStructOrUnion(type) || type->data.sue.type != nullptr)
        return nullptr;
    const SymtblEntry *tag = type->data.sue.tag;
    if (tag == nullptr || tag->data.tag.layout != nullptr)
        return nullptr;
    return tag;
}

bool checkSteppablePointer(const Type *pointer)
{
    const Type *target = pointer->next;
    // Tested first because an incomplete tag has its own error, which names it. False means the
    // error is already reported.
    if (const SymtblEntry *tag = incompleteTagOf(target)) {
        cerror(1207, tag->name != nullptr ? tag->name : "");
        return false;
    }
    if (isVoidType(target) || (target != nullptr && isTypeFunction(target))) {
        cerror(1186, isVoidType(target) ? "'void'" : "a function");
        return false;
    }
    // An array of unknown size has no size to step by.
    if (isArrayType(target) && target->data.array.count == 0) {
        cerror(1186, "an array of unknown size");
        return false;
    }
    return true;
}

bool isNullPointerConstant(const PcodellNode *node)
{
    if (node == nullptr || !isPcodellConstant(node))
        return false;
    const Type *type = underlyingType(node->type);
    // A zero cast to void * qualifies, but one cast to char * does not.
    const bool voidPointer = isPointerType(type) && isVoidType(type->next);
    return (isIntegerType(type) || voidPointer) && const_uint_value(node->data.expr.cnst.value) == 0;
}

bool isAfterError(const PcodellNode *node)
{
    return node != nullptr && node->afterError != 0;
}

const SymtblEntry *incompleteElementTagOf(const Type *type)
{
    if (type == nullptr || type->type != ARRAY_TYPE)
        return nullptr;
    while (type != nullptr && type->type == ARRAY_TYPE)
        type = type->next;
    return incompleteTagOf(type);
}

Type *newTruthType()
{
    return shareType(getPredefinedType(isNoIntegerPromotion() ? PREDEF_PLAIN_CHAR : PREDEF_INT));
}

bool isZeroValuedConstant(const PcodellNode *node)
{
    if (node == nullptr || !isPcodellConstant(node))
        return false;
    // -0.0f equals 0.0f but has its sign bit set, so reading it as an integer would miss it.
    if (node->data.expr.cnst.value.type == FLOAT_TYPE)
        return constantFloat(node) == 0.0f;
    return const_uint_value(node->data.expr.cnst.value) == 0;
}

bool isIntegerConstantOne(const PcodellNode *node)
{
    return node != nullptr && isPcodellConstant(node) && isIntegerType(node->type) &&
           node->data.expr.cnst.value.type != FLOAT_TYPE &&
           const_uint_value(node->data.expr.cnst.value) == 1;
}

bool isFloatConstantOne(const PcodellNode *node)
{
    return node != nullptr && isPcodellConstant(node) &&
           node->data.expr.cnst.value.type == FLOAT_TYPE && constantFloat(node) == 1.0f;
}

bool isZeroOfSign(const PcodellNode *node, bool negative)
{
    if (node == nullptr || !isPcodellConstantZero(node))
        return false;
    if (node->data.expr.cnst.value.type != FLOAT_TYPE)
        return true;
    // Comparison cannot tell -0.0f from 0.0f; the sign bit can. An integer zero has no sign and
    // matches either request.
    return std::signbit(constantFloat(node)) == negative;
}

bool isVolatileValue(const PcodellNode *node)
{
    if (node == nullptr)
        return false;
    if (node->type != nullptr && (node->type->qualifiers & Q_VOLATILE))
        return true;
    // Promoting a volatile char gives an int without the qualifier; the lvalue's type recorded by
    // translateRvalue still has it.
    return node->fromLvalue && node->lvalueType != nullptr &&
           (node->lvalueType->qualifiers & Q_VOLATILE);
}

PcodellNode *withoutMarks(PcodellNode *node)
{
    // Without the marks, sizeof measures the node's own type: a promoted char counts as int, not
    // char.
    if (node != nullptr) {
        node->fromLvalue = 0;
        node->lvalueType = nullptr;
    }
    return node;
}

PcodellNode *truthConstant(int value, SourcePos pos)
{
    // Any nonzero value becomes 1, so -1 gives 1.
    ConstValue constant = makeConstValue(CHAR_TYPE, value != 0 ? 1u : 0u);
    PcodellNode *node = makeConstant(constant, pos);
    return translateCast(node, newTruthType(), pos);
}
