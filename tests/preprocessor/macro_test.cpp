// Macro definition, redefinition checks and expansion: object-like and
// function-like macros, stringizing, pasting, variadic arguments, argument
// errors and recursion.
#include "pp_harness.h"

#include "macro.h"
#include "scanner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct macro_case {
    const char *name;
    std::string input;
    std::string output; // output without line markers
    std::string err;    // whole standard error
    int status;
};

class MacroExpansion : public testing::TestWithParam<macro_case> {};

TEST_P(MacroExpansion, Expands)
{
    const macro_case &c = GetParam();
    pp_result r = preprocess(c.input);
    EXPECT_EQ(strip_markers(r.out), c.output);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MacroExpansion,
    testing::Values(
        macro_case{"ObjectLike", "#define X 1\nX;\n", "1 ;\n", "", 0},
        macro_case{"NoBodyVanishes", "#define X\n[X]\n", "[]\n", "", 0},
        macro_case{"FunctionLike", "#define F(a) a+1\nF(2)\n", "2+1 \n", "", 0},
        macro_case{"SeparatorDropped", "#define F(a,b) a b\nF(x, y)\n", "x y \n", "", 0},
        macro_case{"SeparatorKeepsTokensApart", "#define N(x) -x\nN(-1)\n", "- -1 \n", "", 0},
        macro_case{"ExpansionKeptApartFromNeighbour", "#define M -1\n-M\n", "- -1 \n", "", 0},
        macro_case{"NotCalledKeepsFollowingText", "#define F(a) a\nF x\nF;\n", "F x\nF;\n", "", 0},
        macro_case{"NotCalledBeforeDirective", "#define F(a) a\nF\n#define Y 2\nY\n", "F\n2 \n", "", 0},
        macro_case{"CallOverLines", "#define F(a) <a>\nF\n(1)\n", "<1> \n", "", 0},
        macro_case{"Stringize", "#define S(x) #x\nS(a  +  b)\n", "\"a + b\" \n", "", 0},
        macro_case{"StringizeEscapes", "#define S(x) #x\nS(\"a\\n\" '\\'' \\)\n",
                   "\"\\\"a\\\\n\\\" '\\\\'' \\\\\" \n", "", 0},
        macro_case{"PasteParams", "#define P(a,b) a ## b\nP(x, y)\n", "xy \n", "", 0},
        macro_case{"PasteInSimpleMacro", "#define Q a ## b\nQ\n", "ab \n", "", 0},
        macro_case{"SelfReference", "#define R R+1\nR\n", "R+1 \n", "", 0},
        macro_case{"IndirectRecursionEnds", "#define A B\n#define B A\nA B\n", "A   B  \n", "", 0},
        macro_case{"IndirectRecursionThroughCalls", "#define f(x) g(x)\n#define g(x) f(x)\nf(1)\n", "f(1)  \n", "",
                   0},
        macro_case{"SameMacroCalledInArgument", "#define M(a,b) [a|b]\nM(1, M(2,3))\n", "[1|[2|3]] \n", "", 0},
        macro_case{"SameMacroCalledInBodyArgument", "#define M(a,b) [a|b]\n#define M3(a,b,c) M(M(a,b),c)\nM3(1,2,3)\n",
                   "[[1|2]|3]  \n", "", 0},
        macro_case{"ArgumentNameCalledByBodyTextNotExpanded", "#define F(x) x(x)\nF(F)\n", "F(F) \n", "", 0},
        macro_case{"ArgumentsCallingEachOtherEnd", "#define F(x,y) x(y,x)\n#define G(x,y) x(y,x)\nF(G,F)\n",
                   "F(G,F)  \n", "", 0},
        macro_case{"CallClosedOutsideExpansion", "#define f(a) a*g\n#define g(a) f(a)\nf(2)(9)\n", "2*9*g  \n", "",
                   0},
        // Arguments are macro-replaced on their own before they are inserted:
        // a call begun in an argument ends in it; commas and parentheses that
        // an argument expands to count when the body is read again; a name
        // hidden there stays so.
        macro_case{"CallCannotLeaveArgument", "#define C(a) a\n#define F C (\nF F ))\n", " )\n",
                   "t.c:3: call of macro 'C' does not end in the argument\n", 1},
        macro_case{"VariadicCallCannotLeaveArgument", "#define A(...) __VA_ARGS__\n#define B A (\nB B\n) A)\n",
                   "    \nA)\n", "t.c:3: call of macro 'A' does not end in the argument\n", 1},
        macro_case{"NestedCallCannotLeaveArgument", "#define D(a) D(( a a C\n#define F D ( 1\nD(F) ) ) ) )\n",
                   "D((   C  ) ) ) )\n", "t.c:3: call of macro 'D' does not end in the argument\n", 1},
        macro_case{"CallInArgumentOfTextReadAgainCannotLeaveIt",
                   "#define C B\n#define D B\n#define H(a, b) a b\n#define B H( y C,\nB D) e)\n", "y B   e)\n",
                   "t.c:5: call of macro 'H' does not end in the argument\n", 1},
        macro_case{"ArgumentCommasSplitCallInBody",
                   "#define PAIR 1, 2\n#define ADD(a, b) a+b\n#define APPLY(x) ADD(x)\nAPPLY(PAIR)\n", "1+2  \n", "", 0},
        macro_case{"ArgumentCommaCountsInCallItCloses", "#define C F(,F\n#define E(a) a\n#define F C E\nC )\n", "C \n",
                   "t.c:4: macro 'E' expects 1 arguments, but 2 found\n", 1},
        macro_case{"ArgumentParenthesisMakesCall", "#define LP (\n#define F(a) [a]\n#define G(x) x 1)\nG(F LP)\n",
                   "[1]  \n", "", 0},
        macro_case{"NameLeftByArgumentStaysHidden", "#define f(x) x\nf(f)(1)\n", "f (1)\n", "", 0},
        macro_case{"TooManyArguments", "#define F(a) a\nF(1,2) F((1,2))\n", " (1,2) \n",
                   "t.c:2: macro 'F' expects 1 arguments, but 2 found\n", 1},
        macro_case{"TooFewArguments", "#define G(a,b) a\nx G(1) y\n", "x  y\n",
                   "t.c:2: macro 'G' expects 2 arguments, but only 1 found\n", 1},
        // A literal is one token: its commas and parentheses separate nothing.
        macro_case{"LiteralCommaIsNoSeparator",
                   "#define F(a) [a]\n#define G(a,b) [a|b]\nF(\"a,b\") F(')') G(\",\", ',') G(\", \")\n",
                   "[\"a,b\"]  [')']  [\",\"|',']  \n", "t.c:3: macro 'G' expects 2 arguments, but only 1 found\n", 1},
        macro_case{"NestedParentheses", "#define F(a,b) a|b\nF((1,2),3)\n", "(1,2)|3 \n", "", 0},
        macro_case{"ArgumentParenthesesCallNameBeforeThem",
                   "#define APPLY(f, args) f args\n#define g(x) [x]\nAPPLY(g, (1))\n", "[1]  \n", "", 0},
        macro_case{"ArgumentParenthesesCallBodyName", "#define D(a) G a\n#define G(a) [a]\nD((2))\n", "[2]  \n",
                   "", 0},
        macro_case{"SeparatorBeforeOtherTextIsNoCall", "#define P(x) g x\n#define g(x) [x]\nP(+) P(y)\n", "g +  g y \n",
                   "", 0},
        macro_case{"ArgumentsExpandedOnRescan", "#define X 7\n#define F(a) a\nF(X)\n", "7 \n", "", 0},
        macro_case{"Variadic", "#define V(f, ...) f(__VA_ARGS__)\nV(g, 1, /* c */ 2)\n", "g( 1,   2) \n", "", 0},
        macro_case{"VariadicOnly", "#define P(...) p(__VA_ARGS__)\nP(a,(b,c))\n", "p(a,(b,c)) \n", "", 0},
        macro_case{"EmptyParameterList", "#define E() e\nE() E( ) E\n", "e  e  E\n", "", 0},
        macro_case{"EmptyListNotClosed", "#define E() e\nE(x)\n",
                   "\n", "t.c:2: ')' expected in expansion of macro 'E'\n", 1},
        macro_case{"EmptyListWithCommentAndLineBreak", "#define E() e\nE( /* c */\n) x\n", "e  \nx\n", "", 0},
        macro_case{"EmptyArgument", "#define F(a) [a]\nF()\n", "[] \n", "", 0},
        // White space at the edges of an argument read from an expansion
        // text is no part of it.
        macro_case{"ArgumentEdgesInExpansionText",
                   "#define P(x) <x ## 1>\n#define Q(x) <2 ## x>\n#define J(x) x\nJ(P( a ))\nJ(Q( a ))\n",
                   "<a1> \n<2a> \n", "", 0},
        // A quote left open in an argument starts a literal that a quote after
        // it in the expansion text closes: I's parenthesis is in the literal.
        macro_case{"QuoteOpenInArgumentClosedInBody",
                   "#define I(x) [x]\n#define P(x) x ## 'z'\n#define J(x) x\nJ(P(I(' a)))\nend\n", " \nend\n",
                   "t.c:4: call of macro 'I' does not end in the argument\n", 1},
        macro_case{"LineAndFile", "a __LINE__\n__FILE__ __LINE__\n", "a 1\n\"t.c\" 2\n", "", 0},
        // __LINE__ written in an argument is the line it is written on.
        macro_case{"LineInArgumentOnLaterLine", "#define F(a,b) a b\nF(__LINE__,\n__LINE__) __LINE__\n",
                   "2 3  \n3\n", "", 0},
        macro_case{"Undef", "#define X 1\n#undef X\nX\n#undef Y\n", "X\n", "", 0},
        macro_case{"UndefExtra", "#define X 1\n#undef X junk\nX\n", "X\n",
                   "t.c:2: extraneous input after #undef\n", 1},
        macro_case{"UndefNoName", "#undef 3\n#undef \"x\"\n", "",
                   "t.c:1: missing identifier in #undef\nt.c:2: missing identifier in #undef\n", 1},
        macro_case{"SameRedefinitionAgrees", "#define X 1\n#define X 1\n#define F(a) a\n#define F(a) a\n", "", "",
                   0},
        macro_case{"ConflictingRedefinition", "#define X 1\n#define X 2\nX\n", "1 \n",
                   "t.c:2: previous definition of macro 'X' does not agree\n", 1},
        macro_case{"AbsentAndBlankBodiesDisagree", "#define X\n#define X \n", "",
                   "t.c:2: previous definition of macro 'X' does not agree\n", 1},
        macro_case{"DifferentParameterUseDisagrees", "#define F(a,b) a\n#define F(a,b) b\n", "",
                   "t.c:2: previous definition of macro 'F' does not agree\n", 1},
        macro_case{"PredefinedLineNotRedefined", "#define __LINE__ 5\n__LINE__\n", "2\n",
                   "t.c:1: previous definition of macro '__LINE__' does not agree\n", 1},
        macro_case{"NoMacroName", "#define\nx\n#define 1 y\n", "x\n",
                   "t.c:1: expecting macro name, received '' instead\nt.c:3: expecting macro name, received '1' instead\n",
                   1},
        macro_case{"CommentAfterNameStartsBody", "#define X/* c */1\nX\n", "1 \n", "", 0},
        macro_case{"IllegalCharacterAfterName", "#define X-1\nX\n", "X\n",
                   "t.c:1: illegal character in macro name '-'\n", 1},
        macro_case{"DuplicateParameter", "#define F(a,a) a\n", "",
                   "t.c:1: duplicate parameter name 'a' in macro 'F'\n", 1},
        macro_case{"BadParameterSeparator", "#define F(a b) a\nF(1)\n", "F(1)\n",
                   "t.c:1: syntax error in macro argument list\n", 1},
        macro_case{"ParameterMissingAfterComma", "#define F(a,) a\n#define G(,a) a\n", "",
                   "t.c:1: syntax error in macro argument list\nt.c:2: syntax error in macro argument list\n", 1},
        macro_case{"UnclosedParameterListKeepsNextLine", "#define F(a\nnext\n", "next\n",
                   "t.c:1: syntax error in macro argument list\n", 1},
        macro_case{"ParameterListCutByLineEndKeepsNextLine", "#define K(\nK\n#define J(a,\nJ\n", "K\nJ\n",
                   "t.c:1: syntax error in macro argument list\n"
                   "t.c:3: syntax error in macro argument list\n",
                   1},
        macro_case{"ParameterListCutByEndOfInput", "#define K(", "",
                   "t.c:1: syntax error in macro argument list\n", 1},
        macro_case{"EllipsisNotLast", "#define V(..., a) x\n", "",
                   "t.c:1: syntax error in macro argument list, expecting ')'\n", 1},
        // '#' is an operator only in a function-like macro, where a parameter
        // (after blanks, perhaps) must follow it.
        macro_case{"HashInSimpleMacroIsToken", "#define H #\nH\n", "# \n", "", 0},
        macro_case{"HashBlankParameter", "#define S(x) # x\nS(1)\n", "\"1\" \n", "", 0},
        macro_case{"HashWithoutParameter", "#define S(x) #y\n#define T(x) #\n", "",
                   "t.c:1: # operator requires a parameter name as operand\n"
                   "t.c:2: # operator requires a parameter name as operand\n",
                   1},
        macro_case{"PasteAtEitherEnd", "#define P(a) ## a\n#define Q(a) a ##\n#define R ## x\nP Q R\n", "P Q R\n",
                   "t.c:1: '##' at either end of the body of macro 'P'\n"
                   "t.c:2: '##' at either end of the body of macro 'Q'\n"
                   "t.c:3: '##' at either end of the body of macro 'R'\n",
                   1},
        macro_case{"PastedTokenKeptApart", "#define F() 1x ## e-2\n#define G(a) L ## a\"s\"\nF() G()\n",
                   "1xe -2  L \"s\" \n", "", 0},
        macro_case{"CommentsInBodyCollapse", "#define X a /* c */  /* d */ b\nX\n", "a b \n", "", 0},
        macro_case{"MultiLineDefinition", "#define X a \\\n  b\nX\n", "a b \n", "", 0}),
    [](const testing::TestParamInfo<macro_case> &i) { return std::string(i.param.name); });

