// The typing rules of the two modes (see dialect.h).
#include "dialect.h"

#include <cstdio>

namespace randcheck {

// Works out which kind and value operands and integer constants take in each of the two modes.
// promoted() is the first step of common(), so an operation's operands are widened before their
// sizes are compared. For constants, unsignedLiteralKind() chooses between the two typing rules,
// literalValue() builds the number on that kind and applies the minus sign, and literalKind()
// reads the kind off the finished value, so the two cannot disagree. Nothing here keeps state.
std::vector<std::vector<std::string>> Mode::optionSets() const
{
    if (promote)
        return {{"-Oi+"}, {"-Oi+", "-O-"}};
    return {{}, {"-O-"}};
}

IntKind promoted(IntKind k, Mode mode)
{
    if (mode.promote && kindBits(k) == 8)
        return IntKind::S16;
    return k;
}

IntKind common(IntKind a, IntKind b, Mode mode)
{
    a = promoted(a, mode);
    b = promoted(b, mode);
    if (a == b)
        return a;
    if (kindSigned(a) == kindSigned(b))
        return kindBits(a) > kindBits(b) ? a : b;
    const IntKind u = kindSigned(a) ? b : a;
    const IntKind s = kindSigned(a) ? a : b;
    // With U8 and S16 in the default mode the signed side is wider, so S16 results; U16 and S16
    // tie, so U16 wins.
    return kindBits(u) < kindBits(s) ? s : u;
}

IntKind truthKind(Mode mode) { return mode.promote ? IntKind::S16 : IntKind::S8; }

std::string literalText(const Literal &lit)
{
    char digits[24];
    switch (lit.base) {
    case Literal::Base::Hex:
        std::snprintf(digits, sizeof digits, "0x%X", static_cast<unsigned>(lit.magnitude));
        break;
    case Literal::Base::Oct:
        std::snprintf(digits, sizeof digits, "0%o", static_cast<unsigned>(lit.magnitude));
        break;
    case Literal::Base::Dec:
        std::snprintf(digits, sizeof digits, "%u", static_cast<unsigned>(lit.magnitude));
        break;
    }
    std::string text = lit.negated ? "-" : "";
    text += digits;
    if (lit.suffixU)
        text += "U";
    if (lit.suffixL)
        text += "L";
    return text;
}

namespace {

// By value alone: the default mode's rule.
IntKind defaultKind(const Literal &lit)
{
    const std::uint32_t v = lit.magnitude;
    IntKind k;
    // 200 falls in the second step and is U8 even without a suffix; 40000 is U16.
    if (v < 0x80)
        k = lit.suffixU ? IntKind::U8 : IntKind::S8;
    else if (v < 0x100)
        k = IntKind::U8;
    else if (v < 0x8000)
        k = lit.suffixU ? IntKind::U16 : IntKind::S16;
    else if (v < 0x10000)
        k = IntKind::U16;
    else if (v < 0x800000)
        k = lit.suffixU ? IntKind::U24 : IntKind::S24;
    else if (v < 0x1000000)
        k = IntKind::U24;
    else if (v < 0x80000000u)
        k = lit.suffixU ? IntKind::U32 : IntKind::S32;
    else
        k = IntKind::U32;
    // Runs after the steps because L overrides the size they found: 5L is S32, not S8.
    if (lit.suffixL)
        k = lit.suffixU ? IntKind::U32 : IntKind::S32;
    return k;
}

// C's rule with a 16-bit int and a 32-bit long.
IntKind cKind(const Literal &lit)
{
    const std::uint32_t v = lit.magnitude;
    const bool decimal = lit.base == Literal::Base::Dec;
    if (lit.suffixU)
        return !lit.suffixL && v <= 0xFFFF ? IntKind::U16 : IntKind::U32;
    if (!lit.suffixL && v <= 0x7FFF)
        return IntKind::S16;
    // 40000 skips this line and becomes S32, while 0x9C40, the same number, becomes U16.
    if (!lit.suffixL && !decimal && v <= 0xFFFF)
        return IntKind::U16;
    return v <= 0x7FFFFFFF ? IntKind::S32 : IntKind::U32;
}

// The smallest signed kind that holds the number.
IntKind smallestSigned(std::int64_t n)
{
    for (IntKind k : {IntKind::S8, IntKind::S16, IntKind::S24})
        if (n >= kindMin(k) && n <= kindMax(k))
            return k;
    return IntKind::S32;
}

} // namespace

IntKind unsignedLiteralKind(const Literal &lit, Mode mode)
{
    return mode.promote ? cKind(lit) : defaultKind(lit);
}

Value literalValue(const Literal &lit, Mode mode)
{
    const IntKind k = unsignedLiteralKind(lit, mode);
    const Value plain = makeValue(lit.magnitude, k);
    if (!lit.negated)
        return plain;
    // The kind stays, so a negated unsigned constant wraps: -0x8000 is U16 and gives 32768.
    if (mode.promote)
        return makeValue(-plain.number(), k);
    // Here the sign can change the kind: 128 alone is U8, but -128 fits S8.
    const std::int64_t n = -plain.number();
    return makeValue(n, smallestSigned(n));
}

IntKind literalKind(const Literal &lit, Mode mode) { return literalValue(lit, mode).kind; }

} // namespace randcheck
