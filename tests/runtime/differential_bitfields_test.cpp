// Differential rows of bit fields: signed and unsigned fields of widths 1,
// 3, 7 and 8 at several first bits, in a bank, in the access bank, in the
// frame and in program memory. Every step stores into
// fields and reads one of them (or the value of the assignment) into a
// result; the other fields of the byte must keep their bits, so the reads of
// untouched neighbours catch a store that spills.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agreement.h"
#include "differential.h"
#include "steprows.h"

namespace {

using runtime::CCase;
using runtime::replaced;
using runtime::Step;
using runtime::expectAgreement;

// Bytes: a1 (bit 0), b3 (bits 1-3, signed), c3 (bits 4-6), d1 (bit 7,
// signed); e7 (bits 0-6, signed), f1 (bit 7); h1 (bit 0), g7 (bits 1-7);
// u8f and s8f whole bytes.
const char kStruct[] = "struct R(bf) { u8 a1:1; s8 b3:3; u8 c3:3; s8 d1:1; s8 e7:7; u8 f1:1;\n"
                       "               u8 h1:1; u8 g7:7; u8 u8f:8; s8 s8f:8; };\n"
                       "u8 R(x) = 0xAB, R(z) = 0x0C, R(z2) = 0x40, R(k) = 2;\n";

// One step: statements, then the result `value` (type `type`) stored in the
// step's result. `$` is the place's way to its structure ("R(g)." or
// "p->"), `#` the step's result; a step without a value stores nothing.
// Stores of constants and of W, copies, compound assignments with constants
// (values of += and -=), pre-decrements, /= by constants: what RAM and frame
// fields have (a frame field's %= by a constant: differential_bitfieldpointers_test).
const std::vector<Step> kCommon = {
    {"$a1 = 1;", "u8", "$a1"},
    {"$b3 = -3;", "s8", "$b3"},
    {"$c3 = 13;", "u8", "$c3"},
    {"$d1 = 1;", "s8", "$d1"},
    {"$e7 = -50;", "s8", "$e7"},
    {"$f1 = 1;", "u8", "$f1"},
    {"$g7 = 100;", "u8", "$g7"},
    {"$u8f = 200;", "u8", "$u8f"},
    {"$s8f = -100;", "s8", "$s8f"},
    {"", "u8", "$h1"},
    {"", "u8", "$a1"},
    {"$c3 = R(x);", "u8", "$c3"},
    {"$b3 = R(x);", "s8", "$b3"},
    {"$e7 = R(x);", "s8", "$e7"},
    {"$g7 = R(x);", "u8", "$g7"},
    {"$u8f = R(x);", "u8", "$u8f"},
    {"$s8f = R(x);", "s8", "$s8f"},
    {"$b3 = R(z);", "s8", "$b3"},
    {"$e7 = R(z2);", "s8", "$e7"},
    {"", "s8", "$d1"},
    {"", "u8", "$f1"},
    {"$c3 = $b3;", "u8", "$c3"},
    {"$e7 = $s8f;", "s8", "$e7"},
    {"$c3 = 6; $c3 += 5;", "u8", "$c3"},
    {"$c3 = 6;", "u8", "($c3 += 5)"},
    {"$b3 = -2; $b3 -= 3;", "s8", "$b3"},
    {"$e7 = 10;", "s8", "($e7 -= 20)"},
    {"$g7 ^= 0x55;", "u8", "$g7"},
    {"$c3 = 4; $c3 |= 2;", "u8", "$c3"},
    {"$c3 &= 5;", "u8", "$c3"},
    {"$b3 = 3; $b3 *= 3;", "s8", "$b3"},
    {"$a1 = 1; $a1 += 3;", "u8", "$a1"},
    {"$c3 = 3; $c3 <<= 1;", "u8", "$c3"},
    {"$c3 >>= 1;", "u8", "$c3"},
    {"$u8f = 0x81; $u8f >>= 3;", "u8", "$u8f"},
    {"$b3 = 2;", "s8", "--$b3"},
    {"$b3 = -4;", "s8", "--$b3"},
    {"$c3 = 7; $c3 /= 2;", "u8", "$c3"},
    {"$e7 = -50; $e7 /= 3;", "s8", "$e7"},
    {"$a1 = 1; $a1 /= 1;", "u8", "$a1"},
    {"", "u8", "$c3"},
    {"", "s8", "$d1"},
    {"", "u8", "$h1"},
};

// What RAM fields have beyond that: values of assignments, one-bit copies
// and tests, W operands, shifts, increments and decrements, / and % by W
// (a signed field by an unsigned byte: the dialect's arithmetic, CAB),
// % by constants.
const std::vector<Step> kRam = {
    {"", "u8", "($c3 = 9)"},
    {"", "s8", "($b3 = 7)"},
    {"", "s8", "($e7 = 0x40)"},
    {"", "u8", "($g7 = 0xFF)"},
    {"", "u8", "($u8f *= 3)"},
    {"$a1 = $f1;", "u8", "$a1"},
    {"$f1 = !$a1;", "u8", "$f1"},
    {"$a1 = ~$a1;", "u8", "$a1"},
    {"$d1 = $a1;", "s8", "$d1"},
    {"$h1 = !$h1;", "u8", "$h1"},
    {"$a1 = $a1;", "u8", "$a1"},
    {"if ($a1) # = 1; else # = 2;", "u8", ""},
    {"if (!$f1) # = 1; else # = 2;", "u8", ""},
    {"$a1 = 1;", "u8", "($a1 ^= 1)"},
    {"$f1 = 0;", "u8", "($f1 ^= 1)"},
    {"", "u8", "($g7 <<= 2)"},
    {"", "u8", "($g7 >>= 3)"},
    {"$c3 = 2; $c3 += R(x);", "u8", "$c3"},
    {"$b3 = 1;", "s8", "($b3 -= R(x))"},
    {"$e7 ^= R(x);", "s8", "$e7"},
    {"", "u8", "($g7 |= R(x))"},
    {"$g7 &= R(x);", "u8", "$g7"},
    {"$c3 *= R(x);", "u8", "$c3"},
    {"", "s8", "($b3 *= R(x))"},
    {"$c3 = 1; $c3 <<= R(k);", "u8", "$c3"},
    {"$g7 >>= R(k);", "u8", "$g7"},
    {"$c3 = 6; $c3++;", "u8", "$c3"},
    {"", "u8", "$c3++"},
    {"", "u8", "++$c3"},
    {"$b3 = 3;", "s8", "++$b3"},
    {"$d1 = 1;", "s8", "$d1++"},
    {"", "s8", "$d1"},
    {"", "s8", "$b3--"},
    {"$u8f = 0;", "u8", "--$u8f"},
    {"", "u8", "$u8f++"},
    {"$e7--;", "s8", "$e7"},
    {"++$g7;", "u8", "$g7"},
    {"$c3 = 7; $c3 /= R(k);", "u8", "$c3"},
    {"$b3 = -3;", "s8", "CAB($b3, %=, R(k))"},
    {"$e7 = 60;", "s8", "($e7 /= R(k))"},
    {"$b3 = -3; $b3 %= 2;", "s8", "$b3"},
    {"$g7 = 100; $g7 %= 7;", "u8", "$g7"},
    {"$c3 = 7;", "u8", "($c3 /= 3)"},
    {"", "u8", "$a1"},
    {"", "u8", "$h1"},
};

// A row applying the steps to the structure that `way` reaches; `setup`
// opens the row's function (a local or a pointer), `decls` declares the
// structure.
CCase bitfieldRow(const std::string &name, const std::string &decls, const std::string &setup,
                  const std::string &way, const std::vector<const std::vector<Step> *> &tables)
{
    CCase row{name, std::string(kStruct) + decls, setup, {}};
    int n = 0;
    for (const auto *table : tables) {
        for (const Step &step : *table) {
            const std::string r = "R(r" + std::to_string(n++) + ")";
            row.body += replaced(replaced(step.code, "$", way), "#", r) + "\n";
            if (!step.value.empty())
                row.body += r + " = " + replaced(step.value, "$", way) + ";\n";
            row.results.push_back({step.type, "r" + std::to_string(n - 1)});
        }
    }
    return row;
}

// Program memory: reads only.
const std::vector<Step> kFieldRom = {
    {"", "u8", "$a1"}, {"", "s8", "$b3"}, {"", "u8", "$c3"},  {"", "s8", "$d1"},  {"", "s8", "$e7"},
    {"", "u8", "$f1"}, {"", "u8", "$h1"}, {"", "u8", "$g7"}, {"", "u8", "$u8f"}, {"", "s8", "$s8f"},
};

// What frame fields have beyond the common steps: values of constant
// assignments, one-bit copies and tests, the value of ^= 1 and >>=, every
// step. (The values of *= and <<= on a frame field: differential_bitfieldpointers_test.)
const std::vector<Step> kFrame = {
    {"", "u8", "($c3 = 9)"},
    {"", "s8", "($b3 = 7)"},
    {"", "s8", "($e7 = 0x40)"},
    {"", "u8", "($g7 = 0xFF)"},
    {"$a1 = $f1;", "u8", "$a1"},
    {"$f1 = !$a1;", "u8", "$f1"},
    {"$a1 = ~$a1;", "u8", "$a1"},
    {"$d1 = $a1;", "s8", "$d1"},
    {"$h1 = !$h1;", "u8", "$h1"},
    {"if ($a1) # = 1; else # = 2;", "u8", ""},
    {"if (!$f1) # = 1; else # = 2;", "u8", ""},
    {"$a1 = 1;", "u8", "($a1 ^= 1)"},
    {"", "u8", "($g7 >>= 3)"},
    {"$c3 = 6; $c3++;", "u8", "$c3"},
    {"", "u8", "$c3++"},
    {"", "u8", "++$c3"},
    {"$b3 = 3;", "s8", "++$b3"},
    {"$d1 = 1;", "s8", "$d1++"},
    {"", "s8", "$d1"},
    {"", "s8", "$b3--"},
    {"$u8f = 0;", "u8", "--$u8f"},
    {"", "u8", "$u8f++"},
    {"$e7--;", "s8", "$e7"},
    {"++$g7;", "u8", "$g7"},
    {"", "u8", "$a1"},
    {"", "u8", "$h1"},
};

// Through a pointer (FSR0): stores of constants, of objects and of W
// (FSR0 saved while the right side is computed, the same pointer read there
// too), reads, values of constant assignments, and every step. (Compound
// assignments through a pointer: differential_bitfieldpointers_test.)
const std::vector<Step> kFieldPointer = {
    {"$a1 = 1;", "u8", "$a1"},
    {"$b3 = -3;", "s8", "$b3"},
    {"$c3 = 13;", "u8", "$c3"},
    {"$d1 = 1;", "s8", "$d1"},
    {"$e7 = -50;", "s8", "$e7"},
    {"$f1 = 1;", "u8", "$f1"},
    {"$g7 = 100;", "u8", "$g7"},
    {"$u8f = 200;", "u8", "$u8f"},
    {"$s8f = -100;", "s8", "$s8f"},
    {"", "u8", "$h1"},
    {"$c3 = R(x);", "u8", "$c3"},
    {"$b3 = R(x);", "s8", "$b3"},
    {"$e7 = R(x);", "s8", "$e7"},
    {"$g7 = R(z);", "u8", "$g7"},
    {"$s8f = R(x);", "s8", "$s8f"},
    {"$c3 = $b3;", "u8", "$c3"},
    {"$e7 = $s8f;", "s8", "$e7"},
    {"$b3 = $g7;", "s8", "$b3"},
    {"$g7 = R(x) + R(k);", "u8", "$g7"},
    {"$h1 = R(k) - 1;", "u8", "$h1"},
    {"", "u8", "($c3 = 9)"},
    {"", "s8", "($b3 = 7)"},
    {"", "s8", "($e7 = 0x40)"},
    {"", "u8", "($g7 = 0xFF)"},
    {"$c3 = 6; $c3++;", "u8", "$c3"},
    {"", "u8", "$c3++"},
    {"", "u8", "++$c3"},
    {"$b3 = 3;", "s8", "++$b3"},
    {"$d1 = 1;", "s8", "$d1++"},
    {"", "s8", "$d1"},
    {"", "s8", "$b3--"},
    {"", "s8", "--$b3"},
    {"$u8f = 0;", "u8", "--$u8f"},
    {"", "u8", "$u8f++"},
    {"$e7--;", "s8", "$e7"},
    {"++$g7;", "u8", "$g7"},
    {"", "u8", "$a1"},
    {"", "u8", "$f1"},
    {"", "u8", "$h1"},
};

// Structures of 1 to 4 bytes behind pointers: FSR0 steps to the field's
// byte (offsets 0 to 3), and is kept or set back for the next access.
const char kFieldSmall[] = "struct R(o1) { u8 p3:3; s8 p5:5; };\n"
                      "struct R(o2) { u8 lo; s8 m3:3; u8 n5:5; };\n"
                      "struct R(o3) { u8 q4:4; s8 r4:4; u8 mid; s8 q6:6; u8 q2:2; };\n"
                      "struct R(o4) { u8 w0; u8 w1; u8 x3:3; u8 y5:5; s8 z4:4; u8 t4:4; };\n"
                      "struct R(o1) R(v1); struct R(o2) R(v2); struct R(o3) R(v3); struct R(o4) R(v4);\n"
                      "struct R(o1) *R(p1) = &R(v1); struct R(o2) *R(p2) = &R(v2);\n"
                      "struct R(o3) *R(p3) = &R(v3); struct R(o4) *R(p4) = &R(v4);\n";
const std::vector<Step> kSmallSteps = {
    {"R(p1)->p3 = 5; R(p1)->p5 = -9;", "u8", "R(p1)->p3"},
    {"", "s8", "R(p1)->p5"},
    {"R(p2)->lo = 0x5A; R(p2)->m3 = -1; R(p2)->n5 = 17;", "s8", "R(p2)->m3"},
    {"", "u8", "R(p2)->n5"},
    {"", "u8", "R(p2)->lo"},
    {"R(v3).mid = 0xC3; R(p3)->q4 = 9; R(p3)->r4 = -5; R(p3)->q6 = -20; R(p3)->q2 = 2;", "u8", "R(p3)->q4"},
    {"", "s8", "R(p3)->r4"},
    {"", "s8", "R(p3)->q6"},
    {"", "u8", "R(p3)->q2"},
    {"", "u8", "R(v3).mid"},
    {"R(p4)->w0 = 1; R(p4)->w1 = 2; R(p4)->x3 = 6; R(p4)->y5 = 30; R(p4)->z4 = -8; R(p4)->t4 = 15;", "u8",
     "R(p4)->x3"},
    {"", "u8", "R(p4)->y5"},
    {"", "s8", "R(p4)->z4"},
    {"", "u8", "R(p4)->t4"},
    {"R(p4)->y5 = R(x);", "u8", "R(p4)->y5"},
    {"R(p4)->z4 = R(p4)->y5;", "s8", "R(p4)->z4"},
    {"R(p3)->q6 = R(x) + R(k);", "s8", "R(p3)->q6"},
    {"R(p2)->n5 = R(p1)->p5;", "u8", "R(p2)->n5"},
    {"", "u8", "(R(p4)->x3 = 12)"},
    {"", "s8", "(R(p3)->r4 = 8)"},
    {"R(p4)->t4++;", "u8", "R(p4)->t4"},
    {"", "s8", "--R(p4)->z4"},
    {"", "u8", "R(p2)->n5--"},
    {"", "s8", "++R(p3)->q6"},
    {"", "u8", "R(v4).w0"},
    {"", "u8", "R(v4).w1"},
    {"", "u8", "R(v2).lo"},
    {"", "u8", "R(v3).mid"},
};

// Stores through a program-memory pointer: constants (their values too) and
// W, read back from the structure itself. (Reads, and fields through a far
// program-memory pointer: differential_bitfieldpointers_test.)
const std::vector<Step> kRomPointer = {
    {"R(rp)->c3 = 2;", "u8", "R(rw).c3"},
    {"R(rp)->b3 = -2;", "s8", "R(rw).b3"},
    {"R(rp)->e7 = 33;", "s8", "R(rw).e7"},
    {"R(rp)->g7 = R(x);", "u8", "R(rw).g7"},
    {"R(rp)->a1 = R(k) - 2;", "u8", "R(rw).a1"},
    {"", "u8", "(R(rp)->c3 = 12)"},
    {"R(rp)->u8f = R(x);", "u8", "R(rw).u8f"},
    {"R(rp)->s8f = -7;", "s8", "R(rw).s8f"},
    {"R(rp)->f1 = 1;", "u8", "R(rw).f1"},
    {"", "s8", "(R(rp)->b3 = 5)"},
    {"", "s8", "R(rw).b3"},
    {"", "u8", "R(rw).h1"},
    {"", "s8", "R(rw).d1"},
};

TEST(Differential, BitfieldsInRam)
{
    expectAgreement({bitfieldRow("bfbank", "struct R(bf) R(g);\n", "", "R(g).", {&kCommon, &kRam}),
                     bitfieldRow("bfaccess", "#pragma udata access acc_bf\nnear struct R(bf) R(n);\n", "", "R(n).",
                                 {&kCommon, &kRam})});
}

TEST(Differential, BitfieldsInTheFrameAndInProgramMemory)
{
    expectAgreement({bitfieldRow("bfframe", "", "struct R(bf) l;\nl.h1 = 0;\n", "l.", {&kCommon, &kFrame}),
                     bitfieldRow("bfrom", "rom struct R(bf) R(rb) = { 1, -3, 5, -1, -50, 1, 0, 100, 200, -100 };\n",
                                 "", "R(rb).", {&kFieldRom})});
}

TEST(Differential, BitfieldsThroughPointers)
{
    expectAgreement(
        {bitfieldRow("bfptr", "struct R(bf) R(pg);\nstruct R(bf) *R(p);\n", "R(p) = &R(pg);\nR(pg).h1 = 0;\n", "R(p)->",
                     {&kFieldPointer}),
         bitfieldRow("bfptraccess", "#pragma udata access acc_bfp\nnear struct R(bf) R(pn);\n#pragma udata\n",
                     "struct R(bf) *p = &R(pn);\n", "p->", {&kFieldPointer}),
         bitfieldRow("bfptrframe", "", "struct R(bf) l;\nstruct R(bf) *p = &l;\nl.h1 = 0;\n", "p->", {&kFieldPointer}),
         bitfieldRow("bfptrsmall", kFieldSmall, "", "", {&kSmallSteps}),
         bitfieldRow("bfptrrom",
                     "rom struct R(bf) R(rw) = { 1, -3, 5, -1, -50, 0, 1, 100, 200, -100 };\n"
                     "rom struct R(bf) *R(rp) = &R(rw);\n",
                     "", "", {&kRomPointer})});
}

} // namespace
