// The Dalvo translation table: constant typing, folding, the choice of
// operation codes, conversions, sizes, accesses, calls and declarations.
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "translation_fixture.h"

namespace {

using BuilderTest = TranslationTest;

// Returns the constant's whole 32-bit word, whatever its type code says. The bytes above the
// type's size come along, so a caller comparing an 8 or 16-bit result masks the word first, unless
// those upper bytes are what it wants to check.
uint32_t word(const PcodellNode *n)
{
    return static_cast<uint32_t>(n->data.expr.cnst.value.value.int32);
}

// Returns the type code kept inside the constant's value. It is separate from the node's opcode
// and from its type tree: a constant can have a pointer type and still carry UINT_TYPE here, so
// the tests check the three on their own.
uint8_t code(const PcodellNode *n)
{
    return n->data.expr.cnst.value.type;
}

// The rows sit on both sides of each limit. A signed value uses the full range of its size: 127
// and -128 are chars, 128 and -129 are ints. An unsigned value moves up one step early: 254 is an
// unsigned char, but 255, 65535 and 16777215, the largest of their sizes, already take the next
// one.
TEST_F(BuilderTest, ConstantsTakeTheSmallestFittingType)
{
    struct Case {
        bool isSigned;
        // One 64-bit signed column holds the signed and the unsigned rows alike; the casts in the
        // loop narrow it to what each builder takes.
        int64_t value;
        int opcode;
        uint8_t type;
    };
    const Case cases[] = {
        {false, 254, I_CNST8, UCHAR_TYPE},       {false, 255, I_CNST16, UINT_TYPE},
        {false, 65534, I_CNST16, UINT_TYPE},     {false, 65535, I_CNST24, USHORTLONG_TYPE},
        {false, 16777214, I_CNST24, USHORTLONG_TYPE}, {false, 16777215, I_CNST32, ULONG_TYPE},
        {true, 127, I_CNST8, CHAR_TYPE},         {true, -128, I_CNST8, CHAR_TYPE},
        {true, 128, I_CNST16, INT_TYPE},         {true, -129, I_CNST16, INT_TYPE},
        {true, 32767, I_CNST16, INT_TYPE},       {true, 32768, I_CNST24, SHORTLONG_TYPE},
        {true, -8388608, I_CNST24, SHORTLONG_TYPE}, {true, 8388608, I_CNST32, LONG_TYPE},
    };
    for (const Case &c : cases) {
        PcodellNode *n = c.isSigned ? trnSignedConstant(static_cast<int32_t>(c.value), here())
                                    : trnUnsignedConstant(static_cast<uint32_t>(c.value), here());
        EXPECT_EQ(n->opcode, c.opcode) << c.value;
        EXPECT_EQ(code(n), c.type) << c.value;
        // The next line reads through the type, so a missing one has to end the test here.
        ASSERT_NE(n->type, nullptr);
        // The type tree has to agree with the code: SHORTLONG_TYPE has 24 bits, and 24 / 8 gives
        // the 3 bytes that sizeofType must report.
        EXPECT_EQ(sizeofType(n->type), static_cast<uint32_t>(constTypeBits(c.type) / 8)) << c.value;
        // The value is read back with the reader of its own signedness. For -129, held in 16 bits,
        // the signed reader must give -129 again and not 65407.
        if (c.isSigned)
            EXPECT_EQ(const_int_value(n->data.expr.cnst.value), c.value);
        else
            EXPECT_EQ(const_uint_value(n->data.expr.cnst.value), static_cast<uint32_t>(c.value));
        freePcodellTree(n);
    }
    PcodellNode *f = trnFloatConstant(1.5f, here());
    EXPECT_EQ(f->opcode, I_CNSTF);
    EXPECT_EQ(code(f), FLOAT_TYPE);
    EXPECT_EQ(f->data.expr.cnst.value.value.flt, 1.5f);
    freePcodellTree(f);
}

// Whatever the operands' type, the folded result is an 8-bit constant with the code UCHAR_TYPE and
// the value 0 or 1. The operands' type only decides how their bits are compared.
TEST_F(BuilderTest, ComparisonsOfConstantsFoldToAnUnsignedCharTruth)
{
    struct Case {
        const char *what;
        PcodellNode *(*build)(PcodellNode *, PcodellNode *, SourcePos);
        uint8_t code;
        // These are bit patterns, not values; the code gives them their meaning. 0xFFFF with
        // INT_TYPE is -1 and less than 1, while the same pattern with UINT_TYPE is 65535 and is
        // not.
        uint32_t left, right;
        uint32_t truth;
    };
    const Case cases[] = {
        {"3 < 5", trnLess, CHAR_TYPE, 3, 5, 1},
        {"5 < 3", trnLess, CHAR_TYPE, 5, 3, 0},
        {"3 < 3", trnLess, CHAR_TYPE, 3, 3, 0},
        {"-1 < 1 signed", trnLess, INT_TYPE, 0xFFFF, 1, 1},
        {"65535 < 1 unsigned", trnLess, UINT_TYPE, 0xFFFF, 1, 0},
        {"5 > 3", trnGreater, CHAR_TYPE, 5, 3, 1},
        {"-2 > -3 long", trnGreater, LONG_TYPE, 0xFFFFFFFE, 0xFFFFFFFD, 1},
        {"7 == 7", trnEqual, INT_TYPE, 7, 7, 1},
        {"7 == 8", trnEqual, INT_TYPE, 7, 8, 0},
    };
    for (const Case &c : cases) {
        // Both operands go over to the builder, and only the node it returns is freed below. Using
        // an operand after this call is not allowed unless the test knows that it came back as the
        // result.
        PcodellNode *n = c.build(constant(c.code, c.left), constant(c.code, c.right), here());
        EXPECT_EQ(n->opcode, I_CNST8) << c.what;
        EXPECT_EQ(code(n), UCHAR_TYPE) << c.what;
        EXPECT_EQ(const_uint_value(n->data.expr.cnst.value), c.truth) << c.what;
        freePcodellTree(n);
    }
    PcodellNode *equalFloats = trnEqual(floatConstant(2.5f), floatConstant(2.5f), here());
    EXPECT_EQ(const_uint_value(equalFloats->data.expr.cnst.value), 1u);
    freePcodellTree(equalFloats);
    PcodellNode *less = trnLess(floatConstant(-1.0f), floatConstant(0.5f), here());
    EXPECT_EQ(const_uint_value(less->data.expr.cnst.value), 1u);
    freePcodellTree(less);
    // Pointers do not fold: only arithmetic operands do.
    Type *p = pointerTo(basic(BT_CHAR, 0));
    PcodellNode *a = constant(UINT_TYPE, 1);
    PcodellNode *b = constant(UINT_TYPE, 2);
    // Only the type tree changes; the opcode and the code UINT_TYPE still describe a plain
    // constant. This shows that the decision to fold looks at the node's type: folded, 1 < 2 would
    // have given an I_CNST8.
    a->type = p;
    b->type = p;
    PcodellNode *pointerLess = trnLess(a, b, here());
    // A pointer of 2 bytes is compared at 16 bits and unsigned.
    EXPECT_EQ(pointerLess->opcode, I_LT16U);
    freePcodellTree(pointerLess);
}

// The left operand alone sets the size, the signedness and the code of the result; in the shift
// rows the count has a type of its own. Results wrap at that size: 250 + 10 is 260, which leaves 4
// in an unsigned char.
TEST_F(BuilderTest, ArithmeticOnConstantsFoldsAtTheLeftOperandsSize)
{
    struct Case {
        const char *what;
        PcodellNode *(*build)(PcodellNode *, PcodellNode *, SourcePos);
        uint8_t leftCode;
        uint32_t left;
        uint8_t rightCode;
        uint32_t right;
        uint32_t expected;  // the low bytes of the size
        // Selects the bytes that the fold defines. The 8 and 16-bit rows mask the rest away. The
        // short long rows compare the full word, because a 24-bit result is extended over it: -6 /
        // 2 gives 0xFFFFFFFD, and the unsigned 0xFFFFFF + 1 gives 0.
        uint32_t mask;
    };
    // Division truncates toward zero and the remainder takes the dividend's sign: with 0xF9 as -7,
    // -7 / 2 is -3 (0xFD) and -7 % 2 is -1 (0xFF), but 7 % -2 is 1. A right shift fills with zeros
    // even for a signed char, so 0xF8 becomes 0x7C. Of a shift count only the low five bits
    // matter: 33 acts as 1, and 8 becomes 4.
    const Case cases[] = {
        {"250 + 10 wraps in 8 bits", trnAdd, UCHAR_TYPE, 250, UCHAR_TYPE, 10, 4, 0xFF},
        {"32767 + 1 wraps in 16 bits", trnAdd, INT_TYPE, 32767, INT_TYPE, 1, 0x8000, 0xFFFF},
        {"0xFFFFFFFF + 1", trnAdd, ULONG_TYPE, 0xFFFFFFFF, ULONG_TYPE, 1, 0, 0xFFFFFFFF},
        {"5 - 7", trnSub, CHAR_TYPE, 5, CHAR_TYPE, 7, 0xFE, 0xFF},
        {"-7 / 2 truncates", trnDiv, CHAR_TYPE, 0xF9, CHAR_TYPE, 2, 0xFD, 0xFF},
        {"250 / 7 unsigned", trnDiv, UCHAR_TYPE, 250, UCHAR_TYPE, 7, 35, 0xFF},
        {"-32768 / -1", trnDiv, INT_TYPE, 0x8000, INT_TYPE, 0xFFFF, 0x8000, 0xFFFF},
        {"INT32_MIN / -1", trnDiv, LONG_TYPE, 0x80000000, LONG_TYPE, 0xFFFFFFFF, 0x80000000,
         0xFFFFFFFF},
        // The lowest short long divided by a -1 held as a whole word or as its
        // 24-bit pattern wraps to itself, as the 24-bit negation does.
        {"short long -0x800000 / -1", trnDiv, SHORTLONG_TYPE, 0xFF800000, SHORTLONG_TYPE,
         0xFFFFFFFF, 0xFF800000, 0xFFFFFFFF},
        {"short long -0x800000 / -1 as 24 bits", trnDiv, SHORTLONG_TYPE, 0xFF800000,
         SHORTLONG_TYPE, 0x00FFFFFF, 0xFF800000, 0xFFFFFFFF},
        {"short long 0x7FFFFF + 1 wraps to the lowest", trnAdd, SHORTLONG_TYPE, 0x7FFFFF,
         SHORTLONG_TYPE, 1, 0xFF800000, 0xFFFFFFFF},
        {"unsigned short long 0xFFFFFF + 1 wraps to 0", trnAdd, USHORTLONG_TYPE, 0xFFFFFF,
         USHORTLONG_TYPE, 1, 0, 0xFFFFFFFF},
        {"short long 0x400000 * 2 wraps to the lowest", trnMul, SHORTLONG_TYPE, 0x400000,
         SHORTLONG_TYPE, 2, 0xFF800000, 0xFFFFFFFF},
        {"unsigned short long 0x800000 << 1 wraps to 0", trnShiftLeft, USHORTLONG_TYPE, 0x800000,
         UCHAR_TYPE, 1, 0, 0xFFFFFFFF},
        {"short long -6 / -1 as 24 bits", trnDiv, SHORTLONG_TYPE, 0xFFFFFFFA, SHORTLONG_TYPE,
         0x00FFFFFF, 6, 0xFFFFFFFF},
        {"short long -6 / 2", trnDiv, SHORTLONG_TYPE, 0xFFFFFFFA, SHORTLONG_TYPE, 2, 0xFFFFFFFD,
         0xFFFFFFFF},
        {"-7 % 2", trnMod, CHAR_TYPE, 0xF9, CHAR_TYPE, 2, 0xFF, 0xFF},
        {"7 % -2", trnMod, CHAR_TYPE, 7, CHAR_TYPE, 0xFE, 1, 0xFF},
        {"-7 % -2", trnMod, INT_TYPE, 0xFFF9, INT_TYPE, 0xFFFE, 0xFFFF, 0xFFFF},
        {"-1000 % 7 short long", trnMod, SHORTLONG_TYPE, 0xFFFFFC18, SHORTLONG_TYPE, 7,
         0xFFFFFFFA, 0xFFFFFFFF},
        {"250 % 7 unsigned", trnMod, UCHAR_TYPE, 250, UCHAR_TYPE, 7, 5, 0xFF},
        {"INT32_MIN % -1", trnMod, LONG_TYPE, 0x80000000, LONG_TYPE, 0xFFFFFFFF, 0, 0xFFFFFFFF},
        {"short long -5 % -1 as 24 bits", trnMod, SHORTLONG_TYPE, 0xFFFFFFFB, SHORTLONG_TYPE,
         0x00FFFFFF, 0, 0xFFFFFFFF},
        {"-8 >> 1 fills with zeros", trnShiftRight, CHAR_TYPE, 0xF8, UCHAR_TYPE, 1, 0x7C, 0xFF},
        {"248 >> 1 unsigned", trnShiftRight, UCHAR_TYPE, 0xF8, UCHAR_TYPE, 1, 0x7C, 0xFF},
        {"count uses five bits", trnShiftRight, ULONG_TYPE, 8, UCHAR_TYPE, 33, 4, 0xFFFFFFFF},
        {"0x81 << 1 wraps", trnShiftLeft, UCHAR_TYPE, 0x81, UCHAR_TYPE, 1, 0x02, 0xFF},
        {"0x0F & 0x3C", trnBitAnd, UCHAR_TYPE, 0x0F, UCHAR_TYPE, 0x3C, 0x0C, 0xFF},
        {"0x0F | 0x30", trnBitOr, INT_TYPE, 0x0F, INT_TYPE, 0x30, 0x3F, 0xFFFF},
        {"0xFF ^ 0x0F", trnBitXor, UINT_TYPE, 0xFF, UINT_TYPE, 0x0F, 0xF0, 0xFFFF},
    };
    for (const Case &c : cases) {
        PcodellNode *n = c.build(constant(c.leftCode, c.left), constant(c.rightCode, c.right), here());
        // The word is only meaningful in a constant node, so an operation left unfolded must stop
        // the test before word() reads it.
        ASSERT_TRUE(isPcodellConstant(n)) << c.what;
        EXPECT_EQ(word(n) & c.mask, c.expected) << c.what;
        // The result keeps the left operand's code even where the right one has another, as in the
        // shifts of a long by an unsigned char count.
        EXPECT_EQ(code(n), c.leftCode) << c.what;
        freePcodellTree(n);
    }
    // Neither wrapping nor dividing the lowest value by -1 is worth a warning to the translator.
    EXPECT_EQ(getWarningCount(), 0u);
}

// A fold at 8 bits writes the low byte only. 0xFA + 10 is 0x104, so the low byte becomes 04 and
// the carry is dropped, while the 0x123456 above it stays as it was in the left operand.
TEST_F(BuilderTest, FoldingLeavesTheBytesBeyondAnEightOrSixteenBitSize)
{
    PcodellNode *left = constant(UCHAR_TYPE, 0);
    // The word is set directly so that the bytes above the unsigned char hold a recognisable
    // pattern, which an ordinary constant of that type need not have.
    left->data.expr.cnst.value.value.int32 = 0x123456FA;
    PcodellNode *n = trnAdd(left, constant(UCHAR_TYPE, 10), here());
    EXPECT_EQ(word(n), 0x12345604u);
    freePcodellTree(n);
}

// The operands and results are exact in binary, so comparing them with == is sound: 1.5 + 2.25 is
// 3.75 and 1 / 4 is 0.25, with no rounding on the way.
TEST_F(BuilderTest, FloatConstantsFoldAsSingles)
{
    PcodellNode *sum = trnAdd(floatConstant(1.5f), floatConstant(2.25f), here());
    EXPECT_EQ(sum->data.expr.cnst.value.value.flt, 3.75f);
    freePcodellTree(sum);
    PcodellNode *quotient = trnDiv(floatConstant(1.0f), floatConstant(4.0f), here());
    EXPECT_EQ(quotient->data.expr.cnst.value.value.flt, 0.25f);
    freePcodellTree(quotient);
}

// Float comparisons fold as IEEE singles: a NaN is unordered (no relation
// holds, == included), -0.0 equals 0.0; arithmetic keeps signed zeros,
// infinities and NaN.
TEST_F(BuilderTest, FloatConstantsFoldWithNanAndSignedZeros)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char *what;
        PcodellNode *(*build)(PcodellNode *, PcodellNode *, SourcePos);
        float left;
        float right;
        // With a NaN on either side the truth is 0 for <=, >= and == too. A fold that built <= as
        // the negation of > would give 1 for NaN <= 1 and fail here.
        uint32_t truth;
    };
    const Case cases[] = {
        {"NaN < 1", trnLess, nan, 1.0f, 0},       {"1 < NaN", trnLess, 1.0f, nan, 0},
        {"NaN > 1", trnGreater, nan, 1.0f, 0},    {"NaN <= 1", trnLessEqual, nan, 1.0f, 0},
        {"NaN >= NaN", trnGreaterEqual, nan, nan, 0}, {"NaN == NaN", trnEqual, nan, nan, 0},
        {"-0 == 0", trnEqual, -0.0f, 0.0f, 1},    {"-0 < 0", trnLess, -0.0f, 0.0f, 0},
        {"-0 <= 0", trnLessEqual, -0.0f, 0.0f, 1}, {"0 >= -0", trnGreaterEqual, 0.0f, -0.0f, 1},
        {"1 <= 2", trnLessEqual, 1.0f, 2.0f, 1},  {"2 <= 1", trnLessEqual, 2.0f, 1.0f, 0},
        {"inf >= inf", trnGreaterEqual, inf, inf, 1}, {"1 >= inf", trnGreaterEqual, 1.0f, inf, 0},
    };
    for (const Case &c : cases) {
        PcodellNode *n = c.build(floatConstant(c.left), floatConstant(c.right), here());
        ASSERT_EQ(n->opcode, I_CNST8) << c.what;
        EXPECT_EQ(const_uint_value(n->data.expr.cnst.value), c.truth) << c.what;
        freePcodellTree(n);
    }
    struct Arithmetic {
        const char *what;
        PcodellNode *(*build)(PcodellNode *, PcodellNode *, SourcePos);
        float left;
        float right;
        // The result is compared by its bits, since == on floats takes -0.0 (0x80000000) and 0.0
        // for equal and would hide a lost sign.
        uint32_t bits;
    };
    // Ties round to the even neighbour. Singles above 2^24 are 2 apart, so 2^24 + 1 falls back to
    // 2^24 and 2^24 + 3 goes up to 2^24 + 4 (0x4B800002). 1.4e-45f is the smallest subnormal, with
    // the bits 1: half of it becomes 0 and one and a half times it becomes 2. A float division by
    // zero folds to an infinity, 0xFF800000 for 1 / -0.
    const Arithmetic sums[] = {
        {"-0 + 0", trnAdd, -0.0f, 0.0f, 0x00000000},  {"0 - 0", trnSub, 0.0f, 0.0f, 0x00000000},
        {"-0 - 0", trnSub, -0.0f, 0.0f, 0x80000000},  {"-1 * 0", trnMul, -1.0f, 0.0f, 0x80000000},
        {"1 / -0", trnDiv, 1.0f, -0.0f, 0xFF800000},  {"2^24 + 1", trnAdd, 16777216.0f, 1.0f, 0x4B800000},
        {"2^24 + 3", trnAdd, 16777216.0f, 3.0f, 0x4B800002},
        {"half the smallest subnormal", trnMul, 1.4e-45f, 0.5f, 0x00000000},
        {"1.5 times it", trnMul, 1.4e-45f, 1.5f, 0x00000002},
    };
    for (const Arithmetic &c : sums) {
        PcodellNode *n = c.build(floatConstant(c.left), floatConstant(c.right), here());
        ASSERT_EQ(n->opcode, I_CNSTF) << c.what;
        uint32_t bits;
        // Copying the bytes gives the stored pattern as it is; an assignment would convert the
        // float's value to an integer.
        std::memcpy(&bits, n->data.expr.cnst.value.value.bytes, sizeof bits);
        EXPECT_EQ(bits, c.bits) << c.what;
        freePcodellTree(n);
    }
    PcodellNode *n = trnMul(floatConstant(inf), floatConstant(0.0f), here());
    // A NaN is unequal even to itself and its exact bits are not fixed, so only isnan can check
    // the product of infinity and zero.
    EXPECT_TRUE(std::isnan(n->data.expr.cnst.value.value.flt));
    freePcodellTree(n);
}

