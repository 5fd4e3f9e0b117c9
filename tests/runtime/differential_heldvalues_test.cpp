// Differential rows of operands whose value is made in one place and used in
// another while other code runs in between: a ?: whose arm is computed into
// a temporary first (a shift by a variable count) as the operand of a math
// routine, of a product or of another ?:, at every width; a byte product
// (left in PRODL) compared with an operand whose code uses PROD itself: a
// call's result, another product, a frame byte, a program-memory byte, an
// element or a member of a structure in the frame; an index read through the
// same pointer register (TBLPTR, FSR0) that then reads the element.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agreement.h"
#include "differential.h"

namespace {

using runtime::CCase;
using runtime::expectAgreement;

// The operands every row may read: initialised globals in a bank, so that
// nothing folds. c is 1 and z 0 (the conditions), n 1 (a shift count).
const char kOperands[] =
    "u8 R(c) = 1, R(z) = 0, R(n) = 1, R(a) = 200, R(m3) = 3;\n"
    "s8 R(sa) = -100, R(sm) = -3;\n"
    "u16 R(w) = 1000, R(wn) = 2;\n"
    "s16 R(sw) = -1000;\n"
    "u24 R(x) = 100000;\n"
    "s32 R(sy) = -1000000;\n"
    "u32 R(y) = 1000000;\n";

// As is, -O-, and with C's integer promotions.
const std::vector<std::vector<std::string>> kOptionSets = {{}, {"-O-"}, {"-Oi+"}};

struct Held {
    const char *name;
    const char *type;    // the result's
    const char *expr;
};

std::vector<CCase> heldRows(const std::vector<Held> &held)
{
    std::vector<CCase> rows;
    for (const Held &h : held)
        rows.push_back({h.name, kOperands, std::string("R(r) = ") + h.expr + ";", {{h.type, "r"}}});
    return rows;
}

// A ?: whose arm shifts by a variable count leaves its value in a temporary;
// the value must still reach the math routine's operand registers (or the
// product's W) from whichever arm ran.
TEST(DifferentialHeldValues, ConditionalWithAComputedArmAsAnOperand)
{
    expectAgreement(heldRows({
        {"div8_first_arm", "u8", "R(a) / (R(c) ? (4 >> R(n)) : 1)"},
        {"div8_second_arm", "u8", "R(a) / (R(z) ? 3 : (4 >> R(n)))"},
        {"div8_arm_not_taken", "u8", "R(a) / (R(z) ? (4 >> R(n)) : 3)"},
        {"mod8_divisor", "u8", "R(a) % (R(z) ? 1 : (16 >> R(n)))"},
        {"div8_left_shift_arm", "u8", "R(a) / (R(c) ? (R(m3) << R(n)) : 1)"},
        {"div8_dividend", "u8", "(R(c) ? (R(a) >> R(n)) : 1) / R(m3)"},
        {"mod8_dividend", "u8", "(R(z) ? 1 : (u8)(R(a) << R(n))) % R(m3)"},
        {"div8_both", "u8", "(R(c) ? (R(a) >> R(n)) : 1) / (R(c) ? (4 >> R(n)) : 1)"},
        {"div8_signed", "s8", "R(sa) / (s8)(R(c) ? (4 >> R(n)) : 1)"},
        {"mod8_signed", "s8", "R(sa) % (R(c) ? R(sm) : (s8)(4 >> R(n)))"},
        {"mul8", "u8", "R(a) * (R(c) ? (4 >> R(n)) : 1)"},
        {"add8_two_conditionals", "u8", "(R(c) ? (4 >> R(n)) : 1) + (R(z) ? 1 : (8 >> R(n)))"},
        {"div16", "u16", "R(w) / (R(c) ? (R(wn) << R(n)) : 1)"},
        {"mod16", "u16", "R(w) % (R(z) ? 1 : (R(wn) << R(n)))"},
        {"div16_signed", "s16", "R(sw) / (R(c) ? (s16)(R(wn) << R(n)) : 1)"},
        {"mul16", "u16", "R(w) * (R(c) ? (R(wn) << R(n)) : 1)"},
        {"div24", "u24", "R(x) / (R(c) ? (R(x) >> 8) : 1)"},
        {"div32", "u32", "R(y) / (R(c) ? (R(y) >> R(n)) : 1)"},
        {"div32_signed", "s32", "R(sy) / (R(z) ? 1 : (s32)(R(y) >> 12))"},
    }),
                    kOptionSets);
}

// The product of two bytes waits in PRODL for the comparison; the other
// operand's code must not run while it waits there.
TEST(DifferentialHeldValues, ByteProductComparedWithCodeThatUsesProd)
{
    const std::string decls = std::string(kOperands) +
                              "static u8 R(f9)(void) { return 9; }\n"
                              "static s8 R(fm5)(void) { return -5; }\n"
                              "rom u8 R(rb) = 9;\n"
                              "struct R(S) { u8 a, b, c; };\n";
    const std::string locals = "u8 l9 = 9; struct R(S) ls[3] = {{1, 2, 9}, {4, 5, 9}, {7, 8, 9}};\n";
    std::vector<CCase> rows;
    const std::vector<std::pair<std::string, std::string>> others = {
        {"call", "R(f9)()"},
        {"product", "(u8)(R(m3) * R(m3))"},
        {"frame_byte", "l9"},
        {"rom_byte", "R(rb)"},
        {"frame_member", "ls[R(n)].c"},
    };
    for (const auto &o : others) {
        const std::string p = "(u8)(R(n) * 6)";
        rows.push_back({"lt_" + o.first, decls, locals + "R(r) = " + p + " < " + o.second + ";", {{"u8", "r"}}});
        rows.push_back({"gt_" + o.first, decls, locals + "R(r) = " + o.second + " > " + p + ";", {{"u8", "r"}}});
        rows.push_back({"le_" + o.first, decls, locals + "R(r) = " + p + " <= " + o.second + ";", {{"u8", "r"}}});
        rows.push_back({"ge_" + o.first, decls, locals + "R(r) = " + p + " >= " + o.second + ";", {{"u8", "r"}}});
    }
    // Signed: the negation of a byte is a product by -1.
    rows.push_back({"lt_signed_call", decls, "R(r) = (s8)(R(sm) * 2) < R(fm5)();", {{"u8", "r"}}});
    rows.push_back({"gt_signed_call", decls, "R(r) = (s8)-R(sm) > R(fm5)();", {{"u8", "r"}}});
    rows.push_back({"lt_call_signed", decls, "R(r) = R(fm5)() < (s8)-R(sm);", {{"u8", "r"}}});
    expectAgreement(rows, kOptionSets);
}

// The index of an array element is computed into the pointer register that
// reads the element; reading the index goes through that register too.
TEST(DifferentialHeldValues, IndexReadThroughThePointerRegisterItLoads)
{
    const std::string decls = std::string(kOperands) +
                              "rom u8 R(rb) = 3;\n"
                              "rom u16 R(rw) = 2;\n"
                              "rom u8 R(rt)[8] = {1, 2, 3, 4, 5, 6, 7, 8};\n"
                              "rom s16 R(rs)[4] = {-1, 300, -300, 7};\n"
                              "rom u8 *R(rp) = &R(rb);\n"
                              "u8 R(t)[8] = {11, 12, 13, 14, 15, 16, 17, 18};\n"
                              "u8 R(i3) = 3;\n"
                              "u8 *R(p) = &R(i3);\n";
    std::vector<CCase> rows;
    const std::vector<std::pair<std::string, std::string>> reads = {
        {"rom_by_rom_byte_masked", "R(rt)[R(rb) & 1]"},
        {"rom_by_rom_byte", "R(rt)[R(rb)]"},
        {"rom_by_rom_byte_sum", "R(rt)[R(rb) + 1]"},
        {"rom_by_rom_word_masked", "R(rt)[R(rw) & 3]"},
        {"rom_by_rom_pointer", "R(rt)[*R(rp) & 3]"},
        {"rom_word_by_rom_byte", "(u8)R(rs)[R(rb) & 1]"},
        {"rom_by_ram_pointer", "R(rt)[*R(p) & 3]"},
        {"ram_by_ram_pointer_masked", "R(t)[*R(p) & 3]"},
        {"ram_by_ram_pointer", "R(t)[*R(p)]"},
        {"ram_by_rom_byte_masked", "R(t)[R(rb) & 1]"},
    };
    for (const auto &r : reads)
        rows.push_back({r.first, decls, "R(r) = " + r.second + ";", {{"u8", "r"}}});
    expectAgreement(rows, kOptionSets);
}

} // namespace
