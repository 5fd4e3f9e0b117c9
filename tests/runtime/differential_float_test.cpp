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

#include "agreement.h"
#include "differential.h"
#include "steprows.h"

namespace {

using runtime::CCase;
using runtime::replaced;
using runtime::expectAgreement;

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

const std::vector<std::string> kFloatSmall = {"zero", "nzero", "one", "mone", "tenth", "third"};
const std::vector<std::string> kLarge = {"half", "two", "big", "tiny", "sub", "p24", "neg"};

// The rows of one operator: the small values with each other, the large,
// tiny and inexact ones with each other (one table each: the test device's
// data memory holds two such rows).
std::vector<CCase> operatorRows(const std::string &name, const std::string &op)
{
    return {operatorRow(name + "s", op, kFloatSmall), operatorRow(name + "l", op, kLarge)};
}


// Where a row's float lies: its declarations, the lvalue that names it and
// statements that point pointers at it first.
struct Place {
    const char *name;
    const char *decls;
    const char *lvalue;
    const char *setup;
    bool steps;     // ++ and -- have rules there
};

// One step on the place's float `$`: statements, then the value stored in
// the step's result (`#` is the step's result itself).
struct FloatStep {
    const char *code;
    const char *value;
};

const char kStepValues[] = "float R(a) = 1.5, R(b) = 0.1f, R(c) = -2.75, R(d) = 3.0, R(e) = 0.33333334f,\n"
                           "      R(y) = 10.0, R(big) = 16777216.0, R(mhalf) = -0.5;\nrom float R(rk) = 0.25;\n";

const std::vector<FloatStep> kAssignments = {
    {"$ = R(a);", "$"},
    {"$ += R(b);", "$"},
    {"# = ($ -= R(c));", "#"},
    {"$ *= R(d);", "$"},
    {"# = ($ /= R(e));", "#"},
    {"# = ($ += R(y));", "$"},
    {"# = $ * R(y);", "#"},
    {"# = R(y) - $;", "#"},
    // A right operand read from program memory: the table pointer is used
    // between the pointer's computation and the assignment.
    {"$ -= R(rk);", "$"},
    {"# = ($ *= R(rk));", "#"},
};

const std::vector<FloatStep> kSteps = {
    {"$++;", "$"},
    {"++$;", "$"},
    {"$--;", "$"},
    {"--$;", "$"},
    {"# = $++;", "#"},
    {"", "$"},
    {"# = ++$;", "#"},
    {"# = $--;", "#"},
    {"", "$"},
    {"# = --$;", "#"},
    // The old value of a postfix step on its way into B waits in a
    // temporary while the step uses A and B.
    {"# = R(y) + $++;", "#"},
    {"# = R(y) - $--;", "#"},
    {"", "$"},
    {"$ = R(big); $++;", "$"},
    {"$ = R(mhalf); ++$;", "$"},
    {"$ = R(mhalf); --$;", "$"},
};

CCase placeRow(const Place &place)
{
    CCase row{std::string("at_") + place.name, std::string(kStepValues) + place.decls, place.setup, {}};
    std::vector<FloatStep> steps = kAssignments;
    if (place.steps)
        steps.insert(steps.end(), kSteps.begin(), kSteps.end());
    int i = 0;
    for (const FloatStep &step : steps) {
        const std::string r = "R(r" + std::to_string(i) + ")";
        row.body += "\n" + replaced(replaced(step.code, "$", place.lvalue), "#", r);
        if (std::string(step.value) != "#")
            row.body += " " + r + " = " + replaced(step.value, "$", place.lvalue) + ";";
        row.results.push_back({"float", "r" + std::to_string(i++)});
    }
    return row;
}

// Data memory: a banked global, an array element, a structure member, a
// frame local, a float behind a data pointer, the access bank.
const std::vector<Place> kRamPlaces = {
    {"global", "float R(g);", "R(g)", "", true},
    {"element", "float R(arr)[4];", "R(arr)[2]", "", true},
    {"member", "struct R(st) { s32 l; float f; } R(s);", "R(s).f", "", true},
    {"local", "", "l", "float l;", true},
    // A frame float at offset 8 of a local array: the frame steps move FSR2
    // onto it and back.
    {"deeper", "", "k[2]", "float k[3];\nk[0] = 1.0; k[1] = 2.0;", true},
    {"access", "#pragma udata access acc_floats\nnear float R(n);\n#pragma udata udata_at_access", "R(n)", "", true},
    {"pointer", "float R(t), *R(p);", "(*R(p))", "R(p) = &R(t);", true},
    {"nearptr", "#pragma udata access acc_nearptr\nnear float R(nt);\n#pragma udata udata_at_nearptr\nnear float *R(q);",
     "(*R(q))", "R(q) = &R(nt);", true},
};

// Program memory: named near and far objects, and behind near and far
// program-memory pointers (the table writes reach the simulator's program
// memory directly).
const std::vector<Place> kFloatRomPlaces = {
    {"rom", "rom float R(rf) = 0.0;", "R(rf)", "", true},
    {"farrom", "far rom float R(ff) = 0.0;", "R(ff)", "", true},
    {"romptr", "rom float R(rt) = 0.0;\nrom float *R(rp);", "(*R(rp))", "R(rp) = &R(rt);", true},
    {"farptr", "far rom float R(ft) = 0.0;\nfar rom float *R(fp);", "(*R(fp))", "R(fp) = &R(ft);", true},
};

std::vector<CCase> floatPlaceRows(const std::vector<Place> &places)
{
    std::vector<CCase> rows;
    for (const Place &place : places)
        rows.push_back(placeRow(place));
    return rows;
}

// x rel y as a condition and as a value, over pairs that are equal (signed
// zeros included), ordered either way, at the extremes and infinite. NaN
// operands and signed zeros under == and != have rows of their own
// (differential_floatedge_test.cpp).
const std::vector<std::pair<std::string, std::string>> kComparedPairs = {
    {"one", "one"},   {"one", "two"},  {"two", "one"},   {"zero", "nzero"}, {"nzero", "zero"},
    {"mone", "one"},  {"neg", "mone"}, {"big", "inf"},   {"ninf", "big"},   {"tiny", "sub"},
    {"sub", "zero"},  {"half", "third"},
};

CCase comparisonRow(const std::string &name, const std::string &op)
{
    CCase row{name, valueDecls() + "float R(inf), R(ninf);\n", "R(inf) = R(big) * R(two); R(ninf) = -R(inf);\n", {}};
    int i = 0;
    for (const auto &pair : kComparedPairs) {
        const std::string x = "R(" + pair.first + ")", y = "R(" + pair.second + ")";
        const std::string c = "R(c" + std::to_string(i) + ")", v = "R(v" + std::to_string(i) + ")";
        row.body += "if (" + x + " " + op + " " + y + ") " + c + " = 1; else " + c + " = 2;\n";
        row.body += v + " = " + x + " " + op + " " + y + ";\n";
        // The right operand computed (it stays in A: the operands change
        // blocks and the routine of the other direction tests the relation).
        const std::string a = "R(a" + std::to_string(i) + ")";
        row.body += "if (" + x + " " + op + " " + y + " * R(one)) " + a + " = 1; else " + a + " = 2;\n";
        row.results.push_back({"u8", "c" + std::to_string(i)});
        row.results.push_back({"s16", "v" + std::to_string(i)});
        row.results.push_back({"u8", "a" + std::to_string(i)});
        ++i;
    }
    return row;
}

// Equality on ordinary values: equal, unequal, extreme, subnormal and zero.
CCase equalityRow()
{
    CCase row{"equal", valueDecls(), "", {}};
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {"one", "one"}, {"one", "mone"}, {"tenth", "third"}, {"big", "big"}, {"sub", "zero"}};
    int i = 0;
    for (const auto &pair : pairs) {
        const std::string x = "R(" + pair.first + ")", y = "R(" + pair.second + ")";
        const std::string e = "R(e" + std::to_string(i) + ")", n = "R(n" + std::to_string(i) + ")";
        row.body += "if (" + x + " == " + y + ") " + e + " = 1; else " + e + " = 2;\n";
        row.body += n + " = " + x + " != " + y + ";\n";
        row.results.push_back({"u8", "e" + std::to_string(i)});
        row.results.push_back({"s16", "n" + std::to_string(i)});
        ++i;
    }
    return row;
}

