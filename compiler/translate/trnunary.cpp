// Unary operators: '&', '*', '!', truth values, '~', unary '+' and '-', and
// the increments and decrements.
#include <cstdint>
#include <cstring>

#include "cerror.h"
#include "const.h"
#include "pcodell.h"
#include "pcodellvtbl.h"
#include "symtbl.h"
#include "trncompound.h"
#include "trnentry.h"
#include "trnexpr.h"
#include "trnexprtypes.h"
#include "trnlayer.h"
#include "type.h"

namespace {

// A bit-field shows in one of two places: the flag on the node's own basic type, or a bit-field
// node as its left kid. Either one is enough, so a node without a type is still judged by its kid.
bool isBitfieldOperand(const PcodellNode *x)
{
    if (x->type != nullptr && x->type->type == BASIC_TYPE && x->type->data.basic.isBitfield)
        return true;
    return x->left != nullptr && isPcodellBitfield(x->left);
}

// The variable declared 'register' that x reads, or null.
const SymtblEntry *registerVariable(const PcodellNode *x)
{
    // Only an identifier directly under x counts, so an object reached through a computed address
    // gives null.
    const PcodellNode *address = x->left;
    if (address == nullptr || !isPcodellIdentifier(address))
        return nullptr;
    const SymtblEntry *sym = address->data.expr.sym;
    return sym != nullptr && (sym->defFlags & SYM_REGISTER) != 0 ? sym : nullptr;
}

// A non-constant result of the truth type.
PcodellNode *ofTruthType(PcodellNode *node)
{
    node->type = newTruthType();
    return node;
}

enum StepKind { PRE_INCREMENT, PRE_DECREMENT, POST_INCREMENT, POST_DECREMENT };

// The shared body of the four step operators. A refused operand is reported and handed back as it
// came, null included, so callers must expect a result that is not a step node.
PcodellNode *translateStep(PcodellNode *x, StepKind kind, SourcePos pos)
{
    const bool increment = kind == PRE_INCREMENT || kind == POST_INCREMENT;
    if (x == nullptr || !isTypeScalar(x->type)) {
        cerror(increment ? 1147 : 1148);
        return x;
    }
    if (isConstObject(x->type)) {
        cerror(1102);
        return x;
    }
    // Arithmetic operands step by 1 and pointers by the size of what they point to: a pointer to a
    // 2-byte int steps by 2. The pointed-to type has to pass checkSteppablePointer before its size
    // is taken.
    uint32_t step = 1;
    if (isPointerType(x->type)) {
        if (!checkSteppablePointer(x->type))
            return x;
        step = sizeofType(x->type->next);
    }
    const bool post = kind == POST_INCREMENT || kind == POST_DECREMENT;
    // A non-null result is the finished tree and is returned as it stands; null means the ordinary
    // step forms below apply.
    if (PcodellNode *lowered = stepOfProgramMemoryBitfield(x, increment, post, pos))
        return lowered;
    // No promotion takes place here, so the result keeps the operand's own type: ++ on a char
    // yields a char.
    Type *type = copyType(x->type);
    PcodellNode *node;
    switch (kind) {
    case PRE_INCREMENT:
        node = trnPreIncrement(x, step, pos);
        break;
    case PRE_DECREMENT:
        node = trnPreDecrement(x, step, pos);
        break;
    case POST_INCREMENT:
        node = trnPostIncrement(x, step, pos);
        break;
    default:
        node = trnPostDecrement(x, step, pos);
        break;
    }
    node->type = type;
    return node;
}

// C's negation of an integer constant: at its own type, wrapping as the
// generated code does (-32768 stays an int, -(1U) is the unsigned int 65535).
PcodellNode *negatedAtItsType(PcodellNode *x, SourcePos pos)
{
    // The value is copied out first because the tree holding it is freed below.
    const ConstValue value = x->data.expr.cnst.value;
    // Unsigned arithmetic wraps instead of overflowing, and the conversion then cuts the result to
    // the original type: for 1U, 0 - 1 is 0xFFFFFFFF, which a 16-bit unsigned int holds as 65535.
    ConstValue negated = makeConstValue(ULONG_TYPE, 0u - const_uint_value(value));
    const_convert(negated, value.type);
    freePcodellTree(x);
    return makeConstant(negated, pos);
}

} // namespace

PcodellNode *translateAddressOf(PcodellNode *x, SourcePos pos)
{
    if (x == nullptr || x->type == nullptr)
        return x;
    if (isBitfieldOperand(x)) {
        cerror(1200);
        return x;
    }
    // The variable lives in memory like any other here, so its address is
    // built all the same: what uses it draws no further error.
    if (const SymtblEntry *variable = registerVariable(x))
        cerror(1222, variable->name);
    Type *target = copyType(x->type);
    const bool placed = (target->location == RAM_LOC || target->location == ROM_LOC) &&
                        (target->range == NEAR_RANGE || target->range == FAR_RANGE);
    if (!placed) {
        // Only a value left by an earlier error has no place in memory.
        return x;
    }
    PcodellNode *address = trnAddressOf(x, target->location, target->range, pos);
    address->type = newPointerType(target);
    return withoutMarks(address);
}

