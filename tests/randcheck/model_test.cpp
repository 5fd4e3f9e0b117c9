// The model's rules in both modes: the typing of constants, the kind two
// operands meet at, and the value of each operation (compound assignments
// included), against values worked out by hand.
#include <gtest/gtest.h>

#include "dialect.h"
#include "model.h"

namespace randcheck {
namespace {

// The modes differ in how they treat bytes: under kDefault 200 + 100 on unsigned bytes stays a
// byte and gives 44, under kPromote both widen to 16 bits first and give 300.
const Mode kDefault{false};
const Mode kPromote{true};

// The sign is kept apart from the magnitude, so `lit(5, "U", true)` stands for -5U. Suffix letters
// may come in either order but must be capitals; other characters are ignored without notice.
Literal lit(std::uint32_t magnitude, const char *suffix = "", bool negated = false,
            Literal::Base base = Literal::Base::Dec)
{
    Literal l;
    l.magnitude = magnitude;
    l.negated = negated;
    l.base = base;
    for (const char *s = suffix; *s != '\0'; ++s) {
        l.suffixU = l.suffixU || *s == 'U';
        l.suffixL = l.suffixL || *s == 'L';
    }
    return l;
}

TEST(RandcheckModel, ConstantsAreTypedByValueInTheDefaultModeAndAsCInTheOther)
{
    struct Row {
        Literal literal;
        IntKind byDefault;
        // 64 bits wide, so that both 0xFFFFFFFF and -2147483648 can be written as plain numbers.
        std::int64_t defaultNumber;
        IntKind byC;
        std::int64_t cNumber;
    };
    // By default a constant takes the smallest kind that holds its value, signed before unsigned:
    // 200 is U8, 256 is S16. The sign counts as part of the value, so -32768 fits S16 and -5L
    // shrinks to S8, though 5L is S32. As C has it, the magnitude is typed first and negated
    // afterwards: 32768 needs S32, so -32768 is S32 too, and -5U wraps to 65536 - 5 = 0xFFFB. Base
    // matters there as well: decimal 40000 goes to S32, hexadecimal 0x8000 to U16.
    const Row rows[] = {
        {lit(5), IntKind::S8, 5, IntKind::S16, 5},
        {lit(200), IntKind::U8, 200, IntKind::S16, 200},
        {lit(255), IntKind::U8, 255, IntKind::S16, 255},
        {lit(256), IntKind::S16, 256, IntKind::S16, 256},
        {lit(5, "U"), IntKind::U8, 5, IntKind::U16, 5},
        {lit(5, "L"), IntKind::S32, 5, IntKind::S32, 5},
        {lit(5, "L", true), IntKind::S8, -5, IntKind::S32, -5},
        {lit(200, "", true), IntKind::S16, -200, IntKind::S16, -200},
        {lit(5, "U", true), IntKind::S8, -5, IntKind::U16, 0xFFFB},
        {lit(0x8000, "", false, Literal::Base::Hex), IntKind::U16, 0x8000, IntKind::U16, 0x8000},
        {lit(40000), IntKind::U16, 40000, IntKind::S32, 40000},
        {lit(32768, "", true), IntKind::S16, -32768, IntKind::S32, -32768},
        {lit(0x10000, "", false, Literal::Base::Hex), IntKind::S24, 0x10000, IntKind::S32, 0x10000},
        {lit(0xFFFFFF, "", false, Literal::Base::Hex), IntKind::U24, 0xFFFFFF, IntKind::S32, 0xFFFFFF},
        {lit(0xFFFFFFFFu, "", false, Literal::Base::Hex), IntKind::U32, 0xFFFFFFFF, IntKind::U32, 0xFFFFFFFF},
        {lit(0x80000000u, "U", true), IntKind::S32, -2147483648LL, IntKind::U32, 0x80000000},
    };
    for (const Row &r : rows) {
        const Value d = literalValue(r.literal, kDefault);
        const Value c = literalValue(r.literal, kPromote);
        // Kind and number are checked apart, as the number alone would hide a wrong type: 200 is
        // the same number as U8 and as S16.
        EXPECT_EQ(d.kind, r.byDefault) << literalText(r.literal);
        EXPECT_EQ(d.number(), r.defaultNumber) << literalText(r.literal);
        EXPECT_EQ(c.kind, r.byC) << literalText(r.literal);
        EXPECT_EQ(c.number(), r.cNumber) << literalText(r.literal);
    }
}

TEST(RandcheckModel, OperandsMeetAtTheLargerSizeAndUnsignedWinsAtEqualSizes)
{
    EXPECT_EQ(common(IntKind::U8, IntKind::S8, kDefault), IntKind::U8);
    // Promotion comes first: both bytes widen to S16, so the unsigned one no longer wins. Kinds of
    // 16 bits and more meet by the same rule in both modes.
    EXPECT_EQ(common(IntKind::U8, IntKind::S8, kPromote), IntKind::S16);
    EXPECT_EQ(common(IntKind::U8, IntKind::S16, kDefault), IntKind::S16);
    EXPECT_EQ(common(IntKind::S8, IntKind::U16, kDefault), IntKind::U16);
    EXPECT_EQ(common(IntKind::U16, IntKind::S24, kPromote), IntKind::S24);
    EXPECT_EQ(common(IntKind::U24, IntKind::S24, kPromote), IntKind::U24);
    EXPECT_EQ(common(IntKind::S32, IntKind::U16, kPromote), IntKind::S32);
    // The kind that comparisons and `!` give their 0 or 1; the Op::Lt rows below expect it.
    EXPECT_EQ(truthKind(kDefault), IntKind::S8);
    EXPECT_EQ(truthKind(kPromote), IntKind::S16);
}

// One operation with its operands and the result worked out by hand. The table of refused
// operations leaves want empty, since there is no result to compare.
struct OpRow {
    const char *what;
    Mode mode;
    Op op;
    Value a;
    Value b;
    Value want;
};

Value v(std::int64_t n, IntKind k) { return makeValue(n, k); }

TEST(RandcheckModel, OperationsWrapAtTheirKindAndShiftInZeros)
{
    // Signed operands are converted before a comparison or a remainder. -3 meets an unsigned byte
    // as 253, so it is not below 200; -1 % 128U is 65535 % 128 = 127. The width decides what a
    // right shift leaves: -117 is 0x8B as a byte and gives 0x11 when shifted by 3, but 0xFF8B as
    // 16 bits and gives 0x1FF1.
    const OpRow rows[] = {
        {"u8 200 + 100 stays a byte", kDefault, Op::Add, v(200, IntKind::U8), v(100, IntKind::U8), v(44, IntKind::U8)},
        {"(x + y) / 2 on bytes", kDefault, Op::Div, v(44, IntKind::U8), v(2, IntKind::S8), v(22, IntKind::U8)},
        {"u8 200 + 100 promoted", kPromote, Op::Add, v(200, IntKind::U8), v(100, IntKind::U8), v(300, IntKind::S16)},
        {"signed byte below an unsigned one", kDefault, Op::Lt, v(-3, IntKind::S8), v(200, IntKind::U8), v(0, IntKind::S8)},
        {"-195 < 255U", kPromote, Op::Lt, v(-195, IntKind::S16), v(255, IntKind::U16), v(0, IntKind::S16)},
        {"(-59L) / 11165u", kPromote, Op::Div, v(-59, IntKind::S32), v(11165, IntKind::U16), v(0, IntKind::S32)},
        {"signed division truncates", kDefault, Op::Div, v(-7, IntKind::S16), v(2, IntKind::S8), v(-3, IntKind::S16)},
        {"remainder takes the dividend's sign", kDefault, Op::Mod, v(-7, IntKind::S16), v(2, IntKind::S8), v(-1, IntKind::S16)},
        {"byte shift right fills zeros at bit 7", kDefault, Op::Shr, v(-117, IntKind::S8), v(3, IntKind::S8), v(0x11, IntKind::S8)},
        {"promoted shift right fills zeros at bit 15", kPromote, Op::Shr, v(-117, IntKind::S8), v(3, IntKind::S16), v(0x1FF1, IntKind::S16)},
        {"short long shift right", kPromote, Op::Shr, v(-2, IntKind::S24), v(1, IntKind::S16), v(0x7FFFFF, IntKind::S24)},
        {"byte shift left drops bits", kDefault, Op::Shl, v(0x81, IntKind::U8), v(1, IntKind::S8), v(2, IntKind::U8)},
        {"unsigned long product", kPromote, Op::Mul, v(0xFFFFFFFF, IntKind::U32), v(0xFFFFFFFF, IntKind::U32), v(1, IntKind::U32)},
        {"int product wraps", kPromote, Op::Mul, v(300, IntKind::S16), v(300, IntKind::S16), v(90000 - 65536, IntKind::S16)},
        {"-1 % 128U", kPromote, Op::Mod, v(-1, IntKind::S16), v(128, IntKind::U16), v(127, IntKind::U16)},
    };
    for (const OpRow &r : rows) {
        Value got;
        std::string why;
        // A refused operation leaves no result worth comparing, so the test stops here and shows
        // the reason from why.
        ASSERT_TRUE(applyBinary(r.op, r.a, r.b, r.mode, got, why)) << r.what << ": " << why;
        // Equal bits are not enough: 44 has the same bits as U8 and as S16, and the kind decides
        // how later operations treat it.
        EXPECT_EQ(got.kind, r.want.kind) << r.what;
        EXPECT_EQ(got.bits, r.want.bits) << r.what;
    }
}

// t op= v is t = (T)(t op v): the operation at the kind both meet at.
TEST(RandcheckModel, CompoundAssignmentsComputeAtTheCommonKind)
{
    // stored is the bit pattern left in the target once the result is cut to the target's kind,
    // not a signed number.
    struct Row {
        const char *what;
        Op op;
        Value target;
        Value value;
        std::uint32_t stored;
    };
    // The first row tells the two ways of computing apart: at 16 bits 0xFF8B >> 3 is 0x1FF1, whose
    // low byte is 0xF1, while a shift done on the byte would store 0x11. In `b /= 7UL` the -20
    // turns into 4294967276, the quotient is 0x24924921, and 0x21 is stored. The last row widens
    // the 24-bit value to 16777210 before subtracting, so the result is -16777208, or 0xFF000008.
    const Row rows[] = {
        {"char a = -117; a >>= 3", Op::Shr, v(-117, IntKind::S8), v(3, IntKind::S16), 0xF1},
        {"unsigned a = 1000; a /= -7L", Op::Div, v(1000, IntKind::U16), v(-7, IntKind::S32), 0xFF72},
        {"char b = -20; b /= 7UL", Op::Div, v(-20, IntKind::S8), v(7, IntKind::U32), 0x21},
        {"unsigned char e = 200; e /= -7", Op::Div, v(200, IntKind::U8), v(-7, IntKind::S16), 0xE4},
        {"unsigned char e = 200; e %= -7", Op::Mod, v(200, IntKind::U8), v(-7, IntKind::S16), 0x04},
        {"long a = 2; a -= (unsigned short long)-6", Op::Sub, v(2, IntKind::S32), v(0xFFFFFA, IntKind::U24), 0xFF000008},
    };
    for (const Row &r : rows) {
        Value got;
        std::string why;
        ASSERT_TRUE(applyBinary(r.op, r.target, r.value, kPromote, got, why)) << r.what;
        // The conversion back to the target's kind is the (T) of the rule; applyBinary itself
        // returns the result at the common kind.
        EXPECT_EQ(convert(got, r.target.kind).bits, r.stored) << r.what;
    }
}

TEST(RandcheckModel, WhatCLeavesUndefinedIsRefused)
{
    // The limit for a count is the width of the left operand after any promotion: 8 for a byte by
    // default, 24 for a short long. The smallest value divided by -1 would be 32768, one more than
    // S16 holds, and the remainder is refused along with the quotient.
    const OpRow rows[] = {
        {"division by zero", kDefault, Op::Div, v(1, IntKind::S16), v(0, IntKind::S8), {}},
        {"remainder by zero", kPromote, Op::Mod, v(1, IntKind::U32), v(0, IntKind::S16), {}},
        {"the smallest int / -1", kPromote, Op::Div, v(-32768, IntKind::S16), v(-1, IntKind::S16), {}},
        {"the smallest long % -1", kDefault, Op::Mod, v(-2147483648LL, IntKind::S32), v(-1, IntKind::S8), {}},
        {"byte shifted by 8", kDefault, Op::Shl, v(1, IntKind::U8), v(8, IntKind::S8), {}},
        {"short long shifted by 24", kPromote, Op::Shr, v(1, IntKind::S24), v(24, IntKind::S16), {}},
        {"negative count", kPromote, Op::Shl, v(1, IntKind::S16), v(-1, IntKind::S16), {}},
    };
    for (const OpRow &r : rows) {
        Value got;
        std::string why;
        // No result is read afterwards, so one row that fails need not stop the others.
        EXPECT_FALSE(applyBinary(r.op, r.a, r.b, r.mode, got, why)) << r.what;
    }
    // A promoted byte may be shifted by up to 15.
    Value got;
    std::string why;
    // By default the same shift is refused in the table above. Here the byte becomes 16 bits wide
    // first, so bit 8 exists and the result is 0x100.
    EXPECT_TRUE(applyBinary(Op::Shl, v(1, IntKind::U8), v(8, IntKind::S16), kPromote, got, why));
    EXPECT_EQ(got.bits, 0x100u);
}

TEST(RandcheckModel, UnaryOperatorsWorkAtThePromotedKind)
{
    // Negating 1 fills the width of the promoted kind: 8 bits by default, 16 with promotion. The
    // 24-bit operand below is wider than an int already and keeps its size.
    EXPECT_EQ(applyUnary(Op::Neg, v(1, IntKind::U8), kDefault).bits, 0xFFu);
    EXPECT_EQ(applyUnary(Op::Neg, v(1, IntKind::U8), kPromote).bits, 0xFFFFu);
    EXPECT_EQ(applyUnary(Op::Compl, v(0, IntKind::U24), kPromote).bits, 0xFFFFFFu);
    // The low byte of 0x100 is zero, so a test of that byte alone would wrongly give 1. The result
    // has the truth kind S8, not the operand's S16.
    EXPECT_EQ(applyUnary(Op::Not, v(0x100, IntKind::S16), kDefault).kind, IntKind::S8);
    EXPECT_EQ(applyUnary(Op::Not, v(0x100, IntKind::S16), kDefault).bits, 0u);
}

} // namespace
} // namespace randcheck
