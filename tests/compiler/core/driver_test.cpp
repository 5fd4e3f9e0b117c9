// The driver's getters and setters, program directory, quiet scan, totals
// and file-name derivation.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "cerror.h"
#include "driver.h"

namespace {

// Checks the driver's settings, program directory, quiet option, totals and derived file names.
// The settings and names live in global state that outlasts a test, so this fixture resets the
// driver and the diagnostics both before and after each test that uses it. FileNamesTest builds on
// it and also moves into a fresh temporary folder, because relative names are completed from the
// current directory. The directory and quiet tests pass their whole input as arguments and need no
// fixture.
class DriverStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetDriverState();
        resetDiagnostics();
    }
    void TearDown() override
    {
        resetDriverState();
        resetDiagnostics();
    }
};

TEST_F(DriverStateTest, SettingsStartAtTheirDefaultsAndStore)
{
    // These defaults hold because SetUp has just reset the state, so they must be read before the
    // setters below run.
    EXPECT_EQ(getProcessor(), 141);
    EXPECT_EQ(isGenericCore(), 0);
    EXPECT_EQ(getSourceListing(), 0);
    EXPECT_NE(isOptimizerEnabled(), 0);
    EXPECT_STREQ(getObjectFileName(), "");

    setProcessor(17);
    EXPECT_EQ(getProcessor(), 17);
    // Any nonzero argument is meant to be stored as 1, and the setter returns the stored value: 5
    // gives 1, and 0 gives 0.
    EXPECT_EQ(setGenericCore(5), 1);
    EXPECT_EQ(isGenericCore(), 1);
    EXPECT_EQ(setGenericCore(0), 0);
    setSourceListing(1);
    EXPECT_EQ(getSourceListing(), 1);
    setOptimizerEnabled(0);
    EXPECT_EQ(isOptimizerEnabled(), 0);
}

TEST(ProgramDirectory, DirectoryPartWithOneTrailingSlash)
{
    struct Case {
        const char *command;
        const char *directory;
    } cases[] = {
        {"/usr/local/bin/tqcc", "/usr/local/bin/"},
        {"bin/tqcc", "bin/"},
        {"tqcc", "./"},
        {"/tqcc", "/"},
        {"c:\\tools\\tqcc", "./"},  // one name: only '/' separates folders
        {"a\\b/tqcc", "a\\b/"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        // A call with no buffer asks for the size including the terminator, while a successful
        // call returns the length without it. For "bin/tqcc" that is 5 and then 4, so a result
        // below the size passed in means success.
        std::size_t needed = getProgramDirectory(nullptr, c.command, 0);
        EXPECT_EQ(needed, std::strlen(c.directory) + 1);
        // The filler is not zero, so a missing terminator would not go unnoticed in the string
        // comparison.
        std::vector<char> buffer(needed, 'z');
        EXPECT_EQ(getProgramDirectory(buffer.data(), c.command, buffer.size()), std::strlen(c.directory));
        EXPECT_STREQ(buffer.data(), c.directory);
        // One byte short: nothing written, the size needed returned.
        std::vector<char> small(needed - 1, 'z');
        // With 4 bytes for "bin/" the call returns 5, a result larger than the buffer, which is
        // how a caller can tell that it did not fit.
        EXPECT_EQ(getProgramDirectory(small.data(), c.command, small.size()), needed);
        EXPECT_EQ(std::string(small.begin(), small.end()), std::string(needed - 1, 'z'));
    }
}

TEST(QuietScan, OnlyLowerCaseTwoCharacterForms)
{
    // The option may stand at any place after the program name, and a bare "q" without its prefix
    // does not count.
    struct Case {
        std::vector<const char *> args;
        int quiet;
    } cases[] = {
        {{"tqcc", "-q"}, 1},         {{"tqcc", "x.c", "/q"}, 1}, {{"tqcc", "-Q"}, 0},
        {{"tqcc", "/Q"}, 0},         {{"tqcc", "-qq"}, 0},       {{"tqcc", "q"}, 0},
        {{"tqcc", "-w3", "-q"}, 1},  {{"tqcc"}, 0},
    };
    for (Case &c : cases) {
        // The cast drops const to fit an argv-style parameter. The strings are literals, so
        // isQuiet may read them but must not write to them.
        EXPECT_EQ(isQuiet(static_cast<int>(c.args.size()), const_cast<char **>(c.args.data())), c.quiet)
            << c.args.back();
    }
}

TEST_F(DriverStateTest, TotalsFollowTheWarningLevel)
{
    struct Case {
        uint32_t level;
        const char *out;
    } cases[] = {
        {1, "Errors:    0\n"},
        {2, "Errors:    0\nWarnings:  0\n"},
        {3, "Errors:    0\nWarnings:  0\nMessages:  0\n"},
    };
    for (const Case &c : cases) {
        // Each level adds one line to the output of the level below it. The zero counts rely on
        // the diagnostics reset in SetUp.
        setWarningLevel(c.level);
        testing::internal::CaptureStdout();
        printTotals();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out);
    }
}

