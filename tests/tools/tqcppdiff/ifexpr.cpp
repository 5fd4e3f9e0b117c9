// "#if" expressions with the same truth in 32 and 64 bits (see ifexpr.h).
#include "ifexpr.h"

#include <memory>

namespace {

// Grows random expression trees, works out each one as a 32-bit and as a 64-bit preprocessor
// would, and prints one only if both agree on its truth. generate_if_expression makes a fresh
// builder for each attempt; its expression, unary and primary methods call each other until the
// budget runs out. agrees then runs eval on the tree at both widths, once for each combination of
// truths of the defined operators. The printed text carries no parentheses beyond the tree's own,
// so the shape of the tree must follow C's precedence.
struct node {
    enum kind_t { CONSTANT, NAME, DEFINED, UNARY, BINARY, CONDITIONAL, PAREN, CALL } kind = CONSTANT;
    std::string text;        // the spelling of a constant or name, the operator, the called macro
    long value = 0;          // a constant's or a macro's value
    // Set for constants only; other nodes get their signedness from eval, through the conversions.
    bool is_unsigned = false;
    int unknown = -1;        // a defined operator: the index of its unknown truth
    // The operands in source order; for CONDITIONAL and SEL: the condition, the value if true, the
    // value if false.
    std::vector<std::unique_ptr<node>> kids;
};

// A value of one width: v holds it exactly (signed: -2^(w-1) .. 2^(w-1)-1,
// unsigned: 0 .. 2^w-1).
struct value {
    // 128 bits leave room for the exact sum, difference or signed product of two 64-bit operands,
    // so overflow shows up as a range check afterwards.
    __int128 v = 0;
    bool is_unsigned = false;
};

// Evaluates a tree at one width under one choice of truths. undefined sticks once a live operation
// sets it, so each evaluation needs a new object.
struct evaluation {
    int width;
    unsigned unknowns;  // bit i: the truth of defined operator i
    bool undefined = false;

    __int128 modulus() const { return static_cast<__int128>(1) << width; }
    __int128 smin() const { return -(static_cast<__int128>(1) << (width - 1)); }
    __int128 smax() const { return (static_cast<__int128>(1) << (width - 1)) - 1; }

    // Brings an exact result into the range of its type. Unsigned values wrap: at width 32, -1 %
    // 2^32 stays -1 in C++, and adding the modulus gives 4294967295. A signed value out of range
    // marks the expression undefined and becomes 0, so that later steps still work on values in
    // range. It knows nothing of live; callers for operands that are not evaluated must avoid or
    // undo the mark.
    value make(__int128 v, bool uns)
    {
        value r;
        r.is_unsigned = uns;
        if (uns) {
            v %= modulus();
            if (v < 0)
                v += modulus();
        } else if (v < smin() || v > smax()) {
            undefined = true;
            v = 0;
        }
        r.v = v;
        return r;
    }
    value to_unsigned(value a) { return make(a.v, true); }
    // C's usual conversion: one unsigned operand makes both unsigned. So -1 < 1u is false, as -1
    // becomes the largest unsigned value first.
    void convert(value &a, value &b)
    {
        if (a.is_unsigned || b.is_unsigned) {
            a = to_unsigned(a);
            b = to_unsigned(b);
        }
    }
    static value truth(bool t)
    {
        value r;
        r.v = t ? 1 : 0;
        return r;
    }

    // live is false inside an operand that C would not evaluate. Such an operand is still walked
    // where its type matters, but a division by zero or an overflow in it must not condemn the
    // expression.
    value eval(const node &n, bool live)
    {
        switch (n.kind) {
        case node::CONSTANT:
        case node::NAME:
            return make(n.value, n.is_unsigned);
        case node::DEFINED:
            return truth(((unknowns >> n.unknown) & 1) != 0);
        case node::PAREN:
            return eval(*n.kids[0], live);
        case node::CALL:
            // These cases repeat by hand what the macros of if_expression_prelude expand to, so
            // the two must change together. Any name other than NEG and ADD is taken for SEL and
            // needs three operands.
            if (n.text == "NEG") {
                value a = eval(*n.kids[0], live);
                return negate(a, live);
            }
            if (n.text == "ADD")
                return binary("+", eval(*n.kids[0], live), eval(*n.kids[1], live), live);
            return choose(*n.kids[0], *n.kids[1], *n.kids[2], live);
        case node::UNARY: {
            value a = eval(*n.kids[0], live);
            if (n.text == "-")
                return negate(a, live);
            // Unsigned complement is the largest value minus a; signed is -a - 1, which cannot
            // leave the range. At width 32, ~0u is 4294967295 and ~5 is -6.
            if (n.text == "~")
                return a.is_unsigned ? make(modulus() - 1 - a.v, true) : make(-a.v - 1, false);
            if (n.text == "!")
                return truth(a.v == 0);
            return a;
        }
        case node::CONDITIONAL:
            return choose(*n.kids[0], *n.kids[1], *n.kids[2], live);
        case node::BINARY: {
            value a = eval(*n.kids[0], live);
            // The C++ operator skips the right operand once the left decides. That loses nothing,
            // as the result is a signed 0 or 1 whatever the right operand's type.
            if (n.text == "&&")
                return truth(a.v != 0 && eval(*n.kids[1], live && a.v != 0).v != 0);
            if (n.text == "||")
                return truth(a.v != 0 || eval(*n.kids[1], live && a.v == 0).v != 0);
            return binary(n.text, a, eval(*n.kids[1], live), live);
        }
        }
        return value();
    }

