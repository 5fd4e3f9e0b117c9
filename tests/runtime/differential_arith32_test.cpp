// Differential rows of 32-bit arithmetic over 32-bit edge values (the carry
// and borrow through every byte, the sign boundary, all ones): addition,
// subtraction and the bitwise operations of two values and their compound
// assignments, in a bank and in the access bank; products, quotients and
// remainders of variables and by constants, named, in the frame and through
// pointers; += and -= through pointers, in the frame and in program memory;
// increments and decrements in every place; shifts by constants and by a
// byte.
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

using runtime::hex32;

using runtime::CCase;
using runtime::replaced;
using runtime::expectAgreement;

const uint32_t kEdges32[] = {0, 1, 0xFFFFFFFF, 0x7FFFFFFF, 0x80000000, 0x00FFFFFF, 0x01000000, 0xFF00FF01};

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


// Rows over (x, y) pairs: each pair sets R(x) and R(y) (X and Y are the
// pair's values as constants), runs the statement and keeps $r.
using Pair = std::pair<uint32_t, uint32_t>;

// Each edge value with itself, its neighbour and the value four on; as
// divisors (division) a zero y becomes 3, and for signed division the
// one overflowing quotient, 0x80000000 / -1, divides by 7 instead.
enum class Pairs { All, Divisors, SignedDivisors };

std::vector<Pair> edgePairs32(Pairs kind)
{
    const int n = sizeof kEdges32 / sizeof kEdges32[0];
    std::vector<Pair> pairs;
    for (int i = 0; i < n; ++i) {
        for (int step : {0, 1, 4}) {
            uint32_t x = kEdges32[i], y = kEdges32[(i + step) % n];
            if (kind != Pairs::All && y == 0)
                y = 3;
            if (kind == Pairs::SignedDivisors && x == 0x80000000u && y == 0xFFFFFFFFu)
                y = 7;
            pairs.emplace_back(x, y);
        }
    }
    return pairs;
}

// Each edge value with each shift count.
std::vector<Pair> shiftPairs32(const std::vector<uint32_t> &counts)
{
    std::vector<Pair> pairs;
    for (uint32_t x : kEdges32)
        for (uint32_t k : counts)
            pairs.emplace_back(x, k);
    return pairs;
}

CCase row32(const std::string &name, const std::string &decls, const std::string &resultType,
            const std::string &statement, const std::vector<Pair> &pairs)
{
    // A statement "{ T l; ... }" keeps its locals in the frame: they are
    // declared once, at the top of the row's function.
    std::string text = statement, locals;
    if (!text.empty() && text[0] == '{') {
        const std::size_t semi = text.find(';');
        locals = text.substr(2, semi - 1) + "\n";
        text = text.substr(semi + 2, text.size() - semi - 4);
    }
    CCase row{name, replaced(decls, "@", name), locals, {}};
    int r = 0;
    for (const Pair &pair : pairs) {
        const std::string x = hex32(pair.first);
        const std::string y = hex32(pair.second);
        const std::string result = "r" + std::to_string(r++);
        const std::string line = replaced(replaced(replaced(text, "X", x), "Y", y), "K", std::to_string(pair.second));
        row.body += "R(x) = " + x + "; R(y) = " + y + "; " + replaced(line, "$r", "R(" + result + ")") + "\n";
        row.results.emplace_back(resultType, result);
    }
    return row;
}

struct Form32 {
    const char *name;
    const char *decls;
    const char *resultType;
    const char *statement;
    Pairs pairs;
};

std::vector<CCase> rows32(const std::vector<Form32> &forms)
{
    std::vector<CCase> table;
    for (const Form32 &form : forms)
        table.push_back(row32(form.name, form.decls, form.resultType, form.statement, edgePairs32(form.pairs)));
    return table;
}

