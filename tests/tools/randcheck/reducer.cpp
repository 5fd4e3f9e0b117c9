// The reducer (see reducer.h). Passes of edits run in turn until none
// makes the program smaller: statements go first (whole compound
// statements before their parts), then compound statements give way to
// their bodies, unused functions and variables go, expressions give way to
// an operand or a small constant, constants and initial values get simpler.
// Each pass numbers its sites in the current program and tries them in
// order; an accepted edit keeps the site number (the next site has moved
// into it).
#include "reducer.h"

#include <functional>

#include "edit.h"
#include "generator.h"
#include "printer.h"
#include "rules.h"

namespace randcheck {

namespace {

// What a refusal must keep while it is reduced: the first line of the
// tool's output that reports an error or a failed assertion, without its
// line number; else the exit status.
std::string firstError(const std::string &output)
{
    std::size_t at = 0;
    std::string status;
    while (at < output.size()) {
        std::size_t end = output.find('\n', at);
        if (end == std::string::npos)
            end = output.size();
        const std::string line = output.substr(at, end - at);
        at = end + 1;
        if (line.compare(0, 12, "tqcc status ") == 0 && status.empty())
            status = line;
        for (const char *word : {"Error", "Assertion", "error", "Sanitizer", "timed out"}) {
            const std::size_t found = line.find(word);
            if (found != std::string::npos)
                return line.substr(found);
        }
    }
    return status;
}

class Reducer {
public:
    Reducer(const Toolchain &tools, Mode mode, const std::vector<std::string> &options, const Verdict &failure,
            const std::string &dir)
        : cTools(tools), cMode(mode), cOptions(options), cFailure(failure), cDir(dir),
          cSignature(firstError(failure.detail))
    {
    }

    Program run(Program p);

private:
    bool stillFails(Program &candidate);
    // Runs one pass: edit(program, site) changes the copy and returns false
    // when the site number is past the end.
    bool pass(Program &p, const std::function<int(Program &, int)> &edit);

