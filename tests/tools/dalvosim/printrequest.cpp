// dalvosim's --print: parsing its argument and formatting what it prints.
#include "printrequest.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "targetfloat.h"

namespace dalvo {

namespace {

// The low DIGITS hexadecimal digits of VALUE, leading zeros kept. The line
// grows as a string: a value of 8 bytes alone takes 20 decimal and 16
// hexadecimal digits.
void appendHex(std::string &text, std::uint64_t value, std::size_t digits)
{
    // Works from the highest digit down: 0x1F with 2 digits shifts by 4 and then by 0, giving
    // "1F".
    static const char kDigits[] = "0123456789ABCDEF";
    for (std::size_t d = digits; d-- > 0;)
        text += kDigits[(value >> (4 * d)) & 0xF];
}

} // namespace

bool parseOptionNumber(const std::string &text, std::uint64_t &value)
{
    // strtoull skips leading blanks and accepts a sign, so "-1" would come out as a huge number.
    // Requiring a digit first rules out both.
    if (text.empty() || text[0] < '0' || text[0] > '9')
        return false;
    // strtoull reports overflow through errno and does not clear it on success, so an old error
    // left there would make a good number fail.
    errno = 0;
    char *end = nullptr;
    const unsigned long long number = std::strtoull(text.c_str(), &end, 0);
    // The end pointer catches trailing text: "12x" stops at the x, and "09" stops at the 9 because
    // base 0 reads a leading 0 as octal. On failure value keeps what it had.
    if (errno != 0 || end == nullptr || *end != '\0' || number > 0xFFFFFFFFull)
        return false;
    value = number;
    return true;
}

bool parsePrintRequest(const std::string &text, PrintRequest &request)
{
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos)
        return false;
    request.text = text;
    request.label = text.substr(0, colon);
    const std::size_t plus = request.label.find('+');
    // Without a plus sign, plus is npos and the name is the whole label.
    request.name = request.label.substr(0, plus);
    request.offset = 0;
    request.asFloat = text.compare(colon + 1, std::string::npos, "float") == 0;
    if (request.asFloat)
        request.size = 4;
    else if (!parseOptionNumber(text.substr(colon + 1), request.size))
        return false;
    if (request.name.empty() || request.size == 0)
        return false;
    // The request is filled in along the way, so after a false result its fields may be partly set
    // and must not be used.
    return plus == std::string::npos || parseOptionNumber(request.label.substr(plus + 1), request.offset);
}

std::string printedLine(const std::string &label, const std::vector<std::uint8_t> &bytes)
{
    std::string line = label + " =";
    if (bytes.size() <= 8) {
        std::uint64_t value = 0;
        // Starts at the last byte, the most significant one: 34 12 in memory gives 0x12, then
        // 0x1234, printed as 4660.
        for (std::size_t b = bytes.size(); b-- > 0;)
            value = (value << 8) | bytes[b];
        line += " " + std::to_string(value) + " (0x";
        appendHex(line, value, 2 * bytes.size());
        return line + ")";
    }
    for (const std::uint8_t byte : bytes) {
        line += ' ';
        appendHex(line, byte, 2);
    }
    return line;
}

std::string printedFloatLine(const std::string &label, const std::vector<std::uint8_t> &bytes)
{
    std::uint32_t target = 0;
    // Fewer than 4 bytes leave the high part zero, and bytes past the fourth are ignored.
    for (std::size_t b = bytes.size() < 4 ? bytes.size() : 4; b-- > 0;)
        target = (target << 8) | bytes[b];
    const std::uint32_t ieee = targetFloatToIeee(target);
    float value;
    std::memcpy(&value, &ieee, sizeof value);
    std::string line = label + " = ";
    if (std::isnan(value)) {
        line += "nan";
    } else if (std::isinf(value)) {
        line += value < 0 ? "-inf" : "inf";
    } else {
        // The fewest significant digits that read back as the same float;
        // nine always do.
        char text[32];
        for (int digits = 1; digits <= 9; ++digits) {
            // For the float nearest 0.1 the first try already gives "0.1", which reads back as the
            // same float, while 16777216 needs 8 digits.
            std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
            if (std::strtof(text, nullptr) == value)
                break;
        }
        line += text;
    }
    line += " (0x";
    // Prints the bits in the target's layout, not the converted ones in ieee, so they match what
    // lies in memory.
    appendHex(line, target, 8);
    return line + ")";
}

std::string printedLine(const PrintRequest &request, const std::vector<std::uint8_t> &bytes)
{
    return request.asFloat ? printedFloatLine(request.label, bytes) : printedLine(request.label, bytes);
}

} // namespace dalvo
