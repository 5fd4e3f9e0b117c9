// Values of constants, the defined operator and the lookahead shared by the
// evaluator (expr_eval.cpp) and the directives.
#include "expr.h"

#include "ltescape.h"
#include "macro.h"
#include "ppstate.h"
#include "scanner.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Turns the text of constants into typed values and holds the state that the scanner, the
// evaluator and the directives share. The conversion routines and the defined operator return
// nothing: each leaves its result in one static value, which token_value() exposes. The evaluator
// moves through tokens with advance_token() and must copy that value before advancing, since the
// next constant overwrites it. Bad constants are reported and become a signed 0, so evaluation can
// go on.
ExprValue s_token_value;
// -1 means that no token is held; 0 cannot serve for that, because the evaluator takes it as an
// end of input.
int s_lookahead = -1;

const uint64_t SINT_MAX_VALUE = 2147483647u;
const uint64_t UINT_MAX_VALUE = 4294967295u;

int digit_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Larger than any base in use, so the caller's test against the base also stops at characters
    // that are no digits.
    return 99;
}

// Digits of the given base from text, saturating at limit.
uint64_t digits_value(const char *p, const char *end, int base, uint64_t limit)
{
    uint64_t v = 0;
    for (; p < end; ++p) {
        int d = digit_value(*p);
        if (d >= base)
            break;
        v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
        // With limit 4294967295, "4294967296" goes above it, is held at limit + 1 and comes back
        // as 4294967295. Even times 16 the held value fits easily in 64 bits, so later digits
        // cannot wrap it back into range.
        if (v > limit)
            v = limit + 1; // stays above the limit without overflowing
    }
    return v > limit ? limit : v;
}

} // namespace

ExprValue make_sint(int32_t v)
{
    ExprValue e;
    e.type = SINT;
    e.i = v;
    return e;
}

ExprValue make_uint(uint32_t v)
{
    ExprValue e;
    e.type = UINT;
    e.u = v;
    return e;
}

ExprValue make_real(double v)
{
    ExprValue e;
    e.type = REAL;
    e.r = v;
    return e;
}

// Only the member that the type selects counts; the others keep their default 0. A real -0.0 is
// zero, a NaN is not.
bool value_is_zero(const ExprValue &v)
{
    if (v.type == REAL)
        return v.r == 0.0;
    return (v.type == SINT ? static_cast<uint32_t>(v.i) : v.u) == 0;
}

ExprValue &token_value() { return s_token_value; }

void convert_char_constant(const char *text, size_t length)
{
    // A constant put together by an expansion may hold marker bytes (an
    // argument inserted between the apostrophes); they are no part of it.
    std::string chars;
    chars.reserve(length);
    for (size_t i = 0; i < length; ++i)
        if (text[i] != MARK_SEPARATOR && text[i] != MARK_NO_EXPAND)
            chars += text[i];
    const char *p = chars.data();
    const char *end = p + chars.size();
    // The wide prefix is dropped and changes nothing: L'a' and 'a' both give 97.
    if (p < end && *p == 'L')
        ++p;
    ++p;      // opening apostrophe
    --end;    // closing apostrophe
    // An empty constant gives 0 without a message.
    if (p >= end) {
        s_token_value = make_sint(0);
        return;
    }
    // A character constant has type int; its value is that of its first
    // character.
    if (*p != '\\') {
        // Going through unsigned char keeps bytes above 127 positive: 0xE9 gives 233, not -23.
        // Further characters are ignored, so 'ab' gives 97.
        s_token_value = make_sint(static_cast<unsigned char>(*p));
        return;
    }
    // A backslash with nothing after it is caught here, so the escape reader is only called with a
    // character following it.
    if (p + 1 == end) {
        report_message("unknown escape sequence");
        s_token_value = make_sint(0);
        return;
    }
    const LtEscape escape = ltescapeRead(p, end, LtEscapeDialect{false, false});
    uint64_t v = escape.value;
    if (escape.fault == LTESCAPE_UNKNOWN) {
        report_message("unknown escape sequence");
        v = 0;
    }
    // A numeric escape beyond the signed 32-bit range saturates.
    if (v > SINT_MAX_VALUE)
        v = SINT_MAX_VALUE;
    s_token_value = make_sint(static_cast<int32_t>(v));
}

void convert_integer_constant(const char *text, size_t length, bool decimal)
{
    const char *end = text + length;
    bool is_unsigned = false;
    // Suffix letters come off from the end, in any mix; the caller has already checked their form.
    // Only u matters for the type: an l does not widen the value beyond 32 bits.
    while (end > text && (end[-1] == 'u' || end[-1] == 'U' || end[-1] == 'l' || end[-1] == 'L')) {
        if (end[-1] == 'u' || end[-1] == 'U')
            is_unsigned = true;
        --end;
    }
    // A decimal constant gets its type from the suffix alone and saturates there: 4294967295
    // becomes 2147483647, while 4294967295u keeps its value.
    if (decimal) {
        if (is_unsigned)
            s_token_value = make_uint(static_cast<uint32_t>(digits_value(text, end, 10, UINT_MAX_VALUE)));
        else
            s_token_value = make_sint(static_cast<int32_t>(digits_value(text, end, 10, SINT_MAX_VALUE)));
        return;
    }
    uint64_t v;
    if (length >= 2 && (text[1] == 'x' || text[1] == 'X'))
        v = digits_value(text + 2, end, 16, UINT_MAX_VALUE);
    else if (length >= 2 && (text[1] == 'b' || text[1] == 'B'))
        v = digits_value(text + 2, end, 2, UINT_MAX_VALUE);
    else
        v = digits_value(text, end, 8, UINT_MAX_VALUE);
    // Unlike decimal ones, these turn unsigned when they do not fit: 0x7FFFFFFF is signed,
    // 0x80000000 is unsigned 2147483648.
    if (!is_unsigned && v <= SINT_MAX_VALUE)
        s_token_value = make_sint(static_cast<int32_t>(v));
    else
        s_token_value = make_uint(static_cast<uint32_t>(v));
}

