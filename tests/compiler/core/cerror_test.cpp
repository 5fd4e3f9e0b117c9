// Numbered and free-text diagnostics: formats, counting, warning levels, the
// error limit, suppression, the error file and the message help output.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "cerror.h"
#include "driver.h"

namespace {

std::string readFile(const std::string &path)
{
    // A path that cannot be opened gives an empty string, so a missing file shows up as a mismatch
    // in the caller's comparison.
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The driver hands the diagnostics its error file's stream, opened for
// appending.
std::FILE *openStream(const std::string &path)
{
    // Null when the path cannot be opened; openErrorFile answers 1 to that, and the ASSERT_EQ in
    // the callers then stops the test.
    return std::fopen(path.c_str(), "a");
}

// Each test gets a fresh temporary directory; the error file in it does not exist until the test
// opens it.
class DiagnosticsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetDiagnostics();
        resetDriverState();
        // mkdtemp replaces the X characters in place, so this must be a writable array, not a
        // pointer to a literal.
        char pattern[] = "/tmp/tqcc-cerror.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        errorFile = dir + "/t.err";
        // Set after the resets, so that those cannot overwrite the position the expected texts
        // rely on.
        std::strcpy(currentFileName, "t.c");
        currentLine = 12;
    }
    void TearDown() override
    {
        resetDiagnostics();
        resetDriverState();
        // rmdir removes only an empty directory, so the file has to go first. The remove simply
        // fails when the test made no file.
        std::remove(errorFile.c_str());
        rmdir(dir.c_str());
    }
    std::string dir;
    std::string errorFile;
};

TEST_F(DiagnosticsTest, ConsoleAndErrorFileFormats)
{
    std::FILE *stream = openStream(errorFile);
    ASSERT_EQ(openErrorFile(stream), 0);
    testing::internal::CaptureStdout();
    cerror(1105, "foo");
    cerror(2060);
    yyerror("syntax error");
    yywarning("symbol '%s' unknown in varlocate", "v");
    // The warnings above already show at the level the reset leaves, but messages need level 3.
    setWarningLevel(3);
    yymessage("note %d", 7);
    cerror(3000);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(closeErrorFile());
    // closeErrorFile leaves the stream open. Closing it here also flushes it before readFile looks
    // at the file.
    std::fclose(stream);

    EXPECT_EQ(out,
              "t.c:12:Error [1105] symbol 'foo' has not been defined\n"
              "t.c:12:Warning [2060] shift expression has no effect\n"
              "t.c:12:Error: syntax error\n"
              "t.c:12:Warning: symbol 'v' unknown in varlocate\n"
              "t.c:12:Message note 7\n"
              "t.c:12:Message [3000] test of floating point for equality detected\n");
    EXPECT_EQ(readFile(errorFile),
              "Error[1105] t.c 12 : symbol 'foo' has not been defined\n"
              "Warning[2060] t.c 12 : shift expression has no effect\n"
              "Error[yy] t.c 12 : syntax error\n"
              "Warning[yy] t.c 12 : symbol 'v' unknown in varlocate\n"
              "Message[yy] t.c 12 : note 7\n"
              "Message[3000] t.c 12 : test of floating point for equality detected\n");
    // Numbered and free-text diagnostics share the counters: 1105 and the syntax error make two
    // errors, 2060 and the varlocate text two warnings, the note and 3000 two messages.
    EXPECT_EQ(getErrorCount(), 2u);
    EXPECT_EQ(getWarningCount(), 2u);
    EXPECT_EQ(getMessageCount(), 2u);
}

