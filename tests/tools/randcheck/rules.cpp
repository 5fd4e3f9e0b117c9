// The generator's rules (see rules.h).
#include "rules.h"

#include <algorithm>

#include "model.h"
#include "printer.h"
#include "typing.h"

namespace randcheck {

// Folds expressions without running them and walks a whole program for the first rule it breaks.
// foldedValue evaluates from the leaves up with the model's arithmetic; the divisor and count
// tests ask it, and RuleCheck asks those for divisions, shifts and compound assignments.
// constantValue and isConstant look through casts only and serve the checks made when the mode
// does not promote. The program is only read; the one state is the checker's message, which the
// first failure sets and later ones leave alone.
std::optional<Value> constantValue(const Expr &e, Mode mode)
{
    if (e.op == Op::Literal)
        return literalValue(e.lit, mode);
    if (e.op == Op::Cast)
        if (auto v = constantValue(e.kids[0], mode))
            return convert(*v, e.castTo.kind);
    return std::nullopt;
}

// Accepts the same expressions as constantValue but needs no mode, as it works out no value. A
// literal negated in itself counts; a Neg operator applied to a literal does not.
bool isConstant(const Expr &e) { return e.op == Op::Literal || (e.op == Op::Cast && isConstant(e.kids[0])); }

namespace {

// A read the translation drops from a product with zero: a variable or the
// object a pointer variable points to, converted or not.
bool isPlainRead(const Expr &e)
{
    if (e.op == Op::Cast || e.op == Op::Plus)
        return isPlainRead(e.kids[0]);
    return e.op == Op::Read && (e.place.kind == Place::Kind::Var || e.place.kind == Place::Kind::Deref);
}

Folded constantOf(Value v, bool undefined = false)
{
    Folded f;
    f.constant = true;
    f.undefined = undefined;
    f.value = v;
    return f;
}

} // namespace

// Recurses through the operands. A result that is not constant never carries the undefined flag,
// and its value means nothing; a constant one inherits the flag from the operands it was made of.
Folded foldedValue(const Program &p, const Function &fn, const Expr &e, Mode mode)
{
    const auto kid = [&](int i) { return foldedValue(p, fn, e.kids[i], mode); };
    switch (e.op) {
    case Op::Literal:
        return constantOf(literalValue(e.lit, mode));
    case Op::Read:
    case Op::Step:
    case Op::Call:
    case Op::Address:
        return {};
    case Op::Cast: {
        const Folded a = kid(0);
        return a.constant ? constantOf(convert(a.value, e.castTo.kind), a.undefined) : a;
    }
    case Op::Cond: {
        const Folded c = kid(0);
        if (!c.constant)
            return {};
        // Only the chosen arm is folded, so 1 ? 5 : 1 / 0 gives a defined 5.
        const Folded chosen = kid(c.value.isZero() ? 2 : 1);
        if (!chosen.constant)
            return {};
        // The arm not chosen still counts for the kind: exprKind takes the common kind of both
        // arms, and the value is converted to it.
        return constantOf(convert(chosen.value, exprKind(p, fn, e, mode)), c.undefined || chosen.undefined);
    }
    case Op::LAnd:
    case Op::LOr: {
        const Folded a = kid(0);
        if (!a.constant)
            return {};
        // The truth value of the left operand that settles the result alone: 0 for &&, 1 for ||.
        // So 0 && x folds to 0 even when x is no constant, and an undefined fold in x is not
        // looked at.
        const bool deciding = e.op == Op::LOr;
        if (!a.value.isZero() == deciding)
            return constantOf(makeValue(deciding ? 1 : 0, truthKind(mode)), a.undefined);
        // Here the left operand has left the result to the right one: 1 && 7 gives 1, 0 || 0 gives
        // 0.
        const Folded b = kid(1);
        if (!b.constant)
            return {};
        return constantOf(makeValue(b.value.isZero() ? 0 : 1, truthKind(mode)), a.undefined || b.undefined);
    }
    default:
        break;
    }
    if (isUnary(e.op)) {
        const Folded a = kid(0);
        return a.constant ? constantOf(applyUnary(e.op, a.value, mode), a.undefined) : a;
    }
    const Folded a = kid(0);
    const Folded b = kid(1);
    if (a.constant && b.constant) {
        Value r;
        std::string why;
        // An operation the model rejects, such as 1 / 0, still counts as a constant. Its 0 carries
        // no meaning; the flag tells callers so, and they must test it along with the value.
        if (!applyBinary(e.op, a.value, b.value, mode, r, why))
            return constantOf(makeValue(0, exprKind(p, fn, e, mode)), true);
        return constantOf(r, a.undefined || b.undefined);
    }
    // Reached only when at least one operand is not constant. The zero takes the common kind of
    // both operands, not the kind of the zero operand, since later folds depend on it.
    if (e.op == Op::Mul && ((a.constant && a.value.isZero() && isPlainRead(e.kids[1])) ||
                            (b.constant && b.value.isZero() && isPlainRead(e.kids[0]))))
        return constantOf(makeValue(0, exprKind(p, fn, e, mode)), a.undefined || b.undefined);
    return {};
}

bool isFoldedZeroDivisor(const Program &p, const Function &fn, const Expr &divisor, Mode mode)
{
    const Folded f = foldedValue(p, fn, divisor, mode);
    return f.constant && (f.undefined || f.value.isZero());
}

bool isFoldedBadCount(const Program &p, const Function &fn, const Expr &count, int bits, Mode mode)
{
    const Folded f = foldedValue(p, fn, count, mode);
    // The upper bound is exclusive: with 16 bits a count of 15 passes and 16 does not.
    return f.constant && (f.undefined || f.value.number() < 0 || f.value.number() >= bits);
}

bool readsBitField(const Program &p, const Function &fn, const Expr &e)
{
    // A negative field means the place names no member. This test must come first, because the
    // field is used as an index below.
    if (e.op != Op::Read || e.place.field < 0)
        return false;
    const Var &v = varOf(p, fn, e.place.var);
    return p.structs[v.type.structIndex].fields[e.place.field].bits != 0;
}

namespace {

class RuleCheck {
public:
    RuleCheck(const Program &p, Mode mode) : cP(p), cMode(mode) {}

