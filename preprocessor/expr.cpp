// Constants and the recursive-descent evaluator of conditional expressions.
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

ExprValue s_token_value;
int s_lookahead = -1;
// Nesting of parentheses, unary operators and conditionals; beyond the limit
// the rest of the expression is dropped rather than overflow the stack.
int s_depth = 0;
bool s_abandoned = false;
const int MAX_EXPR_DEPTH = 256;

const uint64_t SINT_MAX_VALUE = 2147483647u;
const uint64_t UINT_MAX_VALUE = 4294967295u;

void expr_error(const char *message)
{
    if (!s_abandoned)
        report_message("%s", message);
}

int digit_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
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
        if (v > limit)
            v = limit + 1; // stays above the limit without overflowing
    }
    return v > limit ? limit : v;
}

// Usual conversion of two operands to a common type.
void convert_pair(ExprValue &a, ExprValue &b)
{
    auto to_real = [](ExprValue &v) {
        if (v.type == SINT)
            v = make_real(static_cast<double>(v.i));
        else if (v.type == UINT)
            v = make_real(static_cast<double>(v.u));
    };
    auto to_uint = [](ExprValue &v) {
        if (v.type == SINT)
            v = make_uint(static_cast<uint32_t>(v.i));
    };
    if (a.type == REAL || b.type == REAL) {
        to_real(a);
        to_real(b);
    } else if (a.type == UINT || b.type == UINT) {
        to_uint(a);
        to_uint(b);
    }
}

uint32_t bits(const ExprValue &v) { return v.type == SINT ? static_cast<uint32_t>(v.i) : v.u; }

ExprValue with_bits(uint8_t type, uint32_t b)
{
    return type == SINT ? make_sint(static_cast<int32_t>(b)) : make_uint(b);
}

ExprValue eval_comma(bool ev);
ExprValue eval_conditional(bool ev);
ExprValue eval_unary(bool ev);

ExprValue eval_primary(bool ev)
{
    ExprValue v;
    if (s_abandoned)
        return make_sint(0);
    int tok = current_token();
    if (tok == '(') {
        advance_token();
        v = eval_comma(ev);
        if (!token_is(')'))
            expr_error("')' expected");
    } else if (tok == TOK_CONSTANT) {
        v = token_value();
    } else if (tok == TOK_IDENT) {
        v = make_sint(0);
    } else {
        expr_error("constant expected");
        v = make_sint(0);
    }
    // The operand (or what stood in its place) is consumed, but never the end
    // of the line, which the directive still has to see.
    if (!s_abandoned && !token_is('\n') && !token_is(0))
        advance_token();
    return v;
}

// Guards the recursion of nested operands; false when the expression is
// abandoned (its remaining tokens up to the line end are dropped).
bool enter_nested()
{
    ++s_depth;
    if (s_abandoned)
        return false;
    if (s_depth <= MAX_EXPR_DEPTH)
        return true;
    report_message("expression too deeply nested");
    s_abandoned = true;
    while (!token_is('\n') && !token_is(0))
        advance_token();
    return false;
}

ExprValue eval_unary(bool ev)
{
    if (!enter_nested()) {
        --s_depth;
        return make_sint(0);
    }
    ExprValue v;
    int tok = current_token();
    if (tok == '+' || tok == '-' || tok == '~' || tok == '!') {
        advance_token();
        v = eval_unary(ev);
        if (tok == '-') {
            if (v.type == REAL)
                v.r = -v.r;
            else
                v = with_bits(v.type, 0u - bits(v));
        } else if (tok == '~') {
            if (v.type == REAL) {
                expr_error("integer operand required for '~' operator");
                v = make_sint(0);
            } else {
                v = with_bits(v.type, ~bits(v));
            }
        } else if (tok == '!') {
            v = make_sint(value_is_zero(v) ? 1 : 0);
        }
    } else {
        v = eval_primary(ev);
    }
    --s_depth;
    return v;
}

