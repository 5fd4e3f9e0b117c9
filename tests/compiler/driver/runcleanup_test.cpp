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

// The error file is written under a temporary beside it and put in place
// when the run ends: renamed when it stays, else an earlier file of the name
// goes too. Before the compiler opened it, it holds what the preprocessor
// wrote, which stays only when it is not nothing.
TEST_F(RunCleanupTest, TheErrorFileIsPutInPlaceAtTheEnd)
{
    const std::string errorFile = dir + "/unit.err";
    struct Case {
        const char *what;
        bool opened;      // the compiler opened the temporary
        const char *text; // what the temporary holds; null: it was removed
        bool stays;
    } cases[] = {
        {"kept by the compiler", true, "Error[1105] x.c 1 : text\n", true},
        {"kept empty by the compiler (an error counted before)", true, "", true},
        {"removed by the compiler", true, nullptr, false},
        {"the preprocessor's messages", false, "x.c:1: message\n", true},
        {"nothing from the preprocessor", false, "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        touch(errorFile);  // an earlier run's
        const std::string temporary = makeErrorFileTemporary(errorFile);
        ASSERT_EQ(temporary.rfind(errorFile + ".tmp", 0), 0u) << temporary;
        armRunCleanup(preprocessed.c_str(), object.c_str(), temporary.c_str(), errorFile.c_str());
        if (c.opened)
            noteErrorFileOpened();
        if (c.text == nullptr) {
            std::remove(temporary.c_str());
        } else {
            FILE *file = std::fopen(temporary.c_str(), "w");
            ASSERT_NE(file, nullptr);
            std::fputs(c.text, file);
            std::fclose(file);
        }
        finishRunCleanup();
        EXPECT_FALSE(exists(temporary));
        EXPECT_EQ(exists(errorFile), c.stays);
        if (c.stays && c.text != nullptr && c.text[0] != '\0') {
            FILE *file = std::fopen(errorFile.c_str(), "r");
            ASSERT_NE(file, nullptr);
            char line[64] = {};
            EXPECT_NE(std::fgets(line, sizeof line, file), nullptr);
            std::fclose(file);
            EXPECT_STREQ(line, c.text);
        }
        std::remove(errorFile.c_str());
        touch(preprocessed);
    }
    // A device is written in place: no temporary.
    EXPECT_EQ(makeErrorFileTemporary("/dev/null"), "");
}

// A run that shows nothing removes the error file that was there when it
// began, never one that another run (of a source of the same base name, at
// the same time) put there meanwhile.
TEST_F(RunCleanupTest, AnotherRunsErrorFileStays)
{
    const std::string errorFile = dir + "/unit.err";
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "an earlier file replaced" : "no earlier file");
        if (earlier)
            touch(errorFile);
        const std::string temporary = makeErrorFileTemporary(errorFile);
        armRunCleanup(preprocessed.c_str(), object.c_str(), temporary.c_str(), errorFile.c_str());
        noteErrorFileOpened();
        // The other run puts its file in place by a rename, as this one does.
        const std::string others = dir + "/other.err";
        touch(others);
        ASSERT_EQ(std::rename(others.c_str(), errorFile.c_str()), 0);
        std::remove(temporary.c_str());  // this run's rule removed its own
        finishRunCleanup();
        EXPECT_TRUE(exists(errorFile));
        std::remove(errorFile.c_str());
        touch(preprocessed);
    }
}

TEST_F(RunCleanupTest, PreprocessedFilesOfOneBaseHaveNamesOfTheirOwn)
{
    const char *saved = std::getenv("TMPDIR");
    const std::string previous = saved != nullptr ? saved : "";
    ASSERT_EQ(setenv("TMPDIR", dir.c_str(), 1), 0);
    std::string tried, reason;
    const std::string first = makePreprocessedTemporary("status", tried, reason);
    const std::string second = makePreprocessedTemporary("status", tried, reason);
    EXPECT_EQ(first.rfind(dir + "/tqcc-status-", 0), 0u) << first;
    EXPECT_EQ(first.size(), dir.size() + std::string("/tqcc-status-XXXXXX.i").size()) << first;
    EXPECT_NE(first, second);
    EXPECT_TRUE(exists(first));
    EXPECT_TRUE(exists(second));
    std::remove(first.c_str());
    std::remove(second.c_str());
    // A base name of any length gives a name a folder takes.
    const std::string longer = makePreprocessedTemporary(std::string(300, 'b'), tried, reason);
    EXPECT_FALSE(longer.empty()) << reason;
    std::remove(longer.c_str());

    ASSERT_EQ(setenv("TMPDIR", (dir + "/nosuch").c_str(), 1), 0);
    EXPECT_EQ(makePreprocessedTemporary("status", tried, reason), "");
    EXPECT_EQ(tried, dir + "/nosuch/tqcc-status-XXXXXX.i");
    EXPECT_EQ(reason, "Folder '" + dir + "/nosuch' does not exist.");
    if (saved != nullptr)
        setenv("TMPDIR", previous.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

} // namespace