TEST(MacroCalls, EndOfFileInArgumentEndsRunWithMinusOne)
{
    pp_result r = preprocess("#define F(a) a\nF(1,\n2\n");
    EXPECT_EQ(r.err, "t.c:2: end of file in argument 'a' for macro 'F'\n");
    EXPECT_EQ(r.status, -1);
}

TEST(MacroCalls, EndOfFileInVariadicRestEndsRunWithMinusOne)
{
    pp_result r = preprocess("#define V(...) v\nV(1,\n");
    EXPECT_EQ(r.err, "t.c:2: end of file in valist argument for macro 'V'\n");
    EXPECT_EQ(r.status, -1);
}

TEST(MacroCalls, TextAfterCallOverLinesStandsOnItsLine)
{
    // The expansion stands on the line of the name, what follows the call on
    // the line of the call's end (a spliced line counts).
    pp_result r = preprocess("#define F(a,b,c) a b c\nx = F(1,\\\n2,\n3);\ny\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "#line 1 \"t.c\"\n#line 2 \"t.c\"\nx = 1 2 3 \n\n;\ny\n");
}

TEST(MacroCalls, FileNameOfAnyPathIsAValidLiteral)
{
    pp_scratch s;
    s.write("q\"x\\y.c", "__FILE__\n");
    pp_result r = s.run({"q\"x\\y.c"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(strip_markers(r.out), "\"q\\\"x\\\\y.c\"\n");
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "#line 1 \"q\\\"x\\\\y.c\"");
}

TEST(MacroCalls, ManyParameterUsesRefused)
{
    std::string body;
    for (int i = 0; i < 4100; ++i)
        body += " a";
    pp_result r = preprocess("#define F(a)" + body + "\nF(1)\n");
    EXPECT_EQ(r.err, "t.c:1: too many parameter uses in macro 'F'\n");
    EXPECT_EQ(r.status, 1);
}

TEST(MacroCalls, DeeplyNestedCallsKeepTheirMeaning)
{
    // Each level's argument holds the next call, so every expansion text is
    // long and almost wholly read when the next one is pushed on top of it.
    const int depth = 3000;
    auto nest = [depth](const std::string &name, const std::string &inner) {
        std::string s;
        for (int i = 0; i < depth; ++i)
            s += name + "(";
        s += inner;
        return s + std::string(depth, ')');
    };
    pp_result r = preprocess("#define I(x) x\n#define F(x) <x>\n#define L(x) x L\n" + nest("I", "F") + "(2)\n" +
                             nest("L", "1") + "(3)\n" + nest("I", "I") + "(4)\n");
    EXPECT_EQ(r.status, 0) << r.err;
    // Blank runs squeezed to one blank, trailing blanks dropped.
    std::string text;
    for (char c : strip_markers(r.out))
        if (c != ' ' || (!text.empty() && text.back() != ' ' && text.back() != '\n'))
            text += c;
    std::string squeezed;
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == ' ' && (i + 1 == text.size() || text[i + 1] == '\n')))
            squeezed += text[i];
    std::string ls;
    for (int i = 0; i < depth; ++i)
        ls += " L";
    // The name left by the innermost call is called by the text after the
    // nest, unless it is the name of the nesting macro itself.
    EXPECT_EQ(squeezed, "<2>\n1" + ls + " (3)\nI (4)\n");
}

