// Compound assignments at the common type (see trncompound.h).
#include "trncompound.h"

#include <cstdint>

#include "const.h"
#include "pcodell.h"
#include "pcodellwalk.h"
#include "pcodellvtbl.h"
#include "symtbl.h"
#include "trncall.h"
#include "trncategory.h"
#include "trndecl.h"
#include "trnentry.h"
#include "trnexpr.h"
#include "trnexprtypes.h"
#include "trnfuncstate.h"
#include "trnlayer.h"
#include "type.h"

namespace {

bool isSignedInteger(const Type *type)
{
    return isIntegerType(type) && !isUnsignedIntegerType(type);
}

// The size and signedness of an integer operand.
struct Shape {
    uint32_t size;
    bool isSigned;
};

Shape shapeOf(const Type *type)
{
    return {sizeofType(type), isSignedInteger(type)};
}

// A char operand becomes an int while integer promotion is on.
Shape promoted(const Type *type)
{
    if (!isNoIntegerPromotion() && isBasicOf(type, BT_CHAR))
        return {2, true};
    return shapeOf(type);
}

// The operands' common type after the usual arithmetic conversions
// (usualArithmeticConversions): the larger of two of one signedness; of mixed
// signedness the signed type when the unsigned operand is the smaller one,
// else the unsigned one.
Shape common(Shape a, Shape b)
{
    if (a.isSigned == b.isSigned)
        return a.size >= b.size ? a : b;
    const Shape &unsignedOne = a.isSigned ? b : a;
    const Shape &signedOne = a.isSigned ? a : b;
    return unsignedOne.size < signedOne.size ? signedOne : unsignedOne;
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

// Whether the compound node, which works at the target's type T on v
// converted to T, gives (T)(t op v) for every t and v:
// - a float value: the operation is the float one;
// - + - * & | ^ and <<: the low bits of the result depend only on the low
//   bits of the operands;
// - >>: the promoted target (T itself without promotion) is shifted; only a
//   signed char widened to int shifts other bits in;
// - / and %: at the common type C; the same when C has T's size and
//   signedness, or when v is a value of T and t keeps its value in C (not a
//   signed T in an unsigned C).
bool compoundFormIsExact(const Type *type, const PcodellNode *value, CompoundOp op)
{
    if (!isIntegerType(type))
        return true;
    if (!isIntegerType(value->type))
        return false;
    const Shape target = shapeOf(type);
    switch (op) {
    case CompoundOp::ShiftRight: {
        const Shape shifted = promoted(type);
        return shifted.size == target.size || !target.isSigned;
    }
    case CompoundOp::Div:
    case CompoundOp::Mod: {
        const Shape at = common(promoted(type), promoted(value->type));
        if (at.size == target.size && at.isSigned == target.isSigned)
            return true;
        if (target.isSigned && !at.isSigned)
            return false;
        return integerValueFits(value, type);
    }
    default:
        return true;
    }
}

// An operand of a bit-field or member access: the aggregate's object.
bool isAggregateObject(const PcodellNode *node)
{
    return node != nullptr && isPcodellIndirection(node) && isStructOrUnion(node->type);
}

// The link of the target's tree that holds its computed address: the first
// node on the way from the target to its object's name that is neither a
// name or a constant address, nor a member or bit-field of an aggregate so
// reached, nor such an address plus a constant. Null when the target's
// address reads nothing (a named object, a member of one, an element at a
// constant index): such a target can be read once more and then assigned.
PcodellNode **computedAddress(PcodellNode *target)
{
    PcodellNode **link = &target->left;
    for (;;) {
        PcodellNode *address = *link;
        if (address == nullptr || isPcodellIdentifier(address) || isPcodellConstant(address))
            return nullptr;
        if (address->right == nullptr && isAggregateObject(address->left)) {
            link = &address->left->left;
        } else if (address->left != nullptr && address->right != nullptr && isPcodellConstant(address->right) &&
                   isPointerType(address->type) && !isPcodellIndirection(address)) {
            link = &address->left;
        } else {
            return link;
        }
    }
}

PcodellNode *addition(PcodellNode *a, PcodellNode *b, SourcePos pos)
{
    return translateAdd(a, b, 1, pos);
}

PcodellNode *operation(CompoundOp op, PcodellNode *a, PcodellNode *b, SourcePos pos)
{
    switch (op) {
    case CompoundOp::Add:
        return addition(a, b, pos);
    case CompoundOp::Sub:
        return translateSubtract(a, b, pos);
    case CompoundOp::Mul:
        return translateMultiply(a, b, pos);
    case CompoundOp::Div:
        return translateDivide(a, b, pos);
    case CompoundOp::Mod:
        return translateModulus(a, b, pos);
    case CompoundOp::ShiftLeft:
        return translateShiftLeft(a, b, pos);
    case CompoundOp::ShiftRight:
        return translateShiftRight(a, b, pos);
    case CompoundOp::And:
        return translateBitAnd(a, b, pos);
    case CompoundOp::Or:
        return translateBitOr(a, b, pos);
    case CompoundOp::Xor:
        return translateBitXor(a, b, pos);
    }
    return a;
}

// Whether the tree reads or writes the symbol's variable.
bool mentions(const PcodellNode *tree, const SymtblEntry *sym)
{
    return anyPcodellNode(tree, [sym](const PcodellNode *node) {
        return isPcodellIdentifier(node) && node->data.expr.sym == sym;
    });
}

// Moves the address into a pointer of the frame (one that neither operand
// uses) and puts the pointer's value in the address's place: returns the move.
PcodellNode *addressOnce(PcodellNode **link, const PcodellNode *target, const PcodellNode *value, SourcePos pos)
{
    PcodellNode *address = *link;
    SymtblEntry *pointer = frameTemporary(address->type, [&](const SymtblEntry *sym) {
        return mentions(target, sym) || mentions(value, sym);
    });
    PcodellNode *read = translateRvalue(translateVariable(pointer, pos), pos);
    read->type = copyType(address->type);
    *link = read;
    PcodellNode *object = translateVariable(pointer, pos);
    const int32_t size = static_cast<int32_t>(sizeofType(object->type));
    PcodellNode *move = trnMove(object, address, size, pos);
    move->type = copyType(address->type);
    return move;
}

// A bit-field in program memory has no compound form: it is read, changed
// in W and stored.
bool isProgramMemoryBitfield(const PcodellNode *target)
{
    return target->type != nullptr && target->type->location == ROM_LOC && target->left != nullptr &&
           isPcodellBitfield(target->left);
}

} // namespace

PcodellNode *addressForTwoUses(PcodellNode *target, const PcodellNode *value, SourcePos pos)
{
    PcodellNode **link = computedAddress(target);
    if (link != nullptr && sInFunction && isPointerType((*link)->type))
        return addressOnce(link, target, value, pos);
    return nullptr;
}

PcodellNode *compoundAtCommonType(PcodellNode *target, PcodellNode *value, CompoundOp op, SourcePos pos)
{
    if (!isPcodellIndirection(target))
        return nullptr;
    if (compoundFormIsExact(target->type, value, op) && !isProgramMemoryBitfield(target))
        return nullptr;
    PcodellNode *saveAddress = addressForTwoUses(target, value, pos);
    PcodellNode *read = translateRvalue(copyPcodellTree(target), pos);
    PcodellNode *assign = translateAssign(target, operation(op, read, value, pos), 0, pos);
    return saveAddress != nullptr ? makeRightPair(saveAddress, assign, pos) : assign;
}

PcodellNode *postStepKeepingOld(PcodellNode *x, bool increment, SourcePos pos)
{
    const CompoundOp op = increment ? CompoundOp::Add : CompoundOp::Sub;
    PcodellNode *one = makeConstant(makeConstValue(CHAR_TYPE, 1), pos);
    PcodellNode *saveAddress = addressForTwoUses(x, nullptr, pos);
    SymtblEntry *old = frameTemporary(x->type, [&](const SymtblEntry *sym) { return mentions(x, sym); });
    auto oldObject = [&]() {
        PcodellNode *object = translateVariable(old, pos);
        object->type = copyType(old->data.var.type);
        object->type->qualifiers = 0;
        return object;
    };
    PcodellNode *keep = translateAssign(oldObject(), translateRvalue(copyPcodellTree(x), pos), 0, pos);
    PcodellNode *update = translateAssign(x, operation(op, translateRvalue(oldObject(), pos), one, pos), 0, pos);
    PcodellNode *steps = makeRightPair(keep, makeRightPair(update, oldObject(), pos), pos);
    return saveAddress != nullptr ? makeRightPair(saveAddress, steps, pos) : steps;
}

PcodellNode *stepOfProgramMemoryBitfield(PcodellNode *x, bool increment, bool post, SourcePos pos)
{
    if (!isPcodellIndirection(x) || !isProgramMemoryBitfield(x) || !sInFunction)
        return nullptr;
    if (post)
        return postStepKeepingOld(x, increment, pos);
    const CompoundOp op = increment ? CompoundOp::Add : CompoundOp::Sub;
    return compoundAtCommonType(x, makeConstant(makeConstValue(CHAR_TYPE, 1), pos), op, pos);
}
