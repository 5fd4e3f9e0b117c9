/*
 * Exercises TQ_ASSERT through a small helper, with a condition that holds and one that ends the
 * process, and confirms that the tests run with a fixed clock and time zone.
 */
#include "tqassert.h"

#include <gtest/gtest.h>

namespace {

int checkedHalf(int value)
{
    TQ_ASSERT(value % 2 == 0);
    return value / 2;
}

TEST(TqAssert, PassingCheckReturnsNormally)
{
    EXPECT_EQ(checkedHalf(8), 4);
}

TEST(TqAssertDeathTest, FailingCheckNamesExpressionModuleAndLineAndExitsWithOne)
{
    // The failing call runs in a child process, whose error output is matched.
    EXPECT_EXIT(checkedHalf(3), testing::ExitedWithCode(1),
                "Assertion failed: value % 2 == 0, module tqassert_test.cpp, line [0-9]+");
}

TEST(TqAssertEnvironment, TestsRunWithFixedClock)
{
    const char *epoch = std::getenv("SOURCE_DATE_EPOCH");
    ASSERT_NE(epoch, nullptr);
    EXPECT_STREQ(epoch, "1021372200");
    const char *tz = std::getenv("TZ");
    ASSERT_NE(tz, nullptr);
    EXPECT_STREQ(tz, "UTC");
}

} // namespace
