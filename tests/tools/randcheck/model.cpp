// The model's interpreter (see model.h).
#include "model.h"

#include "typing.h"

namespace randcheck {

namespace {

// A scalar in memory: an integer's bits (a bit-field's own bits), or a
// pointer: the object and the cell it points at.
struct Cell {
    // For a pointer, bits stays unused; obj is an index into the machine's objects, -1 for null,
    // and cell counts scalars, not bytes.
    std::uint32_t bits = 0;
    int obj = -1;
    int cell = 0;
};

// A variable that exists at run time. Its contents are a flat list of scalars: an array of 4
// structures with 3 fields has 12 cells, element by element. var points into the Program, which
// must outlive the machine.
struct Object {
    const Var *var = nullptr;
    std::vector<Cell> cells;
};

// A located scalar: its cell, kind and, for a bit-field, its width.
struct Loc {
    // Indices instead of C++ pointers: evaluating an expression may call a function, which appends
    // to cObjects and can move its storage, so a Loc taken before the call still holds after it.
    int obj = 0;
    int cell = 0;
    IntKind kind = IntKind::S16;
    // 0 means an ordinary scalar that fills its kind.
    int bits = 0;
};

// Thrown where the program would do something C leaves undefined or this model rejects; run()
// turns it into a result. exprId is -1 when no expression can be named. inAssignment marks a fault
// of a compound assignment's own operator, with exprId naming its right operand.
struct Undefined {
    int exprId;
    std::string what;
    bool inAssignment = false;
};

// Thrown by tick() to unwind out of any depth of calls and loops once the limit is passed.
struct OutOfSteps {};

// How a statement ended. exec() hands anything but Normal up to the enclosing loop, switch or
// call, which consumes it or passes it on.
enum class Flow { Normal, Break, Continue, Return };

// Runs one program once. Objects are numbered in the order they are made: globals, then static
// locals, then the variables of the active calls as a stack on top.
class Machine {
public:
    Machine(const Program &p, Mode mode, long limit) : cP(p), cMode(mode), cLimit(limit) {}

    ModelResult run();

private:
    Value eval(const Function &fn, const Expr &e);
    Cell evalPointer(const Expr &e);
    Cell pointerTo(const PtrTarget &t);
    Loc locate(const Function &fn, const Place &pl);
    Loc cellLoc(int obj, int cell) const;
    Loc structAt(const Function &fn, const Place &pl);
    Value load(const Loc &l) const;
    void store(const Loc &l, Value v);
    int index(const Function &fn, const Place &pl, int count);
    Value call(const Function &caller, const Expr &e);
    Flow exec(const Function &fn, const std::vector<Stmt> &list);
    Flow execOne(const Function &fn, const Stmt &s);
    Flow loopBody(const Function &fn, const Stmt &s, bool &stop);
    void initObject(const Function *fn, int obj);
    // A global's index is also its object number, because run() creates the globals first and in
    // order. A local goes through cLocals, so it means the variable of the call now running.
    int objectOf(VarRef ref) const { return ref.global ? ref.index : cLocals[ref.index]; }
    void tick();