// An integer division or remainder of two constants by zero gives back the left node itself,
// unchanged. The division does so silently and the remainder with warning 2071. The right operand
// has no place in that result, so the builder has to release it.
TEST_F(BuilderTest, ConstantDivisionByZeroKeepsTheDividend)
{
    PcodellNode *left = constant(INT_TYPE, 9);
    PcodellNode *quotient = trnDiv(left, constant(INT_TYPE, 0), here());
    EXPECT_EQ(quotient, left);
    EXPECT_EQ(getWarningCount(), 0u);

    std::string out = captured([&] {
        // The quotient is still the node left, so this is 9 % 0 and the same node must come back a
        // second time.
        PcodellNode *remainder = trnMod(quotient, constant(INT_TYPE, 0), here());
        EXPECT_EQ(remainder, left);
    });
    // The counter runs through the whole test: the division added nothing, this remainder is the
    // first warning and the one further down the second.
    EXPECT_EQ(getWarningCount(), 1u);
    EXPECT_NE(out.find("[2071]"), std::string::npos) << out;
    // One free is enough, because left, quotient and remainder are the same node.
    freePcodellTree(left);

    // A remainder by a constant zero of something else warns as well and
    // keeps the operation.
    out = captured([&] {
        // The dividend is no constant here, so there is nothing to fold to, and the 16-bit signed
        // remainder is built with the zero as its divisor.
        PcodellNode *n = trnMod(value(intOfSize(2, true)), constant(INT_TYPE, 0), here());
        EXPECT_EQ(n->opcode, I_MOD16S);
        freePcodellTree(n);
    });
    EXPECT_EQ(getWarningCount(), 2u);
    // Proves that the zero divisors dropped by the two folds above were freed by the builders, as
    // the test itself never frees them.
    EXPECT_EQ(countLivePcodellNodes(), 0u);
}

