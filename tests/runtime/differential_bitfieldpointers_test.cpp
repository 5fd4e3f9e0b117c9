// Differential rows of bit-fields through pointers and in the frame: fields
// read (and written) through near and far program-memory pointers, compound
// assignments through RAM pointers and, with an operand in W, on frame
// fields and on structures passed by value, and the values of assignments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agreement.h"
#include "differential.h"
#include "steprows.h"

namespace {

using runtime::CCase;
using runtime::expectAgreement;
using runtime::replaced;
using runtime::Step;
using runtime::stepsRow;

// Structures of 1, 2, 3, 4 and 7 bytes in program memory: the table pointer
// reaches the field's byte with no move (offset 0), dummy reads (offsets 1 to
// 3) or an addition (offsets 5 and 6 of the 7-byte structure).
const char kRomStructs[] = "struct R(o1) { u8 p3:3; s8 p5:5; };\n"
                           "struct R(o2) { u8 lo; s8 m3:3; u8 n5:5; };\n"
                           "struct R(o3) { u8 q4:4; s8 r4:4; u8 mid; s8 q6:6; u8 q2:2; };\n"
                           "struct R(o4) { u8 w0; u8 w1; u8 x3:3; u8 y5:5; s8 z4:4; u8 t4:4; };\n"
                           "struct R(o7) { u8 a3:3; s8 b5:5; u8 pad[4]; s8 k7:7; u8 k1:1; u8 j3:3; s8 j5:5; };\n"
                           "rom struct R(o1) R(v1) = { 5, -9 };\n"
                           "rom struct R(o2) R(v2) = { 0x5A, -1, 17 };\n"
                           "rom struct R(o3) R(v3) = { 9, -5, 0xC3, -20, 2 };\n"
                           "rom struct R(o4) R(v4) = { 1, 2, 6, 30, -8, 15 };\n"
                           "rom struct R(o7) R(v7) = { 6, -16, { 1, 2, 3, 4 }, -64, 1, 5, -1 };\n"
                           "u8 R(x) = 0xAB, R(k) = 2;\n";

// Reads of every field of the structures through the pointers P1 .. P7 (a
// near or a far program-memory pointer of each), also inside expressions
// and conditions.
const std::vector<Step> kRomReads = {
    {"", "u8", "P1->p3"},
    {"", "s8", "P1->p5"},
    {"", "u8", "P2->lo"},
    {"", "s8", "P2->m3"},
    {"", "u8", "P2->n5"},
    {"", "u8", "P3->q4"},
    {"", "s8", "P3->r4"},
    {"", "u8", "P3->mid"},
    {"", "s8", "P3->q6"},
    {"", "u8", "P3->q2"},
    {"", "u8", "P4->x3"},
    {"", "u8", "P4->y5"},
    {"", "s8", "P4->z4"},
    {"", "u8", "P4->t4"},
    {"", "u8", "P7->a3"},
    {"", "s8", "P7->b5"},
    {"", "s8", "P7->k7"},
    {"", "u8", "P7->k1"},
    {"", "u8", "P7->j3"},
    {"", "s8", "P7->j5"},
    {"", "u8", "P4->y5 + R(k)"},
    {"", "s8", "P3->q6 - P1->p5"},
    {"", "u8", "P7->k1 ? R(x) : R(k)"},
    {"", "u8", "P1->p5 < 0"},
    {"R(x) = 0; if (P7->j3 == 5) R(x) = 1;", "u8", "R(x)"},
    {"R(x) = 0; if (P2->m3) R(x) = 1;", "u8", "R(x)"},
    {"R(x) = 0; if (!P4->t4) R(x) = 1;", "u8", "R(x)"},
    {"", "s8", "(s8)(P4->z4 * 3)"},
};

// Stores through a far program-memory pointer (constants, their values, W,
// a field read through a program-memory pointer while the table pointer is
// kept for the store), read back through the same pointer and from the
// structure itself; stores of W into a named far program-memory structure.
const std::vector<Step> kFarRomStores = {
    {"R(f4)->x3 = 5;", "u8", "R(v4).x3"},
    {"R(f4)->z4 = -3;", "s8", "R(f4)->z4"},
    {"R(x) = 0x9C; R(f4)->y5 = R(x);", "u8", "R(f4)->y5"},
    {"", "u8", "(R(f4)->t4 = 0x1F)"},
    {"", "u8", "R(v4).t4"},
    {"R(f7)->j5 = R(k) - 7;", "s8", "R(f7)->j5"},
    {"R(f7)->k7 = 63;", "s8", "R(v7).k7"},
    {"", "u8", "R(f7)->k1"},
    {"", "u8", "R(f7)->j3"},
    {"", "u8", "R(v4).w1"},
    {"", "u8", "R(f1)->p3"},
    {"R(f1)->p5 = 15;", "s8", "R(v1).p5"},
    {"", "u8", "R(v1).p3"},
    {"R(f4)->y5 = R(f4)->x3 + 20;", "u8", "R(v4).y5"},
    {"R(f3)->q6 = R(f1)->p3;", "s8", "R(v3).q6"},
    {"R(fv).k7 = R(x); R(fv).j3 = R(k);", "s8", "R(fv).k7"},
    {"", "u8", "R(fv).j3"},
    {"R(fv).a3 = R(fv).j5;", "u8", "R(fv).a3"},
    {"", "s8", "R(fv).b5"},
    {"", "u8", "R(fv).k1"},
};

std::vector<Step> throughPointers(const std::vector<Step> &steps, const std::string &prefix)
{
    std::vector<Step> out;
    for (const Step &s : steps) {
        Step t = s;
        for (const char *n : {"1", "2", "3", "4", "7"}) {
            t.code = replaced(t.code, std::string("P") + n, "R(" + prefix + n + ")");
            t.value = replaced(t.value, std::string("P") + n, "R(" + prefix + n + ")");
        }
        out.push_back(t);
    }
    return out;
}

TEST(Differential, BitfieldsThroughProgramMemoryPointers)
{
    const std::string nearPointers = "rom struct R(o1) *R(n1) = &R(v1); rom struct R(o2) *R(n2) = &R(v2);\n"
                                     "rom struct R(o3) *R(n3) = &R(v3); rom struct R(o4) *R(n4) = &R(v4);\n"
                                     "rom struct R(o7) *R(n7) = &R(v7);\n";
    const std::string farPointers =
        "far rom struct R(o1) *R(f1) = &R(v1); far rom struct R(o2) *R(f2) = &R(v2);\n"
        "far rom struct R(o3) *R(f3) = &R(v3); far rom struct R(o4) *R(f4) = &R(v4);\n"
        "far rom struct R(o7) *R(f7) = &R(v7);\n"
        "far rom struct R(o7) R(fv) = { 2, 9, { 0 }, 5, 1, 6, -9 };\n";
    std::vector<Step> farSteps = throughPointers(kRomReads, "f");
    farSteps.insert(farSteps.end(), kFarRomStores.begin(), kFarRomStores.end());
    // A field read through a near program-memory pointer into another one.
    std::vector<Step> nearSteps = throughPointers(kRomReads, "n");
    nearSteps.push_back({"R(n3)->q6 = R(n3)->r4 - 1; R(n4)->x3 = R(n7)->j3;", "s8", "R(v3).q6"});
    nearSteps.push_back({"", "u8", "R(v4).x3"});
    expectAgreement({stepsRow("romptrbf", kRomStructs + nearPointers, nearSteps),
                     stepsRow("farromptrbf", kRomStructs + farPointers, farSteps)});
}

// Bit-field compound assignments through RAM pointers and, with an operand
// in W, on frame fields. Bytes: a1 (bit 0), b3 (bits 1-3, signed), c3 (bits
// 4-6), d1 (bit 7, signed); e7 (bits 0-6, signed), f1 (bit 7); h1 (bit 0),
// g7 (bits 1-7); u8f and s8f whole bytes. The neighbours read at the end
// catch a store that spills out of its field.
const char kFieldStruct[] = "struct R(bf) { u8 a1:1; s8 b3:3; u8 c3:3; s8 d1:1; s8 e7:7; u8 f1:1;\n"
                            "               u8 h1:1; u8 g7:7; u8 u8f:8; s8 s8f:8; };\n"
                            "u8 R(x) = 0xAB, R(z) = 0x0C, R(k) = 2, R(n) = 3;\n";

// With an operand in W (a variable, an expression, a field of the same
// structure): every operation, as a statement and as a value.
const std::vector<Step> kFieldOpsW = {
    {"$a1 = 1; $b3 = 0; $c3 = 0; $d1 = 0; $e7 = 0; $f1 = 1; $h1 = 0; $g7 = 0; $u8f = 0; $s8f = 0;", "u8", "$a1"},
    {"$c3 = 2; $c3 += R(x);", "u8", "$c3"},
    {"$b3 = 1; $b3 += R(k);", "s8", "$b3"},
    {"$e7 = -60; $e7 += R(x);", "s8", "$e7"},
    {"$g7 = 100; $g7 -= R(x);", "u8", "$g7"},
    {"$b3 = -4; $b3 -= R(k);", "s8", "$b3"},
    {"$c3 = 7; $c3 &= R(z);", "u8", "$c3"},
    {"$e7 = -1; $e7 &= R(x);", "s8", "$e7"},
    {"$g7 = 0x11; $g7 |= R(z);", "u8", "$g7"},
    {"$b3 = 0; $b3 |= R(n);", "s8", "$b3"},
    {"$c3 = 5; $c3 ^= R(x);", "u8", "$c3"},
    {"$s8f = -100; $s8f ^= R(x);", "s8", "$s8f"},
    {"$c3 = 3; $c3 *= R(n);", "u8", "$c3"},
    {"$b3 = -3; $b3 *= R(x);", "s8", "$b3"},
    {"$e7 = 11; $e7 *= R(z);", "s8", "$e7"},
    {"$g7 = 5; $g7 <<= R(n);", "u8", "$g7"},
    {"$c3 = 1; $c3 <<= R(k);", "u8", "$c3"},
    {"$g7 = 0x7F; $g7 >>= R(n);", "u8", "$g7"},
    {"$c3 = 6; $c3 >>= R(k);", "u8", "$c3"},
    {"$u8f = 200; $u8f += R(x);", "u8", "$u8f"},
    {"$c3 = 2; $g7 = 9;", "u8", "($c3 += R(x))"},
    {"$b3 = 3;", "s8", "($b3 -= R(n))"},
    {"$e7 = 0x15;", "s8", "($e7 &= R(x))"},
    {"$g7 = 0x40;", "u8", "($g7 |= R(z))"},
    {"$b3 = -1;", "s8", "($b3 ^= R(k))"},
    {"$c3 = 5;", "u8", "($c3 *= R(n))"},
    {"$e7 = -7;", "s8", "($e7 *= R(k))"},
    {"$g7 = 3;", "u8", "($g7 <<= R(k))"},
    {"$c3 = 7;", "u8", "($c3 >>= R(k))"},
    {"$c3 = 1; $c3 += $g7;", "u8", "$c3"},
    {"$g7 = 50; $g7 -= $c3 + R(k);", "u8", "$g7"},
    {"$b3 = 2; $b3 *= $c3;", "s8", "$b3"},
    {"", "u8", "$a1"},
    {"", "s8", "$d1"},
    {"", "u8", "$f1"},
    {"", "u8", "$h1"},
};

// Through a pointer, with constants: every operation, as a statement and as
// a value; warning-free counts and factors.
const std::vector<Step> kFieldOpsConst = {
    {"$a1 = 0; $b3 = 0; $c3 = 0; $d1 = 1; $e7 = 0; $f1 = 0; $h1 = 1; $g7 = 0; $u8f = 0; $s8f = 0;", "s8", "$d1"},
    {"$c3 = 2; $c3 += 3;", "u8", "$c3"},
    {"$b3 = 3; $b3 += 1;", "s8", "$b3"},
    {"$e7 = 60; $e7 += 10;", "s8", "$e7"},
    {"$g7 = 5; $g7 -= 9;", "u8", "$g7"},
    {"$b3 = -3; $b3 -= 2;", "s8", "$b3"},
    {"$c3 = 7; $c3 &= 5;", "u8", "$c3"},
    {"$g7 = 0x11; $g7 |= 0x62;", "u8", "$g7"},
    {"$e7 = -2; $e7 ^= 0x41;", "s8", "$e7"},
    {"$a1 = 1; $a1 ^= 1;", "u8", "$a1"},
    {"$c3 = 3; $c3 *= 3;", "u8", "$c3"},
    {"$b3 = -2; $b3 *= 3;", "s8", "$b3"},
    {"$g7 = 0x33; $g7 <<= 2;", "u8", "$g7"},
    {"$c3 = 6; $c3 >>= 1;", "u8", "$c3"},
    {"$b3 = -3; $b3 >>= 1;", "s8", "$b3"},
    {"$u8f = 250; $u8f += 10;", "u8", "$u8f"},
    {"$c3 = 6;", "u8", "($c3 += 5)"},
    {"$b3 = 0;", "s8", "($b3 -= 1)"},
    {"$g7 = 0x7E;", "u8", "($g7 &= 0x3C)"},
    {"$e7 = 1;", "s8", "($e7 |= 0x40)"},
    {"$c3 = 2;", "u8", "($c3 ^= 7)"},
    {"$e7 = 9;", "s8", "($e7 *= 7)"},
    {"$c3 = 3;", "u8", "($c3 <<= 1)"},
    {"$g7 = 0x64;", "u8", "($g7 >>= 2)"},
    {"", "u8", "$a1"},
    {"", "u8", "$f1"},
    {"", "u8", "$h1"},
    {"", "s8", "$s8f"},
};

// Frame fields: the values of *= and <<= by constants and %= by a constant.
const std::vector<Step> kFrameFieldConst = {
    {"$c3 = 3;", "u8", "($c3 *= 3)"},
    {"$g7 = 0x2A;", "u8", "($g7 *= 5)"},
    {"$e7 = -9;", "s8", "($e7 <<= 2)"},
    {"$c3 = 7;", "u8", "($c3 <<= 1)"},
    {"$g7 = 100; $g7 %= 7;", "u8", "$g7"},
    {"$c3 = 6; $c3 %= 4;", "u8", "$c3"},
    {"$u8f = 255; $u8f %= 10;", "u8", "$u8f"},
    {"", "u8", "$h1"},
};

// The value of an assignment of W to a field: the field's new value (cut to
// the width, sign-extended for a signed field).
const std::vector<Step> kAssignValues = {
    {"$a1 = 0; $b3 = 0; $c3 = 0; $d1 = 0; $e7 = 0; $f1 = 0; $h1 = 0; $g7 = 0; $u8f = 0; $s8f = 0;", "u8",
     "($c3 = R(x))"},
    {"", "s8", "($b3 = R(x))"},
    {"", "s8", "($b3 = R(z))"},
    {"", "s8", "($e7 = R(x))"},
    {"", "u8", "($g7 = R(x))"},
    {"", "s8", "($d1 = R(n))"},
    {"", "u8", "($f1 = R(k))"},
    {"", "u8", "($u8f = R(x))"},
    {"", "s8", "($s8f = R(x))"},
    {"", "u8", "($h1 = $c3 + 1)"},
    {"", "u8", "$a1"},
    {"", "u8", "$c3"},
    {"", "s8", "$b3"},
};

std::vector<Step> atPlace(const std::vector<const std::vector<Step> *> &tables, const std::string &way)
{
    std::vector<Step> out;
    for (const auto *table : tables) {
        for (Step s : *table) {
            s.code = replaced(s.code, "$", way);
            s.value = replaced(s.value, "$", way);
            out.push_back(s);
        }
    }
    return out;
}

TEST(Differential, BitfieldCompoundAssignmentsThroughPointersAndOnTheFrame)
{
    const std::string decls = std::string(kFieldStruct) + "struct R(bf) R(g); struct R(bf) *R(p) = &R(g);\n";
    CCase global = stepsRow("bfopptr", decls, atPlace({&kFieldOpsW, &kFieldOpsConst, &kAssignValues}, "R(p)->"));
    CCase frame = stepsRow("bfopfrm", kFieldStruct, atPlace({&kFieldOpsW, &kFrameFieldConst, &kAssignValues}, "l."));
    // Three bytes before the structure: the frame field is not at offset 0.
    frame.body = "u8 pad[3];\nstruct R(bf) l;\npad[0] = 0;\n" + frame.body;
    CCase framePointer =
        stepsRow("bfopfrmp", kFieldStruct, atPlace({&kFieldOpsConst, &kFieldOpsW, &kAssignValues}, "q->"));
    framePointer.body = "struct R(bf) l;\nstruct R(bf) *q = &l;\n" + framePointer.body;
    expectAgreement({global, frame, framePointer});
}

// Fields of a structure passed by value (a frame object below the locals)
// with operands in W, and of a local after the arguments.
TEST(Differential, BitfieldOperationsOnArguments)
{
    const std::string decls =
        std::string(kFieldStruct) +
        "u8 R(fa)(struct R(bf) a, u8 v) { u8 t; a.c3 += v; a.g7 *= v; a.b3 -= v; a.e7 <<= v; t = (a.h1 = v);\n"
        "    return a.c3 + a.g7 + a.b3 + a.e7 + t + a.a1 + a.f1; }\n"
        "s8 R(fb)(u8 v, struct R(bf) a) { struct R(bf) l; l = a; l.b3 |= v; l.e7 ^= v; l.c3 >>= v;\n"
        "    return l.b3 + l.e7 + l.c3 + (l.s8f = v); }\n"
        "struct R(bf) R(g);\n";
    const std::vector<Step> steps = {
        {"R(g).a1 = 1; R(g).b3 = -2; R(g).c3 = 5; R(g).d1 = 0; R(g).e7 = 21; R(g).f1 = 1; R(g).h1 = 0; R(g).g7 = 9;",
         "u8", "R(fa)(R(g), 3)"},
        {"", "u8", "R(fa)(R(g), R(k))"},
        {"", "s8", "R(fb)(1, R(g))"},
        {"", "s8", "R(fb)(R(z), R(g))"},
        {"", "u8", "R(g).c3"},
    };
    expectAgreement({stepsRow("bfargs", decls, steps)});
}

// A call in the right operand: the callee moves FSR0 and uses the
// temporaries itself (a field through a pointer with W); the saved FSR0 of
// the caller must come back.
TEST(Differential, BitfieldCompoundAssignmentsWithACallOnTheRight)
{
    const std::string decls =
        std::string(kFieldStruct) +
        "struct R(bf) R(g), R(o); struct R(bf) *R(p) = &R(g), *R(q) = &R(o);\n"
        "u8 R(h)(u8 v) { R(q)->c3 += v; R(q)->g7 -= R(q)->c3; return (R(q)->b3 = v) + 1; }\n";
    const std::vector<Step> steps = {
        {"R(o).c3 = 1; R(o).g7 = 50; R(g).c3 = 2; R(g).g7 = 7; R(p)->c3 += R(h)(3);", "u8", "R(g).c3"},
        {"R(p)->g7 *= R(h)(R(k)) + R(p)->c3;", "u8", "R(g).g7"},
        {"", "u8", "(R(p)->c3 ^= R(h)(1))"},
        {"", "s8", "(R(p)->b3 = R(h)(6))"},
        {"", "u8", "R(o).c3"},
        {"", "u8", "R(o).g7"},
        {"", "s8", "R(o).b3"},
    };
    expectAgreement({stepsRow("bfcall", decls, steps)});
}

TEST(Differential, BitfieldAssignmentValuesInRam)
{
    expectAgreement({stepsRow("bfvalbank", std::string(kFieldStruct) + "struct R(bf) R(g);\n",
                              atPlace({&kAssignValues}, "R(g).")),
                     stepsRow("bfvalacc",
                              std::string(kFieldStruct) +
                                  "#pragma udata access acc_bfval\nnear struct R(bf) R(a);\n#pragma udata\n",
                              atPlace({&kAssignValues}, "R(a)."))});
}

} // namespace