// For numbered diagnostics the level hides the text but not the count: 2060 at level 1 prints
// nothing and still adds one warning.
TEST_F(DiagnosticsTest, WarningLevelDecidesWhatShowsAndWhatCounts)
{
    struct Case {
        uint32_t level;
        uint32_t number;
        bool shown;
        uint32_t errors, warnings, messages;
    } cases[] = {
        {1, 1101, true, 1, 0, 0},  {1, 2060, false, 0, 1, 0}, {1, 3000, false, 0, 0, 1},
        {2, 2060, true, 0, 1, 0},  {2, 3000, false, 0, 0, 1}, {3, 3000, true, 0, 0, 1},
        {3, 4000, true, 0, 0, 0},  // messages from 4000 up are shown but not counted
        {3, 9999, true, 0, 0, 0},  // no row: empty text
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        SCOPED_TRACE(c.level);
        // Counters start from zero in each row, so the expected values are those of a single
        // cerror call.
        resetDiagnostics();
        setWarningLevel(c.level);
        testing::internal::CaptureStdout();
        cerror(c.number);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(!out.empty(), c.shown) << out;
        EXPECT_EQ(getErrorCount(), c.errors);
        EXPECT_EQ(getWarningCount(), c.warnings);
        EXPECT_EQ(getMessageCount(), c.messages);
    }
    // Number 9999 has no text, yet its output is not empty: the position, the kind and the number
    // are still printed, with a space before the newline.
    resetDiagnostics();
    setWarningLevel(3);
    testing::internal::CaptureStdout();
    cerror(9999);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "t.c:12:Message [9999] \n");
}

// Unlike the numbered ones, hidden free-text diagnostics leave their counters alone. Level 1 hides
// both kinds, and level 2 still hides the message.
TEST_F(DiagnosticsTest, FreeTextWarningsAndMessagesCountOnlyWhenShown)
{
    setWarningLevel(1);
    testing::internal::CaptureStdout();
    yywarning("w");
    yymessage("m");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(getWarningCount(), 0u);
    EXPECT_EQ(getMessageCount(), 0u);
    setWarningLevel(2);
    testing::internal::CaptureStdout();
    yymessage("m");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(getMessageCount(), 0u);
}

TEST_F(DiagnosticsTest, FatalEndsThePhaseAtOnce)
{
    testing::internal::CaptureStdout();
    // Without this flag a cerror that returned normally would skip the catch block, and the check
    // in it, unnoticed.
    bool thrown = false;
    try {
        cerror(100, "boom");
    } catch (const ErrorJump &jump) {
        thrown = true;
        EXPECT_EQ(jump.number, 100u);
    }
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(thrown);
    EXPECT_EQ(out, "t.c:12:Fatal [100] -internal- boom\n");
    EXPECT_EQ(getErrorCount(), 1u);
}

// The limit is reached by the 25th error, not passed by it: 24 calls return, the next one prints,
// counts and then throws, which gives 25 lines and a count of 25.
TEST_F(DiagnosticsTest, TwentyFifthErrorIsShownThenEndsThePhase)
{
    testing::internal::CaptureStdout();
    for (int i = 0; i < 24; i++)
        EXPECT_NO_THROW(cerror(1101));
    EXPECT_THROW(cerror(1101), ErrorJump);
    std::string out = testing::internal::GetCapturedStdout();
    std::size_t lines = 0;
    for (char c : out)
        lines += c == '\n';
    EXPECT_EQ(lines, 25u);
    EXPECT_EQ(getErrorCount(), 25u);
}

TEST_F(DiagnosticsTest, SyntaxErrorSpellingDecidesNumberAndLimit)
{
    testing::internal::CaptureStdout();
    // Lower case: free text, counted, never jumps.
    for (int i = 0; i < 30; i++)
        EXPECT_NO_THROW(yyerror("syntax error"));
    EXPECT_EQ(getErrorCount(), 30u);
    // The 30 free-text errors are already past the limit of 25. The count must restart for the
    // throw to fall on the 25th numbered error.
    resetDiagnostics();
    // Capitalised: numbered 1100, reaches the limit.
    for (int i = 0; i < 24; i++)
        yyerror("Syntax error");
    EXPECT_THROW(yyerror("Syntax error"), ErrorJump);
    std::string out = testing::internal::GetCapturedStdout();
    // The argument was spelled with a capital, but the line printed carries the number 1100 and
    // the lower-case text.
    EXPECT_NE(out.find("t.c:12:Error [1100] syntax error\n"), std::string::npos);
}

