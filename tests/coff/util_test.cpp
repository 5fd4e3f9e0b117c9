// Data, path helpers, file-name predicates, text helpers, messages, debug
// switches, banners, the clock and complete-or-absent output files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "banners.h"
#include "data.h"
#include "fileinfo.h"
#include "outputfile.h"
#include "textutil.h"
#include "timestamp.h"
#include "toolmsg.h"
#include "tqassert.h"

namespace {

// Checks the utility code around the COFF library by its visible results: byte buffers, path
// splitting, number and token parsing, messages, and output files that appear complete or not at
// all. Most tests run a table of inputs and expected results through one loop and print the input
// when a row fails. Several tests touch state of the whole process, such as the stream buffer of
// std::cerr, the message modes and counters, the current directory and an environment variable.
// They put the redirected or changed parts back, or compare against a starting value. Tests of
// code that ends the program run it in a child process and examine the child's output and files.
Data bytesOf(const std::string &text)
{
    return Data(static_cast<std::uint32_t>(text.size()), reinterpret_cast<const unsigned char *>(text.data()));
}

std::string hexDump(const Data &d)
{
    std::ostringstream out;
    out << d;
    return out.str();
}

// ---- Data ----

TEST(DataBuffer, ConstructionCopyAndAppend)
{
    const unsigned char some[] = {1, 2, 3};
    // A length of 0 gives a null pointer even when the source pointer is valid, so an empty buffer
    // looks the same however it was made.
    EXPECT_EQ(Data(0, some).size(), 0u);
    EXPECT_EQ(Data(0, some).ptr(), nullptr);
    EXPECT_EQ(Data().ptr(), nullptr);
    // The constructor that takes only a size fills the buffer with zeros.
    EXPECT_EQ(Data(3), bytesOf(std::string(3, '\0')));

    Data a = bytesOf("ab");
    Data copy = a;
    // Writing through the copy shows whether the two objects share a buffer; if they did, a would
    // change as well.
    copy.ptr()[0] = 'x';
    EXPECT_EQ(a, bytesOf("ab")) << "copies are deep";
    copy = a;
    // Assigning an object to itself must not release the buffer before it has been read.
    copy = copy;
    EXPECT_EQ(copy, bytesOf("ab"));

    a.append(Data());
    EXPECT_EQ(a, bytesOf("ab"));
    Data empty;
    // Here the target starts with a null pointer, so append has to create the buffer and not just
    // extend one.
    empty.append(a);
    EXPECT_EQ(empty, bytesOf("ab"));
    a.append(bytesOf("cd"));
    EXPECT_EQ(a, bytesOf("abcd"));
    // Source and target are the same object, so the old bytes must stay readable while the buffer
    // grows, and the length to copy is the one from before the call.
    a.append(a);
    EXPECT_EQ(a, bytesOf("abcdabcd"));
}

TEST(DataBuffer, HexDumpRows)
{
    struct Case {
        std::size_t length;
        const char *dump;
    };
    // Bytes are grouped by four and rows hold 32. The blank comes before the next group and not
    // after the last one, so 4 and 32 bytes end without a blank. The row break is only made once a
    // 33rd byte follows, which is why that first row does end in a blank.
    const Case cases[] = {
        {0, "\n"},
        {4, "00010203\n"},
        {5, "00010203 04\n"},
        {32, "00010203 04050607 08090a0b 0c0d0e0f 10111213 14151617 18191a1b 1c1d1e1f\n"},
        {33, "00010203 04050607 08090a0b 0c0d0e0f 10111213 14151617 18191a1b 1c1d1e1f \n20\n"},
    };
    for (const Case &c : cases) {
        Data d(static_cast<std::uint32_t>(c.length));
        for (std::size_t i = 0; i < c.length; ++i)
            d.ptr()[i] = static_cast<unsigned char>(i);
        EXPECT_EQ(hexDump(d), c.dump) << c.length;
    }
    // Bytes from 0x80 up must print as two digits; treated as signed characters they would be
    // widened to "ffffffff".
    EXPECT_EQ(hexDump(bytesOf("\xff\xa0")), "ffa0\n");
}

// ---- paths ----

TEST(Paths, SplitIntoParts)
{
    struct Case {
        const char *path;
        const char *dir;   // path()
        const char *name;  // name()
        const char *base;
        const char *ext;
        bool hasPath;
        bool hasName;
        const char *full;
    };
    // The path keeps its final slash and fullName() puts another one between path and name, so
    // "src/uart.o" comes back with two slashes; without a directory none is added. The extension
    // starts at the last dot of the name: "a.b.c" gives "a.b" and ".c", while the dot in
    // "dir.x/file" does not count. ".o" is all extension with an empty base, and hasName() is then
    // false.
    const Case cases[] = {
        {"file.o", "", "file.o", "file", ".o", false, true, "file.o"},
        {"src/uart.o", "src/", "uart.o", "uart", ".o", true, true, "src//uart.o"},
        {"/usr/lib/x.lib", "/usr/lib/", "x.lib", "x", ".lib", true, true, "/usr/lib//x.lib"},
        {"a.b.c", "", "a.b.c", "a.b", ".c", false, true, "a.b.c"},
        {"dir.x/file", "dir.x/", "file", "file", "", true, true, "dir.x//file"},
        {"dir/", "dir/", "", "", "", true, false, "dir//"},
        // Only '/' separates: a backslash and a colon are part of a name.
        {"back\\slash.c", "", "back\\slash.c", "back\\slash", ".c", false, true, "back\\slash.c"},
        {"dir\\sub\\f.o", "", "dir\\sub\\f.o", "dir\\sub\\f", ".o", false, true, "dir\\sub\\f.o"},
        {"a\\b/c\\d.o", "a\\b/", "c\\d.o", "c\\d", ".o", true, true, "a\\b//c\\d.o"},
        {".o", "", ".o", "", ".o", false, false, ".o"},
        {"C:file.o", "", "C:file.o", "C:file", ".o", false, true, "C:file.o"},
        {"C:/x/y.lkr", "C:/x/", "y.lkr", "y", ".lkr", true, true, "C:/x//y.lkr"},
        {"", "", "", "", "", false, false, ""},
    };
    for (const Case &c : cases) {
        const FileInfo info(c.path);
        EXPECT_EQ(info.path(), c.dir) << c.path;
        EXPECT_EQ(info.name(), c.name) << c.path;
        EXPECT_EQ(info.baseName(), c.base) << c.path;
        EXPECT_EQ(info.ext(), c.ext) << c.path;
        EXPECT_EQ(info.hasPath(), c.hasPath) << c.path;
        EXPECT_EQ(info.hasName(), c.hasName) << c.path;
        EXPECT_EQ(info.fullName(), c.full) << c.path;
    }
    // Long parts are kept whole.
    const std::string deep = std::string(300, 'd') + "/" + std::string(300, 'n') + ".o";
    // The 301 characters are the 300 of the directory plus its slash.
    EXPECT_EQ(FileInfo(deep).path().size(), 301u);
    EXPECT_EQ(FileInfo(deep).baseName().size(), 300u);
}

TEST(Paths, ExistenceTests)
{
    const std::string dir = testing::TempDir() + "paths_test_dir";
    mkdir(dir.c_str(), 0755);
    const std::string file = dir + "/here.o";
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // the checks start.
    std::ofstream(file) << "x";

    EXPECT_TRUE(DirInfo(dir).dirExists());
    EXPECT_FALSE(DirInfo(file).dirExists());
    EXPECT_FALSE(DirInfo(dir + "/none").dirExists());
    EXPECT_TRUE(FileInfo(file).fileExists());
    EXPECT_TRUE(FileInfo(file).pathExists());
    EXPECT_FALSE(FileInfo(dir + "/none.o").fileExists());
    // pathExists() looks only at the directory part. It fails here because "none" is missing, yet
    // succeeds for the bare "dir/" below, where there is no file to find.
    EXPECT_FALSE(FileInfo(dir + "/none/x.o").pathExists());
    EXPECT_TRUE(FileInfo(dir + "/").pathExists());
    EXPECT_FALSE(FileInfo(dir + "/").fileExists()) << "no name";
    EXPECT_FALSE(FileInfo("x.o").pathExists()) << "no directory";

    // A name without a directory is the file in the current directory.
    char cwd[4096];
    // The current directory belongs to the whole process. It is saved here and restored after the
    // two checks, or later tests would resolve relative names in a folder that is deleted below.
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    EXPECT_TRUE(FileInfo("here.o").fileExists());
    EXPECT_FALSE(FileInfo("there.o").fileExists());
    ASSERT_EQ(chdir(cwd), 0);

    std::ostringstream out;
    FileInfo(file).print(out);
    EXPECT_EQ(out.str(), "path()='" + dir + "/' \nname()='here.o' \next()='.o' \nfullName()='" + dir +
                             "//here.o' \nhasName()=1\nhasPath()=1\npathExists()=1\nfileExists()=1\n");
    std::ostringstream dirOut;
    DirInfo(dir).print(dirOut);
    EXPECT_EQ(dirOut.str(), "name()='" + dir + "' \ndirExists()=1\n");
    // The file goes first, because rmdir() removes only an empty directory.
    std::remove(file.c_str());
    rmdir(dir.c_str());
}

TEST(Paths, CommandLinePredicates)
{
    struct Case {
        const char *word;
        bool object, library, command, fileName, number, dirName;
    };
    // The words are judged by spelling alone. The last path component must begin with a letter or
    // digit, so "_a.o", ".o" and "-q" are not file names, while "dir/main.o" is. Extensions match
    // in either case but must match whole: "X.O" is an object, "a.obj" is not. A number consists
    // of digits only, and any word here except the empty one passes as a directory name.
    const Case cases[] = {
        {"a.o", true, false, false, true, false, true},
        {"X.O", true, false, false, true, false, true},
        {".o", false, false, false, false, false, true},
        {"_a.o", false, false, false, false, false, true},
        {"a.obj", false, false, false, true, false, true},
        {"dir/main.o", true, false, false, true, false, true},
        {"a.lib", false, true, false, true, false, true},
        {"A.LIB", false, true, false, true, false, true},
        {".lib", false, false, false, false, false, true},
        {"x.lkr", false, false, true, true, false, true},
        {".lkr", false, false, false, false, false, true},
        {"dir/", false, false, false, false, false, true},
        {"-q", false, false, false, false, false, true},
        {"007", false, false, false, true, true, true},
        {"12a", false, false, false, true, false, true},
        {"", false, false, false, false, false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(isObjectFile(c.word), c.object) << c.word;
        EXPECT_EQ(isLibraryFile(c.word), c.library) << c.word;
        EXPECT_EQ(isCommandFile(c.word), c.command) << c.word;
        EXPECT_EQ(isFileName(c.word), c.fileName) << c.word;
        EXPECT_EQ(isNumber(c.word), c.number) << c.word;
        EXPECT_EQ(isDirName(c.word), c.dirName) << c.word;
    }
}

// The reason given with a name refused by its first character names the
// characters a name may begin with: ASCII letters and digits only.
TEST(Paths, NameStartFault)
{
    const std::string fault = "a file name must begin with a letter or digit: A to Z, a to z, 0 to 9";
    // The extension limits which names are judged: "_main.c" gets no reason when ".o" is asked
    // for, while a null extension lets "_main.o" be judged without such a limit. Extensions match
    // in either case, as ".LIB" shows, and a path is judged by its last component. An empty name,
    // as in "dir/", has no first character to refuse.
    const struct {
        const char *word;
        const char *ext;
        bool refused;
    } cases[] = {
        {"_main.o", ".o", true},
        {"sub/.hidden.LIB", ".lib", true},
        {"\xc3\xb6l\xc3\xa7\xc3\xbc.lib", ".lib", true},  // "ölçü.lib": no ASCII letter first
        {"_main.o", nullptr, true},
        {"main.o", ".o", false},
        {"9.o", ".o", false},
        {"_main.c", ".o", false},  // another extension: refused, if at all, for it
        {"", nullptr, false},
        {"dir/", nullptr, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(nameStartFault(c.word, c.ext), c.refused ? fault : std::string()) << c.word;
}

// ---- text helpers ----

TEST(TextHelpers, ParseNumber)
{
    struct Case {
        const char *text;
        std::uint32_t value;
    };
    // The parser reports no errors: text without digits gives 0 and values that are too large give
    // 4294967295. An 'x' as second character selects base 16 whatever digit stands before it, so
    // "1x10" is 16. A leading zero does not mean octal, so "08" is 8. Leading blanks and signs are
    // accepted, and "-1" ends up as the largest value.
    const Case cases[] = {
        {"0x1F", 31}, {"0X10", 16}, {"1x10", 16}, {"0x", 0}, {"12abc", 12}, {"-1", 4294967295u},
        {"", 0}, {"abc", 0}, {"  42", 42}, {"+7", 7}, {"4294967295", 4294967295u},
        {"4294967296", 4294967295u}, {"99999999999999999999", 4294967295u}, {"-4294967296", 4294967295u},
        {"0x0x1f", 31}, {"0xg", 0}, {"0x-1", 4294967295u}, {"0xFFFFFFFFF", 4294967295u},
        {"0x 12", 18}, {"08", 8}, {"-0", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseNumber(c.text), c.value) << "'" << c.text << "'";
}

TEST(TextHelpers, NumberFaultSaysWhatParseNumberWouldMisread)
{
    struct Case {
        const char *text;
        std::uint32_t max;
        bool decimalOnly;
        const char *fault;
    };
    // An empty result means the text is a plain number within the limit. Otherwise the reason
    // often adds the value that would be read, in the base it is read in: "12abc" is read as 12,
    // "0x7FFFzz" as 0x00007fff. In decimal-only mode 'x' is no prefix, so reading "0x10" stops
    // after the 0. A sign is the fault only if digits follow it: "-1" has a sign, "-d" has no
    // digits.
    const Case cases[] = {
        {"0x1F", 0xFFFFFFFFu, false, ""},
        {"0X10", 0xFFFFFFFFu, false, ""},
        {"08", 0xFFFFFFFFu, false, ""},
        {"4294967295", 0xFFFFFFFFu, false, ""},
        {"0xFFFFFFFF", 0xFFFFFFFFu, false, ""},
        {"65535", 0xFFFF, true, ""},
        {"", 0xFFFFFFFFu, false, "it is empty"},
        {"0x7FFFzz", 0xFFFFFFFFu, false, "'zz' follows its digits (read as 0x00007fff)"},
        {"0x7FFF-1", 0xFFFFFFFFu, false, "'-1' follows its digits (read as 0x00007fff)"},
        {"12abc", 0xFFFFFFFFu, false, "'abc' follows its digits (read as 12)"},
        {"1x10", 0xFFFFFFFFu, false, "'x10' follows its digits (read as 0x00000010)"},
        {"0x", 0xFFFFFFFFu, false, "it has no digits after '0x' (read as 0)"},
        {"0xg", 0xFFFFFFFFu, false, "it has no digits after '0x' (read as 0x00000000)"},
        {"abc", 0xFFFFFFFFu, false, "it has no digits (read as 0)"},
        {"  42", 0xFFFFFFFFu, false, "it has no digits (read as 42)"},
        {"-1", 0xFFFFFFFFu, false, "it has a sign (read as 4294967295)"},
        {"+7", 0xFFFFFFFFu, false, "it has a sign (read as 7)"},
        {"4294967296", 0xFFFFFFFFu, false, "it is larger than 4294967295"},
        {"0x100000000", 0xFFFFFFFFu, false, "it is larger than 0xffffffff"},
        {"65536", 0xFFFF, true, "it is larger than 65535"},
        {"0x10", 0xFFFFFFFFu, true, "'x10' follows its digits (read as 0)"},
        {"60abc", 0xFFFFFFFFu, true, "'abc' follows its digits (read as 60)"},
        {"-d", 0xFFFFFFFFu, true, "it has no digits (read as 0)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(numberFault(c.text, c.max, c.decimalOnly), c.fault) << "'" << c.text << "'";
}

TEST(TextHelpers, QuoteSplitSwapHex)
{
    EXPECT_EQ(quote("a b"), "\"a b\"");
    EXPECT_EQ(quote(""), "\"\"");
    // Every quote is removed, not just an outer pair, and the blank between the two words stays.
    EXPECT_EQ(unquote("\"a\" \"b\"\""), "a b");
    using Pieces = std::vector<std::string>;
    // A separator ends a piece and does not start a new one. So "a;" gives one piece, ";;" gives
    // two empty ones, and the empty text gives none.
    EXPECT_EQ(split("a;;b;", ';'), (Pieces{"a", "", "b"}));
    EXPECT_EQ(split(";", ';'), (Pieces{""}));
    EXPECT_EQ(split("", ';'), (Pieces{}));
    EXPECT_EQ(split("a;", ';'), (Pieces{"a"}));
    EXPECT_EQ(split("a;b", ';'), (Pieces{"a", "b"}));
    EXPECT_EQ(split(";;", ';'), (Pieces{"", ""}));
    EXPECT_EQ(byteSwap32(0x04030201), 0x01020304u);
    EXPECT_EQ(byteSwap32(0xFF000000), 0xFFu);
    // The second argument is a number of bytes from 1 to 4. Each gives two digits, and higher
    // bytes are cut off: 0x1234 in 1 byte is "0x34", in 3 bytes "0x001234". Other counts give
    // "<NaN>".
    EXPECT_EQ(hexString(0x1234, 1), "0x34");
    EXPECT_EQ(hexString(0x1234, 2), "0x1234");
    EXPECT_EQ(hexString(0x1234, 3), "0x001234");
    EXPECT_EQ(hexString(0x1234, 4), "0x00001234");
    EXPECT_EQ(hexString(0xABCDEF01, 4), "0xabcdef01");
    EXPECT_EQ(hexString(0x1234, 0), "<NaN>");
    EXPECT_EQ(hexString(0x1234, 5), "<NaN>");
    EXPECT_EQ(hexString(0x1234, -1), "<NaN>");
}

TEST(TextHelpers, ReadToken)
{
    // Quotes do not end a token; they only protect the blanks between them. So ab, "c d" and e
    // join into one token, and the blank before f is the first that ends it.
    std::istringstream in("ab\"c d\"e f");
    std::string token;
    EXPECT_TRUE(readToken(in, token));
    EXPECT_EQ(token, "abc de");
    EXPECT_EQ(in.peek(), 'f') << "the blank after the token was taken";
    EXPECT_TRUE(readToken(in, token));
    EXPECT_EQ(token, "f");
    // At the end of the input the token is cleared as well, so a caller does not see the previous
    // one again.
    EXPECT_FALSE(readToken(in, token));
    EXPECT_EQ(token, "");

    struct Case {
        const char *input;
        bool result;
        const char *token;
    };
    // A false result does not always mean an empty token: an unclosed quote returns false but
    // still hands over "abc". An empty pair of quotes gives the same result as no token at all.
    const Case cases[] = {
        {"\"\"", false, ""},
        {"\"abc", false, "abc"},
        {"  \t\n  word  ", true, "word"},
        {"\"two words\"", true, "two words"},
        {"", false, ""},
        {"   ", false, ""},
        {"a\"\"b", true, "ab"},
    };
    for (const Case &c : cases) {
        std::istringstream one(c.input);
        EXPECT_EQ(readToken(one, token), c.result) << c.input;
        EXPECT_EQ(token, c.token) << c.input;
    }
}

// ---- messages ----

class ToolMessages : public testing::Test {
protected:
    // The buffer of std::cerr and both modes belong to the whole process, so each test starts from
    // known settings and with its messages collected in cErr.
    void SetUp() override
    {
        cOld = std::cerr.rdbuf(cErr.rdbuf());
        setQuiet(0);
        setVerbose(0);
    }
    void TearDown() override
    {
        // The old buffer has to be back before cErr is destroyed, or std::cerr would go on writing
        // into a dead object.
        std::cerr.rdbuf(cOld);
        setQuiet(0);
        setVerbose(0);
    }
    std::ostringstream cErr;
    std::streambuf *cOld = nullptr;
};

TEST_F(ToolMessages, ErrorsAndWarningsAreCountedAndShownByMode)
{
    // The counters run on through the whole program and are not reset here, so the test compares
    // against their starting values.
    const int errors = errorCount();
    const int warnings = warningCount();
    report(MSG_WARNING, "main()", "hidden warning", false);
    report(MSG_ERROR, "main()", "an error", false);
    setVerbose(1);
    report(MSG_WARNING, "main()", "shown warning", false);
    // Quiet mode wins over the verbose mode that is still on: neither of the next two messages is
    // shown, but both are counted.
    setQuiet(1);
    report(MSG_ERROR, "main()", "quiet error", false);
    report(MSG_WARNING, "main()", "quiet warning", false);
    setQuiet(0);
    report(2, "main()", "no kind", false);
    std::ostringstream text;
    text << "built " << 42 << " times";
    report(MSG_ERROR, "Linker::link()", text, false);
    EXPECT_EQ(text.str(), "") << "the stream is emptied";
    // A std::stringstream is not a std::ostringstream, so passing one is a case of its own. It
    // must be emptied after the report in the same way.
    std::stringstream both;
    both << "second " << 'x';
    report(MSG_ERROR, "Linker::link()", both, false);
    EXPECT_EQ(both.str(), "");
    // The four errors are the plain one, the quiet one and the two given as streams. The three
    // warnings are the hidden, the shown and the quiet one. The report of kind 2 is neither
    // counted nor shown.
    EXPECT_EQ(errorCount(), errors + 4);
    EXPECT_EQ(warningCount(), warnings + 3);
    EXPECT_EQ(cErr.str(), "Error - an error\nWarning - shown warning\nError - built 42 times\nError - second x\n");
}

// Runs a statement in a child whose standard output goes to its standard
// error, so the death-test regex sees everything it prints.
#define EXPECT_EXIT_OUTPUT(statement, status, regex)                                   \
    EXPECT_EXIT(                                                                       \
        {                                                                              \
            dup2(2, 1);                                                                \
            std::cerr.rdbuf(std::cout.rdbuf());                                        \
            statement;                                                                 \
        },                                                                             \
        testing::ExitedWithCode(status), regex)

TEST_F(ToolMessages, FinishPrintsTotalsAndExits)
{
    // The child must write to the real standard error, where the death test listens, and not into
    // cErr. The macro then sends std::cerr through the buffer of std::cout, which keeps messages
    // and totals in the order they were printed.
    std::cerr.rdbuf(cOld);
    // The child starts with the counts of this process and adds one of each kind. Its changes are
    // lost when it exits, so the same totals fit every statement below.
    const std::string errors = std::to_string(errorCount() + 1);
    const std::string warnings = std::to_string(warningCount() + 1);
    // Outside verbose mode a warning leaves no trace: neither its message nor the line with the
    // warning total is printed.
    EXPECT_EXIT_OUTPUT((report(MSG_ERROR, "main()", "bad", false),
                        report(MSG_WARNING, "main()", "odd", false), finish(1)),
                       1, "^Error - bad\nErrors    : " + errors + "\n\n$");
    EXPECT_EXIT_OUTPUT((setVerbose(1), report(MSG_ERROR, "main()", "bad", false),
                        report(MSG_WARNING, "main()", "odd", false), finish(0)),
                       0, "^Error - bad\nWarning - odd\nErrors    : " + errors + "\nWarnings  : " + warnings +
                              "\n\n$");
    // With the last argument true, report() itself prints the totals and ends the program with
    // status 255; no call to finish() is needed.
    EXPECT_EXIT_OUTPUT(report(MSG_ERROR, "main()", "fatal", true), 255,
                       "^Error - fatal\nErrors    : " + errors + "\n\n$");
}

TEST_F(ToolMessages, QuietFatalExitsSilently)
{
    std::cerr.rdbuf(cOld);
    EXPECT_EXIT_OUTPUT((setQuiet(1), report(MSG_ERROR, "main()", "fatal", true)), 255, "^$");
    EXPECT_EXIT_OUTPUT((setQuiet(1), finish(1)), 1, "^$");
    // The quiet mode set above was set in the children only, so totals appear here. A fatal report
    // of an unknown kind prints no message but still ends the program.
    EXPECT_EXIT_OUTPUT(report(7, "main()", "nothing", true), 255, "^Errors    : [0-9]+\n\n$");
}

TEST(DebugSwitches, RegistryKeepsValues)
{
    // Asking for a name that was not registered before gives 0.
    EXPECT_EQ(int(DebugSwitch("test.never.constructed")), 0);
    DebugSwitch set("test.switch", 1);
    EXPECT_EQ(int(DebugSwitch("test.switch")), 1) << "constructing by name keeps the value";
    // The temporary object is gone at once, but the value is kept under its name, so the older
    // object set now reads 0 too.
    DebugSwitch("test.switch", 0);
    EXPECT_EQ(int(set), 0);
    EXPECT_EQ(int(DebugSwitch("Coff::preWrite")), 0) << "all switches start off";
}

TEST(Banners, Texts)
{
    EXPECT_STREQ(linkerBanner(), "TQLINK 2.60, Linker");
    EXPECT_STREQ(librarianBanner(), "TQLIB 2.60, Librarian");
    EXPECT_STREQ(codConverterBanner(), "TQ2COD 2.60, COFF to COD File Converter");
    EXPECT_STREQ(codShortBanner(), "TQ2COD 2.60");
    EXPECT_STREQ(hexConverterBanner(), "TQ2HEX 2.60, COFF to HEX File Converter");
    EXPECT_STREQ(coffDumpBanner(), "TQCOFF 2.60, COFF Dump Utility");
    EXPECT_STREQ(codDumpBanner(), "TQCOD 2.60, COD Dump Utility");
    EXPECT_STREQ(disassemblerBanner(), "TQDIS 2.60, COFF Disassembler");
    // Only the length of this text is checked, so its wording may change as long as it is not
    // empty and keeps to 63 characters.
    const std::size_t notice = std::strlen(copyrightBanner());
    EXPECT_GT(notice, 0u);
    EXPECT_LE(notice, 63u) << "the COD file holds at most 63 characters";
}

TEST(Clock, SourceDateEpochFixesTheStamp)
{
    // SOURCE_DATE_EPOCH must already hold 1021372200 when this test starts; the variable is only
    // set further down.
    EXPECT_EQ(currentTime(), 1021372200);
    // The expected texts are in UTC: 1021372200 is 10:30 on that day, and 0 is midnight. A day of
    // one digit is padded with a blank.
    EXPECT_EQ(calendarText(1021372200), "Tue May 14 10:30:00 2002");
    EXPECT_EQ(calendarText(0), "Thu Jan  1 00:00:00 1970");
    setenv("SOURCE_DATE_EPOCH", "not a number", 1);
    // The clock is read before currentTime(), so the comparison holds even when the second changes
    // between the two calls. An unreadable variable must lead to the real time.
    const std::time_t now = std::time(nullptr);
    EXPECT_GE(currentTime(), now);
    // Puts the fixed stamp back for tests that run later in the same process.
    setenv("SOURCE_DATE_EPOCH", "1021372200", 1);
}

// ---- output files ----

std::string contents(const std::string &path)
{
    // A file that cannot be opened reads as empty text, so a missing file and an empty one look
    // alike here.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The temporary files (the name followed by ".tmp") in the folder of path.
int temporariesBeside(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
    const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".tmp";
    int count = 0;
    if (DIR *d = opendir(dir.c_str())) {
        // The comparison yields 1 for each entry that begins with the prefix, whatever follows
        // ".tmp". An entry shorter than the prefix does not match. If the folder cannot be opened,
        // the count stays 0.
        while (const dirent *entry = readdir(d))
            count += std::string(entry->d_name).compare(0, prefix.size(), prefix) == 0;
        closedir(d);
    }
    return count;
}

TEST(OutputFiles, CompleteOrAbsent)
{
    const std::string path = testing::TempDir() + "output_file_test.bin";
    // A file left by an earlier run would make the check for an absent output fail.
    std::remove(path.c_str());
    {
        OutputFile out(path);
        ASSERT_TRUE(out.open());
        // Neither commit() nor discard() is called, so dropping the output is left to the
        // destructor at the end of the block.
        out.stream() << "abandoned";
    }
    struct stat st;
    EXPECT_NE(stat(path.c_str(), &st), 0) << "an abandoned output leaves nothing";
    {
        OutputFile out(path);
        ASSERT_TRUE(out.open());
        out.stream() << "first";
        // commit() is called here without finish(), and further down after it; both orders must
        // put the file in place.
        EXPECT_TRUE(out.commit());
    }
    EXPECT_EQ(contents(path), "first");
    {
        OutputFile out(path);
        ASSERT_TRUE(out.open());
        out.stream() << "second, never finished";
        out.discard();
    }
    EXPECT_EQ(contents(path), "first") << "a failed rewrite keeps the old file";
    {
        // A program with several outputs finishes them all, then commits.
        OutputFile out(path);
        ASSERT_TRUE(out.open());
        out.stream() << "finished, never committed";
        // finish() reports success but leaves the old content under the name. Only commit()
        // changes what a reader of that name sees.
        EXPECT_TRUE(out.finish());
        EXPECT_EQ(contents(path), "first") << "a finished output is not yet in place";
    }
    EXPECT_EQ(contents(path), "first") << "a finished output that is not committed is dropped";
    {
        OutputFile out(path);
        ASSERT_TRUE(out.open());
        out.stream() << "third";
        EXPECT_TRUE(out.finish());
        EXPECT_TRUE(out.commit());
    }
    EXPECT_EQ(contents(path), "third");
    EXPECT_EQ(temporariesBeside(path), 0) << "no temporary file is left behind";
    std::remove(path.c_str());

    // The folder does not exist, so open() itself has to report the failure, before anything is
    // written.
    OutputFile nowhere("/nonexistent/dir/file");
    EXPECT_FALSE(nowhere.open());
    OutputFile device("/dev/null");
    ASSERT_TRUE(device.open());
    device.stream() << "x";
    EXPECT_TRUE(device.commit());
    // Had the output been moved into place like a regular file, the name would now be a regular
    // file and not a character device.
    EXPECT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << "a device is written in place, never replaced";
}

TEST(OutputFiles, NamesNoFileCanBeWrittenUnderAreRefusedWithTheReason)
{
    const std::string base = testing::TempDir() + "unwritable_test";
    const std::string folder = base + "/folder";
    const std::string file = base + "/file";
    const std::string link = base + "/link";
    const std::string dangling = base + "/dangling";
    mkdir(base.c_str(), 0755);
    mkdir(folder.c_str(), 0755);
    std::ofstream(file) << "x";
    // symlink() fails if the name exists, so links left by an earlier run are removed first.
    // Removing a link does not touch what it points to.
    std::remove(link.c_str());
    std::remove(dangling.c_str());
    ASSERT_EQ(symlink(folder.c_str(), link.c_str()), 0);
    ASSERT_EQ(symlink((base + "/nowhere/x").c_str(), dangling.c_str()), 0);
    struct Case {
        std::string name;
        std::string reason;
    };
    // A closing slash makes a name a folder whether it exists or not, hence the different reasons
    // for "folder/" and "new/". A link to a folder counts as that folder. For a file that does not
    // exist yet, its parent is examined: missing, or present but not a folder. An empty reason
    // means the name can be used.
    const Case cases[] = {
        {"", "The name is empty."},
        {folder, "It is a folder."},
        {folder + "/", "It is a folder."},
        {link, "It is a folder."},
        {base + "/new/", "It names a folder."},
        {base + "/missing/out.cof", "Folder '" + base + "/missing' does not exist."},
        {file + "/out.cof", "'" + file + "' is not a folder."},
        {file, ""},
        {folder + "/new.cof", ""},
        {"/dev/null", ""},
        {dangling, ""},  // the link itself is replaced
        {"relative-name-in-the-current-folder.cof", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OutputFile::unwritableReason(c.name), c.reason) << c.name;
    if (geteuid() != 0) {
        // A folder that takes no new file (as root, every folder takes one).
        chmod(folder.c_str(), 0555);
        EXPECT_EQ(OutputFile::unwritableReason(folder + "/new.cof"), "Folder '" + folder + "' takes no new file.");
        chmod(folder.c_str(), 0755);
    }
    std::remove(link.c_str());
    std::remove(dangling.c_str());
    std::remove(file.c_str());
    rmdir(folder.c_str());
    rmdir(base.c_str());
}

TEST(OutputFiles, AProgramThatEndsWithOutputsAsideLeavesNone)
{
    // A fatal report, an assertion, any exit: the outputs still aside (open,
    // or finished and waiting for their commit) go with the program; one
    // already in place stays.
    std::string folder = testing::TempDir() + "output_exit.XXXXXX";
    // mkdtemp() replaces the six X characters in the string itself, so the paths below may only be
    // built after this call.
    ASSERT_NE(mkdtemp(&folder[0]), nullptr);
    const std::string done = folder + "/done.bin";
    const std::string open = folder + "/open.bin";
    const std::string finished = folder + "/finished.bin";
    struct Case {
        const char *what;
        void (*end)();
        int status;
    };
    // Lambdas without captures convert to plain function pointers, so each way of ending the
    // program fits into the table along with its exit status.
    const Case cases[] = {
        {"a fatal report", [] { report(MSG_ERROR, "main()", "fatal", true); }, 255},
        {"an assertion", [] { TQ_ASSERT(1 + 1 == 3); }, 1},
        {"an exit", [] { std::exit(1); }, 1},
    };
    for (const Case &c : cases) {
        for (const std::string *path : {&done, &open, &finished})
            std::remove(path->c_str());
        // This runs in the child of the death test. When the program ends it holds one output in
        // place, one still open and one finished but not committed.
        auto program = [&]() {
            setQuiet(1);
            OutputFile first(done);
            OutputFile second(open);
            OutputFile third(finished);
            first.open();
            first.stream() << "complete";
            first.commit();
            second.open();
            second.stream() << "half";
            third.open();
            third.stream() << "complete, not in place";
            third.finish();
            // Ending through std::exit() does not run the destructors of local objects. The three
            // outputs are therefore not cleaned up by leaving their scope, and the removal has to
            // happen as part of the exit.
            c.end();
        };
        EXPECT_EXIT(program(), testing::ExitedWithCode(c.status), "") << c.what;
        // The child worked in the same folder, so its files can be examined here after it has
        // ended.
        EXPECT_EQ(contents(done), "complete") << c.what;
        for (const std::string *path : {&done, &open, &finished})
            EXPECT_EQ(temporariesBeside(*path), 0) << c.what << ": " << *path;
        struct stat st;
        EXPECT_NE(stat(open.c_str(), &st), 0) << c.what;
        EXPECT_NE(stat(finished.c_str(), &st), 0) << c.what;
    }
    // Only the committed file is left, so removing it empties the folder for rmdir().
    std::remove(done.c_str());
    rmdir(folder.c_str());
}

} // namespace