// The node passed in is also the result, so a caller must not free both. Only the low byte is
// checked: ~0x0F is 0xF0 at 8 bits.
TEST_F(BuilderTest, ComplementOfAConstantChangesItInPlace)
{
    PcodellNode *c = constant(UCHAR_TYPE, 0x0F);
    EXPECT_EQ(trnComplement(c, here()), c);
    EXPECT_EQ(word(c) & 0xFF, 0xF0u);
    freePcodellTree(c);
}

// An opcode is put together from the kind of operation, the left operand's size in bits or F for
// float, and S or U where the sign matters: multiplication, division, remainder and ordering.
// Addition, subtraction, the bit operations, equality and both shifts have no sign form. The
// compound assignments choose in the same way among the forms with an A.
TEST_F(BuilderTest, OperationCodesFollowSizeSignednessAndFloat)
{
    struct Case {
        const char *what;
        PcodellNode *(*build)(PcodellNode *, PcodellNode *, SourcePos);
        Type *left;
        Type *right;
        int opcode;
    };
    Type *ramNearChar = basic(BT_CHAR, 0, RAM_LOC, NEAR_RANGE);
    // A pointer to this type takes 3 bytes, which is why its rows expect 24-bit opcodes, unsigned
    // ones for the comparison; a pointer to the near RAM type above takes 2.
    Type *romFarChar = basic(BT_CHAR, 0, ROM_LOC, FAR_RANGE);
    const Case cases[] = {
        {"char + char", trnAdd, intOfSize(1, true), intOfSize(1, true), I_ADD8},
        {"int + int", trnAdd, intOfSize(2, true), intOfSize(2, true), I_ADD16},
        {"short long - ...", trnSub, intOfSize(3, false), intOfSize(3, false), I_SUB24},
        {"float + float", trnAdd, floatType(), floatType(), I_ADDF},
        {"near pointer + int", trnAdd, pointerTo(ramNearChar), intOfSize(2, true), I_ADD16},
        {"far rom pointer - int", trnSub, pointerTo(romFarChar), intOfSize(3, true), I_SUB24},
        {"signed int * int", trnMul, intOfSize(2, true), intOfSize(2, true), I_MUL16S},
        {"unsigned long * ...", trnMul, intOfSize(4, false), intOfSize(4, false), I_MUL32U},
        {"float / float", trnDiv, floatType(), floatType(), I_DIVF},
        {"unsigned char / ...", trnDiv, intOfSize(1, false), intOfSize(1, false), I_DIV8U},
        {"signed char % ...", trnMod, intOfSize(1, true), intOfSize(1, true), I_MOD8S},
        {"long % long", trnMod, intOfSize(4, true), intOfSize(4, true), I_MOD32S},
        {"int < int", trnLess, intOfSize(2, true), intOfSize(2, true), I_LT16S},
        {"unsigned < ...", trnLess, intOfSize(2, false), intOfSize(2, false), I_LT16U},
        {"float < float", trnLess, floatType(), floatType(), I_LTF},
        {"pointer > pointer", trnGreater, pointerTo(romFarChar), pointerTo(romFarChar), I_GT24U},
        {"long > long", trnGreater, intOfSize(4, true), intOfSize(4, true), I_GT32S},
        {"float == float", trnEqual, floatType(), floatType(), I_EQF},
        {"float <= float", trnLessEqual, floatType(), floatType(), I_LTEF},
        {"float >= float", trnGreaterEqual, floatType(), floatType(), I_GTEF},
        {"char == char", trnEqual, intOfSize(1, false), intOfSize(1, false), I_EQ8},
        {"long << count", trnShiftLeft, intOfSize(4, true), intOfSize(1, false), I_SHL32},
        {"int >> count", trnShiftRight, intOfSize(2, true), intOfSize(1, false), I_SHR16},
        {"short long & ...", trnBitAnd, intOfSize(3, true), intOfSize(3, true), I_BAND24},
        {"char | char", trnBitOr, intOfSize(1, true), intOfSize(1, true), I_BOR8},
        {"long ^ long", trnBitXor, intOfSize(4, false), intOfSize(4, false), I_BXOR32},
        {"int += int", trnAddAssign, intOfSize(2, true), intOfSize(2, true), I_ADD16A},
        {"float -= float", trnSubAssign, floatType(), floatType(), I_SUBFA},
        {"pointer += int", trnAddAssign, pointerTo(romFarChar), intOfSize(3, true), I_ADD24A},
        {"unsigned *= ...", trnMulAssign, intOfSize(2, false), intOfSize(2, false), I_MUL16AU},
        {"signed char /= ...", trnDivAssign, intOfSize(1, true), intOfSize(1, true), I_DIV8AS},
        {"float *= float", trnMulAssign, floatType(), floatType(), I_MULFA},
        {"long %= long", trnModAssign, intOfSize(4, true), intOfSize(4, true), I_MOD32AS},
        {"char <<= count", trnShiftLeftAssign, intOfSize(1, true), intOfSize(1, false), I_SHL8A},
        {"int >>= count", trnShiftRightAssign, intOfSize(2, false), intOfSize(1, false), I_SHR16A},
        {"short long &= ...", trnBitAndAssign, intOfSize(3, true), intOfSize(3, true), I_BAND24A},
        {"char |= char", trnBitOrAssign, intOfSize(1, true), intOfSize(1, true), I_BOR8A},
        {"long ^= long", trnBitXorAssign, intOfSize(4, true), intOfSize(4, true), I_BXOR32A},
    };
    for (const Case &c : cases) {
        // The operands are not constants, so nothing folds and the opcode chosen stays visible.
        PcodellNode *n = c.build(value(c.left), value(c.right), here());
        EXPECT_EQ(n->opcode, c.opcode) << c.what << ": " << pcodellOpcodeName(n->opcode);
        freePcodellTree(n);
    }
}

