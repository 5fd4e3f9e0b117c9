// Differential rows of integer constants and their folding. With -Oi+ a
// constant has C's type (int 16 bits, long 32: 255U is an unsigned int,
// (-59L) a long, 40000 a long), unary '-' and '~' keep it and folding wraps
// at its width. Without -Oi+ the dialect's typing holds: a constant takes the
// smallest type that holds its value (255U and 200 are unsigned chars, the
// negation of a constant the smallest signed type of its value), and nothing
// is promoted. The host's C has a 32-bit int, so each row writes the value
// the target must give beside the expression (TARGET).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agreement.h"
#include "differential.h"

namespace {

using runtime::CCase;
using runtime::expectAgreement;

const std::vector<std::vector<std::string>> kPromoted = {{"-Oi+"}, {"-Oi+", "-O-"}};

// One row per expression: R(r) (of the type) = the expression, with the
// row's globals given in `decls`.
struct Row {
    const char *name;
    const char *decls;
    const char *type;
    const char *expression;
    const char *expected;
};

std::vector<CCase> rowsOf(const std::vector<Row> &rows)
{
    std::vector<CCase> table;
    for (const Row &row : rows) {
        table.push_back({row.name, row.decls,
                         std::string("R(r) = TARGET(") + row.expression + ", " + row.expected + ");",
                         {{row.type, "r"}}});
    }
    return table;
}

// Folded unsigned results of unary '-', '~' and binary '-' keep their type:
// converted to long they are zero-extended from their own width.
TEST(DifferentialConstants, FoldedUnsignedResultsKeepTheirTypeWithPromotion)
{
    expectAgreement(rowsOf({
        {"neg_uint", "", "s32", "-(65517U / 2)", "0x0000800A"},
        {"com_uint", "", "s32", "~6U", "0x0000FFF9"},
        {"sub_uint", "", "s32", "0U - 6", "0x0000FFFA"},
        {"neg_uint1", "", "s32", "-1U", "0x0000FFFF"},
        {"com_hex", "", "s32", "~0xFFFF", "0"},
        {"neg_u24", "", "s32", "-(u24)6", "0x00FFFFFA"},
        {"com_u24", "", "s32", "~(u24)0", "0x00FFFFFF"},
        {"sub_u24", "", "s32", "(u24)0 - 1", "0x00FFFFFF"},
        {"neg_ulong", "", "s32", "-1UL", "-1"},
        {"neg_int_min", "", "s32", "-(-32767 - 1)", "-32768"},
        {"neg_long", "", "s32", "-32768", "-32768"},
        {"neg_char", "", "s32", "-(s8)-128", "128"},
        {"com_char", "", "s16", "~(u8)1", "-2"},
        {"dec_long", "", "s32", "40000 * 2", "80000"},
        {"hex_uint", "", "s32", "0x8000 + 0x8000", "0"},
        {"uint_mul", "", "s32", "300U * 300U", "0x5F90"},
        {"int_mul", "", "s32", "300 * 300", "0x5F90"},
        {"int_shl", "", "s32", "1 << 15", "-32768"},
        {"uint_shr", "", "s32", "-1U >> 4", "0x0FFF"},
        {"sizeof_sub", "u8 R(c);", "s32", "sizeof R(c) - 2", "0xFFFF"},
        {"char_const", "", "s16", "sizeof 'a'", "2"},
        // Found by the random checker: a hexadecimal unsigned int negated,
        // into a long and a short long; 0xDE6E is an unsigned int.
        {"neg_hex", "", "u32", "-0x1U", "0x0000FFFF"},
        {"neg_uint_u24", "", "u24", "-1U", "0xFFFF"},
        {"neg_hex_shr", "", "s24", "(-0xDE6E) >> 9", "0x10"},
        // ... and decimal constants beyond an int are longs, their sum too.
        {"dec_sum_mod", "s24 R(g) = 202;", "s32", "(2585820 + 6881916) % R(g)", "198"},
    }), kPromoted);
}

// Row 7: the negation of an unsigned short long is an unsigned short long,
// zero-extended where a long takes it.
TEST(DifferentialConstants, NegatedUnsignedShortLongSubtractedFromALong)
{
    expectAgreement({
        {"named", "s32 R(a);",
         "R(a) = 2; R(a) -= TARGET((-(7 & ((u24)6))), 0xFFFFFAL); R(r) = R(a);", {{"s32", "r"}}},
        {"pointer", "s32 R(a); s32 *R(p);",
         "R(a) = 2; R(p) = &R(a); *R(p) -= TARGET((-(7 & ((u24)6))), 0xFFFFFAL); R(r) = R(a);",
         {{"s32", "r"}}},
        {"value", "s32 R(a);", "R(a) = 2; R(r) = R(a) - TARGET((-(7 & ((u24)6))), 0xFFFFFAL);",
         {{"s32", "r"}}},
    }, kPromoted);
}

// Row 11: a negated long constant stays a long; nothing is narrowed to a
// 16- or 24-bit operation.
TEST(DifferentialConstants, NegatedLongConstantsStayLong)
{
    const char *u = "u16 R(u) = 11165;";
    const char *five = "u16 R(u) = 5;";
    const char *x = "u24 R(x) = 3;";
    expectAgreement(rowsOf({
        {"div", u, "s32", "(-59L) / R(u)", "0"},
        {"mod", u, "s32", "(-59L) % R(u)", "-59"},
        {"mul", u, "s32", "(-59L) * R(u)", "0xFFF5F2D1"},
        {"mul_int", "s16 R(m) = 28259;", "s32", "(-0x3L) * R(m)", "0xFFFEB4D7"},
        {"divby", u, "s32", "R(u) / (-59L)", "0xFFFFFF43"},
        {"add", five, "s32", "(-59L) + R(u)", "0xFFFFFFCA"},
        {"or", five, "s32", "(-59L) | R(u)", "0xFFFFFFC5"},
        {"and", five, "s32", "(-59L) & R(u)", "5"},
        {"less", five, "s32", "(-59L) < R(u)", "1"},
        {"shr", "", "s32", "(-59L) >> 1", "0x7FFFFFE2"},
        {"u24_le", x, "s32", "R(x) <= -11L", "0"},
        {"u24_gt", x, "s32", "R(x) > -11L", "1"},
        {"u24_div", x, "s32", "(-11L) / R(x)", "-3"},
    }), kPromoted);
}

// Row 12: a U-suffixed constant that fits in an int is still unsigned; an
// int compared with it is converted to unsigned int.
TEST(DifferentialConstants, UnsignedConstantsThatFitAnIntStayUnsigned)
{
    const char *m = "s16 R(m) = -195;";
    const char *c = "s8 R(c) = -5;";
    expectAgreement(rowsOf({
        {"lt", m, "s16", "R(m) < 255U", "0"},
        {"gt", m, "s16", "R(m) > 255U", "1"},
        {"hex_lt", m, "s16", "R(m) < 0x00FFU", "0"},
        {"char_lt", c, "s16", "R(c) < 255U", "0"},
        {"mod", "", "s16", "-1 % 128U", "127"},
        {"div", "", "s16", "-1 / 128U", "0x1FF"},
        {"sub_le", "s16 R(m) = 1; s16 R(one) = 1;", "s16", "(R(m) - 5U) <= R(one)", "0"},
        {"cond_gt", "s8 R(c) = -5; s16 R(i2) = 7;", "s16", "(R(c) ? 0U : R(i2)) > -29591", "0"},
        {"hex_int", m, "s16", "R(m) < 0x7FFF", "1"},
        {"dec_long", m, "s16", "R(m) < 40000", "1"},
    }), kPromoted);
}

// Without -Oi+ the dialect's typing holds: the same expressions by its rules.
TEST(DifferentialConstants, TheDialectsTypingWithoutPromotion)
{
    const char *u = "u16 R(u) = 11165;";
    const char *m = "s16 R(m) = -195;";
    expectAgreement(rowsOf({
        // A negated constant is the smallest signed type of its value.
        {"neg_uint", "", "s32", "-(65517U / 2)", "0xFFFF800A"},
        // 6U is an unsigned char, and nothing is promoted.
        {"com_uchar", "", "s32", "~6U", "0xF9"},
        {"sub_uchar", "", "s32", "0U - 6", "0xFA"},
        {"neg_u24", "", "s32", "-(u24)6", "-6"},
        // (-59L) is a char: an unsigned int operand makes the operation 16-bit unsigned.
        {"div", u, "s32", "(-59L) / R(u)", "5"},
        {"mod", u, "s32", "(-59L) % R(u)", "0x25B4"},
        {"shr", "", "s32", "(-59L) >> 1", "0x62"},
        // 255U is an unsigned char, which an int holds.
        {"lt", m, "s16", "R(m) < 255U", "1"},
        {"big_uint", m, "s16", "R(m) < 40000U", "0"},
        {"char_lt", "s8 R(c) = -5;", "s16", "R(c) < 255U", "1"},
        {"sizeof", "u8 R(c);", "s32", "sizeof R(c) - 2", "0xFF"},
    }));
}

// A fold that drops an operand (x * 0 and 0 * x give 0) keeps it when it
// does more than read a variable: an increment or decrement, an assignment,
// a call. Operators whose value a constant decides without a fold (x & 0,
// x | all ones, 0 / x, 0 % x, x % 1, shifts of 0, && and || with a constant
// side, the comma) evaluate the operand too; an operand that C does not
// evaluate (0 && x, the arm ?: does not choose) stays unevaluated. Each row's
// k starts at 1 and f adds 3 to it; r is the value.
TEST(DifferentialConstants, FoldsKeepTheSideEffectsOfTheOperandsTheyDrop)
{
    struct Drop {
        const char *name;
        const char *type;    // of k, f, r
        const char *expression;
    };
    const std::vector<Drop> drops = {
        {"mul_post_inc8", "u8", "(R(k)++) * 0"},
        {"mul_pre_dec16", "s16", "0 * --R(k)"},
        {"mul_post_inc24", "u24", "(R(k)++) * 0"},
        {"mul_post_dec32", "s32", "0 * R(k)--"},
        {"mul_long_zero", "s32", "0L * (R(k)--)"},
        {"mul_assign8", "s8", "(R(k) = 5) * 0"},
        {"mul_assign32", "u32", "0 * (R(k) = 5)"},
        {"mul_compound16", "u16", "(R(k) += 2) * 0"},
        {"mul_compound24", "s24", "0 * (R(k) <<= 2)"},
        {"mul_call8", "u8", "R(f)() * 0"},
        {"mul_call32", "u32", "0 * R(f)()"},
        {"mul_through_pointer16", "u16", "(*R(p))++ * 0"},
        {"and_zero", "u16", "(R(k)++) & 0"},
        {"or_ones8", "u8", "(R(k)++) | 0xFF"},
        {"or_ones32", "u32", "R(f)() | 0xFFFFFFFFUL"},
        {"zero_div", "s16", "0 / (R(k) += 3)"},
        {"zero_mod", "u24", "0 % R(f)()"},
        {"mod_one", "s32", "(R(k)--) % 1"},
        {"zero_shl", "u16", "0 << (R(k)++)"},
        {"zero_shr", "u8", "0 >> R(f)()"},
        {"shl_zero", "s8", "(R(k)++) << 0"},
        {"and_and_zero", "u8", "(R(k)++) && 0"},
        {"or_or_one", "u16", "(R(k)++) || 1"},
        {"comma", "u24", "(R(k)++, 0)"},
        {"zero_and_and_skips", "u8", "0 && R(k)++"},
        {"one_or_or_skips", "u8", "1 || R(k)++"},
        {"conditional_skips", "u8", "0 ? R(k)++ : 5"},
    };
    std::vector<CCase> rows;
    for (const Drop &d : drops) {
        const std::string type = d.type;
        rows.push_back({d.name,
                        "static " + type + " R(f)(void) { R(k) += 3; return 7; }\n" + type + " *R(p) = &R(k);\n",
                        "R(k) = 1; R(r) = " + std::string(d.expression) + ";",
                        {{type, "k"}, {type, "r"}}});
    }
    // Found by the random checker: a decremented local times 0 stored into
    // program memory.
    rows.push_back({"post_dec_local_into_rom", "",
                    "u32 k8 = 0; R(g2) = (k8--) * 0; R(csum) = k8;", {{"rom u32", "g2"}, {"u32", "csum"}}});
    expectAgreement(rows, {{}, {"-O-"}, {"-Oi+"}, {"-Oi+", "-O-"}});
}

} // namespace