void convert_float_constant(const char *text, size_t length)
{
    // strtod needs a terminated string, and the text comes with a length only. It stops at a
    // suffix, so "1.5f" gives 1.5.
    std::string digits(text, length);
    s_token_value = make_real(std::strtod(digits.c_str(), nullptr));
}

namespace {

bool all_of(const char *p, const char *end, const char *set)
{
    for (; p < end; ++p)
        if (!std::strchr(set, *p))
            return false;
    return true;
}

// Whether the text is an integer suffix: u, l or ll, or u with one of
// them, in any order and case (but "lL").
bool integer_suffix(const char *p, const char *end)
{
    std::string s(p, end);
    // Only U is folded; l and L stay distinct, which is what keeps "lL" out of the list below.
    for (char &c : s)
        c = static_cast<char>(c == 'U' ? 'u' : c);
    static const char *const ok[] = {"", "u", "l", "L", "ll", "LL", "ul", "uL", "ull", "uLL", "lu", "Lu", "llu", "LLu"};
    for (const char *o : ok)
        if (s == o)
            return true;
    return false;
}

// Whether the text is a floating constant: digits with an exponent, or with
// a point, then an optional suffix f, F, l or L.
bool floating_constant(const char *p, const char *end)
{
    if (p < end && std::strchr("fFlL", end[-1]))
        --end;
    const char *q = p;
    while (q < end && std::isdigit(static_cast<unsigned char>(*q)))
        ++q;
    bool digits = q > p;
    bool point = q < end && *q == '.';
    if (point) {
        const char *f = ++q;
        while (q < end && std::isdigit(static_cast<unsigned char>(*q)))
            ++q;
        // Digits on either side of the point are enough: "1." and ".5" pass, "." does not.
        digits = digits || q > f;
    }
    if (!digits)
        return false;
    bool exponent = q < end && (*q == 'e' || *q == 'E');
    if (exponent) {
        ++q;
        if (q < end && (*q == '+' || *q == '-'))
            ++q;
        const char *e = q;
        while (q < end && std::isdigit(static_cast<unsigned char>(*q)))
            ++q;
        if (q == e)
            return false;
    }
    // Without a point or an exponent it is no floating constant, so "1f" is refused while "1.f"
    // and "1e3f" pass.
    return q == end && (point || exponent);
}

} // namespace

void convert_number_constant(const char *text, size_t length)
{
    const char *end = text + length;
    const char *suffix = end;
    // For a floating constant such as "1.0L" this split does no harm: the integer check fails at
    // the point, and the floating check starts again from the whole text.
    while (suffix > text && std::strchr("uUlL", suffix[-1]))
        --suffix;
    bool hex = length > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    bool bin = length > 2 && text[0] == '0' && (text[1] == 'b' || text[1] == 'B');
    bool ok;
    if (hex)
        ok = suffix > text + 2 && all_of(text + 2, suffix, "0123456789abcdefABCDEF");
    else if (bin)
        ok = suffix > text + 2 && all_of(text + 2, suffix, "01");
    else if (text[0] == '0')
        ok = all_of(text, suffix, "01234567");
    else
        ok = suffix > text && all_of(text, suffix, "0123456789");
    if (ok && integer_suffix(suffix, end)) {
        convert_integer_constant(text, length, !hex && !bin && text[0] != '0');
        return;
    }
    if (!hex && !bin && floating_constant(text, end)) {
        convert_float_constant(text, length);
        return;
    }
    report_message("invalid constant '%s'", std::string(text, length).c_str());
    s_token_value = make_sint(0);
}

void defined_operator()
{
    // Set first, so that the early returns below leave 0 as the result.
    s_token_value = make_sint(0);
    // Every way out has to pop this condition again. Tokens are read with next_token() directly,
    // which leaves the shared lookahead untouched.
    push_start_condition(ST_DEFINED_ARG);
    int tok = next_token();
    bool paren = false;
    if (tok == '(') {
        paren = true;
        tok = next_token();
        if (tok != TOK_IDENT) {
            report_message("identifier expected in 'defined'");
            pop_start_condition();
            return;
        }
    } else if (tok != TOK_IDENT) {
        report_message("'(' expected in 'defined'");
        pop_start_condition();
        return;
    }
    // The lookup comes before the ')' is read, while the identifier is still the current token
    // text. A missing ')' is reported, but the result stands.
    s_token_value = make_sint(macro_find(token_text()) ? 1 : 0);
    if (paren && next_token() != ')')
        report_message("')' expected in 'defined ()'");
    pop_start_condition();
}

void advance_token() { s_lookahead = next_token(); }
bool token_is(int code) { return s_lookahead == code; }
int current_token() { return s_lookahead; }
void reset_lookahead() { s_lookahead = -1; }