// A test for truth is chosen by the operand's size, a pointer's included: a far program memory
// pointer has 3 bytes and takes I_TST24. The logical not has a single opcode without a size.
TEST_F(BuilderTest, UnaryOperationsAndTruthValues)
{
    struct Case {
        PcodellNode *(*build)(PcodellNode *, SourcePos);
        Type *type;
        int opcode;
    };
    const Case cases[] = {
        {trnComplement, intOfSize(2, true), I_COM16},
        {trnComplement, intOfSize(4, false), I_COM32},
        {trnTest, intOfSize(1, true), I_TST8},
        {trnTest, intOfSize(3, true), I_TST24},
        {trnTest, floatType(), I_TSTF},
        {trnTest, pointerTo(basic(BT_CHAR, 0, ROM_LOC, FAR_RANGE)), I_TST24},
        {trnLogicalNot, intOfSize(2, true), I_LNOT},
    };
    for (const Case &c : cases) {
        // The operand is kept in a variable to check that it becomes the left child itself and not
        // a copy. Freeing the result then frees it too.
        PcodellNode *operand = value(c.type);
        PcodellNode *n = c.build(operand, here());
        EXPECT_EQ(n->opcode, c.opcode) << pcodellOpcodeName(c.opcode);
        EXPECT_EQ(n->left, operand);
        freePcodellTree(n);
    }
}

// Three things choose the opcode: which of the four builders is called, the operand's size or F
// for float, and the memory that the operand's type lies in, RAM or ROM.
TEST_F(BuilderTest, IncrementsByTypeAndMemory)
{
    struct Case {
        PcodellNode *(*build)(PcodellNode *, uint32_t, SourcePos);
        Type *type;
        // The amount to step by, which the caller works out and the node stores as given. For the
        // pointer to a 4-byte long it is 4, while the opcode stays a 16-bit one, since the pointer
        // itself has 2 bytes.
        uint32_t step;
        int opcode;
    };
    Type *romInt = basic(BT_INT, BF_SIGNED, ROM_LOC, NEAR_RANGE);
    Type *romFloat = basic(BT_FLOAT, 0, ROM_LOC, NEAR_RANGE);
    Type *pointer = pointerTo(intOfSize(4, true));
    const Case cases[] = {
        {trnPreIncrement, intOfSize(1, true), 1, I_PREINC8RAM},
        {trnPostIncrement, intOfSize(4, false), 1, I_PSTINC32RAM},
        {trnPreDecrement, floatType(), 1, I_PREDECFRAM},
        {trnPostDecrement, romInt, 1, I_PSTDEC16ROM},
        {trnPreIncrement, romFloat, 1, I_PREINCFROM},
        {trnPostIncrement, pointer, 4, I_PSTINC16RAM},
    };
    for (const Case &c : cases) {
        PcodellNode *n = c.build(value(c.type), c.step, here());
        EXPECT_EQ(n->opcode, c.opcode) << pcodellOpcodeName(c.opcode);
        EXPECT_EQ(n->data.expr.step, c.step);
        freePcodellTree(n);
    }
}

