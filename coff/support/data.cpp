// The owning byte buffer and its hex dump.
#include "data.h"

#include "tqassert.h"

// Fills, joins, compares and dumps byte buffers held in one vector. append asserts that the joined
// length fits 32 bits, because size() reports it in that width. ptr() is null for an empty buffer,
// so the loops go by size() and read nothing then.
Data::Data(std::uint32_t length, const unsigned char *bytes)
{
    if (length == 0)
        return;
    TQ_ASSERT(bytes != nullptr);
    cBytes.assign(bytes, bytes + length);
}

Data::Data(std::uint32_t length) : cBytes(length, 0) {}

void Data::append(const Data &other)
{
    if (other.cBytes.empty())
        return;
    TQ_ASSERT(cBytes.size() + other.cBytes.size() <= UINT32_MAX);
    // Inserting a vector's own range into itself is undefined, since growth can move the bytes
    // being read; a copy serves as the source.
    if (&other == this) {
        std::vector<unsigned char> copy(cBytes);
        cBytes.insert(cBytes.end(), copy.begin(), copy.end());
        return;
    }
    cBytes.insert(cBytes.end(), other.cBytes.begin(), other.cBytes.end());
}

bool operator==(const Data &a, const Data &b)
{
    if (a.size() != b.size())
        return false;
    for (std::uint32_t i = 0; i < a.size(); ++i) {
        if (a.ptr()[i] != b.ptr()[i])
            return false;
    }
    return true;
}

std::ostream &operator<<(std::ostream &out, const Data &data)
{
    static const char digits[] = "0123456789abcdef";
    const unsigned char *bytes = data.ptr();
    char pair[2];
    for (std::uint32_t i = 0; i < data.size(); ++i) {
        if (i != 0 && i % 4 == 0)
            out << ' ';
        if (i != 0 && i % 32 == 0)
            out << std::endl;
        // High half first: 0xAF picks digits[10] and digits[15], "af".
        pair[0] = digits[bytes[i] >> 4];
        pair[1] = digits[bytes[i] & 0xF];
        out.write(pair, 2);
    }
    out << std::endl;
    return out;
}
