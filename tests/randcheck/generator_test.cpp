// The generator: the same seed gives the same program; every program keeps
// the generator's rules and runs through the model; a sample of seeds uses
// every operator, compound assignment, kind and statement the checker is
// meant to cover. Also the structure layout the model assumes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "generator.h"
#include "model.h"
#include "printer.h"
#include "rules.h"

namespace randcheck {
namespace {

// Programs are compared through their printed text, with an empty header so that nothing but the
// program itself can differ. The second check keeps the first from passing on a generator that
// ignores its seed: seeds 7 and 8 have to print differently.
TEST(RandcheckGenerator, TheSameSeedGivesTheSameProgram)
{
    for (Mode mode : {Mode{false}, Mode{true}}) {
        EXPECT_EQ(printProgram(generateProgram(7, mode), ""), printProgram(generateProgram(7, mode), ""));
        EXPECT_NE(printProgram(generateProgram(7, mode), ""), printProgram(generateProgram(8, mode), ""));
    }
}

// Calls fn on every statement of the list and of the statements in them.
void eachStmt(const std::vector<Stmt> &list, const std::function<void(const Stmt &)> &fn)
{
    // The order is outer first: fn sees a statement before the ones nested in it. An empty list
    // ends the recursion, so a statement without an else part or cases needs no test of its own.
    for (const Stmt &s : list) {
        fn(s);
        eachStmt(s.body, fn);
        eachStmt(s.orElse, fn);
        for (const SwitchCase &c : s.cases)
            eachStmt(c.body, fn);
    }
}

// Adds to the sets and never clears them, so one pair can gather over many functions and seeds.
void collectStmts(const std::vector<Stmt> &list, std::set<int> &kinds, std::set<int> &assigns)
{
    eachStmt(list, [&](const Stmt &s) {
        kinds.insert(static_cast<int>(s.kind));
        // The assign field is looked at for assignments alone; the value it holds in another
        // statement would otherwise count as an operator covered.
        if (s.kind == Stmt::Kind::Assign)
            assigns.insert(static_cast<int>(s.assign));
    });
}

TEST(RandcheckGenerator, ProgramsKeepTheRulesRunThroughAndCoverTheLanguage)
{
    for (Mode mode : {Mode{false}, Mode{true}}) {
        // Fresh sets for each mode, so each mode has to reach full coverage by itself. Within a
        // mode the 40 seeds count together; no single program needs to hold everything.
        std::set<int> ops, kinds, assigns, types, shapes, places;
        bool bitField = false;
        for (std::uint64_t seed = 1; seed <= 40; ++seed) {
            Program p = generateProgram(seed, mode);
            EXPECT_EQ(brokenRule(p, mode), "") << "seed " << seed;
            numberExprs(p);
            EXPECT_EQ(runModel(p, mode, kStepLimit).status, ModelResult::Status::Done) << "seed " << seed;
            forEachExpr(p, [&](const Expr &e) {
                ops.insert(static_cast<int>(e.op));
                // Place kinds are gathered from reads. One that is merely assigned to does not
                // count towards coverage here.
                if (e.op == Op::Read)
                    places.insert(static_cast<int>(e.place.kind));
            });
            for (const Function &fn : p.funcs) {
                collectStmts(fn.body, kinds, assigns);
                for (const Var &v : fn.vars)
                    types.insert(static_cast<int>(v.type.elem.kind));
            }
            for (const Var &v : p.globals) {
                types.insert(static_cast<int>(v.type.elem.kind));
                // Shapes come from the globals alone, while element kinds come from the globals
                // and the functions' variables. A shape used for nothing but locals would fail the
                // check below.
                shapes.insert(static_cast<int>(v.type.shape));
            }
            // A width of 0 marks an ordinary field, so one field with a nonzero width in any
            // seed's structures is enough.
            for (const StructDef &s : p.structs)
                for (const Field &f : s.fields)
                    bitField = bitField || f.bits != 0;
        }
        // Each expected size is the last enumerator's value plus one, which holds while the
        // enumerators run from 0 without gaps and the one named stays last. An enumerator inserted
        // before it raises the expected count by itself; after adding one behind it, change the
        // name here.
        EXPECT_EQ(ops.size(), static_cast<std::size_t>(Op::Cond) + 1) << mode.name();
        EXPECT_EQ(kinds.size(), static_cast<std::size_t>(Stmt::Kind::Continue) + 1) << mode.name();
        EXPECT_EQ(assigns.size(), static_cast<std::size_t>(AssignOp::Xor) + 1) << mode.name();
        EXPECT_EQ(types.size(), static_cast<std::size_t>(kKindCount)) << mode.name();
        EXPECT_EQ(shapes.size(), static_cast<std::size_t>(Shape::StructPointer) + 1) << mode.name();
        EXPECT_EQ(places.size(), static_cast<std::size_t>(Place::Kind::PtrMember) + 1) << mode.name();
        EXPECT_TRUE(bitField) << mode.name();
    }
}

// Counts the expression itself, its operands and the index expressions of its place, and adds
// their operators to ops. Indexes are kept in the place and not among the kids, hence the two
// loops. `a[1] + g` has 4 nodes: the addition, the read of a, the literal 1 and the read of g.
int exprNodes(const Expr &e, std::set<int> &ops)
{
    int n = 1;
    ops.insert(static_cast<int>(e.op));
    for (const Expr &i : e.place.index)
        n += exprNodes(i, ops);
    for (const Expr &k : e.kids)
        n += exprNodes(k, ops);
    return n;
}

// The operators of the statements' values longer than the default bound of
// 14 nodes; the longest one's nodes.
void collectLong(const std::vector<Stmt> &list, std::set<int> &ops, int &longest)
{
    eachStmt(list, [&](const Stmt &s) {
        // The values alone are measured; index expressions in an assignment's target are not. A
        // statement without a value has an empty list and adds nothing.
        for (const Expr &v : s.value) {
            // A set of its own for each value, merged once the length is known, keeps the
            // operators of short values out of ops. A value of 14 nodes is left out, one of 15 is
            // taken.
            std::set<int> mine;
            const int n = exprNodes(v, mine);
            longest = std::max(longest, n);
            if (n > 14)
                ops.insert(mine.begin(), mine.end());
        }
    });
}

TEST(RandcheckGenerator, TheLongProfileWritesLongExpressionsWithCallsAndEveryOperator)
{
    for (Mode mode : {Mode{false}, Mode{true}}) {
        std::set<int> ops;
        int longest = 0;
        for (std::uint64_t seed = 1; seed <= 20; ++seed) {
            // The last argument turns on the long profile. Its programs must pass the same rule
            // check and model run as the default ones.
            Program p = generateProgram(seed, mode, {}, true);
            EXPECT_EQ(brokenRule(p, mode), "") << "seed " << seed;
            numberExprs(p);
            EXPECT_EQ(runModel(p, mode, kStepLimit).status, ModelResult::Status::Done) << "seed " << seed;
            for (const Function &fn : p.funcs)
                collectLong(fn.body, ops, longest);
        }
        // Every operator but a pointer argument's address, calls included,
        // inside the long values.
        for (Op op : {Op::Literal, Op::Read, Op::Step, Op::Call, Op::Neg, Op::Compl, Op::Not, Op::Plus, Op::Cast,
                      Op::Add, Op::Sub, Op::Mul, Op::Div, Op::Mod, Op::Shl, Op::Shr, Op::And, Op::Or, Op::Xor,
                      Op::Lt, Op::Gt, Op::Le, Op::Ge, Op::Eq, Op::Ne, Op::LAnd, Op::LOr, Op::Cond})
            EXPECT_EQ(ops.count(static_cast<int>(op)), 1u) << mode.name() << ": " << opText(op);
        // One value among the 20 seeds has to reach 60 nodes, more than four times the default
        // bound of 14.
        EXPECT_GE(longest, 60) << mode.name();
    }
}

TEST(RandcheckGenerator, StructuresPackBitFieldsIntoBytesWithoutPadding)
{
    // Builds a structure from pairs of declared kind and bit width, a width of 0 meaning an
    // ordinary field, and lets layoutStruct fill in the offsets and the size.
    const auto layout = [](std::vector<std::pair<IntKind, int>> fields) {
        StructDef s;
        for (const auto &f : fields) {
            Field field;
            field.declared.kind = f.first;
            field.bits = f.second;
            s.fields.push_back(field);
        }
        layoutStruct(s);
        return s;
    };
    // The 3-bit field takes one byte although it is declared 16 bits wide, so the next field is at
    // offset 1 and the size is 1 + 1 + 1 = 3.
    const StructDef a = layout({{IntKind::U16, 3}, {IntKind::S8, 0}, {IntKind::S8, 0}});
    EXPECT_EQ(a.size, 3);
    EXPECT_EQ(a.fields[1].offset, 1);
    // 5 + 4 bits do not fit in one byte, and a bit field does not straddle two: the second starts
    // at bit 0 of the next byte.
    const StructDef b = layout({{IntKind::S16, 5}, {IntKind::S16, 4}});
    EXPECT_EQ(b.size, 2);
    EXPECT_EQ(b.fields[1].offset, 1);
    EXPECT_EQ(b.fields[1].bitOffset, 0);
    // 5 + 3 bits fill one byte exactly, so both fields share it. The long follows at offset 1 with
    // no alignment, which makes the size 1 + 4 = 5.
    const StructDef c = layout({{IntKind::S16, 5}, {IntKind::S16, 3}, {IntKind::S32, 0}});
    EXPECT_EQ(c.fields[1].offset, 0);
    EXPECT_EQ(c.fields[1].bitOffset, 5);
    EXPECT_EQ(c.fields[2].offset, 1);
    EXPECT_EQ(c.size, 5);
    // A bit field's kind is that of the byte it lies in, with the declared sign, not the declared
    // 16-bit kind.
    EXPECT_EQ(c.fields[0].kind(), IntKind::S8);
}

// With -Oi+ constant operands fold; a divisor or a shift count is judged by
// the value the fold gives, as the compiler sees it before any code runs.
TEST(RandcheckGenerator, DivisorsAndShiftCountsAreJudgedByWhatTheyFoldTo)
{
    const Mode promote{true};
    Program p;
    Var g;
    g.name = "g";
    g.type.elem = {IntKind::U32, 0};
    // The order of the pushes matters: read() below names a global by its index, 0 for the plain g
    // and 1 for the array a.
    p.globals.push_back(g);
    Var a = g;
    a.name = "a";
    a.type.shape = Shape::Array;
    a.type.count = 4;
    p.globals.push_back(a);
    Function fn;
    fn.name = "main";
    p.funcs.push_back(fn);

    // A negative constant is a flag on the literal, not a Neg node around it, so `-0x0UL` is a
    // single operand.
    const auto number = [](std::uint32_t magnitude, bool u = false, bool l = false, bool negated = false,
                           Literal::Base base = Literal::Base::Dec) {
        Expr e;
        e.lit.magnitude = magnitude;
        e.lit.suffixU = u;
        e.lit.suffixL = l;
        e.lit.negated = negated;
        e.lit.base = base;
        return e;
    };
    const auto read = [](int global, bool element) {
        Expr e;
        e.op = Op::Read;
        e.place.var = {true, global};
        if (element) {
            e.place.kind = Place::Kind::Index;
            Expr one;
            one.lit.magnitude = 1;
            e.place.index.push_back(one);
        }
        return e;
    };
    const auto node = [](Op op, std::vector<Expr> kids) {
        Expr e;
        e.op = op;
        e.kids = std::move(kids);
        return e;
    };
    // The generator's finds: `8 ? (-0x0UL) : g`, `2147483648U << 16`, `!010U`.
    const Expr cond = node(Op::Cond, {number(8), number(0, true, true, true, Literal::Base::Hex), read(0, false)});
    // 2147483648 has bit 31 alone set; shifted left by 16 it leaves the 32 bits, and 0 remains.
    const Expr shifted = node(Op::Shl, {number(2147483648u, true), number(16)});
    // Octal 010 is 8, and the negation of a nonzero value is 0.
    const Expr notOctal = node(Op::Not, {number(8, true, false, false, Literal::Base::Oct)});
    for (const Expr *e : {&cond, &shifted, &notOctal}) {
        const Folded f = foldedValue(p, p.funcs[0], *e, promote);
        EXPECT_TRUE(f.constant && f.value.isZero() && !f.undefined);
        EXPECT_TRUE(isFoldedZeroDivisor(p, p.funcs[0], *e, promote));
    }
    // A plain read times zero folds, an element times zero does not; && and ||
    // fold when their first operand decides or both are constants.
    EXPECT_TRUE(isFoldedZeroDivisor(p, p.funcs[0], node(Op::Mul, {read(0, false), number(0)}), promote));
    // The zero is also on the other side here, but it is the array element that stops the fold.
    EXPECT_FALSE(isFoldedZeroDivisor(p, p.funcs[0], node(Op::Mul, {number(0), read(1, true)}), promote));
    EXPECT_TRUE(isFoldedZeroDivisor(p, p.funcs[0], node(Op::LAnd, {number(0), read(0, false)}), promote));
    // This is 0 whatever g holds, yet the first operand is no constant, so nothing folds.
    EXPECT_FALSE(isFoldedZeroDivisor(p, p.funcs[0], node(Op::LAnd, {read(0, false), number(0)}), promote));
    // Both operands are constants and the fold gives 1, a valid divisor.
    EXPECT_FALSE(isFoldedZeroDivisor(p, p.funcs[0], node(Op::LOr, {number(0), number(3)}), promote));
    // The condition is unknown, so the zero in one arm does not make the whole a folded zero.
    EXPECT_FALSE(isFoldedZeroDivisor(p, p.funcs[0], node(Op::Cond, {read(0, false), number(0), number(1)}), promote));
    // A fold that meets what C leaves undefined has no value to trust.
    const Expr undefinedShift = node(Op::Shl, {number(1), number(40)});
    EXPECT_TRUE(foldedValue(p, p.funcs[0], undefinedShift, promote).undefined);
    // An undefined fold is refused as a divisor just like a zero.
    EXPECT_TRUE(isFoldedZeroDivisor(p, p.funcs[0], undefinedShift, promote));
    // Shift counts: 20 + 20 is out of range of a long, 20 + 11 is not.
    EXPECT_TRUE(isFoldedBadCount(p, p.funcs[0], node(Op::Add, {number(20), number(20)}), 32, promote));
    // The sum is 31, the largest valid count for 32 bits.
    EXPECT_FALSE(isFoldedBadCount(p, p.funcs[0], node(Op::Add, {number(20), number(11)}), 32, promote));
    // The sum does not fold, so it is not reported. False means that no fold shows the count to be
    // bad, not that it is in range at run time.
    EXPECT_FALSE(isFoldedBadCount(p, p.funcs[0], node(Op::Add, {number(20), read(0, false)}), 32, promote));
}

} // namespace
} // namespace randcheck
