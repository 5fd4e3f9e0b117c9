// The conditional operator, subscripts and member access.
#include "cerror.h"
#include "pcodell.h"
#include "pcodellvtbl.h"
#include "symtbl.h"
#include "trncall.h"
#include "trncategory.h"
#include "trnentry.h"
#include "trnexpr.h"
#include "trnexprtypes.h"
#include "trnlabels.h"
#include "type.h"

namespace {

// Whether a constant node's value is zero, whatever its type.
bool constantIsZero(const PcodellNode *node)
{
    if (isFloatType(node->type))
        return const_float_value(node->data.expr.cnst.value) == 0.0f;
    return const_uint_value(node->data.expr.cnst.value) == 0;
}

// The result type of `c ? x : y` for two pointers, or a pointer and a
// constant zero; null when the pair is refused. Two pointers to compatible
// types in one memory give a pointer to their composite (x's pointer, the
// size of an array that only y's tells, a prototype that only y's has); a
// pointer to void and a pointer to
// an object give the pointer to void; the pointer and the type pointed to
// have the qualifiers of both.
Type *pointerResult(const PcodellNode *x, const PcodellNode *y)
{
    const Type *xt = x->type;
    const Type *yt = y->type;
    if (isPointerType(xt) && isNullPointerConstant(y))
        return copyType(xt);
    if (isPointerType(yt) && isNullPointerConstant(x))
        return copyType(yt);
    if (isPointerType(xt) && isPointerType(yt)) {
        const Type *xTarget = xt->next;
        const Type *yTarget = yt->next;
        Type *type = nullptr;
        if (pointerTargetsCompatible(xt, yt)) {
            // A pointer to the composite of the two pointed-to types.
            type = copyType(xt);
            type->next = compositeType(xTarget, yTarget);
        } else if (isVoidType(xTarget) && !isTypeFunction(yTarget)) {
            type = copyType(xt);
        } else if (isVoidType(yTarget) && !isTypeFunction(xTarget)) {
            type = copyType(yt);
        }
        if (type == nullptr)
            return nullptr;
        type->qualifiers |= (xt->qualifiers | yt->qualifiers) & (Q_CONST | Q_VOLATILE);
        // Arrays of compatible types have elements of equal qualifiers
        // already; a pointer to void takes those of an array's elements.
        if (!isArrayType(type->next))
            type->next->qualifiers |= objectQualifiers(xTarget) | objectQualifiers(yTarget);
        return type;
    }
    return nullptr;
}

// The type of `c ? x : y` for two structures or unions: x's, in data memory.
// The value chosen is held in data memory (a frame temporary), wherever
// the operands lie: a `rom` operand takes the other one's place, or data
// memory's default range when both are in program memory.
Type *structureValueType(const Type *xt, const Type *yt)
{
    Type *type = copyType(xt);
    if (type->location == ROM_LOC) {
        const bool otherInData = yt->location == RAM_LOC;
        type->location = RAM_LOC;
        type->range = otherInData ? yt->range : getDefaultRange(RAM_LOC);
    }
    return type;
}

// Sets the location and range of a member's type, and of its array element
// types level by level, to those of the object that holds it; a member of a
// const or volatile object is const or volatile too.
void placeLike(Type *type, const Type *holder)
{
    for (Type *level = type; level != nullptr; level = level->next) {
        level->location = holder->location;
        level->range = holder->range;
        level->qualifiers |= holder->qualifiers & (Q_CONST | Q_VOLATILE);
        if (level->type != ARRAY_TYPE)
            break;
    }
}

// *p for a pointer to a complete object.
PcodellNode *dereference(PcodellNode *pointer, SourcePos pos)
{
    const Type *target = pointer->type->next;
    PcodellNode *node = trnIndirect(pointer, static_cast<int32_t>(sizeofType(target)), target->location,
                                    target->range, pos);
    node->type = copyType(target);
    return node;
}

} // namespace

