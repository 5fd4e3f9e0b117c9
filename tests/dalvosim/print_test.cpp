// The line dalvosim prints for --print NAME:SIZE: up to 8 bytes as one
// little-endian value in decimal and in hexadecimal of two digits a byte,
// whole at every size; more as the bytes in memory order. NAME:float: the
// 4 bytes of a float in the target's layout as the shortest decimal that
// reads back as the same float. The argument's forms.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "printrequest.h"

namespace {

struct PrintCase {
    const char *name;
    const char *label;
    std::vector<std::uint8_t> bytes;  // in memory order
    const char *line;
};

const PrintCase kPrintCases[] = {
    // 0x0123456789ABCDEF, cut to each size.
    {"1 byte", "v", {0xEF}, "v = 239 (0xEF)"},
    {"2 bytes", "v", {0xEF, 0xCD}, "v = 52719 (0xCDEF)"},
    {"3 bytes", "v", {0xEF, 0xCD, 0xAB}, "v = 11259375 (0xABCDEF)"},
    {"4 bytes", "v", {0xEF, 0xCD, 0xAB, 0x89}, "v = 2309737967 (0x89ABCDEF)"},
    {"5 bytes", "v", {0xEF, 0xCD, 0xAB, 0x89, 0x67}, "v = 444691369455 (0x6789ABCDEF)"},
    {"6 bytes", "v", {0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45}, "v = 76310993685999 (0x456789ABCDEF)"},
    {"7 bytes", "v", {0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23}, "v = 9927935178558959 (0x23456789ABCDEF)"},
    {"8 bytes with a leading zero digit", "v", {0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01},
     "v = 81985529216486895 (0x0123456789ABCDEF)"},
    // The longest line of a value: 20 decimal digits.
    {"8 bytes of all ones", "v", std::vector<std::uint8_t>(8, 0xFF),
     "v = 18446744073709551615 (0xFFFFFFFFFFFFFFFF)"},
    {"8 bytes of zero keep their digits", "v", std::vector<std::uint8_t>(8, 0x00), "v = 0 (0x0000000000000000)"},
    {"a long label with an offset", "a_rather_long_variable_name+0x10", {0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01},
     "a_rather_long_variable_name+0x10 = 81985529216486895 (0x0123456789ABCDEF)"},
    // Beyond 8 bytes: the bytes as they lie.
    {"9 bytes in memory order", "v", {0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01, 0x00},
     "v = EF CD AB 89 67 45 23 01 00"},
    {"16 bytes in memory order", "buf+2",
     {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0xFE, 0xFF},
     "buf+2 = 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D FE FF"},
};

// One test over the table: the cases run in this process in microseconds,
// and the executable's tests each take a process of their own (label run).
TEST(PrintLine, IsWholeAtEverySize)
{
    for (const PrintCase &c : kPrintCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dalvo::printedLine(c.label, c.bytes), c.line);
    }
}

// Beyond 8 bytes every byte shows, however many there are.
TEST(PrintLine, ManyBytesShowEveryByte)
{
    const std::vector<std::uint8_t> bytes(300, 0xA5);
    std::string expected = "table =";
    for (std::size_t i = 0; i < bytes.size(); ++i)
        expected += " A5";
    EXPECT_EQ(dalvo::printedLine("table", bytes), expected);
}

// Floats in the target's layout (exponent in the top byte, the sign in bit
// 23), bytes in memory order.
struct FloatCase {
    const char *name;
    std::vector<std::uint8_t> bytes;
    const char *line;
};

const FloatCase kFloatCases[] = {
    {"one", {0x00, 0x00, 0x00, 0x7F}, "f = 1 (0x7F000000)"},
    {"minus one: the sign below the exponent", {0x00, 0x00, 0x80, 0x7F}, "f = -1 (0x7F800000)"},
    {"a fraction", {0x00, 0x00, 0xA0, 0x80}, "f = -2.5 (0x80A00000)"},
    {"0.1, not 0.100000001", {0xCD, 0xCC, 0x4C, 0x7B}, "f = 0.1 (0x7B4CCCCD)"},
    {"123.456", {0x79, 0xE9, 0x76, 0x85}, "f = 123.456 (0x8576E979)"},
    {"a third: as many digits as tell it from its neighbours", {0xAB, 0xAA, 0x2A, 0x7D}, "f = 0.33333334 (0x7D2AAAAB)"},
    {"a large value in exponent form", {0xF9, 0x02, 0x15, 0xA0}, "f = 1e+10 (0xA01502F9)"},
    {"the largest finite", {0xFF, 0xFF, 0x7F, 0xFE}, "f = 3.4028235e+38 (0xFE7FFFFF)"},
    {"the smallest subnormal", {0x01, 0x00, 0x00, 0x00}, "f = 1e-45 (0x00000001)"},
    {"zero", {0x00, 0x00, 0x00, 0x00}, "f = 0 (0x00000000)"},
    {"minus zero", {0x00, 0x00, 0x80, 0x00}, "f = -0 (0x00800000)"},
    {"infinity", {0x00, 0x00, 0x00, 0xFF}, "f = inf (0xFF000000)"},
    {"minus infinity", {0x00, 0x00, 0x80, 0xFF}, "f = -inf (0xFF800000)"},
    {"not a number", {0x00, 0x00, 0x40, 0xFF}, "f = nan (0xFF400000)"},
};

TEST(PrintLine, FloatsAsDecimals)
{
    for (const FloatCase &c : kFloatCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dalvo::printedFloatLine("f", c.bytes), c.line);
    }
}

TEST(PrintRequest, TheArgumentsForms)
{
    struct Case {
        const char *text;
        bool valid;
        const char *label, *name;
        std::uint64_t offset, size;
        bool asFloat;
    };
    const Case cases[] = {
        {"total:2", true, "total", "total", 0, 2, false},
        {"buf+0x10:16", true, "buf+0x10", "buf", 16, 16, false},
        {"ratio:float", true, "ratio", "ratio", 0, 4, true},
        {"v+4:float", true, "v+4", "v", 4, 4, true},
        {"total", false, "", "", 0, 0, false},
        {"total:0", false, "", "", 0, 0, false},
        {"total:two", false, "", "", 0, 0, false},
        {"total:Float", false, "", "", 0, 0, false},
        {"total:float4", false, "", "", 0, 0, false},
        {":float", false, "", "", 0, 0, false},
        {"v+x:float", false, "", "", 0, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        dalvo::PrintRequest request;
        ASSERT_EQ(dalvo::parsePrintRequest(c.text, request), c.valid);
        if (!c.valid)
            continue;
        EXPECT_EQ(request.label, c.label);
        EXPECT_EQ(request.name, c.name);
        EXPECT_EQ(request.offset, c.offset);
        EXPECT_EQ(request.size, c.size);
        EXPECT_EQ(request.asFloat, c.asFloat);
    }
    // A request's line takes its form.
    dalvo::PrintRequest asFloat, asInteger;
    ASSERT_TRUE(dalvo::parsePrintRequest("x:float", asFloat));
    ASSERT_TRUE(dalvo::parsePrintRequest("x:4", asInteger));
    const std::vector<std::uint8_t> one = {0x00, 0x00, 0x00, 0x7F};
    EXPECT_EQ(dalvo::printedLine(asFloat, one), "x = 1 (0x7F000000)");
    EXPECT_EQ(dalvo::printedLine(asInteger, one), "x = 2130706432 (0x7F000000)");
}

} // namespace
