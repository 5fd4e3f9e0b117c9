// The target's integer kinds and values (see intvalue.h).
#include "intvalue.h"

namespace randcheck {

// Maps widths to kinds by the enum's order and converts between numbers and masked bit patterns,
// working in 64 bits so that every kind's range fits.
IntKind kindOf(int bits, bool isSigned)
{
    // Only 8, 16, 24 or 32 bits are valid, unchecked; 24 unsigned gives 2 * 2 + 1 = 5, U24.
    return static_cast<IntKind>(2 * (bits / 8 - 1) + (isSigned ? 0 : 1));
}

std::int64_t kindMin(IntKind k)
{
    return kindSigned(k) ? -(static_cast<std::int64_t>(1) << (kindBits(k) - 1)) : 0;
}

std::int64_t kindMax(IntKind k)
{
    return kindSigned(k) ? (static_cast<std::int64_t>(1) << (kindBits(k) - 1)) - 1 : kindMask(k);
}

const char *kindName(IntKind k)
{
    // Indexed by the enum's value, so the order must match IntKind.
    static const char *const names[kKindCount] = {"s8", "u8", "s16", "u16", "s24", "u24", "s32", "u32"};
    return names[static_cast<int>(k)];
}

std::int64_t Value::number() const
{
    // A set sign bit takes off 2^width: S8 bits 0xFF give 255 - 256 = -1.
    if (kindSigned(kind) && (bits >> (kindBits(kind) - 1)) != 0)
        return static_cast<std::int64_t>(bits) - (static_cast<std::int64_t>(1) << kindBits(kind));
    return bits;
}

Value makeValue(std::int64_t number, IntKind kind)
{
    Value v;
    v.kind = kind;
    // Wraps modulo 2^width: -1 as U16 becomes 0xFFFF, 300 as U8 becomes 44.
    v.bits = static_cast<std::uint32_t>(static_cast<std::uint64_t>(number)) & kindMask(kind);
    return v;
}

} // namespace randcheck
