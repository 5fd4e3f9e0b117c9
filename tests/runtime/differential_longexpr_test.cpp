// Differential rows of long expressions: chains of operations whose every
// step leaves a value for the next, the round steps of md5-, sha1- and
// sha256-like hashes (written here, after the shape of their published
// rounds: rotations, choice, majority and parity of 32-bit words, message
// schedules), and long expressions at every width with calls, ?:, &&, ||,
// the comma and 32-bit comparisons of computed values inside. A temporary
// is free again once the operation that reads it has run, so these fit the
// access bank beside the math routines' registers (a 16-term chain of longs
// once needed 0x78 bytes of it and did not link). Every called function
// first runs a long statement of its own, which fills the temporary-data
// block the whole unit shares: a value the caller keeps across the call
// survives only if the call saved it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "agreement.h"
#include "differential.h"

namespace {

using runtime::hex32;

using runtime::CCase;
using runtime::expectAgreement;

// Both typings, each with and without the optimizer, the large stack, and
// static locals and parameters (a called function's arguments then lie at
// fixed addresses, not on the stack, while the caller's values wait).
const std::vector<std::vector<std::string>> kLongExprModes = {
    {}, {"-O-"}, {"-Oi+"}, {"-Oi+", "-O-"}, {"-ls"}, {"-Ol+"}};

// Word i of a fixed pseudo-random sequence: the rows' data and constants.
unsigned long word(unsigned i)
{
    unsigned long x = (0x9E3779B9ul * (i + 1) + 0x7F4A7C15ul * i * i) & 0xFFFFFFFFul;
    x ^= x >> 15;
    return (x * 0x2C1B3C6Dul) & 0xFFFFFFFFul;
}

// The words' final values as the row's results o<word> (the harness
// declares the results; the words are the row's own globals).
void resultsOf(CCase &row, const std::vector<std::string> &names)
{
    for (const std::string &n : names) {
        row.body += "R(o" + n + ") = R(" + n + ");\n";
        row.results.push_back({"u32", "o" + n});
    }
}

std::string words(unsigned first, unsigned count, unsigned long mask)
{
    std::string text = "{";
    for (unsigned i = 0; i < count; ++i)
        text += (i > 0 ? ", " : "") + hex32(word(first + i) & mask);
    return text + "}";
}

// r = (v[0] & v[1]) ^ (v[1] & v[2]) ^ ... ^ (v[15] & v[16]) over a type.
CCase andXorChainRow(const std::string &name, const std::string &type, unsigned long mask)
{
    std::string body = "R(r) = ";
    for (int i = 0; i < 16; ++i)
        body += (i > 0 ? " ^ " : "") + std::string("(R(v)[") + std::to_string(i) + "] & R(v)[" +
                std::to_string(i + 1) + "])";
    return {name, type + " R(v)[17] = " + words(0, 17, mask) + ";\n", body + ";", {{type, "r"}}};
}

// r = (((v[0] < v[1]) ^ v[1]) < v[2]) ^ v[2] ... over 16 words: each
// comparison's truth is widened into the temporary of the operation above.
CCase comparisonChainRow()
{
    std::string value = "R(v)[0]";
    for (int i = 1; i <= 16; ++i)
        value = "((" + value + ") < R(v)[" + std::to_string(i) + "]) ^ R(v)[" + std::to_string(i) + "]";
    return {"compare_chain32", "u32 R(v)[17] = " + words(200, 17, 0xFFFFFFFFul) + ";\n", "R(r) = " + value + ";",
            {{"u32", "r"}}};
}

// The rotations, as macros (the operand read twice) and as functions (a
// call inside the expression).
const char kRotations[] = "#ifndef LX_ROTL\n"
                          "#define LX_ROTL(x, n) (((x) << (n)) | ((x) >> (32 - (n))))\n"
                          "#define LX_ROTR(x, n) (((x) >> (n)) | ((x) << (32 - (n))))\n"
                          "#endif\n";

// What every called function runs first: a long statement of its own over
// the temporary-data block.
std::string clobber()
{
    return "u32 R(cv)[5] = " + words(100, 5, 0xFFFFFFFFul) + ", R(sink);\n"
           "u8 R(cn) = 3;\n"
           "void R(clobber)(void) {\n"
           "    R(sink) = ((R(cv)[0] << R(cn)) + R(cv)[1] * R(cv)[2]) ^ ((R(cv)[3] >> R(cn)) - (R(cv)[4] | R(cv)[0]))\n"
           "        ^ ((R(cv)[1] + R(cv)[2]) & (R(cv)[3] - R(cv)[4]));\n"
           "}\n";
}

// md5-like: four 32-bit words a..d, a 16-word block, 32 steps of
// a = b + rotl(a + f(b, c, d) + m[k] + K, s): the first 16 steps with the
// choice (b & c) | (~b & d) and macro rotations, the next 16 with
// (b & d) | (c & ~d) and a called rotation.
CCase md5LikeRow()
{
    const int shifts[2][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}};
    std::string decls = std::string(kRotations) + clobber() +
                        "u32 R(m)[16] = " + words(20, 16, 0xFFFFFFFFul) + ";\n"
                        "u32 R(a) = 0x67452301UL, R(b) = 0xEFCDAB89UL, R(c) = 0x98BADCFEUL, R(d) = 0x10325476UL;\n"
                        "u32 R(rotl)(u32 x, u8 n) { R(clobber)(); return (x << n) | (x >> (32 - n)); }\n";
    std::string body;
    const char *names[4] = {"a", "b", "c", "d"};
    for (int step = 0; step < 32; ++step) {
        // The words turn: a, d, c, b take the first place in turn.
        const int at = (4 - step % 4) % 4;
        const std::string a = std::string("R(") + names[at] + ")", b = std::string("R(") + names[(at + 1) % 4] + ")",
                          c = std::string("R(") + names[(at + 2) % 4] + ")",
                          d = std::string("R(") + names[(at + 3) % 4] + ")";
        const int round = step / 16;
        const int k = round == 0 ? step : (5 * step + 1) % 16;
        const std::string f = round == 0 ? "((" + b + " & " + c + ") | (~" + b + " & " + d + "))"
                                         : "((" + b + " & " + d + ") | (" + c + " & ~" + d + "))";
        const std::string sum = a + " + " + f + " + R(m)[" + std::to_string(k) + "] + " + hex32(word(40 + step));
        const int s = shifts[round][step % 4];
        const std::string rotated = round == 0 ? "LX_ROTL(" + sum + ", " + std::to_string(s) + ")"
                                               : "R(rotl)(" + sum + ", " + std::to_string(s) + ")";
        body += a + " = " + b + " + " + rotated + ";\n";
    }
    CCase row{"md5_like", decls, body, {}};
    resultsOf(row, {"a", "b", "c", "d"});
    return row;
}

