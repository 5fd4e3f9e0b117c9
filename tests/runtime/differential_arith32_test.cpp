// Differential rows of 32-bit arithmetic: addition, subtraction and bitwise
// operations of two values and their compound assignments, over pairs of
// 32-bit edge values (the carry and borrow through every byte, the sign
// boundary, all ones), in a bank and in the access bank.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "differential.h"

namespace {

using runtime::CCase;

void expectAgreement(const std::vector<CCase> &table)
{
    for (const std::string &problem : runtime::runDifferential(table, {{}, {"-O-"}, {"-ls"}}))
        ADD_FAILURE() << problem;
}

std::string replaced(std::string text, const std::string &word, const std::string &by)
{
    for (std::size_t at = 0; (at = text.find(word, at)) != std::string::npos; at += by.size())
        text.replace(at, word.size(), by);
    return text;
}

const uint32_t kEdges32[] = {0, 1, 0xFFFFFFFF, 0x7FFFFFFF, 0x80000000, 0x00FFFFFF, 0x01000000, 0xFF00FF01};

std::string hex32(uint32_t v)
{
    char text[12];
    std::snprintf(text, sizeof text, "0x%08X", v);
    return text;
}

// A row is one operand form, $r the pair's result; the pairs are each value
// with itself, its neighbour and the value four places on, Y the second of
// the pair as a constant.
CCase pairRow32(const std::string &name, const std::string &decls, const std::string &resultType,
                const std::string &statement)
{
    const int n = sizeof kEdges32 / sizeof kEdges32[0];
    CCase row{name, decls, "", {}};
    int r = 0;
    for (int i = 0; i < n; ++i) {
        for (int step : {0, 1, 4}) {
            const std::string x = hex32(kEdges32[i]);
            const std::string y = hex32(kEdges32[(i + step) % n]);
            const std::string result = "r" + std::to_string(r++);
            row.body += "R(x) = " + x + "; R(y) = " + y + "; " +
                        replaced(replaced(statement, "Y", y), "$r", "R(" + result + ")") + "\n";
            row.results.emplace_back(resultType, result);
        }
    }
    return row;
}

// Operand places: both in a bank, x in the access bank, y in the access
// bank (@ stands for the row's name).
const char kBanked32[] = "u32 R(x), R(y);";
const char kSigned32[] = "s32 R(x), R(y);";
const char kAccessX32[] = "#pragma udata access acc_@\nnear u32 R(x);\n#pragma udata udata_@\nu32 R(y);";
const char kAccessY32[] = "#pragma udata access acc_@\nnear u32 R(y);\n#pragma udata udata_@\nu32 R(x);";
const char kSignedAccessX32[] = "#pragma udata access acc_@\nnear s32 R(x);\n#pragma udata udata_@\ns32 R(y);";

std::vector<CCase> arith32Table(int part)
{
    struct Form {
        int part;   // four programs: a row's results fill much of a bank
        const char *name;
        const char *decls;
        const char *resultType;
        const char *statement;
    };
    const Form forms[] = {
        // Two values into a third (the access operand, where there is one,
        // is the file operand of the commutative operations).
        {1, "add_bb", kBanked32, "u32", "$r = R(x) + R(y);"},
        {1, "add_ab", kAccessX32, "u32", "$r = R(x) + R(y);"},
        {1, "add_ba", kAccessY32, "u32", "$r = R(x) + R(y);"},
        {1, "sub_bb", kBanked32, "u32", "$r = R(x) - R(y);"},
        {1, "sub_ab", kAccessX32, "u32", "$r = R(x) - R(y);"},
        {2, "sub_ba", kAccessY32, "u32", "$r = R(x) - R(y);"},
        {2, "sub_signed", kSigned32, "s32", "$r = R(x) - R(y);"},
        {2, "and_ba", kAccessY32, "u32", "$r = R(x) & R(y);"},
        {2, "or_ab", kAccessX32, "u32", "$r = R(x) | R(y);"},
        {2, "xor_bb", kBanked32, "u32", "$r = R(x) ^ R(y);"},
        // Compound assignments on named objects, in a bank and in the
        // access bank, as statements and as values.
        {3, "addeq", kBanked32, "u32", "R(x) += R(y); $r = R(x);"},
        {3, "addeq_access", kAccessX32, "u32", "R(x) += R(y); $r = R(x);"},
        {3, "subeq", kBanked32, "u32", "R(x) -= R(y); $r = R(x);"},
        {3, "subeq_signed_access", kSignedAccessX32, "s32", "R(x) -= R(y); $r = R(x);"},
        {3, "low_and", kBanked32, "u8", "$r = (u8)(R(x) & Y);"},
        {4, "andeq_access", kAccessX32, "u32", "R(x) &= R(y); $r = R(x);"},
        {4, "oreq", kBanked32, "u32", "R(x) |= R(y); $r = R(x);"},
        {4, "xoreq_access", kAccessX32, "u32", "R(x) ^= R(y); $r = R(x);"},
        {4, "addeq_value", kBanked32, "u32", "$r = (R(x) += R(y));"},
        {4, "subeq_value_access", kAccessX32, "u32", "$r = (R(x) -= R(y));"},
    };
    std::vector<CCase> table;
    for (const Form &form : forms)
        if (form.part == part)
            table.push_back(pairRow32(form.name, replaced(form.decls, "@", form.name), form.resultType,
                                      form.statement));
    return table;
}

} // namespace

TEST(Differential, Arithmetic32Values)
{
    expectAgreement(arith32Table(1));
}

TEST(Differential, Arithmetic32MoreValues)
{
    expectAgreement(arith32Table(2));
}

TEST(Differential, Arithmetic32Assignments)
{
    expectAgreement(arith32Table(3));
}

TEST(Differential, Arithmetic32MoreAssignments)
{
    expectAgreement(arith32Table(4));
}