// Blank runs made one blank, none at the ends nor beside the punctuators
// the macros below put around their arguments.
std::string squeezed_text(const std::string &out)
{
    std::string text;
    for (char c : strip_markers(out)) {
        bool blank = c == ' ' || c == '\n' || c == '\t';
        if (!blank)
            text += c;
        else if (!text.empty() && text.back() != ' ')
            text += ' ';
    }
    std::string result;
    auto tight = [](char c) { return std::strchr("[]<>|,", c) != nullptr; };
    for (size_t i = 0; i < text.size(); ++i) {
        bool edge = i + 1 == text.size() || result.empty();
        if (text[i] == ' ' && (edge || tight(result.back()) || tight(text[i + 1])))
            continue;
        result += text[i];
    }
    return result;
}

TEST(MacroCalls, DeeplyNestedArgumentsReadAsWritten)
{
    // Past the depth at which arguments are inserted as collected, each
    // level's arguments are read from the text inserted for the level above
    // (and from where its parentheses were found to match): literals hide
    // their parentheses and commas, a quote that none closes is a token of its
    // own, and a nest expands as its innermost text does alone. One run reads
    // every text alone and in nests, each after a line "@@".
    const std::string defs =
        "#define I(x) x\n#define B(x) [x]\n#define G(a, b) a|b\n#define V(...) <__VA_ARGS__>\n#define O obj\n";
    const int depth = MAX_ARGUMENT_DEPTH + 6;
    auto repeat = [](const std::string &s, int n) {
        std::string r;
        for (int i = 0; i < n; ++i)
            r += s;
        return r;
    };
    struct Row {
        const char *text;
        bool closed; // no quote left open: the text may stand more than once on a line
    };
    const Row rows[] = {
        {"1", true},           {"\"(,\"", true},        {"')'", true},         {"','", true},
        {"\"\\\")\"", true},   {"'\\''", true},         {"L\"(\" L')'", true}, {"a \"b, c)\" d", true},
        {"(a, (b, c))", true}, {"a /* (, */ b", true},  {"a\nb", true},        {"O", true},
        {"I", true},           {"G(1, 2)", true},       {"V(1, (2, 3), \"4,\")", true},
        {"1e+5 .5e-3", true},  {"'", false},            {"\"", false},         {"x\" y", false},
    };
    std::string input = defs;
    for (const Row &row : rows) {
        const std::string x = row.text;
        input += "@@\n" + x + "\n";
        input += "@@\n" + repeat("I(", depth) + x + repeat(")", depth) + "\n";
        input += "@@\n" + repeat("B(", depth) + x + repeat(")", depth) + "\n";
        if (row.closed) {
            input += "@@\n" + repeat("G(" + x + ", ", depth) + x + repeat(")", depth) + "\n";
            input += "@@\n" + repeat("V(" + x + ", ", depth) + x + repeat(")", depth) + "\n";
        }
    }
    pp_result r = preprocess(input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    std::vector<std::string> sections;
    std::string out = strip_markers(r.out);
    for (size_t at = out.find("@@\n"); at != std::string::npos;) {
        size_t next = out.find("@@\n", at + 3);
        sections.push_back(squeezed_text(out.substr(at + 3, next == std::string::npos ? next : next - at - 3)));
        at = next;
    }
    size_t i = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        ASSERT_LT(i + (row.closed ? 4 : 2), sections.size());
        const std::string a = sections[i++];
        EXPECT_EQ(sections[i++], a) << "I";
        EXPECT_EQ(sections[i++], repeat("[", depth) + a + repeat("]", depth)) << "B";
        if (row.closed) {
            EXPECT_EQ(sections[i++], a + repeat("|" + a, depth)) << "G";
            EXPECT_EQ(sections[i++], repeat("<" + a + ",", depth) + a + repeat(">", depth)) << "V";
        }
    }
    EXPECT_EQ(i, sections.size());
}

