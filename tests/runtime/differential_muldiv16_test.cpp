// Differential rows of 16-bit multiplication, division and modulo, signed
// and unsigned: two values, a value and a constant (powers of two of both
// signs, other constants, division by 1 and -1), zero-extended bytes,
// products and quotients into another word and in place, compound
// assignments with their values, mulDivOperands in a bank, in the access bank, in
// the frame and behind a pointer, computed mulDivOperands and library calls
// inside an operand.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "agreement.h"
#include "differential.h"
#include "steprows.h"

namespace {

using runtime::CCase;
using runtime::replaced;
using runtime::expectAgreement;

struct MulDivWord {
    std::string type;
    std::vector<std::string> values;
    std::vector<std::string> divisors;    // constants a division takes (never 0)
};

// The same type with fewer values, for the rows whose code is long.
MulDivWord fewer(const MulDivWord &t)
{
    return {t.type, {t.values[0], t.values[1], t.values[2], t.values[4], t.values[7]}, t.divisors};
}

const MulDivWord kMulDivU16 = {"u16",
                   {"0", "1", "0xFFFF", "0x7FFF", "0x8000", "0x00FF", "0x0100", "0x1234"},
                   {"1", "2", "4", "8", "16", "32", "256", "512", "0x8000", "0xFFFF", "3", "10", "255", "0x7FFF"}};
const MulDivWord kMulDivS16 = {"s16",
                   {"0", "1", "-1", "0x7FFF", "(s16)0x8000", "0x00FF", "0x0100", "-1234"},
                   {"1", "-1", "2", "4", "16", "256", "-2", "-256", "3", "-3", "10", "0x7FFF", "(s16)0x8000", "255"}};

// Factors: powers of two (negated too), and constants that take partial
// products, the high byte's among them.
const std::vector<std::string> kPowerFactors = {"0",  "1",  "2",  "4",   "8",     "16",  "32",
                                                "-1", "-2", "-8", "-16", "-256", "256", "0x4000"};
const std::vector<std::string> kOtherFactors = {"3", "10", "-3", "255", "0x1234", "-1000", "0x7FFF", "0x0101"};

// The row's mulDivOperands v0.. (initialised globals in a bank, so nothing folds).
std::string mulDivOperands(const std::string &type, const std::vector<std::string> &values)
{
    std::string text = type;
    for (std::size_t i = 0; i < values.size(); ++i)
        text += (i == 0 ? " R(v" : ", R(v") + std::to_string(i) + ") = " + values[i];
    return text + ";\n";
}

// A word of the row in the access bank, in a section of its own.
std::string nearWords(const std::string &row, const std::string &type, const std::string &names)
{
    return "#pragma udata access acc_" + row + "\nnear " + type + " " + names + ";\n#pragma udata udata_" + row + "\n";
}

// form(x, y, r): the statements for operand x (a value of the row) and y,
// which store the result into r.
using MulDivForm = std::function<std::string(const std::string &x, const std::string &y, const std::string &r)>;

// Every value x with every y of `with` (constants, or other values when
// `with` is empty: then every pair, a zero divisor left out when
// `divides`). The results have the type `resultType` (the row's by default).
CCase gridRow(const std::string &name, const MulDivWord &t, const std::vector<std::string> &with, bool divides,
              const std::string &decls, const std::string &locals, const MulDivForm &form, std::string resultType = "")
{
    if (resultType.empty())
        resultType = t.type;
    CCase row{name, mulDivOperands(t.type, t.values) + replaced(decls, "ROW", name), locals, {}};
    const bool pairs = with.empty();
    const std::size_t count = pairs ? t.values.size() : with.size();
    for (std::size_t i = 0; i < t.values.size(); ++i) {
        for (std::size_t j = 0; j < count; ++j) {
            if (pairs && divides && t.values[j] == "0")
                continue;
            const std::string r = "r" + std::to_string(i) + "_" + std::to_string(j);
            const std::string y = pairs ? "R(v" + std::to_string(j) + ")" : "(" + with[j] + ")";
            row.body += form("R(v" + std::to_string(i) + ")", y, "R(" + r + ")") + "\n";
            row.results.push_back({resultType, r});
        }
    }
    return row;
}

std::string stem(const MulDivWord &t, const std::string &what)
{
    return what + "_" + t.type;
}

// x * y and x * k into another word in a bank and in the access bank.
std::vector<CCase> productRows(const MulDivWord &t)
{
    const std::string ty = t.type;
    return {
        gridRow(stem(t, "mul"), t, {}, false, "", "", [](auto x, auto y, auto r) { return r + " = " + x + " * " + y + ";"; }),
        gridRow(stem(t, "mulacc"), t, {}, false, nearWords(stem(t, "mulacc"), ty, "R(a)"), "",
                [](auto x, auto y, auto r) { return "R(a) = " + x + " * " + y + "; " + r + " = R(a);"; }),
        gridRow(stem(t, "mulpow"), t, kPowerFactors, false, "", "",
                [ty](auto x, auto k, auto r) { return r + " = " + x + " * (" + ty + ")" + k + ";"; }),
        gridRow(stem(t, "mulother"), t, kOtherFactors, false, nearWords(stem(t, "mulother"), ty, "R(a)"), "",
                [ty](auto x, auto k, auto r) {
                    return r + " = (" + ty + ")" + k + " * " + x + "; R(a) = " + x + " * (" + ty + ")" + k + "; " + r +
                           " -= R(a);";
                }),
    };
}

// Products with zero-extended bytes: a word times a byte in W, a byte in W
// times constants, two bytes (the hardware multiplier's one product).
std::vector<CCase> byteProductRows()
{
    const MulDivWord bytes = {"u8", {"0", "1", "0x80", "0xFF"}, {}};
    const MulDivWord words = {"u16", {"0", "1", "0xFFFF", "0x8000", "0x00FF", "0x1234"}, {}};
    const std::string wordDecls = "u16 R(w0) = 0, R(w1) = 1, R(w2) = 0xFFFF, R(w3) = 0x8000, R(w4) = 0x00FF, "
                                  "R(w5) = 0x1234;\nu8 R(b);\n";
    const std::vector<std::string> wordNames = {"R(w0)", "R(w1)", "R(w2)", "R(w3)", "R(w4)", "R(w5)"};
    std::vector<CCase> rows;
    rows.push_back(gridRow("mulw", bytes, wordNames, false, wordDecls + nearWords("mulw", "u16", "R(a)"), "",
                           [](auto c, auto w, auto r) {
                               return r + " = " + w + " * (u16)" + c + "; R(a) = " + w + "; R(a) = R(a) * (u16)" + c +
                                      "; " + r + " -= R(a);";
                           },
                           "u16"));
    rows.push_back(gridRow("mulwk", bytes, {"0", "1", "3", "0x100", "0x0101", "0x1234", "-3", "0xFF00"}, false,
                           nearWords("mulwk", "u16", "R(a)"), "",
                           [](auto c, auto k, auto r) {
                               return r + " = (u16)" + c + " * (u16)" + k + "; R(a) = (u16)" + c + " * (u16)" + k +
                                      "; " + r + " -= R(a);";
                           },
                           "u16"));
    rows.push_back(gridRow("mulbytes", bytes, {"R(v0)", "R(v1)", "R(v2)", "R(v3)", "R(n)"}, false,
                           nearWords("mulbytes", "u8", "R(n)"), "",
                           [](auto c, auto d, auto r) { return "R(n) = 0xFE; " + r + " = (u16)" + c + " * (u16)" + d + ";"; },
                           "u16"));
    return rows;
}

// Products in place: x = x * x, x = x * y, y = x * y, x = x * c (c a
// byte), x *= y and x *= k with their values, in a bank and in the access
// bank; a computed left operand (x + 1) * k.
std::vector<CCase> productInPlaceRows(const MulDivWord &all)
{
    const MulDivWord t = fewer(all);
    const std::string ty = t.type;
    const std::string acc = stem(t, "mulin") + "acc";
    return {
        gridRow(stem(t, "mulin"), t, {}, false, ty + " R(x), R(y);\nu8 R(c);\n", "",
                [ty](auto x, auto y, auto r) {
                    return "R(x) = " + x + "; R(x) = R(x) * R(x); " + r + " = R(x);\n"
                           "R(x) = " + x + "; R(y) = " + y + "; R(x) = R(x) * R(y); " + r + " -= R(x);\n"
                           "R(x) = " + x + "; R(y) = " + y + "; R(y) = R(x) * R(y); " + r + " += R(y);\n"
                           "R(x) = " + x + "; R(c) = (u8)" + y + "; R(x) = R(x) * (" + ty + ")R(c); " + r + " -= R(x);";
                }),
        gridRow(acc, t, {}, false, nearWords(acc, ty, "R(x), R(y)") + "u8 R(c);\n", "",
                [ty](auto x, auto y, auto r) {
                    return "R(x) = " + x + "; R(x) = R(x) * R(x); " + r + " = R(x);\n"
                           "R(x) = " + x + "; R(y) = " + y + "; R(y) = R(x) * R(y); " + r + " -= R(y);\n"
                           "R(x) = " + x + "; R(c) = (u8)" + y + "; R(x) = R(x) * (" + ty + ")R(c); " + r + " += R(x);";
                }),
        gridRow(stem(t, "muleq"), t, {}, false, ty + " R(x);\n" + nearWords(stem(t, "muleq"), ty, "R(a)"), "",
                [](auto x, auto y, auto r) {
                    return "R(x) = " + x + "; R(x) *= " + y + "; " + r + " = R(x);\n"
                           "R(a) = " + x + "; " + r + " -= (R(a) *= " + y + ");";
                }),
        gridRow(stem(t, "muleqk"), t, {"0", "1", "-1", "8", "256", "-16", "3", "-3", "0x1234"}, false,
                ty + " R(x);\n" + nearWords(stem(t, "muleqk"), ty, "R(a)"), "",
                [ty](auto x, auto k, auto r) {
                    return "R(x) = " + x + "; R(x) *= (" + ty + ")" + k + "; " + r + " = R(x);\n"
                           "R(a) = " + x + "; " + r + " -= (R(a) *= (" + ty + ")" + k + ");\n" +
                           r + " += (" + x + " + 1) * (" + ty + ")" + k + ";";
                }),
    };
}

// x / y, x % y, x / k, x % k into another word.
std::vector<CCase> quotientRows(const MulDivWord &t)
{
    const std::string ty = t.type;
    return {
        gridRow(stem(t, "div"), t, {}, true, "", "", [](auto x, auto y, auto r) { return r + " = " + x + " / " + y + ";"; }),
        gridRow(stem(t, "mod"), t, {}, true, "", "", [](auto x, auto y, auto r) { return r + " = " + x + " % " + y + ";"; }),
        gridRow(stem(t, "divk"), t, t.divisors, false, "", "",
                [ty](auto x, auto k, auto r) { return r + " = " + x + " / (" + ty + ")" + k + ";"; }),
        gridRow(stem(t, "modk"), t, t.divisors, false, "", "",
                [ty](auto x, auto k, auto r) { return r + " = " + x + " % (" + ty + ")" + k + ";"; }),
    };
}

// x /= y, x %= y with their values (the remainder also left for its
// consumer), x /= k, (x ^ 1) / k (a computed dividend), the low byte of a quotient, a quotient
// tested, a library call inside the divisor.
std::vector<CCase> quotientInPlaceRows(const MulDivWord &all)
{
    const MulDivWord t = fewer(all);
    const std::string ty = t.type;
    const std::vector<std::string> someDivisors = {"1", "4", "256", "3", ty == "u16" ? "0xFFFF" : "-1", "0x7FFF"};
    return {
        gridRow(stem(t, "diveq"), t, {}, true, ty + " R(x);\n" + nearWords(stem(t, "diveq"), ty, "R(a)"), "",
                [](auto x, auto y, auto r) {
                    return "R(x) = " + x + "; R(x) /= " + y + "; " + r + " = R(x);\n"
                           "R(a) = " + x + "; " + r + " -= (R(a) /= " + y + ");\n"
                           "R(x) = " + x + "; R(x) %= " + y + "; " + r + " += R(x);";
                }),
        gridRow(stem(t, "modeq"), t, {}, true, ty + " R(x);\n" + nearWords(stem(t, "modeq"), ty, "R(a)"), "",
                [](auto x, auto y, auto r) {
                    return "R(a) = " + x + "; R(a) %= " + y + "; " + r + " = R(a);\n"
                           "R(x) = " + x + "; " + r + " -= (R(x) %= " + y + ");\n"
                           "R(x) = " + x + "; " + r + " += (R(x) %= " + y + ") * 3;";
                }),
        gridRow(stem(t, "diveqk"), t, someDivisors, false, ty + " R(x);\n" + nearWords(stem(t, "diveqk"), ty, "R(a)"),
                "",
                [ty](auto x, auto k, auto r) {
                    return "R(x) = " + x + "; R(x) /= (" + ty + ")" + k + "; " + r + " = R(x);\n"
                           "R(a) = " + x + "; R(a) /= (" + ty + ")" + k + "; " + r + " -= R(a);\n" +
                           r + " += (" + x + " ^ 1) / (" + ty + ")" + k + ";";
                }),
        gridRow(stem(t, "divlow"), t, {}, true, "u8 R(c);\n" + ty + " R(y), R(z) = 3;\n", "",
                [ty](auto x, auto y, auto r) {
                    return "R(c) = (u8)(" + x + " / " + y + "); " + r + " = R(c);\n"
                           "R(y) = " + y + "; " + r + " += " + x + " % (R(y) / R(z) + 1);\n"
                           "if (" + x + " / " + y + ") " + r + " -= 0x100;";
                }),
    };
}

// Operands in the frame and behind a pointer.
std::vector<CCase> mulDivPlaceRows(const MulDivWord &all)
{
    const MulDivWord t = fewer(all);
    const std::string ty = t.type;
    const std::string pointed = ty + " R(t);\n" + ty + " *R(p) = &R(t);\n";
    return {
        gridRow(stem(t, "frame"), t, {}, true, "", ty + " l, m;\n",
                [](auto x, auto y, auto r) {
                    return "l = " + x + "; m = " + y + "; " + r + " = l * m; " + r + " -= l / m; " + r + " += l % m;\n" +
                           r + " -= l * 10; " + r + " += l / 4;";
                }),
        gridRow(stem(t, "pointer"), t, {}, true, pointed, "",
                [](auto x, auto y, auto r) {
                    return "R(t) = " + x + "; " + r + " = *R(p) * " + y + "; " + r + " -= *R(p) / " + y + "; " + r +
                           " += *R(p) % " + y + ";\n" + r + " -= *R(p) * 3; " + r + " += *R(p) / 3;";
                }),
    };
}

// *= /= %= on frame words and through a pointer, their divisors and
// multipliers placed by the library chains.
CCase compoundPlaceRow(const MulDivWord &all)
{
    const MulDivWord t = fewer(all);
    const std::string ty = t.type;
    return gridRow(stem(t, "compoundplaces"), t, {}, true, ty + " R(t);\n" + ty + " *R(p) = &R(t);\n", ty + " l, m;\n",
                   [](auto x, auto y, auto r) {
                       return "m = " + y + "; l = " + x + "; l *= m; " + r + " = l; l = " + x + "; l /= m; " + r +
                              " -= l; l = " + x + "; l %= m; " + r + " += l;\n"
                              "R(t) = " + x + "; *R(p) *= " + y + "; " + r + " -= R(t); R(t) = " + x + "; " + r +
                              " += (*R(p) /= " + y + "); R(t) = " + x + "; *R(p) %= " + y + "; " + r + " -= R(t);";
                   });
}

} // namespace

