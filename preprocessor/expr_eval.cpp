// The evaluator of conditional expressions: an operator-precedence parser
// with a stack of its own, so that the call stack it needs does not grow with
// the nesting (a call stack of a megabyte must do, whatever the build).
//
// It reads tokens, reports and computes exactly as a recursive descent over
// the levels comma, conditional, ||, &&, |, ^, &, == !=, < > <= >=, << >>,
// + -, * / %, unary and primary would: a binary operator waits on the stack
// with its left operand until a token of its level or a looser one (or what
// ends the operand it is in) is read, and is then combined; every operand and
// every '?' counts one level of nesting while it is open.
//
// The nesting stops at 256 levels (every operand, unary operator,
// parenthesis and open `?`). A character constant has type int, the operands
// of `?:` meet at a common type (only the chosen one is evaluated), a shift
// has its left operand's type. A comma operator is no part of a constant
// expression: each one is "comma operator in constant expression" (the value
// is still the last operand's); the commas of a macro call separate its
// arguments before the expression is read.
#include "expr.h"

#include "ppstate.h"
#include "scanner.h"

#include <cstdint>
#include <vector>

namespace {

// Nesting of parentheses, unary operators and conditionals; beyond the limit
// the rest of the expression is dropped.
const int MAX_EXPR_DEPTH = 256;
int s_depth = 0;
bool s_abandoned = false;

void expr_error(const char *message)
{
    if (!s_abandoned)
        report_message("%s", message);
}

// Guards the nesting of an operand or a '?'; false when the expression is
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

// Binary operator levels, from the loosest to the tightest; the comma is
// handled apart.
enum level : uint8_t { L_NONE, L_OROR, L_ANDAND, L_BOR, L_BXOR, L_BAND, L_EQUALITY, L_RELATIONAL, L_SHIFT, L_ADDITIVE, L_MULTIPLICATIVE };

level level_of(int tok)
{
    switch (tok) {
    case TOK_OROR: return L_OROR;
    case TOK_ANDAND: return L_ANDAND;
    case '|': return L_BOR;
    case '^': return L_BXOR;
    case '&': return L_BAND;
    case TOK_EQ:
    case TOK_NE: return L_EQUALITY;
    case '<':
    case '>':
    case TOK_LE:
    case TOK_GE: return L_RELATIONAL;
    case TOK_SHL:
    case TOK_SHR: return L_SHIFT;
    case '+':
    case '-': return L_ADDITIVE;
    case '*':
    case '/':
    case '%': return L_MULTIPLICATIVE;
    default: return L_NONE;
    }
}

ExprValue apply_unary(int op, ExprValue v)
{
    if (op == '-') {
        if (v.type == REAL)
            v.r = -v.r;
        else
            v = with_bits(v.type, 0u - bits(v));
    } else if (op == '~') {
        if (v.type == REAL) {
            expr_error("integer operand required for '~' operator");
            v = make_sint(0);
        } else {
            v = with_bits(v.type, ~bits(v));
        }
    } else if (op == '!') {
        v = make_sint(value_is_zero(v) ? 1 : 0);
    }
    return v;
}

ExprValue multiplicative(int op, bool ev, ExprValue a, ExprValue b)
{
    convert_pair(a, b);
    if (!ev)
        return a;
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
    return a;
}

ExprValue shift(int op, ExprValue a, ExprValue b)
{
    // The result has the left operand's type; the count's type does not
    // matter.
    if (a.type == REAL || b.type == REAL) {
        convert_pair(a, b);
        expr_error("'<<' requires integer operands");
        return a;
    }
    unsigned count = bits(b) & 31u;
    if (op == TOK_SHL)
        a = with_bits(a.type, bits(a) << count);
    else if (a.type == SINT)
        a.i = a.i >> count;
    else
        a.u = a.u >> count;
    return a;
}

ExprValue relational(int op, ExprValue a, ExprValue b)
{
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
    return make_sint(r ? 1 : 0);
}

ExprValue bitwise(int op, ExprValue a, ExprValue b)
{
    convert_pair(a, b);
    if (a.type == REAL) {
        expr_error(op == '&'   ? "bitwise and requires integer operands"
                   : op == '^' ? "bitwise exclusive or requires integer operands"
                               : "bitwise or requires integer operands");
        return a;
    }
    uint32_t r = op == '&' ? (bits(a) & bits(b)) : op == '^' ? (bits(a) ^ bits(b)) : (bits(a) | bits(b));
    return with_bits(a.type, r);
}

// The value of a op b; ev is the evaluate flag of the operator's level.
ExprValue combine(int op, bool ev, ExprValue a, ExprValue b)
{
    switch (level_of(op)) {
    case L_MULTIPLICATIVE:
        return multiplicative(op, ev, a, b);
    case L_ADDITIVE:
        convert_pair(a, b);
        if (a.type == REAL)
            a.r = op == '+' ? a.r + b.r : a.r - b.r;
        else
            a = with_bits(a.type, op == '+' ? bits(a) + bits(b) : bits(a) - bits(b));
        return a;
    case L_SHIFT:
        return shift(op, a, b);
    case L_RELATIONAL:
        return relational(op, a, b);
    case L_EQUALITY: {
        convert_pair(a, b);
        bool eq = a.type == REAL ? a.r == b.r : bits(a) == bits(b);
        return make_sint((op == TOK_EQ) == eq ? 1 : 0);
    }
    case L_BAND:
    case L_BXOR:
    case L_BOR:
        return bitwise(op, a, b);
    case L_ANDAND:
        return make_sint(!value_is_zero(a) && !value_is_zero(b) ? 1 : 0);
    case L_OROR:
        return make_sint(!value_is_zero(a) || !value_is_zero(b) ? 1 : 0);
    default:
        return b;
    }
}

// What an entry of the evaluator's stack waits for: the operand of a prefix
// operator, the ')' of a parenthesis, the right operand of a binary operator
// or a comma, the ':' after a conditional's middle operand, its last operand.
enum wait_kind : uint8_t { W_PREFIX, W_PAREN, W_BINARY, W_COMMA, W_MIDDLE, W_LAST };

struct waiting {
    wait_kind kind;
    level lvl = L_NONE; // W_BINARY
    bool ev;            // the evaluate flag where the entry stands
    bool inner_ev;      // the flag of what is read after it
    bool cond = false;  // W_MIDDLE, W_LAST: the condition is not zero
    int op = 0;         // W_PREFIX, W_BINARY
    ExprValue value;    // W_BINARY: the left operand; W_LAST: the middle one
};

class evaluator {
public:
    explicit evaluator(bool evaluate) : m_evaluate(evaluate) {}

