// C's escape sequences (see ltescape.h).
#include "ltescape.h"

#include "tqassert.h"

namespace {

// Turns the characters after a backslash into a character code. ltescapeRead chooses the case by
// the first character and hands hexadecimal and octal escapes to ltReadDigits, which tests each
// character with digitOfBase and moves the caller's pointer. No state is kept between calls; the
// result carries the value, any fault and the place to read on from, faulty escapes included.
int digitOfBase(unsigned char c, int base)
{
    int v = -1;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    // A digit too large for the base is refused here, so '8' ends an octal number.
    return v >= 0 && v < base ? v : -1;
}

unsigned char lowerCase(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

unsigned char upperCase(unsigned char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

} // namespace

uint64_t ltReadDigits(const char *&p, const char *end, int base, int most)
{
    uint64_t v = 0;
    for (int n = 0, d; n < most && p < end && (d = digitOfBase(static_cast<unsigned char>(*p), base)) >= 0;
         ++n, ++p) {
        v = v * static_cast<unsigned>(base) + static_cast<unsigned>(d);
        // Clamping after each digit keeps the next product far below 64 bits, and another digit
        // cannot bring a clamped value back under the limit.
        if (v > LTESCAPE_BEYOND_32_BITS)
            v = LTESCAPE_BEYOND_32_BITS;
    }
    return v;
}

LtEscape ltescapeRead(const char *backslash, const char *end, const LtEscapeDialect &dialect)
{
    TQ_ASSERT(backslash + 1 < end && *backslash == '\\');
    const char *p = backslash + 1;
    const unsigned char c = static_cast<unsigned char>(*p++);
    // Only the choice of case uses the folded letter; c keeps its own case for the value of an
    // unknown escape.
    const unsigned char letter = dialect.anyLetterCase ? lowerCase(c) : c;
    LtEscape escape{0, p, LTESCAPE_OK};
    switch (letter) {
    case '\'': case '"': case '?': case '\\': escape.value = c; break;
    case 'a': escape.value = 7; break;
    case 'b': escape.value = 8; break;
    case 'f': escape.value = 12; break;
    case 'n': escape.value = 10; break;
    case 'r': escape.value = 13; break;
    case 't': escape.value = 9; break;
    case 'v': escape.value = 11; break;
    case 'x': {
        const char *digits = p;
        escape.value = ltReadDigits(p, end, 16, INT32_MAX);
        if (p == digits)
            escape.fault = LTESCAPE_NO_DIGITS;
        break;
    }
    case 'e':
        if (!dialect.controlEscapes)
            escape.fault = LTESCAPE_UNKNOWN;
        escape.value = dialect.controlEscapes ? 27 : c;
        break;
    case '^':
        if (!dialect.controlEscapes) {
            escape.fault = LTESCAPE_UNKNOWN;
            escape.value = c;
        } else if (p == end) {
            // Nothing to make a control code of: the character itself.
            escape.value = c;
        } else {
            // The mask wraps characters below 64: '?' (63) gives -1, hence 255, while '[' (91)
            // gives 27.
            escape.value = static_cast<uint64_t>(upperCase(static_cast<unsigned char>(*p++)) - 64) & 0xFF;
        }
        break;
    default:
        if (c >= '0' && c <= '7') {
            // Steps back so the digit already taken counts among the three: \1234 yields 83 and
            // leaves the 4.
            --p;
            escape.value = ltReadDigits(p, end, 8, 3);
        } else {
            escape.fault = LTESCAPE_UNKNOWN;
            escape.value = c;
        }
        break;
    }
    escape.next = p;
    return escape;
}