// The table is indexed by source bytes, target bytes and 0 for a signed or 1 for an unsigned
// source; row and column 0 are fillers, so that the sizes index it directly. An entry of 0 means
// equal sizes and no conversion node. Widening follows the sign of the source, narrowing has one
// form for both.
TEST_F(BuilderTest, IntegerConversionsBetweenEverySizeAndSignedness)
{
    // Expected node for a conversion from s to t bytes: signed source, unsigned source.
    const int widening[5][5][2] = {
        {},
        {{}, {0, 0}, {I_C8TO16S, I_C8TO16U}, {I_C8TO24S, I_C8TO24U}, {I_C8TO32S, I_C8TO32U}},
        {{}, {I_C16TO8, I_C16TO8}, {0, 0}, {I_C16TO24S, I_C16TO24U}, {I_C16TO32S, I_C16TO32U}},
        {{}, {I_C24TO8, I_C24TO8}, {I_C24TO16, I_C24TO16}, {0, 0}, {I_C24TO32S, I_C24TO32U}},
        {{}, {I_C32TO8, I_C32TO8}, {I_C32TO16, I_C32TO16}, {I_C32TO24, I_C32TO24}, {0, 0}},
    };
    for (uint32_t s = 1; s <= 4; ++s) {
        for (uint32_t t = 1; t <= 4; ++t) {
            for (int sourceSigned = 0; sourceSigned <= 1; ++sourceSigned) {
                // The target's signedness is varied although the table has no column for it: it
                // must not influence the opcode, only the type of the result.
                for (int targetSigned = 0; targetSigned <= 1; ++targetSigned) {
                    PcodellNode *operand = value(intOfSize(s, sourceSigned));
                    Type *target = intOfSize(t, targetSigned);
                    PcodellNode *n = trnConvert(operand, target, here());
                    // The index is turned round because the table lists the signed source first.
                    const int expected = widening[s][t][sourceSigned ? 0 : 1];
                    if (expected == 0) {
                        // A change of signedness alone, say int to unsigned int, gives back the
                        // operand; only its type is replaced.
                        EXPECT_EQ(n, operand) << s << "->" << t;
                    } else {
                        EXPECT_EQ(n->opcode, expected) << s << "->" << t << " signed " << sourceSigned;
                        EXPECT_EQ(n->left, operand);
                    }
                    ASSERT_NE(n->type, nullptr);
                    EXPECT_NE(n->type, target);  // a copy
                    // Holds for the reused operand as well: in either case the result has a type
                    // of its own that matches the target, so a later change to one does not reach
                    // the other.
                    EXPECT_TRUE(typesCompatible(n->type, target, 0));
                    freePcodellTree(n);
                }
            }
        }
    }
}

// For a constant no conversion node is built. The same node gets a new opcode, a new type code and
// a new word, and all three have to change together, or later folds would read the word at the
// wrong size.
TEST_F(BuilderTest, ConstantConversionsChangeTheConstantInPlace)
{
    struct Case {
        const char *what;
        uint8_t code;
        // The source's bit pattern. It is extended by the source's sign before the target's size
        // applies: 0xFF as a char is -1 and becomes 0xFFFF as an unsigned int. Narrowing keeps the
        // low bytes, so 0x1234 becomes 0x34. To float it is the value that is converted: 3 becomes
        // 0x40400000, the bits of 3.0.
        uint32_t word;
        Type *target;
        int opcode;
        uint8_t resultCode;
        uint32_t result;
        uint32_t mask;
    };
    const Case cases[] = {
        {"-1 to unsigned int", CHAR_TYPE, 0xFF, intOfSize(2, false), I_CNST16, UINT_TYPE, 0xFFFF, 0xFFFF},
        {"0x1234 to char", INT_TYPE, 0x1234, intOfSize(1, true), I_CNST8, CHAR_TYPE, 0x34, 0xFF},
        {"-1 to unsigned char", CHAR_TYPE, 0xFF, intOfSize(1, false), I_CNST8, UCHAR_TYPE, 0xFF, 0xFF},
        {"-2 to long", INT_TYPE, 0xFFFE, intOfSize(4, true), I_CNST32, LONG_TYPE, 0xFFFFFFFE,
         0xFFFFFFFF},
        {"3 to float", INT_TYPE, 3, floatType(), I_CNSTF, FLOAT_TYPE, 0x40400000, 0xFFFFFFFF},
    };
    for (const Case &c : cases) {
        PcodellNode *n = constant(c.code, c.word);
        PcodellNode *converted = trnConvert(n, c.target, here());
        EXPECT_EQ(converted, n) << c.what;
        EXPECT_EQ(n->opcode, c.opcode) << c.what;
        EXPECT_EQ(code(n), c.resultCode) << c.what;
        EXPECT_EQ(word(n) & c.mask, c.result) << c.what;
        freePcodellTree(n);
    }
    PcodellNode *f = floatConstant(2.75f);
    // From float the fraction is cut off, so 2.75 becomes 2; the code changes from FLOAT_TYPE to
    // INT_TYPE in the same node.
    EXPECT_EQ(trnConvert(f, intOfSize(2, true), here()), f);
    EXPECT_EQ(f->opcode, I_CNST16);
    EXPECT_EQ(code(f), INT_TYPE);
    EXPECT_EQ(word(f) & 0xFFFF, 2u);
    freePcodellTree(f);
}

// With a pointer on either side only the sizes count, and widening is always unsigned: a signed
// char goes to a 2-byte pointer by I_C8TO16U, where to an int it would take I_C8TO16S. A float is
// converted to an integer by the target's size alone, but from an integer by the source's size and
// sign.
TEST_F(BuilderTest, PointerAndFloatConversions)
{
    Type *nearData = pointerTo(basic(BT_CHAR, 0, RAM_LOC, NEAR_RANGE));
    Type *farRom = pointerTo(basic(BT_CHAR, 0, ROM_LOC, FAR_RANGE));
    struct Case {
        const char *what;
        Type *source;
        Type *target;
        int opcode;  // 0: the operand itself
    };
    const Case cases[] = {
        {"far rom pointer to near pointer", farRom, nearData, I_C24TO16},
        {"near pointer to far rom pointer", nearData, farRom, I_C16TO24U},
        {"same-size pointers", nearData, pointerTo(intOfSize(2, true)), 0},
        {"3-byte pointer to char", farRom, intOfSize(1, true), I_C24TO8},
        {"3-byte pointer to int", farRom, intOfSize(2, true), I_C24TO16},
        {"3-byte pointer to long", farRom, intOfSize(4, true), I_C24TO32U},
        {"2-byte pointer to char", nearData, intOfSize(1, false), I_C16TO8},
        {"2-byte pointer to short long", nearData, intOfSize(3, true), I_C16TO24U},
        {"2-byte pointer to long", nearData, intOfSize(4, true), I_C16TO32U},
        {"signed char to 2-byte pointer", intOfSize(1, true), nearData, I_C8TO16U},
        {"char to 3-byte pointer", intOfSize(1, true), farRom, I_C8TO24U},
        {"int to 3-byte pointer", intOfSize(2, true), farRom, I_C16TO24U},
        {"short long to 2-byte pointer", intOfSize(3, true), nearData, I_C24TO16},
        {"long to 2-byte pointer", intOfSize(4, true), nearData, I_C32TO16},
        {"long to 3-byte pointer", intOfSize(4, true), farRom, I_C32TO24},
        {"float to char", floatType(), intOfSize(1, true), I_CFTO8},
        {"float to long", floatType(), intOfSize(4, false), I_CFTO32},
        {"signed int to float", intOfSize(2, true), floatType(), I_C16STOF},
        {"unsigned char to float", intOfSize(1, false), floatType(), I_C8UTOF},
        {"unsigned long to float", intOfSize(4, false), floatType(), I_C32UTOF},
        {"float to float", floatType(), floatType(), 0},
    };
    for (const Case &c : cases) {
        PcodellNode *operand = value(c.source);
        PcodellNode *n = trnConvert(operand, c.target, here());
        if (c.opcode == 0) {
            EXPECT_EQ(n, operand) << c.what;
        } else {
            EXPECT_EQ(n->opcode, c.opcode) << c.what;
            EXPECT_EQ(n->left, operand) << c.what;
        }
        freePcodellTree(n);
    }
    // A constant pointer narrowed from 3 to 2 bytes becomes an unsigned int.
    PcodellNode *address = constant(USHORTLONG_TYPE, 0x012345);
    // The constant now has a 3-byte pointer type, while its own code is still USHORTLONG_TYPE.
    address->type = farRom;
    EXPECT_EQ(trnConvert(address, nearData, here()), address);
    EXPECT_EQ(address->opcode, I_CNST16);
    EXPECT_EQ(code(address), UINT_TYPE);
    // Narrowing drops the top byte: of 0x012345 the low 16 bits, 0x2345, remain.
    EXPECT_EQ(word(address) & 0xFFFF, 0x2345u);
    freePcodellTree(address);
    // A constant pointer of the target's size keeps its code.
    PcodellNode *same = constant(UINT_TYPE, 0x40);
    same->type = nearData;
    // The result can be ignored because the node is changed in place, and the checks go on using
    // same. The pointed-to types differ in size, 1 byte and 4, but only the pointer's own 2 bytes
    // matter.
    trnConvert(same, pointerTo(intOfSize(4, true)), here());
    EXPECT_EQ(code(same), UINT_TYPE);
    EXPECT_EQ(same->opcode, I_CNST16);
    freePcodellTree(same);
}

