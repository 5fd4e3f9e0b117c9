// Constant folding gives what the generated code computes: conversions
// between every integer size and signedness, floats truncated to integers,
// and right shifts that fill with zeros. The expected values come from a
// reference written with the host's fixed-width types.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "source_fixture.h"

namespace {

// An integer of the target: its width in bits (8, 16, 24 or 32) and sign.
struct Width {
    uint32_t bits;
    bool isSigned;
};

// The value v as an integer of the width holds it.
int64_t reference(int64_t v, Width w)
{
    const uint32_t word = static_cast<uint32_t>(v);
    switch (w.bits) {
    case 8:
        return w.isSigned ? static_cast<int64_t>(static_cast<int8_t>(word))
                          : static_cast<int64_t>(static_cast<uint8_t>(word));
    case 16:
        return w.isSigned ? static_cast<int64_t>(static_cast<int16_t>(word))
                          : static_cast<int64_t>(static_cast<uint16_t>(word));
    case 24: {
        const int64_t low = word & 0xFFFFFFu;
        return w.isSigned && low >= 0x800000 ? low - 0x1000000 : low;
    }
    default:
        return w.isSigned ? static_cast<int64_t>(static_cast<int32_t>(word))
                          : static_cast<int64_t>(word);
    }
}

// A right shift as the generated code makes it: the value's bits at the
// width, shifted with zeros coming in, read back at the width.
int64_t referenceShift(int64_t v, Width w, unsigned count)
{
    const uint32_t mask = w.bits == 32 ? 0xFFFFFFFFu : (1u << w.bits) - 1u;
    const uint32_t bits = static_cast<uint32_t>(v) & mask;
    return reference(static_cast<int64_t>(bits >> count), w);
}

const Width kWidths[] = {{8, true},  {8, false},  {16, true}, {16, false},
                         {24, true}, {24, false}, {32, true}, {32, false}};

class FoldTest : public SourceTest {
protected:
    static uint8_t codeOf(Width w)
    {
        static const uint8_t codes[] = {CHAR_TYPE, INT_TYPE, SHORTLONG_TYPE, LONG_TYPE};
        return static_cast<uint8_t>(codes[w.bits / 8 - 1] + (w.isSigned ? 0 : 1));
    }

    static Type *typeOf(Width w) { return intOfSize(w.bits / 8, w.isSigned); }

    static uint8_t code(const PcodellNode *n) { return n->data.expr.cnst.value.type; }

    // A constant of the width whose value is v as that width holds it.
    static PcodellNode *constantOf(int64_t v, Width w)
    {
        PcodellNode *n = constant(codeOf(w), static_cast<uint32_t>(reference(v, w)));
        n->type = typeOf(w);
        return n;
    }

    // Checks a folded node against the expected value of the width: its
    // code, its operation, the value every reader sees, and for 24 bits the
    // whole word (sign-extended when signed, within 24 bits otherwise).
    static void expectFolded(const PcodellNode *n, Width w, int64_t expected, const std::string &what)
    {
        static const int opcodes[] = {I_CNST8, I_CNST16, I_CNST24, I_CNST32};
        ASSERT_TRUE(isPcodellConstant(n)) << what;
        const ConstValue v = n->data.expr.cnst.value;
        EXPECT_EQ(v.type, codeOf(w)) << what;
        EXPECT_EQ(n->opcode, opcodes[w.bits / 8 - 1]) << what;
        const int64_t read = w.isSigned ? static_cast<int64_t>(const_int_value(v))
                                        : static_cast<int64_t>(const_uint_value(v));
        EXPECT_EQ(read, expected) << what;
        if (w.bits == 24) {
            EXPECT_EQ(static_cast<uint32_t>(v.value.int32), static_cast<uint32_t>(expected)) << what;
        }
    }

    // A conversion also gives the node the target type.
    static void expectConverted(const PcodellNode *n, Width w, int64_t expected,
                                const std::string &what)
    {
        expectFolded(n, w, expected, what);
        ASSERT_NE(n->type, nullptr) << what;
        EXPECT_EQ(sizeofType(n->type), w.bits / 8) << what;
        EXPECT_EQ((n->type->data.basic.flags & BF_SIGNED) != 0, w.isSigned) << what;
    }

