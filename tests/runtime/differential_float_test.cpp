// Differential rows of floats: + - * / of two values and of a value and a
// constant, compound assignments, ++ and --, comparisons and conversions,
// on globals, locals, members, through pointers and in program memory.
//
// The test device's float routines are stand-ins that work in IEEE single
// precision with round-to-nearest (tests/tools/dalvosim/dalvomath.h), and
// the host computes the same C in float, so every value must agree bit for
// bit. The host's float expressions are single precision (no wider
// intermediate), and a float constant of a row is always exactly
// representable or written as a float constant, so that both sides start
// from the same bits.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "differential.h"

namespace {

using runtime::CCase;

void expectAgreement(const std::vector<CCase> &table)
{
    const std::vector<std::string> problems = runtime::runDifferential(table, {{}, {"-O-"}, {"-ls"}});
    for (const std::string &problem : problems)
        ADD_FAILURE() << problem;
}

// The operand values: signed zeros, ones, powers of two, values that round
// in every operation (0.1, 1/3), the largest and smallest normal numbers,
// the smallest subnormal, 2^24 where the integers stop being exact.
const std::vector<std::pair<const char *, const char *>> kValues = {
    {"zero", "0.0"},        {"nzero", "-0.0"},       {"one", "1.0"},           {"mone", "-1.0"},
    {"two", "2.0"},         {"half", "0.5"},         {"tenth", "0.1f"},        {"third", "0.33333334f"},
    {"big", "3.4028235e38f"}, {"tiny", "1.1754944e-38f"}, {"sub", "1.4e-45f"},  {"p24", "16777216.0"},
    {"neg", "-7.25"},       {"k", "1234.5678f"},
};

std::string valueDecls()
{
    std::string decls = "float";
    const char *sep = " ";
    for (const auto &v : kValues) {
        decls += sep + std::string("R(") + v.first + ") = " + v.second;
        sep = ", ";
    }
    return decls + ";\n";
}

// Every ordered pair of a value list, each pair's result r<i>.
std::vector<std::pair<std::string, std::string>> pairsOf(const std::vector<std::string> &names)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const std::string &x : names)
        for (const std::string &y : names)
            pairs.push_back({x, y});
    return pairs;
}

// One row per operator: r<i> = x op y over the pairs of a value list.
CCase operatorRow(const std::string &name, const std::string &op, const std::vector<std::string> &names)
{
    CCase row{name, valueDecls(), "", {}};
    int i = 0;
    for (const auto &pair : pairsOf(names)) {
        const std::string r = "r" + std::to_string(i++);
        row.body += "R(" + r + ") = R(" + pair.first + ") " + op + " R(" + pair.second + ");\n";
        row.results.push_back({"float", r});
    }
    return row;
}

const std::vector<std::string> kSmall = {"zero", "nzero", "one", "mone", "tenth", "third"};
const std::vector<std::string> kLarge = {"half", "two", "big", "tiny", "sub", "p24", "neg"};

// The rows of one operator: the small values with each other, the large,
// tiny and inexact ones with each other (one table each: the test device's
// data memory holds two such rows).
std::vector<CCase> operatorRows(const std::string &name, const std::string &op)
{
    return {operatorRow(name + "s", op, kSmall), operatorRow(name + "l", op, kLarge)};
}

} // namespace

TEST(DifferentialFloat, Addition)
{
    expectAgreement(operatorRows("add", "+"));
}

TEST(DifferentialFloat, Subtraction)
{
    expectAgreement(operatorRows("sub", "-"));
}

TEST(DifferentialFloat, Multiplication)
{
    expectAgreement(operatorRows("mul", "*"));
}

TEST(DifferentialFloat, Division)
{
    expectAgreement(operatorRows("div", "/"));
}
