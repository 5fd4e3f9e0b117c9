// Differential rows of the 16-bit bitwise assignments (&= |= ^= with values
// and constants, single bits 0, 7, 8 and 15 set, cleared and toggled), the
// complement, byte merges, masks 1 << n and ~(1 << n) for every count, bit
// tests, compound assignments on words in program memory (near and far,
// named and through pointers), *= /= %= by the library in program memory
// and through pointers, and *= by constants through pointers and on frame
// words: on words in a bank, in the access bank, in the frame,
// through pointers and in program memory. Each table is one program per
// side, run with the default options, -O- and -ls.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "agreement.h"
#include "differential.h"
#include "steprows.h"

namespace {

using runtime::CCase;
using runtime::replaced;
using runtime::expectAgreement;

std::string bitwiseHex16(uint32_t v)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", v & 0xFFFFu);
    return text;
}

// The edge values of a word; each meets its neighbour and the value four
// places on (all-ones with zero, the sign boundary with its neighbours).
const uint32_t kEdgesBitwise[] = {0x0000, 0x0001, 0xFFFF, 0x007F, 0x0080, 0x00FF, 0x7FFF, 0x8000, 0xFF01};
constexpr int kEdgeCount = sizeof kEdgesBitwise / sizeof kEdgesBitwise[0];

std::vector<std::pair<uint32_t, uint32_t>> bitwiseEdgePairs()
{
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    for (int i = 0; i < kEdgeCount; ++i)
        for (int step : {1, 4})
            pairs.emplace_back(kEdgesBitwise[i], kEdgesBitwise[(i + step) % kEdgeCount]);
    return pairs;
}

// One row: `statement` once per (X, Y) of `cells`, $r the cell's result (of
// resultType); @ in decls is the row's name. `locals` opens the row's
// function (frame words every cell shares).
CCase cellRow(const std::string &name, const std::string &decls, const std::string &resultType,
              const std::string &statement, const std::vector<std::pair<std::string, std::string>> &cells,
              const std::string &locals = "")
{
    CCase row{name, replaced(decls, "@", name), locals.empty() ? "" : locals + "\n", {}};
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::string r = "r" + std::to_string(i);
        std::string s = replaced(replaced(statement, "X", cells[i].first), "Y", cells[i].second);
        row.body += replaced(s, "$r", "R(" + r + ")") + "\n";
        row.results.emplace_back(resultType, r);
    }
    return row;
}

std::vector<std::pair<std::string, std::string>> pairCells()
{
    std::vector<std::pair<std::string, std::string>> cells;
    for (const auto &pair : bitwiseEdgePairs())
        cells.emplace_back(bitwiseHex16(pair.first), bitwiseHex16(pair.second));
    return cells;
}

// Each value with each constant.
std::vector<std::pair<std::string, std::string>> constantCells(const std::vector<uint32_t> &values,
                                                               const std::vector<uint32_t> &constants)
{
    std::vector<std::pair<std::string, std::string>> cells;
    for (uint32_t k : constants)
        for (uint32_t v : values)
            cells.emplace_back(bitwiseHex16(v), bitwiseHex16(k));
    return cells;
}

// Each value with each count 0 to 15 (Y is the count).
std::vector<std::pair<std::string, std::string>> countCells(const std::vector<uint32_t> &values)
{
    std::vector<std::pair<std::string, std::string>> cells;
    for (uint32_t v : values)
        for (int n = 0; n < 16; ++n)
            cells.emplace_back(bitwiseHex16(v), std::to_string(n));
    return cells;
}

// Where the operands lie: x and y in a bank, x (or the temporary t) in the
// access bank, a pointer p to v, an access-bank pointer q to an access word.
const char kBankedBitwise[] = "u16 R(x), R(y);";
const char kAccessXBitwise[] = "#pragma udata access acc_@\nnear u16 R(x), R(t);\n#pragma udata udata_@\nu16 R(y);";
const char kPointerBitwise[] = "u16 R(y), R(v); u16 *R(p) = &R(v);";
const char kAccessPointer[] = "#pragma udata access acc_@\nnear u16 R(y), R(w);\nnear u16 * near R(q);\n"
                              "#pragma udata udata_@\nu16 R(v);";
