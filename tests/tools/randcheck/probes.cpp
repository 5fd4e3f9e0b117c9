// Probe functions (see probes.h).
#include "probes.h"

#include <vector>

#include "model.h"
#include "random.h"
#include "treebuild.h"

namespace randcheck {

namespace {

// The places an operand of a probe is read from.
enum class From : std::uint8_t {
    Param, Local, Expression, Pointer, LocalElement, GlobalElement, LocalMember, GlobalMember, Global, Call,
};
// Must equal the number of enumerators in From, since operand() casts a random number below it.
// Too small, and the last places would never be drawn.
constexpr int kFromCount = 10;

// Where a probe's result goes.
enum class To : std::uint8_t { Global, Local, Pointer, LocalElement, GlobalElement, LocalMember, GlobalMember };
// Must match the enumerators of To in the same way, for destination().
constexpr int kToCount = 7;

// Must stay a power of two: element() brings a run-time index into range with the mask kArrayCount
// - 1, which is 3 here.
constexpr int kArrayCount = 4;

// The expression nodes of a probe's statement at most: tqcc keeps every
// temporary of a statement until it ends, in the access bank (as the
// generator's statements, generator.cpp).
constexpr int kMaxProbeNodes = 12;

// Appends probe functions, with a structure and globals for each, to an existing program.
// makeProbe() fills cKinded, cFn and cFrame for the probe in hand, and the methods that draw
// operands, destinations and statements read them, so none of those may run earlier. All choices
// come from cRand, so their order decides which program a seed gives.
class ProbeBuilder {
public:
    ProbeBuilder(Program &p, std::uint64_t seed, Mode mode, const std::set<std::string> &avoid)
        : cP(p), cRand(seed), cMode(mode), cAvoid(avoid)
    {
    }

    void build()
    {
        const int count = 2 + cRand.below(2);
        for (int i = 0; i < count; ++i)
            makeProbe(i, static_cast<IntKind>(cRand.below(kKindCount)));
    }

private:
    // The globals and the structure of one probe's kind.
    struct Kinded {
        // The indices point into cP.structs and cP.globals. Indices are kept rather than pointers
        // because the vectors may move their elements as they grow.
        TypeName type;
        int structIndex = -1;
        int global = -1, array = -1, object = -1, result = -1;
    };

    // The parts of the function being made, by their index in its vars.
    struct Frame {
        int params[2] = {-1, -1};
        int pointer = -1;
        int locals[2] = {-1, -1};
        int array = -1;
        int object = -1;
        int result = -1;
    };

    // When this holds, operation() gives && and || no constant operand and draws a second place to
    // read instead.
    bool strictConstants() const { return !cMode.promote || cAvoid.count("constant-types") != 0; }

    // Half of the values have up to 16 bits, the others up to 8, whatever the variable's kind. An
    // 8-bit unsigned variable may thus be initialized with 0x1234 and hold 0x34.
    Literal randomLiteral()
    {
        Literal l;
        l.magnitude = static_cast<std::uint32_t>(cRand.next()) & (cRand.chance(50) ? 0xFFFFu : 0xFFu);
        return l;
    }

