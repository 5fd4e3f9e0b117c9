// The line dalvosim prints for --print NAME:SIZE: up to 8 bytes as one
// little-endian value in decimal and in hexadecimal of two digits a byte,
// whole at every size; more as the bytes in memory order.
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

} // namespace