    value negate(value a, bool live)
    {
        if (a.is_unsigned)
            return make(-a.v, true);
        // The smallest value has no positive counterpart: at width 32, 2147483648 lies one above
        // smax.
        if (a.v == smin() && live)
            undefined = true;
        // A signed operand that is not evaluated yields a signed 0, which keeps the type and
        // cannot set the mark in make.
        return live ? make(-a.v, false) : value();
    }

    value choose(const node &c, const node &x, const node &y, bool live)
    {
        bool t = eval(c, live).v != 0;
        // Both arms are walked although one is chosen, because the other arm's type counts too: 1
        // ? -1 : 0u is unsigned and so greater than 0.
        value a = eval(x, live && t);
        value b = eval(y, live && !t);
        convert(a, b);
        return t ? a : b;
    }

    value binary(const std::string &op, value a, value b, bool live)
    {
        if (op == "<<" || op == ">>") {
            // The result has the left operand's type; the count must lie
            // below the width.
            if (b.v < 0 || b.v >= width) {
                if (live)
                    undefined = true;
                // The value no longer matters here, but the type does: it takes part in the
                // conversions further up.
                return a;
            }
            int count = static_cast<int>(b.v);
            if (op == ">>")
                return make(a.v >> count, a.is_unsigned);
            // Shifting a negative signed value left is undefined in C, even when the result would
            // fit.
            if (!a.is_unsigned && a.v < 0) {
                if (live)
                    undefined = true;
                return a;
            }
            // make may set the mark for a shift that is not evaluated, so the old state is put
            // back afterwards. An unsigned result wraps: at width 32, 3u << 31 is 6442450944,
            // which becomes 2147483648. The signed 1 << 31 is out of range there and is undefined,
            // though fine at width 64.
            bool was = undefined;
            // Shifted as unsigned: a value beyond the width is caught by make.
            unsigned __int128 shifted = static_cast<unsigned __int128>(a.v) << count;
            value r = a.is_unsigned ? make(static_cast<__int128>(shifted % static_cast<unsigned __int128>(modulus())), true)
                                    : make(shifted >> 126 ? static_cast<__int128>(1) << 100 : static_cast<__int128>(shifted), false);
            if (!live)
                undefined = was;
            return r;
        }
        // Shifts have returned by now, since they do not convert their operands to a common type.
        convert(a, b);
        bool uns = a.is_unsigned;
        bool was = undefined;
        value r;
        if (op == "+")
            r = make(a.v + b.v, uns);
        else if (op == "-")
            r = make(a.v - b.v, uns);
        else if (op == "*")
            r = uns ? make(static_cast<__int128>((static_cast<unsigned __int128>(a.v) * static_cast<unsigned __int128>(b.v)) % static_cast<unsigned __int128>(modulus())), true)
                    : make(a.v * b.v, false);
        else if (op == "/" || op == "%") {
            if (b.v == 0) {
                if (live)
                    undefined = true;
                return a;
            }
            r = make(op == "/" ? a.v / b.v : a.v % b.v, uns);
            // make catches the quotient of smin / -1 by its range, but the exact remainder is 0
            // and would pass; C leaves that remainder undefined as well.
            if (!uns && a.v == smin() && b.v == -1)
                undefined = true;
        } else if (op == "&")
            r = make(a.v & b.v, uns);
        else if (op == "|")
            r = make(a.v | b.v, uns);
        else if (op == "^")
            r = make(a.v ^ b.v, uns);
        else if (op == "<")
            r = truth(a.v < b.v);
        else if (op == ">")
            r = truth(a.v > b.v);
        else if (op == "<=")
            r = truth(a.v <= b.v);
        else if (op == ">=")
            r = truth(a.v >= b.v);
        else if (op == "==")
            r = truth(a.v == b.v);
        else
            r = truth(a.v != b.v);
        // Restores the earlier state and not plain false, since a live part of the expression may
        // already have set the mark.
        if (!live)
            undefined = was;
        return r;
    }
};

// Holds the state of one attempt. The references must outlive it. budget bounds the size of the
// tree: it drops at nearly every step, and at zero or below only leaves are made, so the recursion
// ends.
struct builder {
    random_source &r;
    const std::vector<numeric_macro> &numbers;
    const std::vector<std::string> &names;
    int unknowns = 0;
    int budget = 0;
    int calls = 0;  // calls being written: defined in an argument is not portable