ExprValue eval_multiplicative(bool ev)
{
    ExprValue a = eval_unary(ev);
    while (token_is('*') || token_is('/') || token_is('%')) {
        int op = current_token();
        advance_token();
        ExprValue b = eval_unary(ev);
        convert_pair(a, b);
        if (!ev)
            continue;
        if (op == '*') {
            if (a.type == REAL)
                a.r *= b.r;
            else
                a = with_bits(a.type, bits(a) * bits(b));
        } else if (op == '%' && a.type == REAL) {
            expr_error("'%' requires integer operands");
            a = make_sint(0);
        } else if (value_is_zero(b)) {
            expr_error("divide by zero");
        } else if (a.type == REAL) {
            a.r /= b.r;
        } else if (a.type == UINT) {
            a.u = op == '/' ? a.u / b.u : a.u % b.u;
        } else if (a.i == INT32_MIN && b.i == -1) {
            // The quotient does not fit: it wraps, and the remainder is 0.
            a.i = op == '/' ? INT32_MIN : 0;
        } else {
            a.i = op == '/' ? a.i / b.i : a.i % b.i;
        }
    }
    return a;
}

ExprValue eval_additive(bool ev)
{
    ExprValue a = eval_multiplicative(ev);
    while (token_is('+') || token_is('-')) {
        int op = current_token();
        advance_token();
        ExprValue b = eval_multiplicative(ev);
        convert_pair(a, b);
        if (a.type == REAL)
            a.r = op == '+' ? a.r + b.r : a.r - b.r;
        else
            a = with_bits(a.type, op == '+' ? bits(a) + bits(b) : bits(a) - bits(b));
    }
    return a;
}

ExprValue eval_shift(bool ev)
{
    ExprValue a = eval_additive(ev);
    while (token_is(TOK_SHL) || token_is(TOK_SHR)) {
        int op = current_token();
        advance_token();
        ExprValue b = eval_additive(ev);
        // The result has the left operand's type; the count's type does not
        // matter.
        if (a.type == REAL || b.type == REAL) {
            convert_pair(a, b);
            expr_error("'<<' requires integer operands");
            continue;
        }
        unsigned count = bits(b) & 31u;
        if (op == TOK_SHL)
            a = with_bits(a.type, bits(a) << count);
        else if (a.type == SINT)
            a.i = a.i >> count;
        else
            a.u = a.u >> count;
    }
    return a;
}

ExprValue eval_relational(bool ev)
{
    ExprValue a = eval_shift(ev);
    while (token_is('<') || token_is('>') || token_is(TOK_LE) || token_is(TOK_GE)) {
        int op = current_token();
        advance_token();
        ExprValue b = eval_shift(ev);
        convert_pair(a, b);
        int cmp;
        if (a.type == REAL)
            cmp = a.r < b.r ? -1 : a.r > b.r ? 1 : 0;
        else if (a.type == UINT)
            cmp = a.u < b.u ? -1 : a.u > b.u ? 1 : 0;
        else
            cmp = a.i < b.i ? -1 : a.i > b.i ? 1 : 0;
        bool r;
        if (a.type == REAL && a.r != a.r)
            r = false;
        else if (b.type == REAL && b.r != b.r)
            r = false;
        else
            r = op == '<' ? cmp < 0 : op == '>' ? cmp > 0 : op == TOK_LE ? cmp <= 0 : cmp >= 0;
        a = make_sint(r ? 1 : 0);
    }
    return a;
}

ExprValue eval_equality(bool ev)
{
    ExprValue a = eval_relational(ev);
    while (token_is(TOK_EQ) || token_is(TOK_NE)) {
        int op = current_token();
        advance_token();
        ExprValue b = eval_relational(ev);
        convert_pair(a, b);
        bool eq = a.type == REAL ? a.r == b.r : bits(a) == bits(b);
        a = make_sint((op == TOK_EQ) == eq ? 1 : 0);
    }
    return a;
}

// The three bitwise levels differ only in their operator and message.
template <int OP, ExprValue (*NEXT)(bool)>
ExprValue eval_bitwise(bool ev, const char *message)
{
    ExprValue a = NEXT(ev);
    while (token_is(OP)) {
        advance_token();
        ExprValue b = NEXT(ev);
        convert_pair(a, b);
        if (a.type == REAL) {
            expr_error(message);
            continue;
        }
        uint32_t r = OP == '&' ? (bits(a) & bits(b)) : OP == '^' ? (bits(a) ^ bits(b)) : (bits(a) | bits(b));
        a = with_bits(a.type, r);
    }
    return a;
}

