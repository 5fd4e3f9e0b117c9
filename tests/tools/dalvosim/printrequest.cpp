// dalvosim's --print: parsing its argument and formatting what it prints.
#include "printrequest.h"

#include <cerrno>
#include <cstdlib>

namespace dalvo {

namespace {

// The low DIGITS hexadecimal digits of VALUE, leading zeros kept. The line
// grows as a string: a value of 8 bytes alone takes 20 decimal and 16
// hexadecimal digits.
void appendHex(std::string &text, std::uint64_t value, std::size_t digits)
{
    static const char kDigits[] = "0123456789ABCDEF";
    for (std::size_t d = digits; d-- > 0;)
        text += kDigits[(value >> (4 * d)) & 0xF];
}

} // namespace

bool parseOptionNumber(const std::string &text, std::uint64_t &value)
{
    if (text.empty() || text[0] < '0' || text[0] > '9')
        return false;
    errno = 0;
    char *end = nullptr;
    const unsigned long long number = std::strtoull(text.c_str(), &end, 0);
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
    request.name = request.label.substr(0, plus);
    request.offset = 0;
    if (request.name.empty() || !parseOptionNumber(text.substr(colon + 1), request.size) || request.size == 0)
        return false;
    return plus == std::string::npos || parseOptionNumber(request.label.substr(plus + 1), request.offset);
}

std::string printedLine(const std::string &label, const std::vector<std::uint8_t> &bytes)
{
    std::string line = label + " =";
    if (bytes.size() <= 8) {
        std::uint64_t value = 0;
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

} // namespace dalvo
