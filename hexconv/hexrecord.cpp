// Intel HEX record lines.
#include "hexrecord.h"

#include "tqassert.h"

namespace {

// Builds each record as text in memory and writes nothing itself. All three record builders pass
// through appendHexRecord, which writes the fields in order while it sums their bytes for the
// closing checksum. Callers therefore only choose type, address and data, and join the returned
// lines in file order.
const char sDigits[] = "0123456789ABCDEF";

void appendByte(std::string &text, unsigned value)
{
    text.push_back(sDigits[(value >> 4) & 0xF]);
    text.push_back(sDigits[value & 0xF]);
}

} // namespace

void appendHexRecord(std::string &text, unsigned type, std::uint16_t address,
                     const unsigned char *bytes, std::size_t count, std::size_t stride)
{
    TQ_ASSERT(count <= 0xFF);
    TQ_ASSERT(count == 0 || (bytes != nullptr && stride > 0));
    // The sum may grow past a byte, since only its low eight bits count at the end. For upper
    // address 0x0020 the linear record sums 02 + 04 + 20 = 0x26, so the checksum is DA:
    // ":020000040020DA".
    unsigned sum = static_cast<unsigned>(count) + (address >> 8) + (address & 0xFF) + type;
    text.push_back(':');
    appendByte(text, static_cast<unsigned>(count));
    appendByte(text, address >> 8);
    appendByte(text, address & 0xFF);
    appendByte(text, type);
    for (std::size_t k = 0; k < count; ++k) {
        const unsigned value = bytes[k * stride];
        sum += value;
        appendByte(text, value);
    }
    // The checksum makes all bytes of the record add up to 0 modulo 256.
    appendByte(text, (0x100 - (sum & 0xFF)) & 0xFF);
    text.push_back('\n');
}

std::string hexDataRecord(std::uint16_t address, const unsigned char *bytes, std::size_t count,
                          std::size_t stride)
{
    std::string text;
    appendHexRecord(text, HEX_RECORD_DATA, address, bytes, count, stride);
    return text;
}

std::string hexLinearAddressRecord(std::uint16_t upper)
{
    const unsigned char bytes[2] = {static_cast<unsigned char>(upper >> 8),
                                    static_cast<unsigned char>(upper & 0xFF)};
    std::string text;
    appendHexRecord(text, HEX_RECORD_LINEAR, 0, bytes, 2);
    return text;
}

std::string hexEndRecord()
{
    std::string text;
    appendHexRecord(text, HEX_RECORD_END, 0, nullptr, 0);
    return text;
}