// A pointer to a long in a bank, locals, a long in program memory.
const char kPointer32[] = "u32 R(x), R(y), R(o); u32 *R(p) = &R(o);";
const char kSignedPointer32[] = "s32 R(x), R(y), R(o); s32 *R(p) = &R(o);";
const char kPointerAccessY32[] =
    "#pragma udata access acc_@\nnear u32 R(y);\n#pragma udata udata_@\nu32 R(x), R(o); u32 *R(p) = &R(o);";
const char kRom32[] = "u32 R(x), R(y);\nrom u32 R(o);\nfar rom u32 R(f);\nrom u32 *R(p) = &R(o);";

// Products, quotients and remainders: of two variables (the library),
// by constants (shifts, byte moves, negation, or the library), with a
// constant left operand, a quotient as an operand, compound assignments
// named, in the access bank and through a pointer.
const std::vector<Form32> kMulDivForms1 = {
    {"mul", kBanked32, "u32", "$r = R(x) * R(y);", Pairs::All},
    {"mul_signed", kSigned32, "s32", "$r = R(x) * R(y);", Pairs::All},
    {"div", kBanked32, "u32", "$r = R(x) / R(y);", Pairs::Divisors},
    {"div_signed", kSigned32, "s32", "$r = R(x) / R(y);", Pairs::SignedDivisors},
    {"mod", kBanked32, "u32", "$r = R(x) % R(y);", Pairs::Divisors},
    {"mod_signed", kSigned32, "s32", "$r = R(x) % R(y);", Pairs::SignedDivisors},
};
const std::vector<Form32> kMulDivForms2 = {
    {"mul_k", kBanked32, "u32", "$r = R(x) * 4; $r += R(x) * 256; $r ^= R(x) * 10;", Pairs::All},
    {"mul_kneg", kSigned32, "s32", "$r = R(x) * -1; $r += R(x) * -8; $r ^= R(x) * 3;", Pairs::All},
    {"div_k", kBanked32, "u32", "$r = R(x) / 4; $r += R(x) / 256; $r ^= R(x) / 0xFFFFFFFF;", Pairs::All},
    {"div_k2", kBanked32, "u32", "$r = R(x) / 8; $r += R(x) / 10; $r ^= R(x) / 0x80000000;", Pairs::All},
    {"div_ksigned", kSigned32, "s32", "$r = R(x) / 4; $r ^= R(x) / -1; $r += R(x) / 1000;", Pairs::All},
    {"const_left", kBanked32, "u32", "$r = 0x0012FF00 / R(y); $r += 0x0012FF00 % R(y); $r ^= 7 * R(y);",
     Pairs::Divisors},
};
const std::vector<Form32> kMulDivForms3 = {
    {"mul_quotient", kBanked32, "u32", "$r = R(x) * (R(x) / R(y));", Pairs::Divisors},
    {"quotient_k", kBanked32, "u32", "$r = (R(x) / R(y)) * 6;", Pairs::Divisors},
    {"muleq", kBanked32, "u32", "R(x) *= R(y); $r = R(x);", Pairs::All},
    {"diveq_access", kAccessX32, "u32", "R(x) /= R(y); $r = R(x);", Pairs::Divisors},
    {"modeq_signed", kSigned32, "s32", "R(x) %= R(y); $r = R(x);", Pairs::SignedDivisors},
    {"diveq_k", kAccessX32, "u32", "R(x) /= 5; $r = R(x);", Pairs::All},
    {"muleq_k", kBanked32, "u32", "R(x) *= 0x10001; $r = R(x);", Pairs::All},
};
const std::vector<Form32> kMulDivForms4 = {
    {"ptr_muleq", kPointer32, "u32", "R(o) = X; *R(p) *= R(y); $r = R(o);", Pairs::All},
    {"ptr_diveq", kSignedPointer32, "s32", "R(o) = X; *R(p) /= R(y); $r = R(o);", Pairs::SignedDivisors},
    {"ptr_modeq", kPointer32, "u32", "R(o) = X; *R(p) %= R(y); $r = R(o);", Pairs::Divisors},
    {"frame_mul", kSigned32, "s32", "{ s32 l; l = R(x); $r = l * R(y); $r += l * 3; }", Pairs::All},
    {"diveq_ksigned", kSigned32, "s32", "R(x) /= -3; $r = R(x);", Pairs::All},
};