    static std::string name(Width w)
    {
        return std::string(w.isSigned ? "signed " : "unsigned ") + std::to_string(w.bits);
    }
};

TEST_F(FoldTest, IntegerConversionsBetweenEverySizeAndSignedness)
{
    const int64_t values[] = {0,        1,           -1,         -2,          0x7F,
                              -0x80,    0xFF,        0x1234,     -0x1234,     0x7FFF,
                              -0x8000,  0xFFFF,      0x7FFFFF,   -0x800000,   0xFFFFFF,
                              0x345678, 0x12345678,  -0x12345678, 0x7FFFFFFF, -0x7FFFFFFF - 1,
                              0xFFFFFFFF, 0xFFFE8000};
    for (const Width from : kWidths) {
        for (const Width to : kWidths) {
            for (const int64_t v : values) {
                const int64_t source = reference(v, from);
                const std::string what =
                    name(from) + " " + std::to_string(source) + " to " + name(to);
                PcodellNode *n = constantOf(v, from);
                PcodellNode *converted = trnConvert(n, typeOf(to), here());
                EXPECT_EQ(converted, n) << what;
                expectConverted(converted, to, reference(source, to), what);
                freePcodellTree(converted);
            }
        }
    }
}

TEST_F(FoldTest, FloatsTruncateTowardZeroThenNarrow)
{
    const float values[] = {-2.5f, 2.5f, 65535.9f, -0.5f, 0.5f, -3.7f, 255.5f, 256.0f,
                            -129.25f, 70000.75f, -8388609.0f, 16777215.0f, 2147483520.0f};
    for (const float f : values) {
        for (const Width to : kWidths) {
            const std::string what = std::to_string(f) + " to " + name(to);
            PcodellNode *n = floatConstant(f);
            PcodellNode *converted = trnConvert(n, typeOf(to), here());
            expectConverted(converted, to, reference(static_cast<int64_t>(std::trunc(f)), to), what);
            freePcodellTree(converted);
        }
    }
}

TEST_F(FoldTest, RightShiftsFillWithZerosAtTheOperandsWidth)
{
    const int64_t values[] = {-1, -8, -2, -0x12345678, -0x7FFFFFFF - 1, 0x7FFFFFFF, 0x96};
    const unsigned counts[] = {0, 1, 3, 7, 8, 15, 16, 23, 24, 31};
    for (const Width w : kWidths) {
        for (const int64_t v : values) {
            for (const unsigned count : counts) {
                const int64_t left = reference(v, w);
                const std::string what =
                    name(w) + " " + std::to_string(left) + " >> " + std::to_string(count);
                PcodellNode *n =
                    trnShiftRight(constantOf(v, w), constant(UCHAR_TYPE, count), here());
                expectFolded(n, w, referenceShift(left, w, count), what);
                freePcodellTree(n);
            }
        }
    }
}

// A pointer is unsigned: an integer widens to a pointer with zeros, as the
// generated conversion does, and a pointer converted to an integer takes the
// integer's sign, also between one size.
TEST_F(FoldTest, PointerConversionsOfConstantsReadThePointerAsUnsigned)
{
    Type *nearData = pointerTo(basic(BT_CHAR, 0, RAM_LOC, NEAR_RANGE));
    Type *farRom = pointerTo(basic(BT_CHAR, 0, ROM_LOC, FAR_RANGE));
    struct Case {
        const char *what;
        Width from;  // bits 0: the pointer `source`
        Type *source;
        uint32_t word;
        Type *target;
        uint8_t code;
        uint32_t expected;  // the whole word
    };
    const Case cases[] = {
        {"signed char -1 to a near pointer", {8, true}, nullptr, 0xFF, nearData, UINT_TYPE, 0xFF},
        {"int -2 to a far pointer", {16, true}, nullptr, 0xFFFE, farRom, USHORTLONG_TYPE, 0xFFFE},
        {"long -1 to a far pointer", {32, true}, nullptr, 0xFFFFFFFF, farRom, USHORTLONG_TYPE,
         0xFFFFFF},
        {"far pointer to a near pointer", {0, false}, farRom, 0x00ABCDEF, nearData, UINT_TYPE,
         0xCDEF},
        {"near pointer to a far pointer", {0, false}, nearData, 0x8001, farRom, USHORTLONG_TYPE,
         0x8001},
        {"near pointer to long", {0, false}, nearData, 0x8001, intOfSize(4, true), LONG_TYPE,
         0x8001},
        {"far pointer to signed long", {0, false}, farRom, 0x00800000, intOfSize(4, true),
         LONG_TYPE, 0x00800000},
        {"near pointer to int of one size", {0, false}, nearData, 0x8000, intOfSize(2, true),
         INT_TYPE, 0x8000},
        {"far pointer to short long of one size", {0, false}, farRom, 0x00800000,
         intOfSize(3, true), SHORTLONG_TYPE, 0xFF800000},
        {"far pointer to char", {0, false}, farRom, 0x00123480, intOfSize(1, true), CHAR_TYPE,
         0x80},
    };
    for (const Case &c : cases) {
        PcodellNode *n;
        if (c.source == nullptr) {
            n = constantOf(static_cast<int32_t>(c.word), c.from);
        } else {
            n = constant(sizeofType(c.source) == 2 ? UINT_TYPE : USHORTLONG_TYPE, c.word);
            n->type = c.source;
        }
        PcodellNode *converted = trnConvert(n, c.target, here());
        EXPECT_EQ(converted, n) << c.what;
        EXPECT_EQ(code(n), c.code) << c.what;
        const uint32_t mask = constTypeBits(c.code) == 8 ? 0xFFu
                              : constTypeBits(c.code) == 16 ? 0xFFFFu : 0xFFFFFFFFu;
        EXPECT_EQ(static_cast<uint32_t>(n->data.expr.cnst.value.value.int32) & mask, c.expected)
            << c.what;
        freePcodellTree(converted);
    }
}

// Whole statements: a cast of a cast widens by the inner type's sign and
// width, and a shifted negative value takes zeros at the width it is
// shifted at (int with -Oi, its own char width without).
TEST_F(FoldTest, FoldedStatementsAgreeWithTheCode)
{
    struct Case {
        const char *text;
        bool promote;
        const char *tree;
    };
    const Case cases[] = {
        {"long l; void t(void) { l = (int)-2.5; }", false,
         "I_MOV32(I_IND32RAM16(I_IDRAM16 l), I_CNST32 -2)"},
        {"long l; void t(void) { l = (long)(short long)0x12345678; }", false,
         "I_MOV32(I_IND32RAM16(I_IDRAM16 l), I_CNST32 3430008)"},
        {"long l; void t(void) { l = (long)(short long)0x00876543; }", false,
         "I_MOV32(I_IND32RAM16(I_IDRAM16 l), I_CNST32 -7903933)"},
        {"long l; void t(void) { l = (long)(unsigned short long)-1; }", false,
         "I_MOV32(I_IND32RAM16(I_IDRAM16 l), I_CNST32 16777215)"},
        {"int i; void t(void) { i = -8 >> 1; }", true,
         "I_MOV16(I_IND16RAM16(I_IDRAM16 i), I_CNST16 32764)"},
        {"int i; void t(void) { i = -8 >> 1; }", false,
         "I_MOV16(I_IND16RAM16(I_IDRAM16 i), I_CNST16 124)"},
        {"long l; void t(void) { l = (long)-8 >> 1; }", false,
         "I_MOV32(I_IND32RAM16(I_IDRAM16 l), I_CNST32 2147483644)"},
        // A 24-bit sum that carried past bit 23 is read at 24 bits.
        {"long l; void t(void) { l = (short long)0x7FFFFF + (short long)1; }", false,
         "I_MOV32(I_IND32RAM16(I_IDRAM16 l), I_CNST32 -8388608)"},
        {"long l; void t(void) { l = ((short long)0x7FFFFF + (short long)1) >> 1; }", false,
         "I_MOV32(I_IND32RAM16(I_IDRAM16 l), I_CNST32 4194304)"},
        // ... and so by a comparison, a division and an equality that follow it.
        {"long l; void t(void) { l = (short long)0x7FFFFF + (short long)1 < 0; }", false,
         "I_MOV32(I_IND32RAM16(I_IDRAM16 l), I_CNST32 1)"},
        {"long l; void t(void) { l = ((short long)0x7FFFFF + (short long)1) / (short long)2; }", false,
         "I_MOV32(I_IND32RAM16(I_IDRAM16 l), I_CNST32 -4194304)"},
        {"long l; void t(void) { l = (unsigned short long)0xFFFFFF + (unsigned short long)1 == 0; }",
         false, "I_MOV32(I_IND32RAM16(I_IDRAM16 l), I_CNST32 1)"},
        {"long l; void t(void) { l = (short long)0x400000 * (short long)2 > 0; }", false,
         "I_MOV32(I_IND32RAM16(I_IDRAM16 l), I_CNST32 0)"},
        {"long l; void t(void) { l = (short long)0x12345678 == (short long)0x345678; }", false,
         "I_MOV32(I_IND32RAM16(I_IDRAM16 l), I_CNST32 1)"},
        {"long l; void t(void) { l = (short long)0x12345678 / (short long)0x10000; }", false,
         "I_MOV32(I_IND32RAM16(I_IDRAM16 l), I_CNST32 52)"},
        {"long l; void t(void) { l = (short long)1 << 23; }", false,
         "I_MOV32(I_IND32RAM16(I_IDRAM16 l), I_CNST32 -8388608)"},
    };
    for (const Case &c : cases) {
        resetDiagnostics();
        setNoIntegerPromotion(c.promote ? 0 : 1);
        const std::vector<std::string> trees = body(c.text);
        setNoIntegerPromotion(1);
        EXPECT_EQ(getErrorCount(), 0u) << c.text << "\n" << output;
        bool found = false;
        for (const std::string &tree : trees)
            found = found || tree == c.tree;
        EXPECT_TRUE(found) << c.text << "\n" << ::testing::PrintToString(trees);
    }
}

} // namespace