    // A constant for `op` on an operand of kind k: the edge values and the
    // factors that are and are not powers of two, mostly within the kind.
    Expr constantFor(Op op, IntKind k)
    {
        static const std::vector<std::int64_t> factors = {
            1, 2, 3, 4, 5, 7, 8, 10, 16, 32, 100, 127, 128, 255, 256, 257, 1000, 0x1234, 0x7FFF, 0x8000, 0xFFFF,
            0x10000, 0x10001, 100000, 0x7FFFFF, 0x800000, 0x1000000, 0x12345678, 0x7FFFFFFF, 0x80000000, -1, -2, -3,
            -4, -100, -128, -256, -1000, -32768, -70000, -0x800000};
        // A shift count is undefined in C from the promoted width upward, so both ways of drawing
        // one stay below it. With a promoted width of 16, the listed 24 becomes 8 and 31 becomes
        // 15.
        const int promotedBits = kindBits(promoted(k, cMode));
        std::int64_t n = 0;
        if (op == Op::Shl || op == Op::Shr) {
            n = cRand.chance(40) ? cRand.pick(std::vector<std::int64_t>{0, 1, 7, 8, 9, 15, 16, 23, 24, 31}) % promotedBits
                                 : cRand.below(promotedBits);
        } else {
            // A value outside the kind's range is accepted in a quarter of the tries only, which
            // keeps most constants within it. After twenty tries the last one stands. The list
            // holds no 0, so / and % get no literal 0 from here.
            for (int attempt = 0; attempt < 20; ++attempt) {
                n = cRand.pick(factors);
                const bool fits = n >= kindMin(k) && n <= kindMax(k);
                if ((fits || cRand.chance(25)) && n != 0)
                    break;
            }
        }
        Literal l;
        // A literal keeps its sign apart from its magnitude: -128 becomes negated with magnitude
        // 128.
        l.negated = n < 0;
        l.magnitude = static_cast<std::uint32_t>(n < 0 ? -n : n);
        l.base = cRand.chance(30) ? Literal::Base::Hex : Literal::Base::Dec;
        // Decimal only: 2147483648 does not fit a signed 32-bit type, while a hexadecimal constant
        // may take an unsigned type without a suffix.
        if (l.base == Literal::Base::Dec && l.magnitude > 0x7FFFFFFFu)
            l.suffixU = true;
        if (l.negated && l.magnitude > 0x80000000u)
            l.negated = false;
        return constantExpr(l, cMode, cMode.promote && cAvoid.count("constant-types") != 0);
    }

    int addGlobal(Var v)
    {
        cP.globals.push_back(std::move(v));
        return static_cast<int>(cP.globals.size()) - 1;
    }

    // Works on the function cFn points to. The returned index is what a VarRef with false as its
    // first part refers to.
    int addVar(Var v)
    {
        cFn->vars.push_back(std::move(v));
        return static_cast<int>(cFn->vars.size()) - 1;
    }

    // The number n goes into every name, which keeps the probes apart: probe 0 gets struct P0 and
    // the globals p0g, p0r, p0a and p0s.
    Kinded globalsFor(int n, IntKind k)
    {
        Kinded g;
        g.type.kind = k;
        g.type.spelling = static_cast<std::uint8_t>(cRand.below(spellingCount(k)));
        const std::string tag = "P" + std::to_string(n);
        StructDef s;
        s.tag = tag;
        for (int f = 0; f < 3; ++f) {
            Field field;
            field.name = "m" + std::to_string(f);
            // The first member is an 8-bit one whatever the probe's kind. The statements use only
            // m1 and m2, so m0 keeps its initial value unless something outside the probe writes
            // it.
            field.declared = f == 0 ? TypeName{IntKind::U8, 0} : g.type;
            s.fields.push_back(field);
        }
        // The layout has to be done before the copy goes into cP.structs; a later change to s
        // would not reach the stored structure.
        layoutStruct(s);
        cP.structs.push_back(s);
        g.structIndex = static_cast<int>(cP.structs.size()) - 1;
        const auto named = [&](const char *what) { return "p" + std::to_string(n) + what; };
        Var scalar;
        scalar.type.elem = g.type;
        scalar.name = named("g");
        scalar.values.push_back(randomLiteral());
        g.global = addGlobal(scalar);
        scalar.name = named("r");
        // Leaves the result global without an initializer, and also lets the array, copied from
        // this same scalar, start with an empty list to which exactly its four values are added.
        scalar.values.clear();
        g.result = addGlobal(scalar);
        Var array = scalar;
        array.name = named("a");
        array.type.shape = Shape::Array;
        array.type.count = kArrayCount;
        for (int i = 0; i < kArrayCount; ++i)
            array.values.push_back(randomLiteral());
        g.array = addGlobal(array);
        Var object;
        object.name = named("s");
        object.type.shape = Shape::Struct;
        object.type.structIndex = g.structIndex;
        for (int i = 0; i < 3; ++i)
            object.values.push_back(randomLiteral());
        g.object = addGlobal(object);
        return g;
    }

