// Interrupt routines for the generated programs (see isrgen.h).
#include "isrgen.h"

#include <functional>
#include <random>
#include <set>

namespace randcheck {

namespace {

// The largest frame of a generated function that a routine calls.
constexpr int kCalledFrameBytes = 24;

// The standard fixes mt19937_64's numbers, so the routines are the same on
// every host.
class Random {
public:
    explicit Random(std::uint64_t seed) : cEngine(seed) {}
    std::uint64_t next() { return cEngine(); }
    int below(int n) { return n <= 1 ? 0 : static_cast<int>(next() % static_cast<std::uint64_t>(n)); }

private:
    std::mt19937_64 cEngine;
};

Expr literalOf(std::uint32_t n)
{
    Expr e;
    e.op = Op::Literal;
    e.lit.magnitude = n;
    return e;
}

Expr readOf(VarRef ref, std::vector<Expr> index = {})
{
    Expr e;
    e.op = Op::Read;
    e.place.kind = index.empty() ? Place::Kind::Var : Place::Kind::Index;
    e.place.var = ref;
    e.place.index = std::move(index);
    return e;
}

// An operator over its operands.
Expr apply(Op op, std::vector<Expr> kids)
{
    Expr e;
    e.op = op;
    e.kids = std::move(kids);
    return e;
}

Expr apply(Op op, Expr a, Expr b) { return apply(op, std::vector<Expr>{std::move(a), std::move(b)}); }

Expr castOf(Expr a, IntKind kind)
{
    Expr e = apply(Op::Cast, std::vector<Expr>{std::move(a)});
    e.castTo.kind = kind;
    return e;
}

Stmt assign(VarRef to, Expr value)
{
    Stmt s;
    s.kind = Stmt::Kind::Assign;
    s.place.var = to;
    s.value.push_back(std::move(value));
    return s;
}

Var scalar(const std::string &name, IntKind kind)
{
    Var v;
    v.name = name;
    v.type.elem.kind = kind;
    return v;
}

// A table in program memory of count elements (a power of two).
Var romTable(const std::string &name, IntKind kind, int count, Random &r)
{
    Var v = scalar(name, kind);
    v.type.shape = Shape::Array;
    v.type.count = count;
    v.type.rom = true;
    for (int i = 0; i < count; ++i) {
        Literal l;
        l.magnitude = static_cast<std::uint32_t>(r.next()) & kindMask(kind) & 0x7FFF;
        l.suffixU = true;
        v.values.push_back(l);
    }
    return v;
}

int addGlobal(Program &p, Var v)
{
    p.globals.push_back(std::move(v));
    return static_cast<int>(p.globals.size()) - 1;
}

VarRef global(int index) { return VarRef{true, index}; }
VarRef local(int index) { return VarRef{false, index}; }

// Whether a function (or one it calls) names a global anywhere: such a
// function gives an interrupt routine results that hang on when it ran.
bool touchesGlobals(const Program &p, int fn, std::set<int> &seen)
{
    if (!seen.insert(fn).second)
        return false;
    bool touches = false;
    std::function<void(const Expr &)> expr;
    const auto place = [&](const Place &pl) {
        touches = touches || pl.var.global;
        for (const Expr &i : pl.index)
            expr(i);
    };
    expr = [&](const Expr &e) {
        if (e.op == Op::Read || e.op == Op::Step)
            place(e.place);
        if (e.op == Op::Address)
            touches = touches || e.target.var.global;
        if (e.op == Op::Call)
            touches = touches || touchesGlobals(p, e.func, seen);
        for (const Expr &k : e.kids)
            expr(k);
    };
    std::function<void(const std::vector<Stmt> &)> stmts = [&](const std::vector<Stmt> &list) {
        for (const Stmt &s : list) {
            place(s.place);
            place(s.source);
            touches = touches || (s.kind == Stmt::Kind::PointTo && s.target.var.global);
            for (const Expr &v : s.value)
                expr(v);
            stmts(s.body);
            stmts(s.orElse);
            for (const SwitchCase &c : s.cases)
                stmts(c.body);
        }
    };
    const Function &f = p.funcs[fn];
    for (const Var &v : f.vars) {
        touches = touches || v.target.var.global;
        for (const Expr &e : v.initExpr)
            expr(e);
    }
    stmts(f.body);
    return touches;
}

// The bytes of a function's parameters and locals.
int frameBytes(const Program &p, const Function &fn)
{
    int bytes = 0;
    for (const Var &v : fn.vars) {
        switch (v.type.shape) {
        case Shape::Scalar: bytes += kindBytes(v.type.elem.kind); break;
        case Shape::Array: bytes += kindBytes(v.type.elem.kind) * v.type.count; break;
        case Shape::Struct: bytes += p.structs[v.type.structIndex].size; break;
        case Shape::StructArray: bytes += p.structs[v.type.structIndex].size * v.type.count; break;
        default: bytes += 2; break;
        }
    }
    return bytes;
}

// The generated functions an interrupt routine may call: pure, with a
// result, scalar parameters and a small frame (the routines' saves take
// much of the 256-byte stack already), and naming no global.
std::vector<int> callableFunctions(const Program &p)
{
    std::vector<int> found;
    for (int f = 0; f + 1 < static_cast<int>(p.funcs.size()); ++f) {
        const Function &fn = p.funcs[f];
        bool scalars = true;
        for (int i = 0; i < fn.paramCount; ++i)
            scalars = scalars && fn.vars[i].type.shape == Shape::Scalar;
        std::set<int> seen;
        if (fn.pure && fn.returns && scalars && frameBytes(p, fn) <= kCalledFrameBytes && !touchesGlobals(p, f, seen))
            found.push_back(f);
    }
    return found;
}

// irq_shared(a, b): multiplications, a table read at a variable index and
// a statement of several temporaries; main calls it first, the routines
// call it too.
int addSharedFunction(Program &p, int table)
{
    Function fn;
    fn.name = "irq_shared";
    fn.returns = true;
    fn.result.kind = IntKind::U16;
    fn.pure = true;
    fn.paramCount = 2;
    fn.vars = {scalar("a", IntKind::U16), scalar("b", IntKind::U8), scalar("t", IntKind::U16)};
    const VarRef a = local(0), b = local(1), t = local(2);
    fn.body.push_back(assign(t, apply(Op::Mul, readOf(a), castOf(readOf(b), IntKind::U16))));
    fn.body.push_back(assign(
        t, apply(Op::Add, readOf(t), readOf(global(table), {apply(Op::And, readOf(b), literalOf(7))}))));
    Stmt ret;
    ret.kind = Stmt::Kind::Return;
    ret.value.push_back(apply(Op::Add, apply(Op::Xor, readOf(t), apply(Op::Shr, readOf(a), literalOf(3))),
                              apply(Op::Mul, castOf(readOf(b), IntKind::U16), readOf(a))));
    fn.body.push_back(ret);
    p.funcs.insert(p.funcs.end() - 1, fn);
    return static_cast<int>(p.funcs.size()) - 2;
}

// The functions of the second file, which the routines call: irq_far(a, b)
// multiplies in 32 bits and divides by its parameters; irq_float(a) works
// in floats (a product, a compare, a quotient, a sum and the conversions),
// on values a float holds exactly, so that the host computes the same.
struct OtherFile {
    int far = -1, flt = -1;
};

// A pure function of the second file returning an unsigned int, over
// these variables (its parameters first).
Function otherFileFunction(const char *name, int paramCount, std::vector<Var> vars)
{
    Function fn;
    fn.name = name;
    fn.returns = true;
    fn.result.kind = IntKind::U16;
    fn.pure = true;
    fn.otherFile = true;
    fn.paramCount = paramCount;
    fn.vars = std::move(vars);
    return fn;
}

OtherFile addOtherFileFunctions(Program &p, Random &r)
{
    OtherFile other;
    Function far = otherFileFunction("irq_far", 2,
                                     {scalar("a", IntKind::U16), scalar("b", IntKind::U8), scalar("w", IntKind::U32)});
    const VarRef a = local(0), b = local(1), w = local(2);
    far.body.push_back(assign(w, apply(Op::Mul, castOf(readOf(a), IntKind::U32),
                                       castOf(apply(Op::Add, readOf(a), literalOf(3 + r.below(200))),
                                              IntKind::U32))));
    Stmt ret;
    ret.kind = Stmt::Kind::Return;
    ret.value.push_back(apply(
        Op::Add,
        castOf(apply(Op::Div, readOf(w), castOf(apply(Op::Or, readOf(b), literalOf(1)), IntKind::U32)),
               IntKind::U16),
        castOf(apply(Op::Mod, readOf(a), castOf(apply(Op::Or, readOf(b), literalOf(3)), IntKind::U16)),
               IntKind::U16)));
    far.body.push_back(ret);
    p.funcs.insert(p.funcs.end() - 1, far);
    other.far = static_cast<int>(p.funcs.size()) - 2;

    Function flt = otherFileFunction("irq_float", 1, {scalar("a", IntKind::U16)});
    flt.native.text = "    float f;\n"
                      "    f = (float)a * 0.75f;\n"
                      "    if (f > 1000.0f)\n"
                      "        f = f / 4.0f;\n"
                      "    return (unsigned int)(f + 0.5f);\n";
    flt.native.compute = [](const std::vector<std::int64_t> &args) {
        float f = static_cast<float>(args[0]) * 0.75f;
        if (f > 1000.0f)
            f = f / 4.0f;
        return static_cast<std::int64_t>(static_cast<std::uint32_t>(f + 0.5f));
    };
    p.funcs.insert(p.funcs.end() - 1, flt);
    other.flt = static_cast<int>(p.funcs.size()) - 2;
    return other;
}

struct RoutineVars {
    int count, acc, out, wide, table;
};

// A call of f with arguments made of the routine's own variables.
Expr callOf(const Program &p, int f, const RoutineVars &v, Random &r)
{
    Expr e;
    e.op = Op::Call;
    e.func = f;
    const int pick[] = {v.count, v.acc, v.out, v.wide};
    for (int i = 0; i < p.funcs[f].paramCount; ++i) {
        const IntKind kind = p.funcs[f].vars[i].type.elem.kind;
        e.kids.push_back(castOf(readOf(global(pick[r.below(4)])), kind));
    }
    return e;
}

// A call of a function of the other file, into the routine's variables.
Stmt otherFileCall(const Program &p, const RoutineVars &v, const OtherFile &other, bool far, Random &r)
{
    if (far)
        return assign(global(v.acc), apply(Op::Add, readOf(global(v.acc)), callOf(p, other.far, v, r)));
    return assign(global(v.out), apply(Op::Xor, readOf(global(v.out)),
                                       castOf(callOf(p, other.flt, v, r), p.globals[v.out].type.elem.kind)));
}

// One statement of random code over the routine's variables.
Stmt randomStatement(const Program &p, const RoutineVars &v, const std::vector<int> &callable, int shared,
                     const OtherFile &other, Random &r)
{
    const auto tableRead = [&] {
        return readOf(global(v.table), {apply(Op::And, readOf(global(v.count)), literalOf(7))});
    };
    switch (r.below(9)) {
    case 7:
    case 8:  // a function of the other file
        return otherFileCall(p, v, other, r.below(2) == 0, r);
    case 0:  // a multiplication by a constant
        return assign(global(v.acc),
                      apply(Op::Add, apply(Op::Mul, readOf(global(v.acc)), literalOf(3 + r.below(120))),
                            readOf(global(v.count))));
    case 1:  // a multiplication of two variables, and a table read
        return assign(global(v.out), apply(Op::Add, apply(Op::Mul, readOf(global(v.out)), readOf(global(v.acc))),
                                           tableRead()));
    case 2:  // 32 bits: the math library's product
        return assign(global(v.wide), apply(Op::Mul, readOf(global(v.wide)), readOf(global(v.acc))));
    case 3:  // a division by a constant
        return assign(global(v.out), apply(Op::Div, readOf(global(v.wide)), literalOf(3 + r.below(90))));
    case 4:  // the shared function
        return assign(global(v.acc), apply(Op::Add, readOf(global(v.acc)), callOf(p, shared, v, r)));
    case 5:
        if (!callable.empty())
            return assign(global(v.out),
                          apply(Op::Xor, readOf(global(v.out)),
                                castOf(callOf(p, callable[r.below(static_cast<int>(callable.size()))], v, r),
                                       p.globals[v.out].type.elem.kind)));
        return assign(global(v.out), apply(Op::Sub, readOf(global(v.out)), tableRead()));
    default:  // a table read, wide
        return assign(global(v.wide), apply(Op::Add, readOf(global(v.wide)), tableRead()));
    }
}

Function routine(Program &p, const std::string &name, bool high, const std::vector<int> &callable, int shared,
                 const OtherFile &other, Random &r)
{
    const std::string prefix = high ? "irqh_" : "irql_";
    const IntKind kinds[] = {IntKind::U8, IntKind::U16, IntKind::S16, IntKind::U24, IntKind::U32};
    RoutineVars v{};
    v.count = addGlobal(p, scalar(prefix + "count", IntKind::U16));
    v.acc = addGlobal(p, scalar(prefix + "acc", IntKind::U16));
    v.out = addGlobal(p, scalar(prefix + "out", kinds[r.below(5)]));
    v.wide = addGlobal(p, scalar(prefix + "wide", IntKind::U32));
    v.table = addGlobal(p, romTable(prefix + "table", kinds[r.below(5)], 8, r));
    p.globals[v.wide].values = {Literal{}};
    p.globals[v.wide].values[0].magnitude = 1;

    Function fn;
    fn.name = name;
    Stmt count;
    count.kind = Stmt::Kind::Step;
    count.place.var = global(v.count);
    fn.body.push_back(count);
    const int statements = 2 + r.below(5);
    for (int i = 0; i < statements; ++i)
        fn.body.push_back(randomStatement(p, v, callable, shared, other, r));
    // At least one call of the other file, at a random place: the routine
    // calls no math routine there itself.
    fn.body.insert(fn.body.begin() + 1 + r.below(statements + 1), otherFileCall(p, v, other, r.below(2) == 0, r));
    return fn;
}

// The model's step limit for one run of a routine (its calls included).
constexpr long kRoutineSteps = 200000;

} // namespace

InterruptPlan addInterruptRoutines(Program &p, std::uint64_t seed, Mode mode)
{
    (void)mode;
    Random r(seed);
    InterruptPlan plan;
    plan.timing = r.next();
    const std::vector<int> callable = callableFunctions(p);

    // Main's part: the shared function, its table and the global main keeps
    // its result in.
    const int table = addGlobal(p, romTable("irq_table", IntKind::U8, 8, r));
    const int seen = addGlobal(p, scalar("irq_seen", IntKind::U16));
    const int shared = addSharedFunction(p, table);
    const OtherFile other = addOtherFileFunctions(p, r);
    Stmt first;
    first.kind = Stmt::Kind::Call;
    first.hasResult = true;
    first.place.var = global(seen);
    Expr call;
    call.op = Op::Call;
    call.func = shared;
    call.kids = {literalOf(1 + r.below(100)), literalOf(1 + r.below(100))};
    first.value.push_back(call);
    Function &main = p.funcs.back();
    main.body.insert(main.body.begin(), first);
    plan.mainGlobals = p.globals.size();

    const int which = r.below(3);  // 0 high, 1 low, 2 both
    for (bool high : {true, false}) {
        if ((high && which == 1) || (!high && which == 0))
            continue;
        Function fn = routine(p, high ? "irq_high" : "irq_low", high, callable, shared, other, r);
        p.funcs.insert(p.funcs.end() - 1, fn);
        plan.routines.push_back(InterruptRoutine{static_cast<int>(p.funcs.size()) - 2, high});
    }
    numberExprs(p);
    return plan;
}

std::string interruptText(const Program &p, const InterruptPlan &plan)
{
    std::string text;
    for (const InterruptRoutine &r : plan.routines) {
        const std::string &name = p.funcs[r.func].name;
        const std::string vector = r.high ? "irq_vector_high" : "irq_vector_low";
        // No save= list: a routine that calls a function saves what that
        // function may change, the math library's registers included.
        text += std::string("\n#pragma ") + (r.high ? "interrupt " : "interruptlow ") + name + "\n";
        text += "#pragma code " + vector + "=" + (r.high ? "0x08" : "0x18") + "\n";
        text += "void " + vector + "(void)\n{\n    _asm goto " + name + " _endasm\n}\n#pragma code\n";
    }
    return text;
}

ModelResult runRoutinesModel(const Program &p, const InterruptPlan &plan, Mode mode,
                             const std::vector<std::uint64_t> &runs)
{
    Program driver = p;
    Function &main = driver.funcs.back();
    main = Function{};
    main.name = "main";
    main.vars.push_back(scalar("n", IntKind::U32));
    long steps = 1000;
    for (std::size_t i = 0; i < plan.routines.size() && i < runs.size(); ++i) {
        Stmt loop;
        loop.kind = Stmt::Kind::For;
        loop.loopVar = local(0);
        loop.count = static_cast<int>(runs[i]);
        Stmt call;
        call.kind = Stmt::Kind::Call;
        Expr e;
        e.op = Op::Call;
        e.func = plan.routines[i].func;
        call.value.push_back(e);
        loop.body.push_back(call);
        main.body.push_back(loop);
        steps += static_cast<long>(runs[i]) * kRoutineSteps;
    }
    numberExprs(driver);
    return runModel(driver, mode, steps);
}

} // namespace randcheck