// The size of a function type is that of its address, 2 bytes near and 3 far, and does not depend
// on what it returns. Among data pointers only one to far program memory has 3 bytes; far RAM
// stays at 2.
TEST_F(BuilderTest, SizesOfTypes)
{
    struct Case {
        const char *what;
        Type *type;
        uint32_t size;
    };
    Type *function = newType();
    function->type = FUNCTION_TYPE;
    function->location = ROM_LOC;
    function->range = NEAR_RANGE;
    function->next = intOfSize(2, true);
    // The copy is changed and not the original, as both the near and the far form are needed in
    // the table below.
    Type *farFunction = copyType(function);
    farFunction->range = FAR_RANGE;
    Type *array = newType();
    array->type = ARRAY_TYPE;
    array->data.array.count = 3;
    array->next = intOfSize(2, true);
    // The count is left unset here, which stands for an array of unknown length; its size is then
    // that of one element.
    Type *unsized = newType();
    unsized->type = ARRAY_TYPE;
    unsized->next = intOfSize(4, true);
    Type *matrix = newType();
    matrix->type = ARRAY_TYPE;
    matrix->data.array.count = 2;
    // The element is itself an array, so the size is found step by step: 3 ints are 6 bytes, 2
    // rows of them 12.
    matrix->next = array;
    // Sizes beyond 32 bits stay at the largest one instead of wrapping round.
    Type *rows = newType();
    rows->type = ARRAY_TYPE;
    rows->data.array.count = 0x10000;
    rows->next = basic(BT_CHAR, 0);
    // 0x10000 rows of 0x10000 chars are 2^32 bytes, which in 32 bits would wrap round to 0. The
    // array of ints below reaches the same 2^32 in a single step, as 0x80000000 * 2.
    Type *huge = newType();
    huge->type = ARRAY_TYPE;
    huge->data.array.count = 0x10000;
    huge->next = rows;
    Type *hugeInts = newType();
    hugeInts->type = ARRAY_TYPE;
    hugeInts->data.array.count = 0x80000000u;
    hugeInts->next = intOfSize(2, true);
    const Case cases[] = {
        {"char", intOfSize(1, true), 1},
        {"int", intOfSize(2, true), 2},
        {"short long", intOfSize(3, true), 3},
        {"long", intOfSize(4, true), 4},
        {"float", floatType(), 4},
        {"void", basic(BT_VOID, 0), 0},
        {"pointer to near data", pointerTo(basic(BT_CHAR, 0, RAM_LOC, NEAR_RANGE)), 2},
        {"pointer to far data", pointerTo(basic(BT_CHAR, 0, RAM_LOC, FAR_RANGE)), 2},
        {"pointer to near program memory", pointerTo(basic(BT_CHAR, 0, ROM_LOC, NEAR_RANGE)), 2},
        {"pointer to far program memory", pointerTo(basic(BT_CHAR, 0, ROM_LOC, FAR_RANGE)), 3},
        {"pointer to a near function", pointerTo(function), 2},
        {"pointer to a far function", pointerTo(farFunction), 3},
        {"near function", function, 2},
        {"far function", farFunction, 3},
        {"int[3]", array, 6},
        {"long[] counts one element", unsized, 4},
        {"int[2][3]", matrix, 12},
        {"char[65536][65536]", huge, 0xFFFFFFFFu},
        {"int[0x80000000]", hugeInts, 0xFFFFFFFFu},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sizeofType(c.type), c.size) << c.what;
}

// Follows an object from its identifier through the indirection to its address and members. Each
// step picks its opcode from the memory and range, and the memory suffix gives the address width:
// near RAM 8, far RAM 16, near ROM 16, far ROM 24.
TEST_F(BuilderTest, AccessesByStorageMemoryAndRange)
{
    struct Case {
        uint8_t storage;
        uint8_t location;
        uint8_t range;
        int identifier;
    };
    // The storage class is looked at first: an automatic variable is on the stack whatever its
    // range, while a static one with the same RAM_LOC and FAR_RANGE is an I_IDRAM16.
    const Case cases[] = {
        {STORAGE_AUTO, RAM_LOC, FAR_RANGE, I_IDSTK},
        {STORAGE_STATIC, RAM_LOC, NEAR_RANGE, I_IDRAM8},
        {STORAGE_STATIC, RAM_LOC, FAR_RANGE, I_IDRAM16},
        {STORAGE_EXTERN, ROM_LOC, NEAR_RANGE, I_IDROM16},
        {STORAGE_NONE, ROM_LOC, FAR_RANGE, I_IDROM24},
    };
    for (const Case &c : cases) {
        SymtblEntry *sym = insertVariable("v", basic(BT_INT, BF_SIGNED, c.location, c.range),
                                          EXTERNAL, c.storage, 0);
        PcodellNode *n = trnIdentifier(sym, here());
        EXPECT_EQ(n->opcode, c.identifier);
        EXPECT_EQ(n->data.expr.sym, sym);
        freePcodellTree(n);
        // Each row declares a v again, so the table is emptied and set up anew. The tree is freed
        // before that, because its node points to the symbol being released.
        releaseSymbolTable();
        initSymbolTable();
    }

    struct Indirection {
        int32_t size;
        uint8_t location;
        uint8_t range;
        int opcode;
    };
    // Sizes 1 to 4 have opcodes of their own. Any other size tried here, 5 and 12, takes the X
    // form, and the byte count is then found only in the node's size fields.
    const Indirection indirections[] = {
        {1, RAM_LOC, NEAR_RANGE, I_IND8RAM8},  {2, RAM_LOC, FAR_RANGE, I_IND16RAM16},
        {3, ROM_LOC, NEAR_RANGE, I_IND24ROM16}, {4, ROM_LOC, FAR_RANGE, I_IND32ROM24},
        {5, RAM_LOC, NEAR_RANGE, I_INDXRAM8},  {12, ROM_LOC, FAR_RANGE, I_INDXROM24},
    };
    for (const Indirection &c : indirections) {
        PcodellNode *pointer = value(intOfSize(2, false));
        // A line different from the one here() gives, so that the check below can tell which of
        // the two positions the indirection took.
        pointer->pos = makeSourcePos(42, "pointer.c");
        PcodellNode *n = trnIndirect(pointer, c.size, c.location, c.range, here());
        EXPECT_EQ(n->opcode, c.opcode);
        EXPECT_EQ(n->data.expr.size, c.size);
        EXPECT_EQ(n->size, c.size);
        EXPECT_EQ(n->pos.line, 42);  // the pointer's position

        // The address of an indirection is its pointer; the indirection goes.
        const size_t live = countLivePcodellNodes();
        PcodellNode *address = trnAddressOf(n, c.location, c.range, here());
        EXPECT_EQ(address, pointer);
        EXPECT_EQ(countLivePcodellNodes(), live - 1);
        freePcodellTree(address);
    }
    PcodellNode *object = value(intOfSize(2, true));
    // Without an indirection on top there is nothing to take away, and the node comes back as it
    // is.
    EXPECT_EQ(trnAddressOf(object, RAM_LOC, FAR_RANGE, here()), object);
    freePcodellTree(object);

    // A signed bit-field of 2 bits that begins at bit 3 of the byte at offset 1. The member after
    // it is an ordinary unsigned one at offset 5, with its bit fields left at zero.
    TagMember bits{};
    bits.isBitfield = 1;
    bits.offset = 1;
    bits.bitOffset = 3;
    bits.bitWidth = 2;
    bits.type = basic(BT_CHAR, BF_SIGNED);
    TagMember plain{};
    plain.offset = 5;
    plain.type = intOfSize(2, false);
    struct Member {
        const TagMember *member;
        uint8_t location;
        uint8_t range;
        int opcode;
    };
    const Member members[] = {
        {&bits, RAM_LOC, NEAR_RANGE, I_BITFRAM8},  {&bits, RAM_LOC, FAR_RANGE, I_BITFRAM16},
        {&bits, ROM_LOC, NEAR_RANGE, I_BITFROM16}, {&bits, ROM_LOC, FAR_RANGE, I_BITFROM24},
        {&plain, RAM_LOC, NEAR_RANGE, I_MEMBERRAM8}, {&plain, ROM_LOC, FAR_RANGE, I_MEMBERROM24},
    };
    for (const Member &c : members) {
        // The memory and range come from the type of the object, not from the member; the member
        // only decides between the BITF and the MEMBER opcodes.
        PcodellNode *n = trnMember(value(basic(BT_INT, 0, c.location, c.range)), c.member, here());
        EXPECT_EQ(n->opcode, c.opcode);
        EXPECT_EQ(n->data.expr.member.offset, c.member->offset);
        EXPECT_EQ(n->data.expr.member.bitOffset, c.member->bitOffset);
        EXPECT_EQ(n->data.expr.member.bitWidth, c.member->bitWidth);
        // The flag follows the signedness of the member's type: 1 for the signed bit-field, 0 for
        // the unsigned plain member.
        EXPECT_EQ(n->data.expr.member.isSigned, c.member == &bits ? 1 : 0);
        freePcodellTree(n);
    }
}