// += and -= through pointers, on frame locals and in program memory.
const std::vector<Form32> kAddSubPlaces = {
    {"ptr_addeq", kPointer32, "u32", "R(o) = X; *R(p) += R(y); $r = R(o);", Pairs::All},
    {"ptr_subeq_access", kPointerAccessY32, "u32", "R(o) = X; *R(p) -= R(y); $r = R(o);", Pairs::All},
    {"ptr_addeq_k", kPointer32, "u32", "R(o) = X; *R(p) += Y; $r = R(o);", Pairs::All},
    {"ptr_subeq_value", kPointer32, "u32", "R(o) = X; $r = (*R(p) -= R(y)); $r ^= R(o);", Pairs::All},
    {"ptr_addeq_kvalue", kPointer32, "u32", "R(o) = X; $r = (*R(p) += 0x01010101); $r ^= R(o);", Pairs::All},
    {"frame_addeq", kBanked32, "u32", "{ u32 l; l = R(x); l += Y; $r = l; }", Pairs::All},
    {"frame_subeq_value", kBanked32, "u32", "{ u32 l0, l; l0 = R(y); l = R(x); $r = (l -= Y); $r += l0; }",
     Pairs::All},
};
const std::vector<Form32> kRomAddSub = {
    {"rom_addeq", kRom32, "u32", "R(o) = X; R(o) += R(y); $r = R(o);", Pairs::All},
    {"rom_subeq", kRom32, "u32", "R(f) = X; R(f) -= R(y); $r = R(f);", Pairs::All},
};

// ++ and -- as statements and values, before and after, on a banked, an
// access-bank, a frame and a pointed-to long and one in program memory
// (near, far, and through a far pointer).
const char kPlaces32[] = "#pragma udata access acc_@\nnear u32 R(a);\n#pragma udata udata_@\n"
                         "u32 R(x), R(y), R(o); u32 *R(p) = &R(o);\nrom u32 R(m);\nrom u32 *R(q) = &R(m);\n"
                         "far rom u32 R(fm);\nfar rom u32 *R(fq) = &R(fm);";
const char *const kIncDecForms32[] = {
    "$r = 0; P++;", "$r = 0; --P;", "$r = P++;", "$r = ++P;", "$r = P--;", "$r = --P;",
};

std::vector<CCase> incDecRows32(const std::vector<std::string> &names)
{
    struct Place {
        const char *name;
        const char *locals;
        const char *place;
        const char *direct;
    };
    const Place places[] = {
        {"banked", "", "R(x)", "R(x)"},  {"access", "", "R(a)", "R(a)"},
        {"frame", "u32 l;", "l", "l"},   {"pointer", "", "(*R(p))", "R(o)"},
        {"rom", "", "(*R(q))", "R(m)"},  {"farrom", "", "R(fm)", "R(fm)"},
        {"farptr", "", "(*R(fq))", "R(fm)"},
    };
    std::vector<CCase> table;
    for (const Place &place : places) {
        if (std::find(names.begin(), names.end(), place.name) == names.end())
            continue;
        std::vector<std::string> statements;
        for (const char *form : kIncDecForms32)
            statements.push_back(replaced(form, "P", place.place));
        // Each edge value through each form: the value ($r) and the place
        // afterwards (s); half the values per row (a row's data fits a bank).
        for (int half = 0; half < 2; ++half) {
            const std::string name = std::string("incdec32_") + place.name + std::to_string(half);
            CCase row{name, replaced(kPlaces32, "@", name), std::string(place.locals) + "\n", {}};
            int r = 0;
            for (int i = half * 4; i < half * 4 + 4; ++i) {
                for (const std::string &statement : statements) {
                    const std::string id = std::to_string(r++);
                    row.body += std::string(place.direct) + " = " + hex32(kEdges32[i]) + "; " +
                                replaced(statement, "$r", "R(r" + id + ")") + " R(s" + id + ") = " + place.direct +
                                ";\n";
                    row.results.emplace_back("u32", "r" + id);
                    row.results.emplace_back("u32", "s" + id);
                }
            }
            table.push_back(row);
        }
    }
    return table;
}

