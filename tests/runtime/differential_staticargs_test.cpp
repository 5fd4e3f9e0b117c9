// Differential rows of calls inside the arguments of calls whose parameters
// are static (-Ol+, or declared static): a value stored into the callee's
// parameter object must not be overwritten by a later argument's call of
// the same function, made directly or through another function, before the
// call it was stored for. Two, three and four arguments, every one or some
// of them calling, nested two deep, at several widths, a structure and a
// float; also a function whose parameters are pushed with calls of such
// functions in its arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agreement.h"
#include "differential.h"
#include "steprows.h"

namespace {

using runtime::expectAgreement;
using runtime::stepsRow;

const char kStaticCallees[] =
    "s16 R(add)(s16 a, s16 b) { return a * 10 + b; }\n"
    "s16 R(twice)(s16 x) { return R(add)(x, x); }\n"
    "s16 R(three)(s16 a, s16 b, s16 c) { return a * 100 + b * 10 + c; }\n"
    "u8 R(sub8)(u8 a, u8 b) { return a - b; }\n"
    "s32 R(wide)(s32 a, u8 b, s16 c, u24 d) { return a * 3 + b + c * 5 + d; }\n"
    "struct R(P) { s16 x; u8 y; };\n"
    "struct R(P) R(mk)(s16 x) { struct R(P) p; p.x = x; p.y = 7; return p; }\n"
    "s16 R(sx)(struct R(P) p, s16 q) { return p.x * 10 + p.y + q; }\n"
    "float R(fadd)(float a, float b) { return a * 2.0 + b; }\n";

// With -Ol+ every parameter above is static. Below, parameters declared
// static or auto in every mode (the host knows no storage class on a
// parameter: the words are empty there); the row is "mixed".
const char kMixedCallees[] =
    "#ifdef __cplusplus\n#define mixed_AUTO\n#define mixed_STATIC\n#else\n"
    "#define mixed_AUTO auto\n#define mixed_STATIC static\n#endif\n"
    "s16 R(pushed)(R(AUTO) s16 a, R(AUTO) s16 b) { return a * 10 + b; }\n"
    "s16 R(sadd)(R(STATIC) s16 a, R(STATIC) s16 b) { return a * 10 + b; }\n"
    "s16 R(half)(R(STATIC) s16 a, R(AUTO) s16 b, R(STATIC) s16 c) { return a * 100 + b * 10 + c; }\n"
    "s16 R(tail)(R(STATIC) s16 a, R(STATIC) s16 b, R(AUTO) s16 c) { return a * 100 + b * 10 + c; }\n";

TEST(DifferentialStaticArguments, CallsInArgumentsOfTheSameFunction)
{
    expectAgreement(
        {
            stepsRow("same", kStaticCallees,
                     {
                         {"", "s16", "R(add)(R(add)(1, 2), R(add)(3, 4))"},
                         {"", "s16", "R(add)(R(add)(8, 9), 1)"},
                         {"", "s16", "R(add)(1, R(add)(8, 9))"},
                         {"", "s16", "R(add)(R(add)(R(add)(1, 2), R(add)(3, 4)), R(add)(R(add)(5, 6), R(add)(7, 8)))"},
                         {"", "s16", "R(add)(R(add)(1, 2) + R(add)(3, 4), 5)"},
                         {"", "s16", "R(three)(R(three)(1, 2, 3), R(three)(4, 5, 6), R(three)(7, 8, 9))"},
                         {"", "s16", "R(three)(1, R(three)(2, 3, 4), 5)"},
                         {"", "s16", "R(three)(R(three)(1, 2, 3), 4, R(three)(5, 6, 7))"},
                         {"", "u8", "R(sub8)(R(sub8)(200, 1), R(sub8)(50, 8))"},
                     }),
            stepsRow("through", kStaticCallees,
                     {
                         {"", "s16", "R(add)(R(twice)(1), R(twice)(2))"},
                         {"", "s16", "R(add)(R(twice)(3), 4)"},
                         {"", "s16", "R(add)(5, R(twice)(R(add)(1, 1)))"},
                         {"", "s16", "R(three)(R(twice)(1), R(add)(2, 3), R(twice)(4))"},
                     }),
            stepsRow("widths", kStaticCallees,
                     {
                         {"", "s32", "R(wide)(R(wide)(1, 2, 3, 4), R(sub8)(9, 4), R(add)(1, 2), 70000)"},
                         {"", "s32", "R(wide)(100000, R(sub8)(R(sub8)(9, 1), 4), R(add)(R(add)(1, 2), 3), 5)"},
                         {"", "s16", "R(sx)(R(mk)(2), R(add)(3, 4))"},
                         {"", "s16", "R(sx)(R(mk)(R(add)(1, 2)), R(sx)(R(mk)(3), 4))"},
                         {"", "float", "R(fadd)(R(fadd)(1.0, 2.0), R(fadd)(3.0, 4.0))"},
                     }),
        },
        {{"-Ol+"}, {"-Ol+", "-Oi+"}, {"-Ol+", "-O-"}, {"-Ol+", "-ls"}, {}});
}

TEST(DifferentialStaticArguments, StaticAndPushedParameters)
{
    expectAgreement({stepsRow("mixed", kStaticCallees + std::string(kMixedCallees),
                              {
                                  {"", "s16", "R(sadd)(R(sadd)(1, 2), R(sadd)(3, 4))"},
                                  {"", "s16", "R(sadd)(R(sadd)(8, 9), 1)"},
                                  {"", "s16", "R(pushed)(R(add)(1, 2), R(add)(3, 4))"},
                                  {"", "s16", "R(add)(R(pushed)(1, 2), R(pushed)(3, 4))"},
                                  {"", "s16", "R(half)(R(half)(1, 2, 3), R(half)(4, 5, 6), R(half)(7, 8, 9))"},
                                  {"", "s16", "R(half)(R(add)(1, 2), 3, R(sadd)(4, 5))"},
                                  {"", "s16", "R(half)(1, R(half)(2, 3, 4), 5)"},
                                  // The pushed argument, evaluated first, computes the calls.
                                  {"", "s16", "R(tail)(R(add)(1, 2), R(add)(3, 4), 5)"},
                                  {"", "s16", "R(tail)(R(tail)(1, 2, 3), R(add)(4, 5), R(add)(6, 7))"},
                              })},
                    {{}, {"-Oi+"}, {"-Ol+"}, {"-Ol+", "-O-"}});
}

} // namespace
