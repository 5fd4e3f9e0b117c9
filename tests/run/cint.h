// The integers of C on the target, computed on the host: the reference side
// of the sequences' semantic tables.
//
// char is 8 bits, int 16, short long 24, long 32. cint::Int<N, S> is an
// N-byte integer, signed when S; the typedefs i8, u8, i16, u16, i24, u24,
// i32 and u32 name them in a table row's C. Expressions over them follow C's
// rules with these widths, so that the host computes what the target must:
// - operands are promoted to int (i16) below int's size, and two operands
//   meet in the usual arithmetic conversions (the larger size wins; at equal
//   sizes unsigned wins);
// - results wrap to their type's width; a conversion keeps the value's low
//   bytes (a signed value widens with its sign);
// - division and remainder truncate toward zero;
// - a right shift of a negative signed value fills with zeros (this
//   system's choice);
// - a compare, !, && and || give an int 0 or 1.
// A host integer in an expression stands for a C int constant: it must fit
// in 16 signed bits (write wider constants as u16(0x8000), i32(70000), ...).
// What C leaves undefined (division by zero, a shift count below 0 or not
// below the promoted width) is refused by TQ_ASSERT: a case must not reach it.
#ifndef CINT_H
#define CINT_H

#include <cstdint>

#include "tqassert.h"

namespace cint {

template <int N, bool S>
class Int {
    static_assert(N >= 1 && N <= 4, "a C integer of 1 to 4 bytes");

public:
    static constexpr int kSize = N;
    static constexpr bool kSigned = S;
    static constexpr uint32_t kMask = N == 4 ? 0xFFFFFFFFu : (1u << (8 * N)) - 1;

    constexpr Int() = default;
    // From a host integer: its low N bytes (C's conversion).
    constexpr Int(long long value) : cBits(static_cast<uint32_t>(value) & kMask) {}
    // From another C integer: its value (a signed one widens with its sign),
    // then the low N bytes.
    template <int M, bool T>
    constexpr Int(Int<M, T> other) : cBits(static_cast<uint32_t>(other.value()) & kMask)
    {
    }
    static constexpr Int fromBits(uint32_t bits) { return Int(static_cast<long long>(bits & kMask)); }

    // The bytes, zero-extended.
    constexpr uint32_t bits() const { return cBits; }
    // The value C gives it.
    constexpr int64_t value() const
    {
        if (S && (cBits >> (8 * N - 1)) != 0)
            return static_cast<int64_t>(cBits) - (static_cast<int64_t>(1) << (8 * N));
        return cBits;
    }
    explicit constexpr operator bool() const { return cBits != 0; }

