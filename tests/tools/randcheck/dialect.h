// The typing rules of the target's C in the two modes the checker runs:
//
// - the default mode (no integer promotion): an operation on chars stays a
//   char operation; two operands meet at the larger size, at equal sizes the
//   unsigned kind wins, and an unsigned operand smaller than the signed one
//   joins the signed kind; comparisons, !, && and || give a plain char 0 or
//   1; an integer constant is typed by its value (below 0x80 a char, below
//   0x100 an unsigned char, then int, unsigned int, short long, ...; a U
//   suffix makes the signed choices unsigned, an L suffix makes it a long),
//   and a negated constant takes the smallest signed kind that holds it;
// - -Oi+: C's rules with a 16-bit int: char operands are promoted to int
//   first, the results of comparisons are ints, and a constant has the type
//   C gives it by its value, its suffix and whether it is decimal (int, then
//   long for decimals; int, unsigned int, long, unsigned long for
//   hexadecimal and octal ones); a negated constant keeps its type.
//
// Everything else is common to both: values wrap at their width, division
// truncates toward zero, a right shift fills with zeros at the (promoted)
// width of the shifted value whatever its signedness.
//
// Also common to both: signed values wrap too, as do left shifts of negative
// values; t op= v is t = (T)(t op v) at the type t op v has; a bit-field
// reads as a char of its signedness and stores its low bits; case labels are
// converted to the controlling value's promoted type.
#ifndef RANDCHECK_DIALECT_H
#define RANDCHECK_DIALECT_H

#include <string>
#include <vector>

#include "intvalue.h"

namespace randcheck {

struct Mode {
    bool promote = false;   // -Oi+

    // "default" or "Oi+".
    const char *name() const { return promote ? "Oi+" : "default"; }
    // The compiler's option sets that follow this mode: as is and with -O-.
    std::vector<std::vector<std::string>> optionSets() const;
};

// The kind an operand takes before an operation: int for chars with -Oi+.
IntKind promoted(IntKind k, Mode mode);
// The kind two operands meet at (after promotion).
IntKind common(IntKind a, IntKind b, Mode mode);
// The kind of a comparison's, !'s, &&'s and ||'s result.
IntKind truthKind(Mode mode);

// An integer constant as written: digits in a base, suffixes, and a minus
// sign in front (unary minus applied to the constant).
struct Literal {
    enum class Base : std::uint8_t { Dec, Hex, Oct };
    std::uint32_t magnitude = 0;
    bool negated = false;
    bool suffixU = false;
    bool suffixL = false;
    Base base = Base::Dec;
};

std::string literalText(const Literal &lit);
IntKind literalKind(const Literal &lit, Mode mode);
Value literalValue(const Literal &lit, Mode mode);
// The kind of the constant without its minus sign.
IntKind unsignedLiteralKind(const Literal &lit, Mode mode);

} // namespace randcheck

#endif
