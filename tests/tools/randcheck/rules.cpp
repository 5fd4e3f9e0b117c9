// The generator's rules (see rules.h).
#include "rules.h"

#include <algorithm>

#include "printer.h"
#include "typing.h"

namespace randcheck {

std::optional<Value> constantValue(const Expr &e, Mode mode)
{
    if (e.op == Op::Literal)
        return literalValue(e.lit, mode);
    if (e.op == Op::Cast)
        if (auto v = constantValue(e.kids[0], mode))
            return convert(*v, e.castTo.kind);
    return std::nullopt;
}

bool isConstant(const Expr &e) { return e.op == Op::Literal || (e.op == Op::Cast && isConstant(e.kids[0])); }

bool readsBitField(const Program &p, const Function &fn, const Expr &e)
{
    if (e.op != Op::Read || e.place.field < 0)
        return false;
    const Var &v = varOf(p, fn, e.place.var);
    return p.structs[v.type.structIndex].fields[e.place.field].bits != 0;
}

namespace {

class RuleCheck {
public:
    RuleCheck(const Program &p, Mode mode) : cP(p), cMode(mode) {}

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
        if (l.base == Literal::Base::Dec && !l.suffixU && l.magnitude > 0x7FFFFFFFu && cBroken.empty())
            cBroken = "decimal constant above 0x7FFFFFFF without U: " + literalText(l);
        if (l.negated && l.magnitude > 0x80000000u && cBroken.empty())
            cBroken = "negated constant above 0x80000000: " + literalText(l);
    }

    void shiftCount(const Function &fn, const Expr &whole, IntKind left, const Expr &count)
    {
        if (auto n = constantValue(count, cMode))
            if (n->number() < 0 || n->number() >= kindBits(promoted(left, cMode)))
                fail(fn, whole, "constant shift count out of range");
    }

    void divisor(const Function &fn, const Expr &whole, const Expr &d)
    {
        if (auto n = constantValue(d, cMode); n && n->isZero())
            fail(fn, whole, "constant divisor zero");
    }

    void expr(const Function &fn, const Expr &e)
    {
        if (e.op == Op::Literal)
            literal(e.lit);
        for (const Expr &i : e.place.index)
            expr(fn, i);
        for (const Expr &k : e.kids)
            expr(fn, k);
        if (e.op == Op::Shl || e.op == Op::Shr)
            shiftCount(fn, e, exprKind(cP, fn, e.kids[0], cMode), e.kids[1]);
        if (e.op == Op::Div || e.op == Op::Mod)
            divisor(fn, e, e.kids[1]);
        if (cMode.promote)
            return;
        if (isUnary(e.op) && isConstant(e.kids[0]))
            fail(fn, e, "unary operator on a constant");
        if (isBinary(e.op) && isConstant(e.kids[0]) && isConstant(e.kids[1]))
            fail(fn, e, "two constant operands");
        if ((e.op == Op::LAnd || e.op == Op::LOr) && (isConstant(e.kids[0]) || isConstant(e.kids[1])))
            fail(fn, e, "constant operand of a logical operator");
        if (e.op == Op::Cond && isConstant(e.kids[0]))
            fail(fn, e, "constant condition");
        if (e.op == Op::Mul)
            for (const Expr &k : e.kids)
                if (auto v = constantValue(k, cMode); v && v->isZero())
                    fail(fn, e, "multiplication by a constant zero");
        if ((e.op == Op::Eq || e.op == Op::Ne) &&
            ((isConstant(e.kids[0]) && readsBitField(cP, fn, e.kids[1])) ||
             (isConstant(e.kids[1]) && readsBitField(cP, fn, e.kids[0]))))
            fail(fn, e, "constant compared with a bit-field");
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
                if (op == Op::Shl || op == Op::Shr)
                    shiftCount(fn, s.value[0], placeKind(cP, fn, s.place), s.value[0]);
                if (op == Op::Div || op == Op::Mod)
                    divisor(fn, s.value[0], s.value[0]);
            }
            const bool loop = s.kind == Stmt::Kind::For || s.kind == Stmt::Kind::While || s.kind == Stmt::Kind::DoWhile;
            stmts(fn, s.body, inLoop || loop, loop ? s.kind == Stmt::Kind::For : inFor, inSwitch);
            stmts(fn, s.orElse, inLoop, inFor, inSwitch);
            for (const SwitchCase &c : s.cases)
                stmts(fn, c.body, inLoop, inFor, true);
        }
    }

    const Program &cP;
    Mode cMode;
    std::string cBroken;
};

} // namespace

std::string brokenRule(const Program &p, Mode mode) { return RuleCheck(p, mode).run(); }

} // namespace randcheck
