// Input reading and the scanner in ordinary text: trigraphs, splices,
// carriage returns, comments, literals, marker bytes and line markers.
#include "pp_harness.h"

#include "file_input.h"

#include <gtest/gtest.h>

#include <cstdio>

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
        text_case{"NoTrigraph", "?\?x ?a ?\?\?=\n", M1 + "?\?x ?a ?\?\?=\n"},
        text_case{"QuestionsAtEnd", "a?\?", M1 + "a?\?"},
        text_case{"SpliceJoinsIdentifier", "A\\\nB\nC\n", M1 + "AB\nC\n"},
        text_case{"TrigraphBackslashSplices", "A?\?/\nB\n", M1 + "AB\n"},
        text_case{"SpliceThenTrigraphUnchanged", "A\\\n?\?/\nB\n", M1 + "A?\?/\nB\n"},
        text_case{"CarriageReturnsDropped", "a\r\nb\r\r\n", M1 + "a\nb \n"},
        text_case{"BlanksBeforeDirective", "  #  define X 1\n \t#define Y 2\nX Y\n",
                  M1 + "#line 2 \"t.c\"\n#line 3 \"t.c\"\n1  2 \n"},
        text_case{"CommentBeforeHashIsText", "/* c */ #define X 1\nX\n", M1 + "  #define X 1\nX\n"},
        text_case{"LineComment", "a // c\nb\n", M1 + "a \nb\n"},
        text_case{"BlockCommentOneBlank", "a /* x */ b\n", M1 + "a   b\n"},
        text_case{"BlockCommentOverLines", "a /* x\ny\nz */ b\nc\n", M1 + "a \n#line 3 \"t.c\"\n  b\nc\n"},
        text_case{"StringKeepsMacroNames", "#define X 1\n\"X\ny\" X\n", M1 + "#line 2 \"t.c\"\n\"X\ny\" 1 \n"},
        text_case{"ApostropheRunsToNext", "#define t T\ndon't t 'x\n", M1 + "#line 2 \"t.c\"\ndon't t 'x\n"},
        text_case{"UnclosedQuoteSingleChar", "#define X 1\n\"X\n", M1 + "#line 2 \"t.c\"\n\"1 \n"},
        text_case{"QuotesThatNeverClose", "\"\\\"\\\"x\n#define X 1\nX\n",
                  M1 + "\"\\\"\\\"x\n#line 3 \"t.c\"\n1 \n"},
        text_case{"ApostrophesThatNeverClose", "'\\'x\n#define Y 2\nY\n", M1 + "'\\'x\n#line 3 \"t.c\"\n2 \n"},
        text_case{"EmptyCharacterConstant", "#define X 1\n''X' X\n", M1 + "#line 2 \"t.c\"\n''X' 1 \n"},
        text_case{"MarkerBytes", "a\xfd" "b \xfeX\n", M1 + "ab X\n"},
        text_case{"NumbersNotExpanded", "#define e 9\n1e5 0x1e e\n", M1 + "#line 2 \"t.c\"\n1e5 0x1e 9 \n"},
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

TEST(ScannerComments, CommentOpenAtEndOfIncludeContinuesInIncluder)
{
    pp_scratch s;
    s.write("t.c", "#include \"h.h\"\nstill comment */ x\n");
    s.write("h.h", "a /* open\n");
    pp_result r = s.run({"t.c"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The include's end marker, then the comment's own line end and marker.
    EXPECT_EQ(strip_markers(r.out), "a \n\n  x\n");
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
    // 30000 text lines, of which 4286 hold a splice and so take two lines.
    std::string tail = r.out.substr(r.out.size() - 60);
    EXPECT_NE(tail.find("\n34287\n#line 34289 \"t.c\"\n\n#line 34290 \"t.c\"\n 34290\n"), std::string::npos) << tail;
}

// The reader's line accounting: the line of any delivered position, splices
// included, and a line set at a position.
TEST(FileInput, LineOfEachPosition)
{
    FILE *f = std::tmpfile();
    const char text[] = "ab\ncd\\\nef\ng";
    std::fwrite(text, 1, sizeof text - 1, f);
    std::rewind(f);
    file_input in(f, true);
    char buf[64];
    size_t n = in.fill(buf, sizeof buf);
    ASSERT_EQ(std::string(buf, n), "ab\ncdef\ng");
    const long expected[] = {1, 1, 1, 2, 2, 3, 3, 3, 4, 4};
    for (uint64_t off = 0; off <= n; ++off)
        EXPECT_EQ(in.line_at(off), expected[off]) << "offset " << off;
    EXPECT_EQ(in.line_at(3), 2); // stepping back works
    EXPECT_EQ(in.splices_before(5), 1u);
    EXPECT_EQ(in.splices_before(4), 0u);
    in.set_line_at(8, 100);
    EXPECT_EQ(in.line_at(8), 100);
    EXPECT_EQ(in.line_at(9), 100);
    EXPECT_EQ(in.line_at(3), 98);
}

TEST(FileInput, DeliversInSmallBlocks)
{
    FILE *f = std::tmpfile();
    const char text[] = "?\?=x\\\ny?\?/\nz?\?";
    std::fwrite(text, 1, sizeof text - 1, f);
    std::rewind(f);
    file_input in(f, true);
    std::string all;
    char c;
    while (in.fill(&c, 1) == 1)
        all += c;
    EXPECT_EQ(all, "#xyz?\?");
}

} // namespace