    ExprValue run()
    {
        step next = OPERAND;
        ExprValue v;
        for (;;) {
            switch (next) {
            case OPERAND:
                // A unary expression, one level deeper while it is read.
                if (!enter_nested()) {
                    --s_depth;
                    v = make_sint(0);
                    next = AFTER_OPERAND;
                } else if (!operand_opens(v)) {
                    --s_depth;
                    next = AFTER_OPERAND;
                }
                break;
            case AFTER_OPERAND: {
                while (!m_stack.empty() && m_stack.back().kind == W_PREFIX) {
                    v = apply_unary(m_stack.back().op, v);
                    m_stack.pop_back();
                    --s_depth;
                }
                int op = current_token();
                level lvl = level_of(op);
                if (lvl != L_NONE) {
                    reduce(v, lvl);
                    bool ev = context_ev();
                    bool inner = lvl == L_ANDAND ? ev && !value_is_zero(v)
                                 : lvl == L_OROR ? ev && value_is_zero(v)
                                                 : ev;
                    advance_token();
                    push(waiting{W_BINARY, lvl, ev, inner, false, op, v});
                    next = OPERAND;
                    break;
                }
                reduce(v, L_OROR);
                next = AFTER_LOGICAL_OR;
                break;
            }
            case AFTER_LOGICAL_OR:
                next = END_OF_CONDITIONAL;
                if (token_is('?')) {
                    if (!enter_nested()) {
                        --s_depth;
                        break;
                    }
                    bool ev = context_ev();
                    bool cond = !value_is_zero(v);
                    advance_token();
                    push(waiting{W_MIDDLE, L_NONE, ev, ev && cond, cond, 0, ExprValue()});
                    next = OPERAND;
                }
                break;
            case END_OF_CONDITIONAL:
                next = end_of_conditional(v);
                break;
            case DONE:
                return v;
            }
        }
    }

private:
    // What the token read next begins or continues: an operand; the
    // operators after an operand; a '?' after a logical-or expression (or a
    // conditional just ended); what a conditional expression ends.
    enum step { OPERAND, AFTER_OPERAND, AFTER_LOGICAL_OR, END_OF_CONDITIONAL, DONE };

