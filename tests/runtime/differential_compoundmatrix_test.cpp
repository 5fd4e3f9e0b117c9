// Differential rows of compound assignments over operators x targets x
// operand types, by the dialect's arithmetic (CA, diffhost.h): t op= v is
// t op v at the common type of the usual arithmetic conversions, converted
// back to t's type; with -Oi+ after C's integer promotions. The targets are
// objects of every kind: named (global, static, local, static local,
// parameter, members of a global and of a local structure, an element at a
// constant index, in the access bank, in program memory: an object, an
// element, a member), objects whose address is computed (an element at an
// index with a side effect, through data-memory pointers with a side effect,
// to the access bank and from the frame, through near and far
// program-memory pointers: objects, elements at an index with a side
// effect, members) and bit-fields (of a global, of a local, through a
// pointer, in program memory: named and through near and far pointers). A
// target whose address has a side effect shows that the address is
// evaluated once. Every compound assignment stores the target's value (or
// the compound's own value) in a result of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agreement.h"
#include "differential.h"
#include "steprows.h"

namespace {

using runtime::CCase;
using runtime::expectAgreement;
using runtime::replaced;

struct TypeInfo {
    const char *name;
    int bytes;
    const char *start;      // the target's start value
    const char *operand;    // a value of this type as an operand: negative or above the signed range
    const char *wider;      // an operand type whose value the target's type cannot hold (see divisorFor)
};

const std::vector<TypeInfo> kTypes = {
    {"s8", 1, "-117", "-7", "u8"},
    {"u8", 1, "200", "250", "s16"},
    {"s16", 2, "-8988", "-300", "u16"},
    {"u16", 2, "65479", "60000", "s24"},
    {"s24", 3, "-1000003", "-70001", "u24"},
    {"u24", 3, "16000007", "14568912", "s32"},
    {"s32", 4, "-123456789", "-100003", "u32"},
    {"u32", 4, "4000000007", "3000000001", "s32"},
};

const TypeInfo &typeNamed(const std::string &name)
{
    for (const TypeInfo &t : kTypes)
        if (name == t.name)
            return t;
    return kTypes[0];
}

const char *const kOps[] = {"+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "<<=", ">>="};

bool isFloatOp(const std::string &op)
{
    return op == "+=" || op == "-=" || op == "*=" || op == "/=";
}

bool isShift(const std::string &op)
{
    return op == "<<=" || op == ">>=";
}

// A float operand that keeps the result in the target's range.
const char *floatOperand(const std::string &op)
{
    return op == "+=" ? "0.5f" : op == "-=" ? "0.75f" : op == "*=" ? "0.5f" : "2.5f";
}

// A kind of target. In the texts $T is the target's type, $0 its start
// value, $ROW the row's name; `target` is the lvalue of the compound assignment, `read` the
// object's value afterwards.
struct Kind {
    const char *name;
    const char *decls;
    const char *locals;
    const char *reset;
    const char *target;
    const char *read;
    bool bitfield;      // only chars; CAB on the host
};

const Kind kGlobal = {"gl", "$T R(o);", "", "R(o) = $0;", "R(o)", "R(o)", false};

const std::vector<Kind> kNamed = {
    {"st", "static $T R(o);", "", "R(o) = $0;", "R(o)", "R(o)", false},
    {"lo", "", "$T o;", "o = $0;", "o", "o", false},
    {"sl", "", "static $T o;", "o = $0;", "o", "o", false},
    {"me", "struct R(S) { u8 pad; $T m; } R(s);", "", "R(s).m = $0;", "R(s).m", "R(s).m", false},
    {"lm", "struct R(S) { u8 pad; $T m; };", "struct R(S) s;", "s.m = $0;", "s.m", "s.m", false},
    {"ac", "$T R(a)[3];", "", "R(a)[1] = $0;", "R(a)[1]", "R(a)[1]", false},
    {"ro", "rom $T R(o);", "", "R(o) = $0;", "R(o)", "R(o)", false},
    {"rc", "rom $T R(a)[3];", "", "R(a)[1] = $0;", "R(a)[1]", "R(a)[1]", false},
    {"rs", "rom struct R(S) { u8 pad; $T m; } R(s);", "", "R(s).m = $0;", "R(s).m", "R(s).m", false},
    {"na", "#pragma udata access acc_$ROW\nnear $T R(o);\n#pragma udata udata_$ROW", "", "R(o) = $0;", "R(o)",
     "R(o)", false},
};

const std::vector<Kind> kComputed = {
    {"av", "$T R(a)[3]; u8 R(i);", "", "R(a)[1] = $0; R(i) = 1;", "R(a)[R(i)++]", "R(a)[1]", false},
    {"pt", "$T R(o); $T *R(p);", "", "R(o) = $0; R(p) = &R(o);", "*R(p)++", "R(o)", false},
    {"pm", "struct R(S) { u8 pad; $T m; } R(s)[2]; struct R(S) *R(p);", "", "R(s)[0].m = $0; R(p) = R(s);",
     "R(p)++->m", "R(s)[0].m", false},
    {"lp", "", "$T o; $T *p;", "o = $0; p = &o;", "*p", "o", false},
    {"rp", "rom $T R(o); rom $T *R(p);", "", "R(o) = $0; R(p) = &R(o);", "*R(p)", "R(o)", false},
    {"fp", "rom $T R(o); far rom $T *R(p);", "", "R(o) = $0; R(p) = &R(o);", "*R(p)", "R(o)", false},
    {"ra", "rom $T R(a)[3]; u8 R(i);", "", "R(a)[1] = $0; R(i) = 1;", "R(a)[R(i)++]", "R(a)[1]", false},
    {"rm", "rom struct R(S) { u8 pad; $T m; } R(s)[2]; rom struct R(S) *R(p);", "", "R(s)[1].m = $0; R(p) = R(s);",
     "(++R(p))->m", "R(s)[1].m", false},
    {"fm", "rom struct R(S) { u8 pad; $T m; } R(s)[2]; far rom struct R(S) *R(p);", "",
     "R(s)[1].m = $0; R(p) = R(s) + 1;", "R(p)->m", "R(s)[1].m", false},
    {"np", "#pragma udata access acc_$ROW\nnear $T R(o); near $T *near R(p);\n#pragma udata udata_$ROW", "",
     "R(o) = $0; R(p) = &R(o);", "*R(p)", "R(o)", false},
};

const std::vector<Kind> kBitfields = {
    {"bg", "struct R(B) { u8 lo:2; $T f:5; u8 hi:1; } R(b);", "", "R(b).f = $0;", "R(b).f", "R(b).f", true},
    {"bl", "struct R(B) { u8 lo:2; $T f:5; u8 hi:1; };", "struct R(B) b;", "b.f = $0;", "b.f", "b.f", true},
    {"bp", "struct R(B) { u8 lo:2; $T f:5; u8 hi:1; } R(b)[2]; struct R(B) *R(p);", "", "R(b)[1].f = $0; R(p) = R(b) + 1;",
     "R(p)->f", "R(b)[1].f", true},
    {"br", "rom struct R(B) { u8 lo:2; $T f:5; u8 hi:1; } R(b);", "", "R(b).f = $0;", "R(b).f", "R(b).f", true},
    {"bq", "rom struct R(B) { u8 lo:2; $T f:5; u8 hi:1; } R(b)[2]; rom struct R(B) *R(p);", "",
     "R(b)[1].f = $0; R(p) = R(b) + 1;", "R(p)->f", "R(b)[1].f", true},
    {"bf", "rom struct R(B) { u8 lo:2; $T f:5; u8 hi:1; } R(b)[2]; far rom struct R(B) *R(p);", "",
     "R(b)[1].f = $0; R(p) = R(b) + 1;", "R(p)->f", "R(b)[1].f", true},
};

// One compound assignment of a row: the operator and the operand (a
// global of the operand type, or a constant).
struct MatrixUse {
    std::string op;
    std::string type;       // the operand's type: a fixed-width name or float
    std::string operand;    // its value
    bool asValue;           // the compound's own value is stored, not the object's
};

// The operand values: a count for shifts (3 and the target's last bit), an
// operand of the type otherwise.
std::vector<MatrixUse> usesOf(const std::string &op, const std::vector<std::string> &types, const TypeInfo &target,
                        bool asValue)
{
    std::vector<MatrixUse> uses;
    for (const std::string &type : types) {
        if (type == "float") {
            if (isFloatOp(op))
                uses.push_back({op, type, floatOperand(op), asValue});
        } else if (isShift(op)) {
            uses.push_back({op, type, "3", asValue});
            uses.push_back({op, type, std::to_string(8 * target.bytes - 1), asValue});
        } else {
            uses.push_back({op, type, typeNamed(type).operand, asValue});
        }
    }
    return uses;
}

// A row of one kind of target of type `type` (a start value `start`) doing
// each use in turn on a fresh target.
CCase row(const Kind &kind, const std::string &name, const std::string &type, const std::string &start,
          const std::vector<MatrixUse> &uses)
{
    CCase r{name, replaced(replaced(kind.decls, "$T", type), "$ROW", name), replaced(kind.locals, "$T", type) + "\n",
            {}};
    const std::string reset = replaced(kind.reset, "$0", start);
    const std::string ca = kind.bitfield ? "CAB" : "CA";
    for (std::size_t i = 0; i < uses.size(); ++i) {
        const MatrixUse &u = uses[i];
        const std::string operand = "R(v" + std::to_string(i) + ")";
        r.decls += "\n" + u.type + " " + operand + " = " + u.operand + ";";
        const std::string result = "R(r" + std::to_string(i) + ")";
        const std::string compound = ca + "(" + kind.target + ", " + u.op + ", " + operand + ")";
        r.body += reset + (u.asValue ? " " + result + " = " + compound + ";\n"
                                     : " " + compound + "; " + result + " = " + kind.read + ";\n");
        r.results.push_back({type, "r" + std::to_string(i)});
    }
    return r;
}

// The parameter as the target: one function per use.
CCase parameterRow(const std::string &name, const TypeInfo &t, const std::vector<MatrixUse> &uses)
{
    CCase r{name, "", "", {}};
    for (std::size_t i = 0; i < uses.size(); ++i) {
        const MatrixUse &u = uses[i];
        const std::string n = std::to_string(i);
        r.decls += "\n" + u.type + " R(v" + n + ") = " + u.operand + ";";
        r.decls += "\nstatic " + std::string(t.name) + " R(f" + n + ")(" + t.name + " x) { " +
                   (u.asValue ? "return CA(x, " + u.op + ", R(v" + n + "));"
                              : "CA(x, " + u.op + ", R(v" + n + ")); return x;") +
                   " }";
        r.body += "R(r" + n + ") = R(f" + n + ")(" + t.start + ");\n";
        r.results.push_back({t.name, "r" + n});
    }
    return r;
}

// The operand types for a target of type t that is not the global one: t
// itself (the compound form), an operand type whose values t cannot hold
// (the common type is wider or of the other signedness), float.
std::vector<std::string> operandTypesFor(const TypeInfo &t, const std::string &op)
{
    if (isShift(op))
        return {"u8", "s16"};
    return {t.name, t.wider, "float"};
}

std::vector<std::string> allOperandTypes(const std::string &op)
{
    std::vector<std::string> types;
    for (const TypeInfo &t : kTypes)
        types.push_back(t.name);
    if (!isShift(op))
        types.push_back("float");
    return types;
}

// Every operator with every operand type on a global of every type: one
// row per (type, operator).
std::vector<CCase> matrixGlobalRows()
{
    std::vector<CCase> rows;
    for (const TypeInfo &t : kTypes)
        for (std::size_t i = 0; i < sizeof kOps / sizeof kOps[0]; ++i)
            rows.push_back(row(kGlobal, std::string("gl_") + t.name + "_" + std::to_string(i), t.name, t.start,
                               usesOf(kOps[i], allOperandTypes(kOps[i]), t, false)));
    return rows;
}

// Every operator on every kind of target of every type (bit-fields: chars),
// with the operand types of operandTypesFor; the compound's own value with
// an operand of the target's type.
std::vector<MatrixUse> kindUses(const TypeInfo &t)
{
    std::vector<MatrixUse> uses;
    for (const char *op : kOps) {
        for (const MatrixUse &u : usesOf(op, operandTypesFor(t, op), t, false))
            uses.push_back(u);
        for (const MatrixUse &u : usesOf(op, {isShift(op) ? "u8" : t.name}, t, true))
            uses.push_back(u);
    }
    return uses;
}

// A bit-field's start value: in its five bits.
const char *fieldStart(const TypeInfo &t)
{
    return t.name[0] == 's' ? "-13" : "27";
}

std::vector<CCase> kindRows(const std::vector<Kind> &kinds, bool withParameter)
{
    std::vector<CCase> rows;
    for (const TypeInfo &t : kTypes) {
        if (withParameter)
            rows.push_back(parameterRow(std::string("pa_") + t.name, t, kindUses(t)));
        for (const Kind &kind : kinds) {
            if (kind.bitfield && t.bytes != 1)
                continue;
            rows.push_back(row(kind, std::string(kind.name) + "_" + t.name, t.name,
                               kind.bitfield ? fieldStart(t) : t.start, kindUses(t)));
        }
    }
    return rows;
}

// Data bytes of a row: its results and as many operands of at most 4 bytes.
std::size_t rowBytes(const CCase &r)
{
    std::size_t bytes = 0;
    for (const auto &result : r.results)
        bytes += typeNamed(result.first).bytes + 4;
    return bytes;
}

// The rows in programs of at most `budget` data bytes and 160 compound
// assignments each: the device's data and code memories hold no more.
std::vector<std::vector<CCase>> programs(const std::vector<CCase> &rows, std::size_t budget)
{
    std::vector<std::vector<CCase>> out(1);
    std::size_t bytes = 0;
    std::size_t uses = 0;
    for (const CCase &r : rows) {
        if ((bytes + rowBytes(r) > budget || uses + r.results.size() > 160) && !out.back().empty()) {
            out.emplace_back();
            bytes = 0;
            uses = 0;
        }
        out.back().push_back(r);
        bytes += rowBytes(r);
        uses += r.results.size();
    }
    return out;
}

const std::vector<std::vector<std::string>> kModes = {{}, {"-Oi+"}};

// The programs of one test are shared out over kShares tests, each a
// process of its own, so the matrix spreads over the cores: share k runs
// programs k, k + kShares, ... The packing into programs is the same for
// every share.
constexpr int kShares = 4;

void expectShare(const std::vector<CCase> &rows, int share)
{
    const std::vector<std::vector<CCase>> all = programs(rows, 900);
    if (static_cast<std::size_t>(share) >= all.size())
        GTEST_SKIP() << "the rows fill " << all.size() << " programs; none is left for this share";
    for (std::size_t i = static_cast<std::size_t>(share); i < all.size(); i += kShares)
        expectAgreement(all[i], kModes);
}

class DifferentialCompoundMatrix : public ::testing::TestWithParam<int> {};

TEST_P(DifferentialCompoundMatrix, GlobalTargetsEveryOperandType)
{
    expectShare(matrixGlobalRows(), GetParam());
}

TEST_P(DifferentialCompoundMatrix, NamedTargets)
{
    expectShare(kindRows(kNamed, true), GetParam());
}

TEST_P(DifferentialCompoundMatrix, ComputedAddresses)
{
    expectShare(kindRows(kComputed, false), GetParam());
}

TEST_P(DifferentialCompoundMatrix, Bitfields)
{
    expectShare(kindRows(kBitfields, false), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Share, DifferentialCompoundMatrix, ::testing::Range(0, kShares));

} // namespace