    Place element(VarRef array)
    {
        Place p = varPlace(array, Place::Kind::Index);
        if (cRand.chance(60)) {
            p.index.push_back(literalExpr(smallLiteral(static_cast<std::uint32_t>(cRand.below(kArrayCount)))));
        } else {
            // Masking with 3 keeps the index within 0 to 3 for any parameter value, a negative one
            // included: -1 & 3 is 3.
            const int param = cFrame.params[cRand.below(2)];
            p.index.push_back(binaryExpr(Op::And, readExpr(varPlace({false, param})), literalExpr(smallLiteral(kArrayCount - 1))));
        }
        return p;
    }

    Place member(VarRef object)
    {
        Place p = varPlace(object, Place::Kind::Member);
        p.field = 1 + cRand.below(2);
        return p;
    }

    // An operand read from a place; an expression or a call at depth > 0.
    Expr operand(int depth)
    {
        // A choice that is not possible breaks out of the switch and the loop draws again. It ends
        // because most places return at any depth. Nested operands are drawn at depth 0, where
        // expressions and calls are refused, so the tree cannot grow without bound.
        for (;;) {
            const From from = static_cast<From>(cRand.below(kFromCount));
            switch (from) {
            case From::Param:
                return readExpr(varPlace({false, cFrame.params[cRand.below(2)]}));
            case From::Local:
                return readExpr(varPlace({false, cFrame.locals[cRand.below(2)]}));
            case From::Expression:
                if (depth <= 0)
                    break;
                return binaryExpr(cRand.pick(std::vector<Op>{Op::Add, Op::Sub, Op::Xor, Op::Or, Op::Mul}), operand(0),
                              operand(0));
            // No statement of the probe sets the pointer itself, only what it points to, so the
            // caller has to pass one that is not null.
            case From::Pointer:
                return readExpr(varPlace({false, cFrame.pointer}, Place::Kind::Deref));
            case From::LocalElement:
                return readExpr(element({false, cFrame.array}));
            case From::GlobalElement:
                return readExpr(element({true, cKinded.array}));
            case From::LocalMember:
                return readExpr(member({false, cFrame.object}));
            case From::GlobalMember:
                return readExpr(member({true, cKinded.object}));
            case From::Global:
                return readExpr(varPlace({true, cKinded.global}));
            case From::Call: {
                if (depth <= 0)
                    break;
                // Only functions marked pure are candidates: C leaves the order in which operands
                // are evaluated open, and a call with side effects could make the result depend on
                // it.
                std::vector<int> pure;
                for (std::size_t f = 0; f < cP.funcs.size(); ++f)
                    if (cP.funcs[f].pure && cP.funcs[f].returns)
                        pure.push_back(static_cast<int>(f));
                if (pure.empty())
                    break;
                Expr call;
                call.op = Op::Call;
                call.func = cRand.pick(pure);
                for (int i = 0; i < cP.funcs[call.func].paramCount; ++i)
                    call.kids.push_back(operand(0));
                return call;
            }
            }
        }
    }

    // A op B: A an operand, B a constant or another operand; at times a
    // unary operator on the whole.
    Expr operation()
    {
        // Repeated entries are weights: multiplication takes 4 of the 23 places and each shift 2.
        static const std::vector<Op> ops = {
            Op::Mul, Op::Mul, Op::Mul, Op::Mul, Op::Add, Op::Sub, Op::Div, Op::Mod, Op::Shl, Op::Shl, Op::Shr,
            Op::Shr, Op::And, Op::Or, Op::Xor, Op::Lt, Op::Gt, Op::Le, Op::Ge, Op::Eq, Op::Ne, Op::LAnd, Op::LOr};
        const Op op = cRand.pick(ops);
        Expr a = operand(1);
        const bool logical = op == Op::LAnd || op == Op::LOr;
        Expr b = cRand.chance(60) && !(logical && strictConstants()) ? constantFor(op, cKinded.type.kind) : operand(1);
        // After the swap a constant can stand on the left, as in 100 / x. The divisor or shift
        // count is then a run-time value, which the bounds in constantFor() no longer cover.
        if (cRand.chance(25))
            std::swap(a, b);
        Expr e = binaryExpr(op, std::move(a), std::move(b));
        if (cRand.chance(8)) {
            Expr u;
            u.op = cRand.pick(std::vector<Op>{Op::Neg, Op::Compl, Op::Not});
            u.kids.push_back(std::move(e));
            return u;
        }
        return e;
    }

