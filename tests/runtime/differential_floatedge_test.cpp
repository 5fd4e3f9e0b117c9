// Differential rows of floats at the edges of IEEE single: signed zeros,
// infinities, NaN and subnormals, through the operations that the
// translation simplifies (a constant 0.0, -0.0 or 1.0 operand), the folding
// of two constants, and the comparisons and truth tests that a NaN or a
// signed zero decides.
//
// The infinities and the NaN are made at run time (FLT_MAX * 2, times -1,
// times 0), on both sides, so that neither compiler folds them. Results are
// compared bit for bit, except that any NaN equals any NaN: the sign and
// payload of a NaN are not specified (the target negates by multiplying with
// -1.0, which leaves a NaN as it is).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "differential.h"
#include "steprows.h"

namespace {

using runtime::CCase;
using runtime::replaced;

// The hexadecimal value of a printed line "NAME = DECIMAL (0xHEX)", or -1.
long long printedHex(const std::string &text, std::size_t from)
{
    const std::size_t at = text.find("(0x", from);
    if (at == std::string::npos)
        return -1;
    return std::strtoll(text.c_str() + at + 3, nullptr, 16);
}

// A float in the target's layout (exponent in bits 24-31, sign in bit 23)
// that is a NaN.
bool isTargetNan(long long bits)
{
    return bits >= 0 && ((bits >> 24) & 0xFF) == 0xFF && (bits & 0x7FFFFF) != 0;
}

// A disagreement between two NaNs is none.
bool bothNan(const std::string &problem)
{
    const std::size_t target = problem.find(": target ");
    const std::size_t host = problem.find(", host ");
    if (target == std::string::npos || host == std::string::npos)
        return false;
    return isTargetNan(printedHex(problem, target)) && isTargetNan(printedHex(problem, host));
}

// Default options, -O- and -ls; comparisons also with -Oi+, where a truth
// value is an int.
void expectEdgeAgreement(const std::vector<CCase> &table, bool alsoPromoting = false)
{
    std::vector<std::vector<std::string>> optionSets = {{}, {"-O-"}, {"-ls"}};
    if (alsoPromoting)
        optionSets.push_back({"-Oi+"});
    const std::vector<std::string> problems = runtime::runDifferential(table, optionSets);
    for (const std::string &problem : problems) {
        if (!bothNan(problem))
            ADD_FAILURE() << problem;
    }
}

// The operand values; inf, ninf and nan are computed by the row's first
// statements.
const std::vector<std::string> kFloatEdges = {"zero", "nzero", "one", "mone", "sub", "big", "inf", "ninf", "nan"};

const char kEdgeDecls[] = "float R(zero) = 0.0, R(nzero) = -0.0, R(one) = 1.0, R(mone) = -1.0,\n"
                          "      R(sub) = 1.4e-45f, R(big) = 3.4028235e38f, R(two) = 2.0;\n"
                          "float R(inf), R(ninf), R(nan);\n";

const char kEdgeSetup[] = "R(inf) = R(big) * R(two); R(ninf) = R(inf) * R(mone); R(nan) = R(inf) * R(zero);\n";

// One row per statement: `$` is each edge value in turn, `#` the float
// result of that value.
CCase floatEdgeRow(const std::string &name, const std::string &statement)
{
    CCase row{name, kEdgeDecls, kEdgeSetup, {}};
    int i = 0;
    for (const std::string &value : kFloatEdges) {
        const std::string r = "r" + std::to_string(i++);
        row.body += replaced(replaced(statement, "$", "R(" + value + ")"), "#", "R(" + r + ")") + "\n";
        row.results.push_back({"float", r});
    }
    return row;
}

// The operations with a constant operand that the translation may drop or
// replace: only those exact for every value may go (x * 1.0, x / 1.0,
// x + -0.0, x - 0.0, -0.0 - x); x * 0.0, x + 0.0 and 0.0 - x must compute.
const std::vector<std::pair<std::string, std::string>> kConstantOperands = {
    {"mul_zero", "# = $ * 0.0;"},        {"zero_mul", "# = 0.0 * $;"},
    {"mul_nzero", "# = $ * -0.0;"},      {"mul_int_zero", "# = $ * 0;"},
    {"mul_one", "# = $ * 1.0;"},         {"one_mul", "# = 1.0 * $;"},
    {"mul_mone", "# = $ * -1.0;"},       {"div_one", "# = $ / 1.0;"},
    {"add_zero", "# = $ + 0.0;"},        {"zero_add", "# = 0.0 + $;"},
    {"add_nzero", "# = $ + -0.0;"},      {"nzero_add", "# = -0.0 + $;"},
    {"add_int_zero", "# = $ + 0;"},      {"sub_zero", "# = $ - 0.0;"},
    {"sub_nzero", "# = $ - -0.0;"},      {"zero_sub", "# = 0.0 - $;"},
    {"nzero_sub", "# = -0.0 - $;"},      {"int_zero_sub", "# = 0 - $;"},
    {"negate", "# = -$;"},
};

// The same as compound assignments to a named float (a product with zero
// of a named integer becomes a store of zero; of a float it must not).
const std::vector<std::pair<std::string, std::string>> kCompoundConstants = {
    {"mula_zero", "# = $; # *= 0.0;"},   {"mula_int_zero", "# = $; # *= 0;"},
    {"mula_one", "# = $; # *= 1.0;"},    {"diva_one", "# = $; # /= 1.0;"},
    {"adda_zero", "# = $; # += 0.0;"},   {"adda_nzero", "# = $; # += -0.0;"},
    {"suba_zero", "# = $; # -= 0.0;"},   {"suba_nzero", "# = $; # -= -0.0;"},
};

std::vector<CCase> edgeRows(const std::vector<std::pair<std::string, std::string>> &statements)
{
    std::vector<CCase> rows;
    for (const auto &s : statements)
        rows.push_back(floatEdgeRow(s.first, s.second));
    return rows;
}

// Two constants folded by the compiler: rounding to nearest even (2^24 + 1
// and + 3 are ties), overflow to infinity, signed zeros, NaN, subnormal
// results and their rounding (half the smallest subnormal is a tie that
// goes to zero, 1.5 times it one that goes to two).
CCase constantFoldingRow()
{
    const std::vector<std::string> expressions = {
        "1.0f / 3.0f",          "0.1f + 0.2f",          "16777216.0f + 1.0f",   "16777216.0f + 3.0f",
        "16777216.0f - 1.0f",   "3.4028235e38f * 2.0f", "-3.4028235e38f * 2.0f", "3.4028235e38f + 3.4028235e38f",
        "0.0f * -1.0f",         "-0.0f + 0.0f",         "0.0f - 0.0f",          "-0.0f - 0.0f",
        "-0.0f * -0.0f",        "0.0f * -0.0f",         "1.0f / 0.0f",          "-1.0f / 0.0f",
        "0.0f / 0.0f",          "1.0f / -0.0f",         "1.1754944e-38f / 2.0f", "1.4e-45f * 0.5f",
        "1.4e-45f * 1.5f",      "1.4e-45f * 3.0f",      "1.1754944e-38f - 1.4e-45f", "-(0.0f)",
        "1e-46f",               "1e39f",                "2.5f * 4.0f - 10.0f",  "(0.0f / 0.0f) * 0.0f",
        "1.0f / 3.0f * 3.0f",   "0.7f / 0.1f",
    };
    CCase row{"folding", "", "", {}};
    int i = 0;
    for (const std::string &e : expressions) {
        const std::string r = "f" + std::to_string(i++);
        row.body += "R(" + r + ") = " + e + ";\n";
        row.results.push_back({"float", r});
    }
    return row;
}

// Comparisons and truth values of constants folded by the compiler: NaN is
// unordered and unequal, -0.0 equals 0.0 and is false.
CCase constantComparisonRow()
{
    const std::vector<std::string> expressions = {
        "(0.0f / 0.0f) < 1.0f",  "(0.0f / 0.0f) <= 1.0f", "(0.0f / 0.0f) > 1.0f",  "(0.0f / 0.0f) >= 1.0f",
        "1.0f < (0.0f / 0.0f)",  "1.0f >= (0.0f / 0.0f)", "(0.0f / 0.0f) == (0.0f / 0.0f)",
        "(0.0f / 0.0f) != (0.0f / 0.0f)", "-0.0f == 0.0f",      "-0.0f != 0.0f",         "-0.0f < 0.0f",
        "-0.0f <= 0.0f",         "0.0f >= -0.0f",         "!-0.0f",                 "!(0.0f / 0.0f)",
        "(1.0f / 0.0f) == (2.0f / 0.0f)", "-0.0f ? 1 : 2",  "(0.0f / 0.0f) ? 1 : 2",  "1e-46f || 0",
        "1.4e-45f && 1",
    };
    CCase row{"constcmp", "", "", {}};
    int i = 0;
    for (const std::string &e : expressions) {
        const std::string r = "c" + std::to_string(i++);
        row.body += "R(" + r + ") = " + e + ";\n";
        row.results.push_back({"s16", r});
    }
    return row;
}

// x rel y over pairs that a NaN, a signed zero or an infinity decides; as a
// condition, as a value, and with y computed (it stays in A, the operands
// change blocks and the routine of the other direction tests the relation).
const std::vector<std::pair<std::string, std::string>> kEdgePairs = {
    {"nan", "one"},  {"one", "nan"},  {"nan", "nan"},  {"nan", "inf"},   {"ninf", "nan"}, {"zero", "nzero"},
    {"nzero", "zero"}, {"inf", "inf"}, {"ninf", "inf"}, {"sub", "zero"}, {"one", "one"},  {"mone", "one"},
};

CCase relationRow(const std::string &name, const std::string &op)
{
    CCase row{name, kEdgeDecls, kEdgeSetup, {}};
    int i = 0;
    for (const auto &pair : kEdgePairs) {
        const std::string x = "R(" + pair.first + ")", y = "R(" + pair.second + ")";
        const std::string n = std::to_string(i++);
        const std::string c = "R(c" + n + ")", v = "R(v" + n + ")", a = "R(a" + n + ")", w = "R(w" + n + ")";
        row.body += "if (" + x + " " + op + " " + y + ") " + c + " = 1; else " + c + " = 2;\n";
        row.body += v + " = " + x + " " + op + " " + y + ";\n";
        row.body += "if (" + x + " " + op + " " + y + " * R(one)) " + a + " = 1; else " + a + " = 2;\n";
        // Negated, and inside a condition with another operand.
        row.body += "if (!(" + x + " " + op + " " + y + ") && " + c + ") " + w + " = 1; else " + w + " = 2;\n";
        row.results.push_back({"u8", "c" + n});
        row.results.push_back({"s16", "v" + n});
        row.results.push_back({"u8", "a" + n});
        row.results.push_back({"u8", "w" + n});
    }
    return row;
}

// <=, >= and == with the other operand a constant on either side, in
// program memory, behind a pointer, a function's result or in the access
// bank; one row per value of x.
CCase operandRow(const std::string &value)
{
    CCase row{"operands_" + value,
              std::string(kEdgeDecls) + "rom float R(rk) = 1.0;\nfloat R(x), *R(p);\n"
                                        "float R(get)(void) { return R(x); }\n"
                                        "#pragma udata access acc_" + value + "\nnear float R(n);\n"
                                        "#pragma udata udata_operands_" + value + "\n",
              std::string(kEdgeSetup) + "R(x) = R(" + value + "); R(p) = &R(x); R(n) = R(x);\n", {}};
    const std::vector<std::string> tests = {
        "1.0 <= R(x)",   "R(x) >= 0.0",   "-0.0 >= R(x)", "R(x) == 1.0",   "0.5 != R(x)", "R(x) == R(zero)",
        "R(x) <= R(rk)", "R(rk) >= R(x)", "R(rk) == R(x)", "*R(p) <= R(one)", "R(one) >= *R(p)",
        "*R(p) == R(x)", "R(get)() <= R(get)()", "R(get)() == R(x)", "R(n) >= R(nzero)", "R(n) == R(nzero)",
    };
    int i = 0;
    for (const std::string &test : tests) {
        const std::string n = std::to_string(i++);
        row.body += "if (" + test + ") R(c" + n + ") = 1; else R(c" + n + ") = 2;\n";
        row.body += "R(v" + n + ") = " + test + ";\n";
        row.results.push_back({"u8", "c" + n});
        row.results.push_back({"s16", "v" + n});
    }
    return row;
}

// Truth tests of a float: -0.0 is false, NaN and the smallest subnormal are
// true; as conditions, as values, under '!', '&&', '||' and against a
// constant zero of either sign.
CCase truthRow()
{
    CCase row{"truth", kEdgeDecls, kEdgeSetup, {}};
    const std::vector<std::string> tests = {"$", "!$", "$ && R(one)", "$ || R(zero)", "$ == 0.0", "$ != 0.0",
                                            "$ == -0.0", "0.0 != $"};
    int i = 0;
    for (const std::string &value : kFloatEdges) {
        for (const std::string &test : tests) {
            const std::string e = replaced(test, "$", "R(" + value + ")");
            const std::string n = std::to_string(i++);
            row.body += "if (" + e + ") R(c" + n + ") = 1; else R(c" + n + ") = 2;\n";
            // A float's own truth value as a value: !!x (x itself would convert).
            row.body += "R(v" + n + ") = " + (test == "$" ? "!!" + e : e) + ";\n";
            row.results.push_back({"u8", "c" + n});
            row.results.push_back({"u8", "v" + n});
        }
    }
    return row;
}

} // namespace