    template <class T>
    Int &operator+=(T y) { return *this = *this + y; }
    template <class T>
    Int &operator-=(T y) { return *this = *this - y; }
    template <class T>
    Int &operator*=(T y) { return *this = *this * y; }
    template <class T>
    Int &operator/=(T y) { return *this = *this / y; }
    template <class T>
    Int &operator%=(T y) { return *this = *this % y; }
    template <class T>
    Int &operator&=(T y) { return *this = *this & y; }
    template <class T>
    Int &operator|=(T y) { return *this = *this | y; }
    template <class T>
    Int &operator^=(T y) { return *this = *this ^ y; }
    template <class T>
    Int &operator<<=(T y) { return *this = *this << y; }
    template <class T>
    Int &operator>>=(T y) { return *this = *this >> y; }
    Int &operator++() { return *this = *this + 1; }
    Int &operator--() { return *this = *this - 1; }
    Int operator++(int)
    {
        const Int old = *this;
        ++*this;
        return old;
    }
    Int operator--(int)
    {
        const Int old = *this;
        --*this;
        return old;
    }

private:
    uint32_t cBits = 0;
};

using i8 = Int<1, true>;
using u8 = Int<1, false>;
using i16 = Int<2, true>;
using u16 = Int<2, false>;
using i24 = Int<3, true>;
using u24 = Int<3, false>;
using i32 = Int<4, true>;
using u32 = Int<4, false>;

// Integer promotion: below int's size to int.
template <class A>
struct Promoted;
template <int N, bool S>
struct Promoted<Int<N, S>> {
    using type = Int<(N < 2 ? 2 : N), (N < 2 ? true : S)>;
};

// The usual arithmetic conversions of two promoted types.
template <class A, class B>
struct Common;
template <int N, bool S, int M, bool T>
struct Common<Int<N, S>, Int<M, T>> {
    using type = Int<(N > M ? N : M), (N > M ? S : M > N ? T : (S && T))>;
};
template <class A, class B>
using CommonOf = typename Common<typename Promoted<A>::type, typename Promoted<B>::type>::type;

// A host integer in an expression: a C int constant.
inline i16 constant(long long value)
{
    TQ_ASSERT(value >= -32768 && value <= 32767);
    return i16(value);
}

template <class A, class B>
inline CommonOf<A, B> quotient(A x, B y)
{
    using R = CommonOf<A, B>;
    const R a(x), b(y);
    TQ_ASSERT(b.bits() != 0);
    return R(static_cast<long long>(a.value() / b.value()));
}

template <class A, class B>
inline CommonOf<A, B> remainder(A x, B y)
{
    using R = CommonOf<A, B>;
    const R a(x), b(y);
    TQ_ASSERT(b.bits() != 0);
    return R(static_cast<long long>(a.value() % b.value()));
}

template <class A, class B>
inline typename Promoted<A>::type shiftLeft(A x, B count)
{
    using R = typename Promoted<A>::type;
    const int64_t n = count.value();
    TQ_ASSERT(n >= 0 && n < 8 * R::kSize);
    return R::fromBits(static_cast<uint32_t>(static_cast<uint64_t>(R(x).bits()) << n));
}

// Zeros come in from the left whatever the sign.
template <class A, class B>
inline typename Promoted<A>::type shiftRight(A x, B count)
{
    using R = typename Promoted<A>::type;
    const int64_t n = count.value();
    TQ_ASSERT(n >= 0 && n < 8 * R::kSize);
    return R::fromBits(R(x).bits() >> n);
}

// Operators between two C integers, and between a C integer and a host
// integer constant.
#define CINT_ARITHMETIC(op, compute)                                                                         \
    template <int N, bool S, int M, bool T>                                                                  \
    inline CommonOf<Int<N, S>, Int<M, T>> operator op(Int<N, S> x, Int<M, T> y)                              \
    {                                                                                                        \
        using R = CommonOf<Int<N, S>, Int<M, T>>;                                                            \
        const R a(x), b(y);                                                                                  \
        return compute;                                                                                      \
    }                                                                                                        \
    template <int N, bool S>                                                                                 \
    inline CommonOf<Int<N, S>, i16> operator op(Int<N, S> x, long long y) { return x op constant(y); }      \
    template <int N, bool S>                                                                                 \
    inline CommonOf<i16, Int<N, S>> operator op(long long x, Int<N, S> y) { return constant(x) op y; }
CINT_ARITHMETIC(+, R(static_cast<long long>(a.bits()) + b.bits()))
CINT_ARITHMETIC(-, R(static_cast<long long>(a.bits()) - b.bits()))
CINT_ARITHMETIC(*, R(static_cast<long long>(static_cast<uint64_t>(a.bits()) * b.bits())))
CINT_ARITHMETIC(&, R(static_cast<long long>(a.bits() & b.bits())))
CINT_ARITHMETIC(|, R(static_cast<long long>(a.bits() | b.bits())))
CINT_ARITHMETIC(^, R(static_cast<long long>(a.bits() ^ b.bits())))
CINT_ARITHMETIC(/, quotient(a, b))
CINT_ARITHMETIC(%, remainder(a, b))
#undef CINT_ARITHMETIC

#define CINT_COMPARE(op)                                                                                     \
    template <int N, bool S, int M, bool T>                                                                  \
    inline i16 operator op(Int<N, S> x, Int<M, T> y)                                                         \
    {                                                                                                        \
        using R = CommonOf<Int<N, S>, Int<M, T>>;                                                            \
        return i16(R(x).value() op R(y).value() ? 1 : 0);                                                   \
    }                                                                                                        \
    template <int N, bool S>                                                                                 \
    inline i16 operator op(Int<N, S> x, long long y) { return x op constant(y); }                           \
    template <int N, bool S>                                                                                 \
    inline i16 operator op(long long x, Int<N, S> y) { return constant(x) op y; }
CINT_COMPARE(<)
CINT_COMPARE(>)
CINT_COMPARE(<=)
CINT_COMPARE(>=)
CINT_COMPARE(==)
CINT_COMPARE(!=)
#undef CINT_COMPARE

template <int N, bool S, int M, bool T>
inline typename Promoted<Int<N, S>>::type operator<<(Int<N, S> x, Int<M, T> y) { return shiftLeft(x, y); }
template <int N, bool S>
inline typename Promoted<Int<N, S>>::type operator<<(Int<N, S> x, long long y) { return shiftLeft(x, constant(y)); }
template <int N, bool S, int M, bool T>
inline typename Promoted<Int<N, S>>::type operator>>(Int<N, S> x, Int<M, T> y) { return shiftRight(x, y); }
template <int N, bool S>
inline typename Promoted<Int<N, S>>::type operator>>(Int<N, S> x, long long y) { return shiftRight(x, constant(y)); }

template <int N, bool S>
inline typename Promoted<Int<N, S>>::type operator-(Int<N, S> x)
{
    using R = typename Promoted<Int<N, S>>::type;
    return R(-static_cast<long long>(R(x).bits()));
}
template <int N, bool S>
inline typename Promoted<Int<N, S>>::type operator+(Int<N, S> x) { return x; }
template <int N, bool S>
inline typename Promoted<Int<N, S>>::type operator~(Int<N, S> x)
{
    using R = typename Promoted<Int<N, S>>::type;
    return R(static_cast<long long>(~R(x).bits()));
}
template <int N, bool S>
inline i16 operator!(Int<N, S> x) { return i16(x.bits() == 0 ? 1 : 0); }

} // namespace cint

#endif