// Shifts by constants and by a byte, logical to the right for signed
// values too (SHR), into another long, in place, in the frame and through
// a pointer.
const char kShift32[] = "u32 R(x), R(y), R(o); u32 *R(p) = &R(o); u8 R(n);";
const char kShiftAccess32[] = "#pragma udata access acc_@\nnear u32 R(a);\n#pragma udata udata_@\n"
                              "u32 R(x), R(y); u8 R(n);";

std::vector<CCase> shiftRows32(int part)
{
    const std::vector<uint32_t> counts = {0, 1, 8, 16, 24, 31};
    const std::vector<uint32_t> some = {1, 2, 5, 8, 17};
    struct Form {
        int part;
        const char *name;
        const char *decls;
        const char *statement;
        const std::vector<uint32_t> *counts;
    };
    const Form forms[] = {
        {1, "shl_var", kShift32, "R(n) = K; $r = R(x) << R(n);", &counts},
        {1, "shr_var", kShift32, "R(n) = K; $r = R(x) >> R(n);", &counts},
        {1, "shr_k", kShift32, "$r = R(x) >> K;", &counts},
        {1, "shr_signed_k", kShift32, "$r = (u32)SHR((s32)R(x), K);", &counts},
        {2, "shl_in", kShift32, "R(n) = K; R(x) <<= R(n); $r = R(x);", &counts},
        {2, "shr_in_access", kShiftAccess32, "R(a) = X; R(n) = K; R(a) >>= R(n); $r = R(a);", &counts},
        {2, "shl_k_in", kShift32, "R(x) <<= K; $r = R(x);", &some},
        {2, "shr_k_in_access", kShiftAccess32, "R(a) = X; R(a) >>= K; $r = R(a);", &some},
        {3, "ptr_shl", kShift32, "R(o) = X; R(n) = K; *R(p) <<= R(n); $r = R(o);", &counts},
        {3, "ptr_shr_value", kShift32, "R(o) = X; R(n) = K; $r = (*R(p) >>= R(n)); $r ^= R(o);", &counts},
        {4, "frame_shl", kShift32, "{ u32 l; l = X; R(n) = K; l <<= R(n); $r = l; }", &counts},
        {4, "frame_shl_k", kShift32, "{ u32 l; l = X; l <<= K; $r = l; }", &some},
        {4, "frame_shr", kShift32, "{ u32 l; l = X; R(n) = K; l >>= R(n); $r = l; }", &counts},
    };
    std::vector<CCase> table;
    for (const Form &form : forms)
        if (form.part == part)
            table.push_back(row32(form.name, form.decls, "u32", form.statement, shiftPairs32(*form.counts)));
    return table;
}

// Whole-byte idioms: one byte of a long, a byte placed into a long, a long
// read through a pointer shifted by 8 and 16; a byte shifted by 16 combined
// with a 16-bit value or a byte product (each byte of the result comes from
// one side).
const char kBytes32[] = "#pragma udata access acc_@\nnear u32 R(a);\n#pragma udata udata_@\n"
                        "u32 R(x), R(y), R(o); u32 *R(p) = &R(o); u8 R(c), R(e); s8 R(sc); u16 R(w);";