PcodellNode *translateConditional(PcodellNode *condition, PcodellNode *whenTrue,
                                  PcodellNode *whenFalse, SourcePos pos)
{
    plainEnumValue(condition);
    plainEnumValue(whenTrue);
    plainEnumValue(whenFalse);
    if (!isTypeScalar(condition->type)) {
        cerror(1121);
        freePcodellTree(condition);
        freePcodellTree(whenFalse);
        return whenTrue;
    }
    Type *type = nullptr;
    const Type *xt = whenTrue->type;
    const Type *yt = whenFalse->type;
    if (isArithmeticType(xt) && isArithmeticType(yt)) {
        usualArithmeticConversions(&whenTrue, &whenFalse, pos);
        type = shareType(whenTrue->type);
    } else if (isStructOrUnion(xt) && isStructOrUnion(yt) && typesCompatible(xt, yt, 0)) {
        type = structureValueType(xt, yt);
    } else if (isVoidType(xt) && isVoidType(yt)) {
        type = copyType(xt);
    } else if ((type = pointerResult(whenTrue, whenFalse)) != nullptr) {
        // Both values in the result's pointer form (a zero becomes a null
        // pointer of the result's size).
        whenTrue = trnConvert(whenTrue, type, pos);
        whenFalse = trnConvert(whenFalse, type, pos);
    } else {
        cerror(1127);
        freePcodellTree(condition);
        freePcodellTree(whenFalse);
        return whenTrue;
    }

    if (isPcodellConstant(condition)) {
        const bool chooseTrue = !constantIsZero(condition);
        freePcodellTree(condition);
        PcodellNode *chosen = chooseTrue ? whenTrue : whenFalse;
        freePcodellTree(chooseTrue ? whenFalse : whenTrue);
        chosen->type = type;
        return chosen;
    }
    SymtblEntry *endLabel = makeLabel("?:");
    SymtblEntry *falseLabel = makeLabel("?:");
    PcodellNode *node = trnCond(translateTruthValue(condition, pos), whenTrue, whenFalse, falseLabel,
                                endLabel, pos);
    node->type = type;
    return node;
}

PcodellNode *translateSubscript(PcodellNode *array, PcodellNode *index, SourcePos pos)
{
    plainEnumValue(array);
    plainEnumValue(index);
    if (isArrayType(array->type))
        array = addressOfArray(array);
    if (isArrayType(index->type))
        index = addressOfArray(index);
    if ((isPointerType(array->type) && isIntegerType(index->type)) ||
        (isIntegerType(array->type) && isPointerType(index->type))) {
        // A subscript of a pointer to void dereferences it (1201), before
        // it steps it.
        const Type *pointer = isPointerType(array->type) ? array->type : index->type;
        if (isVoidType(pointer->next)) {
            cerror(1201);
            PcodellNode *kept = isPointerType(array->type) ? array : index;
            freePcodellTree(kept == array ? index : array);
            return kept;
        }
        return translateIndirection(translateAdd(array, index, 1, pos), pos);
    }
    cerror(1129);
    freePcodellTree(index);
    return array;
}

PcodellNode *memberAccess(PcodellNode *aggregate, const TagMember *member, SourcePos pos)
{
    Type *type = copyType(member->type);
    placeLike(type, aggregate->type);
    PcodellNode *address = trnMember(aggregate, member, pos);
    address->type = newPointerType(type);
    PcodellNode *node =
        trnIndirect(address, static_cast<int32_t>(sizeofType(type)), type->location, type->range, pos);
    node->type = copyType(type);
    return node;
}

PcodellNode *translateMember(PcodellNode *aggregate, const char *memberName, int isDot,
                             SourcePos pos)
{
    const Type *type = aggregate->type;
    const bool pointer = isPointerType(type);
    const Type *object = pointer ? type->next : type;
    if (!isStructOrUnion(object)) {
        cerror(1151);
        return aggregate;
    }
    const TagLayout *layout = layoutOf(object);
    if (layout == nullptr) {
        cerror(1207, tagNameOf(object));
        return aggregate;
    }
    const TagMember *member = findMember(layout, memberName);
    if (member == nullptr) {
        if (object->data.sue.tag != nullptr)
            cerror(1205, memberName, tagNameOf(object));
        else
            cerror(1206, memberName);
        return aggregate;
    }
    if (pointer) {
        if (isDot)
            cerror(2062);
        aggregate = dereference(aggregate, pos);
    } else if (!isDot) {
        cerror(2063);
    }
    return memberAccess(aggregate, member, pos);
}
