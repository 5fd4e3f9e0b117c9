// Input reading and the scanner in ordinary text: trigraphs, splices, line
// ends, byte-order marks, comments, literals, marker bytes and line markers.
#include "pp_harness.h"

#include "file_input.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

namespace {

struct text_case {
    const char *name;
    std::string input;
    std::string output; // whole output, markers included
};

class ScannerText : public testing::TestWithParam<text_case> {};

TEST_P(ScannerText, GivesExactOutput)
{
    const text_case &c = GetParam();
    pp_result r = preprocess(c.input);
    EXPECT_EQ(r.out, c.output);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

const std::string M1 = "#line 1 \"t.c\"\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, ScannerText,
    testing::Values(
        text_case{"TrigraphDirective", "?\?=define X 1\nX\n", M1 + "#line 2 \"t.c\"\n1 \n"},
        text_case{"AllTrigraphs", "?\?( ?\?) ?\?' ?\?! ?\?< ?\?> ?\?-\n", M1 + "[ ] ^ | { } ~\n"},
        // The second '?' of "??" that is no trigraph may begin one.
        text_case{"NoTrigraph", "?\?x ?a ?\?\?= ?\?\\\n=\n", M1 + "?\?x ?a ?# ?\?=\n"},
        // The last line gets its newline.
        text_case{"QuestionsAtEnd", "a?\?", M1 + "a?\?\n"},
        // After a splice the text goes on at its own line.
        text_case{"SpliceJoinsIdentifier", "A\\\nB\nC\n", M1 + "AB\n\nC\n"},
        text_case{"SpliceBeforeBlankMovesToken", "int a = 1 + \\\n2;\nb\n", M1 + "int a = 1 + \n2;\nb\n"},
        text_case{"TrigraphBackslashSplices", "A?\?/\nB\n", M1 + "AB\n"},
        text_case{"SpliceThenTrigraphSplice", "A\\\n?\?/\nB\n", M1 + "AB\n"},
        text_case{"ConsecutiveSplices", "#define X a \\\n\\\n b\nX\n", M1 + "#line 4 \"t.c\"\na b \n"},
        // Every line end is one newline: LF, CR LF and a CR alone.
        text_case{"LineEndsOfEveryKind", "a\r\nb\r\r\nc\rd\n\re\r", M1 + "a\nb\n\nc\nd\n\ne\n"},
        text_case{"CarriageReturnEndsDirective", "#define X 1\rX __LINE__\r", M1 + "#line 2 \"t.c\"\n1  2\n"},
        text_case{"SpliceOverCarriageReturns", "A\\\rB\\\r\nC\r__LINE__\r", M1 + "ABC\n\n\n4\n"},
        text_case{"TrigraphBeforeCarriageReturn", "?\?\r-?\?=\r", M1 + "?\?\n-#\n"},
        // A UTF-8 byte-order mark is skipped at the start of a file only.
        text_case{"ByteOrderMarkSkipped", "\xEF\xBB\xBF#define X 1\nX __LINE__\n", M1 + "#line 2 \"t.c\"\n1  2\n"},
        text_case{"ByteOrderMarkAlone", "\xEF\xBB\xBF", M1},
        text_case{"ByteOrderMarkNotAtStart", "a\xEF\xBB\xBF\n\xEF\xBB\xBF\n", M1 + "a\xEF\xBB\xBF\n\xEF\xBB\xBF\n"},
        text_case{"ByteOrderMarkCut", "\xEF\xBB?\?=\n", M1 + "\xEF\xBB#\n"},
        text_case{"ByteOrderMarkTwice", "\xEF\xBB\xBF\xEF\xBB\xBF" "a\n", M1 + "\xEF\xBB\xBF" "a\n"},
        text_case{"BlanksBeforeDirective", "  #  define X 1\n \t#define Y 2\nX Y\n",
                  M1 + "#line 2 \"t.c\"\n#line 3 \"t.c\"\n1  2 \n"},
        // Comments before the '#' are blanks: the line is a directive.
        text_case{"CommentBeforeHashIsBlank", "/* c */ #define X 1\n/* a\n b */ #define Y 2\nX Y\n",
                  M1 + "#line 2 \"t.c\"\n#line 4 \"t.c\"\n1  2 \n"},
        text_case{"CommentAfterTextThenHashIsText", "x /* c\n */ #y\n", M1 + "x   \n#y\n"},
        text_case{"LineComment", "a // c\nb\n", M1 + "a \nb\n"},
        text_case{"BlockCommentOneBlank", "a /* x */ b\n", M1 + "a   b\n"},
        text_case{"BlockCommentOverLines", "a /* x\ny\nz */ b\nc\n", M1 + "a   \n\nb\nc\n"},
        // A literal is one token and ends with its line: a quote that no
        // quote closes there is a character of its own.
        text_case{"StringKeepsMacroNames", "#define X 1\n\"X\" X L\"X\" 'X' L'X'\n",
                  M1 + "#line 2 \"t.c\"\n\"X\" 1  L\"X\" 'X' L'X'\n"},
        text_case{"LiteralEndsWithItsLine", "#define X 1\n\"X\ny\" X\n", M1 + "#line 2 \"t.c\"\n\"1 \ny\" 1 \n"},
        text_case{"ApostropheEndsWithItsLine", "#define t T\ndon't t 'x\nit's t\n",
                  M1 + "#line 2 \"t.c\"\ndon't t 'x\nit's T \n"},
        text_case{"UnclosedQuoteSingleChar", "#define X 1\n\"X\n", M1 + "#line 2 \"t.c\"\n\"1 \n"},
        text_case{"WideLiteralNotMacroL", "#define L x\nL'a' L\"b\" L 'c' L\"d\n", M1 + "#line 2 \"t.c\"\nL'a' L\"b\" x  'c' x \"d\n"},
        text_case{"QuotesThatNeverClose", "\"\\\"\\\"x\n#define X 1\nX\n",
                  M1 + "\"\\\"\\\"x\n#line 3 \"t.c\"\n1 \n"},
        text_case{"ApostrophesThatNeverClose", "'\\'x\n#define Y 2\nY\n", M1 + "'\\'x\n#line 3 \"t.c\"\n2 \n"},
        text_case{"EmptyCharacterConstant", "#define X 1\n''X' X\n", M1 + "#line 2 \"t.c\"\n''X' 1 \n"},
        text_case{"MarkerBytes", "a\xfd" "b \xfeX\n", M1 + "ab X\n"},
        // A preprocessing number runs on over letters, digits, points and
        // the signs of exponents: no macro name in it is expanded.
        text_case{"NumbersNotExpanded", "#define e 9\n#define x 5\n1e5 0x1e e 0x1Fx 1e+x 1.e-5e\n",
                  M1 + "#line 2 \"t.c\"\n#line 3 \"t.c\"\n1e5 0x1e 9  0x1Fx 1e+x 1.e-5e\n"},
        text_case{"NullDirective", "#\n# \t\na\n", M1 + "\n\na\n"},
        text_case{"PragmaExpanded", "#define list nolist\n#pragma list\n", M1 + "#line 2 \"t.c\"\n#pragma nolist \n"},
        text_case{"EmptyInput", "", M1}),
    [](const testing::TestParamInfo<text_case> &i) { return std::string(i.param.name); });

TEST(ScannerComments, UnterminatedCommentReportedAtItsFirstLine)
{
    pp_result r = preprocess("a\nb /* open\nc\n");
    EXPECT_EQ(r.err, "t.c:2: unterminated comment\n");
    EXPECT_EQ(r.status, 1);
}

TEST(ScannerComments, CommentEndsWithItsFile)
{
    pp_scratch s;
    s.write("t.c", "#include \"h.h\"\nnot comment */ x\n");
    s.write("h.h", "a /* open\n");
    pp_result r = s.run({"t.c"});
    EXPECT_EQ(r.err, "./h.h:1: unterminated comment\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(strip_markers(r.out), "a  \nnot comment */ x\n");
}

TEST(ScannerTokens, TokenOf8192CharactersIsReported)
{
    pp_result small = preprocess(std::string(8191, 'a') + "\n");
    EXPECT_EQ(small.status, 0);
    pp_result big = preprocess(std::string(8192, 'a') + "\n");
    EXPECT_EQ(big.err, "t.c:1: token too large, exceeds YYLMAX\n");
    EXPECT_EQ(big.status, 1);
    // The text still reaches the output whole.
    EXPECT_EQ(strip_markers(big.out), std::string(8192, 'a') + "\n");
    // Long runs of blanks, of operators and of skipped text are no tokens.
    std::string runs = std::string(9000, ' ') + std::string(9000, '+') + "\n#if 0\n" + std::string(9000, 'x') +
                       "\n#endif\n";
    pp_result ok = preprocess(runs);
    EXPECT_EQ(ok.err, "");
    EXPECT_EQ(ok.status, 0);
}

TEST(ScannerTokens, BinaryBytesPassThrough)
{
    std::string bytes;
    for (int i = 1; i < 256; ++i)
        if (i != '\n' && i != '\r' && i != '"' && i != '\'' && i != '\\' && i != '?' && i != '/' && i != '#' &&
            i != 0xFD && i != 0xFE)
            bytes += static_cast<char>(i);
    bytes += std::string(1, '\0') + "x\n";
    pp_result r = preprocess(bytes);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(strip_markers(r.out), bytes);
}

TEST(ScannerLines, ExactAfterManyLinesAndSplices)
{
    std::string text;
    for (int i = 0; i < 30000; ++i)
        text += i % 7 == 0 ? "a\\\nb\n" : "x\n";
    pp_result r = preprocess(text + "__LINE__\n#define A\n/*\n*/__LINE__\n");
    ASSERT_EQ(r.status, 0) << r.err;
    // 30000 text lines, of which 4286 hold a splice and so take two lines;
    // each __LINE__ stands on the output line of its own line.
    std::map<std::string, long> line_of;
    long line = 0;
    size_t pos = 0;
    while (pos < r.out.size()) {
        size_t nl = r.out.find('\n', pos);
        std::string text = r.out.substr(pos, nl - pos);
        pos = nl + 1;
        if (text.compare(0, 6, "#line ") == 0) {
            line = std::stol(text.substr(6)) - 1;
            continue;
        }
        ++line;
        size_t first = text.find_first_not_of(' ');
        if (first != std::string::npos)
            line_of[text.substr(first)] = line;
    }
    EXPECT_EQ(line_of["34287"], 34287);
    EXPECT_EQ(line_of["34290"], 34290);
}

// The reader's line accounting: the line of any delivered position, splices
// included, and a line set at a position; a last line without its newline
// gets one.
TEST(FileInput, LineOfEachPosition)
{
    FILE *f = std::tmpfile();
    const char text[] = "ab\ncd\\\nef\ng";
    std::fwrite(text, 1, sizeof text - 1, f);
    std::rewind(f);
    file_input in(f, true);
    char buf[64];
    size_t n = in.fill(buf, sizeof buf);
    ASSERT_EQ(std::string(buf, n), "ab\ncdef\ng\n");
    const long expected[] = {1, 1, 1, 2, 2, 3, 3, 3, 4, 4, 5};
    for (uint64_t off = 0; off <= n; ++off)
        EXPECT_EQ(in.line_at(off), expected[off]) << "offset " << off;
    EXPECT_EQ(in.line_at(3), 2); // stepping back works
    in.set_line_at(8, 100);
    EXPECT_EQ(in.line_at(8), 100);
    EXPECT_EQ(in.line_at(9), 100);
    EXPECT_EQ(in.line_at(3), 98);
}

TEST(FileInput, DeliversInSmallBlocks)
{
    const struct {
        std::string text, delivered;
    } cases[] = {
        {"?\?=x\\\ny?\?/\nz?\?", "#xyz?\?\n"},
        // The look past a CR, a byte-order mark and a trigraph's "??" read
        // again what was no part of them.
        {"\xEF\xBB\xBF?\?\r?\?/\r\nq\r\r", "?\?\nq\n\n"},
        {"\xEF\xBB\\\r\n?\?\r\n", "\xEF\xBB?\?\n"},
        {"\xEF?", "\xEF?\n"},
    };
    for (const auto &c : cases) {
        FILE *f = std::tmpfile();
        std::fwrite(c.text.data(), 1, c.text.size(), f);
        std::rewind(f);
        file_input in(f, true);
        std::string all;
        char ch;
        while (in.fill(&ch, 1) == 1)
            all += ch;
        EXPECT_EQ(all, c.delivered) << c.text;
    }
}

// The line ends and byte-order mark of a main and an included file, in any
// mix: the output, the line markers, __LINE__ and the lines of diagnostics
// are those of the same files with plain line feeds.
TEST(ScannerLines, SameForEveryLineEndAndMark)
{
    const std::string main_lines[] = {"#define A 1", "int a = A;", "#include \"h.h\"", "int b = __LINE__;", "#bogus",
                                      "/* two", "lines */ int c = __LINE__;"};
    const std::string header_lines[] = {"int h = __LINE__;", "#bogus", "int i = __LINE__;"};
    const struct {
        const char *name, *mark, *end;
    } forms[] = {{"LF", "", "\n"},          {"CRLF", "", "\r\n"},          {"CR", "", "\r"},
                 {"BOM LF", "\xEF\xBB\xBF", "\n"}, {"BOM CRLF", "\xEF\xBB\xBF", "\r\n"}, {"BOM CR", "\xEF\xBB\xBF", "\r"}};
    auto file = [](const auto &lines, const char *mark, const char *end) {
        std::string text = mark;
        for (const std::string &line : lines)
            text += line + end;
        return text;
    };
    const std::string expected_out = "#line 1 \"t.c\"\n#line 2 \"t.c\"\nint a = 1 ;\n#line 1 \"./h.h\"\nint h = 1;\n"
                                     "\nint i = 3;\n#line 4 \"t.c\"\nint b = 4;\n \n\nint c = 7;\n";
    const std::string expected_err = "./h.h:2: unknown directive '#bogus'\nt.c:5: unknown directive '#bogus'\n";
    for (const auto &main_form : forms) {
        for (const auto &header_form : forms) {
            SCOPED_TRACE(std::string("main ") + main_form.name + ", header " + header_form.name);
            pp_scratch s;
            s.write("t.c", file(main_lines, main_form.mark, main_form.end));
            s.write("h.h", file(header_lines, header_form.mark, header_form.end));
            pp_result r = s.run({"t.c"});
            EXPECT_EQ(r.out, expected_out);
            EXPECT_EQ(r.err, expected_err);
            EXPECT_EQ(r.status, 1);
        }
    }
}

} // namespace
