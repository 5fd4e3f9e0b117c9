// Differential rows of calls nested in expressions: calls as arguments of
// calls, as operands of operators whose other operand is computed before or
// after the call, in conditions and in ?:, through function pointers, at
// every width of result and argument. Every called function first runs
// `clobber`, whose statement fills the temporary-data block (which all
// functions of a unit share) with values of its own: a value the caller holds
// in a temporary across a call survives only if the call saved it. Each
// table runs as is, with -O-, with C's promotions (-Oi+) and with the large
// stack (-ls).
#include <gtest/gtest.h>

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

const std::vector<std::vector<std::string>> kNestedCallModes = {{}, {"-O-"}, {"-Oi+"}, {"-ls"}};

// The operands (small enough that no operation overflows its type, so the
// values agree with and without C's promotions) and the called functions.
const char kCallees[] =
    "u8 R(b) = 5, R(c) = 3, R(k) = 2, R(ck) = 3;\n"
    "s16 R(w) = 100;\n"
    "u24 R(x) = 70000;\n"
    "s32 R(y) = 100000;\n"
    "u32 R(cl) = 0x5A5A5A5A, R(sink);\n"
    "float R(fa) = 1.5, R(fb) = 0.25;\n"
    "u8 R(arr)[8] = {10, 11, 12, 13, 14, 15, 16, 17};\n"
    // Shifts by a variable count, right-nested: every one waits in a
    // temporary of its own until the sums run.
    "void R(clobber)(void) {\n"
    "    R(sink) = (R(cl) << R(ck)) + ((R(cl) >> R(ck)) + ((R(cl) << R(ck)) ^ ((R(cl) >> R(ck))\n"
    "              + ((R(cl) << R(ck)) - (R(cl) >> R(ck))))));\n"
    "}\n"
    "u8 R(f8)(u8 v) { R(clobber)(); return v + 1; }\n"
    "s16 R(f16)(s16 v) { R(clobber)(); return v - 3; }\n"
    "u24 R(f24)(u24 v) { R(clobber)(); return v + 0x10101; }\n"
    "s32 R(f32)(s32 v) { R(clobber)(); return v - 70000; }\n"
    "float R(ff)(float v) { R(clobber)(); return v * 2.0; }\n"
    "u8 *R(fp8)(u8 *p) { R(clobber)(); return p + 1; }\n"
    "s16 R(two)(s16 p, s16 q) { R(clobber)(); return p - q; }\n"
    "s16 R(dbl)(s16 v) { R(clobber)(); return v + v; }\n"
    "s16 (*R(pick)(u8 i))(s16) { R(clobber)(); return i ? R(dbl) : R(f16); }\n"
    "s16 (*R(fpt)[2])(s16) = {R(f16), R(dbl)};\n";

TEST(DifferentialNestedCalls, CallsNestedAtEveryWidth)
{
    expectAgreement(
        {
            stepsRow("w8", kCallees,
                     {
                         {"", "u8", "R(f8)(R(f8)(R(f8)(R(b))))"},
                         {"", "u8", "(u8)(R(b) << R(k)) + R(f8)((u8)(R(b) << R(k)) ^ R(f8)((u8)(R(c) << R(k))))"},
                         {"", "u8", "R(f8)(R(b)) - (u8)(R(c) << R(k))"},
                         {"", "u8", "(u8)(R(b) * R(c)) + R(f8)((u8)(R(b) * R(k)) + R(f8)(R(c)))"},
                     }),
            stepsRow("w16", kCallees,
                     {
                         {"", "s16", "R(f16)(R(f16)(R(f16)(R(f16)(R(w)))))"},
                         {"", "s16", "(R(w) << R(k)) + R(f16)((R(w) >> R(k)) - R(f16)((R(w) << R(k)) ^ R(f16)(7)))"},
                         {"", "s16", "R(f16)(R(w) << R(k)) - (R(w) >> R(k))"},
                         {"", "s16", "R(f16)(R(w) << R(k)) - R(f16)(R(w) >> R(k))"},
                         {"", "s16", "(R(w) * R(c)) - R(f16)(R(w) * R(k))"},
                     }),
            stepsRow("w24", kCallees,
                     {
                         {"", "u24", "R(f24)(R(f24)(R(f24)(R(x))))"},
                         {"", "u24", "(R(x) << R(k)) + R(f24)((R(x) >> R(k)) + R(f24)(R(x) << R(k)))"},
                         {"", "u24", "R(f24)(R(x)) - (R(x) >> R(k))"},
                     }),
            stepsRow("w32", kCallees,
                     {
                         {"", "s32", "R(f32)(R(f32)(R(f32)(R(y))))"},
                         {"", "s32", "(R(y) << R(k)) + R(f32)((R(y) >> R(k)) - R(f32)(R(y) << R(k)))"},
                         {"", "s32", "R(f32)(R(y) >> R(k)) + R(f32)(R(y) << R(k))"},
                         {"", "s32", "(R(y) * R(c)) - R(f32)(R(y) / R(k))"},
                         // A byte in the upper half of a long waits in its
                         // temporary while the call fills the lower half.
                         {"", "u32", "((u32)(u8)(R(b) + R(c)) << 16) | (u16)R(f16)(R(w))"},
                         {"", "u32", "((u32)(u8)(R(b) - R(c)) << 16) + (u16)R(f16)(R(f16)(R(w)) - R(k))"},
                     }),
            stepsRow("wfloat", kCallees,
                     {
                         {"", "float", "R(ff)(R(ff)(R(ff)(R(fa))))"},
                         {"", "float", "(R(fa) * R(fb)) + R(ff)((R(fa) - R(fb)) * R(ff)(R(fb) + R(fa)))"},
                         {"", "float", "R(ff)(R(fa)) - R(fa) * R(fb)"},
                     }),
            stepsRow("wpointer", kCallees,
                     {
                         {"", "u8", "*R(fp8)(R(fp8)(R(fp8)(R(arr))))"},
                         {"", "s16", "R(fp8)(R(arr) + R(k)) - R(fp8)(R(fp8)(R(arr)))"},
                         {"", "u8", "*(R(arr) + (R(k) << 1)) + *R(fp8)(R(arr) + (R(c) << 1))"},
                     }),
        },
        kNestedCallModes);
}