const char kCountBitwise[] =
    "#pragma udata access acc_@\nnear u16 R(x), R(t);\n#pragma udata udata_@\nu16 R(b); u8 R(n);";

std::vector<CCase> valueRows()
{
    const auto cells = pairCells();
    return {
        cellRow("andeq", kBankedBitwise, "u16", "R(x) = X; R(y) = Y; R(x) &= R(y); $r = R(x);", cells),
        cellRow("oreq_access", kAccessXBitwise, "u16", "R(x) = X; R(y) = Y; R(x) |= R(y); $r = R(x);", cells),
        cellRow("xoreq_value", kBankedBitwise, "u16", "R(x) = X; R(y) = Y; $r = (R(x) ^= R(y));", cells),
        cellRow("andeq_access_value", kAccessXBitwise, "u16", "R(x) = X; R(y) = Y; $r = (R(x) &= R(y));", cells),
        cellRow("com", kBankedBitwise, "u16", "R(x) = X; $r = ~R(x);", cells),
        cellRow("com_access", kAccessXBitwise, "u16", "R(x) = X; R(t) = ~R(x); $r = R(t);", cells),
        cellRow("com_inplace", kAccessXBitwise, "u16", "R(x) = X; R(x) = ~R(x); $r = R(x);", cells),
        cellRow("com_sum", kBankedBitwise, "u16", "R(x) = X; R(y) = Y; $r = ~(R(x) + R(y));", cells),
        cellRow("frame_andeq", kBankedBitwise, "u16", "l = X; R(y) = Y; l &= R(y); $r = l;", cells, "u16 l;"),
        cellRow("frame_xoreq", kBankedBitwise, "u16", "l0 = Y; l = X; l ^= l0; $r = l;", cells, "u16 l0, l;"),
        // Through pointers: a statement and a value, with the operand in a
        // bank or in the access bank.
        cellRow("ptr_andeq", kPointerBitwise, "u16", "R(v) = X; R(y) = Y; *R(p) &= R(y); $r = R(v);", cells),
        cellRow("ptr_oreq_value", kPointerBitwise, "u16", "R(v) = X; R(y) = Y; $r = (*R(p) |= R(y));", cells),
        cellRow("ptr_xoreq_access", kAccessPointer, "u16",
                "R(q) = &R(w); R(w) = X; R(y) = Y; *R(q) ^= R(y); $r = R(w);", cells),
        cellRow("ptr_andeq_access_value", kAccessPointer, "u16",
                "R(q) = &R(w); R(w) = X; R(y) = Y; $r = (*R(q) &= R(y));", cells),
        cellRow("ptr_oreq_access_value", kAccessPointer, "u16",
                "R(q) = &R(w); R(w) = X; R(y) = Y; $r = (*R(q) |= R(y));", cells),
    };
}

// Constants: single bits 0, 7, 8 and 15 (set, cleared, toggled), bytes of
// zeros and ones, two bits, 0 and all ones.
std::vector<CCase> bitwiseConstantRows()
{
    const std::vector<uint32_t> values = {0x0000, 0xFFFF, 0x5AA5};
    const auto andCells = constantCells(values, {0xFFFE, 0xFF7F, 0xFEFF, 0x7FFF, 0x00FF, 0xFF00, 0x1200, 0x0000});
    const auto orCells = constantCells(values, {0x0001, 0x0080, 0x0100, 0x8000, 0x1234, 0x00FF});
    const auto xorCells = constantCells(values, {0x0001, 0x0080, 0x0100, 0x8000, 0x0101, 0xFFFF, 0x3000});
    return {
        cellRow("andk", kBankedBitwise, "u16", "R(x) = X; R(x) &= Y; $r = R(x);", andCells),
        cellRow("andk_access", kAccessXBitwise, "u16", "R(x) = X; R(x) &= Y; $r = R(x);", andCells),
        cellRow("andk_value", kBankedBitwise, "u16", "R(x) = X; $r = (R(x) &= Y);", andCells),
        cellRow("ork", kBankedBitwise, "u16", "R(x) = X; R(x) |= Y; $r = R(x);", orCells),
        cellRow("ork_access", kAccessXBitwise, "u16", "R(x) = X; R(x) |= Y; $r = R(x);", orCells),
        cellRow("xork", kBankedBitwise, "u16", "R(x) = X; R(x) ^= Y; $r = R(x);", xorCells),
        cellRow("xork_access", kAccessXBitwise, "u16", "R(x) = X; R(x) ^= Y; $r = R(x);", xorCells),
        cellRow("xork_value", kAccessXBitwise, "u16", "R(x) = X; $r = (R(x) ^= Y);", xorCells),
        cellRow("frame_ork", kBankedBitwise, "u16", "l = X; l |= Y; $r = l;", orCells, "u16 l;"),
    };
}

