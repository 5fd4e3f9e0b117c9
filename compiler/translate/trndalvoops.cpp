// Dalvo builders of operations: the choice of operation code by operand size,
// signedness and float-ness, and the folding of two constant operands.
#include <cstring>

#include "cerror.h"
#include "const.h"
#include "pcodell.h"
#include "pcodellvtbl.h"
#include "tqassert.h"
#include "trndalvo.h"
#include "trndalvobuilders.h"
#include "trndalvoutil.h"
#include "type.h"

// The forms of one arithmetic operation lie eight codes apart per size, and
// the other families four codes apart (static checks of the code layout).
static_assert(I_ADD16 == I_ADD8 + 8 && I_ADD32 == I_ADD8 + 24 && I_MOD32U == I_ADD8 + 31, "");
static_assert(I_ADD16A == I_ADD8A + 8 && I_MOD32AU == I_ADD8A + 31, "");
static_assert(I_LT8U == I_LT8S + 4 && I_LTF == I_LT8S + 8, "");
static_assert(I_GT8U == I_GT8S + 4 && I_GTF == I_GT8S + 8, "");
static_assert(I_PSTINC8RAM == I_PREINC8RAM + 5 && I_PREINC8ROM == I_PREINC8RAM + 20, "");

namespace {

enum : int { kAdd = 0, kSub = 1, kMulS = 2, kMulU = 3, kDivS = 4, kDivU = 5, kModS = 6, kModU = 7 };

bool bothConstant(const PcodellNode *left, const PcodellNode *right)
{
    return isPcodellConstant(left) && isPcodellConstant(right);
}

bool is24BitCode(uint8_t code) { return code == SHORTLONG_TYPE || code == USHORTLONG_TYPE; }

// The constant's word; a 24-bit code's word is read as the 24 bits the
// generated code holds (sign-extended when signed), whatever a conversion or
// product left above bit 23.
uint32_t rawWord(const PcodellNode *node)
{
    const ConstValue &value = node->data.expr.cnst.value;
    const uint32_t word = static_cast<uint32_t>(value.value.int32);
    return is24BitCode(value.type) ? constCut24(word, value.type == SHORTLONG_TYPE) : word;
}

float rawFloat(const PcodellNode *node)
{
    float value;
    std::memcpy(&value, node->data.expr.cnst.value.value.bytes, sizeof value);
    return value;
}

// The left constant's value with the result stored at the size: one byte,
// two bytes (the others kept), or the whole word. A 24-bit result keeps only
// the 24 bits the generated code holds (sign-extended when signed), so that
// a carry past bit 23 never reaches a later comparison or division.
ConstValue storeAtSize(const PcodellNode *left, uint32_t size, uint32_t result)
{
    ConstValue value = left->data.expr.cnst.value;
    if (size == 1)
        value.value.bytes[0] = static_cast<uint8_t>(result);
    else if (size == 2)
        value.value.int16 = static_cast<int16_t>(static_cast<uint16_t>(result));
    else if (size == 3 && is24BitCode(value.type))
        value.value.int32 = static_cast<int32_t>(constCut24(result, value.type == SHORTLONG_TYPE));
    else
        value.value.int32 = static_cast<int32_t>(result);
    return value;
}

// A value read as a signed number of the size (32 bits for sizes 3 and 4).
int32_t signedAtSize(uint32_t word, uint32_t size)
{
    if (size == 1)
        return static_cast<int8_t>(word);
    if (size == 2)
        return static_cast<int16_t>(word);
    return static_cast<int32_t>(word);
}

// A value read as an unsigned number of the size: 8, 16, 24 or 32 bits.
uint32_t unsignedAtSize(uint32_t word, uint32_t size)
{
    if (size == 1)
        return word & 0xFFu;
    if (size == 2)
        return word & 0xFFFFu;
    if (size == 3)
        return word & 0xFFFFFFu;
    return word;
}

// A folded result replaces both operands.
PcodellNode *folded(PcodellNode *left, PcodellNode *right, ConstValue value, SourcePos pos)
{
    freePcodellTree(left);
    freePcodellTree(right);
    return dalvoConstant(value, pos);
}

PcodellNode *foldedFloat(PcodellNode *left, PcodellNode *right, float result, SourcePos pos)
{
    ConstValue value = left->data.expr.cnst.value;
    std::memcpy(value.value.bytes, &result, sizeof result);
    return folded(left, right, value, pos);
}

// The comparison of two constants as the left type reads them: -1, 0, 1, or
// 2 when the two floats are unordered.
int compareConstants(const PcodellNode *left, const PcodellNode *right)
{
    if (dalvoIsFloat(left->type)) {
        float a = rawFloat(left);
        float b = rawFloat(right);
        if (a < b)
            return -1;
        if (a > b)
            return 1;
        return a == b ? 0 : 2;
    }
    if (is24BitCode(left->data.expr.cnst.value.type) && is24BitCode(right->data.expr.cnst.value.type)) {
        // Both read at the 24 bits the code compares.
        if (dalvoIsSigned(left->type)) {
            int32_t a = static_cast<int32_t>(rawWord(left));
            int32_t b = static_cast<int32_t>(rawWord(right));
            return a < b ? -1 : (a > b ? 1 : 0);
        }
        uint32_t a = rawWord(left);
        uint32_t b = rawWord(right);
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    if (dalvoIsSigned(left->type)) {
        int32_t a = const_int_value(left->data.expr.cnst.value);
        int32_t b = const_int_value(right->data.expr.cnst.value);
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    uint32_t a = const_uint_value(left->data.expr.cnst.value);
    uint32_t b = const_uint_value(right->data.expr.cnst.value);
    return a < b ? -1 : (a > b ? 1 : 0);
}

PcodellNode *truthConstant(PcodellNode *left, PcodellNode *right, bool truth, SourcePos pos)
{
    return folded(left, right, makeConstValue(UCHAR_TYPE, truth ? 1u : 0u), pos);
}

// The arithmetic forms (add .. mod): float form, or by the left size class.
PcodellNode *arithmeticNode(int kind, int floatCode, PcodellNode *left, PcodellNode *right,
                            SourcePos pos)
{
    if (floatCode != 0 && !dalvoIsIntegral(left->type) && dalvoIsArithmetic(left->type))
        return newPcodellNode(floatCode, left, right, pos);
    int index = dalvoRequireSizeIndex(dalvoSizeClass(left));
    return newPcodellNode(I_ADD8 + 8 * index + kind, left, right, pos);
}

int signedKind(const Type *type, int signedKindCode)
{
    return dalvoIsSigned(type) ? signedKindCode : signedKindCode + 1;
}

PcodellNode *bySize(int firstCode, PcodellNode *left, PcodellNode *right, SourcePos pos)
{
    int index = dalvoRequireSizeIndex(dalvoSizeClass(left));
    return newPcodellNode(firstCode + index, left, right, pos);
}

} // namespace

// ---------------------------------------------------------------------------
// Arithmetic.

PcodellNode *dalvoAdd(PcodellNode *left, PcodellNode *right, SourcePos pos)
{
    if (bothConstant(left, right)) {
        if (dalvoIsFloat(left->type))
            return foldedFloat(left, right, rawFloat(left) + rawFloat(right), pos);
        uint32_t size = dalvoSizeClass(left);
        return folded(left, right, storeAtSize(left, size, rawWord(left) + rawWord(right)), pos);
    }
    if (dalvoIsArithmetic(left->type) && dalvoIsArithmetic(right->type))
        return arithmeticNode(kAdd, I_ADDF, left, right, pos);
    uint32_t size = dalvoSizeClass(left);
    TQ_ASSERT(size >= 1 && size <= 3);
    return newPcodellNode(I_ADD8 + 8 * (static_cast<int>(size) - 1) + kAdd, left, right, pos);
}

PcodellNode *dalvoSub(PcodellNode *left, PcodellNode *right, SourcePos pos)
{
    if (bothConstant(left, right)) {
        if (dalvoIsFloat(left->type))
            return foldedFloat(left, right, rawFloat(left) - rawFloat(right), pos);
        uint32_t size = dalvoSizeClass(left);
        return folded(left, right, storeAtSize(left, size, rawWord(left) - rawWord(right)), pos);
    }
    if (dalvoIsArithmetic(left->type) && dalvoIsArithmetic(right->type))
        return arithmeticNode(kSub, I_SUBF, left, right, pos);
    uint32_t size = dalvoSizeClass(left);
    TQ_ASSERT(size >= 1 && size <= 3);
    return newPcodellNode(I_ADD8 + 8 * (static_cast<int>(size) - 1) + kSub, left, right, pos);
}

PcodellNode *dalvoMul(PcodellNode *left, PcodellNode *right, SourcePos pos)
{
    if (bothConstant(left, right)) {
        ConstValue a = left->data.expr.cnst.value;
        ConstValue b = right->data.expr.cnst.value;
        const_multiplicative_expr(a, b, '*');
        // The product keeps its whole word; a 24-bit one is held at 24 bits.
        if (is24BitCode(a.type))
            a.value.int32 = static_cast<int32_t>(
                constCut24(static_cast<uint32_t>(a.value.int32), a.type == SHORTLONG_TYPE));
        return folded(left, right, a, pos);
    }
    return arithmeticNode(signedKind(left->type, kMulS), I_MULF, left, right, pos);
}

PcodellNode *dalvoDiv(PcodellNode *left, PcodellNode *right, SourcePos pos)
{
    if (bothConstant(left, right)) {
        if (dalvoIsFloat(left->type))
            return foldedFloat(left, right, rawFloat(left) / rawFloat(right), pos);
        if (const_uint_value(right->data.expr.cnst.value) == 0) {
            // No division: the left operand stands, the divisor is dropped.
            freePcodellTree(right);
            return left;
        }
        uint32_t size = dalvoSizeClass(left);
        uint32_t a = rawWord(left);
        uint32_t b = rawWord(right);
        uint32_t result;
        if (!dalvoIsSigned(left->type) && !dalvoIsSigned(right->type)) {
            result = unsignedAtSize(a, size) / unsignedAtSize(b, size);
        } else {
            // A divisor of -1 negates; a short long -1 may also be held as its
            // 24-bit pattern. Negating keeps the lowest value from overflowing.
            bool minusOne = signedAtSize(b, size) == -1 || (size == 3 && b == 0x00FFFFFFu);
            if (minusOne) {
                result = 0u - static_cast<uint32_t>(signedAtSize(a, size));
            } else {
                int32_t sb = signedAtSize(b, size);
                if (sb == 0) {
                    // Only the bits beyond the size were set: no division either.
                    freePcodellTree(right);
                    return left;
                }
                result = static_cast<uint32_t>(signedAtSize(a, size) / sb);
            }
        }
        return folded(left, right, storeAtSize(left, size, result), pos);
    }
    return arithmeticNode(signedKind(left->type, kDivS), I_DIVF, left, right, pos);
}

PcodellNode *dalvoMod(PcodellNode *left, PcodellNode *right, SourcePos pos)
{
    // x % 0 keeps x, and says so as a division by zero does.
    if (isPcodellConstant(right) && !dalvoIsFloat(right->type) &&
        const_uint_value(right->data.expr.cnst.value) == 0) {
        cerror(2071);
        if (isPcodellConstant(left)) {
            freePcodellTree(right);
            return left;
        }
    } else if (bothConstant(left, right)) {
        // The remainder of the truncating division: (a / b) * b + a % b == a.
        uint32_t size = dalvoSizeClass(left);
        uint32_t a = rawWord(left);
        uint32_t b = rawWord(right);
        uint32_t result;
        if (!dalvoIsSigned(left->type) && !dalvoIsSigned(right->type)) {
            uint32_t ub = unsignedAtSize(b, size);
            if (ub == 0) {
                freePcodellTree(right);
                return left;
            }
            result = unsignedAtSize(a, size) % ub;
        } else {
            int32_t sa = signedAtSize(a, size);
            int32_t sb = signedAtSize(b, size);
            if (sb == 0) {
                freePcodellTree(right);
                return left;
            }
            // A divisor of -1 (a short long's also as its 24-bit pattern, which
            // the division negates by) leaves no remainder.
            const bool minusOne = sb == -1 || (size == 3 && b == 0x00FFFFFFu);
            result = minusOne ? 0u : static_cast<uint32_t>(sa % sb);
        }
        return folded(left, right, storeAtSize(left, size, result), pos);
    }
    return arithmeticNode(signedKind(left->type, kModS), 0, left, right, pos);
}

// ---------------------------------------------------------------------------
// Shifts and bitwise operations.

namespace {

unsigned shiftCount(const PcodellNode *left, const PcodellNode *right)
{
    TQ_ASSERT(!dalvoIsFloat(left->type));
    TQ_ASSERT(dalvoSizeClass(right) == 1);
    return right->data.expr.cnst.value.value.bytes[0] & 31u;
}

} // namespace

PcodellNode *dalvoShiftLeft(PcodellNode *left, PcodellNode *right, SourcePos pos)
{
    if (bothConstant(left, right)) {
        unsigned count = shiftCount(left, right);
        uint32_t size = dalvoSizeClass(left);
        uint32_t result = unsignedAtSize(rawWord(left), size) << count;
        return folded(left, right, storeAtSize(left, size, result), pos);
    }
    return bySize(I_SHL8, left, right, pos);
}

PcodellNode *dalvoShiftRight(PcodellNode *left, PcodellNode *right, SourcePos pos)
{
    if (bothConstant(left, right)) {
        unsigned count = shiftCount(left, right);
        uint32_t size = dalvoSizeClass(left);
        // Zeros fill from the left whatever the signedness, as the generated
        // shifts do.
        uint32_t result = unsignedAtSize(rawWord(left), size) >> count;
        return folded(left, right, storeAtSize(left, size, result), pos);
    }
    return bySize(I_SHR8, left, right, pos);
}

PcodellNode *dalvoBitAnd(PcodellNode *left, PcodellNode *right, SourcePos pos)
{
    if (bothConstant(left, right)) {
        uint32_t size = dalvoSizeClass(left);
        return folded(left, right, storeAtSize(left, size, rawWord(left) & rawWord(right)), pos);
    }
    return bySize(I_BAND8, left, right, pos);
}

PcodellNode *dalvoBitOr(PcodellNode *left, PcodellNode *right, SourcePos pos)
{
    if (bothConstant(left, right)) {
        uint32_t size = dalvoSizeClass(left);
        return folded(left, right, storeAtSize(left, size, rawWord(left) | rawWord(right)), pos);
    }
    return bySize(I_BOR8, left, right, pos);
}

PcodellNode *dalvoBitXor(PcodellNode *left, PcodellNode *right, SourcePos pos)
{
    if (bothConstant(left, right)) {
        uint32_t size = dalvoSizeClass(left);
        return folded(left, right, storeAtSize(left, size, rawWord(left) ^ rawWord(right)), pos);
    }
    return bySize(I_BXOR8, left, right, pos);
}

// ---------------------------------------------------------------------------
// Comparisons and truth values.

PcodellNode *dalvoLess(PcodellNode *left, PcodellNode *right, SourcePos pos)
{
    bool arithmetic = dalvoIsArithmetic(left->type) && dalvoIsArithmetic(right->type);
    if (arithmetic && bothConstant(left, right)) {
        // Unordered floats (a NaN) are not less.
        return truthConstant(left, right, compareConstants(left, right) == -1, pos);
    }
    if (arithmetic && !dalvoIsIntegral(left->type))
        return newPcodellNode(I_LTF, left, right, pos);
    int index = dalvoRequireSizeIndex(dalvoSizeClass(left));
    return newPcodellNode((dalvoIsSigned(left->type) ? I_LT8S : I_LT8U) + index, left, right, pos);
}

PcodellNode *dalvoGreater(PcodellNode *left, PcodellNode *right, SourcePos pos)
{
    bool arithmetic = dalvoIsArithmetic(left->type) && dalvoIsArithmetic(right->type);
    if (arithmetic && bothConstant(left, right))
        return truthConstant(left, right, compareConstants(left, right) == 1, pos);
    if (arithmetic && !dalvoIsIntegral(left->type))
        return newPcodellNode(I_GTF, left, right, pos);
    int index = dalvoRequireSizeIndex(dalvoSizeClass(left));
    return newPcodellNode((dalvoIsSigned(left->type) ? I_GT8S : I_GT8U) + index, left, right, pos);
}

// <= and >= of two floats: their own operations, since with a NaN operand
// neither holds (nor does the other comparison whose negation they would be).
// Integers and pointers never come here: the translation builds them as the
// negation of > and <.
PcodellNode *dalvoLessEqual(PcodellNode *left, PcodellNode *right, SourcePos pos)
{
    TQ_ASSERT(dalvoIsFloat(left->type) && dalvoIsFloat(right->type));
    if (bothConstant(left, right)) {
        const int order = compareConstants(left, right);
        return truthConstant(left, right, order == -1 || order == 0, pos);
    }
    return newPcodellNode(I_LTEF, left, right, pos);
}

PcodellNode *dalvoGreaterEqual(PcodellNode *left, PcodellNode *right, SourcePos pos)
{
    TQ_ASSERT(dalvoIsFloat(left->type) && dalvoIsFloat(right->type));
    if (bothConstant(left, right)) {
        const int order = compareConstants(left, right);
        return truthConstant(left, right, order == 1 || order == 0, pos);
    }
    return newPcodellNode(I_GTEF, left, right, pos);
}

PcodellNode *dalvoEqual(PcodellNode *left, PcodellNode *right, SourcePos pos)
{
    if (bothConstant(left, right)) {
        // Unordered floats (a NaN) are not equal; -0.0 equals 0.0.
        return truthConstant(left, right, compareConstants(left, right) == 0, pos);
    }
    // Floats compare as numbers, not as their 32-bit patterns: -0.0 equals
    // 0.0 and a NaN equals nothing.
    if (dalvoIsArithmetic(left->type) && dalvoIsArithmetic(right->type) && !dalvoIsIntegral(left->type))
        return newPcodellNode(I_EQF, left, right, pos);
    return bySize(I_EQ8, left, right, pos);
}

PcodellNode *dalvoLogicalNot(PcodellNode *operand, SourcePos pos)
{
    return newPcodellNode(I_LNOT, operand, nullptr, pos);
}

PcodellNode *dalvoComplement(PcodellNode *operand, SourcePos pos)
{
    uint32_t size = dalvoSizeClass(operand);
    if (isPcodellConstant(operand)) {
        operand->data.expr.cnst.value = storeAtSize(operand, size, ~rawWord(operand));
        return operand;
    }
    return newPcodellNode(I_COM8 + dalvoRequireSizeIndex(size), operand, nullptr, pos);
}

PcodellNode *dalvoTest(PcodellNode *operand, SourcePos pos)
{
    const Type *type = operand->type;
    if (!dalvoIsIntegral(type) && !isTypePointer(type))
        return newPcodellNode(I_TSTF, operand, nullptr, pos);
    return newPcodellNode(I_TST8 + dalvoRequireSizeIndex(dalvoSizeClass(operand)), operand, nullptr,
                          pos);
}

// ---------------------------------------------------------------------------
// Increments and decrements.

namespace {

PcodellNode *stepNode(int firstCode, PcodellNode *lvalue, uint32_t step, SourcePos pos)
{
    const Type *type = lvalue->type;
    TQ_ASSERT(type != NULL);
    int form = 4;  // the float form
    if (dalvoIsIntegral(type) || isTypePointer(type))
        form = dalvoRequireSizeIndex(dalvoSizeofType(type));
    int memory = type->location == RAM_LOC ? 0 : 20;
    PcodellNode *node = newPcodellNode(firstCode + memory + form, lvalue, nullptr, pos);
    node->data.expr.step = step;
    return node;
}

} // namespace

PcodellNode *dalvoPreIncrement(PcodellNode *lvalue, uint32_t step, SourcePos pos)
{
    return stepNode(I_PREINC8RAM, lvalue, step, pos);
}

PcodellNode *dalvoPostIncrement(PcodellNode *lvalue, uint32_t step, SourcePos pos)
{
    return stepNode(I_PSTINC8RAM, lvalue, step, pos);
}

PcodellNode *dalvoPreDecrement(PcodellNode *lvalue, uint32_t step, SourcePos pos)
{
    return stepNode(I_PREDEC8RAM, lvalue, step, pos);
}

PcodellNode *dalvoPostDecrement(PcodellNode *lvalue, uint32_t step, SourcePos pos)
{
    return stepNode(I_PSTDEC8RAM, lvalue, step, pos);
}

// ---------------------------------------------------------------------------
// Compound assignments, chosen by the lvalue's type.

namespace {

PcodellNode *assignArithmetic(int kind, int floatCode, PcodellNode *lvalue, PcodellNode *value,
                              SourcePos pos)
{
    const Type *type = lvalue->type;
    TQ_ASSERT(type != NULL);
    if (floatCode != 0 && dalvoIsFloat(type))
        return newPcodellNode(floatCode, lvalue, value, pos);
    int index = dalvoRequireSizeIndex(dalvoSizeofType(type));
    return newPcodellNode(I_ADD8A + 8 * index + kind, lvalue, value, pos);
}

PcodellNode *assignBySize(int firstCode, PcodellNode *lvalue, PcodellNode *value, SourcePos pos)
{
    TQ_ASSERT(lvalue->type != NULL);
    int index = dalvoRequireSizeIndex(dalvoSizeofType(lvalue->type));
    return newPcodellNode(firstCode + index, lvalue, value, pos);
}

} // namespace

PcodellNode *dalvoAddAssign(PcodellNode *lvalue, PcodellNode *value, SourcePos pos)
{
    return assignArithmetic(kAdd, I_ADDFA, lvalue, value, pos);
}

PcodellNode *dalvoSubAssign(PcodellNode *lvalue, PcodellNode *value, SourcePos pos)
{
    return assignArithmetic(kSub, I_SUBFA, lvalue, value, pos);
}

PcodellNode *dalvoMulAssign(PcodellNode *lvalue, PcodellNode *value, SourcePos pos)
{
    return assignArithmetic(signedKind(lvalue->type, kMulS), I_MULFA, lvalue, value, pos);
}

PcodellNode *dalvoDivAssign(PcodellNode *lvalue, PcodellNode *value, SourcePos pos)
{
    return assignArithmetic(signedKind(lvalue->type, kDivS), I_DIVFA, lvalue, value, pos);
}

PcodellNode *dalvoModAssign(PcodellNode *lvalue, PcodellNode *value, SourcePos pos)
{
    return assignArithmetic(signedKind(lvalue->type, kModS), 0, lvalue, value, pos);
}

PcodellNode *dalvoShiftLeftAssign(PcodellNode *lvalue, PcodellNode *value, SourcePos pos)
{
    return assignBySize(I_SHL8A, lvalue, value, pos);
}

PcodellNode *dalvoShiftRightAssign(PcodellNode *lvalue, PcodellNode *value, SourcePos pos)
{
    return assignBySize(I_SHR8A, lvalue, value, pos);
}

PcodellNode *dalvoBitAndAssign(PcodellNode *lvalue, PcodellNode *value, SourcePos pos)
{
    return assignBySize(I_BAND8A, lvalue, value, pos);
}

PcodellNode *dalvoBitOrAssign(PcodellNode *lvalue, PcodellNode *value, SourcePos pos)
{
    return assignBySize(I_BOR8A, lvalue, value, pos);
}

PcodellNode *dalvoBitXorAssign(PcodellNode *lvalue, PcodellNode *value, SourcePos pos)
{
    return assignBySize(I_BXOR8A, lvalue, value, pos);
}
