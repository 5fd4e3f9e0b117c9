// Conversions of the scanner: integer, floating and character constants,
// string literals and their escapes, with the diagnostics of a malformed one.
//
// One routine reads a character or escape of every kind of literal; the
// escape itself is decoded by ltescape, which the preprocessor shares. An
// empty character constant is error 1063, a digit 8 or 9 in an octal
// constant 1065, a suffix other than U, L, UL or LU 1066, an integer beyond
// 32 bits 1067, an escape beyond the character's range 1068, `\x` without
// digits 1069, an unknown escape 1103 (in strings and character constants
// alike); a floating constant beyond the largest float is warning 2080 and
// infinite. A string literal is an HlString: a wide one (L"...") holds two
// bytes per character, low byte first.
//
// Each constant is typed twice (LiteralConst). The dialect's typing, the
// default: the smallest type that holds the value (127 a char, 255 an
// unsigned char, 256 an int); a U suffix makes it unsigned, an L suffix long.
// C's typing with a 16-bit int and a 32-bit long, which the translation takes
// with -Oi+: by suffix, value and base (255U an unsigned int, 40000 a long,
// 0x8000 an unsigned int, a character constant an int: a plain char's value,
// sign-extended while plain char is signed). 0b starts a binary constant. A
// character constant of several characters has the value of its first; a
// wide one (L'x') is a wchar_t, an unsigned 16-bit int, in both typings.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cerror.h"
#include "hlalloc.h"
#include "ltescape.h"
#include "scanner.h"

namespace {

// The dialect's type of an integer constant: the smallest that holds the
// value, unsigned when a U suffix asks for it or the value needs the top bit.
uint8_t dialectIntegerType(uint32_t v, bool isUnsigned)
{
    if (v < 0x80)
        return isUnsigned ? UCHAR_TYPE : CHAR_TYPE;
    if (v < 0x100)
        return UCHAR_TYPE;
    if (v < 0x8000)
        return isUnsigned ? UINT_TYPE : INT_TYPE;
    if (v < 0x10000)
        return UINT_TYPE;
    if (v < 0x800000)
        return isUnsigned ? USHORTLONG_TYPE : SHORTLONG_TYPE;
    if (v < 0x1000000)
        return USHORTLONG_TYPE;
    if (v < 0x80000000u)
        return isUnsigned ? ULONG_TYPE : LONG_TYPE;
    return ULONG_TYPE;
}

// C's type of an integer constant with a 16-bit int and a 32-bit long: the
// first of its list that holds the value. Decimal without a suffix: int,
// long, unsigned long; octal, hexadecimal and binary add the unsigned type
// of each width; U: unsigned int, unsigned long; L: long, unsigned long.
uint8_t standardIntegerType(uint32_t v, bool isUnsigned, bool isLong, bool isDecimal)
{
    const bool signedAllowed = !isUnsigned;
    const bool unsignedAllowed = isUnsigned || !isDecimal;
    if (!isLong) {
        if (signedAllowed && v <= 0x7FFF)
            return INT_TYPE;
        if (unsignedAllowed && v <= 0xFFFF)
            return UINT_TYPE;
    }
    if (signedAllowed && v <= 0x7FFFFFFFu)
        return LONG_TYPE;
    return ULONG_TYPE;
}

// The suffixes of an integer constant (upper case): none, U, L, UL or LU.
bool isIntegerSuffix(const char *suffix)
{
    static const char *const kSuffixes[] = {"", "U", "L", "UL", "LU"};
    for (const char *s : kSuffixes) {
        if (std::strcmp(suffix, s) == 0)
            return true;
    }
    return false;
}

// The escape sequence from its backslash up to p, as the messages show it.
std::string escapeText(const char *backslash, const char *p)
{
    return std::string(backslash, static_cast<std::size_t>(p - backslash));
}

} // namespace

ConstValue integerConstantValue(char *text)
{
    return integerLiteral(text).value;
}

LiteralConst integerLiteral(char *text, bool report)
{
    const std::string written = text;
    for (char *p = text; *p; ++p)
        *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    const char *end = text + std::strlen(text);

    int base = 10;
    const char *digits = text;
    if (text[0] == '0' && text[1] == 'B') {
        base = 2;
        digits = text + 2;
    } else if (text[0] == '0' && text[1] == 'X') {
        base = 16;
        digits = text + 2;
    } else if (text[0] == '0') {
        base = 8;
        digits = text + 1;
    }
    const char *p = digits;
    uint64_t v = ltReadDigits(p, end, base, INT32_MAX);
    // An octal constant may be followed by the digits 8 and 9, which are none
    // of its own.
    const char *suffix = p;
    while (base == 8 && *suffix >= '0' && *suffix <= '9')
        ++suffix;

    if (report) {
        if (suffix != p)
            cerror(1065, written.c_str());
        else if (!isIntegerSuffix(suffix))
            cerror(1066, written.c_str());
        else if (v > 0xFFFFFFFFu)
            cerror(1067, written.c_str());
    }
    const bool isUnsigned = std::strchr(suffix, 'U') != nullptr;
    const bool isLong = std::strchr(suffix, 'L') != nullptr;
    const uint32_t value = v > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(v);

    LiteralConst literal;
    literal.value = makeConstValue(dialectIntegerType(value, isUnsigned), value);
    if (isLong)
        const_convert(literal.value, isUnsigned ? ULONG_TYPE : LONG_TYPE);
    literal.standard = makeConstValue(standardIntegerType(value, isUnsigned, isLong, base == 10), value);
    literal.isPlainChar = false;
    return literal;
}