TEST(DifferentialNestedCalls, CallsInArgumentsConditionsAndThroughPointers)
{
    expectAgreement(
        {
            stepsRow("arguments", kCallees,
                     {
                         {"", "s16", "R(two)(R(w) << R(k), R(two)(R(f16)(R(w)), R(w) >> R(k)))"},
                         {"", "s16", "R(two)(R(two)(R(w) << R(k), R(f16)(1)), (R(w) >> R(k)) + R(f16)(2))"},
                         {"", "s16", "R(two)(R(f16)(R(f16)(R(w))), R(f16)(R(w) << R(k)))"},
                     }),
            stepsRow("pointers", kCallees,
                     {
                         {"", "s16", "R(pick)(R(k))(R(pick)(0)(R(w) << R(k)) + (R(w) << R(k)))"},
                         {"", "s16", "(R(w) << R(k)) + R(pick)(R(c) - R(k))((R(w) >> R(k)) + R(f16)(1))"},
                         {"", "s16", "R(fpt)[R(k) & 1](R(fpt)[R(c) & 1](R(w) << R(k)) - (R(w) >> R(k)))"},
                     }),
            stepsRow("conditions", kCallees,
                     {
                         {"if ((R(w) << R(k)) + R(f16)(2) == R(f16)((R(w) << R(k)) + 2)) R(b) = 1; else R(b) = 2;",
                          "u8", "R(b)"},
                         {"if (R(f16)(R(w)) < (R(w) << R(k)) - R(f16)(R(w) >> R(k))) R(c) = 4; else R(c) = 5;",
                          "u8", "R(c)"},
                         {"", "s16", "R(c) == 4 ? (R(w) << R(k)) + R(f16)(R(k) ? R(f16)(1) : 2) : 0"},
                         {"", "s16", "(R(w) >> R(k)) - (R(k) ? R(f16)(R(w) << R(k)) : R(f16)(1))"},
                         {"", "u8", "(R(f16)(R(w)) > 0) && ((R(w) << R(k)) == R(f16)((R(w) << R(k)) + 3))"},
                         {"", "u8", "(R(w) >> R(k)) + (R(f8)(R(b)) || R(f8)(0))"},
                     }),
        },
        kNestedCallModes);
}

// Calls nested deep, with and without a value at every level: each level's
// value waits for the calls inside its operand. (The temporaries of a unit
// lie in the access bank, next to the run-time's data: the depths keep them
// inside it.)
TEST(DifferentialNestedCalls, DeepNesting)
{
    std::string bare = "R(w)", held = "1", wide = "R(y)";
    for (int i = 0; i < 12; ++i) {
        bare = "R(f16)(" + bare + ")";
        if (i < 6)
            held = "(R(w) << R(k)) + R(f16)(" + held + ")";
        if (i < 3)
            wide = "(R(y) >> R(k)) - R(f32)(" + wide + ")";
    }
    expectAgreement({stepsRow("deep", kCallees, {{"", "s16", bare}, {"", "s16", held}, {"", "s32", wide}})},
                    kNestedCallModes);
}

} // namespace
