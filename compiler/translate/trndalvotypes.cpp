// Dalvo builders of sizes, constants and conversions.
#include <cstdint>
#include <cstring>

#include "cerror.h"
#include "pcodell.h"
#include "pcodellvtbl.h"
#include "symtbl.h"
#include "tqassert.h"
#include "trndalvo.h"
#include "trndalvobuilders.h"
#include "trndalvoutil.h"
#include "type.h"

// ---------------------------------------------------------------------------
// Sizes.

uint32_t dalvoSizeofType(const Type *type)
{
    TQ_ASSERT(type != NULL);
    // Arrays multiply along their element types. A size beyond 32 bits stays
    // at the largest one: it must never wrap round to a small size.
    const uint64_t kLargest = UINT32_MAX;
    // With this cap after each dimension, factor stays within 32 bits before the next
    // multiplication. For int [3][4] it goes 1, 3, 12, and the two-byte element gives 24.
    uint64_t factor = 1;
    while (type->type == ARRAY_TYPE) {
        // An array whose count is zero is sized as one element, so a zero dimension does not wipe
        // out the others.
        factor *= type->data.array.count == 0 ? 1 : type->data.array.count;
        if (factor > kLargest)
            factor = kLargest;
        type = type->next;
        TQ_ASSERT(type != NULL);
    }
    uint32_t size = 0;
    switch (type->type) {
    case BASIC_TYPE:
        switch (type->data.basic.base) {
        case BT_CHAR:
            size = 1;
            break;
        case BT_INT:
            // Without BF_LONG the size is two bytes whether or not BF_SHORT is set. BF_SHORT
            // together with BF_LONG marks the three-byte integer. dalvoTypeFromConstCode sets the
            // same flag pairs, so the two functions must change together.
            if (!(type->data.basic.flags & BF_LONG))
                size = 2;
            else
                size = (type->data.basic.flags & BF_SHORT) ? 3 : 4;
            break;
        case BT_FLOAT:
        case BT_DOUBLE:
            size = 4;
            break;
        case BT_VOID:
        case BT_NONE:
            size = 0;
            break;
        default:
            TQ_ASSERT(0);
        }
        break;
    case POINTER_TYPE: {
        const Type *target = type->next;
        TQ_ASSERT(target != NULL);
        // A pointer's size comes from where its target lives, so the target's location and range
        // must be settled before the size is asked for.
        TQ_ASSERT(target->location != NO_LOC && target->range != NO_RANGE);
        // A target in RAM takes a two-byte pointer whatever its range. Elsewhere the range
        // decides: two bytes for near, three for far.
        size = target->location == RAM_LOC || target->range == NEAR_RANGE ? 2 : 3;
        break;
    }
    case FUNCTION_TYPE:
        // The size of a function type is that of its address, not of its code.
        size = type->range == NEAR_RANGE ? 2 : 3;
        break;
    case SUE_TYPE: {
        // The type's own layout wins. The tag's layout is the fallback, so a type record that
        // holds none still gets a size once its tag has one.
        const TagLayout *layout = type->data.sue.type;
        if (layout == nullptr && type->data.sue.tag != nullptr)
            layout = type->data.sue.tag->data.tag.layout;
        // An incomplete tag has no size; its users report it before asking.
        size = layout != nullptr ? layout->size : 0;
        break;
    }
    default:
        TQ_ASSERT(0);
    }
    // Both operands fit in 32 bits, so the 64-bit product cannot overflow before it is capped.
    const uint64_t total = factor * size;
    return static_cast<uint32_t>(total > kLargest ? kLargest : total);
}

// ---------------------------------------------------------------------------
// Constants.

Type *dalvoTypeFromConstCode(ConstValue value)
{
    // A unit's constants share their type records (shareType).
    Type model{};
    // The model lives only for this call, so callers must use the record that shareType returns.
    Type *type = &model;
    type->type = BASIC_TYPE;
    switch (value.type) {
    case CHAR_TYPE:
        type->data.basic.base = BT_CHAR;
        type->data.basic.flags = BF_SIGNED;
        break;
    // The unsigned codes leave BF_SIGNED clear, and here flags keeps the zero from the model's
    // initialisation.
    case UCHAR_TYPE:
        type->data.basic.base = BT_CHAR;
        break;
    case INT_TYPE:
        type->data.basic.base = BT_INT;
        type->data.basic.flags = BF_SIGNED | BF_SHORT;
        break;
    case UINT_TYPE:
        type->data.basic.base = BT_INT;
        type->data.basic.flags = BF_SHORT;
        break;
    case SHORTLONG_TYPE:
        type->data.basic.base = BT_INT;
        type->data.basic.flags = BF_SIGNED | BF_SHORT | BF_LONG;
        break;
    case USHORTLONG_TYPE:
        type->data.basic.base = BT_INT;
        type->data.basic.flags = BF_SHORT | BF_LONG;
        break;
    case LONG_TYPE:
        type->data.basic.base = BT_INT;
        type->data.basic.flags = BF_SIGNED | BF_LONG;
        break;
    case ULONG_TYPE:
        type->data.basic.base = BT_INT;
        type->data.basic.flags = BF_LONG;
        break;
    case FLOAT_TYPE:
        type->data.basic.base = BT_FLOAT;
        break;
    default:
        TQ_ASSERT(0);
    }
    return shareType(type);
}