const std::vector<Form32> kByteForms = {
    {"byte_of", kBytes32, "u32", "R(c) = (u8)(R(x) >> 8); R(e) = (u8)(R(x) >> 16); R(a) = X; R(sc) = (s8)(R(a) >> 24);\n"
     "    $r = (u32)R(e) << 8; R(y) = R(c); $r = $r + R(y); R(y) = (u32)R(sc) << 24; $r = $r + R(y);",
     Pairs::All},
    {"byte_into", kBytes32, "u32", "R(c) = (u8)X; $r = (u32)R(c) << 8; $r ^= (u32)R(c) << 16; $r += (u32)R(c) << 24;",
     Pairs::All},
    {"sbyte_into", kBytes32, "u32", "R(sc) = (s8)X; R(a) = (u32)(s32)R(sc) << 24; $r = R(a);", Pairs::All},
    {"ptr_shr_bytes", kBytes32, "u32", "R(o) = X; $r = *R(p) >> 8; $r ^= *R(p) >> 16;", Pairs::All},
    {"combine", kBytes32, "u32",
     "R(c) = (u8)X; R(w) = (u16)Y; $r = ((u32)R(c) << 16) + (u32)(u16)(R(w) + 1); $r ^= ((u32)R(c) << 16) | (u32)(u16)(R(w) ^ 3);",
     Pairs::All},
    {"combine_product", kBytes32, "u32",
     "R(c) = (u8)X; R(e) = (u8)Y; $r = ((u32)R(c) << 16) + (u32)(u16)(u8)(R(c) * R(e));", Pairs::All},
};

// The complement and the bitwise operations with constants whose bytes are
// 0xFF, 0 or other (in place on a computed value, and from a variable into
// a destination in a bank or in the access bank).
const char kMasks32[] = "#pragma udata access acc_@\nnear u32 R(a);\n#pragma udata udata_@\nu32 R(x), R(y);";
const std::vector<Form32> kMaskForms = {
    {"com", kMasks32, "u32", "$r = ~R(x); R(a) = ~R(y); $r ^= R(a);", Pairs::All},
    {"com_computed", kMasks32, "u32", "$r = ~(R(x) + R(y));", Pairs::All},
    {"and_k", kMasks32, "u32", "$r = R(x) & 0xFF00FF00; R(a) = R(y) & 0x000000FF; $r += R(a);", Pairs::All},
    {"and_k_computed", kMasks32, "u32", "$r = (R(x) + R(y)) & 0x12FF0034; R(a) = (R(x) ^ R(y)) & 0xFFFFFFFF; $r ^= R(a);",
     Pairs::All},
    {"or_k", kMasks32, "u32", "$r = R(x) | 0xFF000000; R(a) = R(y) | 0x00FF5A00; $r ^= R(a);", Pairs::All},
    {"or_k_computed", kMasks32, "u32", "R(a) = (R(x) - R(y)) | 0x80FF0001; $r = (R(x) + R(y)) | 0; $r ^= R(a);",
     Pairs::All},
    {"xor_k", kMasks32, "u32", "$r = R(x) ^ 0xFFFFFFFF; R(a) = R(y) ^ 0x00FF0080; $r += R(a);", Pairs::All},
    {"xor_k_computed", kMasks32, "u32", "R(a) = (R(x) & R(y)) ^ 0xFF0000FF; $r = (R(x) | R(y)) ^ 0x01020304; $r += R(a);",
     Pairs::All},
};

// An unsigned byte or word widened into += -= &= |= ^= on a long: named in
// a bank and in the access bank, the operand in a bank and in the access
// bank, and through a pointer.
const char kWidened32[] = "#pragma udata access acc_@\nnear u32 R(a); near u8 R(nc); near u16 R(nw);\n"
                          "#pragma udata udata_@\nu32 R(x), R(y), R(o); u32 *R(p) = &R(o); u8 R(c); u16 R(w);";