    const Toolchain &cTools;
    Mode cMode;
    std::vector<std::string> cOptions;
    Verdict cFailure;
    std::string cDir;
    std::string cSignature;
};

enum class Edit { Applied, Skipped, End };

bool Reducer::stillFails(Program &candidate)
{
    if (!brokenRule(candidate, cMode).empty())
        return false;
    numberExprs(candidate);
    const ModelResult expected = runModel(candidate, cMode, kStepLimit);
    if (expected.status != ModelResult::Status::Done)
        return false;
    const Verdict v = checkProgram(cTools, candidate, printProgram(candidate, "reducing"), expected, cOptions, cDir);
    if (v.kind != cFailure.kind)
        return false;
    if (v.kind == Verdict::Kind::Refused || v.kind == Verdict::Kind::LinkFailed)
        return firstError(v.detail) == cSignature;
    return true;
}

bool Reducer::pass(Program &p, const std::function<int(Program &, int)> &edit)
{
    bool progress = false;
    for (int site = 0;;) {
        Program candidate = p;
        const int r = edit(candidate, site);
        if (r == static_cast<int>(Edit::End))
            return progress;
        if (r == static_cast<int>(Edit::Applied) && stillFails(candidate)) {
            p = std::move(candidate);
            progress = true;
            continue;
        }
        ++site;
    }
}

Expr literalOf(std::uint32_t n)
{
    Expr e;
    e.op = Op::Literal;
    e.lit.magnitude = n;
    return e;
}

// The statement edits: remove it; replace it by its body, its else part,
// or one case's body.
int removeStmt(Program &p, int site)
{
    const StmtSite s = stmtAt(p, site);
    if (s.list == nullptr)
        return static_cast<int>(Edit::End);
    s.list->erase(s.list->begin() + static_cast<long>(s.index));
    return static_cast<int>(Edit::Applied);
}

int hoistStmt(Program &p, int site)
{
    const int variants = 6;
    const StmtSite s = stmtAt(p, site / variants);
    if (s.list == nullptr)
        return static_cast<int>(Edit::End);
    Stmt &st = (*s.list)[s.index];
    const int v = site % variants;
    std::vector<Stmt> with;
    if (v == 0 && !st.body.empty())
        with = st.body;
    else if (v == 1 && !st.orElse.empty())
        with = st.orElse;
    else if (v >= 2 && v - 2 < static_cast<int>(st.cases.size()))
        with = st.cases[v - 2].body;
    else
        return static_cast<int>(Edit::Skipped);
    if (st.kind == Stmt::Kind::Switch || st.kind == Stmt::Kind::For || st.kind == Stmt::Kind::While ||
        st.kind == Stmt::Kind::DoWhile || st.kind == Stmt::Kind::If) {
        s.list->erase(s.list->begin() + static_cast<long>(s.index));
        s.list->insert(s.list->begin() + static_cast<long>(s.index), with.begin(), with.end());
        return static_cast<int>(Edit::Applied);
    }
    return static_cast<int>(Edit::Skipped);
}

// Unused functions (not main), globals and locals.
int removeUnused(Program &p, int site)
{
    int n = site;
    const int functions = static_cast<int>(p.funcs.size()) - 1;
    if (n < functions)
        return functionUsed(p, n) ? static_cast<int>(Edit::Skipped) : (removeFunction(p, n), static_cast<int>(Edit::Applied));
    n -= functions;
    if (n < static_cast<int>(p.globals.size()))
        return globalUsed(p, n) ? static_cast<int>(Edit::Skipped) : (removeGlobal(p, n), static_cast<int>(Edit::Applied));
    n -= static_cast<int>(p.globals.size());
    for (std::size_t f = 0; f < p.funcs.size(); ++f) {
        const int vars = static_cast<int>(p.funcs[f].vars.size());
        if (n < vars) {
            if (localUsed(p.funcs[f], n))
                return static_cast<int>(Edit::Skipped);
            removeLocal(p, static_cast<int>(f), n);
            return static_cast<int>(Edit::Applied);
        }
        n -= vars;
    }
    return static_cast<int>(Edit::End);
}

// An expression by an operand of its own or a constant 0 or 1.
int simplifyExpr(Program &p, int site)
{
    const int variants = 5;
    numberExprs(p);
    Expr *e = findExpr(p, site / variants);
    if (e == nullptr)
        return static_cast<int>(Edit::End);
    const int v = site % variants;
    if (e->op == Op::Address || (e->op == Op::Read && functionOf(p, e->id) != nullptr &&
                                 varOf(p, *functionOf(p, e->id), e->place.var).type.shape != Shape::Scalar &&
                                 e->place.kind == Place::Kind::Var))
        return static_cast<int>(Edit::Skipped);
    if (v < 3) {
        if (e->op == Op::Call || v >= static_cast<int>(e->kids.size()))
            return static_cast<int>(Edit::Skipped);
        Expr kid = e->kids[v];
        *e = std::move(kid);
        return static_cast<int>(Edit::Applied);
    }
    const std::uint32_t n = v == 3 ? 0 : 1;
    if (e->op == Op::Literal && !e->lit.negated && e->lit.magnitude <= n)
        return static_cast<int>(Edit::Skipped);
    *e = literalOf(n);
    return static_cast<int>(Edit::Applied);
}

// Constants: plain decimal, no suffix, no minus; then smaller.
int simplifyLiteral(Program &p, int site)
{
    const int variants = 3;
    numberExprs(p);
    Expr *e = findExpr(p, site / variants);
    if (e == nullptr)
        return static_cast<int>(Edit::End);
    if (e->op != Op::Literal)
        return static_cast<int>(Edit::Skipped);
    Literal &l = e->lit;
    switch (site % variants) {
    case 0:
        if (l.base == Literal::Base::Dec && (l.magnitude > 0x7FFFFFFF || (!l.suffixU && !l.suffixL)))
            return static_cast<int>(Edit::Skipped);
        l.base = Literal::Base::Dec;
        l.suffixL = false;
        l.suffixU = l.magnitude > 0x7FFFFFFF;
        return static_cast<int>(Edit::Applied);
    case 1:
        if (!l.negated)
            return static_cast<int>(Edit::Skipped);
        l.negated = false;
        return static_cast<int>(Edit::Applied);
    default:
        if (l.magnitude < 2)
            return static_cast<int>(Edit::Skipped);
        l.magnitude /= 2;
        return static_cast<int>(Edit::Applied);
    }
}

// Initial values: none for a global, a constant 0 for a local.
int simplifyInit(Program &p, int site)
{
    int n = site;
    if (n < static_cast<int>(p.globals.size())) {
        if (p.globals[n].values.empty())
            return static_cast<int>(Edit::Skipped);
        p.globals[n].values.clear();
        return static_cast<int>(Edit::Applied);
    }
    n -= static_cast<int>(p.globals.size());
    for (Function &fn : p.funcs) {
        if (n < static_cast<int>(fn.vars.size())) {
            Var &v = fn.vars[n];
            if (v.initExpr.empty() || (v.initExpr[0].op == Op::Literal && v.initExpr[0].lit.magnitude == 0))
                return static_cast<int>(Edit::Skipped);
            v.initExpr[0] = literalOf(0);
            return static_cast<int>(Edit::Applied);
        }
        n -= static_cast<int>(fn.vars.size());
    }
    return static_cast<int>(Edit::End);
}

Program Reducer::run(Program p)
{
    const std::vector<std::function<int(Program &, int)>> passes = {
        removeStmt, hoistStmt, removeUnused, simplifyExpr, simplifyLiteral, simplifyInit};
    for (bool progress = true; progress;) {
        progress = false;
        for (const auto &edit : passes)
            progress = pass(p, edit) || progress;
    }
    numberExprs(p);
    return p;
}

} // namespace

Program reduceProgram(const Toolchain &tools, const Program &p, Mode mode, const std::vector<std::string> &options,
                      const Verdict &failure, const std::string &dir)
{
    return Reducer(tools, mode, options, failure, dir).run(p);
}

} // namespace randcheck