// Both functions strip the indirection and return the pointer under it with a new pointer type.
// They differ in what that type points to: for an array a copy of its element type, for another
// object the object's very type.
TEST_F(BuilderTest, AddressesOfArraysAndObjects)
{
    // rom far long a[3]: its address points to its first element.
    Type *element = basic(BT_INT, BF_SIGNED | BF_LONG, ROM_LOC, FAR_RANGE);
    Type *array = newType();
    array->type = ARRAY_TYPE;
    array->data.array.count = 3;
    array->location = ROM_LOC;
    array->range = FAR_RANGE;
    array->next = element;
    PcodellNode *pointerToArray = value(pointerTo(array));
    // The 12 bytes are the whole array, 3 longs of 4 bytes each.
    PcodellNode *read = trnIndirect(pointerToArray, 12, ROM_LOC, FAR_RANGE, here());
    // The type is set by hand, since addressOfArray takes the element type, and with it the memory
    // of the result, from the node's type.
    read->type = array;
    PcodellNode *first = addressOfArray(read);
    EXPECT_EQ(first, pointerToArray);  // the indirection goes
    ASSERT_EQ(first->type->type, POINTER_TYPE);
    EXPECT_NE(first->type->next, element);  // a copy of the element type
    EXPECT_TRUE(typesCompatible(first->type->next, element, 1));
    EXPECT_EQ(first->type->location, ROM_LOC);
    EXPECT_EQ(first->type->range, FAR_RANGE);
    // A pointer into far program memory needs 3 bytes; had the range been lost with the array
    // type, this would be 2.
    EXPECT_EQ(sizeofType(first->type), 3u);
    freePcodellTree(first);

    Type *object = basic(BT_CHAR, 0, RAM_LOC, NEAR_RANGE);
    PcodellNode *identifier = value(pointerTo(object));
    PcodellNode *lvalue = trnIndirect(identifier, 1, RAM_LOC, NEAR_RANGE, here());
    lvalue->type = object;
    PcodellNode *address = addressOfObject(lvalue);
    EXPECT_EQ(address, identifier);
    ASSERT_EQ(address->type->type, POINTER_TYPE);
    EXPECT_EQ(address->type->next, object);  // the type itself
    EXPECT_EQ(sizeofType(address->type), 2u);
    freePcodellTree(address);
    EXPECT_EQ(countLivePcodellNodes(), 0u);
}

// The arguments form a chain through their left children that ends in an I_NOP. The call adds up
// the bytes pushed along the chain, so the chain must be complete before trnCall sees it.
TEST_F(BuilderTest, CallsCountTheBytesOfTheirArguments)
{
    Type *function = newType();
    function->type = FUNCTION_TYPE;
    function->location = ROM_LOC;
    function->range = NEAR_RANGE;
    function->next = intOfSize(4, true);
    // f(char, static-parameter argument, short long)
    PcodellNode *third = trnArgument(value(intOfSize(3, true)), 0, here());
    // The 1 marks the argument for a static parameter: the node becomes an I_ARGNOP, which keeps
    // the size of its value but adds nothing to the bytes on the stack.
    PcodellNode *second = trnArgument(value(intOfSize(2, true)), 1, here());
    PcodellNode *first = trnArgument(value(intOfSize(1, true)), 0, here());
    EXPECT_EQ(first->opcode, I_ARG8);
    EXPECT_EQ(first->size, 1);
    EXPECT_EQ(second->opcode, I_ARGNOP);
    EXPECT_EQ(second->size, 2);  // pushes nothing, but tells its value's size
    EXPECT_EQ(third->opcode, I_ARG24);
    // The chain is linked by hand from the first argument to the last, closed by the I_NOP that
    // also stands for an empty argument list.
    first->left = second;
    second->left = third;
    third->left = trnNop(here());
    PcodellNode *call = trnCall(value(pointerTo(function)), first, here());
    EXPECT_EQ(call->opcode, I_CALL32);
    // The size of the call is that of the returned long. That argBytes is 4 as well has another
    // reason: 1 for the char, 0 for the static parameter and 3 for the short long.
    EXPECT_EQ(call->size, 4);
    EXPECT_EQ(call->data.expr.call.argBytes, 4);
    EXPECT_EQ(call->right, first);
    freePcodellTree(call);

    // The function type is changed only after the first call is freed. With a void result the
    // opcode loses its size: I_CALL and not I_CALL32.
    function->next = basic(BT_VOID, 0);
    PcodellNode *plain = trnCall(value(pointerTo(function)), trnNop(here()), here());
    EXPECT_EQ(plain->opcode, I_CALL);
    EXPECT_EQ(plain->data.expr.call.argBytes, 0);
    freePcodellTree(plain);

    PcodellNode *big = trnArgument(value(pointerTo(basic(BT_CHAR, 0, ROM_LOC, FAR_RANGE))), 0, here());
    // A pointer is passed by its own size, 3 bytes for far program memory.
    EXPECT_EQ(big->opcode, I_ARG24);
    freePcodellTree(big);
}

TEST_F(BuilderTest, AnAggregateEmptiedByErrorsTakesTheOtherSizeForms)
{
    // A structure whose every member was refused (after error 1165) has size 0;
    // passing it or choosing it in ?: builds the X forms, not an internal error.
    TagLayout *layout = newTagLayout();
    layout->type = STRUCT_TAG;
    Type *empty = newType();
    empty->type = SUE_TYPE;
    empty->location = RAM_LOC;
    empty->range = FAR_RANGE;
    empty->data.sue.type = layout;
    // The rest depends on the size being 0; with any other the checks below would test a different
    // case.
    ASSERT_EQ(sizeofType(empty), 0u);

    PcodellNode *argument = trnArgument(value(empty), 0, here());
    EXPECT_EQ(argument->opcode, I_ARGX);
    // The X form carries the size in the node, and 0 is kept there as an ordinary value.
    EXPECT_EQ(argument->size, 0);
    freePcodellTree(argument);

    SymtblEntry *falseLabel = insertLabel("f");
    SymtblEntry *endLabel = insertLabel("e");
    PcodellNode *cond = trnCond(value(intOfSize(1, true)), value(empty), value(empty), falseLabel,
                                endLabel, here());
    EXPECT_EQ(cond->opcode, I_CONDX);
    freePcodellTree(cond);
    EXPECT_EQ(countLivePcodellNodes(), 0u);
}