TEST(MacroCalls, NestedCallFollowedByCallsInItsArgument)
{
    // Each level's argument holds the next level and then another call: the
    // texts grow long enough that the part read is dropped while the rest of
    // the argument, with its calls, is still to be read.
    const int depth = 1500;
    std::string text = "#define F(x) x\n#define G(x) <x>\n";
    std::string expect = "1";
    for (int i = 0; i < depth; ++i)
        text += "F(";
    text += "1";
    for (int i = 0; i < depth; ++i) {
        text += ") G(2)";
        expect += " <2>";
    }
    pp_result r = preprocess(text + "\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(squeezed_text(r.out), squeezed_text(expect));
}

TEST(MacroCalls, ArgumentsNestedTooDeeplyDropTheCall)
{
    // Parentheses nested in one call's arguments, calls among them: 4096
    // are read, one more drops the call (read to its end) with the
    // diagnostic, and the text after it goes on.
    auto nest = [](const std::string &open, int depth) {
        std::string s = "F(";
        for (int i = 0; i < depth; ++i)
            s += open;
        s += "1";
        return s + std::string(static_cast<size_t>(depth) + 1, ')');
    };
    const std::string defs = "#define F(x) x\n#define V(...) __VA_ARGS__\n#define G(x) x\n";
    struct Row {
        const char *what;
        std::string text;
        int status;
        std::string err;
    };
    const std::string deep = "t.c:5: parentheses nested more than 4096 levels deep in the arguments of macro ";
    const Row rows[] = {
        {"parentheses", nest("(", 4096), 0, ""},
        {"parentheses one more", nest("(", 4097), 1, deep + "'F'\n"},
        {"calls", nest("G(", 4096), 0, ""},
        {"calls one more", nest("G(", 4097), 1, deep + "'F'\n"},
        {"variadic rest", "V(a, " + nest("(", 4097).substr(2), 1, deep + "'V'\n"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        pp_result r = preprocess(defs + "\n" + row.text + " after\n");
        EXPECT_EQ(r.status, row.status);
        EXPECT_EQ(r.err, row.err);
        const std::string out = strip_markers(r.out);
        EXPECT_NE(out.find("after"), std::string::npos);
        EXPECT_EQ(out.find("1") != std::string::npos, row.status == 0);
    }
}

TEST(MacroCalls, LongChainHidesEveryNameOfIt)
{
    // M0 names macros of the chain: those still being expanded where M0 is
    // read stay as they are, the others and N are expanded.
    std::string text = "#define N n\n#define M0 M5000 M2500 M1 N\n";
    for (int i = 1; i <= 5000; ++i)
        text += "#define M" + std::to_string(i) + " M" + std::to_string(i - 1) + "\n";
    pp_result r = preprocess(text + "M5000;M2500\n");
    EXPECT_EQ(r.status, 0) << r.err;
    // Every body ends in one blank, left behind when its text is read. From
    // M2500, M5000 runs down the chain again until M2500, hidden there.
    auto blanks = [](int n) { return std::string(static_cast<size_t>(n), ' '); };
    EXPECT_EQ(strip_markers(r.out), "M5000 M2500 M1 n  " + blanks(5000) + ";M2500" + blanks(2500) +
                                        " M2500 M1 n  " + blanks(2500) + "\n");
}

TEST(MacroCalls, ManyParametersRefused)
{
    // At most 4095 parameters, the variadic one included.
    std::string params;
    for (int i = 0; i < 4094; ++i)
        params += "p" + std::to_string(i) + ",";
    pp_result ok = preprocess("#define F(" + params + "...) x\n");
    EXPECT_EQ(ok.err, "");
    EXPECT_EQ(ok.status, 0);
    pp_result bad = preprocess("#define F(" + params + "q,...) x\nF\n");
    EXPECT_EQ(bad.err, "t.c:1: too many parameters in macro 'F'\n");
    EXPECT_EQ(strip_markers(bad.out), "F\n");
    EXPECT_EQ(bad.status, 1);
}

TEST(MacroTable, StringizeArgument)
{
    struct {
        std::string arg, text;
    } cases[] = {
        {"a", "a"},
        {"a \n\t b", "a b"},
        {"\"s\\n\"", "\\\"s\\\\n\\\""},
        {"'\"'", "'\\\"'"},
        {"x\\", "x\\\\"},
        {"\"open", "\\\"open"},
        {std::string("\xfe") + "R\xfd" + "1", "R1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(stringize_argument(c.arg), c.text) << c.arg;
}

} // namespace