// The operation depends on the width alone; signedness stays in the value's own code. The node's
// type is not set here: typedConstant and dalvoFloatConstant add it afterwards, and dalvoConvert
// refuses a node without one.
PcodellNode *dalvoConstant(ConstValue value, SourcePos pos)
{
    int opcode;
    switch (value.type) {
    case CHAR_TYPE:
    case UCHAR_TYPE:
        opcode = I_CNST8;
        break;
    case INT_TYPE:
    case UINT_TYPE:
        opcode = I_CNST16;
        break;
    case SHORTLONG_TYPE:
    case USHORTLONG_TYPE:
        opcode = I_CNST24;
        break;
    case LONG_TYPE:
    case ULONG_TYPE:
        opcode = I_CNST32;
        break;
    case FLOAT_TYPE:
        opcode = I_CNSTF;
        break;
    default:
        TQ_ASSERT(0);
        opcode = I_NOP;
    }
    PcodellNode *node = newPcodellNode(opcode, nullptr, nullptr, pos);
    node->data.expr.cnst.value = value;
    return node;
}

namespace {

PcodellNode *typedConstant(uint8_t code, uint32_t word, SourcePos pos)
{
    // The byte count below compares codes by number, so it relies on the char codes coming first,
    // then the int codes, then the wider ones.
    ConstValue value = makeConstValue(code, 0);
    // Little-endian: one byte for char, two for int, four for the others.
    int bytes = code <= UCHAR_TYPE ? 1 : (code <= UINT_TYPE ? 2 : 4);
    // A three-byte code also gets its fourth byte, which carries the sign: -40000 is stored as C0
    // 63 FF FF.
    for (int i = 0; i < bytes; ++i)
        value.value.bytes[i] = static_cast<uint8_t>(word >> (8 * i));
    PcodellNode *node = dalvoConstant(value, pos);
    node->type = dalvoTypeFromConstCode(value);
    return node;
}

} // namespace

PcodellNode *dalvoUnsignedConstant(uint32_t value, SourcePos pos)
{
    uint8_t code;
    if (value < 255u)
        code = UCHAR_TYPE;
    else if (value < 65535u)
        code = UINT_TYPE;
    else if (value < 16777215u)
        code = USHORTLONG_TYPE;
    else
        code = ULONG_TYPE;
    return typedConstant(code, value, pos);
}

PcodellNode *dalvoSignedConstant(int32_t value, SourcePos pos)
{
    uint8_t code;
    // The limits are those of two's complement and are inclusive: 127 stays a char constant, while
    // 128 becomes an int constant.
    if (value >= -128 && value <= 127)
        code = CHAR_TYPE;
    else if (value >= -32768 && value <= 32767)
        code = INT_TYPE;
    else if (value >= -8388608 && value <= 8388607)
        code = SHORTLONG_TYPE;
    else
        code = LONG_TYPE;
    // The cast keeps the bit pattern, and typedConstant then takes the low bytes. For -200 the
    // word is FFFFFF38, the code is INT_TYPE and the bytes are 38 FF.
    return typedConstant(code, static_cast<uint32_t>(value), pos);
}

PcodellNode *dalvoFloatConstant(float value, SourcePos pos)
{
    ConstValue constant = makeFloatConstValue(value);
    PcodellNode *node = dalvoConstant(constant, pos);
    node->type = dalvoTypeFromConstCode(constant);
    return node;
}

// ---------------------------------------------------------------------------
// Conversions.