// Checks the shape of the trees as well as their opcodes. The code generator depends on which
// child holds what, so a change to a builder's layout has to be made here too.
TEST_F(BuilderTest, ReturnsConditionalsAndStatements)
{
    SymtblEntry *exit = insertLabel("#return_lbl00000");
    PcodellNode *bare = trnReturn(nullptr, exit, here());
    EXPECT_EQ(bare->opcode, I_RET);
    ASSERT_NE(bare->left, nullptr);
    // A return without a value still has a left child, an I_NOP, with a retSize of 0.
    EXPECT_EQ(bare->left->opcode, I_NOP);
    EXPECT_EQ(bare->data.stmt.retSize, 0);
    // The return refers to the function's exit label, the one label that both returns here share.
    EXPECT_EQ(bare->data.stmt.label, exit);
    freePcodellTree(bare);
    PcodellNode *ret = trnReturn(value(intOfSize(4, true)), exit, here());
    EXPECT_EQ(ret->opcode, I_RET32);
    EXPECT_EQ(ret->data.stmt.retSize, 4);
    freePcodellTree(ret);

    SymtblEntry *falseLabel = insertLabel("f");
    SymtblEntry *endLabel = insertLabel("e");
    PcodellNode *whenTrue = value(intOfSize(2, true));
    PcodellNode *whenFalse = value(intOfSize(2, true));
    PcodellNode *cond = trnCond(value(intOfSize(1, true)), whenTrue, whenFalse, falseLabel, endLabel,
                                here());
    EXPECT_EQ(cond->opcode, I_COND16);
    // The tree runs in the order of the generated parts: under I_LEFT comes the separator with the
    // true branch, then I_RIGHT with the false label and the false branch, and last, as the right
    // child of I_LEFT, the end label. The asserts come before each step down, as the next line
    // reads through the node just checked.
    ASSERT_EQ(cond->right->opcode, I_LEFT);
    PcodellNode *separator = cond->right->left;
    ASSERT_EQ(separator->opcode, I_CONDSEP);
    EXPECT_EQ(separator->left, whenTrue);
    // The separator knows both labels: the false one starts the part after it, and the end label
    // is where the true branch has to leave for.
    EXPECT_EQ(separator->data.expr.cond.falseLabel, falseLabel);
    EXPECT_EQ(separator->data.expr.cond.endLabel, endLabel);
    ASSERT_EQ(separator->right->opcode, I_RIGHT);
    EXPECT_EQ(separator->right->left->opcode, I_LABEL);
    EXPECT_EQ(separator->right->left->data.label.sym, falseLabel);
    EXPECT_EQ(separator->right->right, whenFalse);
    EXPECT_EQ(cond->right->right->data.label.sym, endLabel);
    freePcodellTree(cond);
    // The size comes from the branches, not from the condition: with void ones no value results,
    // and the opcode is the plain I_COND.
    PcodellNode *voidCond = trnCond(value(intOfSize(1, true)), value(basic(BT_VOID, 0)),
                                    value(basic(BT_VOID, 0)), falseLabel, endLabel, here());
    EXPECT_EQ(voidCond->opcode, I_COND);
    freePcodellTree(voidCond);

    struct Simple {
        PcodellNode *node;
        int opcode;
    };
    Pragma pragma{};
    pragma.kind = PRAGMA_LIST;
    // All the nodes are built while the table is initialised; the loop then checks and frees each
    // in turn, so an early return in between would leave the others alive.
    const Simple simple[] = {
        {trnJump(exit, here()), I_JMP},         {trnLabel(exit, here()), I_LABEL},
        {trnBeginBlock(here()), I_BBLOCK},      {trnEndBlock(here()), I_EBLOCK},
        {trnNop(here()), I_NOP},                {trnIf(value(intOfSize(1, true)), exit, here()), I_IF},
        {trnPragma(pragma, here()), I_PRAGMA},
    };
    for (const Simple &s : simple) {
        EXPECT_EQ(s.node->opcode, s.opcode);
        EXPECT_EQ(s.node->pos.line, 7);
        freePcodellTree(s.node);
    }
    // Covers the helper nodes as well, the separators, labels and I_NOPs that the builders added:
    // freeing the root must have reached them all.
    EXPECT_EQ(countLivePcodellNodes(), 0u);
}

TEST_F(BuilderTest, DeclarationsOfStringsAndExternals)
{
    // Every character, a NUL too, then the closing zero: one byte of a
    // string, two of a wide string (a wchar_t each, low byte first).
    char text[] = "a\0b";
    const struct {
        bool wide;
        // The length of the text in bytes, without the closing zero. The wide row takes the same
        // four bytes as two characters, 'a' and 'b', so its closing zero adds two bytes and the
        // list has 6; the narrow row has 3 + 1.
        uint32_t length;
        std::vector<int> bytes;
    } strings[] = {
        {false, 3, {'a', 0, 'b', 0}},
        {true, 4, {'a', 0, 'b', 0, 0, 0}},
    };
    for (const auto &c : strings) {
        // The symbol is made with a count of characters, so the wide string's 4 bytes count as 2.
        SymtblEntry *string = newStringSymbol(c.wide ? c.length / 2 : c.length, c.wide);
        string->literal = text;
        string->literalLength = c.length;
        // Building the declaration turns the literal into the symbol's list of initial values, so
        // the text and its length must be set before this call.
        PcodellNode *decl = trnDecl(string, here());
        EXPECT_EQ(decl->opcode, I_DECL);
        EXPECT_EQ(trnDeclSymbol(decl), string);
        EXPECT_EQ(decl->data.decl.flags & DECL_EXTERN, 0);
        std::vector<int> bytes;
        // The list is walked in order, one item for each byte; the zero inside the text must
        // appear as an item and not end the string.
        for (const IData *item = string->idata; item != nullptr; item = item->next) {
            EXPECT_EQ(item->type, VALUE_INITIALIZER);
            bytes.push_back(item->value);
        }
        EXPECT_EQ(bytes, c.bytes) << c.wide;
        freePcodellTree(decl);
        // The text is a local array of this test, so the symbol must not go on pointing to it
        // after its row is done.
        string->literal = nullptr;
    }

    SymtblEntry *external = insertVariable("x", intOfSize(2, true), EXTERNAL, STORAGE_EXTERN, 1);
    PcodellNode *externDecl = trnDecl(external, here());
    // The flag comes from the symbol's STORAGE_EXTERN; the strings above, which are defined here,
    // must not have it.
    EXPECT_EQ(externDecl->data.decl.flags & DECL_EXTERN, DECL_EXTERN);
    freePcodellTree(externDecl);

    SymtblEntry *function = insertVariable("f", basic(BT_INT, 0, ROM_LOC, NEAR_RANGE), EXTERNAL,
                                           STORAGE_NONE, 1);
    PcodellNode *callee = trnIdentifier(function, here());
    EXPECT_EQ(trnCalleeSymbol(callee), function);
    // A null callee is allowed and simply has no symbol.
    EXPECT_EQ(trnCalleeSymbol(nullptr), nullptr);
    freePcodellTree(callee);
}

// The size is 1 by default and 2 with the large stack. It is asked for again after the switch
// because the answer depends on the current setting.
TEST_F(BuilderTest, FrameLinkSizeFollowsTheLargeStack)
{
    EXPECT_EQ(trnFrameLinkSize(), 1);
    setLargeStack(1);
    EXPECT_EQ(trnFrameLinkSize(), 2);
}

TEST_F(BuilderTest, OnlyTheDalvoFamilyHasATranslationTable)
{
    uint8_t bexa = 0;
    // Looks for the first processor code of the Bexa family instead of naming one. Code 0 serves
    // as "none found", so the search starts at 1, and the counter is an int because an 8-bit one
    // could never reach 256.
    for (int code = 1; code < 256 && bexa == 0; ++code) {
        if (ltprocFamily(static_cast<uint8_t>(code)) == CORE_BEXA)
            bexa = static_cast<uint8_t>(code);
    }
    ASSERT_NE(bexa, 0);
    setProcessor(bexa);
    // Choosing the table for another family must report error 1900 and return, so the test can
    // still read the message and the count of one error.
    std::string out = captured([] { selectTranslationTable(); });
    EXPECT_NE(out.find("[1900] Bexa processor core not supported"), std::string::npos) << out;
    EXPECT_EQ(getErrorCount(), 1u);
}

} // namespace
