// Constant values: accessors, conversion between type codes and increment.
#include "const.h"

#include <cmath>
#include <cstring>

#include "tqassert.h"

ConstValue makeConstValue(uint8_t type, uint32_t word)
{
    ConstValue c;
    std::memset(&c, 0, sizeof c);
    c.type = type;
    c.value.int32 = static_cast<int32_t>(word);
    return c;
}

ConstValue makeFloatConstValue(float value)
{
    ConstValue c;
    std::memset(&c, 0, sizeof c);
    c.type = FLOAT_TYPE;
    c.value.flt = value;
    return c;
}

int constTypeBits(uint8_t type)
{
    switch (type) {
    case INT_TYPE:
    case UINT_TYPE:
        return 16;
    case SHORTLONG_TYPE:
    case USHORTLONG_TYPE:
        return 24;
    case LONG_TYPE:
    case ULONG_TYPE:
    case FLOAT_TYPE:
        return 32;
    default:
        return 8;
    }
}

uint32_t constCut24(uint32_t word, bool isSigned)
{
    word &= 0xFFFFFFu;
    if (isSigned && (word & 0x800000u) != 0)
        word |= 0xFF000000u;
    return word;
}

// A float truncated toward zero to a 64-bit integer. Values that a 64-bit
// integer cannot hold saturate and NaN gives 0, so the conversion is always
// defined.
static int64_t truncateFloat(float f)
{
    if (std::isnan(f))
        return 0;
    if (f >= 9223372036854775808.0f)
        return INT64_MAX;
    if (f < -9223372036854775808.0f)
        return INT64_MIN;
    return static_cast<int64_t>(f);
}

// The low 32 bits of the truncated float.
static uint32_t floatLowWord(float f)
{
    return static_cast<uint32_t>(static_cast<uint64_t>(truncateFloat(f)));
}

static uint32_t word(const ConstValue &c)
{
    return static_cast<uint32_t>(c.value.int32);
}

int32_t const_int_value(ConstValue c)
{
    uint8_t type = c.type;
    TQ_ASSERT(type <= FLOAT_TYPE);
    switch (type) {
    case CHAR_TYPE:
        return c.value.int8;
    case UCHAR_TYPE:
        return c.value.bytes[0];
    case INT_TYPE:
        return c.value.int16;
    case UINT_TYPE:
        return static_cast<uint16_t>(c.value.int16);
    case FLOAT_TYPE:
        return static_cast<int32_t>(floatLowWord(c.value.flt));
    default:
        return c.value.int32;
    }
}

bool constIsNegative(ConstValue c)
{
    switch (c.type) {
    case CHAR_TYPE:
    case INT_TYPE:
    case LONG_TYPE:
        return const_int_value(c) < 0;
    case SHORTLONG_TYPE:
        return (word(c) & 0x800000u) != 0;
    default:
        return false;
    }
}

uint32_t const_uint_value(ConstValue c)
{
    uint8_t type = c.type;
    TQ_ASSERT(type <= FLOAT_TYPE);
    switch (type) {
    case CHAR_TYPE:
    case UCHAR_TYPE:
        return c.value.bytes[0];
    case INT_TYPE:
    case UINT_TYPE:
        return static_cast<uint16_t>(c.value.int16);
    case FLOAT_TYPE:
        return floatLowWord(c.value.flt);
    default:
        return word(c);
    }
}

float const_float_value(ConstValue c)
{
    uint8_t type = c.type;
    TQ_ASSERT(type == FLOAT_TYPE);
    return c.value.flt;
}

// The value of a 24-bit code as a 32-bit word: the word may hold bits above
// bit 23 that arithmetic carried there, but a conversion reads the 24 bits
// that the generated code holds.
static uint32_t word24(const ConstValue &c)
{
    return constCut24(word(c), c.type == SHORTLONG_TYPE);
}

// The value as a float: signed codes read as signed, unsigned as unsigned.
static float toFloat(const ConstValue &c)
{
    switch (c.type) {
    case CHAR_TYPE:
    case INT_TYPE:
    case LONG_TYPE:
        return static_cast<float>(const_int_value(c));
    case SHORTLONG_TYPE:
        return static_cast<float>(static_cast<int32_t>(word24(c)));
    case USHORTLONG_TYPE:
        return static_cast<float>(word24(c));
    case FLOAT_TYPE:
        return c.value.flt;
    default:
        return static_cast<float>(const_uint_value(c));
    }
}

// The value as a 32-bit word, extended from its width by its signedness.
static uint32_t toWord(const ConstValue &c)
{
    switch (c.type) {
    case CHAR_TYPE:
    case INT_TYPE:
        return static_cast<uint32_t>(const_int_value(c));
    case SHORTLONG_TYPE:
    case USHORTLONG_TYPE:
        return word24(c);
    default:
        return const_uint_value(c);
    }
}

// Stores a word at the width of the code; the bytes beyond an 8- or 16-bit
// width keep what they held.
static void storeWord(ConstValue &c, uint8_t type, uint32_t w)
{
    c.type = type;
    switch (type) {
    case CHAR_TYPE:
    case UCHAR_TYPE:
        c.value.bytes[0] = static_cast<uint8_t>(w);
        break;
    case INT_TYPE:
    case UINT_TYPE:
        c.value.int16 = static_cast<int16_t>(static_cast<uint16_t>(w));
        break;
    default:
        c.value.int32 = static_cast<int32_t>(w);
        break;
    }
}

void const_convert(ConstValue &c, uint8_t target)
{
    uint8_t type = c.type;
    TQ_ASSERT(type <= FLOAT_TYPE);
    TQ_ASSERT(target <= FLOAT_TYPE);
    if (target == FLOAT_TYPE) {
        float f = toFloat(c);
        c.type = FLOAT_TYPE;
        c.value.flt = f;
        return;
    }
    uint32_t w = toWord(c);
    // A 24-bit target keeps 24 bits, held sign-extended when signed.
    if (target == SHORTLONG_TYPE || target == USHORTLONG_TYPE)
        w = constCut24(w, target == SHORTLONG_TYPE);
    storeWord(c, target, w);
}

void const_usual_conversion(ConstValue &a, ConstValue &b)
{
    if (a.type == b.type)
        return;
    if (a.type < b.type)
        const_convert(a, b.type);
    else
        const_convert(b, a.type);
}

void const_increment(ConstValue &c)
{
    uint8_t type = c.type;
    TQ_ASSERT(type <= FLOAT_TYPE);
    if (type == FLOAT_TYPE) {
        c.value.flt = c.value.flt + 1.0f;
        return;
    }
    int32_t s = const_int_value(c);
    uint32_t u = const_uint_value(c);
    uint8_t next = type;
    switch (type) {
    case CHAR_TYPE:
        if (s == 127)
            next = UCHAR_TYPE;
        break;
    case UCHAR_TYPE:
        if (u == 255)
            next = INT_TYPE;
        break;
    case INT_TYPE:
        if (s == 32767)
            next = UINT_TYPE;
        break;
    case UINT_TYPE:
        if (u == 65535)
            next = SHORTLONG_TYPE;
        break;
    case SHORTLONG_TYPE:
        if (s >= 0x7FFFFF)
            next = USHORTLONG_TYPE;
        break;
    case USHORTLONG_TYPE:
        if (u >= 0xFFFFFFu)
            next = LONG_TYPE;
        break;
    case LONG_TYPE:
        if (s == INT32_MAX)
            next = ULONG_TYPE;
        break;
    default:
        break;
    }
    storeWord(c, next, u + 1u);
}
