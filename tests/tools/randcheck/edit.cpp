// Program edits (see edit.h).
#include "edit.h"

namespace randcheck {

namespace {

// Walks a program's statements and expressions so that variables and functions, which are referred
// to by index, can be looked up, removed and renumbered. placeRefs() and exprRefs() call each
// other, since a place holds index expressions and an expression can hold a place; stmtRefs()
// drives both through nested statements. The used-tests and the removals share these walks, so a
// new kind of reference has to be added to them once. Ask the used-test before removing, because
// removal does not look for references to the removed item.
void placeRefs(Place &pl, const std::function<void(VarRef &)> &visit);

void exprRefs(Expr &e, const std::function<void(VarRef &)> &visit)
{
    if (e.op == Op::Read || e.op == Op::Step)
        placeRefs(e.place, visit);
    // A negative index marks a reference that names no variable, so it is not passed on.
    if (e.op == Op::Address && e.target.var.index >= 0)
        visit(e.target.var);
    for (Expr &k : e.kids)
        exprRefs(k, visit);
}

void placeRefs(Place &pl, const std::function<void(VarRef &)> &visit)
{
    visit(pl.var);
    for (Expr &i : pl.index)
        exprRefs(i, visit);
}

void stmtRefs(std::vector<Stmt> &list, const std::function<void(VarRef &)> &visit)
{
    for (Stmt &s : list) {
        switch (s.kind) {
        case Stmt::Kind::Assign:
        case Stmt::Kind::Step:
            placeRefs(s.place, visit);
            break;
        case Stmt::Kind::PointTo:
            placeRefs(s.place, visit);
            if (s.target.var.index >= 0)
                visit(s.target.var);
            break;
        case Stmt::Kind::Copy:
            placeRefs(s.place, visit);
            placeRefs(s.source, visit);
            break;
        case Stmt::Kind::For:
        case Stmt::Kind::While:
        case Stmt::Kind::DoWhile:
            visit(s.loopVar);
            break;
        case Stmt::Kind::Call:
            if (s.hasResult)
                placeRefs(s.place, visit);
            break;
        default:
            break;
        }
        for (Expr &v : s.value)
            exprRefs(v, visit);
        stmtRefs(s.body, visit);
        stmtRefs(s.orElse, visit);
        for (SwitchCase &c : s.cases)
            stmtRefs(c.body, visit);
    }
}

// n counts down through the recursion. For an If holding A, followed by B, n = 2 passes the If and
// A and stops at B, index 1 of the outer list.
bool collect(std::vector<Stmt> &list, int &n, int function, StmtSite &site)
{
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (n-- == 0) {
            site = {&list, i, function};
            return true;
        }
        Stmt &s = list[i];
        if (collect(s.body, n, function, site) || collect(s.orElse, n, function, site))
            return true;
        for (SwitchCase &c : s.cases)
            if (collect(c.body, n, function, site))
                return true;
    }
    return false;
}

} // namespace

void forEachVarRef(Function &fn, const std::function<void(VarRef &)> &visit)
{
    for (Var &v : fn.vars) {
        if (v.target.var.index >= 0)
            visit(v.target.var);
        for (Expr &e : v.initExpr)
            exprRefs(e, visit);
    }
    stmtRefs(fn.body, visit);
}

bool globalUsed(Program &p, int g)
{
    bool used = false;
    // Initial targets of global pointers belong to no function, so forEachVarRef() would miss
    // them.
    for (Var &v : p.globals)
        used = used || (v.target.var.global && v.target.var.index == g);
    for (Function &fn : p.funcs)
        forEachVarRef(fn, [&](VarRef &r) { used = used || (r.global && r.index == g); });
    return used;
}

bool localUsed(Function &fn, int i)
{
    bool used = false;
    forEachVarRef(fn, [&](VarRef &r) { used = used || (!r.global && r.index == i); });
    return used;
}

bool functionUsed(const Program &p, int f)
{
    bool used = false;
    forEachExpr(p, [&](const Expr &e) { used = used || (e.op == Op::Call && e.func == f); });
    return used;
}

void removeGlobal(Program &p, int g)
{
    p.globals.erase(p.globals.begin() + g);
    // With g = 2, index 3 becomes 2 and index 1 stays.
    const auto shift = [g](VarRef &r) {
        if (r.global && r.index > g)
            --r.index;
    };
    for (Var &v : p.globals)
        if (v.target.var.index >= 0)
            shift(v.target.var);
    for (Function &fn : p.funcs)
        forEachVarRef(fn, shift);
}

void removeLocal(Program &p, int f, int i)
{
    Function &fn = p.funcs[f];
    fn.vars.erase(fn.vars.begin() + i);
    forEachVarRef(fn, [i](VarRef &r) {
        if (!r.global && r.index > i)
            --r.index;
    });
    // Arguments stand in parameter order, so argument i leaves each call along with parameter i;
    // otherwise later arguments would reach the wrong parameters.
    if (i < fn.paramCount) {
        --fn.paramCount;
        forEachExpr(p, [&](Expr &e) {
            if (e.op == Op::Call && e.func == f)
                e.kids.erase(e.kids.begin() + i);
        });
    }
}

void removeFunction(Program &p, int f)
{
    p.funcs.erase(p.funcs.begin() + f);
    forEachExpr(p, [f](Expr &e) {
        if (e.op == Op::Call && e.func > f)
            --e.func;
    });
}

StmtSite stmtAt(Program &p, int n)
{
    // The site points into p's own lists, so it goes stale once a list holding it is changed. n
    // carries over from one function to the next.
    StmtSite site;
    for (std::size_t f = 0; f < p.funcs.size(); ++f)
        if (collect(p.funcs[f].body, n, static_cast<int>(f), site))
            return site;
    return StmtSite{};
}

} // namespace randcheck