    // Functions go before globals, and a function's initial values before its body, which decides
    // the rule that is reported when several are broken.
    std::string run()
    {
        for (const Function &fn : cP.funcs) {
            for (const Var &v : fn.vars) {
                for (const Literal &l : v.values)
                    literal(l);
                for (const Expr &e : v.initExpr)
                    expr(fn, e);
            }
            stmts(fn, fn.body);
        }
        for (const Var &v : cP.globals)
            for (const Literal &l : v.values)
                literal(l);
        return cBroken;
    }

private:
    void fail(const Function &fn, const Expr &e, const std::string &why)
    {
        if (cBroken.empty())
            cBroken = why + ": " + printExpr(cP, fn, e);
    }

    void literal(const Literal &l)
    {
        // 2147483647 passes and 2147483648 needs the suffix; hexadecimal and octal constants are
        // not held to this.
        if (l.base == Literal::Base::Dec && !l.suffixU && l.magnitude > 0x7FFFFFFFu && cBroken.empty())
            cBroken = "decimal constant above 0x7FFFFFFF without U: " + literalText(l);
        // A magnitude of exactly 0x80000000 passes here, but in decimal without U the check above
        // has already caught it.
        if (l.negated && l.magnitude > 0x80000000u && cBroken.empty())
            cBroken = "negated constant above 0x80000000: " + literalText(l);
    }

    void shiftCount(const Function &fn, const Expr &whole, IntKind left, const Expr &count)
    {
        // The width comes from the promoted left operand alone; the kind of the count plays no
        // part.
        if (isFoldedBadCount(cP, fn, count, kindBits(promoted(left, cMode)), cMode))
            fail(fn, whole, "constant shift count out of range");
    }

    void divisor(const Function &fn, const Expr &whole, const Expr &d)
    {
        if (isFoldedZeroDivisor(cP, fn, d, cMode))
            fail(fn, whole, "constant divisor zero");
    }

