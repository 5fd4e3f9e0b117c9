// Compile-time constants: a type code and four value bytes.
//
// Every constant of the compiler, from the literal the scanner reads to the
// operand the code generator emits, travels as a ConstValue. Its value is read
// through const_int_value, const_uint_value and const_float_value, or through
// the int8/int16/int24/int32 views of the value bytes (little-endian).
#ifndef CONST_H
#define CONST_H

#include <cstdint>

// Type codes, ordered by rank: a higher code is wider or the unsigned partner
// of the code below it; FLOAT_TYPE is the highest.
enum {
    CHAR_TYPE = 0,
    UCHAR_TYPE = 1,
    INT_TYPE = 2,
    UINT_TYPE = 3,
    SHORTLONG_TYPE = 4,
    USHORTLONG_TYPE = 5,
    LONG_TYPE = 6,
    ULONG_TYPE = 7,
    FLOAT_TYPE = 8
};

// The type byte directly followed by the four value bytes. For the 8- and
// 16-bit codes the bytes beyond the width are ignored by every reader; for the
// 24-bit codes the whole 32-bit word is the value.
struct __attribute__((packed)) ConstValue {
    uint8_t type;
    union __attribute__((packed)) {
        int8_t int8;
        int16_t int16;
        int32_t int24;
        int32_t int32;
        float flt;
        uint8_t bytes[4];
    } value;
};

static_assert(sizeof(ConstValue) == 5, "ConstValue is a type byte and four value bytes");

// A constant as the source writes it, typed two ways. `value` has the
// dialect's type, chosen by the value (5U is an unsigned char, 200 an
// unsigned char, 40000 an unsigned int). `standard` has the type C gives it
// with a 16-bit int and a 32-bit long: by the suffix, the value and whether
// it is written in decimal (5U is an unsigned int, 200 an int, 40000 a long,
// 0xFFFF an unsigned int, and a character constant an int). The number is
// the same. The translation takes `standard` while integer promotion is on.
// A character constant (not a wide one) has the value of a plain char
// converted to int: `standard` holds its byte zero-extended, and
// `isPlainChar` says that it reads as the byte sign-extended while plain
// char is signed.
struct LiteralConst {
    ConstValue value;
    ConstValue standard;
    bool isPlainChar;
};
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the value views assume a little-endian host");

// A cleared constant of the given code whose 32-bit word is `word`.
ConstValue makeConstValue(uint8_t type, uint32_t word);
// A FLOAT_TYPE constant.
ConstValue makeFloatConstValue(float value);

// Width in bits of a type code: 16 for the int codes, 24 for the short long
// codes, 32 for long, unsigned long and float, 8 for char and any other code.
int constTypeBits(uint8_t type);

// A 24-bit value held in a 32-bit word: its low 24 bits, extended from bit 23
// when signed, zero-extended otherwise.
uint32_t constCut24(uint32_t word, bool isSigned);

int32_t const_int_value(ConstValue c);
uint32_t const_uint_value(ConstValue c);
float const_float_value(ConstValue c);
// Whether an integer constant of a signed code holds a value below zero.
bool constIsNegative(ConstValue c);

// Converts the constant in place to the target code.
void const_convert(ConstValue &c, uint8_t target);
// Converts the one of lower code to the other's code; nothing when equal.
void const_usual_conversion(ConstValue &a, ConstValue &b);
// Adds one in place, moving to the next code at the top of the range.
void const_increment(ConstValue &c);
// Folds left * right into left (operator '*'); right may be converted.
void const_multiplicative_expr(ConstValue &left, ConstValue &right, int op);

#endif
