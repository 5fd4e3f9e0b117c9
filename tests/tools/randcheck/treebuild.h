// Small constructors and measures of program trees (program.h), for the
// generator and the probes.
#ifndef RANDCHECK_TREEBUILD_H
#define RANDCHECK_TREEBUILD_H

#include <cstdint>
#include <utility>

#include "dialect.h"
#include "program.h"

namespace randcheck {

inline Expr literalExpr(const Literal &l)
{
    Expr e;
    e.op = Op::Literal;
    e.lit = l;
    return e;
}

inline Literal smallLiteral(std::uint32_t n)
{
    Literal l;
    l.magnitude = n;
    return l;
}

// The literal, or with `typed` the literal cast to the type it has in the
// mode (the "constant-types" family of generator.h).
inline Expr constantExpr(const Literal &l, Mode mode, bool typed)
{
    if (!typed)
        return literalExpr(l);
    Expr cast;
    cast.op = Op::Cast;
    cast.castTo = {literalKind(l, mode), 0};
    cast.kids.push_back(literalExpr(l));
    return cast;
}

inline Expr readExpr(const Place &place)
{
    Expr e;
    e.op = Op::Read;
    e.place = place;
    return e;
}

inline Expr binaryExpr(Op op, Expr a, Expr b)
{
    Expr e;
    e.op = op;
    e.kids.push_back(std::move(a));
    e.kids.push_back(std::move(b));
    return e;
}

inline Place varPlace(VarRef ref, Place::Kind kind = Place::Kind::Var)
{
    Place p;
    p.kind = kind;
    p.var = ref;
    return p;
}

// The nodes of an expression, and of a statement's own expressions (not of
// the statements in it).
inline int nodes(const Expr &e)
{
    int n = 1;
    for (const Expr &i : e.place.index)
        n += nodes(i);
    for (const Expr &k : e.kids)
        n += nodes(k);
    return n;
}

inline int statementNodes(const Stmt &s)
{
    int n = 0;
    for (const Expr &i : s.place.index)
        n += nodes(i);
    for (const Expr &i : s.source.index)
        n += nodes(i);
    for (const Expr &v : s.value)
        n += nodes(v);
    return n;
}

} // namespace randcheck

#endif
