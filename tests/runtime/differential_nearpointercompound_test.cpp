// Differential rows of compound assignments through near pointers: '*='
// on 16- and 32-bit objects, '<<=' by a variable and the values of '>>=' on
// 8- and 16-bit objects, and every compound assignment on 24-bit objects.
// The pointers lie in a bank, in the access bank and in the frame; each
// operation is used as a statement and as a value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "agreement.h"
#include "differential.h"
#include "steprows.h"

namespace {

using runtime::CCase;
using runtime::expectAgreement;
using runtime::Step;
using runtime::stepsRow;

// The three places of a near pointer: a bank (b), the access bank (a) and
// the frame (q); every pointer of a row points at the object v.
const char *const kPointers[] = {"R(pb)", "R(pa)", "q"};

// Declarations of a row over objects of type `type`: the object v in the
// access bank, the operand y and the count n in a bank, the pointers.
std::string nearDecls(const std::string &row, const std::string &type)
{
    return "#pragma udata access acc_" + row + "\nnear " + type + " R(v); near " + type + " *near R(pa);\n" +
           "#pragma udata udata_" + row + "\n" + type + " R(y); u8 R(n); near " + type + " *R(pb);\n";
}

std::string nearLocals(const std::string &type)
{
    return "near " + type + " *q = &R(v); R(pa) = &R(v); R(pb) = &R(v);";
}

// The steps of `op` on the object through each pointer in turn: for every
// pair (start value, operand) once as a statement (the object read after)
// and once as a value. `operand` is "R(y)" (set to each operand), "R(n)"
// or a constant text (the operand list then holds one empty entry).
void addSteps(std::vector<Step> &steps, const std::string &type, const std::string &op,
              const std::vector<std::string> &starts, const std::vector<std::string> &operands,
              const std::string &operand)
{
    int form = 0;
    for (const std::string &start : starts) {
        for (const std::string &value : operands) {
            const std::string p = kPointers[form % 3];
            std::string set = "R(v) = " + start + ";";
            if (!value.empty())
                set += " " + operand + " = " + value + ";";
            const std::string expr = "*" + p + " " + op + " " + operand;
            if (form % 2 == 0)
                steps.push_back({set + " " + expr + ";", type, "R(v)"});
            else
                steps.push_back({set, type, "(" + expr + ")"});
            // The object after the value form too.
            if (form % 2 == 1)
                steps.push_back({"", type, "R(v)"});
            ++form;
        }
    }
}

// '*=' on unsigned and signed ints through near pointers: by a variable
// (the library product) and, unsigned, by constants (the in-place
// sequences).
TEST(Differential, IntProductsThroughNearPointers)
{
    const std::vector<std::string> u = {"0", "1", "3", "0x00FF", "0x0100", "0x7FFF", "0x8000", "0xFFFF", "0x1234"};
    const std::vector<std::string> s = {"0", "1", "-1", "7", "-300", "0x7FFF", "-0x7FFF - 1", "181", "-182"};
    std::vector<Step> us, ss;
    addSteps(us, "u16", "*=", u, {"0xFFFF", "3", "0x0101", "0"}, "R(y)");
    addSteps(us, "u16", "*=", u, {""}, "3");
    addSteps(us, "u16", "*=", {"0x1234", "0xFFFF"}, {""}, "0x8001");
    addSteps(us, "u16", "*=", {"0x1234", "0xFFFF", "2"}, {""}, "256");
    addSteps(us, "u16", "*=", {"0x1234"}, {""}, "0");
    addSteps(ss, "s16", "*=", s, {"-1", "3", "-0x7FFF - 1", "255"}, "R(y)");
    // A call in the operand runs before the object is loaded.
    const std::string callDecl = "u16 R(twice)(u16 x) { R(v) += 1; return x + x; }\n";
    us.push_back({"R(v) = 5; R(y) = 7; *R(pb) *= R(twice)(R(y));", "u16", "R(v)"});
    expectAgreement({stepsRow("npm16u", nearDecls("npm16u", "u16") + callDecl, us, nearLocals("u16")),
                     stepsRow("npm16s", nearDecls("npm16s", "s16"), ss, nearLocals("s16"))});
}

// '<<=' by a variable and the values of '>>=' (by a variable, and on bytes
// by a constant) on 8- and 16-bit objects through near pointers; counts 0
// up to the width.
TEST(Differential, ShiftsThroughNearPointers)
{
    std::vector<Step> w, b, sb;
    const std::vector<std::string> counts16 = {"0", "1", "4", "7", "8", "9", "15", "16"};
    addSteps(w, "u16", "<<=", {"0x8421", "0xFFFF", "1"}, counts16, "R(n)");
    addSteps(w, "u16", ">>=", {"0x8421", "0xFFFF", "1"}, counts16, "R(n)");
    const std::vector<std::string> counts8 = {"0", "1", "3", "7", "8"};
    addSteps(b, "u8", "<<=", {"0x81", "0xFF", "1"}, counts8, "R(n)");
    addSteps(b, "u8", ">>=", {"0x81", "0xFF", "1"}, counts8, "R(n)");
    for (const char *k : {"1", "3", "7"})
        addSteps(b, "u8", ">>=", {"0x81", "0xFE"}, {""}, k);
    // Signed bytes and ints that stay positive: the shifts fill zeros.
    addSteps(sb, "s8", ">>=", {"0x7F", "0x41"}, {"0", "2", "6"}, "R(n)");
    addSteps(sb, "s8", "<<=", {"0x01", "0x23"}, {"1", "3", "6"}, "R(n)");
    addSteps(sb, "s8", ">>=", {"0x7F", "0x41"}, {""}, "2");
    expectAgreement({stepsRow("npsh16", nearDecls("npsh16", "u16"), w, nearLocals("u16")),
                     stepsRow("npsh8", nearDecls("npsh8", "u8"), b, nearLocals("u8")),
                     stepsRow("npsh8s", nearDecls("npsh8s", "s8"), sb, nearLocals("s8"))});
}

// Every compound assignment on short longs through near pointers, by a
// banked and by an access-bank operand and by constants; one row per
// operation (a row's results fit one bank).
TEST(Differential, ShortLongCompoundAssignmentsThroughNearPointers)
{
    const std::vector<std::string> u = {"0", "1", "0x7FFFFF", "0x800000", "0xFFFFFF", "0x123456"};
    const std::vector<std::string> ys = {"1", "0xFFFFFF", "0x010203", "0x800001"};
    const std::string access = "#pragma udata access acc2_@\nnear u24 R(w);\n";
    std::vector<CCase> rows;
    int row = 0;
    for (const char *op : {"+=", "-=", "&=", "|=", "^=", "*=", "/=", "%="}) {
        const std::string name = "npa24u" + std::to_string(row++);
        std::vector<Step> us;
        addSteps(us, "u24", op, u, ys, "R(y)");
        const std::string o = op;
        if (o != "*=" && o != "/=" && o != "%=") {
            addSteps(us, "u24", op, {"0x123456", "0xFFFFFF"}, {""}, "0x00FF01");
            addSteps(us, "u24", op, {"0xABCDEF"}, {""}, "1");
            // The operand in the access bank.
            us.push_back({"R(v) = 0x10FF00; R(w) = 0x0F0101; *R(pb) " + o + " R(w);", "u24", "R(v)"});
            us.push_back({"R(v) = 0x10FF00; R(w) = 0x0F0101;", "u24", "(*R(pa) " + o + " R(w))"});
            us.push_back({"R(v) = 0xFFFFFF; R(w) = 0x000001; *q " + o + " R(w);", "u24", "R(v)"});
            us.push_back({"R(v) = 0x800000; R(w) = 0xFFFFFF;", "u24", "(*q " + o + " R(w))"});
        }
        std::string decls = nearDecls(name, "u24");
        std::string acc = access;
        acc.replace(acc.find('@'), 1, name);
        rows.push_back(stepsRow(name, decls + acc, us, nearLocals("u24")));
    }
    const std::vector<std::string> s = {"0", "-1", "0x7FFFFF", "-0x7FFFFF - 1", "-1000", "77777"};
    const std::vector<std::string> sy = {"1", "-1", "-7", "300", "-0x10000"};
    for (const char *op : {"*=", "/=", "%="}) {
        const std::string name = "npa24s" + std::to_string(row++);
        std::vector<Step> ss;
        addSteps(ss, "s24", op, s, sy, "R(y)");
        rows.push_back(stepsRow(name, nearDecls(name, "s24"), ss, nearLocals("s24")));
    }
    std::vector<Step> sh;
    const std::vector<std::string> counts = {"0", "1", "7", "8", "15", "16", "23", "24"};
    addSteps(sh, "u24", "<<=", {"0x800001", "0xFFFFFF"}, counts, "R(n)");
    addSteps(sh, "u24", ">>=", {"0x800001", "0xFFFFFF"}, counts, "R(n)");
    addSteps(sh, "u24", ">>=", {"0x800001"}, {""}, "3");
    addSteps(sh, "u24", "<<=", {"0x800001"}, {""}, "9");
    rows.push_back(stepsRow("npa24sh", nearDecls("npa24sh", "u24"), sh, nearLocals("u24")));
    // Four rows to a program: the data of all of them would not fit.
    for (std::size_t i = 0; i < rows.size(); i += 4)
        expectAgreement(std::vector<CCase>(rows.begin() + i, rows.begin() + std::min(i + 4, rows.size())));
}

const uint32_t kFactors[] = {0, 1, 0xFFFFFFFF, 0x7FFFFFFF, 0x80000000, 0x00FFFFFF, 0x01000000, 0xFF00FF01, 0x12345678};

std::string nearHex32(uint32_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08XUL", v);
    return text;
}

// *p *= y on an unsigned long in the access bank, p a near pointer in a
// bank, in the access bank and in the frame; as a statement and as a value.
TEST(Differential, UnsignedLongProductThroughANearPointer)
{
    const std::string decls = "#pragma udata access acc_s5mul\nnear u32 R(v); near u32 *near R(pa);\n"
                              "#pragma udata udata_s5mul\nu32 R(y); near u32 *R(pb);\n";
    std::vector<Step> steps;
    const int n = sizeof kFactors / sizeof kFactors[0];
    const char *pointers[] = {"R(pb)", "R(pa)", "q"};
    int form = 0;
    for (int i = 0; i < n; ++i) {
        for (int step : {0, 1, 3}) {
            const std::string p = pointers[form % 3];
            const std::string set = "R(v) = " + nearHex32(kFactors[i]) +
                                    "; R(y) = " + nearHex32(kFactors[(i + step) % n]) +
                                    "; R(pa) = &R(v); R(pb) = &R(v); q = &R(v);";
            if (form % 2 == 0)
                steps.push_back({set + " *" + p + " *= R(y);", "u32", "R(v)"});
            else
                steps.push_back({set, "u32", "(*" + p + " *= R(y))"});
            ++form;
        }
    }
    steps.push_back({"R(v) = 0x10001UL; *R(pb) *= 10;", "u32", "R(v)"});
    steps.push_back({"R(v) = 0xFFFFFFFFUL;", "u32", "(*R(pa) *= 0x80000001UL)"});
    steps.push_back({"R(v) = 3; R(y) = 5; *q *= R(y) + 1;", "u32", "R(v)"});
    expectAgreement({stepsRow("npmul", decls, steps, "near u32 *q;")});
}

} // namespace