ConstValue floatConstantValue(const char *text, bool report)
{
    const float value = std::strtof(text, nullptr);
    // Beyond the largest float (double is a float here): C leaves the value
    // open; it is the infinity of the sign.
    if (report && std::isinf(value))
        cerror(2080, text);
    return makeFloatConstValue(value);
}

LiteralConst floatLiteral(const char *text, bool report)
{
    LiteralConst literal;
    literal.value = floatConstantValue(text, report);
    literal.standard = literal.value;
    literal.isPlainChar = false;
    return literal;
}

uint32_t readLiteralChar(const char **text, const char *end, const LiteralForm &form)
{
    const bool inString = form.inString;
    const char *p = *text;
    if (*p != '\\' || p + 1 == end) {
        // A backslash at the very end stands for itself.
        *text = p + 1;
        return static_cast<unsigned char>(*p);
    }
    // The dialect's strings also know \e and \^c, and the letters of the
    // escapes in either case.
    const LtEscape escape = ltescapeRead(p, end, LtEscapeDialect{inString, inString});
    uint64_t value = escape.value;
    if (form.report) {
        if (escape.fault == LTESCAPE_NO_DIGITS)
            cerror(1069);
        else if (escape.fault == LTESCAPE_UNKNOWN)
            // A character constant names itself whole, a string the escape.
            cerror(1103, inString ? escapeText(p, escape.next).c_str() : form.constantText);
        else if (value > form.largest)
            cerror(1068, escapeText(p, escape.next).c_str());
    }
    // An unknown escape is the character itself in a string, 0 in a
    // character constant.
    if (escape.fault == LTESCAPE_UNKNOWN && !inString)
        value = 0;
    *text = escape.next;
    return static_cast<uint32_t>(value & form.largest);
}

LiteralConst charLiteral(const char *text, std::size_t length, bool wide, bool report)
{
    const std::string inner(text, length);
    const char *p = inner.c_str();
    const char *end = p + length;
    const LiteralForm form{wide ? 0xFFFFu : 0xFFu, false, inner.c_str(), report};
    // A constant of several characters has the value of its first.
    uint32_t value = 0;
    if (report && p == end)
        cerror(1063);
    for (bool first = true; p < end; first = false) {
        const uint32_t c = readLiteralChar(&p, end, form);
        if (first)
            value = c;
    }
    LiteralConst literal;
    if (wide) {
        // wchar_t is an unsigned 16-bit integer.
        literal.value = makeConstValue(UINT_TYPE, value);
        literal.standard = literal.value;
        literal.isPlainChar = false;
    } else {
        literal.value = makeConstValue(UCHAR_TYPE, value);
        literal.standard = makeConstValue(INT_TYPE, value);
        literal.isPlainChar = true;
    }
    return literal;
}

uint32_t unescapeString(char *destination, const char *text, std::size_t length)
{
    const char *end = text + length;
    uint32_t count = 0;
    const LiteralForm form{0xFF, true, nullptr, true};
    while (text < end)
        destination[count++] = static_cast<char>(readLiteralChar(&text, end, form));
    destination[count] = '\0';
    return count;
}

HlString stringLiteral(const char *text, std::size_t length, bool wide)
{
    // An escape is never shorter than the character it stands for.
    HlString literal;
    literal.wide = wide;
    if (!wide) {
        literal.text = static_cast<char *>(hlAlloc(length + 1));
        literal.length = unescapeString(literal.text, text, length);
        return literal;
    }
    // Each character (each byte of one that is not an escape) becomes a
    // wchar_t, low byte first.
    literal.text = static_cast<char *>(hlAlloc(2 * length + 1));
    const LiteralForm form{0xFFFF, true, nullptr, true};
    const char *end = text + length;
    uint32_t count = 0;
    while (text < end) {
        const uint32_t c = readLiteralChar(&text, end, form);
        literal.text[count++] = static_cast<char>(c & 0xFF);
        literal.text[count++] = static_cast<char>(c >> 8);
    }
    literal.text[count] = '\0';
    literal.length = count;
    return literal;
}

void trimBlanks(char *text)
{
    char *start = text;
    while (*start == ' ' || *start == '\t')
        ++start;
    std::size_t n = std::strlen(start);
    while (n > 0 && (start[n - 1] == ' ' || start[n - 1] == '\t'))
        --n;
    std::memmove(text, start, n);
    text[n] = '\0';
}