    bool m_evaluate;
    std::vector<waiting> m_stack;

    bool context_ev() const { return m_stack.empty() ? m_evaluate : m_stack.back().inner_ev; }

    void push(const waiting &w) { m_stack.push_back(w); }

    // Combines the binary operators waiting on the stack down to the given
    // level.
    void reduce(ExprValue &v, level lvl)
    {
        while (!m_stack.empty() && m_stack.back().kind == W_BINARY && m_stack.back().lvl >= lvl) {
            const waiting &w = m_stack.back();
            v = combine(w.op, w.ev, w.value, v);
            m_stack.pop_back();
        }
    }

    // Reads the start of an operand: true when it opens one more (a prefix
    // operator or a parenthesis, left waiting), false when it is a primary
    // whose value is v.
    bool operand_opens(ExprValue &v)
    {
        int tok = current_token();
        if (tok == '+' || tok == '-' || tok == '~' || tok == '!' || tok == '(') {
            bool ev = context_ev();
            advance_token();
            push(waiting{tok == '(' ? W_PAREN : W_PREFIX, L_NONE, ev, ev, false, tok, ExprValue()});
            return true;
        }
        if (tok == TOK_CONSTANT) {
            v = token_value();
        } else if (tok == TOK_IDENT) {
            v = make_sint(0);
        } else {
            expr_error("constant expected");
            v = make_sint(0);
        }
        // The operand (or what stood in its place) is consumed, but never the
        // end of the line, which the directive still has to see.
        if (!token_is('\n') && !token_is(0))
            advance_token();
        return false;
    }

    // A conditional expression (v) has ended: what it ends, and the step
    // that follows.
    step end_of_conditional(ExprValue &v)
    {
        if (!m_stack.empty() && m_stack.back().kind == W_LAST) {
            // The last operand: the conditional's value, at the type both
            // operands convert to.
            waiting w = m_stack.back();
            m_stack.pop_back();
            ExprValue middle = w.value;
            convert_pair(middle, v);
            if (w.cond)
                v = middle;
            --s_depth;
            return AFTER_LOGICAL_OR;
        }
        // A constant expression holds no comma operator (C89 6.4): each one
        // is reported, and the value is still the last operand's.
        if (!m_stack.empty() && m_stack.back().kind == W_COMMA)
            m_stack.pop_back();
        if (token_is(',')) {
            expr_error("comma operator in constant expression");
            bool ev = context_ev();
            advance_token();
            push(waiting{W_COMMA, L_NONE, ev, ev, false, ',', ExprValue()});
            return OPERAND;
        }
        if (m_stack.empty())
            return DONE;
        waiting &w = m_stack.back();
        if (w.kind == W_PAREN) {
            if (!token_is(')'))
                expr_error("')' expected");
            if (!s_abandoned && !token_is('\n') && !token_is(0))
                advance_token();
            m_stack.pop_back();
            --s_depth;
            return AFTER_OPERAND;
        }
        // W_MIDDLE: the middle operand has ended.
        if (!token_is(':')) {
            expr_error("missing ':' in conditional operator");
            m_stack.pop_back();
            --s_depth;
            return AFTER_LOGICAL_OR; // with the middle operand's value
        }
        advance_token();
        w.kind = W_LAST;
        w.value = v;
        w.inner_ev = w.ev && !w.cond;
        return OPERAND;
    }
};

} // namespace

ExprValue eval_expression(bool evaluate)
{
    s_depth = 0;
    s_abandoned = false;
    advance_token();
    ExprValue v = evaluator(evaluate).run();
    s_abandoned = false;
    return v;
}