TEST_F(DiagnosticsTest, SuppressedNumbersNeitherShowNorCount)
{
    EXPECT_EQ(isMessageSuppressed(1200), 0);  // no table yet
    suppressMessage(1200);
    suppressMessage(2060);
    // Suppressing a number twice must do no harm.
    suppressMessage(2060);
    EXPECT_EQ(isMessageSuppressed(1200), 1);
    EXPECT_EQ(isMessageSuppressed(1201), 0);
    testing::internal::CaptureStdout();
    // Forty calls go well past the limit of 25; none throws, because suppressed errors are not
    // counted.
    for (int i = 0; i < 40; i++)
        EXPECT_NO_THROW(cerror(1200));
    cerror(2060);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(getErrorCount(), 0u);
    EXPECT_EQ(getWarningCount(), 0u);
}

TEST_F(DiagnosticsTest, AnErrorThatEndsTheCompilationShowsAndCountsThoughSuppressed)
{
    // No object follows 1304 or 1313: suppressing them must not turn the
    // failed compilation into a silent success.
    suppressMessage(1313);
    testing::internal::CaptureStdout();
    // Stays 0 if nothing is thrown, so the comparison below checks both the jump and its number.
    unsigned jumped = 0;
    try {
        // cerror returns silently for a suppressed number; cerrorEnd prints, counts and throws all
        // the same.
        cerrorEnd(1313, "expressions", 65535u);
    } catch (const ErrorJump &jump) {
        jumped = jump.number;
    }
    EXPECT_EQ(jumped, 1313u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "t.c:12:Error [1313] expressions nested too deeply: more than 65535 levels\n");
    EXPECT_EQ(getErrorCount(), 1u);
}

// MSG_DIVISION_OPERANDS selects a second text that is also printed as 1134. Both forms add to the
// error count, and suppressing 1134 silences the division form too.
TEST_F(DiagnosticsTest, DivisionCheckPrintsItsOwnTextUnderNumber1134)
{
    testing::internal::CaptureStdout();
    cerror(1134);
    cerror(MSG_DIVISION_OPERANDS);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "t.c:12:Error [1134] arithmetic operands required for multiplication operator\n"
              "t.c:12:Error [1134] arithmetic operands required for division operator\n");
    EXPECT_EQ(getErrorCount(), 2u);
    suppressMessage(1134);  // both forms are 1134 to the user
    testing::internal::CaptureStdout();
    cerror(MSG_DIVISION_OPERANDS);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(DiagnosticsTest, LongFormattedTextIsNotCut)
{
    // The name alone would overrun a 512-byte buffer, for example; comparing the whole line also
    // checks the text behind the name.
    std::string name(600, 'x');
    testing::internal::CaptureStdout();
    cerror(1105, name.c_str());
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "t.c:12:Error [1105] symbol '" + name + "' has not been defined\n");
}

TEST_F(DiagnosticsTest, ErrorFileKeptOnlyWhenSomethingWasShown)
{
    // Being counted is not what keeps the file: 2060 at level 1 is counted but hidden, and the
    // file goes. Message 4000 at level 3 does reach the console, yet does not keep the file
    // either.
    struct Case {
        const char *what;
        uint32_t level;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*raise)();
        bool kept;
    } cases[] = {
        {"nothing", 2, [] {}, false},
        {"error", 1, [] { cerror(1101); }, true},
        {"free-text error", 1, [] { yyerror("x"); }, true},
        {"warning at 2", 2, [] { cerror(2060); }, true},
        {"warning at 1", 1, [] { cerror(2060); }, false},
        {"message at 2", 2, [] { cerror(3000); }, false},
        {"message at 3", 3, [] { cerror(3000); }, true},
        {"message 4000 at 3", 3, [] { cerror(4000); }, false},
        {"suppressed warning", 2, [] { suppressMessage(2060); cerror(2060); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        resetDiagnostics();
        setWarningLevel(c.level);
        std::FILE *stream = openStream(errorFile);
        ASSERT_EQ(openErrorFile(stream), 0);
        testing::internal::CaptureStdout();
        c.raise();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(closeErrorFile(), c.kept);
        std::fclose(stream);
        // The stream is opened for appending, so the file is removed to let the next row start
        // with an empty one.
        std::remove(errorFile.c_str());
    }
}

TEST_F(DiagnosticsTest, WithoutAnErrorFileOutputGoesToConsoleOnly)
{
    // A null stream is refused with 1, but diagnostics go on working on the console.
    EXPECT_EQ(openErrorFile(nullptr), 1);
    testing::internal::CaptureStdout();
    cerror(1101);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "t.c:12:Error [1101] lvalue required\n");
    EXPECT_FALSE(closeErrorFile()) << "no file to keep";
}

