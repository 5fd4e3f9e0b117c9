// C's escape sequences, decoded by one routine for the preprocessor (the
// character constants of "#if", the file name of "#line") and the compiler
// (character constants and string literals).
//
// The routine reads one escape and says what it found; each program turns a
// fault into its own diagnostic and chooses the value that stands in.
//
// C's escapes: \' \" \? \\, \a \b \f \n \r \t \v, one to three octal digits,
// and \x with every hexadecimal digit that follows. The compiler's string
// literals also know the dialect's escapes: \e (27), \^c (the upper-case
// code of c minus 64) and the escape letters in upper case.
#ifndef LTESCAPE_H
#define LTESCAPE_H

#include <cstdint>

// The escapes a literal knows beyond C's.
struct LtEscapeDialect {
    bool controlEscapes;  // \e and \^c
    bool anyLetterCase;   // \N, \X41, \E: the letters in upper case too
};

enum LtEscapeFault : uint8_t {
    LTESCAPE_OK = 0,
    LTESCAPE_UNKNOWN,    // no escape of the dialect; the value is the character after the backslash
    LTESCAPE_NO_DIGITS,  // "\x" without a hexadecimal digit; the value is 0
};

struct LtEscape {
    // The character's code. A numeric escape keeps the value its digits
    // have, however large (the caller judges its range); one beyond 32 bits
    // stays at 2 to the 32nd.
    uint64_t value;
    const char *next;     // the first character after the escape
    LtEscapeFault fault;
};

// Above every 32-bit value: where a numeric escape's value stops growing.
constexpr uint64_t LTESCAPE_BEYOND_32_BITS = 0x100000000u;

// Reads at most `most` digits of the base (2 to 16) from p on, up to the
// first character that is none, and moves p past them; the value stops
// growing at LTESCAPE_BEYOND_32_BITS. Numeric escapes and integer constants
// are read with it.
uint64_t ltReadDigits(const char *&p, const char *end, int base, int most);

// Reads the escape sequence whose backslash stands at `backslash`; at least
// one character must follow it before `end`.
LtEscape ltescapeRead(const char *backslash, const char *end, const LtEscapeDialect &dialect);

#endif