TEST(DifferentialMulDiv16, UnsignedProducts)
{
    expectAgreement(productRows(kMulDivU16));
}

TEST(DifferentialMulDiv16, SignedProducts)
{
    expectAgreement(productRows(kMulDivS16));
}

TEST(DifferentialMulDiv16, ProductsOfBytes)
{
    expectAgreement(byteProductRows());
}

TEST(DifferentialMulDiv16, UnsignedProductsInPlace)
{
    expectAgreement(productInPlaceRows(kMulDivU16));
}

TEST(DifferentialMulDiv16, SignedProductsInPlace)
{
    expectAgreement(productInPlaceRows(kMulDivS16));
}

TEST(DifferentialMulDiv16, UnsignedQuotients)
{
    expectAgreement(quotientRows(kMulDivU16));
}

TEST(DifferentialMulDiv16, SignedQuotients)
{
    expectAgreement(quotientRows(kMulDivS16));
}

TEST(DifferentialMulDiv16, UnsignedQuotientsInPlace)
{
    expectAgreement(quotientInPlaceRows(kMulDivU16));
}

TEST(DifferentialMulDiv16, SignedQuotientsInPlace)
{
    expectAgreement(quotientInPlaceRows(kMulDivS16));
}

TEST(DifferentialMulDiv16, FrameAndPointerOperands)
{
    std::vector<CCase> rows = mulDivPlaceRows(kMulDivU16);
    for (CCase &row : mulDivPlaceRows(kMulDivS16))
        rows.push_back(row);
    expectAgreement(rows);
}

TEST(DifferentialMulDiv16, CompoundAssignmentsInFramesAndThroughPointers)
{
    expectAgreement({compoundPlaceRow(kMulDivU16), compoundPlaceRow(kMulDivS16)});
}
