// The fields of a member header: the name, then '/' and blanks; the time
// stamp and the image size as decimal text followed by 'l', NUL-padded; the
// terminator "`\n".
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "archive.h"

namespace {

// Writes value as "%ul" prints it, cut to the field's length less one, and
// NUL bytes up to the field's end.
void encodeNumber(unsigned char *field, std::size_t fieldSize, std::uint32_t value)
{
    char text[16];
    const int n = std::snprintf(text, sizeof text, "%lul", static_cast<unsigned long>(value));
    std::memset(field, 0, fieldSize);
    const std::size_t keep = std::min<std::size_t>(n < 0 ? 0 : static_cast<std::size_t>(n), fieldSize - 1);
    std::memcpy(field, text, keep);
}

// The decimal number at the start of a field; 0 when it begins with none.
std::uint32_t decodeNumber(const unsigned char *field, std::size_t fieldSize)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < fieldSize && field[i] >= '0' && field[i] <= '9'; ++i) {
        value = value * 10 + static_cast<unsigned>(field[i] - '0');
        if (value > 0xFFFFFFFFu)
            return 0xFFFFFFFFu;
    }
    return static_cast<std::uint32_t>(value);
}

} // namespace

void Archive::encodeMemberName(unsigned char *header, const std::string &name)
{
    unsigned char *field = header + AR_NAME_OFFSET;
    const std::size_t length = std::min(name.size(), AR_MAX_NAME);
    std::memcpy(field, name.data(), length);
    field[length] = '/';
    std::memset(field + length + 1, ' ', AR_NAME_SIZE - length - 1);
}

void Archive::encodeDate(unsigned char *header, std::uint32_t timeStamp)
{
    encodeNumber(header + AR_DATE_OFFSET, AR_DATE_SIZE, timeStamp);
}

void Archive::encodeSize(unsigned char *header, std::uint32_t size)
{
    encodeNumber(header + AR_SIZE_OFFSET, AR_SIZE_SIZE, size);
}

void Archive::encodeHeaderEnd(unsigned char *header)
{
    header[AR_END_OFFSET] = 0x60;
    header[AR_END_OFFSET + 1] = 0x0A;
}

std::string Archive::decodeMemberName(const unsigned char *header)
{
    const char *field = reinterpret_cast<const char *>(header + AR_NAME_OFFSET);
    std::size_t length = 0;
    while (length < AR_NAME_SIZE && field[length] != '\0')
        ++length;
    const std::string text(field, length);
    return text.substr(0, text.find('/'));
}

std::uint32_t Archive::decodeDate(const unsigned char *header)
{
    return decodeNumber(header + AR_DATE_OFFSET, AR_DATE_SIZE);
}

std::uint32_t Archive::decodeSize(const unsigned char *header)
{
    return decodeNumber(header + AR_SIZE_OFFSET, AR_SIZE_SIZE);
}
