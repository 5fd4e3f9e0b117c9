// Operations on integer constants whose exact result their type cannot hold
// (warning 2095), and the operands that are not evaluated, where none is
// reported.
//
// With -Oi+ constants have C's types, and C requires a constant's value to
// fit its type only where the type is signed: an unsigned result wraps by
// definition. Without it a constant takes the smallest type that holds its
// value and nothing is promoted, so the type of a result is the dialect's
// choice, not the writer's: there any result that wraps, signed or not, has
// lost the value the writer asked for (100 + 100 is the char -56, 0x80 * 2
// the unsigned char 0, 1 << 8 the char 0), and each is reported.
#include <cstdint>

#include "cerror.h"
#include "const.h"
#include "pcodell.h"
#include "pcodellvtbl.h"
#include "trnexpr.h"
#include "trnexprtypes.h"
#include "trnlayer.h"
#include "type.h"

namespace {

bool sUnevaluated = false;

bool isSignedCode(uint8_t code)
{
    return code == CHAR_TYPE || code == INT_TYPE || code == SHORTLONG_TYPE || code == LONG_TYPE;
}

} // namespace

bool setUnevaluated(bool unevaluated)
{
    const bool previous = sUnevaluated;
    sUnevaluated = unevaluated;
    return previous;
}

bool isUnevaluated()
{
    return sUnevaluated;
}

ConstantOperand constantOperand(const PcodellNode *node)
{
    ConstantOperand operand;
    if (node == nullptr || !isPcodellConstant(node) || !isIntegerType(node->type))
        return operand;
    const ConstValue value = node->data.expr.cnst.value;
    if (value.type > ULONG_TYPE)
        return operand;
    const uint32_t word = static_cast<uint32_t>(value.value.int32);
    operand.known = true;
    if (value.type == SHORTLONG_TYPE)
        operand.value = static_cast<int32_t>(constCut24(word, true));
    else if (value.type == USHORTLONG_TYPE)
        operand.value = constCut24(word, false);
    else if (isSignedCode(value.type))
        operand.value = const_int_value(value);
    else
        operand.value = const_uint_value(value);
    return operand;
}

void checkConstantResult(const ConstantOperand &exact, const PcodellNode *result, bool asBits)
{
    if (!exact.known || sUnevaluated || result == nullptr || !isPcodellConstant(result) ||
        !isIntegerType(result->type))
        return;
    const uint8_t code = result->data.expr.cnst.value.type;
    if (code > ULONG_TYPE)
        return;
    const bool isSigned = isSignedCode(code);
    if (!isSigned && !isNoIntegerPromotion())
        return;
    const int bits = constTypeBits(code);
    const int64_t lowest = isSigned || asBits ? -(int64_t{1} << (bits - 1)) : 0;
    const int64_t highest = isSigned && !asBits ? (int64_t{1} << (bits - 1)) - 1 : (int64_t{1} << bits) - 1;
    if (exact.value < lowest || exact.value > highest)
        cerror(2095);
}

ConstantOperand exactSum(const ConstantOperand &a, const ConstantOperand &b)
{
    ConstantOperand sum;
    sum.known = a.known && b.known;
    sum.value = sum.known ? a.value + b.value : 0;
    return sum;
}

ConstantOperand exactDifference(const ConstantOperand &a, const ConstantOperand &b)
{
    ConstantOperand difference;
    difference.known = a.known && b.known;
    difference.value = difference.known ? a.value - b.value : 0;
    return difference;
}

ConstantOperand exactProduct(const ConstantOperand &a, const ConstantOperand &b)
{
    ConstantOperand product;
    product.known = a.known && b.known;
    // Beyond 64 bits is beyond every type.
    if (product.known && __builtin_mul_overflow(a.value, b.value, &product.value))
        product.value = INT64_MAX;
    return product;
}

ConstantOperand exactQuotient(const ConstantOperand &a, const ConstantOperand &b)
{
    ConstantOperand quotient;
    quotient.known = a.known && b.known && b.value != 0;
    quotient.value = quotient.known ? a.value / b.value : 0;
    return quotient;
}

ConstantOperand exactLeftShift(const ConstantOperand &a, const ConstantOperand &count)
{
    ConstantOperand shifted;
    shifted.known = a.known && count.known && count.value >= 0;
    if (!shifted.known || a.value == 0)
        return shifted;
    if (count.value > 62 || __builtin_mul_overflow(a.value, int64_t{1} << count.value, &shifted.value))
        shifted.value = INT64_MAX;
    return shifted;
}