// Eight rows a table: the test device's data memory holds no more of them.
TEST(DifferentialFloatEdge, ConstantOperands)
{
    for (std::size_t first = 0; first < kConstantOperands.size(); first += 8) {
        const std::size_t last = std::min(first + 8, kConstantOperands.size());
        expectEdgeAgreement(edgeRows({kConstantOperands.begin() + first, kConstantOperands.begin() + last}));
    }
}

TEST(DifferentialFloatEdge, CompoundAssignmentsWithConstants)
{
    expectEdgeAgreement(edgeRows(kCompoundConstants));
}

TEST(DifferentialFloatEdge, ConstantFolding)
{
    expectEdgeAgreement({constantFoldingRow(), constantComparisonRow()}, true);
}

TEST(DifferentialFloatEdge, OrderingWithNanAndSignedZeros)
{
    expectEdgeAgreement({relationRow("lt", "<"), relationRow("le", "<="), relationRow("gt", ">"),
                     relationRow("ge", ">=")}, true);
}

TEST(DifferentialFloatEdge, EqualityWithNanAndSignedZeros)
{
    expectEdgeAgreement({relationRow("eq", "=="), relationRow("ne", "!=")}, true);
}

TEST(DifferentialFloatEdge, ComparisonOperandsInEveryPlace)
{
    expectEdgeAgreement({operandRow("nan"), operandRow("nzero"), operandRow("zero"), operandRow("one")}, true);
}

TEST(DifferentialFloatEdge, TruthValues)
{
    expectEdgeAgreement({truthRow()}, true);
}
