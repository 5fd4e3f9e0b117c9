// The integers of the target's C, on the host: eight kinds (char 8, int 16,
// short long 24, long 32 bits, each signed and unsigned) and values of them
// kept as their bits at the kind's width.
#ifndef RANDCHECK_INTVALUE_H
#define RANDCHECK_INTVALUE_H

#include <cstdint>

namespace randcheck {

// In order of width; the signed kind of a width comes first.
enum class IntKind : std::uint8_t { S8, U8, S16, U16, S24, U24, S32, U32 };

constexpr int kKindCount = 8;

inline int kindBits(IntKind k) { return 8 * (1 + static_cast<int>(k) / 2); }
inline int kindBytes(IntKind k) { return 1 + static_cast<int>(k) / 2; }
inline bool kindSigned(IntKind k) { return static_cast<int>(k) % 2 == 0; }
inline std::uint32_t kindMask(IntKind k) { return kindBits(k) == 32 ? 0xFFFFFFFFu : (1u << kindBits(k)) - 1; }
IntKind kindOf(int bits, bool isSigned);
// The smallest and largest number of a kind.
std::int64_t kindMin(IntKind k);
std::int64_t kindMax(IntKind k);
// "s8", "u16", ...: for messages.
const char *kindName(IntKind k);

// A value of a kind: its bits at the kind's width, zero above.
struct Value {
    std::uint32_t bits = 0;
    IntKind kind = IntKind::S16;

    // The number the bits stand for (negative when the kind is signed and
    // the top bit is set).
    std::int64_t number() const;
    bool isZero() const { return bits == 0; }
};

// The number cut to the kind's width (a conversion as the target makes it:
// the low bits are kept).
Value makeValue(std::int64_t number, IntKind kind);
inline Value convert(Value v, IntKind to) { return makeValue(v.number(), to); }

} // namespace randcheck

#endif
