// Text helpers of the tools' command lines and command files.
#ifndef TEXTUTIL_H
#define TEXTUTIL_H

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

// Base 16 after the first two characters when the second of at least three
// characters is 'x' or 'X', else base 10; reads like the standard unsigned
// conversion (white space, sign, digits; no digits give 0, overflow gives
// 4294967295).
std::uint32_t parseNumber(const std::string &text);
// The text between two double quotes.
std::string quote(const std::string &text);
// The text without any double quote.
std::string unquote(const std::string &text);
// The pieces between separators; an empty last piece is dropped.
std::vector<std::string> split(const std::string &text, char separator);
// Reads one blank-separated token, double quotes grouping and dropped; true
// when a character was taken into it and no quote is left open.
bool readToken(std::istream &in, std::string &token);
// The four bytes in reverse order.
std::uint32_t byteSwap32(std::uint32_t value);
// "0x" and the low n bytes (n 1 to 4) as 2n lower-case hex digits; "<NaN>"
// for any other n.
std::string hexString(std::uint32_t value, int bytes);

#endif