// sha1-like: five words, a 16-word schedule rolled in place, 60 steps in a
// loop (choice, parity, majority), each step one expression for the new
// word and the schedule's next word one more.
CCase sha1LikeRow()
{
    const std::string decls =
        std::string(kRotations) +
        "u32 R(w)[16] = " + words(60, 16, 0xFFFFFFFFul) + ";\n"
        "u32 R(a) = 0x67452301UL, R(b) = 0xEFCDAB89UL, R(c) = 0x98BADCFEUL, R(d) = 0x10325476UL,\n"
        "    R(e) = 0xC3D2E1F0UL, R(t);\n";
    const std::string body =
        "u8 i;\n"
        "for (i = 0; i < 60; i++) {\n"
        "    if (i >= 16)\n"
        "        R(w)[i & 15] = LX_ROTL(R(w)[(i + 13) & 15] ^ R(w)[(i + 8) & 15] ^ R(w)[(i + 2) & 15]\n"
        "                               ^ R(w)[i & 15], 1);\n"
        "    if (i < 20)\n"
        "        R(t) = LX_ROTL(R(a), 5) + ((R(b) & R(c)) | (~R(b) & R(d))) + R(e) + R(w)[i & 15] + 0x5A827999UL;\n"
        "    else if (i < 40)\n"
        "        R(t) = LX_ROTL(R(a), 5) + (R(b) ^ R(c) ^ R(d)) + R(e) + R(w)[i & 15] + 0x6ED9EBA1UL;\n"
        "    else\n"
        "        R(t) = LX_ROTL(R(a), 5) + ((R(b) & R(c)) | (R(b) & R(d)) | (R(c) & R(d))) + R(e)\n"
        "               + R(w)[i & 15] + 0x8F1BBCDCUL;\n"
        "    R(e) = R(d); R(d) = R(c); R(c) = LX_ROTL(R(b), 30); R(b) = R(a); R(a) = R(t);\n"
        "}\n";
    CCase row{"sha1_like", decls, body, {}};
    resultsOf(row, {"a", "b", "c", "d", "e"});
    return row;
}