// Merges of a high byte and a low byte (unsigned and signed, a negative
// signed byte filling the high byte), a constant OR a byte, and the masks
// of a count in a byte variable.
std::vector<CCase> mergeAndMaskRows()
{
    std::vector<std::pair<std::string, std::string>> bytes;
    for (uint32_t hi : {0x00u, 0x12u, 0xFFu})
        for (uint32_t lo : {0x00u, 0x01u, 0x7Fu, 0x80u, 0xFFu})
            bytes.emplace_back(std::to_string(hi), std::to_string(lo));
    const char merge[] = "#pragma udata access acc_@\nnear u16 R(t); near u8 R(ah);\n#pragma udata udata_@\n"
                         "u8 R(h), R(u); s8 R(s);";
    const auto counts = countCells({0x0000, 0xFFFF, 0x0100});
    return {
        cellRow("merge_u", merge, "u16", "R(h) = X; R(u) = Y; $r = ((u16)R(h) << 8) | R(u);", bytes),
        cellRow("merge_s", merge, "u16", "R(h) = X; R(s) = Y; $r = ((u16)R(h) << 8) | R(s);", bytes),
        cellRow("merge_u_access", merge, "u16", "R(ah) = X; R(u) = Y; R(t) = ((u16)R(ah) << 8) | R(u); $r = R(t);",
                bytes),
        cellRow("merge_s_access", merge, "u16", "R(ah) = X; R(s) = Y; R(t) = ((u16)R(ah) << 8) | R(s); $r = R(t);",
                bytes),
        cellRow("or_const_byte", merge, "u16", "R(u) = Y; $r = 0x1230 | (u16)R(u);", bytes),
        cellRow("or_const_byte_access", merge, "u16", "R(u) = Y; R(t) = 0x4500 | (u16)R(u); $r = R(t);", bytes),
        cellRow("const_shl", kCountBitwise, "u16", "R(n) = Y; $r = (u16)5 << R(n);", countCells({0})),
        cellRow("const_shl_access", kCountBitwise, "u16", "R(n) = Y; R(t) = (u16)0x8001 << R(n); $r = R(t);",
                countCells({0})),
        cellRow("one_shl", kCountBitwise, "u16", "R(n) = Y; $r = (u16)1 << R(n);", countCells({0})),
        cellRow("not_one_shl_access", kCountBitwise, "u16", "R(n) = Y; R(t) = ~((u16)1 << R(n)); $r = R(t);",
                countCells({0})),
        cellRow("set_bit", kCountBitwise, "u16", "R(x) = X; R(n) = Y; R(x) |= (u16)1 << R(n); $r = R(x);", counts),
        cellRow("clear_bit", kCountBitwise, "u16", "R(b) = X; R(n) = Y; R(b) &= ~((u16)1 << R(n)); $r = R(b);", counts),
        cellRow("test_bit", kCountBitwise, "u8", "R(b) = X; R(n) = Y; $r = 0; if (R(b) & ((u16)1 << R(n))) $r = 1;",
                counts),
        cellRow("test_bit_access", kCountBitwise, "u8",
                "R(x) = X; R(n) = Y; $r = 0; if (R(x) & ((u16)1 << R(n))) $r = 1;", counts),
        cellRow("and_mask", kCountBitwise, "u16", "R(b) = X; R(n) = Y; R(t) = R(b) & ((u16)1 << R(n)); $r = R(t);",
                counts),
        cellRow("or_mask", kCountBitwise, "u16", "R(x) = X; R(n) = Y; R(t) = R(x) | ((u16)1 << R(n)); $r = R(t);",
                counts),
    };
}