class FileNamesTest : public DriverStateTest {
protected:
    void SetUp() override
    {
        // The base setup has to be called by hand, since overriding it replaces the reset of the
        // driver state.
        DriverStateTest::SetUp();
        char buffer[4096];
        ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
        saved = buffer;
        // mkdtemp writes the generated name over the X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/tqcc-names.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        ASSERT_EQ(chdir(dir.c_str()), 0);
        // The directory is asked for again because the system may spell it differently from the
        // name used in chdir, for example when /tmp is a symbolic link. Expected paths are built
        // from this spelling.
        ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
        cwd = buffer;
    }
    void TearDown() override
    {
        // The process must leave the folder before it is removed. rmdir deletes just an empty
        // directory, so tests here should not leave files in it.
        EXPECT_EQ(chdir(saved.c_str()), 0);
        rmdir(dir.c_str());
        DriverStateTest::TearDown();
    }
    std::string saved, dir, cwd;
};

TEST_F(FileNamesTest, DerivedNames)
{
    // A null fe or fo asks for a derived name. Only the last extension is replaced, so "a.b.c"
    // gives "a.b.o", and a leading dot starts no extension, so ".hidden" gains ".c". For
    // "sub/../lib/m" the current name keeps its dots while the full path is folded to lib/m.c,
    // though none of those folders exist.
    struct Case {
        const char *source, *fe, *fo;
        std::string current, full, error, object, preprocessed;
    } cases[] = {
        {"x.c", nullptr, nullptr, "x.c", cwd + "/x.c", cwd + "/x.err", cwd + "/x.o", "x.i"},
        {"prog", nullptr, nullptr, "prog.c", cwd + "/prog.c", cwd + "/prog.err", cwd + "/prog.o", "prog.i"},
        // Outputs go to the current directory even when the source lies elsewhere.
        {"/src/app/main.c", nullptr, nullptr, "/src/app/main.c", "/src/app/main.c", cwd + "/main.err",
         cwd + "/main.o", "main.i"},
        {"sub/../lib/m", nullptr, nullptr, "sub/../lib/m.c", cwd + "/lib/m.c", cwd + "/m.err", cwd + "/m.o",
         "m.i"},
        {"a.b.c", nullptr, nullptr, "a.b.c", cwd + "/a.b.c", cwd + "/a.b.err", cwd + "/a.b.o", "a.b.i"},
        {"./.hidden", nullptr, nullptr, "./.hidden.c", cwd + "/.hidden.c", cwd + "/.hidden.err",
         cwd + "/.hidden.o", ".hidden.i"},
        // Only '/' separates folders: a backslash is part of the name.
        {"win\\dir\\w.C", nullptr, nullptr, "win\\dir\\w.C", cwd + "/win\\dir\\w.C", cwd + "/win\\dir\\w.err",
         cwd + "/win\\dir\\w.o", "win\\dir\\w.i"},
        {"src\\x/back\\slash.c", nullptr, nullptr, "src\\x/back\\slash.c", cwd + "/src\\x/back\\slash.c",
         cwd + "/back\\slash.err", cwd + "/back\\slash.o", "back\\slash.i"},
        // Given names are used exactly as given.
        {"x.c", "errs/e.txt", "out/obj.o", "x.c", cwd + "/x.c", "errs/e.txt", "out/obj.o", "x.i"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source);
        // A failure stops the test here, because the checks below would otherwise read global
        // names left by the previous row.
        ASSERT_EQ(setupFileNames(c.source, c.fe, c.fo, 150), 0);
        EXPECT_EQ(getProcessor(), 150);
        EXPECT_EQ(currentFileName, c.current);
        EXPECT_EQ(sourceFullPath, c.full);
        EXPECT_EQ(getErrorFileName(), c.error);
        EXPECT_EQ(getObjectFileName(), c.object);
        EXPECT_EQ(getPreprocessedFileName(), c.preprocessed);
    }
}

TEST_F(FileNamesTest, OnlyNamesTheHostCouldNotOpenAreRefused)
{
    std::string longName(kFileNameSize, 'n');
    EXPECT_EQ(setupFileNames((longName + ".c").c_str(), nullptr, nullptr, 141), 1);
    // The three characters held back are the two of ".c" and the terminator, so the completed name
    // fills the buffer exactly. The leading slash below replaces one letter and keeps the length.
    std::string fits(kFileNameSize - 3, 'n');  // with ".c": the longest name
    EXPECT_EQ(setupFileNames(("/" + fits.substr(1)).c_str(), nullptr, nullptr, 141), 0);
    EXPECT_EQ(std::strlen(currentFileName), kFileNameSize - 1);
    // The absolute path has no limit of its own (the current folder and the
    // name as given, each within the host's limit).
    const std::string deep = "/" + std::string(3000, 'd') + "/" + std::string(3000, 'e') + "/p";
    // The name as given has 6011 characters and is refused.
    EXPECT_EQ(setupFileNames((deep + "/../p.c").c_str(), nullptr, nullptr, 141), 1);
    // Cutting 3002 characters removes the first folder and both slashes around it. What is left is
    // a relative name of 3004 characters with its extension, which is accepted even though the
    // full path is longer by the current directory.
    EXPECT_EQ(setupFileNames((deep.substr(3002) + ".c").c_str(), nullptr, nullptr, 141), 0);
    EXPECT_EQ(sourceFullPath, cwd + "/" + deep.substr(3002) + ".c");
}

} // namespace
