// The temporary files of a compilation: removed at the normal end, and with
// the object when the program exits in the middle (an internal assertion).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "runcleanup.h"
#include "tqassert.h"

namespace {

class RunCleanupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tqcc-cleanup.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        preprocessed = dir + "/unit.i";
        object = dir + "/unit.o";
        touch(preprocessed);
        touch(object);
    }
    void TearDown() override
    {
        std::remove(preprocessed.c_str());
        std::remove(object.c_str());
        rmdir(dir.c_str());
    }
    static void touch(const std::string &name)
    {
        FILE *file = std::fopen(name.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs("x\n", file);
        std::fclose(file);
    }
    static bool exists(const std::string &name) { return access(name.c_str(), F_OK) == 0; }

    std::string dir, preprocessed, object;
};

TEST_F(RunCleanupTest, TheNormalEndRemovesThePreprocessedFileOnly)
{
    armRunCleanup(preprocessed.c_str(), object.c_str());
    finishRunCleanup();
    EXPECT_FALSE(exists(preprocessed));
    EXPECT_TRUE(exists(object));
    // Once finished, nothing more goes.
    touch(preprocessed);
    finishRunCleanup();
    EXPECT_TRUE(exists(preprocessed));
}

TEST_F(RunCleanupTest, AnAssertionInTheMiddleLeavesNeitherFile)
{
    EXPECT_EXIT(
        {
            armRunCleanup(preprocessed.c_str(), object.c_str());
            TQ_ASSERT(preprocessed.empty());
        },
        ::testing::ExitedWithCode(1), "Assertion failed: preprocessed.empty()");
    EXPECT_FALSE(exists(preprocessed));
    EXPECT_FALSE(exists(object));
}

TEST_F(RunCleanupTest, AnExitAfterTheEndRemovesNothing)
{
    EXPECT_EXIT(
        {
            armRunCleanup(preprocessed.c_str(), object.c_str());
            finishRunCleanup();
            touch(preprocessed);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(exists(preprocessed));
    EXPECT_TRUE(exists(object));
}

} // namespace
