// Settings that the driver hands to the translation, the optimizer and the
// code generator: their values at start, and the flags stored as 0 or 1.
#include <gtest/gtest.h>

#include "gensettings.h"
#include "optsettings.h"
#include "ptrans.h"
#include "trnlayer.h"
#include "type.h"

namespace {

// The tests read the settings through their getters, then write them through their setters and
// read them back. There is no fixture, so the values are process-wide state that outlives a test:
// whatever a test changes it sets back at its end, or a later test, including the check of the
// start values, would see the change.
TEST(Settings, DefaultsAtStart)
{
    EXPECT_EQ(isParseTreeDump(), 0);
    EXPECT_EQ(getDefaultRange(RAM_LOC), FAR_RANGE);
    EXPECT_EQ(getDefaultRange(ROM_LOC), NEAR_RANGE);
    EXPECT_EQ(isNoIntegerPromotion(), 1);
    EXPECT_EQ(getPlainCharSigned(), 1);
    EXPECT_EQ(isStringMerging(), 1);
    EXPECT_EQ(getDefaultLocalStorage(), 102);
    EXPECT_EQ(isUnreachableCodeRemoval(), 1);
    EXPECT_EQ(isCodeStraightening(), 1);
    EXPECT_EQ(isTailMerging(), 1);
    EXPECT_EQ(isBranchOptimization(), 1);
    EXPECT_EQ(isWregTracking(), 1);
    EXPECT_EQ(isLargeStack(), 0);
    EXPECT_EQ(isUseLfsr(), 0);
    EXPECT_EQ(getTreeTrace(), 0);
    EXPECT_EQ(getBankingOptLevel(), 2);
}

TEST(Settings, FlagsStoreZeroOrOne)
{
    struct Flag {
        void (*set)(int);
        int (*get)();
        // This value is what the loop leaves behind, so it has to agree with the start value
        // asserted in DefaultsAtStart.
        int initial;
    } flags[] = {
        {setNoIntegerPromotion, isNoIntegerPromotion, 1}, {setPlainCharSigned, getPlainCharSigned, 1},
        {setStringMerging, isStringMerging, 1},           {setUnreachableCodeRemoval, isUnreachableCodeRemoval, 1},
        {setCodeStraightening, isCodeStraightening, 1},   {setTailMerging, isTailMerging, 1},
        {setBranchOptimization, isBranchOptimization, 1}, {setWregTracking, isWregTracking, 1},
        {setLargeStack, isLargeStack, 0},                 {setUseLfsr, isUseLfsr, 0},
    };
    for (const Flag &f : flags) {
        // Since 7 is neither 0 nor 1, a setter that stored its argument unchanged would fail the
        // next check.
        f.set(7);
        EXPECT_EQ(f.get(), 1);
        f.set(0);
        EXPECT_EQ(f.get(), 0);
        f.set(f.initial);
    }
}

TEST(Settings, DefaultRangePerLocation)
{
    setDefaultRange(RAM_LOC, NEAR_RANGE);
    EXPECT_EQ(getDefaultRange(RAM_LOC), NEAR_RANGE);
    EXPECT_EQ(getDefaultRange(ROM_LOC), NEAR_RANGE);
    setDefaultRange(ROM_LOC, FAR_RANGE);
    EXPECT_EQ(getDefaultRange(ROM_LOC), FAR_RANGE);
    setDefaultRange(RAM_LOC, FAR_RANGE);
    setDefaultRange(ROM_LOC, NEAR_RANGE);
}

TEST(SettingsDeathTest, DefaultRangeOfNoLocationIsAnInternalError)
{
    // EXPECT_EXIT runs the call in a child process, so its exit with code 1 does not end the test
    // program.
    EXPECT_EXIT(getDefaultRange(NO_LOC), ::testing::ExitedWithCode(1), "Assertion failed: 0");
    EXPECT_EXIT(setDefaultRange(7, FAR_RANGE), ::testing::ExitedWithCode(1), "Assertion failed: 0");
}

} // namespace