    std::string blank() { return r.chance(60) ? " " : r.chance(50) ? "" : r.chance(50) ? "  " : "\t"; }

    std::unique_ptr<node> constant()
    {
        auto n = std::make_unique<node>();
        int kind = r.below(10);
        if (kind < 5) {
            // Values up to 39 give shift counts that are valid at width 64 but not at 32; agrees
            // drops an expression that evaluates such a shift.
            n->value = r.below(kind == 0 ? 2 : 40);
            n->text = std::to_string(n->value);
            if (r.chance(15)) {
                static const std::vector<std::string> suffixes = {"u", "U", "l", "L", "ul", "LU"};
                const std::string &s = r.pick(suffixes);
                n->text += s;
                // Only a u makes the constant unsigned; an l changes nothing, as the whole
                // evaluation has one width.
                n->is_unsigned = s.find_first_of("uU") != std::string::npos;
            }
        } else if (kind < 7) {
            n->value = r.below(256);
            char buf[16];
            std::snprintf(buf, sizeof buf, r.chance(50) ? "0x%lx" : "0X%lX", n->value);
            n->text = buf;
        } else if (kind < 8) {
            n->value = r.below(64);
            char buf[16];
            // The leading 0 makes it octal: 8 is written 010, and 0 becomes 00.
            std::snprintf(buf, sizeof buf, "0%lo", n->value);
            n->text = buf;
        } else {
            // Each spelling stands beside its value, which eval uses without reading the text. The
            // values are all below 128, so it makes no difference whether char is signed.
            static const std::vector<std::pair<std::string, long>> chars = {
                {"'a'", 'a'}, {"'0'", '0'}, {"'\\n'", 10}, {"'\\0'", 0}, {"'\\x41'", 65}, {"'\\101'", 65},
                {"'\\''", 39}, {"' '", 32}, {"'\\\\'", 92}, {"L'z'", 'z'}, {"'\\t'", 9}, {"'('", '('}};
            const auto &c = r.pick(chars);
            n->text = c.first;
            n->value = c.second;
        }
        return n;
    }

    std::unique_ptr<node> primary()
    {
        --budget;
        // The first six kinds are leaves, the rest recurse. A kind whose condition fails falls
        // through: with no numeric macros, kind 3 may become a defined operator, and otherwise a
        // name that is no macro.
        int kind = budget <= 0 ? r.below(6) : r.below(12);
        if (kind < 3)
            return constant();
        if (kind < 4 && !numbers.empty()) {
            auto n = std::make_unique<node>();
            n->kind = node::NAME;
            const numeric_macro &m = r.pick(numbers);
            n->text = m.name;
            n->value = m.value;
            return n;
        }
        if (kind < 5 && unknowns < 3 && !names.empty() && calls == 0) {
            auto n = std::make_unique<node>();
            n->kind = node::DEFINED;
            // Each occurrence gets its own index, even for a name tested twice. agrees then also
            // tries combinations that cannot occur, which is stricter but never lets a bad one
            // through. The limit of three keeps it to eight combinations.
            n->unknown = unknowns++;
            const std::string &name = r.pick(names);
            int form = r.below(3);
            n->text = form == 0 ? "defined(" + name + ")" : form == 1 ? "defined " + name : "defined ( " + name + " )";
            return n;
        }
        if (kind < 6) {
            auto n = std::make_unique<node>();
            n->kind = node::NAME;
            // The node keeps the value 0, which holds only as long as no program defines a macro
            // of these names.
            n->text = r.chance(50) ? "not_a_macro" : "zero_" + std::to_string(r.below(9));
            return n;
        }
        if (kind < 8) {
            auto n = std::make_unique<node>();
            n->kind = node::PAREN;
            n->kids.push_back(expression(0));
            return n;
        }
        auto n = std::make_unique<node>();
        n->kind = node::CALL;
        int which = r.below(3);
        n->text = which == 0 ? "NEG" : which == 1 ? "ADD" : "SEL";
        // A depth and not a flag, so that the end of an inner call does not permit defined in the
        // remaining arguments of the outer one.
        ++calls;
        // which + 1 is the parameter count: one for NEG, two for ADD, three for SEL.
        for (int i = 0; i < which + 1; ++i)
            n->kids.push_back(expression(0));
        --calls;
        return n;
    }