// An error file that takes nothing (a full disk): the console says so as the
// file closes, naming the file asked for and why, the failure counts as an
// error, and the file does not stay.
TEST_F(DiagnosticsTest, ErrorFileThatTakesNothingIsSaidAndCounted)
{
    struct stat st;
    // /dev/full can be opened, but writes to it fail for lack of space. Where the device does not
    // exist, the test ends here with nothing checked.
    if (stat("/dev/full", &st) != 0)
        return;
    // Gives the driver the name t.err, which the closing message must show instead of the stream's
    // real path.
    ASSERT_EQ(setupFileNames("t.c", "t.err", nullptr, kDefaultDevice), 0);
    // Set again so that the expected prefix does not depend on what setupFileNames leaves behind.
    std::strcpy(currentFileName, "t.c");
    currentLine = 12;
    std::FILE *stream = openStream("/dev/full");
    ASSERT_EQ(openErrorFile(stream), 0);
    testing::internal::CaptureStdout();
    cerror(2060);
    // Stream output may be buffered, so a failed write may surface only at the close. The call
    // stays inside the capture because its complaint goes to stdout, and it returns false although
    // a warning was shown.
    EXPECT_FALSE(closeErrorFile());
    std::fclose(stream);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "t.c:12:Warning [2060] shift expression has no effect\n"
              "Error: error file 't.err' not written: No space left on device.\n");
    EXPECT_EQ(getErrorCount(), 1u);
    EXPECT_EQ(getWarningCount(), 1u);
}

TEST_F(DiagnosticsTest, ErrorFileAppendsToWhatIsThere)
{
    {
        // The inner block ends the ofstream's life, which flushes and closes the file before it is
        // opened again for appending.
        std::ofstream out(errorFile);
        out << "from the preprocessor\n";
    }
    std::FILE *stream = openStream(errorFile);
    ASSERT_EQ(openErrorFile(stream), 0);
    testing::internal::CaptureStdout();
    cerror(1101);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(closeErrorFile());
    std::fclose(stream);
    EXPECT_EQ(readFile(errorFile), "from the preprocessor\nError[1101] t.c 12 : lvalue required\n");
}

TEST_F(DiagnosticsTest, MessageTextLookup)
{
    char buffer[128] = "unchanged";
    // A number without a row leaves the buffer untouched, so the caller has to put something in it
    // beforehand.
    getMessageText(4242, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "unchanged");
    // Of the two rows numbered 1134, the lookup gives the multiplication text.
    getMessageText(1134, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "arithmetic operands required for multiplication operator");
    // Eight bytes hold seven characters and the terminator, so "lvalue required" ends after the
    // space.
    char small[8];
    getMessageText(1101, small, sizeof small);
    EXPECT_STREQ(small, "lvalue ");  // cut, still terminated
}

