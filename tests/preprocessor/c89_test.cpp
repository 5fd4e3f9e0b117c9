// C89's tokens, directives and conditionals where the preprocessor once
// changed code silently or refused valid C: literals in macro arguments and
// bodies, whole directive names, operands on their own line, conditionals and
// comments that end in their file, argument counts and parameter lists,
// operands of #if and #include, line numbers after a splice, long literals.
#include "pp_harness.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

struct c89_case {
    const char *name;
    std::string input;  // the file t.c
    std::string output; // the output without line markers (whole, when exact)
    std::string err;
    int status;
    bool exact = false;
    std::vector<std::pair<std::string, std::string>> files = {};  // besides t.c
};

class C89Preprocessing : public testing::TestWithParam<c89_case> {};

TEST_P(C89Preprocessing, GivesOutputOrDiagnostic)
{
    const c89_case &c = GetParam();
    pp_scratch s;
    s.write("t.c", c.input);
    for (const auto &f : c.files)
        s.write(f.first, f.second);
    pp_result r = s.run({"t.c"});
    EXPECT_EQ(c.exact ? r.out : strip_markers(r.out), c.output);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
}

const std::string NUL40000(40000, '\0');
const std::string NUL8000(8000, '\0');

INSTANTIATE_TEST_SUITE_P(
    Cases, C89Preprocessing,
    testing::Values(
        // Character constants and string literals are single tokens where
        // arguments are collected: their commas and parentheses count for
        // nothing.
        c89_case{"CommaInCharacterConstant", "#define CH(c, n) ((c) + (n))\nint v = CH(',', 1);\n",
                 "int v = ((',') + (1)) ;\n", "", 0},
        c89_case{"ParenthesisInString", "#define F(s) s\nchar *q = F(\"(x\");\n", "char *q = \"(x\" ;\n", "", 0},
        c89_case{"LiteralsOfEveryKind",
                 "#define G(a, b) [a|b]\nG(')', 1) G(\",\", 1) G(L\"(\", L')') G(\", \")\n",
                 "[')'|1]  [\",\"|1]  [L\"(\"|L')']  \n", "t.c:2: macro 'G' expects 2 arguments, but only 1 found\n", 1},
        // Wide literals are single tokens in a body: L there is no parameter.
        c89_case{"WideCharacterInBody", "#define m(L) (L'1' + (L))\nm(0)\n", "(L'1' + (0)) \n", "", 0},
        c89_case{"WideStringInBody", "#define w(L) L\"a\" L\nw(1)\n", "L\"a\" 1 \n", "", 0},
        // A name before '#' stays a name: no wide literal is made of it.
        c89_case{"NameBeforeStringizedArgument", "#define S(a) L#a x#a\nS(y)\n", "L \"y\" x \"y\" \n", "", 0},
        // A directive's name is a whole identifier.
        c89_case{"DefineGlued", "#defineX 1\nX\n", "\nX\n", "t.c:1: unknown directive '#defineX'\n", 1},
        c89_case{"IfdefGlued", "#ifdefY\n#endif\n", "",
                 "t.c:1: unknown directive '#ifdefY'\nt.c:2: #endif without matching #if\n", 1},
        c89_case{"IfGlued", "#define fy 1\n#iffy\nA\n", "\nA\n", "t.c:2: unknown directive '#iffy'\n", 1},
        c89_case{"ElseGlued", "#if 1\nA\n#elsewhere\nB\n#endif\n", "A\n\nB\n", "t.c:3: unknown directive '#elsewhere'\n", 1},
        // Operands stand on the directive's line; nothing of a bad one is
        // written.
        c89_case{"IfndefAlone", "#ifndef\nint y;\n#endif\n", "\nint y;\n", "t.c:1: identifier expected in #ifdef\n", 1},
        c89_case{"IfdefNumber", "#ifdef 1\nA\n#endif\nB\n", "B\n", "t.c:1: identifier expected in #ifdef\n", 1},
        c89_case{"UndefString", "#undef \"x\"\nB\n", "B\n", "t.c:1: missing identifier in #undef\n", 1},
        c89_case{"LineNegative", "#line -1\nB\n", "B\n", "t.c:1: expecting integer constant in #lineno\n", 1},
        c89_case{"LineNotDigits", "#line 0x10\nB\n", "B\n", "t.c:1: expecting integer constant in #lineno\n", 1},
        // A file ends with every conditional it opened closed; one #else per
        // conditional, no #elif after it, an expression after #elif.
        c89_case{"IfNotClosed", "#if 0\nA\n", "", "t.c:1: #if without matching #endif\n", 1},
        c89_case{"SecondElse", "#if 1\nA\n#else\nB\n#else\nC\n#endif\n", "A\n", "t.c:5: #else after #else\n", 1},
        c89_case{"ElifAfterElse", "#if 1\nA\n#else\nB\n#elif 1\nC\n#endif\n", "A\n", "t.c:5: #elif after #else\n", 1},
        c89_case{"ElifWithoutExpression", "#if 0\nA\n#elif\nB\n#endif\n", "", "t.c:3: constant expected\n", 1},
        c89_case{"HeaderEndsInsideIf", "#include \"h.h\"\nafter\n", "in\nafter\n", "./h.h:1: #if without matching #endif\n", 1,
                 false, {{"h.h", "#if 1\nin\n"}}},
        c89_case{"HeaderClosesIncludersIf", "#if 1\n#include \"h.h\"\nkept\n#endif\n", "\nswallowed\nkept\n",
                 "./h.h:1: #else without matching #if\n./h.h:3: #endif without matching #if\n", 1, false,
                 {{"h.h", "#else\nswallowed\n#endif\n"}}},
        c89_case{"HeaderEndsInsideComment", "#include \"h.h\"\nafter */ x\n", "a  \nafter */ x\n",
                 "./h.h:1: unterminated comment\n", 1, false, {{"h.h", "a /* open\n"}}},
        // Argument counts, parameter lists, ## at an edge.
        c89_case{"TooManyArguments", "#define M(a) (a)\nM(1, 2)\n", "\n", "t.c:2: macro 'M' expects 1 arguments, but 2 found\n",
                 1},
        c89_case{"EmptyParameter", "#define Q(a,) a\nQ(1)\n", "Q(1)\n", "t.c:1: syntax error in macro argument list\n", 1},
        c89_case{"PasteAtEdges", "#define P(a) ## a ##\nP(1)\n", "P(1)\n",
                 "t.c:1: '##' at either end of the body of macro 'P'\n", 1},
        // Operands of #if and #include; unknown directives.
        c89_case{"IfString", "#if \"s\"\nA\n#endif\n", "", "t.c:1: constant expected\n", 1},
        c89_case{"UnknownDirective", "#foo\nB\n", "\nB\n", "t.c:1: unknown directive '#foo'\n", 1},
        c89_case{"DirectiveNamedByKeyword", "# int z;\nB\n", "\nB\n", "t.c:1: unknown directive '#int'\n", 1},
        c89_case{"IncludeEmptyName", "#include \"\"\nB\n", "\nB\n", "t.c:1: malformed #include directive\n", 1},
        // After a splice outside a definition the output line follows the
        // source line again.
        c89_case{"SpliceKeepsLines", "int a = 1 + \\\n2;\nint b = ;\n",
                 "#line 1 \"t.c\"\nint a = 1 + \n2;\nint b = ;\n", "", 0, true},
        // A literal of NUL bytes is read in linear time and reaches the
        // output whole; one of 8192 characters or more is reported.
        c89_case{"LongNulLiteral", "char s[] = \"" + NUL40000 + "\";\n", "char s[] = \"" + NUL40000 + "\";\n",
                 "t.c:1: token too large, exceeds YYLMAX\n", 1},
        c89_case{"NulLiteral", "char s[] = \"" + NUL8000 + "\";\n", "char s[] = \"" + NUL8000 + "\";\n", "", 0}),
    [](const testing::TestParamInfo<c89_case> &i) { return std::string(i.param.name); });

} // namespace