// Conversions between floats and bytes: truncation toward zero, both
// signednesses, the ends of the byte ranges; float values of the edge
// bytes.
CCase byteConversionRow()
{
    CCase row{"bytes",
              "float R(f0) = 0.0, R(f1) = 1.5, R(f2) = -1.5, R(f3) = 127.9, R(f4) = -128.0, R(f5) = 255.5,\n"
              "      R(f6) = 0.99, R(f7) = -0.99, R(f8) = 100.25;\n"
              "s8 R(c0) = -128, R(c1) = 127, R(c2) = -1, R(c3) = 0; u8 R(u0) = 255, R(u1) = 128, R(u2) = 1;",
              "R(s0) = R(f0); R(s1) = R(f1); R(s2) = R(f2); R(s3) = R(f3); R(s4) = R(f4); R(s5) = R(f6);\n"
              "R(s6) = R(f7); R(s7) = R(f8); R(w0) = R(f5); R(w1) = R(f8); R(w2) = R(f1);\n"
              "R(g0) = R(c0); R(g1) = R(c1); R(g2) = R(c2); R(g3) = R(c3);\n"
              "R(h0) = R(u0); R(h1) = R(u1); R(h2) = R(u2);\n"
              "R(m) = R(c2) * R(f1); R(q) = R(f8) / R(u1);",
              {{"s8", "s0"}, {"s8", "s1"}, {"s8", "s2"}, {"s8", "s3"}, {"s8", "s4"}, {"s8", "s5"}, {"s8", "s6"},
               {"s8", "s7"}, {"u8", "w0"}, {"u8", "w1"}, {"u8", "w2"}, {"float", "g0"}, {"float", "g1"},
               {"float", "g2"}, {"float", "g3"}, {"float", "h0"}, {"float", "h1"}, {"float", "h2"},
               {"float", "m"}, {"float", "q"}}};
    return row;
}