// += -= &= |= ^= on words in program memory: named near and far objects and
// pointers to them, the operand in a bank or in the access bank.
std::vector<CCase> programMemoryRows()
{
    const auto cells = pairCells();
    const char operands[] = "#pragma udata access acc_@\nnear u16 R(a);\n#pragma udata udata_@\nu16 R(y);\n"
                            "rom u16 *R(p); far rom u16 *R(q);";
    struct Form {
        const char *name, *memory, *statement;
    };
    const Form forms[] = {
        {"rom_addeq", "rom ", "$r = X; R(y) = Y; $r += R(y);"},
        {"rom_subeq_access", "rom ", "$r = X; R(a) = Y; $r -= R(a);"},
        {"rom_andeq", "far rom ", "$r = X; R(y) = Y; $r &= R(y);"},
        {"rom_oreq_access", "far rom ", "$r = X; R(a) = Y; $r |= R(a);"},
        {"rom_xoreq", "rom ", "$r = X; R(y) = Y; $r ^= R(y);"},
        {"rom_ptr_subeq", "rom ", "R(p) = &$r; $r = X; R(y) = Y; *R(p) -= R(y);"},
        {"rom_ptr_oreq", "rom ", "R(p) = &$r; $r = X; R(a) = Y; *R(p) |= R(a);"},
        {"rom_farptr_addeq", "far rom ", "R(q) = &$r; $r = X; R(a) = Y; *R(q) += R(a);"},
        {"rom_farptr_xoreq", "far rom ", "R(q) = &$r; $r = X; R(y) = Y; *R(q) ^= R(y);"},
    };
    std::vector<CCase> table;
    for (const Form &form : forms) {
        CCase row = cellRow(form.name, operands, "u16", form.statement, cells);
        for (auto &result : row.results)
            result.first = std::string(form.memory) + "u16";
        table.push_back(row);
    }
    return table;
}

// *= by constants through a pointer (copied, or computed into FSR0) and on
// frame words at offset 0 and above: clears, shifts, byte moves, negations
// and library products.
std::vector<CCase> multiplyRows()
{
    const std::vector<uint32_t> values = {0x0000, 0x0001, 0xFFFF, 0x0080, 0x7FFF, 0x8000, 0x1234};
    const auto factors = [&](const std::vector<const char *> &ks) {
        std::vector<std::pair<std::string, std::string>> cells;
        for (const char *k : ks)
            for (uint32_t v : values)
                cells.emplace_back(bitwiseHex16(v), k);
        return cells;
    };
    const auto unsignedCells = factors({"0", "2", "3", "8", "16", "256", "10", "0x8000"});
    const auto signedCells = factors({"-1", "-2", "-16", "3", "-3", "256", "-256"});
    const char pointers[] = "u16 R(v); u16 *R(p) = &R(v); s16 R(w); s16 *R(q) = &R(w); u16 R(arr)[4];";
    return {
        cellRow("ptr_mul", pointers, "u16", "R(v) = X; *R(p) *= Y; $r = R(v);", unsignedCells),
        cellRow("ptr_mul_signed", pointers, "s16", "R(w) = X; *R(q) *= Y; $r = R(w);", signedCells),
        cellRow("ptr_computed_mul", pointers, "u16", "R(arr)[2] = X; R(p) = &R(arr)[1]; *(R(p) + 1) *= Y; $r = R(arr)[2];",
                unsignedCells),
        cellRow("frame_mul", pointers, "u16", "l = X; l *= Y; $r = l;", unsignedCells, "u16 l;"),
        cellRow("frame_mul_signed", pointers, "s16", "l0 = 1; l = X; l *= Y; $r = l;", signedCells, "s16 l0, l;"),
    };
}