    void expr(const Function &fn, const Expr &e)
    {
        if (e.op == Op::Literal)
            literal(e.lit);
        // Indexes and operands are visited before the operator's own checks, so the innermost
        // broken rule is the one reported.
        for (const Expr &i : e.place.index)
            expr(fn, i);
        for (const Expr &k : e.kids)
            expr(fn, k);
        if (e.op == Op::Shl || e.op == Op::Shr)
            shiftCount(fn, e, exprKind(cP, fn, e.kids[0], cMode), e.kids[1]);
        if (e.op == Op::Div || e.op == Op::Mod)
            divisor(fn, e, e.kids[1]);
        // The rules above hold in both modes, those below only where operands are not promoted.
        if (cMode.promote)
            return;
        if (isUnary(e.op) && isConstant(e.kids[0]))
            fail(fn, e, "unary operator on a constant");
        // Looking for literals and casts of them is enough: in (1 + 2) * 3 the inner sum has
        // already been reported when the product is reached.
        if (isBinary(e.op) && isConstant(e.kids[0]) && isConstant(e.kids[1]))
            fail(fn, e, "two constant operands");
        if ((e.op == Op::LAnd || e.op == Op::LOr) && (isConstant(e.kids[0]) || isConstant(e.kids[1])))
            fail(fn, e, "constant operand of a logical operator");
        if (e.op == Op::Cond && isConstant(e.kids[0]))
            fail(fn, e, "constant condition");
        // Refuses a zero on either side whatever the other operand is, which is wider than the
        // plain reads foldedValue folds.
        if (e.op == Op::Mul)
            for (const Expr &k : e.kids)
                if (auto v = constantValue(k, cMode); v && v->isZero())
                    fail(fn, e, "multiplication by a constant zero");
        if ((e.op == Op::Eq || e.op == Op::Ne) &&
            ((isConstant(e.kids[0]) && readsBitField(cP, fn, e.kids[1])) ||
             (isConstant(e.kids[1]) && readsBitField(cP, fn, e.kids[0]))))
            fail(fn, e, "constant compared with a bit-field");
        // Tests the value before the cast: 0x7FFFFF fits, 0x800000 does not.
        if (e.op == Op::Cast && e.castTo.kind == IntKind::S24)
            if (auto v = constantValue(e.kids[0], cMode); v && (v->number() < kindMin(IntKind::S24) ||
                                                                v->number() > kindMax(IntKind::S24)))
                fail(fn, e, "constant cast to short long that does not hold it");
    }

    // Every case label lies within the controlling value's promoted kind
    // (so that it keeps its value), and no two are equal.
    void labels(const Function &fn, const Stmt &s)
    {
        const IntKind k = promoted(exprKind(cP, fn, s.value[0], cMode), cMode);
        // Gathers the labels of all cases of this one switch, so a repeat is found across cases,
        // while a nested switch may use the same labels again.
        std::vector<std::int64_t> seen;
        for (const SwitchCase &c : s.cases) {
            for (std::int64_t label : c.labels) {
                if ((label < kindMin(k) || label > kindMax(k) ||
                     std::find(seen.begin(), seen.end(), label) != seen.end()) &&
                    cBroken.empty())
                    cBroken = "case " + std::to_string(label) + " outside " + kindName(k) + " or twice in " + fn.name;
                seen.push_back(label);
            }
        }
    }

    // The flags describe what encloses the list. break needs a loop or a switch around it;
    // continue needs the innermost loop to be a for.
    void stmts(const Function &fn, const std::vector<Stmt> &list, bool inLoop = false, bool inFor = false,
               bool inSwitch = false)
    {
        for (const Stmt &s : list) {
            if (s.kind == Stmt::Kind::Break && !inLoop && !inSwitch && cBroken.empty())
                cBroken = "break outside a loop or switch in " + fn.name;
            if (s.kind == Stmt::Kind::Continue && !inFor && cBroken.empty())
                cBroken = "continue outside a for loop in " + fn.name;
            if (s.kind == Stmt::Kind::Call && (s.value.empty() || s.value[0].op != Op::Call) && cBroken.empty())
                cBroken = "a call statement without a call in " + fn.name;
            if (s.kind == Stmt::Kind::Switch)
                labels(fn, s);
            for (const Expr &i : s.place.index)
                expr(fn, i);
            for (const Expr &i : s.source.index)
                expr(fn, i);
            for (const Expr &v : s.value)
                expr(fn, v);
            if (s.kind == Stmt::Kind::Assign && !s.value.empty()) {
                const Op op = assignBinary(s.assign);
                // A compound assignment such as x <<= 20 has no expression node of its own, so its
                // right side serves both as the count and as the text the message prints.
                if (op == Op::Shl || op == Op::Shr)
                    shiftCount(fn, s.value[0], placeKind(cP, fn, s.place), s.value[0]);
                if (op == Op::Div || op == Op::Mod)
                    divisor(fn, s.value[0], s.value[0]);
            }
            const bool loop = s.kind == Stmt::Kind::For || s.kind == Stmt::Kind::While || s.kind == Stmt::Kind::DoWhile;
            // A while inside a for clears inFor, so a continue there is refused; bodies that are
            // no loop pass the flag on unchanged.
            stmts(fn, s.body, inLoop || loop, loop ? s.kind == Stmt::Kind::For : inFor, inSwitch);
            stmts(fn, s.orElse, inLoop, inFor, inSwitch);
            for (const SwitchCase &c : s.cases)
                stmts(fn, c.body, inLoop, inFor, true);
        }
    }

    // Held by reference, so the program must outlive the checker, as it does within brokenRule.
    const Program &cP;
    Mode cMode;
    std::string cBroken;
};

} // namespace

std::string brokenRule(const Program &p, Mode mode) { return RuleCheck(p, mode).run(); }

} // namespace randcheck