namespace {

// The constant code of an integer of the size and signedness.
uint8_t integerCode(uint32_t size, bool isSigned)
{
    // Both tables are indexed by size less one, so their order must follow the widths 1, 2, 3, 4.
    static const uint8_t signedCodes[] = {CHAR_TYPE, INT_TYPE, SHORTLONG_TYPE, LONG_TYPE};
    static const uint8_t unsignedCodes[] = {UCHAR_TYPE, UINT_TYPE, USHORTLONG_TYPE, ULONG_TYPE};
    int index = dalvoRequireSizeIndex(size);
    return isSigned ? signedCodes[index] : unsignedCodes[index];
}

const int16_t kConstantCodes[] = {I_CNST8, I_CNST16, I_CNST24, I_CNST32};

// Converts a constant node in place to the code; the node's operation
// follows the target size.
void convertConstant(PcodellNode *node, uint8_t code, uint32_t targetSize)
{
    // Only the value and the operation change here. The node keeps its old type until retyped
    // runs, and convertConstantTo depends on that to recognise a pointer source.
    const_convert(node->data.expr.cnst.value, code);
    node->opcode = code == FLOAT_TYPE ? static_cast<int16_t>(I_CNSTF)
                                      : kConstantCodes[dalvoRequireSizeIndex(targetSize)];
}

// A constant converted to the integer of the target's size and signedness
// (unsigned for a pointer). The source is read as the generated conversion
// reads it: a pointer, and an integer widened to a pointer, as unsigned.
void convertConstantTo(PcodellNode *node, uint32_t s, const Type *target, uint32_t t)
{
    const bool targetPointer = isTypePointer(target);
    // This first step rereads the value as unsigned at its own width, so that the second step
    // extends it with zeros. An int constant -1 going to a three-byte pointer becomes FFFF and
    // then 00FFFF; without this step the sign would spread to FFFFFF.
    if (targetPointer || isTypePointer(node->type))
        convertConstant(node, integerCode(s, false), s);
    convertConstant(node, integerCode(t, !targetPointer && dalvoIsSigned(target)), t);
}

// Wraps the expression in a conversion node with one operand, for narrowing and float conversions
// as well as widening. The caller still has to set the type through retyped.
PcodellNode *widen(PcodellNode *expression, int index, SourcePos pos)
{
    return newPcodellNode(index, expression, nullptr, pos);
}

// The widening conversion from s to t bytes (s < t), signed or unsigned.
int wideningCode(uint32_t s, uint32_t t, bool isSigned)
{
    int code = 0;
    if (s == 1 && t == 2)
        code = I_C8TO16S;
    else if (s == 1 && t == 3)
        code = I_C8TO24S;
    else if (s == 1 && t == 4)
        code = I_C8TO32S;
    else if (s == 2 && t == 3)
        code = I_C16TO24S;
    else if (s == 2 && t == 4)
        code = I_C16TO32S;
    else if (s == 3 && t == 4)
        code = I_C24TO32S;
    else
        TQ_ASSERT(0);
    // Each unsigned operation code must directly follow its signed form, or this addition picks an
    // unrelated operation.
    return isSigned ? code : code + 1;
}

// The narrowing conversion from s to t bytes (s > t).
int narrowingCode(uint32_t s, uint32_t t)
{
    // Narrowing just drops the high bytes, so it needs no separate signed and unsigned forms.
    if (s == 2 && t == 1)
        return I_C16TO8;
    if (s == 3 && t == 1)
        return I_C24TO8;
    if (s == 4 && t == 1)
        return I_C32TO8;
    if (s == 3 && t == 2)
        return I_C24TO16;
    if (s == 4 && t == 2)
        return I_C32TO16;
    if (s == 4 && t == 3)
        return I_C32TO24;
    TQ_ASSERT(0);
    return I_NOP;
}

PcodellNode *retyped(PcodellNode *node, const Type *target)
{
    // The type is replaced on the node itself. When no conversion node was added, this is the
    // caller's own expression, so a node used elsewhere would change there too.
    node->type = shareType(target);
    return node;
}

} // namespace

