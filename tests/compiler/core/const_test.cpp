// Constant values: accessors, conversions, increment and products.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "const.h"

namespace {

// Checks typed constants by running tables of cases through the accessors, conversions and
// increment, then comparing the type code and the 32-bit word. Inputs are built from a type code
// and a raw word, or from a float. Functions that change their argument in place work on a copy,
// and most results are read back through const_uint_value, so a fault in the accessors would also
// show in the conversion and increment tables. The death tests expect the process to end with exit
// code 1, so their statements run in a child process. The tests share no state.
ConstValue cv(uint8_t type, uint32_t word) { return makeConstValue(type, word); }

// Both expected numbers come from the same stored bits, so they differ just where the sign
// matters: a char word of 0xFF reads as -1 signed and 255 unsigned.
struct AccessorCase {
    const char *what;
    ConstValue value;
    int32_t asInt;
    uint32_t asUint;
};

TEST(ConstValueTest, AccessorsReadEachCodeAtItsWidth)
{
    // Char and int codes look at the low 8 or 16 bits alone, so int 0x8000 gives -32768 and int
    // 0x12340007 gives 7. The 24-bit codes are read as the whole word: 0x00FFFFFF is 16777215, and
    // a negative short long must be stored sign-extended to read as negative here. Floats are cut
    // toward zero, so -2.9 gives -2, which is 0xFFFFFFFE unsigned.
    const AccessorCase cases[] = {
        {"char 0xFF is -1 or 255", cv(CHAR_TYPE, 0xFF), -1, 255},
        {"uchar 0xFF", cv(UCHAR_TYPE, 0xFF), 255, 255},
        {"char ignores the upper bytes", cv(CHAR_TYPE, 0xABCD0005), 5, 5},
        {"int 0x8000", cv(INT_TYPE, 0x8000), -32768, 32768},
        {"uint 0x8000", cv(UINT_TYPE, 0x8000), 32768, 32768},
        {"int ignores the upper bytes", cv(INT_TYPE, 0x12340007), 7, 7},
        {"short long is the whole word, no sign from bit 23", cv(SHORTLONG_TYPE, 0x00FFFFFF),
         16777215, 16777215},
        {"short long keeps bits above 23", cv(USHORTLONG_TYPE, 0x01000000), 0x01000000,
         0x01000000},
        {"long -1", cv(LONG_TYPE, 0xFFFFFFFF), -1, 0xFFFFFFFF},
        {"ulong max", cv(ULONG_TYPE, 0xFFFFFFFF), -1, 0xFFFFFFFF},
        {"float 2.9", makeFloatConstValue(2.9f), 2, 2},
        {"float -2.9", makeFloatConstValue(-2.9f), -2, 0xFFFFFFFE},
        {"float -1.0 reads unsigned as all ones", makeFloatConstValue(-1.0f), -1, 4294967295u},
        {"float above 2^31 keeps its unsigned value", makeFloatConstValue(3000000000.0f),
         static_cast<int32_t>(3000000000u), 3000000000u},
    };
    // The row's text goes into both checks so that a failure names the row, and the remaining rows
    // still run.
    for (const AccessorCase &c : cases) {
        EXPECT_EQ(const_int_value(c.value), c.asInt) << c.what;
        EXPECT_EQ(const_uint_value(c.value), c.asUint) << c.what;
    }
}

TEST(ConstValueTest, FloatsOutsideEveryIntegerRangeConvertWithoutFault)
{
    // Huge, infinite and NaN floats must not reach an undefined conversion.
    const float odd[] = {1e30f, -1e30f, INFINITY, -INFINITY, NAN};
    for (float f : odd) {
        // The two results are thrown away because the test asks just that the calls return for
        // such input. The value 0 is pinned further down for the unsigned reading of NaN alone.
        ConstValue c = makeFloatConstValue(f);
        (void)const_int_value(c);
        (void)const_uint_value(c);
        ConstValue d = c;
        // The conversion must set the new type code even when the float has no counterpart in the
        // target range.
        const_convert(d, LONG_TYPE);
        EXPECT_EQ(d.type, LONG_TYPE);
    }
    EXPECT_EQ(const_uint_value(makeFloatConstValue(NAN)), 0u);
}

TEST(ConstValueTest, FloatValueOfFloat)
{
    EXPECT_FLOAT_EQ(const_float_value(makeFloatConstValue(1.5f)), 1.5f);
}

TEST(ConstValueDeathTest, FloatValueOfAnIntegerIsAnInvariant)
{
    // The pattern is matched against the child's error output: the failed condition has to come
    // first and the word "const" somewhere after it.
    EXPECT_EXIT(const_float_value(cv(INT_TYPE, 1)), testing::ExitedWithCode(1),
                "type == FLOAT_TYPE.*const");
}

TEST(ConstValueDeathTest, CodesAboveFloatAreInvariants)
{
    // The accessor is given a bad source code here, while the conversion below gets a valid source
    // and a bad target, so both sides of a conversion have to be checked.
    EXPECT_EXIT(const_int_value(cv(9, 1)), testing::ExitedWithCode(1), "const");
    ConstValue c = cv(INT_TYPE, 1);
    EXPECT_EXIT(const_convert(c, 9), testing::ExitedWithCode(1), "const");
}

// Because the word is read back at the target's width, it says nothing about upper bytes left
// behind in a char or int result. NarrowConversionKeepsTheUpperBytes looks at those separately.
struct ConvertCase {
    const char *what;
    ConstValue from;
    uint8_t target;
    uint32_t word;  // expected value read through const_uint_value
};

TEST(ConstValueTest, ConvertStoresTheValueByTheTarget)
{
    // The source is read first and then stored by the target. Int 0xFFFF reads as -1, which a
    // signed short long holds as 0xFFFFFFFF and an unsigned one as 0x00FFFFFF. Bit 23 of
    // 0x00876543 is set, so the signed 24-bit result is 0xFF876543. A 24-bit source is cut here
    // too, unlike in the accessors: 0x01000005 converts to 5.
    const ConvertCase cases[] = {
        {"int -1 to short long is sign-extended", cv(INT_TYPE, 0xFFFF), SHORTLONG_TYPE, 0xFFFFFFFF},
        {"int -1 to unsigned short long is cut to 24 bits", cv(INT_TYPE, 0xFFFF), USHORTLONG_TYPE,
         0x00FFFFFF},
        {"int -1 to unsigned long", cv(INT_TYPE, 0xFFFF), ULONG_TYPE, 0xFFFFFFFF},
        {"char -2 to int", cv(CHAR_TYPE, 0xFE), INT_TYPE, 0xFFFE},
        {"uchar 0xFE to long stays positive", cv(UCHAR_TYPE, 0xFE), LONG_TYPE, 0xFE},
        {"long to char keeps the low byte", cv(LONG_TYPE, 0x12345678), CHAR_TYPE, 0x78},
        {"float 3.7 to char", makeFloatConstValue(3.7f), CHAR_TYPE, 3},
        {"float -3.7 to int", makeFloatConstValue(-3.7f), INT_TYPE, 0xFFFD},
        {"float 4e9 to unsigned long", makeFloatConstValue(4e9f), ULONG_TYPE, 4000000000u},
        // A 24-bit target keeps 24 bits: the sign of bit 23 when signed.
        {"long 0x12345678 to short long", cv(LONG_TYPE, 0x12345678), SHORTLONG_TYPE, 0x00345678},
        {"long 0x00876543 to short long", cv(LONG_TYPE, 0x00876543), SHORTLONG_TYPE, 0xFF876543},
        {"float -2.5 to short long", makeFloatConstValue(-2.5f), SHORTLONG_TYPE, 0xFFFFFFFE},
        // A 24-bit source whose sum carried past bit 23 is read at 24 bits.
        {"short long 0x00800000 to long", cv(SHORTLONG_TYPE, 0x00800000), LONG_TYPE, 0xFF800000},
        {"unsigned short long 0x01000005 to long", cv(USHORTLONG_TYPE, 0x01000005), LONG_TYPE, 5},
    };
    for (const ConvertCase &c : cases) {
        // const_convert overwrites its argument, and the rows are const, so the conversion needs
        // its own copy.
        ConstValue v = c.from;
        const_convert(v, c.target);
        EXPECT_EQ(v.type, c.target) << c.what;
        EXPECT_EQ(const_uint_value(v), c.word) << c.what;
    }
}

TEST(ConstValueTest, NarrowConversionKeepsTheUpperBytes)
{
    ConstValue v = cv(LONG_TYPE, 0xAABBCCDD);
    const_convert(v, INT_TYPE);
    // The raw word is read because const_uint_value would return just 0xCCDD for an int and hide
    // whether the upper half survived.
    EXPECT_EQ(static_cast<uint32_t>(v.value.int32), 0xAABBCCDDu);
    const_convert(v, UCHAR_TYPE);
    // On a little-endian host bytes[0] is the low byte of 0xAABBCCDD and bytes[3] the high one.
    // The second narrowing must leave the high byte alone as well.
    EXPECT_EQ(v.value.bytes[0], 0xDD);
    EXPECT_EQ(v.value.bytes[3], 0xAA);
}

TEST(ConstValueTest, ConvertToFloatReadsBySignedness)
{
    // The same bits give different floats depending on the source type: 0xFFFF is -1.0 from int
    // and 65535.0 from unsigned int.
    ConstValue a = cv(INT_TYPE, 0xFFFF);
    const_convert(a, FLOAT_TYPE);
    EXPECT_EQ(a.type, FLOAT_TYPE);
    EXPECT_FLOAT_EQ(a.value.flt, -1.0f);

    ConstValue b = cv(UINT_TYPE, 0xFFFF);
    const_convert(b, FLOAT_TYPE);
    EXPECT_FLOAT_EQ(b.value.flt, 65535.0f);

    ConstValue c = cv(ULONG_TYPE, 0xFFFFFFFF);
    const_convert(c, FLOAT_TYPE);
    // A float keeps 24 significant bits, so 4294967295 cannot be held exactly and rounds up to
    // 2^32. A signed reading would have given -1.0.
    EXPECT_FLOAT_EQ(c.value.flt, 4294967296.0f);

    // 2^24 + 1 is a tie between two floats and rounds to even.
    ConstValue d = cv(LONG_TYPE, 16777217);
    const_convert(d, FLOAT_TYPE);
    EXPECT_EQ(d.value.flt, 16777216.0f);

    ConstValue e = makeFloatConstValue(2.5f);
    const_convert(e, FLOAT_TYPE);
    EXPECT_EQ(e.value.flt, 2.5f);

    // A short long is read at 24 bits, also when a sum carried past bit 23.
    ConstValue g = cv(SHORTLONG_TYPE, 0x00800000);
    const_convert(g, FLOAT_TYPE);
    EXPECT_EQ(g.value.flt, -8388608.0f);
    // Masked to 24 bits, 0x01FFFFFF is 0x00FFFFFF, or 16777215. That number fits a float exactly,
    // so the check can use plain equality.
    ConstValue h = cv(USHORTLONG_TYPE, 0x01FFFFFF);
    const_convert(h, FLOAT_TYPE);
    EXPECT_EQ(h.value.flt, 16777215.0f);
}

TEST(ConstValueTest, UsualConversionWidensTheLowerCode)
{
    ConstValue a = cv(CHAR_TYPE, 0xFF);
    ConstValue b = cv(UINT_TYPE, 3);
    // The char reads as -1 and is then stored as a 16-bit unsigned value, hence 0xFFFF and not
    // 0xFF. The operand that already has the higher code keeps its type.
    const_usual_conversion(a, b);
    EXPECT_EQ(a.type, UINT_TYPE);
    EXPECT_EQ(const_uint_value(a), 0xFFFFu);
    EXPECT_EQ(b.type, UINT_TYPE);

    ConstValue c = makeFloatConstValue(1.0f);
    ConstValue d = cv(LONG_TYPE, 7);
    // Here the second operand has the lower code, which shows that the choice depends on the codes
    // and not on the argument order.
    const_usual_conversion(c, d);
    EXPECT_EQ(d.type, FLOAT_TYPE);
    EXPECT_FLOAT_EQ(d.value.flt, 7.0f);
}

struct IncrementCase {
    const char *what;
    ConstValue before;
    uint8_t type;
    uint32_t word;
};

TEST(ConstValueTest, IncrementWidensAtTheTopOfTheRange)
{
    // A value at the maximum of its type moves to the next code, so uint 65535 becomes short long
    // 65536. The test is on the value, not on the bits: int 0xFFFF is -1 and goes to 0 without
    // widening. Unsigned long has no wider integer code to move to, so it wraps.
    const IncrementCase cases[] = {
        {"char 127", cv(CHAR_TYPE, 127), UCHAR_TYPE, 128},
        {"char -5", cv(CHAR_TYPE, 0xFB), CHAR_TYPE, 0xFC},
        {"char -1 wraps to 0", cv(CHAR_TYPE, 0xFF), CHAR_TYPE, 0},
        {"uchar 255", cv(UCHAR_TYPE, 255), INT_TYPE, 256},
        {"int 32767", cv(INT_TYPE, 32767), UINT_TYPE, 32768},
        {"int -1 wraps to 0", cv(INT_TYPE, 0xFFFF), INT_TYPE, 0},
        {"uint 65535", cv(UINT_TYPE, 65535), SHORTLONG_TYPE, 65536},
        {"short long 0x7FFFFF", cv(SHORTLONG_TYPE, 0x7FFFFF), USHORTLONG_TYPE, 0x800000},
        {"short long -1 does not widen", cv(SHORTLONG_TYPE, 0xFFFFFFFF), SHORTLONG_TYPE, 0},
        {"unsigned short long 0xFFFFFF", cv(USHORTLONG_TYPE, 0xFFFFFF), LONG_TYPE, 0x1000000},
        {"long 2147483647", cv(LONG_TYPE, 0x7FFFFFFF), ULONG_TYPE, 0x80000000},
        {"long -1", cv(LONG_TYPE, 0xFFFFFFFF), LONG_TYPE, 0},
        {"ulong wraps and keeps its code", cv(ULONG_TYPE, 0xFFFFFFFF), ULONG_TYPE, 0},
    };
    for (const IncrementCase &c : cases) {
        ConstValue v = c.before;
        const_increment(v);
        EXPECT_EQ(v.type, c.type) << c.what;
        EXPECT_EQ(const_uint_value(v), c.word) << c.what;
    }

    ConstValue f = makeFloatConstValue(1.5f);
    const_increment(f);
    EXPECT_FLOAT_EQ(f.value.flt, 2.5f);
}

TEST(ConstValueTest, NegativeValuesOfSignedCodes)
{
    // The sign comes from the top bit of the type's own width: int 0xFFFF0000 has zero in its low
    // 16 bits and is not negative, while short long 0x00800000 is negative because bit 23 is set,
    // even without sign extension.
    const struct {
        const char *what;
        ConstValue value;
        bool negative;
    } cases[] = {
        {"char -1", cv(CHAR_TYPE, 0xFF), true},
        {"char 127", cv(CHAR_TYPE, 0x7F), false},
        {"uchar 255", cv(UCHAR_TYPE, 0xFF), false},
        {"int -32768", cv(INT_TYPE, 0x8000), true},
        {"int 0 with upper bytes set", cv(INT_TYPE, 0xFFFF0000), false},
        {"uint 0xFFFF", cv(UINT_TYPE, 0xFFFF), false},
        {"short long -1", cv(SHORTLONG_TYPE, 0xFFFFFFFF), true},
        {"short long with bit 23", cv(SHORTLONG_TYPE, 0x00800000), true},
        {"short long 0x7FFFFF", cv(SHORTLONG_TYPE, 0x007FFFFF), false},
        {"unsigned short long 0xFFFFFF", cv(USHORTLONG_TYPE, 0x00FFFFFF), false},
        {"long -1", cv(LONG_TYPE, 0xFFFFFFFF), true},
        {"long 0", cv(LONG_TYPE, 0), false},
        {"ulong max", cv(ULONG_TYPE, 0xFFFFFFFF), false},
        {"float -1.0 is no integer", makeFloatConstValue(-1.0f), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(constIsNegative(c.value), c.negative) << c.what;
}

TEST(ConstValueTest, TypeBits)
{
    // The last row uses a code that is none of the constant types and pins the fallback of 8 bits.
    const struct {
        uint8_t type;
        int bits;
    } cases[] = {{CHAR_TYPE, 8},  {UCHAR_TYPE, 8},  {INT_TYPE, 16}, {UINT_TYPE, 16},
                 {SHORTLONG_TYPE, 24}, {USHORTLONG_TYPE, 24}, {LONG_TYPE, 32},
                 {ULONG_TYPE, 32}, {FLOAT_TYPE, 32}, {42, 8}};
    // The cast makes a failure print the code as a number, since a uint8_t would be streamed as a
    // character.
    for (const auto &c : cases)
        EXPECT_EQ(constTypeBits(c.type), c.bits) << int(c.type);
}

}  // namespace
