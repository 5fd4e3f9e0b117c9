// The host side of the differential table (differential.h): the target's
// fixed widths and this system's choices where C leaves them open, for the
// host's C++ compiler. Included by the generated host program only.
#ifndef DIFFHOST_H
#define DIFFHOST_H

#include <cstdint>
#include <cstdio>
#include <cstring>

typedef int8_t s8;
typedef uint8_t u8;
typedef int16_t s16;
typedef uint16_t u16;
typedef int32_t s32;
typedef uint32_t u32;

// short long: 24 bits. The value is kept cut to 24 bits (sign-extended when
// signed); arithmetic on it runs in 32 bits and is cut again where the result
// is stored, which gives the target's value for one operation per statement.
template <bool Signed> class Int24 {
public:
    Int24() : cValue(0) {}
    Int24(long long x) : cValue(cut(x)) {}
    operator int32_t() const { return cValue; }

    Int24 &operator+=(long long x) { return *this = cValue + x; }
    Int24 &operator-=(long long x) { return *this = cValue - x; }
    Int24 &operator*=(long long x) { return *this = static_cast<long long>(cValue) * x; }
    Int24 &operator/=(long long x) { return *this = cValue / x; }
    Int24 &operator%=(long long x) { return *this = cValue % x; }
    Int24 &operator&=(long long x) { return *this = cValue & x; }
    Int24 &operator|=(long long x) { return *this = cValue | x; }
    Int24 &operator^=(long long x) { return *this = cValue ^ x; }
    Int24 &operator<<=(int n) { return *this = static_cast<long long>(cValue) << n; }
    Int24 &operator>>=(int n) { return *this = (static_cast<uint32_t>(cValue) & 0xFFFFFFu) >> n; }
    Int24 &operator++() { return *this = cValue + 1; }
    Int24 &operator--() { return *this = cValue - 1; }
    Int24 operator++(int)
    {
        Int24 old = *this;
        ++*this;
        return old;
    }
    Int24 operator--(int)
    {
        Int24 old = *this;
        --*this;
        return old;
    }

private:
    static int32_t cut(long long x)
    {
        const uint32_t bits = static_cast<uint32_t>(x) & 0xFFFFFFu;
        if (Signed && (bits & 0x800000u) != 0)
            return static_cast<int32_t>(bits | 0xFF000000u);
        return static_cast<int32_t>(bits);
    }

    int32_t cValue;     // first in the object: its low three bytes are the target's bytes
};

typedef Int24<true> s24;
typedef Int24<false> u24;

// Memory and range words of the target's C.
#define rom
#define near
#define far

// Right shift: a negative value is shifted in zeros at its promoted width
// (16 bits for char and int, 24 for short long, 32 for long).
inline int16_t SHR(int8_t x, int n) { return static_cast<int16_t>(static_cast<uint16_t>(x) >> n); }
inline int16_t SHR(uint8_t x, int n) { return static_cast<int16_t>(x >> n); }
inline int16_t SHR(int16_t x, int n) { return static_cast<int16_t>(static_cast<uint16_t>(x) >> n); }
inline uint16_t SHR(uint16_t x, int n) { return static_cast<uint16_t>(x >> n); }
inline s24 SHR(s24 x, int n) { return s24((static_cast<uint32_t>(int32_t(x)) & 0xFFFFFFu) >> n); }
inline u24 SHR(u24 x, int n) { return u24(static_cast<uint32_t>(int32_t(x)) >> n); }
inline int32_t SHR(int32_t x, int n) { return static_cast<int32_t>(static_cast<uint32_t>(x) >> n); }
inline uint32_t SHR(uint32_t x, int n) { return x >> n; }

// A byte's own right shift (no promotion, the target's default): zeros
// enter at bit 7, for signed bytes too. SHR8A is its assignment.
inline uint8_t SHR8(int8_t x, int n) { return static_cast<uint8_t>(static_cast<uint8_t>(x) >> n); }
inline uint8_t SHR8(uint8_t x, int n) { return static_cast<uint8_t>(x >> n); }
#define SHR8A(x, n) ((x) = SHR8((x), (n)))

// One printed value, as dalvosim prints a global: the bytes from memory,
// little-endian, in decimal and in hex with two digits a byte.
inline void diffPrint(const char *name, const void *at, unsigned size)
{
    unsigned char bytes[8] = {0};
    std::memcpy(bytes, at, size);
    unsigned long long value = 0;
    for (unsigned i = size; i-- > 0;)
        value = value << 8 | bytes[i];
    std::printf("%s = %llu (0x%0*llX)\n", name, value, static_cast<int>(2 * size), value);
}

// A float in the target's layout: the exponent in the high byte, the sign in
// bit 23, the mantissa below it.
inline void diffPrint(const char *name, const float *at, unsigned)
{
    uint32_t ieee;
    std::memcpy(&ieee, at, 4);
    const uint32_t target = (ieee & 0x7FFFFFu) | (ieee >> 31) << 23 | ((ieee >> 23) & 0xFFu) << 24;
    diffPrint(name, &target, 4);
}

#endif