// sha256-like: eight words, 48 steps in a loop whose constants lie in
// program memory, a rolled 16-word schedule; both step sums are one
// expression each, and so is the schedule's next word.
CCase sha256LikeRow()
{
    const std::string decls =
        std::string(kRotations) +
        "rom u32 R(k)[48] = " + words(80, 48, 0xFFFFFFFFul) + ";\n"
        "u32 R(w)[16] = " + words(130, 16, 0xFFFFFFFFul) + ";\n"
        "u32 R(a) = 0x6A09E667UL, R(b) = 0xBB67AE85UL, R(c) = 0x3C6EF372UL, R(d) = 0xA54FF53AUL,\n"
        "    R(e) = 0x510E527FUL, R(f) = 0x9B05688CUL, R(g) = 0x1F83D9ABUL, R(h) = 0x5BE0CD19UL,\n"
        "    R(t1), R(t2);\n";
    const std::string body =
        "u8 i;\n"
        "for (i = 0; i < 48; i++) {\n"
        "    if (i >= 16)\n"
        "        R(w)[i & 15] += (LX_ROTR(R(w)[(i + 14) & 15], 17) ^ LX_ROTR(R(w)[(i + 14) & 15], 19)\n"
        "                         ^ (R(w)[(i + 14) & 15] >> 10)) + R(w)[(i + 9) & 15]\n"
        "                        + (LX_ROTR(R(w)[(i + 1) & 15], 7) ^ LX_ROTR(R(w)[(i + 1) & 15], 18)\n"
        "                           ^ (R(w)[(i + 1) & 15] >> 3));\n"
        "    R(t1) = R(h) + (LX_ROTR(R(e), 6) ^ LX_ROTR(R(e), 11) ^ LX_ROTR(R(e), 25))\n"
        "            + ((R(e) & R(f)) ^ (~R(e) & R(g))) + R(k)[i] + R(w)[i & 15];\n"
        "    R(t2) = (LX_ROTR(R(a), 2) ^ LX_ROTR(R(a), 13) ^ LX_ROTR(R(a), 22))\n"
        "            + ((R(a) & R(b)) ^ (R(a) & R(c)) ^ (R(b) & R(c)));\n"
        "    R(h) = R(g); R(g) = R(f); R(f) = R(e); R(e) = R(d) + R(t1);\n"
        "    R(d) = R(c); R(c) = R(b); R(b) = R(a); R(a) = R(t1) + R(t2);\n"
        "}\n";
    CCase row{"sha256_like", decls, body, {}};
    resultsOf(row, {"a", "b", "c", "d", "e", "f", "g", "h"});
    return row;
}