const std::vector<Form32> kWidenedForms1 = {
    {"w_add", kWidened32, "u32", "R(c) = (u8)Y; R(nw) = (u16)Y; R(x) += R(c); R(x) += R(nw); $r = R(x);", Pairs::All},
    {"w_add_access", kWidened32, "u32", "R(a) = X; R(nc) = (u8)Y; R(w) = (u16)Y; R(a) += R(nc); R(a) += R(w); $r = R(a);",
     Pairs::All},
    {"w_sub", kWidened32, "u32", "R(nc) = (u8)Y; R(w) = (u16)Y; R(x) -= R(nc); R(x) -= R(w); $r = R(x);", Pairs::All},
    {"w_sub_access", kWidened32, "u32", "R(a) = X; R(c) = (u8)Y; R(nw) = (u16)Y; R(a) -= R(c); R(a) -= R(nw); $r = R(a);",
     Pairs::All},
    {"w_and", kWidened32, "u32", "R(c) = (u8)Y; R(a) = X; R(a) &= R(c); R(w) = (u16)Y; R(x) &= R(w); $r = R(x) ^ R(a);",
     Pairs::All},
};
const std::vector<Form32> kWidenedForms2 = {
    {"w_or", kWidened32, "u32", "R(nc) = (u8)Y; R(a) = X; R(a) |= R(nc); R(w) = (u16)Y; R(x) |= R(w); $r = R(x) + R(a);",
     Pairs::All},
    {"w_xor", kWidened32, "u32", "R(c) = (u8)Y; R(a) = X; R(a) ^= R(c); R(nw) = (u16)Y; R(x) ^= R(nw); $r = R(x) + R(a);",
     Pairs::All},
    {"w_ptr_add", kWidened32, "u32", "R(o) = X; R(c) = (u8)Y; *R(p) += R(c); R(nw) = (u16)Y; *R(p) += R(nw); $r = R(o);",
     Pairs::All},
    {"w_ptr_sub", kWidened32, "u32", "R(o) = X; R(nc) = (u8)Y; *R(p) -= R(nc); R(w) = (u16)Y; *R(p) -= R(w); $r = R(o);",
     Pairs::All},
    {"w_ptr_sub_computed", kWidened32, "u32", "R(o) = X; R(c) = (u8)Y; *R(p) -= (u8)(R(c) + 1); $r = R(o);",
     Pairs::All},
};

// &= |= ^= through a pointer, with variables in a bank and in the access
// bank and with constants, as statements and values.
const char kPointerBits32[] = "#pragma udata access acc_@\nnear u32 R(a);\n#pragma udata udata_@\n"
                              "u32 R(x), R(y), R(o); u32 *R(p) = &R(o);";
const std::vector<Form32> kPointerBitForms = {
    {"p_and", kPointerBits32, "u32", "R(o) = X; *R(p) &= R(y); R(a) = Y; *R(p) &= R(a) | 0x10000; $r = R(o);", Pairs::All},
    {"p_or_value", kPointerBits32, "u32", "R(o) = X; R(a) = Y; $r = (*R(p) |= R(a)); $r ^= (*R(p) |= R(x));", Pairs::All},
    {"p_xor", kPointerBits32, "u32", "R(o) = X; *R(p) ^= R(y); $r = (*R(p) ^= R(x) ^ 5); $r += R(o);", Pairs::All},
    {"p_k", kPointerBits32, "u32", "R(o) = X; *R(p) |= 0x1111; *R(p) &= 0xFFFF00FF; *R(p) ^= 0x80000001; $r = R(o);",
     Pairs::All},
    {"p_k_value", kPointerBits32, "u32", "R(o) = X; $r = (*R(p) &= 0x00FFFF00); $r += (*R(p) |= 0x01000000);",
     Pairs::All},
};

