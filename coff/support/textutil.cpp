// Text helpers of the tools.
#include "textutil.h"

#include <algorithm>
#include <cstring>

namespace {

// Takes an int so that readToken can pass what peek() returns: the end-of-file value matches none
// of these and ends the skipping of blanks.
bool isSpace(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Letters past 'f' give 16 to 35 and other characters 99, so a caller's comparison with base 10 or
// 16 ends the number at any of them.
int digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return 99;
}

// The standard unsigned conversion of a 32-bit value in the given base.
std::uint32_t convertUnsigned(const std::string &text, std::size_t pos, int base)
{
    while (pos < text.size() && isSpace(static_cast<unsigned char>(text[pos])))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    // The prefix is skipped only when a hexadecimal digit follows it. parseNumber has already
    // passed two characters, so "0x0x10" skips a second prefix here and gives 16.
    if (base == 16 && pos + 2 < text.size() && text[pos] == '0' &&
        (text[pos + 1] == 'x' || text[pos + 1] == 'X') && digitValue(text[pos + 2]) < 16) {
        pos += 2;
    }
    std::uint64_t value = 0;
    bool overflow = false;
    for (; pos < text.size(); ++pos) {
        const int digit = digitValue(text[pos]);
        if (digit >= base)
            break;
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        // Held at the 32-bit maximum, the value cannot wrap in 64 bits however many digits follow.
        // The flag makes an overflow win over a minus sign: "-5" gives 4294967291, but
        // "-4294967296" gives 4294967295.
        if (value > 0xFFFFFFFFu) {
            overflow = true;
            value = 0xFFFFFFFFu;
        }
    }
    if (overflow)
        return 0xFFFFFFFFu;
    const std::uint32_t result = static_cast<std::uint32_t>(value);
    return negative ? static_cast<std::uint32_t>(0u - result) : result;
}

} // namespace

std::uint32_t parseNumber(const std::string &text)
{
    // The first character is not looked at: "1x10" is read as 16.
    if (text.size() >= 3 && (text[1] == 'x' || text[1] == 'X'))
        return convertUnsigned(text, 2, 16);
    return convertUnsigned(text, 0, 10);
}

std::string numberFault(const std::string &text, std::uint32_t max, bool decimalOnly)
{
    const bool hex = !decimalOnly && text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const int base = hex ? 16 : 10;
    std::size_t pos = hex ? 2 : 0;
    const std::size_t first = pos;
    std::uint64_t value = 0;
    for (; pos < text.size() && digitValue(text[pos]) < base; ++pos) {
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digitValue(text[pos]));
        // Held one above the 32-bit maximum, so that the comparison with max still sees the excess
        // when max is 4294967295 itself.
        if (value > 0xFFFFFFFFu)
            value = std::uint64_t(0xFFFFFFFFu) + 1;
    }
    // What the reader of the number takes from the text: parseNumber's
    // value, or the leading decimal digits.
    const std::uint32_t read = decimalOnly ? static_cast<std::uint32_t>(std::min<std::uint64_t>(value, 0xFFFFFFFFu))
                                           : parseNumber(text);
    // Follows parseNumber's looser test, not `hex`, so that the value is shown in the base it was
    // read in: "1x10" gives "'x10' follows its digits (read as 0x00000010)".
    const bool hexText = text.size() >= 3 && (text[1] == 'x' || text[1] == 'X') && !decimalOnly;
    const std::string readAs = " (read as " + (hexText ? hexString(read, 4) : std::to_string(read)) + ")";
    const std::string limit = hex ? hexString(max, 4) : std::to_string(max);
    if (text.empty())
        return "it is empty";
    // For "0x" alone pos equals the size; indexing a string there gives a null character, so the
    // text is reported as having no digits after '0x'.
    if (pos == first) {
        if ((text[pos] == '-' || text[pos] == '+') && pos + 1 < text.size() && digitValue(text[pos + 1]) < base)
            return "it has a sign" + readAs;
        return std::string("it has no digits") + (hex ? " after '" + text.substr(0, 2) + "'" : "") + readAs;
    }
    // Comes before the limit test, so a number that is both too large and followed by other
    // characters is reported for the characters.
    if (pos < text.size())
        return "'" + text.substr(pos) + "' follows its digits" + readAs;
    if (value > max)
        return "it is larger than " + limit;
    return std::string();
}

std::string quote(const std::string &text) { return "\"" + text + "\""; }

std::string unquote(const std::string &text)
{
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        if (c != '"')
            result += c;
    }
    return result;
}

// "a,,b," gives "a", "" and "b"; an empty text gives no pieces.
std::vector<std::string> split(const std::string &text, char separator)
{
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : text) {
        if (c == separator) {
            pieces.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.empty())
        pieces.push_back(piece);
    return pieces;
}

// Quotes may open and close inside a token: a"b c"d gives "ab cd". The blank that ends a token is
// consumed with it.
bool readToken(std::istream &in, std::string &token)
{
    token.clear();
    while (in.good() && isSpace(in.peek()))
        in.get();
    bool quoted = false;
    bool taken = false;
    char c;
    while (in.get(c)) {
        if (quoted) {
            if (c == '"')
                quoted = false;
            else {
                token += c;
                taken = true;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (isSpace(static_cast<unsigned char>(c))) {
            break;
        } else {
            token += c;
            taken = true;
        }
    }
    // A lone pair of quotes takes no character, so it returns false just as the end of input does.
    return taken && !quoted;
}

std::uint32_t byteSwap32(std::uint32_t value)
{
    return ((value & 0xFFu) << 24) | ((value & 0xFF00u) << 8) | ((value >> 8) & 0xFF00u) |
           (value >> 24);
}

std::string hexString(std::uint32_t value, int bytes)
{
    // More than four bytes would make the first shift 32 or more, which is undefined for a 32-bit
    // value.
    if (bytes < 1 || bytes > 4)
        return "<NaN>";
    static const char digits[] = "0123456789abcdef";
    std::string result = "0x";
    // Goes from the highest wanted digit down: for two bytes the shifts are 12, 8, 4 and 0, so
    // 0x12345678 gives "0x5678".
    for (int shift = bytes * 8 - 4; shift >= 0; shift -= 4)
        result += digits[(value >> shift) & 0xF];
    return result;
}

std::string hostReason(int error)
{
    return error != 0 ? std::string(std::strerror(error)) + "." : std::string();
}