    std::unique_ptr<node> unary()
    {
        if (budget > 0 && r.chance(20)) {
            --budget;
            static const std::vector<std::string> ops = {"-", "+", "~", "!"};
            auto n = std::make_unique<node>();
            n->kind = node::UNARY;
            n->text = r.pick(ops);
            n->kids.push_back(unary());
            return n;
        }
        return primary();
    }

    // An expression whose operators bind at least as tightly as level.
    std::unique_ptr<node> expression(int level)
    {
        static const std::vector<std::vector<std::string>> levels = {
            {}, {"||"}, {"&&"}, {"|"}, {"^"}, {"&"}, {"==", "!="}, {"<", ">", "<=", ">="}, {"<<", ">>"},
            {"+", "-"}, {"*", "/", "%"}};
        if (budget <= 0)
            return unary();
        --budget;
        // Made at level 0 only, so a conditional never stands bare as an operand of a binary
        // operator, where it would be read differently.
        if (level == 0 && r.chance(12)) {
            auto n = std::make_unique<node>();
            n->kind = node::CONDITIONAL;
            n->kids.push_back(expression(1));
            n->kids.push_back(expression(0));
            n->kids.push_back(expression(0));
            return n;
        }
        // With eleven levels, level 0 draws from 0 to 12; 0, 11 and 12 mean no binary operator.
        // Level 10 draws 10, 11 or 12, so only the first gives an operator.
        int op_level = level + r.below(static_cast<int>(levels.size()) - level + 2);
        if (op_level == 0 || op_level >= static_cast<int>(levels.size()))
            return unary();
        auto n = std::make_unique<node>();
        n->kind = node::BINARY;
        n->text = r.pick(levels[static_cast<size_t>(op_level)]);
        // The left operand may use the same level, the right one only tighter ones, as C groups to
        // the left. The tree for 8 - (3 - 2) would print as 8 - 3 - 2, which reads back as 3 and
        // not 7.
        n->kids.push_back(expression(op_level));
        n->kids.push_back(op_level + 1 < static_cast<int>(levels.size()) ? expression(op_level + 1) : unary());
        return n;
    }

    std::string print(const node &n)
    {
        switch (n.kind) {
        case node::CONSTANT:
        case node::NAME:
        case node::DEFINED:
            return n.text;
        case node::PAREN:
            return "(" + blank() + print(*n.kids[0]) + blank() + ")";
        case node::UNARY:
            return n.text + blank() + print(*n.kids[0]);
        case node::BINARY:
            return print(*n.kids[0]) + " " + n.text + blank() + print(*n.kids[1]);
        case node::CONDITIONAL:
            return print(*n.kids[0]) + blank() + "?" + blank() + print(*n.kids[1]) + blank() + ":" + blank() +
                   print(*n.kids[2]);
        case node::CALL: {
            std::string s = n.text + blank() + "(";
            for (size_t i = 0; i < n.kids.size(); ++i)
                s += (i ? "," : "") + blank() + print(*n.kids[i]);
            return s + blank() + ")";
        }
        }
        return "";
    }
};

// Whether the truth of the expression is defined and the same in both
// widths for every truth of its defined operators.
bool agrees(const node &n, int unknowns)
{
    for (unsigned mask = 0; mask < (1u << unknowns); ++mask) {
        evaluation narrow{32, mask};
        evaluation wide{64, mask};
        value a = narrow.eval(n, true);
        value b = wide.eval(n, true);
        // Only the truth must match, not the value: ~0u differs between the widths but is nonzero
        // in both. (~0u >> 31) == 1 is true at 32 bits and false at 64, so it is dropped.
        if (narrow.undefined || wide.undefined || (a.v != 0) != (b.v != 0))
            return false;
    }
    return true;
}

} // namespace

std::string generate_if_expression(random_source &r, const std::vector<numeric_macro> &numbers,
                                   const std::vector<std::string> &names)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        // A new builder starts again with no unknowns, so the indices fit the mask that agrees
        // counts through.
        builder b{r, numbers, names};
        b.budget = 1 + r.below(12);
        std::unique_ptr<node> n = b.expression(0);
        if (agrees(*n, b.unknowns))
            return b.print(*n);
    }
    // After twenty rejected attempts a plain constant keeps the promise of an expression with one
    // meaning.
    return r.chance(50) ? "1" : "0";
}

std::string if_expression_prelude()
{
    // The inner parentheses keep each argument whole and the outer ones the result, which lets
    // eval treat a call as a single operand.
    return "#define ADD(a, b) ((a) + (b))\n#define NEG(a) (-(a))\n#define SEL(c, a, b) ((c) ? (a) : (b))\n";
}