// Long expressions at every width with every operator, the called
// functions (which clobber the temporaries) inside. Every operand of a
// comparison, a division, a remainder or a right shift is cut to its type
// first, so that the values are the same with C's promotions or without.
CCase mixedWidthsRow()
{
    const std::string decls =
        clobber() +
        "u8 R(a8) = 200, R(b8) = 37, R(c8) = 5, R(d8) = 0x5A, R(cnt) = 0;\n"
        "u16 R(a16) = 40000, R(b16) = 1234, R(c16) = 77;\n"
        "s16 R(s16a) = -1234, R(s16b) = 321;\n"
        "u24 R(a24) = 0xABCDEF, R(b24) = 0x123456;\n"
        "u32 R(a32) = 0x89ABCDEFUL, R(b32) = 0x01234567UL, R(c32) = 1000000UL;\n"
        "u8 R(one) = 1, R(zero) = 0;\n"
        "u8 R(f8)(u8 v) { R(clobber)(); return (u8)(v * 3 + 1); }\n"
        "u16 R(f16)(u16 v) { R(clobber)(); return (u16)(v ^ 0x5A5A); }\n"
        "u24 R(f24)(u24 v) { R(clobber)(); return (u24)(v + 0x10101); }\n"
        "u32 R(f32)(u32 v) { R(clobber)(); return v * 5UL + 7UL; }\n";
    const std::string body =
        // 8 bits: + - * / % << >> & | ^ ~, a call, ?: and the comma.
        "R(r8) = (u8)((u8)(R(a8) + R(b8)) / (u8)(R(c8) | 1)) ^ (u8)((u8)(R(a8) - R(d8)) >> 2)\n"
        "        ^ (u8)(R(a8) * R(c8)) ^ (u8)((u8)(R(b8) % (u8)(R(c8) + 2)) << 3) ^ (u8)~R(d8)\n"
        "        ^ (u8)(R(f8)(R(b8)) + (u8)(R(a8) & R(d8))) ^ (u8)(R(one) ? (u8)(R(a8) | R(c8)) : R(b8))\n"
        "        ^ (u8)(R(cnt)++, (u8)(R(b8) - R(f8)(R(c8))));\n"
        // 16 bits: a chain through a call, a product, a quotient and ?:.
        "R(r16) = (u16)((u16)(R(a16) * R(c16)) / (u16)(R(b16) | 1)) + (u16)(R(f16)(R(a16)) ^ R(b16))\n"
        "         - (u16)((u16)(R(a16) + R(b16)) >> 3) + (u16)(R(zero) ? R(c16) : (u16)(R(b16) << 2))\n"
        "         + (u16)((u16)(R(a16) - R(b16)) % (u16)(R(c16) + 3)) + (u16)(R(f16)(R(c16)) & R(a16));\n"
        // Signed 16 bits: comparisons and a quotient of computed values.
        "R(rs16) = (s16)((s16)(R(s16a) * 3) / (s16)(R(s16b) - 300)) + ((s16)(R(s16a) + R(s16b)) < (s16)(R(s16b) - 2000))\n"
        "          + ((s16)(R(s16a) ^ R(s16b)) >= (s16)(R(s16a) & R(s16b))) * (s16)(R(s16b) - R(s16a));\n"
        // 24 bits: products through 32 bits, a call and ?:.
        "R(r24) = (u24)((u32)R(a24) * R(b24)) + (u24)(R(f24)(R(a24)) ^ R(b24)) - (u24)(R(a24) >> 5)\n"
        "         + (u24)(R(one) ? (u24)(R(a24) + R(f24)(R(b24))) : R(b24)) + (u24)((u24)(R(a24) - R(b24)) / 7);\n"
        // 32 bits: calls among the operands, a quotient and a remainder.
        "R(r32) = R(a32) * R(b32) + R(f32)(R(a32) ^ R(c32)) - (R(a32) >> 7) + R(b32) / (R(c32) | 1UL)\n"
        "         + (R(f32)(R(b32)) % 1000UL) + ((R(a32) << 3) ^ ~R(c32)) + (R(zero) ? R(a32) : R(f32)(R(c32)));\n"
        // 32-bit comparisons of computed values, under && and ||: each
        // comparison's halves are read after both sides are done.
        "R(cmp) = (u8)(((R(a32) * R(b32) + R(c32)) < (R(f32)(R(b32)) - R(a32))) && ((R(a32) ^ R(c32)) != R(f32)(R(c32)))\n"
        "         || ((R(a32) + R(f32)(R(a32))) >= (R(b32) * R(c32)) && (R(a32) >> 3) <= (R(b32) << 2)))\n"
        "         + (u8)(((R(a32) - R(b32)) > (R(c32) * 977UL)) << 1)\n"
        "         + (u8)((R(f32)(R(c32)) == R(c32) * 5UL + 7UL) << 2)\n"
        "         + (u8)(((u24)(R(a24) * 3) > (u24)(R(f24)(R(b24)) - R(a24))) << 3);\n"
        // The comma: a call and a side effect on its left, values kept across it.
        "R(rc) = (R(a32) << 1) + (R(f32)(R(b32)), R(cnt)++, R(b32) ^ R(c32)) + (R(f16)(R(a16)), R(a32) - R(c32));\n"
        "R(rcnt) = R(cnt);\n";
    return {"mixed_widths",
            decls,
            body,
            {{"u8", "r8"}, {"u16", "r16"}, {"s16", "rs16"}, {"u24", "r24"}, {"u32", "r32"}, {"u8", "cmp"},
             {"u32", "rc"}, {"u8", "rcnt"}}};
}

} // namespace

TEST(DifferentialLongExpressions, ChainsAtEveryWidth)
{
    expectAgreement({andXorChainRow("chain32", "u32", 0xFFFFFFFFul), andXorChainRow("chain24", "u24", 0xFFFFFFul),
                     andXorChainRow("chain16", "u16", 0xFFFFul), andXorChainRow("chain8", "u8", 0xFFul),
                     comparisonChainRow()},
                    kLongExprModes);
}

TEST(DifferentialLongExpressions, HashLikeRounds)
{
    expectAgreement({md5LikeRow(), sha1LikeRow(), sha256LikeRow()}, kLongExprModes);
}

TEST(DifferentialLongExpressions, EveryWidthWithCallsConditionsAndCommas)
{
    expectAgreement({mixedWidthsRow()}, kLongExprModes);
}