// *= /= %= by a variable on words in program memory (named near and far,
// through near and far pointers) and through data pointers, signed and
// unsigned, with the values of the assignments through pointers: the
// library's second operand is computed before the first is read.
std::vector<CCase> libraryRows(bool programMemory)
{
    std::vector<std::pair<std::string, std::string>> cells;
    for (uint32_t x : {0x0000u, 0x0001u, 0xFFFFu, 0x007Fu, 0x0080u, 0x7FFFu, 0x8000u, 0x1234u})
        for (uint32_t y : {0x0003u, 0xFFF9u, 0x0100u, 0x0001u})
            cells.emplace_back(bitwiseHex16(x), bitwiseHex16(y));
    const char operands[] = "u16 R(y), R(v); s16 R(sy), R(sv); u16 *R(p) = &R(v); s16 *R(q) = &R(sv);\n"
                            "rom u16 *R(rp); far rom s16 *R(fq);";
    struct Form {
        const char *name, *type, *statement;
    };
    const Form forms[] = {
        {"rom_muleq", "rom u16", "$r = X; R(y) = Y; $r *= R(y);"},
        {"rom_muleq_signed", "far rom s16", "$r = X; R(sy) = Y; $r *= R(sy);"},
        {"rom_diveq", "far rom u16", "$r = X; R(y) = Y; $r /= R(y);"},
        {"rom_diveq_signed", "rom s16", "$r = X; R(sy) = Y; $r /= R(sy);"},
        {"rom_modeq", "rom u16", "$r = X; R(y) = Y; $r %= R(y);"},
        {"rom_modeq_signed", "far rom s16", "$r = X; R(sy) = Y; $r %= R(sy);"},
        {"rom_ptr_diveq", "rom u16", "R(rp) = &$r; $r = X; R(y) = Y; *R(rp) /= R(y);"},
        {"rom_farptr_modeq", "far rom s16", "R(fq) = &$r; $r = X; R(sy) = Y; *R(fq) %= R(sy);"},
        {"rom_ptr_muleq", "rom u16", "R(rp) = &$r; $r = X; R(y) = Y; *R(rp) *= R(y);"},
        {"ptr_muleq", "u16", "R(v) = X; R(y) = Y; *R(p) *= R(y); $r = R(v);"},
        {"ptr_diveq_value", "u16", "R(v) = X; R(y) = Y; $r = (*R(p) /= R(y));"},
        {"ptr_modeq", "u16", "R(v) = X; R(y) = Y; *R(p) %= R(y); $r = R(v);"},
        {"ptr_diveq_signed", "s16", "R(sv) = X; R(sy) = Y; *R(q) /= R(sy); $r = R(sv);"},
        {"ptr_modeq_signed_value", "s16", "R(sv) = X; R(sy) = Y; $r = (*R(q) %= R(sy));"},
        {"ptr_muleq_signed_value", "s16", "R(sv) = X; R(sy) = Y; $r = (*R(q) *= R(sy));"},
    };
    std::vector<CCase> table;
    for (const Form &form : forms)
        if ((std::string(form.type).find("rom") != std::string::npos) == programMemory)
            table.push_back(cellRow(form.name, operands, form.type, form.statement, cells));
    return table;
}

} // namespace

TEST(DifferentialBitops16, ValuesIntoWordsThroughPointersAndInTheFrame)
{
    expectAgreement(valueRows());
}

TEST(DifferentialBitops16, Constants)
{
    expectAgreement(bitwiseConstantRows());
}

TEST(DifferentialBitops16, MergesAndMasks)
{
    expectAgreement(mergeAndMaskRows());
}

TEST(DifferentialBitops16, ProgramMemoryWords)
{
    expectAgreement(programMemoryRows());
}

TEST(DifferentialBitops16, MultiplyByConstants)
{
    expectAgreement(multiplyRows());
}

// Two programs: one would not fit the test device's program memory.
TEST(DifferentialBitops16, LibraryCompoundAssignmentsInProgramMemory)
{
    expectAgreement(libraryRows(true));
}

TEST(DifferentialBitops16, LibraryCompoundAssignmentsThroughPointers)
{
    expectAgreement(libraryRows(false));
}
