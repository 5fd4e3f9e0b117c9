// Conversions of the scanner: integer, floating and character constants,
// string escapes.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "cerror.h"
#include "scanner.h"

int hexDigitValue(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

int octalDigitValue(int c)
{
    return c >= '0' && c <= '7' ? c - '0' : -1;
}

static int digitValue(int c, int base)
{
    int v = base == 16 ? hexDigitValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
    return v >= 0 && v < base ? v : -1;
}

// Reads digits of the base up to the first character that is not one; a
// value beyond 32 bits stays at the largest unsigned 32-bit value.
static uint32_t readDigits(const char *p, int base)
{
    uint64_t v = 0;
    for (int d; (d = digitValue(static_cast<unsigned char>(*p), base)) >= 0; ++p) {
        v = v * static_cast<unsigned>(base) + static_cast<unsigned>(d);
        if (v > 0xFFFFFFFFu)
            v = 0x100000000u;  // saturated; stays above the limit
    }
    return v > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
}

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

} // namespace

ConstValue integerConstantValue(char *text)
{
    return integerLiteral(text).value;
}

LiteralConst integerLiteral(char *text)
{
    bool isUnsigned = false, isLong = false;
    for (char *p = text; *p; ++p)
        *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    const char *suffix = std::strpbrk(text, "UL");
    for (const char *p = suffix; p && *p; ++p) {
        if (*p == 'U')
            isUnsigned = true;
        else if (*p == 'L')
            isLong = true;
    }

    uint32_t v;
    const bool isDecimal = text[0] != '0';
    if (text[0] == '0' && text[1] == 'B')
        v = readDigits(text + 2, 2);
    else if (text[0] == '0' && text[1] == 'X')
        v = readDigits(text + 2, 16);
    else if (text[0] == '0')
        v = readDigits(text + 1, 8);
    else
        v = readDigits(text, 10);

    LiteralConst literal;
    literal.value = makeConstValue(dialectIntegerType(v, isUnsigned), v);
    if (isLong)
        const_convert(literal.value, isUnsigned ? ULONG_TYPE : LONG_TYPE);
    literal.standard = makeConstValue(standardIntegerType(v, isUnsigned, isLong, isDecimal), v);
    return literal;
}

ConstValue floatConstantValue(const char *text)
{
    return makeFloatConstValue(std::strtof(text, nullptr));
}

LiteralConst floatLiteral(const char *text)
{
    const ConstValue value = floatConstantValue(text);
    return {value, value};
}

ConstValue charConstantValue(const char *text)
{
    uint32_t v = 0;
    if (text[0] != '\\') {
        v = static_cast<unsigned char>(text[0]);
    } else if (text[1] >= '0' && text[1] <= '9') {
        v = readDigits(text + 1, 8);
    } else if (text[1] == 'x') {
        v = readDigits(text + 2, 16);
    } else {
        switch (text[1]) {
        case '"': v = '"'; break;
        case '\'': v = '\''; break;
        case '?': v = '?'; break;
        case '\\': v = '\\'; break;
        case 'a': v = 7; break;
        case 'b': v = 8; break;
        case 'f': v = 12; break;
        case 'n': v = 10; break;
        case 'r': v = 13; break;
        case 't': v = 9; break;
        case 'v': v = 11; break;
        default:
            cerror(1103, text);
            v = 0;
            break;
        }
    }
    return makeConstValue(UCHAR_TYPE, v & 0xFF);
}

LiteralConst charLiteral(const char *text)
{
    LiteralConst literal;
    literal.value = charConstantValue(text);
    literal.standard = literal.value;
    const_convert(literal.standard, INT_TYPE);
    return literal;
}

int unescapeChar(const char **text)
{
    const char *p = *text;
    if (*p != '\\') {
        *text = p + 1;
        return static_cast<unsigned char>(*p);
    }
    ++p;
    if (*p == '\0') {
        // A backslash at the very end stands for itself.
        *text = p;
        return '\\';
    }
    int c = static_cast<unsigned char>(*p++);
    int value;
    switch (std::tolower(c)) {
    case 'a': value = 7; break;
    case 'b': value = 8; break;
    case 'e': value = 27; break;
    case 'f': value = 12; break;
    case 'n': value = 10; break;
    case 'r': value = 13; break;
    case 't': value = 9; break;
    case 'v': value = 11; break;
    case 'x': {
        value = 0;
        for (int i = 0, d; i < 3 && (d = hexDigitValue(static_cast<unsigned char>(*p))) >= 0; ++i, ++p)
            value = value * 16 + d;
        break;
    }
    case '^':
        if (*p == '\0') {
            value = '^';
        } else {
            value = std::toupper(static_cast<unsigned char>(*p)) - 64;
            ++p;
        }
        break;
    default:
        if (c >= '0' && c <= '7') {
            value = c - '0';
            for (int i = 1, d; i < 3 && (d = octalDigitValue(static_cast<unsigned char>(*p))) >= 0; ++i, ++p)
                value = value * 8 + d;
        } else {
            value = c;
        }
        break;
    }
    *text = p;
    return value & 0xFF;
}

void unescapeString(char *destination, const char *text)
{
    while (*text)
        *destination++ = static_cast<char>(unescapeChar(&text));
    *destination = '\0';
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