// Callers must go on with the returned node: it may be a new conversion node around the
// expression, or the expression itself changed in place. Constants are folded into the node and
// get no conversion operation.
PcodellNode *dalvoConvert(PcodellNode *expression, const Type *target, SourcePos pos)
{
    TQ_ASSERT(expression != NULL && expression->type != NULL && target != NULL);
    const Type *source = expression->type;
    const bool constant = isPcodellConstant(expression) != 0;
    const bool sourcePointer = isTypePointer(source);
    const bool targetPointer = isTypePointer(target);

    // Float to float: nothing changes.
    if (dalvoIsFloat(source) && dalvoIsFloat(target))
        return expression;

    const uint32_t s = dalvoSizeofType(source);
    const uint32_t t = dalvoSizeofType(target);

    // The source's signedness decides how a value widens, not the target's: a signed char -1
    // becomes FFFF as an unsigned int. Between equal sizes a non-constant only changes its type.
    if (dalvoIsIntegral(source) && dalvoIsIntegral(target)) {
        if (constant)
            convertConstantTo(expression, s, target, t);
        else if (s < t)
            expression = widen(expression, wideningCode(s, t, dalvoIsSigned(source)), pos);
        else if (s > t)
            expression = widen(expression, narrowingCode(s, t), pos);
        return retyped(expression, target);
    }

    if (sourcePointer && targetPointer) {
        // Pointers of one size keep their value and operation, and only the type changes.
        // Otherwise the value is cut to two bytes or extended with zeros to three.
        if (s != t) {
            if (t != 2 && t != 3)
                cerror(100, "invalid pointer size detected");
            if (constant)
                convertConstantTo(expression, s, target, t);
            else
                expression = widen(expression, t == 2 ? I_C24TO16 : I_C16TO24U, pos);
        }
        return retyped(expression, target);
    }

    if (sourcePointer && dalvoIsIntegral(target)) {
        TQ_ASSERT(s == 2 || s == 3);
        if (constant) {
            // Also between one size: the constant takes the integer's signedness.
            convertConstantTo(expression, s, target, t);
        } else if (s != t) {
            int code;
            if (s == 3)
                code = t == 1 ? I_C24TO8 : (t == 2 ? I_C24TO16 : I_C24TO32U);
            else
                code = t == 1 ? I_C16TO8 : (t == 3 ? I_C16TO24U : I_C16TO32U);
            // The last arm of each choice above takes whatever size is left as four bytes, so this
            // check rules out any other size.
            TQ_ASSERT(t >= 1 && t <= 4);
            expression = widen(expression, code, pos);
        }
        return retyped(expression, target);
    }

    if (dalvoIsIntegral(source) && targetPointer) {
        TQ_ASSERT(t == 2 || t == 3);
        // A constant of the pointer's size keeps its old code, possibly a signed one. That does no
        // harm later, since convertConstantTo rereads a pointer-typed constant as unsigned before
        // converting it.
        if (s != t) {
            if (constant) {
                convertConstantTo(expression, s, target, t);
            } else {
                // The widening forms here are all unsigned, even for a signed source: a char -1
                // becomes 00FF in a two-byte pointer.
                int code = I_NOP;
                switch (s) {
                case 1:
                    code = t == 2 ? I_C8TO16U : I_C8TO24U;
                    break;
                case 2:
                    TQ_ASSERT(t == 3);
                    code = I_C16TO24U;
                    break;
                case 3:
                    TQ_ASSERT(t == 2);
                    code = I_C24TO16;
                    break;
                case 4:
                    code = t == 2 ? I_C32TO16 : I_C32TO24;
                    break;
                default:
                    TQ_ASSERT(0);
                }
                expression = widen(expression, code, pos);
            }
        }
        return retyped(expression, target);
    }

    if (dalvoIsFloat(source) && dalvoIsIntegral(target)) {
        if (constant) {
            // Truncated toward zero, then cut to the target's width.
            convertConstantTo(expression, s, target, t);
        } else {
            // The operation is chosen by the target's width alone; its signedness shows only in
            // the type set by retyped.
            static const int16_t codes[] = {I_CFTO8, I_CFTO16, I_CFTO24, I_CFTO32};
            expression = widen(expression, codes[dalvoRequireSizeIndex(t)], pos);
        }
        return retyped(expression, target);
    }

    if (dalvoIsIntegral(source) && dalvoIsFloat(target)) {
        if (constant) {
            // For FLOAT_TYPE the operation is fixed, so convertConstant does not use the size
            // passed here.
            convertConstant(expression, FLOAT_TYPE, t);
        } else {
            static const int16_t codes[] = {I_C8UTOF, I_C16UTOF, I_C24UTOF, I_C32UTOF};
            int code = codes[dalvoRequireSizeIndex(s)];
            // In these codes the signed form follows the unsigned one, the reverse of the order
            // wideningCode relies on.
            expression = widen(expression, dalvoIsSigned(source) ? code + 1 : code, pos);
        }
        return retyped(expression, target);
    }

    // Structures, functions, void, and pointers with floats have no conversion.
    TQ_ASSERT(0);
    return expression;
}
