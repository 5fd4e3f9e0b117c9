// The files of a compilation: nothing put in place or removed before the
// run has decided, each output settled by what the run came to, the file
// checked the file replaced, and an exit in the middle leaving no object.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "cerror.h"
#include "driver.h"
#include "linemarkers.h"
#include "runfiles.h"
#include "scratchfolder.h"
#include "tqassert.h"

namespace {

bool exists(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// A run in a folder of its own, the current folder while it lives, with an
// earlier run's object and error file in it.
class RunFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetDiagnostics();
        resetDriverState();
        ASSERT_NE(getcwd(cCwd, sizeof cCwd), nullptr);
        dir = folder.path();
        ASSERT_FALSE(dir.empty());
        ASSERT_EQ(chdir(dir.c_str()), 0);
        ASSERT_EQ(setenv("TMPDIR", dir.c_str(), 1), 0);
        scratch::put("unit.c", "int x;\n");
        scratch::put("unit.o", "old object");
        scratch::put("unit.err", "old errors");
        ASSERT_EQ(setupFileNames("unit.c", nullptr, nullptr, kDefaultDevice), 0);
    }
    void TearDown() override
    {
        resetDiagnostics();
        resetDriverState();
        ASSERT_EQ(chdir(cCwd), 0);
        unsetenv("TMPDIR");
    }
    // The files of the folder, one per line.
    std::string listing() const { return folder.listing(); }
    // The compiler's part of a run: the error file opened for its
    // diagnostics, the object written aside.
    static void compile(RunFiles &files, uint32_t diagnostic)
    {
        ASSERT_EQ(openErrorFile(files.errorFile().openStdio(true)), 0);
        files.noteErrorFileOpened();
        if (diagnostic != 0) {
            testing::internal::CaptureStdout();
            cerror(diagnostic);
            testing::internal::GetCapturedStdout();
        }
        std::FILE *object = files.object()->openStdio();
        ASSERT_NE(object, nullptr);
        std::fputs("new object", object);
        ASSERT_TRUE(files.object()->finish());
    }

    scratch::Folder folder{"tqcc-runfiles"};
    std::string dir;
    char cCwd[PATH_MAX];
};