TEST_F(DiagnosticsTest, TableOrderAndExplanations)
{
    // Rows without explanation, and 1000 with an empty one; every other row explains itself.
    const std::set<uint32_t> unexplained = {101, 150, 151, 152, 153, 154, 155, 1013, 1014,
                                            1015, 1050, 1052, 1053, 1054, 1100, 2051, 2071};
    for (uint32_t i = 0; i < sMessageTableSize; i++) {
        const MessageEntry &row = sMessageTable[i];
        SCOPED_TRACE(row.number);
        // Giving one of the listed rows an explanation means taking its number out of the set; a
        // new row must have a non-empty text or be added to it.
        if (unexplained.count(row.number))
            EXPECT_EQ(row.explanation, nullptr);
        else if (row.number == 1000)
            EXPECT_STREQ(row.explanation, "");
        else
            ASSERT_TRUE(row.explanation && row.explanation[0]);
    }

    testing::internal::CaptureStdout();
    listMessages();
    std::string list = testing::internal::GetCapturedStdout();
    EXPECT_EQ(list.find("-internal-"), std::string::npos);  // rows below 500 are not listed
    // The list keeps the table's order, which is not numeric throughout: 1020 comes before 1002,
    // and 1175 before 1160.
    EXPECT_LT(list.find("1020: unexpected input"), list.find("1002: syntax error, '%s' expected"));
    EXPECT_LT(list.find("1175: static parameter"), list.find("1160: conflicting storage"));
    EXPECT_LT(list.find("1134: arithmetic operands required for multiplication operator\n"),
              list.find("1134: arithmetic operands required for division operator\n"));
    // Texts are listed unformatted, so the placeholder stays visible.
    EXPECT_EQ(list.substr(0, 8), "1000: %s");
    const std::string last = "3002: comparison of a signed integer to an unsigned integer detected\n";
    // Fatal, because with a shorter list the unsigned subtraction below would wrap and substr
    // would throw.
    ASSERT_GT(list.size(), last.size());
    EXPECT_EQ(list.substr(list.size() - last.size()), last);
}

TEST_F(DiagnosticsTest, EachNumberHasOneRowButTheTwoDivisionChecks)
{
    std::set<uint32_t> seen;
    for (uint32_t i = 0; i < sMessageTableSize; i++) {
        const uint32_t number = sMessageTable[i].number;
        // insert reports false for a number already seen, which is accepted for 1134 alone.
        EXPECT_TRUE(seen.insert(number).second || number == 1134) << number << " has two rows";
    }
}

TEST_F(DiagnosticsTest, ExplainOneOrAll)
{
    testing::internal::CaptureStdout();
    // A single number prints one row, here the multiplication one. 1013 has no explanation and
    // gets an empty line in its place, and 4242, which has no row, prints nothing.
    explainMessages(1134);
    explainMessages(1013);
    explainMessages(4242);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "1134: arithmetic operands required for multiplication operator\n"
              "Both operands of the multiplication operator must have an arithmetic type; pointers and "
              "aggregates cannot be multiplied.\n"
              "1013: error in pragma directive\n\n");

    testing::internal::CaptureStdout();
    // Zero asks for all listed rows. Now the division row appears with its own explanation, and a
    // blank line separates the entries.
    explainMessages(0);
    std::string all = testing::internal::GetCapturedStdout();
    EXPECT_EQ(all.find("-internal-"), std::string::npos);
    EXPECT_NE(all.find("1134: arithmetic operands required for division operator\n"
                       "Both operands of the division operator"),
              std::string::npos);
    EXPECT_NE(all.find("1503: multi-bank stack supported only on Dalvo core\n"
                       "The software stack can cross bank boundaries only on the Dalvo processors.\n\n"
                       "1504: "),
              std::string::npos);
    EXPECT_EQ(all.substr(0, 10), "1000: %s\n\n");
}

// Width counts bytes: the value is cut to that many low bytes and padded to two digits each, so
// 0x12345 gives 0x2345 at width 2 and 0x012345 at width 3. Widths 0, 5 and -1 give the <NaN> text.
TEST(FormatHex, WidthsAndMasking)
{
    struct Case {
        unsigned long value;
        int width;
        const char *text;
    } cases[] = {
        {0x12345, 2, "0x2345"}, {0xAB, 1, "0xAB"},         {0x5, 1, "0x05"},
        {0x1FF, 1, "0xFF"},     {0x12345, 3, "0x012345"},  {0xDEADBEEF, 4, "0xDEADBEEF"},
        {0x1DEADBEEFul, 4, "0xDEADBEEF"},
        {1, 0, "<NaN>"},        {1, 5, "<NaN>"},           {1, -1, "<NaN>"},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(formatHex(c.value, c.width), c.text) << c.value << " width " << c.width;
}

} // namespace
