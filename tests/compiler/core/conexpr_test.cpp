// Folding of constant products.
#include <gtest/gtest.h>

#include "cerror.h"
#include "const.h"
#include "driver.h"

namespace {

// Multiplies constants with const_multiplicative_expr and checks the type and value of the
// product, which replaces the left operand. Operands are built from a type code and a raw 32-bit
// word, so negative values appear as bit patterns. A type code that is not arithmetic must end in
// an ErrorJump.
ConstValue constOf(uint8_t type, uint32_t word) { return makeConstValue(type, word); }

// type and asInt describe the product: char 0xFE is -2, so times int 3 it must give INT_TYPE and
// -6.
struct ProductCase {
    const char *what;
    ConstValue left;
    ConstValue right;
    uint8_t type;
    int32_t asInt;
};

TEST(ConstValueTest, ProductsAtTheCommonWidth)
{
    // Products wrap at the width of their type: 300 * 300 is 90000, or 0x15F90, and its low 16
    // bits give 24464.
    const ProductCase cases[] = {
        {"uchar 16 * uchar 16 wraps to 0", constOf(UCHAR_TYPE, 16), constOf(UCHAR_TYPE, 16), UCHAR_TYPE, 0},
        {"char 2 * int 3", constOf(CHAR_TYPE, 2), constOf(INT_TYPE, 3), INT_TYPE, 6},
        {"char -2 * int 3", constOf(CHAR_TYPE, 0xFE), constOf(INT_TYPE, 3), INT_TYPE, -6},
        {"int 300 * int 300 wraps at 16 bits", constOf(INT_TYPE, 300), constOf(INT_TYPE, 300), INT_TYPE,
         static_cast<int16_t>(90000 & 0xFFFF)},
        {"uint 0xFFFF * uint 0xFFFF", constOf(UINT_TYPE, 0xFFFF), constOf(UINT_TYPE, 0xFFFF), UINT_TYPE, 1},
        {"short long keeps 32 bits", constOf(SHORTLONG_TYPE, 0x10000), constOf(SHORTLONG_TYPE, 0x100),
         SHORTLONG_TYPE, 0x1000000},
        {"long wraps at 32 bits", constOf(LONG_TYPE, 0x10000), constOf(LONG_TYPE, 0x10000), LONG_TYPE, 0},
        {"long min * -1", constOf(LONG_TYPE, 0x80000000), constOf(LONG_TYPE, 0xFFFFFFFF), LONG_TYPE,
         INT32_MIN},
    };
    for (const ProductCase &c : cases) {
        // Copies, because the call overwrites its left operand and the table is const.
        ConstValue l = c.left, r = c.right;
        const_multiplicative_expr(l, r, '*');
        EXPECT_EQ(l.type, c.type) << c.what;
        EXPECT_EQ(const_int_value(l), c.asInt) << c.what;
    }

    ConstValue l = constOf(INT_TYPE, 300);
    ConstValue r = makeFloatConstValue(1.5f);
    const_multiplicative_expr(l, r, '*');
    EXPECT_EQ(l.type, FLOAT_TYPE);
    EXPECT_FLOAT_EQ(l.value.flt, 450.0f);
}

TEST(ConstProductTest, NonArithmeticCodeIsAnInternalError)
{
    // No fixture resets the global diagnostics here, so the test does it before and after.
    resetDiagnostics();
    ConstValue l = constOf(9, 2), r = constOf(INT_TYPE, 3);
    testing::internal::CaptureStdout();
    bool jumped = false;
    try {
        const_multiplicative_expr(l, r, '*');
    } catch (const ErrorJump &) {
        jumped = true;
    }
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(jumped);
    EXPECT_NE(out.find("Fatal [100] -internal- Arithmetic type required in const_multiplicative_expr()"),
              std::string::npos)
        << out;
    // The type check must come before any change to the operands.
    EXPECT_EQ(l.type, 9);  // no product stored
    EXPECT_EQ(const_int_value(r), 3);
    resetDiagnostics();
}

}  // namespace