TEST_F(RunFilesTest, NothingIsPutInPlaceOrRemovedBeforeTheRunHasDecided)
{
    struct Case {
        const char *what;
        uint32_t diagnostic;  // 0: none
        const char *object;   // what unit.o holds after the run; null: none
        const char *errors;   // the same for unit.err
    } cases[] = {
        {"a clean compilation", 0, "new object", nullptr},
        {"a warning", 2060, "new object", "Warning[2060] unit.c : shift expression has no effect\n"},
        {"an error", 1101, nullptr, "Error[1101] unit.c : lvalue required\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        resetDiagnostics();
        scratch::put("unit.o", "old object");
        scratch::put("unit.err", "old errors");
        RunFiles files(true);
        std::string tried, reason;
        ASSERT_TRUE(files.prepare("unit", tried, reason)) << reason;
        compile(files, c.diagnostic);
        EXPECT_EQ(scratch::fileText("unit.o"), "old object");
        EXPECT_EQ(scratch::fileText("unit.err"), "old errors");
        testing::internal::CaptureStdout();
        files.compilationDone(true);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(exists("unit.o"), c.object != nullptr);
        if (c.object != nullptr) {
            EXPECT_EQ(scratch::fileText("unit.o"), c.object);
        }
        EXPECT_EQ(exists("unit.err"), c.errors != nullptr);
        if (c.errors != nullptr) {
            EXPECT_EQ(scratch::fileText("unit.err"), c.errors);
        }
    }
    EXPECT_EQ(listing(), "unit.c\nunit.err\n") << "no temporary stays";
}

TEST_F(RunFilesTest, ARefusedOrFailedPreprocessorLeavesTheErrorFileByWhatItWrote)
{
    for (const bool wrote : {false, true}) {
        SCOPED_TRACE(wrote ? "the preprocessor's messages" : "no message");
        scratch::put("unit.o", "old object");
        scratch::put("unit.err", "old errors");
        {
            RunFiles files(true);
            std::string tried, reason;
            ASSERT_TRUE(files.prepare("unit", tried, reason)) << reason;
            if (wrote)
                scratch::put(files.preprocessorErrors(), "unit.c:1: unable to locate 'x.h'\n");
            files.dropAll();
        }
        EXPECT_EQ(scratch::fileText("unit.o"), "old object") << "refused: nothing changed";
        EXPECT_EQ(scratch::fileText("unit.err"), "old errors") << "refused: nothing changed";
        RunFiles files(true);
        std::string tried, reason;
        ASSERT_TRUE(files.prepare("unit", tried, reason)) << reason;
        if (wrote)
            scratch::put(files.preprocessorErrors(), "unit.c:1: unable to locate 'x.h'\n");
        files.runFailed();
        EXPECT_FALSE(exists("unit.o"));
        EXPECT_EQ(exists("unit.err"), wrote);
        if (wrote) {
            EXPECT_EQ(scratch::fileText("unit.err"), "unit.c:1: unable to locate 'x.h'\n");
        }
    }
}

// The name was resolved when the outputs were checked: should it come to
// lead to an input meanwhile (a symbolic link put there while the
// preprocessor ran), the input stays; and a file another run put in place
// meanwhile is not removed as this run's old one.
TEST_F(RunFilesTest, TheFileCheckedIsTheFileReplacedOrRemoved)
{
    {
        RunFiles files(true);
        std::string tried, reason;
        ASSERT_TRUE(files.prepare("unit", tried, reason)) << reason;
        compile(files, 0);
        std::remove("unit.o");
        ASSERT_EQ(symlink("unit.c", "unit.o"), 0);
        files.compilationDone(true);
        EXPECT_EQ(scratch::fileText("unit.c"), "int x;\n");
        EXPECT_EQ(scratch::fileText("unit.o"), "new object");
    }
    resetDiagnostics();
    scratch::put("unit.err", "old errors");
    RunFiles files(true);
    std::string tried, reason;
    ASSERT_TRUE(files.prepare("unit", tried, reason)) << reason;
    compile(files, 1101);
    scratch::put("other", "another run's object");
    ASSERT_EQ(std::rename("other", "unit.o"), 0);
    testing::internal::CaptureStdout();
    files.compilationDone(true);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(scratch::fileText("unit.o"), "another run's object");
}

TEST_F(RunFilesTest, AnExitInTheMiddleLeavesNoObjectAndNoTemporary)
{
    // A phase that ends the program through exit() while the object is
    // written aside.
    auto assertionInTheMiddle = [] {
        RunFiles files(true);
        std::string tried, reason;
        if (!files.prepare("unit", tried, reason))
            std::exit(2);
        compile(files, 0);
        TQ_ASSERT(tried == "never");
    };
    EXPECT_EXIT(assertionInTheMiddle(), ::testing::ExitedWithCode(1), "Assertion failed");
    EXPECT_EQ(listing(), "unit.c\n") << "neither the old object nor the old error file (nothing shown)";
}

TEST_F(RunFilesTest, PreprocessedFilesOfOneBaseHaveNamesOfTheirOwn)
{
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
}

// The files the preprocessed text names: every marker's name once, the
// name an escaped one stands for too, only existing files as inputs, the
// source once whatever it is called.
TEST_F(RunFilesTest, TheLineMarkersNameTheFilesTheRunRead)
{
    scratch::put("q\"h.h", "");
    scratch::put("b\\s.h", "");
    scratch::put("unit.i", "#line 1 \"unit.c\"\nint x;\n#line 1 \"./q\\\"h.h\"\n#  line 2 \"./b\\s.h\"\n"
                  "#line 3 \"unit.c\"\n# 4 \"no-marker.h\"\n  #line 5 \"indented.h\"\n#line 9 \"gone.h\"\n"
                  "#line 1 \"./unit.c\"\n#line 2 \"open");
    const std::vector<std::string> expected = {"unit.c", "./q\\\"h.h", "./q\"h.h", "./b\\s.h", "./bs.h",
                                               "gone.h", "./unit.c", "open"};
    EXPECT_EQ(markedFileNames("unit.i"), expected);
    const std::vector<InputFile> inputs = filesRead(inputFile("source file", "unit.c"), "unit.i");
    ASSERT_EQ(inputs.size(), 3u);
    EXPECT_EQ(inputs[0].name, "unit.c");
    EXPECT_EQ(inputs[1].name, "./q\"h.h");
    EXPECT_EQ(inputs[1].kind, "header file");
    EXPECT_EQ(inputs[1].namedBy, "source file 'unit.c'");
    EXPECT_EQ(inputs[2].name, "./b\\s.h");
    EXPECT_TRUE(markedFileNames("missing.i").empty());
}

// A marker split across the blocks the text is read in is read whole.
TEST_F(RunFilesTest, AMarkerAcrossBlocksIsReadWhole)
{
    std::string text(65536 - 10, 'x');
    text += "\n#line 1 \"a-header-name-across-the-block-boundary.h\"\n";
    scratch::put("big.i", text);
    EXPECT_EQ(markedFileNames("big.i"), std::vector<std::string>{"a-header-name-across-the-block-boundary.h"});
}

} // namespace
