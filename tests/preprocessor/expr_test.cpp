// The conditional-expression evaluator: constants, operators, conversions,
// short circuits, defined, and its diagnostics.
#include "pp_harness.h"

#include <gtest/gtest.h>

namespace {

struct expr_case {
    const char *expr;
    std::string out; // output without line markers: Y when taken, N when not
    std::string err; // standard error, every line of it prefixed with "t.c:1: "
};

const std::string Y = "yes\n";
const std::string N = "no\n";

class IfExpression : public testing::TestWithParam<expr_case> {};

TEST_P(IfExpression, Decides)
{
    const expr_case &c = GetParam();
    pp_result r = preprocess(std::string("#if ") + c.expr + "\nyes\n#else\nno\n#endif\n");
    EXPECT_EQ(strip_markers(r.out), c.out) << c.expr;
    std::string err;
    size_t pos = 0;
    while (pos < c.err.size()) {
        size_t nl = c.err.find('\n', pos);
        err += "t.c:1: " + c.err.substr(pos, nl - pos + 1);
        pos = nl + 1;
    }
    EXPECT_EQ(r.err, err) << c.expr;
    EXPECT_EQ(r.status, c.err.empty() ? 0 : 1) << c.expr;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IfExpression,
    testing::Values(
        expr_case{"1 ? 2 : 3", Y, ""},
        expr_case{"0 ? 1/0 : 4", Y, ""},
        expr_case{"(1 ? 0 : 4)", N, ""},
        expr_case{"0 && 1/0", N, ""},
        expr_case{"1 || 1/0", Y, ""},
        expr_case{"1/0", Y, "divide by zero\n"},
        expr_case{"1%0", Y, "divide by zero\n"},
        expr_case{"1/0.0", Y, "divide by zero\n"},
        expr_case{"(-2147483647-1) / -1 == -2147483647-1", Y, ""},
        expr_case{"(-2147483647-1) % -1 == 0", Y, ""},
        expr_case{"-7 / 2 == -3 && -7 % 2 == -1", Y, ""},
        expr_case{"0xFFFFFFFF / 2 == 0x7FFFFFFF", Y, ""},
        expr_case{"NOT_A_MACRO", N, ""},
        expr_case{"NOT_A_MACRO + 2", Y, ""},
        expr_case{"-1 > 0u", Y, ""},
        expr_case{"0xFFFFFFFF == -1", Y, ""},
        expr_case{"3000000000 == 2147483647", Y, ""},
        expr_case{"3000000000u > 2147483647", Y, ""},
        expr_case{"99999999999u == 4294967295u", Y, ""},
        expr_case{"0x80000000 > 0", Y, ""},
        expr_case{"0b101 == 5", Y, ""},
        // A number must be an integer or floating constant.
        expr_case{"08 == 0", Y, "invalid constant '08'\n"},
        expr_case{"1x", N, "invalid constant '1x'\n"},
        expr_case{"0x + 1", Y, "invalid constant '0x'\n"},
        expr_case{"1lul", N, "invalid constant '1lul'\n"},
        expr_case{"1.2.3", N, "invalid constant '1.2.3'\n"},
        expr_case{"010 == 8", Y, ""},
        expr_case{"10UL == 10", Y, ""},
        expr_case{"'A' == 65", Y, ""},
        expr_case{"'\\x41' == 65", Y, ""},
        expr_case{"'\\101' == 65 && '\\n' == 10 && '\\\\' == 92", Y, ""},
        expr_case{"L'a' == 97", Y, ""},
        expr_case{"'\\377' > 0 && '\\xff' == 255", Y, ""},
        expr_case{"'\\q'", N, "unknown escape sequence\n"},
        // C's escapes, as the compiler reads them: an octal escape of three
        // digits at most (the fourth is a character of its own), no \8, no
        // escapes of the compiler's strings (\e, \^c, upper-case letters).
        expr_case{"'\\?' == 63 && '\\a' == 7 && '\\b' == 8 && '\\f' == 12 && '\\r' == 13 && '\\v' == 11", Y, ""},
        expr_case{"'\\'' == 39 && '\\\"' == 34 && '\\t' == 9 && '\\0' == 0", Y, ""},
        expr_case{"'\\1234' == 83", Y, ""},
        expr_case{"'\\x000041' == 65 && '\\x' == 0", Y, ""},
        expr_case{"'\\xFFFFFFFFF' == 2147483647", Y, ""},
        expr_case{"'\\8' == 0", Y, "unknown escape sequence\n"},
        expr_case{"'\\e'", N, "unknown escape sequence\n"},
        expr_case{"'\\^A'", N, "unknown escape sequence\n"},
        expr_case{"'\\N'", N, "unknown escape sequence\n"},
        // A character constant has type int; ?: converts both operands; a
        // shift has the left operand's type.
        expr_case{"'\\n' - 20 < 0 && L'\\x41' - 66 < 0", Y, ""},
        expr_case{"(1 ? -1 : 0u) > 0", Y, ""},
        expr_case{"-1 >> 1u == -1 && (1 << 1u) - 3 < 0", Y, ""},
        expr_case{"0 && (1 ? 2 : 1/0)", N, ""},
        expr_case{"1 << 33 == 2", Y, ""},
        expr_case{"-8 >> 1 == -4", Y, ""},
        expr_case{"-8u >> 1 == 0x7FFFFFFC", Y, ""},
        expr_case{"1 << 31 < 0", Y, ""},
        expr_case{"2147483647 + 1 < 0", Y, ""},
        expr_case{"-(-2147483647-1) < 0", Y, ""},
        expr_case{"65536 * 65536 == 0", Y, ""},
        expr_case{"1.5 > 1", Y, ""},
        expr_case{".5e1 == 5 && 1e0f == 1", Y, ""},
        expr_case{"-0.0", N, ""},
        expr_case{"1.5 | 1", Y, "bitwise or requires integer operands\n"},
        expr_case{"1.5 ^ 1", Y, "bitwise exclusive or requires integer operands\n"},
        expr_case{"1.5 & 1", Y, "bitwise and requires integer operands\n"},
        expr_case{"1.5 >> 1", Y, "'<<' requires integer operands\n"},
        expr_case{"2.0 % 1", N, "'%' requires integer operands\n"},
        expr_case{"~1.0", N, "integer operand required for '~' operator\n"},
        expr_case{"~0 == -1 && ~0u == 0xFFFFFFFF", Y, ""},
        expr_case{"!0 && !!5 && +3 == 3", Y, ""},
        expr_case{"(6 & 3) == 2 && (6 | 3) == 7 && (6 ^ 3) == 5", Y, ""},
        expr_case{"1 != 2 && 2 <= 2 && 3 >= 2", Y, ""},
        // A constant expression holds no comma operator: each one is
        // reported, evaluated or not, and the value is the last operand's.
        expr_case{"1, 0", N, "comma operator in constant expression\n"},
        expr_case{"0, 1", Y, "comma operator in constant expression\n"},
        expr_case{"(1, 2)", Y, "comma operator in constant expression\n"},
        expr_case{"(2)", Y, ""},
        expr_case{"0 && (1, 2)", N, "comma operator in constant expression\n"},
        expr_case{"1 ? (0, 1) : 0", Y, "comma operator in constant expression\n"},
        expr_case{"1, 2, 0", N, "comma operator in constant expression\ncomma operator in constant expression\n"},
        expr_case{"defined(X)", N, ""},
        expr_case{"defined X || defined(__LINE__)", Y, ""},
        expr_case{"!defined X", Y, ""},
        expr_case{"defined )", N, "'(' expected in 'defined'\n"},
        expr_case{"defined ( 1 )", N, "identifier expected in 'defined'\nmalformed expression\n"},
        // The operand stands on the directive's line.
        expr_case{"defined ( __FILE__", Y, "')' expected in 'defined ()'\n"},
        expr_case{"defined", N, "'(' expected in 'defined'\n"},
        expr_case{"(1", Y, "')' expected\n"},
        expr_case{"1 2", Y, "malformed expression\n"},
        expr_case{"1 = 2", Y, "malformed expression\n"},
        // "++" and "--" are single tokens and no operators of #if; "- -" is.
        expr_case{"1 ++ 1", Y, "malformed expression\n"},
        expr_case{"2 -- 1", Y, "malformed expression\n"},
        expr_case{"1 - - 1 == 2", Y, ""},
        expr_case{"1 ? 2", Y, "missing ':' in conditional operator\n"},
        expr_case{"", N, "constant expected\n"},
        expr_case{"1 +", Y, "constant expected\n"},
        // No token of the line reaches the output.
        expr_case{"\"s\"", N, "constant expected\n"},
        expr_case{"; 1", N, "constant expected\nmalformed expression\n"}),
    [](const testing::TestParamInfo<expr_case> &i) { return "Case" + std::to_string(i.index); });

TEST(IfExpressionMacros, MacrosExpandInExpressions)
{
    pp_result r = preprocess("#define TWO (1+1)\n#define F(a) a*2\n#if F(TWO) == 4\nyes\n#endif\n");
    EXPECT_EQ(strip_markers(r.out), "yes\n");
    EXPECT_EQ(r.status, 0) << r.err;
}

// The commas of a macro call separate its arguments: no comma operator.
TEST(IfExpressionMacros, CommasBetweenArgumentsAreNoOperators)
{
    pp_result r = preprocess("#define ADD(a, b) ((a) + (b))\n#if ADD(1, 2) == 3\nyes\n#endif\n");
    EXPECT_EQ(strip_markers(r.out), "yes\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

TEST(IfExpressionMacros, FunctionLikeNameAtLineEndIsNoCall)
{
    pp_result r = preprocess("#define F(a) 1\n#if F\n(no)\n#else\nelse\n#endif\n");
    EXPECT_EQ(strip_markers(r.out), "else\n");
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(IfExpressionMacros, ParameterNameInCharacterConstantIsNoUse)
{
    // A character constant is one token: the name in it is no parameter.
    pp_result r = preprocess("#define CH(x) 'x'\n#if CH(A) == 'x' && CH() == 120\nyes\n#endif\nCH(A)\n");
    EXPECT_EQ(strip_markers(r.out), "yes\n'x' \n");
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(IfExpressionMacros, MacroTestingItsOwnName)
{
    // The macro's own name in its body carries the mark that keeps it from
    // being expanded again; defined sees the name, the output never the mark.
    pp_result r = preprocess("#define D defined(D) && !defined U\n#if D\nyes\n#endif\n");
    EXPECT_EQ(r.out, "#line 1 \"t.c\"\n#line 2 \"t.c\"\n#line 3 \"t.c\"\nyes\n#line 5 \"t.c\"\n");
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(IfExpressionNesting, LimitOf256LevelsInEveryShape)
{
    // Every operand, every unary operator and parenthesis around it and
    // every '?' until its last operand ends is a level; binary operators
    // take none. At the limit the rest of the line is dropped, and the value
    // made of what was read still decides.
    auto rep = [](const std::string &s, int n) {
        std::string r;
        for (int i = 0; i < n; ++i)
            r += s;
        return r;
    };
    const std::string every_operator = "1 || 1 && 1 | 1 ^ 1 & 1 == 1 < 1 << 1 + 1 * (";
    const std::string deep = "expression too deeply nested\n";
    struct Row {
        const char *what;
        std::string expr;
        const std::string &out;
        std::string err;
    };
    const Row rows[] = {
        {"parentheses", rep("(", 255) + "1" + rep(")", 255), Y, ""},
        {"parentheses past the limit", rep("(", 256) + "1" + rep(")", 256), N, deep},
        {"unary operators", rep("- ", 255) + "1", Y, ""},
        {"unary operators past the limit", rep("- ", 256) + "1", N, deep},
        {"negations", rep("!", 255) + "0", Y, ""},
        {"negations past the limit", rep("!", 256) + "0", N, deep},
        {"operator and parenthesis", rep("-(", 127) + "1" + rep(")", 127), Y, ""},
        {"operator and parenthesis past the limit", rep("-(", 128) + "1" + rep(")", 128), N, deep},
        {"last operands", rep("0 ? 0 : ", 255) + "1", Y, ""},
        {"last operands past the limit", rep("0 ? 0 : ", 256) + "1", N, deep},
        {"middle operands", rep("1 ? ", 255) + "1" + rep(" : 0", 255), Y, ""},
        {"middle operands past the limit", rep("1 ? ", 256) + "1" + rep(" : 0", 256), N, deep},
        {"conditionals in last operands", rep("0 ? 0 : 1 ? (", 85) + "1" + rep(") : 0", 85), Y, ""},
        {"conditionals in last operands past the limit", rep("0 ? 0 : 1 ? (", 86) + "1" + rep(") : 0", 86), N,
         deep},
        {"binary operators of every level", rep(every_operator, 255) + "1" + rep(")", 255), Y, ""},
        {"binary operators of every level past the limit", rep(every_operator, 256) + "1" + rep(")", 256), Y, deep},
        {"a long sum", "1" + rep(" + 1", 10000) + " == 10001", Y, ""},
        {"levels ended before the next operand", rep("(0 ? 0 : -(0)) + ", 300) + "1", Y, ""},
        {"products in parentheses", rep("2 * (", 20) + "1" + rep(")", 20) + " == 1048576", Y, ""},
        {"true before the limit", "1 || " + rep("(", 300) + "0" + rep(")", 300), Y, deep},
        {"false before the limit", "0 && " + rep("(", 300) + "1" + rep(")", 300), N, deep},
    };
    // One run: each row's conditional takes five lines.
    std::string input, out, err;
    int line = 1;
    for (const Row &row : rows) {
        input += "#if " + row.expr + "\nyes\n#else\nno\n#endif\n";
        out += row.out;
        if (!row.err.empty())
            err += "t.c:" + std::to_string(line) + ": " + row.err;
        line += 5;
    }
    pp_result r = preprocess(input);
    EXPECT_EQ(strip_markers(r.out), out);
    EXPECT_EQ(r.err, err);
    EXPECT_EQ(r.status, 1);
}

TEST(IfExpressionMacros, DeepNestingIsRefusedNotOverflowed)
{
    std::string deep(100000, '(');
    pp_result r = preprocess("#if " + deep + "1\nyes\n#endif\nafter\n");
    EXPECT_EQ(r.err, "t.c:1: expression too deeply nested\n");
    EXPECT_EQ(strip_markers(r.out), "after\n");
    EXPECT_EQ(r.status, 1);
    std::string unary(100000, '~');
    pp_result u = preprocess("#if " + unary + "1\n#endif\n");
    EXPECT_EQ(u.err, "t.c:1: expression too deeply nested\n");
    // "--" is one token, and no operator.
    std::string minus(100000, '-');
    pp_result m = preprocess("#if " + minus + "1\n#endif\n");
    EXPECT_EQ(m.err, "t.c:1: constant expected\nt.c:1: malformed expression\n");
}

} // namespace
