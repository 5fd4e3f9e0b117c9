// Differential rows of products returned as they are: a function's value is
// wanted in PRODL:PRODH, where the multiplier writes, so an operand computed
// there (a parameter, a local, a value through a pointer, an element, a
// member, an expression) must be read before a multiplication overwrites
// it. Products by constants that are and are not powers of two, of two
// values, of a byte in W, the product inside a returned expression, and the
// same stored into a global, at every width.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agreement.h"
#include "differential.h"
#include "steprows.h"

namespace {

using runtime::expectAgreement;
using runtime::stepsRow;

const char kReturnedProducts[] =
    "struct R(S) { u8 c; s16 m; u16 n; };\n"
    "s16 R(g) = 3; u16 R(arr)[3] = {1, 1000, 2}; struct R(S) R(s) = {1, -1000, 1000};\n"
    "s16 R(param)(s16 v) { return v * 100; }\n"
    "u16 R(param7)(u16 v) { return v * 7; }\n"
    "s16 R(negative)(s16 v) { return v * -3; }\n"
    "u16 R(high)(u16 v) { return v * 0x1234; }\n"
    "u16 R(power)(u16 v) { return v * 64; }\n"
    "s16 R(local)(s16 v) { s16 l; l = v + 1; return l * 100; }\n"
    "u16 R(pointer)(u16 *p) { return *p * 10; }\n"
    "u16 R(element)(u8 i) { return R(arr)[i] * 7; }\n"
    "s16 R(member)(struct R(S) *p) { return p->m * 3; }\n"
    "u16 R(expression)(u16 a, u16 b) { return (a + b) * 255; }\n"
    "u16 R(twice)(u16 a) { return (a * 3) * 5; }\n"
    "u16 R(divided)(u16 a) { return (a * 100) / 3; }\n"
    "u16 R(values)(u16 a, u16 b) { return (a + 1) * b; }\n"
    "u16 R(square)(u16 a) { return (a + 1) * (a + 1); }\n"
    "u16 R(byte)(u8 c) { return (u16)c * 1000; }\n"
    "u16 R(bytevalue)(u8 c, u16 v) { return v * (u16)c; }\n"
    "u8 R(small)(u8 c) { return c * 7; }\n"
    "s24 R(p24)(s24 v) { return v * 100; }\n"
    "s32 R(p32)(s32 v) { return v * 100; }\n"
    "u16 R(stored);\n"
    "void R(store)(u16 v) { R(stored) = v * 100; }\n";

TEST(DifferentialProductPlaces, ProductsReturnedAsTheyAre)
{
    expectAgreement({stepsRow("returned", kReturnedProducts,
                              {
                                  {"", "s16", "R(param)(3)"},
                                  {"", "s16", "R(param)(-300)"},
                                  {"", "u16", "R(param7)(1000)"},
                                  {"", "s16", "R(negative)(1000)"},
                                  {"", "u16", "R(high)(0x0203)"},
                                  {"", "u16", "R(power)(1000)"},
                                  {"", "s16", "R(local)(29)"},
                                  {"", "u16", "R(pointer)(&R(arr)[1])"},
                                  {"", "u16", "R(element)(1)"},
                                  {"", "s16", "R(member)(&R(s))"},
                                  {"", "u16", "R(expression)(300, 5)"},
                                  {"", "u16", "R(twice)(1000)"},
                                  {"", "u16", "R(divided)(300)"},
                                  {"", "u16", "R(values)(299, 301)"},
                                  {"", "u16", "R(square)(299)"},
                                  {"", "u16", "R(byte)(200)"},
                                  {"", "u16", "R(bytevalue)(200, 301)"},
                                  {"", "u8", "R(small)(100)"},
                                  {"", "s24", "R(p24)(-70000)"},
                                  {"", "s32", "R(p32)(-7000000)"},
                                  {"R(store)(1000);", "u16", "R(stored)"},
                              })},
                    {{}, {"-O-"}, {"-Oi+"}, {"-ls"}, {"-Ol+"}});
}

} // namespace