ExprValue eval_band(bool ev) { return eval_bitwise<'&', eval_equality>(ev, "bitwise and requires integer operands"); }
ExprValue eval_bxor(bool ev)
{
    return eval_bitwise<'^', eval_band>(ev, "bitwise exclusive or requires integer operands");
}
ExprValue eval_bor(bool ev) { return eval_bitwise<'|', eval_bxor>(ev, "bitwise or requires integer operands"); }

ExprValue eval_logical_and(bool ev)
{
    ExprValue a = eval_bor(ev);
    while (token_is(TOK_ANDAND)) {
        advance_token();
        bool left = !value_is_zero(a);
        ExprValue b = eval_bor(ev && left);
        a = make_sint(left && !value_is_zero(b) ? 1 : 0);
    }
    return a;
}

ExprValue eval_logical_or(bool ev)
{
    ExprValue a = eval_logical_and(ev);
    while (token_is(TOK_OROR)) {
        advance_token();
        bool left = !value_is_zero(a);
        ExprValue b = eval_logical_and(ev && !left);
        a = make_sint(left || !value_is_zero(b) ? 1 : 0);
    }
    return a;
}

ExprValue eval_conditional(bool ev)
{
    ExprValue v = eval_logical_or(ev);
    while (token_is('?')) {
        if (!enter_nested()) {
            --s_depth;
            break;
        }
        advance_token();
        bool cond = !value_is_zero(v);
        bool middle_ev = ev && cond;
        ExprValue middle = eval_comma(middle_ev);
        if (!token_is(':')) {
            expr_error("missing ':' in conditional operator");
            v = middle;
            --s_depth;
            continue;
        }
        advance_token();
        ExprValue last = eval_conditional(ev && !cond);
        // The result has the type both operands convert to.
        convert_pair(middle, last);
        v = cond ? middle : last;
        --s_depth;
    }
    return v;
}

// A constant expression holds no comma operator (C89 6.4): each one is
// reported, and the value is still the last operand's.
ExprValue eval_comma(bool ev)
{
    ExprValue v = eval_conditional(ev);
    while (token_is(',')) {
        expr_error("comma operator in constant expression");
        advance_token();
        v = eval_conditional(ev);
    }
    return v;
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

bool value_is_zero(const ExprValue &v)
{
    if (v.type == REAL)
        return v.r == 0.0;
    return bits(v) == 0;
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
    if (p < end && *p == 'L')
        ++p;
    ++p;      // opening apostrophe
    --end;    // closing apostrophe
    if (p >= end) {
        s_token_value = make_sint(0);
        return;
    }
    // A character constant has type int; its value is that of its first
    // character.
    if (*p != '\\') {
        s_token_value = make_sint(static_cast<unsigned char>(*p));
        return;
    }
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
    while (end > text && (end[-1] == 'u' || end[-1] == 'U' || end[-1] == 'l' || end[-1] == 'L')) {
        if (end[-1] == 'u' || end[-1] == 'U')
            is_unsigned = true;
        --end;
    }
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
    if (!is_unsigned && v <= SINT_MAX_VALUE)
        s_token_value = make_sint(static_cast<int32_t>(v));
    else
        s_token_value = make_uint(static_cast<uint32_t>(v));
}

void convert_float_constant(const char *text, size_t length)
{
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
    return q == end && (point || exponent);
}

} // namespace

void convert_number_constant(const char *text, size_t length)
{
    const char *end = text + length;
    const char *suffix = end;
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
    s_token_value = make_sint(0);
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
    s_token_value = make_sint(macro_find(token_text()) ? 1 : 0);
    if (paren && next_token() != ')')
        report_message("')' expected in 'defined ()'");
    pop_start_condition();
}

void advance_token() { s_lookahead = next_token(); }
bool token_is(int code) { return s_lookahead == code; }
int current_token() { return s_lookahead; }
void reset_lookahead() { s_lookahead = -1; }

ExprValue eval_expression(bool evaluate)
{
    s_depth = 0;
    s_abandoned = false;
    advance_token();
    ExprValue v = eval_comma(evaluate);
    s_abandoned = false;
    return v;
}