// Compound assignments on longs in program memory, at a near and a far
// address (the result lies in program memory itself: $r).
const char kRomOps32[] = "#pragma udata access acc_@\nnear u32 R(a);\n#pragma udata udata_@\nu32 R(x), R(y); u8 R(n);";
const std::vector<Form32> kRomOpForms = {
    {"rom_and", kRomOps32, "rom u32", "$r = X; $r &= R(y); R(a) = Y; $r |= R(a) & 0xF0F0F0F0;", Pairs::All},
    {"rom_xor_access", kRomOps32, "far rom u32", "$r = X; R(a) = Y; $r ^= R(a); $r |= R(y) & 0x0F;", Pairs::All},
    {"rom_mul", kRomOps32, "rom u32", "$r = X; $r *= R(y);", Pairs::All},
    {"rom_div", kRomOps32, "far rom u32", "$r = X; $r /= R(y);", Pairs::Divisors},
    {"rom_mod", kRomOps32, "rom u32", "$r = X; $r %= R(y);", Pairs::Divisors},
};
const std::vector<Form32> kRomSignedForms = {
    {"rom_sdiv", "s32 R(x), R(y);", "rom s32", "$r = (s32)X; $r /= R(y);", Pairs::SignedDivisors},
    {"rom_smod", "s32 R(x), R(y);", "far rom s32", "$r = (s32)X; $r %= R(y);", Pairs::SignedDivisors},
    {"rom_shl", kRomOps32, "rom u32", "$r = X; R(n) = (u8)(Y & 31); $r <<= R(n);", Pairs::All},
    {"rom_shr", kRomOps32, "far rom u32", "$r = X; R(n) = (u8)(Y & 31); $r >>= R(n);", Pairs::All},
};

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

TEST(Differential, Arithmetic32Products)
{
    expectAgreement(rows32(kMulDivForms1));
}

TEST(Differential, Arithmetic32ByConstants)
{
    expectAgreement(rows32(kMulDivForms2));
}

TEST(Differential, Arithmetic32MulDivAssignments)
{
    expectAgreement(rows32(kMulDivForms3));
}

TEST(Differential, Arithmetic32MulDivThroughPointers)
{
    expectAgreement(rows32(kMulDivForms4));
}

TEST(Differential, Arithmetic32AddSubPlaces)
{
    expectAgreement(rows32(kAddSubPlaces));
}

TEST(Differential, Arithmetic32ProgramMemoryAddSub)
{
    expectAgreement(rows32(kRomAddSub));
}

// (A table's data must fit the test device's banks.)
TEST(Differential, Arithmetic32IncrementsAndDecrementsNamed)
{
    expectAgreement(incDecRows32({"banked", "access"}));
}

TEST(Differential, Arithmetic32IncrementsAndDecrementsInFramesAndThroughPointers)
{
    expectAgreement(incDecRows32({"frame", "pointer"}));
}

TEST(Differential, Arithmetic32ProgramMemoryIncrements)
{
    expectAgreement(incDecRows32({"rom"}));
}

TEST(Differential, Arithmetic32FarProgramMemoryIncrements)
{
    expectAgreement(incDecRows32({"farrom"}));
    expectAgreement(incDecRows32({"farptr"}));
}

TEST(Differential, Arithmetic32Shifts)
{
    expectAgreement(shiftRows32(1));
}

TEST(Differential, Arithmetic32ShiftsInPlace)
{
    expectAgreement(shiftRows32(2));
}

TEST(Differential, Arithmetic32ShiftsThroughPointers)
{
    expectAgreement(shiftRows32(3));
}

TEST(Differential, Arithmetic32ShiftsInFrames)
{
    expectAgreement(shiftRows32(4));
}

TEST(Differential, Arithmetic32ByteIdioms)
{
    expectAgreement(rows32(kByteForms));
}

TEST(Differential, Arithmetic32Masks)
{
    expectAgreement(rows32(kMaskForms));
}

TEST(Differential, Arithmetic32WidenedOperands)
{
    expectAgreement(rows32(kWidenedForms1));
}

TEST(Differential, Arithmetic32MoreWidenedOperands)
{
    expectAgreement(rows32(kWidenedForms2));
}

TEST(Differential, Arithmetic32BitwiseThroughPointers)
{
    expectAgreement(rows32(kPointerBitForms));
}

TEST(Differential, Arithmetic32ProgramMemoryAssignments)
{
    expectAgreement(rows32(kRomOpForms));
}

TEST(Differential, Arithmetic32ProgramMemorySignedAndShifts)
{
    expectAgreement(rows32(kRomSignedForms));
}
