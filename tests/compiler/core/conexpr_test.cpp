// Folding of constant products.
#include <gtest/gtest.h>

#include "cerror.h"
#include "const.h"
#include "driver.h"

namespace {

ConstValue cv(uint8_t type, uint32_t word) { return makeConstValue(type, word); }

struct ProductCase {
    const char *what;
    ConstValue left;
    ConstValue right;
    uint8_t type;
    int32_t asInt;
};

TEST(ConstValueTest, ProductsAtTheCommonWidth)
{
    const ProductCase cases[] = {
        {"uchar 16 * uchar 16 wraps to 0", cv(UCHAR_TYPE, 16), cv(UCHAR_TYPE, 16), UCHAR_TYPE, 0},
        {"char 2 * int 3", cv(CHAR_TYPE, 2), cv(INT_TYPE, 3), INT_TYPE, 6},
        {"char -2 * int 3", cv(CHAR_TYPE, 0xFE), cv(INT_TYPE, 3), INT_TYPE, -6},
        {"int 300 * int 300 wraps at 16 bits", cv(INT_TYPE, 300), cv(INT_TYPE, 300), INT_TYPE,
         static_cast<int16_t>(90000 & 0xFFFF)},
        {"uint 0xFFFF * uint 0xFFFF", cv(UINT_TYPE, 0xFFFF), cv(UINT_TYPE, 0xFFFF), UINT_TYPE, 1},
        {"short long keeps 32 bits", cv(SHORTLONG_TYPE, 0x10000), cv(SHORTLONG_TYPE, 0x100),
         SHORTLONG_TYPE, 0x1000000},
        {"long wraps at 32 bits", cv(LONG_TYPE, 0x10000), cv(LONG_TYPE, 0x10000), LONG_TYPE, 0},
        {"long min * -1", cv(LONG_TYPE, 0x80000000), cv(LONG_TYPE, 0xFFFFFFFF), LONG_TYPE,
         INT32_MIN},
    };
    for (const ProductCase &c : cases) {
        ConstValue l = c.left, r = c.right;
        const_multiplicative_expr(l, r, '*');
        EXPECT_EQ(l.type, c.type) << c.what;
        EXPECT_EQ(const_int_value(l), c.asInt) << c.what;
    }

    ConstValue l = cv(INT_TYPE, 300);
    ConstValue r = makeFloatConstValue(1.5f);
    const_multiplicative_expr(l, r, '*');
    EXPECT_EQ(l.type, FLOAT_TYPE);
    EXPECT_FLOAT_EQ(l.value.flt, 450.0f);
}

TEST(ConstProductTest, NonArithmeticCodeIsAnInternalError)
{
    resetDiagnostics();
    ConstValue l = cv(9, 2), r = cv(INT_TYPE, 3);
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
    EXPECT_EQ(l.type, 9);  // no product stored
    EXPECT_EQ(const_int_value(r), 3);
    resetDiagnostics();
}

}  // namespace
