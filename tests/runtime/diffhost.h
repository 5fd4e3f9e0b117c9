// The host side of the differential table (differential.h): the target's
// fixed widths and this system's choices where C leaves them open, for the
// host's C++ compiler. Included by the generated host program only.
#ifndef DIFFHOST_H
#define DIFFHOST_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <type_traits>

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

// ---------------------------------------------------------------------------
// Compound assignments as the dialect computes them: CA(t, op, v) is `t op v`
// for an object t (op one of += -= *= /= %= &= |= ^= <<= >>=), CAB the same
// for a bit-field t. t op v is done at the type the usual arithmetic
// conversions give: with C's integer promotions (a char becomes a 16-bit
// int) for an option set with -Oi+ (the runner runs the host program with
// the argument "promote" then: diffmodel::promote), without them otherwise
// (two chars stay chars; a signed and an unsigned char meet as unsigned
// chars). Then the
// result is converted to t's type. <<= and >>= shift t's promoted value (>>
// fills with zeros at that width). A float on either side makes it a float
// operation.
//
// The value v is typed by its host type, except a constant written as such
// (digits with an optional U or L suffix, optionally negated): it takes the
// type the compiler gives that text (by value by default; C's with -Oi+).
namespace diffmodel {

// The typing of the run: C's integer promotions and C's constant types
// (true) or the dialect's (false). main sets it from its argument before the
// first row runs, so one compiled program gives the values of both typings.
inline bool promote = false;

struct Kind {
    int bits;       // 8, 16, 24 or 32; 0 for float
    bool isSigned;
};

template <class T> struct KindOf;
template <> struct KindOf<char> { static constexpr Kind kind{8, true}; };
template <> struct KindOf<int8_t> { static constexpr Kind kind{8, true}; };
template <> struct KindOf<uint8_t> { static constexpr Kind kind{8, false}; };
template <> struct KindOf<int16_t> { static constexpr Kind kind{16, true}; };
template <> struct KindOf<uint16_t> { static constexpr Kind kind{16, false}; };
template <> struct KindOf<Int24<true>> { static constexpr Kind kind{24, true}; };
template <> struct KindOf<Int24<false>> { static constexpr Kind kind{24, false}; };
template <> struct KindOf<int32_t> { static constexpr Kind kind{32, true}; };
template <> struct KindOf<uint32_t> { static constexpr Kind kind{32, false}; };
template <> struct KindOf<long> { static constexpr Kind kind{32, true}; };
template <> struct KindOf<unsigned long> { static constexpr Kind kind{32, false}; };
template <> struct KindOf<float> { static constexpr Kind kind{0, true}; };

inline Kind promoted(Kind k)
{
    return promote && k.bits == 8 ? Kind{16, true} : k;
}

// The usual arithmetic conversions of two promoted integer kinds.
inline Kind common(Kind a, Kind b)
{
    if (a.isSigned == b.isSigned)
        return a.bits >= b.bits ? a : b;
    const Kind u = a.isSigned ? b : a;
    const Kind s = a.isSigned ? a : b;
    return u.bits < s.bits ? s : u;
}

// v cut to the kind's width, sign-extended when it is signed.
inline int64_t cut(int64_t v, Kind k)
{
    const uint64_t mask = (uint64_t(1) << k.bits) - 1;
    uint64_t bits = uint64_t(v) & mask;
    if (k.isSigned && (bits >> (k.bits - 1)) != 0)
        bits |= ~mask;
    return int64_t(bits);
}

// The kind of the smallest signed type that holds v.
inline Kind smallestSigned(int64_t v)
{
    for (int bits : {8, 16, 24})
        if (v >= -(int64_t(1) << (bits - 1)) && v < (int64_t(1) << (bits - 1)))
            return {bits, true};
    return {32, true};
}

// The kind the compiler gives a constant written as `text` (after the
// preprocessor: no blanks, parentheses allowed), or false when the text is
// not one constant.
inline bool constantKind(const char *text, Kind &kind)
{
    // The text without blanks and parentheses; a longer text than a
    // constant's is no constant. (No <string>: the header is compiled with
    // each generated program, and that header would be most of the compile.)
    char t[64];
    std::size_t length = 0;
    for (const char *p = text; *p; ++p) {
        if (*p == ' ' || *p == '(' || *p == ')')
            continue;
        if (length + 1 == sizeof t)
            return false;
        t[length++] = *p;
    }
    t[length] = '\0';
    bool negated = false;
    const char *digits = t;
    while (*digits == '-') {
        negated = !negated;
        ++digits;
    }
    if (*digits < '0' || *digits > '9')
        return false;
    char *end = nullptr;
    unsigned long long value = std::strtoull(digits, &end, 0);
    bool isUnsigned = false, isLong = false;
    for (; *end; ++end) {
        const char c = char(*end | 0x20);
        if (c == 'u')
            isUnsigned = true;
        else if (c == 'l')
            isLong = true;
        else
            return false;
    }
    const bool isDecimal = digits[0] != '0';
    if (promote) {
        // C's types with a 16-bit int; a negated constant keeps its type.
        if (!isLong && !isUnsigned && value <= 0x7FFF)
            kind = {16, true};
        else if (!isLong && (isUnsigned || !isDecimal) && value <= 0xFFFF)
            kind = {16, false};
        else if (!isUnsigned && value <= 0x7FFFFFFF)
            kind = {32, true};
        else
            kind = {32, false};
        return true;
    }
    // By value: the smallest type that holds it, unsigned when U asks for it
    // or the value needs the top bit; L makes it a long. A negated constant
    // takes the smallest signed type that holds its value.
    if (isLong)
        kind = {32, !isUnsigned && value <= 0x7FFFFFFF};
    else {
        kind = {32, false};
        for (int bits : {8, 16, 24, 32}) {
            const unsigned long long top = 1ull << (bits - 1);
            if (value < top) {
                kind = {bits, !isUnsigned};
                break;
            }
            if (value < 2 * top) {
                kind = {bits, false};
                break;
            }
        }
    }
    if (negated) {
        const int64_t read = cut(int64_t(value), kind);
        kind = smallestSigned(-read);
    }
    return true;
}

template <class T> int64_t intOf(const T &x) { return int64_t(x); }
template <bool S> int64_t intOf(const Int24<S> &x) { return int64_t(int32_t(x)); }

template <class T> float floatOf(const T &x) { return float(intOf(x)); }
inline float floatOf(float x) { return x; }

template <class T> T fromInt(int64_t v) { return T(v); }

enum class Op { Add, Sub, Mul, Div, Mod, And, Or, Xor, Shl, Shr };

inline Op opOf(const char *text)
{
    const char *names[] = {"+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "<<=", ">>="};
    for (int i = 0; i < 10; ++i)
        if (std::strcmp(text, names[i]) == 0)
            return Op(i);
    std::fprintf(stderr, "CA: unknown operator %s\n", text);
    std::exit(2);
}

// (T)(t op v) by the dialect's rules.
template <class T, class V> T compound(const T &t, const char *opText, const V &v, const char *valueText)
{
    const Op op = opOf(opText);
    const Kind tk = KindOf<T>::kind;
    Kind vk = KindOf<V>::kind;
    constantKind(valueText, vk);
    if (tk.bits == 0 || vk.bits == 0) {
        const float a = floatOf(t);
        const float b = floatOf(v);
        float r = op == Op::Add ? a + b : op == Op::Sub ? a - b : op == Op::Mul ? a * b : a / b;
        if (tk.bits == 0)
            return T(r);
        return fromInt<T>(int64_t(r));
    }
    if (op == Op::Shl || op == Op::Shr) {
        const Kind at = promoted(tk);
        const int n = int(uint8_t(intOf(v)));
        const int64_t a = cut(intOf(t), at);
        const uint64_t mask = (uint64_t(1) << at.bits) - 1;
        const int64_t r = op == Op::Shl ? int64_t(uint64_t(a) << n) : int64_t((uint64_t(a) & mask) >> n);
        return fromInt<T>(cut(r, at));
    }
    const Kind at = common(promoted(tk), promoted(vk));
    const int64_t a = cut(intOf(t), at);
    const int64_t b = cut(intOf(v), at);
    const uint64_t ua = uint64_t(a) & ((uint64_t(1) << at.bits) - 1);
    const uint64_t ub = uint64_t(b) & ((uint64_t(1) << at.bits) - 1);
    int64_t r = 0;
    switch (op) {
    case Op::Add: r = a + b; break;
    case Op::Sub: r = a - b; break;
    case Op::Mul: r = int64_t(uint64_t(a) * uint64_t(b)); break;
    case Op::Div: r = at.isSigned ? a / b : int64_t(ua / ub); break;
    case Op::Mod: r = at.isSigned ? a % b : int64_t(ua % ub); break;
    case Op::And: r = a & b; break;
    case Op::Or: r = a | b; break;
    case Op::Xor: r = a ^ b; break;
    default: break;
    }
    return fromInt<T>(cut(r, at));
}

template <class T, class V> T &compoundAssign(T &t, const char *opText, const V &v, const char *valueText)
{
    return t = compound(t, opText, v, valueText);
}

} // namespace diffmodel

// The target is evaluated once (a bit-field twice: keep its way free of side effects).
#define CA(t, op, v) (diffmodel::compoundAssign((t), #op, (v), #v))
#define CAB(t, op, v) ((t) = diffmodel::compound<std::remove_cv_t<std::remove_reference_t<decltype((t))>>>((t), #op, (v), #v))
// An expression whose value the host's C cannot give (a constant's type
// depends on the width of int): the host takes the value written beside it.
#define TARGET(x, value) (value)

// The host program's command line: no argument for the dialect's typing,
// "promote" for C's. Anything else is a fault of the runner.
inline void diffTypingFrom(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "promote") == 0)
        diffmodel::promote = true;
    else if (argc != 1) {
        std::fprintf(stderr, "usage: %s [promote]\n", argv[0]);
        std::exit(2);
    }
}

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
