// dalvosim's --print: what it asks for (NAME, NAME+OFFSET, a size in bytes
// or "float") and the line it prints.
#ifndef PRINTREQUEST_H
#define PRINTREQUEST_H

#include <cstdint>
#include <string>
#include <vector>

namespace dalvo {

struct PrintRequest {
    std::string text;          // the whole argument
    std::string label;         // the text before the colon, as printed
    std::string name;          // the symbol
    std::uint64_t offset = 0;  // bytes from the symbol's address
    std::uint64_t size = 0;    // bytes, 1 or more
    bool asFloat = false;      // NAME:float, 4 bytes shown as a decimal number
};

// A number as dalvosim's options take it: decimal, 0x hexadecimal or 0
// octal, at most 0xFFFFFFFF.
bool parseOptionNumber(const std::string &text, std::uint64_t &value);

// Reads NAME:SIZE or NAME+OFFSET:SIZE, or with "float" for SIZE the 4 bytes
// of a float; false for any other text.
bool parsePrintRequest(const std::string &text, PrintRequest &request);

// The line (without its new-line) for the bytes read, in memory order: up to
// 8 bytes as one little-endian value, "LABEL = DECIMAL (0xHEX)" with two
// digits a byte; more as "LABEL = " and the bytes in hexadecimal, blank
// between.
std::string printedLine(const std::string &label, const std::vector<std::uint8_t> &bytes);

// The line for the 4 bytes of a float in the target's layout, in memory
// order: "LABEL = DECIMAL (0xHEX)", the decimal the shortest that reads back
// as the same float ("0.1", "-2.5", "1e+10", "inf", "nan"), the hexadecimal
// the bytes as one little-endian value.
std::string printedFloatLine(const std::string &label, const std::vector<std::uint8_t> &bytes);

// The line of a request for the bytes read.
std::string printedLine(const PrintRequest &request, const std::vector<std::uint8_t> &bytes);

} // namespace dalvo

#endif
