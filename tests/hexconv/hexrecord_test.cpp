// Intel HEX record lines: layout, upper-case digits and checksums.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hexrecord.h"

namespace {

TEST(HexRecord, DataRecordsCarryCountAddressBytesAndChecksum)
{
    struct Case {
        std::uint16_t address;
        std::vector<unsigned char> bytes;
        std::size_t stride;
        const char *line;
    } cases[] = {
        {0x0200, {0x01, 0x02, 0x03, 0x04}, 1, ":0402000001020304F0\n"},
        // Upper-case digits; the sum 0x268 leaves 0x98.
        {0xABCD, {0xEF}, 1, ":01ABCD00EF98\n"},
        // A sum that is 0 modulo 256 gives the checksum 00, not 100.
        {0x0000, {0xFF}, 1, ":01000000FF00\n"},
        {0x0000, {}, 1, ":0000000000\n"},
        {0xFFF0,
         {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF},
         1, ":10FFF00000112233445566778899AABBCCDDEEFF09\n"},
        // Stride 2 takes every other byte: the low bytes of words...
        {0x0200, {0x11, 0x22, 0x33, 0x44}, 2, ":020200001133B8\n"},
    };
    for (const Case &c : cases) {
        const std::size_t count = c.stride == 1 ? c.bytes.size() : c.bytes.size() / c.stride;
        EXPECT_EQ(hexDataRecord(c.address, c.bytes.data(), count, c.stride), c.line) << c.line;
    }
    // ...or, from the second byte on, the high bytes.
    const unsigned char words[] = {0x11, 0x22, 0x33, 0x44};
    EXPECT_EQ(hexDataRecord(0x0200, words + 1, 2, 2), ":02020000224496\n");
}

TEST(HexRecord, AddressAndEndRecords)
{
    EXPECT_EQ(hexLinearAddressRecord(0x0000), ":020000040000FA\n");
    EXPECT_EQ(hexLinearAddressRecord(0x0001), ":020000040001F9\n");
    EXPECT_EQ(hexLinearAddressRecord(0xFFFF), ":02000004FFFFFC\n");
    EXPECT_EQ(hexEndRecord(), ":00000001FF\n");
}

TEST(HexRecord, AppendKeepsWhatIsThere)
{
    std::string text = "x";
    const unsigned char byte = 0x5A;
    appendHexRecord(text, HEX_RECORD_DATA, 0x0010, &byte, 1);
    EXPECT_EQ(text, "x:010010005A95\n");
}

} // namespace
