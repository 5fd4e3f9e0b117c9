// Text helpers of the tools' command lines and command files.
//
// numberFault says what is wrong with a number's text that parseNumber would
// read as another number than written (characters after the digits, no
// digits, a sign, past a maximum) and the value it would read. hostReason
// gives the host's reason for a failed call as a sentence ("No space left on
// device."), which every message about a failed write ends with.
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
// What is wrong with a number's text, for a reader that takes parseNumber's
// value: empty when the text is a well-formed number of at most max ("0x" or
// "0X" and hexadecimal digits, or decimal digits, nothing else; with
// decimalOnly decimal digits alone); else why not, and for a text with
// digits the value the reader takes from it: "'zz' follows its digits (read
// as 0x00007fff)", "it has no digits (read as 0)", "it has a sign (read as
// 4294967295)", "it is empty", "it is larger than 4294967295". With
// decimalOnly the value read is that of the leading decimal digits.
std::string numberFault(const std::string &text, std::uint32_t max = 0xFFFFFFFFu, bool decimalOnly = false);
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
// The host's reason for a failed call with that error number, as a sentence
// that completes a message ("No space left on device."); empty for 0.
std::string hostReason(int error);

#endif