    const Program &cP;
    Mode cMode;
    long cLimit;
    long cSteps = 0;
    // Grows with a call and is cut back when it returns, so a reference into it must not be kept
    // across eval() or call().
    std::vector<Object> cObjects;
    std::vector<int> cLocals;                   // the running function's variables: their objects
    std::vector<std::vector<int>> cStatics;     // per function and variable: a static local's object, or -1
    // The value of the last return statement executed; call() copies it out straight after the
    // body.
    Value cResult;
};

// For a structure pointer this gives the structure pointed at, although the variable itself is one
// cell. Callers that work on the variable's own cells must check the shape as well.
const StructDef *structOf(const Program &p, const Var &v)
{
    return v.type.structIndex >= 0 ? &p.structs[v.type.structIndex] : nullptr;
}

// Counts calls, statements and loop passes, so an endless loop with an empty body still reaches
// the limit. Exactly cLimit steps are allowed.
void Machine::tick()
{
    if (++cSteps > cLimit)
        throw OutOfSteps{};
}

Loc Machine::cellLoc(int obj, int cell) const
{
    const Var &v = *cObjects[obj].var;
    Loc l;
    l.obj = obj;
    l.cell = cell;
    // In an array of structures the cell number modulo the field count gives the field: with 3
    // fields, cell 7 is field 1 of element 2. A structure pointer is left out because its own
    // object holds one pointer cell and no fields.
    if (const StructDef *s = structOf(cP, v); s != nullptr && v.type.shape != Shape::StructPointer) {
        const Field &f = s->fields[cell % s->fields.size()];
        l.kind = f.kind();
        l.bits = f.bits;
    } else {
        l.kind = v.type.elem.kind;
    }
    return l;
}

Value Machine::load(const Loc &l) const
{
    const std::uint32_t bits = cObjects[l.obj].cells[l.cell].bits;
    if (l.bits == 0)
        return makeValue(bits, l.kind);
    // A signed bit-field is sign-extended by hand from its own width: 3 bits holding 101 read as
    // 5, the top bit is set, so the value is 5 - 8 = -3.
    std::int64_t n = bits;
    if (kindSigned(l.kind) && (bits >> (l.bits - 1)) != 0)
        n -= static_cast<std::int64_t>(1) << l.bits;
    return makeValue(n, l.kind);
}

void Machine::store(const Loc &l, Value v)
{
    std::uint32_t bits = convert(v, l.kind).bits;
    // The value is cut to the field's width, so 13 stored in 3 bits becomes 5; load() relies on
    // the higher bits being zero.
    if (l.bits != 0)
        bits &= (1u << l.bits) - 1;
    cObjects[l.obj].cells[l.cell].bits = bits;
}

// Evaluates the index expression, side effects included, so it must be called once per access. A
// value outside 0..count-1 stops the run and names the index expression.
int Machine::index(const Function &fn, const Place &pl, int count)
{
    const Value i = eval(fn, pl.index[0]);
    if (i.number() < 0 || i.number() >= count)
        throw Undefined{pl.index[0].id, "index " + std::to_string(i.number()) + " outside 0.." +
                                            std::to_string(count - 1)};
    return static_cast<int>(i.number());
}

// Finds the scalar a place names without reading it. The first four kinds lie in the variable's
// own object; the rest follow the pointer held in its cell 0 and check it before use.
Loc Machine::locate(const Function &fn, const Place &pl)
{
    const int obj = objectOf(pl.var);
    const Var &v = *cObjects[obj].var;
    const StructDef *s = structOf(cP, v);
    const int fields = s != nullptr ? static_cast<int>(s->fields.size()) : 1;
    switch (pl.kind) {
    case Place::Kind::Var:
        return cellLoc(obj, 0);
    case Place::Kind::Index:
        return cellLoc(obj, index(fn, pl, v.type.count));
    case Place::Kind::Member:
        return cellLoc(obj, pl.field);
    case Place::Kind::IndexMember:
        // Elements come first, then fields: element 2, field 1 of a 3-field structure is cell 2 *
        // 3 + 1 = 7.
        return cellLoc(obj, index(fn, pl, v.type.count) * fields + pl.field);
    default:
        break;
    }
    // Through a pointer.
    const Cell ptr = cObjects[obj].cells[0];
    // An object number at or past the end belonged to a call that has returned and whose objects
    // were cut off. The test must come before cObjects is indexed.
    if (ptr.obj < 0 || ptr.obj >= static_cast<int>(cObjects.size()))
        throw Undefined{-1, "read through the null or a dead pointer " + v.name};
    int cell = ptr.cell;
    // The count here is that of the pointer variable's type, not the size of what it points at;
    // the check below covers the object's real end.
    if (pl.kind == Place::Kind::PtrIndex)
        cell += index(fn, pl, v.type.count);
    else if (pl.kind == Place::Kind::PtrMember)
        cell += pl.field;
    if (cell >= static_cast<int>(cObjects[ptr.obj].cells.size()))
        throw Undefined{-1, "pointer " + v.name + " beyond its object"};
    Loc l = cellLoc(ptr.obj, cell);
    // Access through a scalar pointer uses the pointer's element kind; for a member, the kind
    // found by cellLoc() is the field's own and must stay.
    if (pl.kind != Place::Kind::PtrMember)
        l.kind = v.type.elem.kind;
    return l;
}

// The first cell of a whole structure: a variable, an element of an array
// of structures, or what a structure pointer points at.
Loc Machine::structAt(const Function &fn, const Place &pl)
{
    Loc l;
    l.obj = objectOf(pl.var);
    const Var &v = *cObjects[l.obj].var;
    if (pl.kind == Place::Kind::Index) {
        // Scales the element number by the field count, because cells are numbered per field.
        l.cell = index(fn, pl, v.type.count) * static_cast<int>(cP.structs[v.type.structIndex].fields.size());
    } else if (pl.kind == Place::Kind::Deref) {
        const Cell ptr = cObjects[l.obj].cells[0];
        if (ptr.obj < 0 || ptr.obj >= static_cast<int>(cObjects.size()))
            throw Undefined{-1, "copy through the null or a dead pointer " + v.name};
        l.obj = ptr.obj;
        l.cell = ptr.cell;
    }
    return l;
}

// Turns an address into an object and a cell. A target without a variable gives the null pointer,
// and an element below 0 means the start of the variable.
Cell Machine::pointerTo(const PtrTarget &t)
{
    Cell c;
    if (t.var.index < 0)
        return c;
    c.obj = objectOf(t.var);
    const Var &v = *cObjects[c.obj].var;
    const StructDef *s = structOf(cP, v);
    const int fields = s != nullptr ? static_cast<int>(s->fields.size()) : 1;
    // Only in an array of structures does an element span several cells; elsewhere one element is
    // one cell.
    c.cell = (t.element >= 0 ? t.element : 0) * (v.type.shape == Shape::StructArray ? fields : 1);
    if (t.field >= 0)
        c.cell += t.field;
    return c;
}

// A pointer argument is either an address or a copy of what a pointer variable holds now. It stays
// apart from eval() because a Value carries an integer only.
Cell Machine::evalPointer(const Expr &e)
{
    if (e.op == Op::Address)
        return pointerTo(e.target);
    return cObjects[objectOf(e.place.var)].cells[0];
}

// Computes an integer expression and carries out its side effects. Operands of binary operators
// are evaluated left first, and an operation the model rejects throws with the expression's id.
Value Machine::eval(const Function &fn, const Expr &e)
{
    switch (e.op) {
    case Op::Literal:
        return literalValue(e.lit, cMode);
    case Op::Read:
        return load(locate(fn, e.place));
    case Op::Step: {
        const Loc l = locate(fn, e.place);
        const Value old = load(l);
        const bool up = e.step == StepOp::PreInc || e.step == StepOp::PostInc;
        store(l, makeValue(old.number() + (up ? 1 : -1), old.kind));
        // The prefix forms read the cell again, so the result is what fitted: an unsigned 3-bit
        // field holding 7 gives 0 after ++x, while x++ gives the old 7.
        return e.step == StepOp::PreInc || e.step == StepOp::PreDec ? load(l) : old;
    }
    case Op::Call:
        return call(fn, e);
    case Op::Cast:
        return convert(eval(fn, e.kids[0]), e.castTo.kind);
    case Op::LAnd:
    case Op::LOr: {
        const bool left = !eval(fn, e.kids[0]).isZero();
        bool value = left;
        // The right side runs only when the left does not decide: after a true left for &&, after
        // a false left for ||. Otherwise its calls and steps must not happen.
        if (left == (e.op == Op::LAnd))
            value = !eval(fn, e.kids[1]).isZero();
        return makeValue(value ? 1 : 0, truthKind(cMode));
    }
    case Op::Cond: {
        // The result has the kind of the whole expression, which does not depend on the arm taken;
        // only the chosen arm is evaluated.
        const IntKind k = exprKind(cP, fn, e, cMode);
        const bool c = !eval(fn, e.kids[0]).isZero();
        return convert(eval(fn, e.kids[c ? 1 : 2]), k);
    }
    default:
        break;
    }
    if (isUnary(e.op))
        return applyUnary(e.op, eval(fn, e.kids[0]), cMode);
    const Value a = eval(fn, e.kids[0]);
    const Value b = eval(fn, e.kids[1]);
    Value r;
    std::string why;
    if (!applyBinary(e.op, a, b, cMode, r, why))
        throw Undefined{e.id, why};
    return r;
}

// Resets an object and gives it its starting value. fn is null for globals and static locals, so
// those must not have an initExpr, and a static pointer's target must be a global, since cLocals
// is still empty then.
void Machine::initObject(const Function *fn, int obj)
{
    Object &o = cObjects[obj];
    const Var &v = *o.var;
    o.cells.assign(static_cast<std::size_t>(cellCount(cP, v)), Cell{});
    if (v.type.shape == Shape::Pointer || v.type.shape == Shape::StructPointer) {
        o.cells[0] = pointerTo(v.target);
        return;
    }
    // eval() may call a function and move cObjects, so the reference o is dead after it; the store
    // goes through the object number instead.
    if (!v.initExpr.empty()) {
        const Value x = eval(*fn, v.initExpr[0]);
        store(cellLoc(obj, 0), x);
        return;
    }
    // Cells beyond the listed values keep the zero set above, and surplus values are ignored.
    for (std::size_t i = 0; i < v.values.size() && i < o.cells.size(); ++i)
        store(cellLoc(obj, static_cast<int>(i)), literalValue(v.values[i], cMode));
}

// Runs a function in three stages: arguments in the caller's context, then new objects and
// initialisers in the callee's, then the body. When it returns, its objects are gone and the
// caller's variables are back.
Value Machine::call(const Function &caller, const Expr &e)
{
    tick();
    const Function &fn = cP.funcs[e.func];
    // Arguments must be complete before cLocals is switched, because they name the caller's
    // variables, and they may themselves make calls that add and remove objects.
    std::vector<Cell> args;
    for (int i = 0; i < fn.paramCount; ++i) {
        const Var &param = fn.vars[i];
        if (param.type.shape == Shape::Scalar) {
            Cell c;
            c.bits = convert(eval(caller, e.kids[i]), param.type.elem.kind).bits;
            args.push_back(c);
        } else {
            args.push_back(evalPointer(e.kids[i]));
        }
    }
    // A function computed on the host gets its arguments as numbers, with the sign its parameter
    // kinds give them, and needs no objects or body.
    if (!fn.native.text.empty()) {
        std::vector<std::int64_t> values;
        for (const Cell &c : args)
            values.push_back(Value{c.bits, fn.vars[values.size()].type.elem.kind}.number());
        return makeValue(fn.native.compute(values), fn.result.kind);
    }
    // A new object for each variable but the static ones, which live on.
    const std::size_t base = cObjects.size();
    std::vector<int> locals(fn.vars.size());
    for (std::size_t i = 0; i < fn.vars.size(); ++i) {
        const Var &v = fn.vars[i];
        locals[i] = cStatics[e.func][i];
        if (locals[i] >= 0)
            continue;
        Object o;
        o.var = &v;
        o.cells.assign(static_cast<std::size_t>(cellCount(cP, v)), Cell{});
        locals[i] = static_cast<int>(cObjects.size());
        cObjects.push_back(o);
    }
    // From here on local names mean the callee's variables, and locals keeps the caller's for the
    // swap at the end. The initialisers below need this already.
    std::swap(cLocals, locals);
    for (int i = 0; i < fn.paramCount; ++i)
        cObjects[cLocals[i]].cells[0] = args[i];
    // Parameters are set first and initialisers run in declaration order, so an initialiser can
    // read parameters and earlier variables. Static locals are skipped to keep their values
    // between calls.
    for (std::size_t i = fn.paramCount; i < fn.vars.size(); ++i)
        if (!fn.vars[i].isStatic)
            initObject(&fn, cLocals[i]);
    const Flow flow = exec(fn, fn.body);
    // Without this check, a body that runs off its end would hand back cResult from some earlier
    // return.
    if (fn.returns && flow != Flow::Return)
        throw Undefined{-1, fn.name + " ends without a return"};
    const Value result = cResult;
    // Cutting back to base drops exactly this call's objects, as nested calls have already removed
    // theirs. An exception skips this, which does no harm because it ends the whole run.
    cObjects.resize(base);
    std::swap(cLocals, locals);
    return result;
}

Flow Machine::exec(const Function &fn, const std::vector<Stmt> &list)
{
    for (const Stmt &s : list) {
        const Flow f = execOne(fn, s);
        if (f != Flow::Normal)
            return f;
    }
    return Flow::Normal;
}

// One pass through a loop's body; stop is set when the loop ends here.
Flow Machine::loopBody(const Function &fn, const Stmt &s, bool &stop)
{
    tick();
    const Flow f = exec(fn, s.body);
    stop = f == Flow::Break || f == Flow::Return;
    // In C, continue goes to a for loop's step but straight to the condition of a while or do
    // loop. The loop code here steps the counter after the body for all three, so it accepts
    // continue in a for only.
    if (f == Flow::Continue && s.kind != Stmt::Kind::For)
        throw Undefined{-1, "continue outside a for loop"};
    return f == Flow::Return ? Flow::Return : Flow::Normal;
}

Flow Machine::execOne(const Function &fn, const Stmt &s)
{
    tick();
    switch (s.kind) {
    case Stmt::Kind::Assign: {
        // The target is located before the value is computed, so an index in it sees the state
        // before any side effects of the right side.
        const Loc l = locate(fn, s.place);
        if (s.assign == AssignOp::Set) {
            store(l, eval(fn, s.value[0]));
            return Flow::Normal;
        }
        // A compound assignment reads the old value before evaluating the right side, so a change
        // the right side makes to the same variable is overwritten.
        const Value old = load(l);
        const Value v = eval(fn, s.value[0]);
        Value r;
        std::string why;
        if (!applyBinary(assignBinary(s.assign), old, v, cMode, r, why))
            throw Undefined{s.value[0].id, why, true};
        store(l, r);
        return Flow::Normal;
    }
    case Stmt::Kind::Step: {
        const Loc l = locate(fn, s.place);
        const Value old = load(l);
        const bool up = s.step == StepOp::PreInc || s.step == StepOp::PostInc;
        store(l, makeValue(old.number() + (up ? 1 : -1), old.kind));
        return Flow::Normal;
    }
    case Stmt::Kind::PointTo:
        cObjects[objectOf(s.place.var)].cells[0] = pointerTo(s.target);
        return Flow::Normal;
    case Stmt::Kind::Copy: {
        // Both structures are located before any cell is copied; the fields then move cell by
        // cell, bit-fields as their own bits.
        const Loc to = structAt(fn, s.place);
        const Loc from = structAt(fn, s.source);
        const int fields = static_cast<int>(cP.structs[varOf(cP, fn, s.place.var).type.structIndex].fields.size());
        for (int i = 0; i < fields; ++i)
            cObjects[to.obj].cells[to.cell + i] = cObjects[from.obj].cells[from.cell + i];
        return Flow::Normal;
    }
    case Stmt::Kind::If:
        return exec(fn, eval(fn, s.value[0]).isZero() ? s.orElse : s.body);
    case Stmt::Kind::For:
    case Stmt::Kind::While:
    case Stmt::Kind::DoWhile: {
        // The statement holds only the counter and the count; start, test and step are built in.
        // With count 3 an upward loop runs with 0, 1, 2 and leaves 3, and a downward for runs with
        // 3, 2, 1 and leaves 0.
        const Loc l = locate(fn, Place{Place::Kind::Var, s.loopVar, -1, {}});
        const bool down = s.kind == Stmt::Kind::For && s.down;
        store(l, makeValue(down ? s.count : 0, l.kind));
        // The counter is read from memory each time, so a body that changes it changes the number
        // of passes.
        const auto more = [&] {
            const std::int64_t n = load(l).number();
            return down ? n > 0 : n < s.count;
        };
        // A do loop skips this first test and therefore runs once even when the count is 0.
        if (s.kind != Stmt::Kind::DoWhile && !more())
            return Flow::Normal;
        for (;;) {
            bool stop = false;
            const Flow f = loopBody(fn, s, stop);
            // Leaves before the step, so after a break the counter keeps the value it had in that
            // pass.
            if (stop)
                return f;
            store(l, makeValue(load(l).number() + (down ? -1 : 1), l.kind));
            if (!more())
                return Flow::Normal;
        }
    }
    case Stmt::Kind::Switch: {
        // The labels are converted to the controlling value's promoted kind.
        const Value control = eval(fn, s.value[0]);
        const IntKind k = promoted(control.kind, cMode);
        const std::int64_t v = convert(control, k).number();
        int start = -1;
        for (std::size_t i = 0; i < s.cases.size() && start < 0; ++i)
            for (std::int64_t label : s.cases[i].labels)
                if (makeValue(label, k).number() == v)
                    start = static_cast<int>(i);
        // The default is considered only after no label matched, wherever it stands among the
        // cases.
        for (std::size_t i = 0; i < s.cases.size() && start < 0; ++i)
            if (s.cases[i].isDefault)
                start = static_cast<int>(i);
        if (start < 0)
            return Flow::Normal;
        // Execution starts at the chosen case and falls through into the next ones until a case
        // marked breaks or a break inside a body ends it. A continue or return is passed outwards.
        for (std::size_t i = start; i < s.cases.size(); ++i) {
            const Flow f = exec(fn, s.cases[i].body);
            if (f == Flow::Break)
                return Flow::Normal;
            if (f != Flow::Normal)
                return f;
            if (s.cases[i].breaks)
                return Flow::Normal;
        }
        return Flow::Normal;
    }
    case Stmt::Kind::Return:
        // The value is evaluated before cResult is set, so results of calls inside the expression
        // are replaced by this one.
        if (!s.value.empty())
            cResult = convert(eval(fn, s.value[0]), fn.result.kind);
        return Flow::Return;
    case Stmt::Kind::Call: {
        const Value r = call(fn, s.value[0]);
        // The call has finished before the place is located, so an index in the place sees what
        // the call wrote.
        if (s.hasResult)
            store(locate(fn, s.place), r);
        return Flow::Normal;
    }
    case Stmt::Kind::Break:
        return Flow::Break;
    case Stmt::Kind::Continue:
        return Flow::Continue;
    }
    return Flow::Normal;
}

// Builds the objects, runs main and turns the final globals into memory images. If the run is cut
// short, the result carries a status, a message and the step count but no globals.
ModelResult Machine::run()
{
    ModelResult result;
    try {
        // All globals exist before any is initialised, because a pointer may take the address of a
        // global declared after it.
        for (const Var &v : cP.globals) {
            Object o;
            o.var = &v;
            cObjects.push_back(o);
        }
        for (std::size_t i = 0; i < cP.globals.size(); ++i)
            initObject(nullptr, static_cast<int>(i));
        for (const Function &fn : cP.funcs) {
            cStatics.emplace_back(fn.vars.size(), -1);
            for (std::size_t i = 0; i < fn.vars.size(); ++i) {
                if (!fn.vars[i].isStatic)
                    continue;
                Object o;
                o.var = &fn.vars[i];
                cStatics.back()[i] = static_cast<int>(cObjects.size());
                cObjects.push_back(o);
                initObject(nullptr, cStatics.back()[i]);
            }
        }
        Expr mainCall;
        mainCall.op = Op::Call;
        // The last function of the program is main, and it must take no parameters, as the call
        // built here has no arguments.
        mainCall.func = static_cast<int>(cP.funcs.size()) - 1;
        call(cP.funcs.back(), mainCall);
    } catch (const Undefined &u) {
        result.status = ModelResult::Status::Undefined;
        result.exprId = u.exprId;
        result.inAssignment = u.inAssignment;
        result.problem = u.what;
        result.steps = cSteps;
        return result;
    } catch (const OutOfSteps &) {
        result.status = ModelResult::Status::Limit;
        result.problem = "more than " + std::to_string(cLimit) + " steps";
        result.steps = cSteps;
        return result;
    }
    result.steps = cSteps;
    for (std::size_t g = 0; g < cP.globals.size(); ++g) {
        const Var &v = cP.globals[g];
        GlobalImage image;
        const Object &o = cObjects[g];
        if (v.type.shape == Shape::Pointer || v.type.shape == Shape::StructPointer) {
            image.isPointer = true;
            // The model has no real addresses, so a pointer's bytes stay zero and its target is
            // given as an object number and a byte offset instead; null is -1 with offset 0.
            image.bytes.assign(2, 0);
            image.mask.assign(2, 0xFF);
            image.targetGlobal = o.cells[0].obj;
            image.targetOffset = o.cells[0].obj >= 0 ? cellOffset(cP, *cObjects[o.cells[0].obj].var, o.cells[0].cell) : 0;
            result.globals.push_back(image);
            continue;
        }
        int size = 0;
        for (int c = 0; c < static_cast<int>(o.cells.size()); ++c) {
            const Loc l = cellLoc(static_cast<int>(g), c);
            size = std::max(size, cellOffset(cP, v, c) + (l.bits != 0 ? 1 : kindBytes(l.kind)));
        }
        // The structure's declared size replaces the end of its last field, so bytes no field
        // covers are in the image too, with a mask of 0 because their content is not defined by
        // the model.
        if (v.type.shape == Shape::Struct || v.type.shape == Shape::StructArray)
            size = cP.structs[v.type.structIndex].size * (v.type.shape == Shape::StructArray ? v.type.count : 1);
        image.bytes.assign(static_cast<std::size_t>(size), 0);
        image.mask.assign(static_cast<std::size_t>(size), 0);
        for (int c = 0; c < static_cast<int>(o.cells.size()); ++c) {
            const Loc l = cellLoc(static_cast<int>(g), c);
            const int at = cellOffset(cP, v, c);
            const std::uint32_t bits = o.cells[c].bits;
            if (l.bits != 0) {
                const int shift = cP.structs[v.type.structIndex].fields[c % cP.structs[v.type.structIndex].fields.size()].bitOffset;
                // Fields may share a byte, hence the OR. A 3-bit field at bit 2 holding 5 adds
                // 0x14 to the byte and 0x1C to the mask; bits that belong to no field stay masked
                // out.
                image.bytes[at] |= static_cast<std::uint8_t>(bits << shift);
                image.mask[at] |= static_cast<std::uint8_t>(((1u << l.bits) - 1) << shift);
                continue;
            }
            for (int b = 0; b < kindBytes(l.kind); ++b) {
                // Lowest byte first: 0x1234 becomes 0x34, 0x12.
                image.bytes[at + b] = static_cast<std::uint8_t>(bits >> (8 * b));
                image.mask[at + b] = 0xFF;
            }
        }
        result.globals.push_back(image);
    }
    return result;
}

} // namespace

// Computes a op b by the rules of the mode and returns false, with the reason in why, when the
// result is undefined; result is then left untouched. Both plain expressions and compound
// assignments use it.
bool applyBinary(Op op, Value a, Value b, Mode mode, Value &result, std::string &why)
{
    if (op == Op::Shl || op == Op::Shr) {
        // A shift takes its kind from the left operand alone, and the count must be below that
        // kind's width. The bits are shifted as unsigned, which keeps the host's own shift of a
        // negative number out of it.
        const IntKind k = promoted(a.kind, mode);
        const std::int64_t n = b.number();
        if (n < 0 || n >= kindBits(k)) {
            why = "shift count " + std::to_string(n) + " at " + kindName(k);
            return false;
        }
        const std::uint32_t bits = convert(a, k).bits;
        result = op == Op::Shl ? makeValue(static_cast<std::int64_t>(static_cast<std::uint64_t>(bits) << n), k)
                               : makeValue(bits >> n, k);
        return true;
    }
    // Both sides are converted before anything is computed, so a negative number compared with an
    // unsigned one takes part as the large value it converts to.
    const IntKind k = common(a.kind, b.kind, mode);
    const Value x = convert(a, k);
    const Value y = convert(b, k);
    const std::int64_t m = x.number(), n = y.number();
    switch (op) {
    case Op::Add: result = makeValue(m + n, k); return true;
    case Op::Sub: result = makeValue(m - n, k); return true;
    case Op::Mul:
        // Multiplied as unsigned 64-bit, since two large 32-bit values can exceed the signed
        // range; the low bits that are kept are the same for signed and unsigned operands.
        result = makeValue(static_cast<std::int64_t>(static_cast<std::uint64_t>(x.bits) * y.bits), k);
        return true;
    case Op::Div:
    case Op::Mod:
        if (n == 0) {
            why = "division by zero";
            return false;
        }
        // This quotient is one more than the kind can hold. The 64-bit host would compute it
        // without trouble, so it has to be caught here.
        if (kindSigned(k) && m == kindMin(k) && n == -1) {
            why = std::string("the smallest ") + kindName(k) + " divided by -1";
            return false;
        }
        // Division truncates toward zero and the remainder takes the sign of the dividend: -7 / 2
        // is -3 and -7 % 2 is -1.
        result = makeValue(op == Op::Div ? m / n : m % n, k);
        return true;
    case Op::And: result = makeValue(x.bits & y.bits, k); return true;
    case Op::Or: result = makeValue(x.bits | y.bits, k); return true;
    case Op::Xor: result = makeValue(x.bits ^ y.bits, k); return true;
    case Op::Lt: result = makeValue(m < n, truthKind(mode)); return true;
    case Op::Gt: result = makeValue(m > n, truthKind(mode)); return true;
    case Op::Le: result = makeValue(m <= n, truthKind(mode)); return true;
    case Op::Ge: result = makeValue(m >= n, truthKind(mode)); return true;
    case Op::Eq: result = makeValue(m == n, truthKind(mode)); return true;
    case Op::Ne: result = makeValue(m != n, truthKind(mode)); return true;
    default: break;
    }
    why = std::string("no binary operator ") + opText(op);
    return false;
}

Value applyUnary(Op op, Value a, Mode mode)
{
    const IntKind k = promoted(a.kind, mode);
    switch (op) {
    case Op::Neg: return makeValue(-convert(a, k).number(), k);
    case Op::Compl: return makeValue(~convert(a, k).bits, k);
    // Tests the operand as it is and gives the kind of a truth value, not the promoted kind.
    case Op::Not: return makeValue(a.isZero() ? 1 : 0, truthKind(mode));
    default: return convert(a, k);
    }
}

// The number of scalars in a variable's own object; a pointer of either sort counts as one.
int cellCount(const Program &p, const Var &v)
{
    switch (v.type.shape) {
    case Shape::Array: return v.type.count;
    case Shape::Struct: return static_cast<int>(p.structs[v.type.structIndex].fields.size());
    case Shape::StructArray: return v.type.count * static_cast<int>(p.structs[v.type.structIndex].fields.size());
    default: return 1;
    }
}

// Translates a cell number into a byte offset within the variable. With 3 fields, cell 7 of an
// array of structures lies at 2 * size plus the offset of field 1.
int cellOffset(const Program &p, const Var &v, int cell)
{
    switch (v.type.shape) {
    case Shape::Array: return cell * kindBytes(v.type.elem.kind);
    case Shape::Struct: return p.structs[v.type.structIndex].fields[cell].offset;
    case Shape::StructArray: {
        const StructDef &s = p.structs[v.type.structIndex];
        const int n = static_cast<int>(s.fields.size());
        return cell / n * s.size + s.fields[cell % n].offset;
    }
    default: return 0;
    }
}

// Each run gets a new Machine, so globals and static locals start from their initial values again.
ModelResult runModel(const Program &p, Mode mode, long stepLimit) { return Machine(p, mode, stepLimit).run(); }

} // namespace randcheck
