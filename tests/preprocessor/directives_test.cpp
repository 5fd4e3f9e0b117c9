// Conditional compilation, "#line", "#error" and include search.
#include "pp_harness.h"

#include "directives.h"

#include <gtest/gtest.h>

namespace {

// One source text and what it must give. The name becomes part of the test's name, so it has to be
// unique and made of letters and digits.
struct cond_case {
    const char *name;
    std::string input;
    std::string output; // without line markers
    std::string err;
    int status;
};

class Conditionals : public testing::TestWithParam<cond_case> {};

TEST_P(Conditionals, SelectText)
{
    const cond_case &c = GetParam();
    pp_result r = preprocess(c.input);
    EXPECT_EQ(strip_markers(r.out), c.output);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Conditionals,
    testing::Values(
        cond_case{"IfElifElseFirst", "#if 1\nA\n#elif 1\nB\n#else\nC\n#endif\n", "A\n", "", 0},
        cond_case{"IfElifElseLast", "#if 0\nA\n#elif 0\nB\n#else\nC\n#endif\n", "C\n", "", 0},
        cond_case{"ElifTaken", "#if 0\nA\n#elif 2\nB\n#elif 3\nB2\n#else\nC\n#endif\n", "B\n", "", 0},
        cond_case{"IfdefIfndef", "#define X\n#ifdef X\nA\n#endif\n#ifndef X\nB\n#endif\n#ifndef Y\nC\n#endif\n",
                  "\nA\n\nC\n", "", 0},
        cond_case{"NestedInSkipped", "#if 0\n#if 1\nA\n#else\nB\n#endif\nC\n#else\nD\n#endif\n", "D\n", "", 0},
        cond_case{"NestedInTaken", "#if 1\n#if 0\nA\n#else\nB\n#endif\n#elif 1\nC\n#endif\n", "B\n", "", 0},
        // In a skipped group only directive names count: "#if(1)" nests, its
        // expression is not evaluated.
        cond_case{"IfParenInSkippedNests", "#if 0\n#if(1)\nx\n#endif\ny\n#endif\n", "", "", 0},
        cond_case{"SkippedExpressionNotEvaluated", "#if 0\n#if 1/0\n#endif\n#elif 1\nz\n#endif\n", "z\n", "", 0},
        cond_case{"ElifAfterTakenGroupNotEvaluated", "#if 1\nA\n#elif 1/0\nB\n#elif\n#endif\n", "A\n", "", 0},
        cond_case{"SkippedTextIgnoresStrings", "#if 0\n\"#endif\"\n#endif\nq\n", "q\n", "", 0},
        cond_case{"SkippedLiteralHoldsNoComment", "#if 0\nx = \"/*\";\n#endif\nq\n", "q\n", "", 0},
        cond_case{"SkippedApostropheIsText", "#if 0\ndon't\n#endif\nq\n", "q\n", "", 0},
        cond_case{"IfndefMalformedTakesBranch", "#ifndef (X)\nA\n#endif\n", "\nA\n",
                  "t.c:1: identifier expected in #ifdef\n", 1},
        // The operand must stand on the directive's line.
        cond_case{"IfdefWithoutOperand", "#ifdef\nY\nA\n#endif\n", "", "t.c:1: identifier expected in #ifdef\n", 1},
        cond_case{"IfdefJunkRefused", "#define X\n#ifdef X junk\nA\n#endif\n", "\nA\n",
                  "t.c:2: extraneous input after #ifdef\n", 1},
        cond_case{"ElseAtTopLevel", "#else\nA\n#endif\nB\n", "\nA\n\nB\n",
                  "t.c:1: #else without matching #if\nt.c:3: #endif without matching #if\n", 1},
        cond_case{"ElifAtTopLevel", "#elif 1\nA\n#endif\nB\n", "\nA\n\nB\n",
                  "t.c:1: #elif without matching #if\nt.c:3: #endif without matching #if\n", 1},
        cond_case{"EndifExtra", "#if 1\nA\n#endif extra\n", "A\n", "t.c:3: extraneous input following #endif\n", 1},
        cond_case{"ElseExtra", "#if 0\n#else extra\nB\n#endif\n", "B\n",
                  "t.c:2: extraneous input following #endif\n", 1},
        cond_case{"UnclosedNestedReportedEach", "#ifdef X\n#else\n#ifndef Y\n", "\n",
                  "t.c:1: #ifdef without matching #endif\nt.c:3: #ifndef without matching #endif\n", 1},
        cond_case{"ElifAfterElseRefused", "#if 0\nA\n#else\nB\n#elif 1\nC\n#endif\n", "B\n",
                  "t.c:5: #elif after #else\n", 1},
        // A directive's name is a whole identifier.
        cond_case{"DirectiveNameIsWholeIdentifier", "#define fy 1\n#iffy\nA\n#endif\n", "\nA\n",
                  "t.c:2: unknown directive '#iffy'\nt.c:4: #endif without matching #if\n", 1},
        cond_case{"CommentBeforeAndInsideDirective", "/* a */ # /* b */ if 0\nA\n#/**/endif\nB\n", "B\n", "", 0},
        cond_case{"CommentSpanningSkippedDirective", "#if 0\n/*\n#endif\n*/\n#endif\nA\n", "A\n", "", 0}),
    [](const testing::TestParamInfo<cond_case> &i) { return std::string(i.param.name); });

TEST(LineDirective, SetsLineAndFile)
{
    pp_result r = preprocess("a __LINE__\n#line 100 \"gen.c\"\nb __LINE__ __FILE__\n#line 7\nc __LINE__ __FILE__\n");
    EXPECT_EQ(r.out, "#line 1 \"t.c\"\na 1\n#line 100 \"gen.c\"\nb 100 \"gen.c\"\n#line 7 \"gen.c\"\nc 7 \"gen.c\"\n");
    EXPECT_EQ(r.status, 0);
}

TEST(LineDirective, OperandsFromMacros)
{
    // The name is the literal's value; a digit sequence is decimal.
    pp_result r = preprocess("#define N 010\n#define Q(a) a\n#line N Q(\"x\\\\y, z\")\n__LINE__ __FILE__\n");
    EXPECT_EQ(r.out, "#line 1 \"t.c\"\n#line 2 \"t.c\"\n#line 3 \"t.c\"\n#line 10 \"x\\y, z\"\n10 \"x\\\\y, z\"\n");
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(LineDirective, DiagnosticsFollowIt)
{
    pp_result r = preprocess("#line 50 \"x.c\"\n#if 1/0\n#endif\n#line 9 \"a\\\\b.c\"\n#line x\n#line 3 \"y\" z\n");
    EXPECT_EQ(r.err,
              "x.c:50: divide by zero\n"
              "a\\b.c:9: expecting integer constant in #lineno\n"
              "y:10: extraneous input in #line\n");
    EXPECT_NE(r.out.find("#line 9 \"a\\b.c\"\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.status, 1);
}

// The compiler takes a marker's name as it stands between the quotes, so a
// name goes out unchanged unless it cannot be read back as one literal.
TEST(LineMarker, CarriesFileNamesAsTheyAre)
{
    struct {
        // An empty later_marker is not looked for. In the third case \q is no known escape and
        // gives q, while the quote keeps its backslash. In the fourth, \x41 is A, \102 is B, \1234
        // is S followed by 4, and \8 is a plain 8. A backslash at the end of a name is doubled, as
        // it would otherwise escape the closing quote.
        std::string file, text, first_marker, later_marker;
    } cases[] = {
        {"we\\ird.c", "x\n", "#line 1 \"we\\ird.c\"", ""},
        {"t.c", "#line 3 \"a\\\\b.c\"\n", "#line 1 \"t.c\"", "#line 3 \"a\\b.c\""},
        {"t.c", "#line 3 \"a\\q\\\"b\"\n", "#line 1 \"t.c\"", "#line 3 \"aq\\\"b\""},
        // Escapes name characters; an octal one takes three digits at most.
        {"t.c", "#line 3 \"\\x41\\102\\1234\\8.c\"\n", "#line 1 \"t.c\"", "#line 3 \"ABS48.c\""},
        {"end\\", "x\n", "#line 1 \"end\\\\\"", ""},
        {"q\"x.c", "x\n", "#line 1 \"q\\\"x.c\"", ""},
    };
    for (const auto &c : cases) {
        pp_scratch s;
        s.write(c.file, c.text);
        pp_result r = s.run({c.file});
        EXPECT_EQ(r.status, 0) << c.file << r.err;
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')), c.first_marker) << c.file;
        if (!c.later_marker.empty()) {
            // The line ends on both sides make this match a whole line, and one after the first.
            EXPECT_NE(r.out.find("\n" + c.later_marker + "\n"), std::string::npos) << r.out;
        }
    }
}

TEST(ErrorDirective, StopsWithStatusOne)
{
    pp_scratch s;
    // WHO is expanded in the message. Four blanks follow world: one from the expansion, one for
    // the comment and the two around it.
    s.write("f.c", "a\n#define WHO world\n#error stop WHO /* c */ here // x\nb\n");
    pp_result r = s.run({"f.c", "-e", "f.err"});
    // The expansion keeps its trailing blank, the comment gives one.
    EXPECT_EQ(r.err, "f.c:3: error: \nstop world    here \n");
    // The error file gets the line with the position only, without the text of the directive.
    EXPECT_EQ(s.read("f.err"), "f.c:3: error: \n");
    EXPECT_EQ(r.status, 1);
    // Nothing after #error is written, so b is missing.
    EXPECT_EQ(strip_markers(r.out), "a\n");
}

// Where a header exists twice, its text tells which copy was taken. The main file's directory
// comes before the current one, that before the -i list, and the list is searched from left to
// right. d.h shows that a quoted name falls back to the list as well.
TEST(Include, SearchOrder)
{
    pp_scratch s;
    s.write("src/m.c", "#include \"a.h\"\n#include \"b.h\"\n#include <c.h>\n#include \"d.h\"\n");
    s.write("src/a.h", "main-dir a\n");
    s.write("a.h", "cwd a\n");
    s.write("b.h", "cwd b\n");
    s.write("sys1/b.h", "sys1 b\n");
    s.write("sys1/c.h", "sys1 c\n");
    s.write("sys2/c.h", "sys2 c\n");
    s.write("sys2/d.h", "sys2 d\n");
    pp_result r = s.run({"src/m.c", "-i", "sys1;sys2"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(strip_markers(r.out), "main-dir a\ncwd b\nsys1 c\nsys2 d\n");
    EXPECT_NE(r.out.find("#line 1 \"src/a.h\"\n"), std::string::npos);
    // Found in the current directory: recorded under the name it was found as.
    EXPECT_NE(r.out.find("#line 1 \"b.h\"\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("#line 1 \"sys1/c.h\"\n"), std::string::npos);
    EXPECT_NE(r.out.find("#line 1 \"sys2/d.h\"\n"), std::string::npos);
}

// a.h is found although b.h, which asks for it, is in another directory: the main file's directory
// is searched. n.h is right beside b.h and still not found.
TEST(Include, IncludersDirectoryIsNotSearched)
{
    pp_scratch s;
    s.write("src/m.c", "#include <inc/b.h>\n");
    s.write("sys/inc/b.h", "#include \"a.h\"\n#include \"n.h\"\n");
    s.write("src/a.h", "found a\n");
    s.write("sys/inc/n.h", "next to b\n");
    pp_result r = s.run({"src/m.c", "-i", "sys"});
    EXPECT_EQ(r.err, "sys/inc/b.h:2: unable to locate 'n.h'\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(strip_markers(r.out).find("found a"), std::string::npos);
}

TEST(Include, MarkersAroundIncludedFile)
{
    pp_scratch s;
    s.write("m.c", "x\n#include \"h.h\"\ny\n");
    s.write("h.h", "in1\nin2"); // no final newline
    pp_result r = s.run({"m.c"});
    // in2 gets the line end that its file lacks; without it the marker would be joined to the
    // text. The marker after the header says 3, the line that follows the #include.
    EXPECT_EQ(r.out, "#line 1 \"m.c\"\nx\n#line 1 \"./h.h\"\nin1\nin2\n#line 3 \"m.c\"\ny\n");
}

// Both header forms may come from a macro. The second reaches #include as separate tokens, from
// which the name between < and > has to be put together.
TEST(Include, MacroSuppliesName)
{
    pp_scratch s;
    s.write("m.c", "#define HDR \"x.h\"\n#include HDR\n#define SYS <y.h>\n#include SYS\n");
    s.write("x.h", "x\n");
    s.write("inc/y.h", "y\n");
    pp_result r = s.run({"m.c", "--include=inc"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(strip_markers(r.out), "x\ny\n");
}

TEST(Include, Errors)
{
    struct {
        std::string line, err;
    } cases[] = {
        {"#include x.h", "t.c:1: malformed #include directive\n"},
        {"#include", "t.c:1: malformed #include directive\n"},
        {"#include <nope.h>", "t.c:1: unable to locate 'nope.h'\n"},
        {"#include \"nope.h\"", "t.c:1: unable to locate 'nope.h'\n"},
        {"#include \"open.h", "t.c:1: missing '\"' in header name\n"},
        {"#include <>", "t.c:1: malformed #include directive\n"},
        {"#include \"\"", "t.c:1: malformed #include directive\n"},
        {"#include \"sub/x\" junk", "t.c:1: extraneous input after #include\n"},
        {"#include <x.h", "t.c:1: missing '>' in header name\n"},
        {"#include \"sub\"", "t.c:1: unable to locate 'sub'\n"},
        // The line end comes first thing in an expansion text.
        {"#define V(...) __VA_ARGS__\n#include V(\n)", "t.c:2: malformed #include directive\n"},
        {"#define V(...) __VA_ARGS__\n#include \"a V(\n)", "t.c:2: missing '\"' in header name\n"},
    };
    for (const auto &c : cases) {
        pp_scratch s;
        s.write("t.c", c.line + "\nnext\n");
        // This makes sub a directory, so including "sub" must fail although the path exists. It
        // also lets "sub/x" be found, so that the only complaint there is about the extra text.
        s.write("sub/x", "");
        pp_result r = s.run({"t.c"});
        EXPECT_EQ(r.err, c.err) << c.line;
        // A bad #include must not take the following line with it.
        EXPECT_NE(strip_markers(r.out).find("next\n"), std::string::npos) << c.line << r.out;
    }
}

TEST(Include, SelfInclusionStops)
{
    pp_scratch s;
    s.write("t.c", "#include \"t.c\"\nx\n");
    pp_result r = s.run({"t.c"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "./t.c:1: #include nested more than 200 levels deep; 't.c' not included\n");
    size_t count = 0;
    std::string body = strip_markers(r.out);
    for (size_t p = 0; (p = body.find('x', p)) != std::string::npos; ++p)
        ++count;
    // The main file and 200 nested copies each write their x once the #include above it is done or
    // refused.
    EXPECT_EQ(count, 201u);
}

TEST(Include, SystemDirectoryList)
{
    // The directory list outlives a single call, so it is cleared here and again at the end to
    // keep tests independent.
    directives_reset();
    // Only '/' separates folders: a backslash is part of a folder's name.
    add_sysinclude_list("a\\b;;c/");
    add_sysinclude_list("d");
    // The empty item between the semicolons is dropped, a final slash is added only where it is
    // missing, and the second call appends to the list.
    std::vector<std::string> expected = {"a\\b/", "c/", "d/"};
    EXPECT_EQ(sysinclude_dirs(), expected);
    directives_reset();
}

} // namespace