    // Each destination can be observed later: makeProbe() folds the locals into the checksum, and
    // the globals are among the bytes the model gives at the end.
    Place destination()
    {
        switch (static_cast<To>(cRand.below(kToCount))) {
        case To::Global:
            return varPlace({true, cKinded.result});
        case To::Local:
            return varPlace({false, cFrame.result});
        case To::Pointer:
            return varPlace({false, cFrame.pointer}, Place::Kind::Deref);
        case To::LocalElement:
            return element({false, cFrame.array});
        case To::GlobalElement:
            return element({true, cKinded.array});
        case To::LocalMember:
            return member({false, cFrame.object});
        case To::GlobalMember:
            return member({true, cKinded.object});
        }
        return varPlace({true, cKinded.result});
    }

    Stmt assignment()
    {
        Stmt s;
        s.kind = Stmt::Kind::Assign;
        s.place = destination();
        if (cRand.chance(20)) {
            // A compound assignment by a constant or an operand.
            static const std::vector<AssignOp> ops = {AssignOp::Mul, AssignOp::Mul, AssignOp::Add, AssignOp::Sub,
                                                      AssignOp::Shl, AssignOp::Shr, AssignOp::And, AssignOp::Or,
                                                      AssignOp::Xor, AssignOp::Div, AssignOp::Mod};
            s.assign = cRand.pick(ops);
            // The binary operator behind the assignment is passed on so that constantFor() treats
            // <<= and >>= as shifts and keeps their counts below the promoted width.
            const Op op = assignBinary(s.assign);
            s.value.push_back(cRand.chance(70) ? constantFor(op, cKinded.type.kind) : operand(0));
            return s;
        }
        s.value.push_back(operation());
        return s;
    }

    // csum = csum * 31 + value.
    Stmt fold(Expr value)
    {
        // The multiplication makes the checksum depend on order as well as on the values. From 1,
        // folding 2 and then 3 gives 33 and then 1026, while 3 and then 2 gives 34 and then 1056.
        Stmt s;
        s.kind = Stmt::Kind::Assign;
        s.place = varPlace(cChecksum);
        s.value.push_back(binaryExpr(Op::Add, binaryExpr(Op::Mul, readExpr(s.place), literalExpr(smallLiteral(31))), std::move(value)));
        return s;
    }