// The pointed-to type supplies everything the access needs: its size, its memory and its range.
// Void is refused before its size is asked for.
PcodellNode *translateIndirection(PcodellNode *p, SourcePos pos)
{
    if (p == nullptr || !isPointerType(p->type)) {
        cerror(1130);
        return p;
    }
    const Type *target = p->type->next;
    if (isVoidType(target)) {
        cerror(1201);
        return p;
    }
    Type *type = copyType(target);
    PcodellNode *object = trnIndirect(p, static_cast<int32_t>(sizeofType(type)), type->location,
                                      type->range, pos);
    object->type = type;
    return object;
}

// A constant folds to 1 or 0. Any other operand is first made a truth value, so !(a = b) also
// draws that function's report 2057.
PcodellNode *translateLogicalNot(PcodellNode *x, SourcePos pos)
{
    if (x == nullptr || !isTypeScalar(x->type)) {
        cerror(1122);
        return x;
    }
    if (isPcodellConstant(x)) {
        const bool zero = isZeroValuedConstant(x);
        freePcodellTree(x);
        return truthConstant(zero ? 1 : 0, pos);
    }
    return ofTruthType(trnLogicalNot(translateTruthValue(x, pos), pos));
}

PcodellNode *translateTruthValue(PcodellNode *x, SourcePos pos)
{
    if (x == nullptr || !isTypeScalar(x->type)) {
        cerror(1128);
        return x;
    }
    if (isPcodellConstant(x)) {
        const bool zero = isZeroValuedConstant(x);
        freePcodellTree(x);
        return truthConstant(zero ? 0 : 1, pos);
    }
    // An assignment used as a condition is reported, but its value is still tested.
    if (isPcodellMove(x))
        cerror(2057);
    return ofTruthType(trnTest(x, pos));
}

PcodellNode *translateComplement(PcodellNode *x, SourcePos pos)
{
    if (x == nullptr || !isIntegerType(x->type)) {
        cerror(1140);
        return x;
    }
    x = promoteChar(x, pos);
    // Taken after the promotion, so that a promoted char gives a result of the promoted type.
    Type *type = copyType(x->type);
    PcodellNode *node = trnComplement(x, pos);
    node->type = type;
    return node;
}

// Unary plus builds no node of its own; its whole effect is the promotion.
PcodellNode *translateUnaryPlus(PcodellNode *x, SourcePos pos)
{
    if (x == nullptr || !isArithmeticType(x->type)) {
        cerror(1149);
        return x;
    }
    return promoteChar(x, pos);
}

// Constants are folded here, floating ones apart from integers; any other operand becomes a
// multiplication by -1.
PcodellNode *translateUnaryMinus(PcodellNode *x, SourcePos pos)
{
    if (x == nullptr || !isArithmeticType(x->type)) {
        cerror(1150);
        return x;
    }
    if (isPcodellConstant(x)) {
        ConstValue value = x->data.expr.cnst.value;
        if (value.type == FLOAT_TYPE) {
            freePcodellTree(x);
            float f;
            std::memcpy(&f, value.value.bytes, sizeof f);
            return trnFloatConstant(-f, pos);
        }
        // Taken while x still exists, since both branches below use it up; checkConstantResult
        // then compares this negation with the constant actually built.
        ConstantOperand negation = constantOperand(x);
        negation.value = -negation.value;
        PcodellNode *negated;
        if (!isNoIntegerPromotion()) {
            negated = negatedAtItsType(promoteChar(x, pos), pos);
        } else {
            // The dialect: the negated value in the smallest signed type
            // that holds it.
            freePcodellTree(x);
            // Signed types are read as signed and the rest as unsigned, so an int -5 gives 5 and
            // an unsigned 65535 gives -65535. In 64 bits even the negation of -2147483648 does not
            // overflow.
            int64_t read = value.type == CHAR_TYPE || value.type == INT_TYPE ||
                                   value.type == SHORTLONG_TYPE || value.type == LONG_TYPE
                               ? static_cast<int64_t>(const_int_value(value))
                               : static_cast<int64_t>(const_uint_value(value));
            negated = trnSignedConstant(static_cast<int32_t>(static_cast<uint32_t>(-read)), pos);
        }
        checkConstantResult(negation, negated);
        return negated;
    }
    // Tested before the promotion, so the operand's own type decides: an unsigned char is reported
    // even if it is promoted to int. Constants have already returned and never get here.
    if (isUnsignedIntegerType(x->type))
        cerror(2059);
    x = promoteChar(x, pos);
    return translateMultiply(x, trnSignedConstant(-1, pos), pos);
}

PcodellNode *translatePreIncrement(PcodellNode *x, SourcePos pos)
{
    return translateStep(x, PRE_INCREMENT, pos);
}

PcodellNode *translatePreDecrement(PcodellNode *x, SourcePos pos)
{
    return translateStep(x, PRE_DECREMENT, pos);
}

PcodellNode *translatePostIncrement(PcodellNode *x, SourcePos pos)
{
    return translateStep(x, POST_INCREMENT, pos);
}

PcodellNode *translatePostDecrement(PcodellNode *x, SourcePos pos)
{
    return translateStep(x, POST_DECREMENT, pos);
}
