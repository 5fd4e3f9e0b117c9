// The probe functions of the generator: over a sample of seeds they return
// every binary operator's result as it is, read operands from every place
// and store results into every kind of destination, at every kind.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "generator.h"

namespace randcheck {
namespace {

bool isProbe(const Function &fn) { return fn.name.rfind("probe", 0) == 0; }

// What the operands of a probe's operator are read from: the place's kind,
// whether the variable is a parameter, a local or a global; a call; an
// expression.
std::string operandKind(const Function &fn, const Expr &e)
{
    if (e.op == Op::Call)
        return "call";
    if (e.op != Op::Read)
        return isBinary(e.op) ? "expression" : "other";
    const std::string where = e.place.var.global ? "global" : e.place.var.index < fn.paramCount ? "param" : "local";
    switch (e.place.kind) {
    case Place::Kind::Var: return where;
    case Place::Kind::Index: return where + " element";
    case Place::Kind::Member: return where + " member";
    case Place::Kind::Deref: return "through a pointer";
    default: return "other";
    }
}

TEST(RandcheckProbes, EveryOperatorReturnedEveryPlaceReadAndWritten)
{
    for (Mode mode : {Mode{false}, Mode{true}}) {
        std::set<int> returned, kinds;
        std::set<std::string> operands, destinations;
        for (std::uint64_t seed = 1; seed <= 100; ++seed) {
            const Program p = generateProgram(seed, mode);
            for (const Function &fn : p.funcs) {
                if (!isProbe(fn))
                    continue;
                kinds.insert(static_cast<int>(fn.result.kind));
                for (const Stmt &s : fn.body) {
                    const Expr *value = s.value.empty() ? nullptr : &s.value[0];
                    if (value == nullptr)
                        continue;
                    if (s.kind == Stmt::Kind::Return && isBinary(value->op))
                        returned.insert(static_cast<int>(value->op));
                    if (s.kind == Stmt::Kind::Assign && s.place.var.index != 0) {
                        Expr target;
                        target.op = Op::Read;
                        target.place = s.place;
                        destinations.insert(operandKind(fn, target));
                    }
                    if (isBinary(value->op))
                        for (const Expr &k : value->kids)
                            operands.insert(operandKind(fn, k));
                }
            }
        }
        EXPECT_EQ(kinds.size(), static_cast<std::size_t>(kKindCount)) << mode.name();
        for (Op op : {Op::Add, Op::Sub, Op::Mul, Op::Div, Op::Mod, Op::Shl, Op::Shr, Op::And, Op::Or, Op::Xor})
            EXPECT_EQ(returned.count(static_cast<int>(op)), 1u) << mode.name() << " returns " << opText(op);
        for (const char *place : {"param", "local", "expression", "through a pointer", "local element",
                                  "global element", "local member", "global member", "global", "call"})
            EXPECT_EQ(operands.count(place), 1u) << mode.name() << " reads an operand from " << place;
        for (const char *place : {"global", "local", "through a pointer", "local element", "global element",
                                  "local member", "global member"})
            EXPECT_EQ(destinations.count(place), 1u) << mode.name() << " stores a result into " << place;
    }
}

} // namespace
} // namespace randcheck