    void makeProbe(int n, IntKind k)
    {
        cKinded = globalsFor(n, k);
        Function f;
        f.name = "probe" + std::to_string(n);
        f.returns = true;
        f.result = cKinded.type;
        cP.funcs.push_back(f);
        // Points into cP.funcs, so no function may be added while this probe is being filled; the
        // vector could move and leave the pointer dangling. The function was copied in, hence all
        // later changes go through cFn and not f.
        cFn = &cP.funcs.back();
        cFrame = Frame{};
        Var scalar;
        scalar.type.elem = cKinded.type;
        for (int i = 0; i < 2; ++i) {
            scalar.name = "p" + std::to_string(i);
            cFrame.params[i] = addVar(scalar);
        }
        Var pointer;
        pointer.name = "pp";
        pointer.type.shape = Shape::Pointer;
        pointer.type.elem = cKinded.type;
        cFrame.pointer = addVar(pointer);
        // Has to be set right here: the first paramCount variables are the parameters, now p0, p1
        // and pp, and whatever is added afterwards is a local.
        cFn->paramCount = static_cast<int>(cFn->vars.size());
        for (int i = 0; i < 2; ++i) {
            scalar.name = "l" + std::to_string(i);
            // assign() replaces the initializer left from the previous round, as one scalar serves
            // for all these locals. The parameters were added while it still had none. l0 starts
            // as p1, and l1 as p0 xor a constant.
            scalar.initExpr.assign(1, i == 0 ? readExpr(varPlace({false, cFrame.params[1]}))
                                             : binaryExpr(Op::Xor, readExpr(varPlace({false, cFrame.params[0]})),
                                                      constantFor(Op::Xor, k)));
            cFrame.locals[i] = addVar(scalar);
        }
        scalar.name = "lr";
        // lr needs a start value because it is folded into the checksum even when no statement has
        // stored to it. The array and the structure below get theirs for the same reason.
        scalar.initExpr.assign(1, literalExpr(smallLiteral(0)));
        cFrame.result = addVar(scalar);
        Var array;
        array.name = "la";
        array.type.shape = Shape::Array;
        array.type.elem = cKinded.type;
        array.type.count = kArrayCount;
        for (int i = 0; i < kArrayCount; ++i)
            array.values.push_back(randomLiteral());
        cFrame.array = addVar(array);
        Var object;
        object.name = "ls";
        object.type.shape = Shape::Struct;
        object.type.structIndex = cKinded.structIndex;
        for (int i = 0; i < 3; ++i)
            object.values.push_back(randomLiteral());
        cFrame.object = addVar(object);

        const int statements = 5 + cRand.below(5);
        for (int i = 0; i < statements; ++i)
            cFn->body.push_back(small([this] { return assignment(); }));
        // Every local into the checksum: the scalars, the elements, the
        // members.
        for (std::size_t i = 0; i < cFn->vars.size(); ++i)
            if (cFn->vars[i].type.shape == Shape::Scalar)
                cFn->body.push_back(fold(readExpr(varPlace({false, static_cast<int>(i)}))));
        // Fixed indices, so each of the four elements enters the checksum exactly once and in
        // order.
        for (int cell = 0; cell < kArrayCount; ++cell) {
            Place p = varPlace({false, cFrame.array}, Place::Kind::Index);
            p.index.push_back(literalExpr(smallLiteral(static_cast<std::uint32_t>(cell))));
            cFn->body.push_back(fold(readExpr(p)));
        }
        // Starts at 1 because no statement of the probe stores to m0 of the local structure.
        for (int field = 1; field < 3; ++field) {
            Place p = varPlace({false, cFrame.object}, Place::Kind::Member);
            p.field = field;
            cFn->body.push_back(fold(readExpr(p)));
        }
        // Comes last, so the returned operation reads what the statements left behind. Its value
        // is not folded here and reaches only the caller.
        cFn->body.push_back(small([this] {
            Stmt ret;
            ret.kind = Stmt::Kind::Return;
            ret.value.push_back(operation());
            return ret;
        }));
    }

    // A statement of make() within kMaxProbeNodes (the last try as it is).
    template <typename Make> Stmt small(Make make)
    {
        // Each try calls make() afresh and uses up random numbers. The attempts run from 0 to 20,
        // so after 21 tries a statement may still exceed the limit.
        for (int attempt = 0;; ++attempt) {
            Stmt s = make();
            if (statementNodes(s) <= kMaxProbeNodes || attempt == 20)
                return s;
        }
    }

    Program &cP;
    Random cRand;
    Mode cMode;
    std::set<std::string> cAvoid;
    // Stands for the first global until findChecksum() finds one named csum, and remains so if
    // there is none.
    VarRef cChecksum{true, 0};
    Kinded cKinded;
    Function *cFn = nullptr;
    Frame cFrame;

public:
    // Must run before build(), because fold() uses the reference it sets. The index stays right
    // afterwards, since globals are only appended.
    void findChecksum()
    {
        for (std::size_t g = 0; g < cP.globals.size(); ++g)
            if (cP.globals[g].name == "csum")
                cChecksum = {true, static_cast<int>(g)};
    }
};

} // namespace

void addProbes(Program &p, std::uint64_t seed, Mode mode, const std::set<std::string> &avoid)
{
    ProbeBuilder builder(p, seed, mode, avoid);
    builder.findChecksum();
    builder.build();
}

} // namespace randcheck