// Conversions between floats and ints, short longs or longs: truncation toward zero of
// both signs, the ends of each range, values past 2^24 that round on the
// way to a float, and the float values of the edge integers.
CCase wordConversionRow()
{
    return {"words",
            "float R(f0) = 0.0, R(f1) = 1.5, R(f2) = -1.5, R(f3) = 32767.9, R(f4) = -32768.0, R(f5) = 65535.5,\n"
            "      R(f6) = -0.99, R(f7) = 1234.5678f;\n"
            "s16 R(i0) = -32768, R(i1) = 32767, R(i2) = -1; u16 R(u0) = 65535, R(u1) = 32768;",
            "R(s0) = R(f0); R(s1) = R(f1); R(s2) = R(f2); R(s3) = R(f3); R(s4) = R(f4); R(s5) = R(f6);\n"
            "R(s6) = R(f7); R(w0) = R(f5); R(w1) = R(f7);\n"
            "R(g0) = R(i0); R(g1) = R(i1); R(g2) = R(i2); R(h0) = R(u0); R(h1) = R(u1);\n"
            "R(m) = R(i2) * R(f1);",
            {{"s16", "s0"}, {"s16", "s1"}, {"s16", "s2"}, {"s16", "s3"}, {"s16", "s4"}, {"s16", "s5"},
             {"s16", "s6"}, {"u16", "w0"}, {"u16", "w1"}, {"float", "g0"}, {"float", "g1"}, {"float", "g2"},
             {"float", "h0"}, {"float", "h1"}, {"float", "m"}}};
}

CCase shortLongConversionRow()
{
    return {"shortlongs",
            "float R(f0) = -8388608.0, R(f1) = 8388607.5, R(f2) = -1.5, R(f3) = 16777215.0, R(f4) = 100000.75;\n"
            "s24 R(l0) = -8388608, R(l1) = 8388607, R(l2) = -3; u24 R(u0) = 16777215, R(u1) = 8388608;",
            "R(s0) = R(f0); R(s1) = R(f1); R(s2) = R(f2); R(s3) = R(f4); R(w0) = R(f3); R(w1) = R(f4);\n"
            "R(g0) = R(l0); R(g1) = R(l1); R(g2) = R(l2); R(h0) = R(u0); R(h1) = R(u1);",
            {{"s24", "s0"}, {"s24", "s1"}, {"s24", "s2"}, {"s24", "s3"}, {"u24", "w0"}, {"u24", "w1"},
             {"float", "g0"}, {"float", "g1"}, {"float", "g2"}, {"float", "h0"}, {"float", "h1"}}};
}

CCase longConversionRow()
{
    return {"longs",
            "float R(f0) = -2147483648.0, R(f1) = 2147483520.0, R(f2) = -1.5, R(f3) = 4294967040.0,\n"
            "      R(f4) = 16777217.0, R(f5) = 0.5;\n"
            "s32 R(l0) = -2147483647 - 1, R(l1) = 2147483647, R(l2) = 16777217, R(l3) = -16777219;\n"
            "u32 R(u0) = 4294967295u, R(u1) = 2147483648u;",
            "R(s0) = R(f0); R(s1) = R(f1); R(s2) = R(f2); R(s3) = R(f4); R(s4) = R(f5); R(w0) = R(f3);\n"
            "R(g0) = R(l0); R(g1) = R(l1); R(g2) = R(l2); R(g3) = R(l3); R(h0) = R(u0); R(h1) = R(u1);",
            {{"s32", "s0"}, {"s32", "s1"}, {"s32", "s2"}, {"s32", "s3"}, {"s32", "s4"}, {"u32", "w0"},
             {"float", "g0"}, {"float", "g1"}, {"float", "g2"}, {"float", "g3"}, {"float", "h0"}, {"float", "h1"}}};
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

TEST(DifferentialFloat, AssignmentsAndStepsInDataMemory)
{
    expectAgreement(floatPlaceRows(kRamPlaces));
}

TEST(DifferentialFloat, AssignmentsAndStepsInProgramMemory)
{
    expectAgreement(floatPlaceRows(kFloatRomPlaces));
}

TEST(DifferentialFloat, Comparisons)
{
    expectAgreement({comparisonRow("lt", "<"), comparisonRow("le", "<="), comparisonRow("gt", ">"),
                     comparisonRow("ge", ">="), equalityRow()});
}

TEST(DifferentialFloat, ConversionsWithBytes)
{
    expectAgreement({byteConversionRow()});
}

TEST(DifferentialFloat, ConversionsWithWiderIntegers)
{
    expectAgreement({wordConversionRow(), shortLongConversionRow(), longConversionRow()});
}
