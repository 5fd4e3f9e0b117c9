// The program tree's helpers (see program.h).
#include "program.h"

namespace randcheck {

namespace {

// Holds the tables and walks that work on the program tree: the C text of types and operators,
// structure layout, and visits to expressions. The walk templates serve mutable and const programs
// with one body, and numbering, lookup by number and the public forEachExpr all go through them. A
// number therefore follows the walk's order, and lookups by number need numberExprs to have run
// since the tree last changed.
const std::vector<std::vector<const char *>> &spellings()
{
    // The row is the value of IntKind and the column is TypeName::spelling, so the rows must keep
    // the enum's order. Column 0 is the default spelling.
    static const std::vector<std::vector<const char *>> names = {
        {"signed char", "char"},
        {"unsigned char"},
        {"int", "short", "signed int", "short int"},
        {"unsigned int", "unsigned", "unsigned short"},
        {"short long", "signed short long"},
        {"unsigned short long"},
        {"long", "long int", "signed long"},
        {"unsigned long", "unsigned long int"},
    };
    return names;
}

// E is Expr or const Expr; the other types follow from the arguments.
template <typename E, typename PlaceT>
void walkPlace(PlaceT &place, const std::function<void(E &)> &fn);

template <typename E, typename ExprT>
void walkExpr(ExprT &e, const std::function<void(E &)> &fn)
{
    // The node comes before its parts, so if fn replaces it, the walk goes on into the new index
    // and operands.
    fn(e);
    walkPlace<E>(e.place, fn);
    for (auto &k : e.kids)
        walkExpr<E>(k, fn);
}

template <typename E, typename PlaceT>
void walkPlace(PlaceT &place, const std::function<void(E &)> &fn)
{
    for (auto &i : place.index)
        walkExpr<E>(i, fn);
}

template <typename E, typename StmtsT>
void walkStmts(StmtsT &stmts, const std::function<void(E &)> &fn)
{
    // No test of the statement's kind is needed: parts a kind does not use are empty and add
    // nothing.
    for (auto &s : stmts) {
        walkPlace<E>(s.place, fn);
        for (auto &v : s.value)
            walkExpr<E>(v, fn);
        walkPlace<E>(s.source, fn);
        walkStmts<E>(s.body, fn);
        walkStmts<E>(s.orElse, fn);
        for (auto &c : s.cases)
            walkStmts<E>(c.body, fn);
    }
}

template <typename E, typename ProgramT>
void walkProgram(ProgramT &p, const std::function<void(E &)> &fn)
{
    for (auto &f : p.funcs) {
        for (auto &v : f.vars)
            for (auto &e : v.initExpr)
                walkExpr<E>(e, fn);
        walkStmts<E>(f.body, fn);
    }
}

} // namespace

int spellingCount(IntKind k) { return static_cast<int>(spellings()[static_cast<int>(k)].size()); }

// The spelling is not checked here; it must be below spellingCount of the kind.
const char *spell(TypeName t) { return spellings()[static_cast<int>(t.kind)][t.spelling]; }

IntKind Field::kind() const
{
    if (bits == 0)
        return declared.kind;
    return kindSigned(declared.kind) ? IntKind::S8 : IntKind::U8;
}

// Bit-fields of 3, 4 and 2 bits, then a 16-bit member: the first two share byte 0 at bits 0 and 3,
// the third would reach bit 9 and so opens byte 1, the member closes that byte and lies at offset
// 2, and the size is 4.
void layoutStruct(StructDef &s)
{
    int offset = 0;
    int bitPos = 0;
    for (Field &f : s.fields) {
        if (f.bits == 0) {
            if (bitPos != 0) {
                ++offset;
                bitPos = 0;
            }
            f.offset = offset;
            f.bitOffset = 0;
            offset += kindBytes(f.declared.kind);
        } else if (bitPos + f.bits > 8) {
            // While bits are pending, offset still names the byte being filled, even when bitPos
            // is 8; it moves on only when the next field needs a new byte.
            ++offset;
            f.offset = offset;
            f.bitOffset = 0;
            bitPos = f.bits;
        } else {
            f.offset = offset;
            f.bitOffset = bitPos;
            bitPos += f.bits;
        }
    }
    s.size = offset + (bitPos != 0 ? 1 : 0);
}

const char *opText(Op op)
{
    switch (op) {
    case Op::Neg: return "-";
    case Op::Compl: return "~";
    case Op::Not: return "!";
    case Op::Plus: return "+";
    case Op::Add: return "+";
    case Op::Sub: return "-";
    case Op::Mul: return "*";
    case Op::Div: return "/";
    case Op::Mod: return "%";
    case Op::Shl: return "<<";
    case Op::Shr: return ">>";
    case Op::And: return "&";
    case Op::Or: return "|";
    case Op::Xor: return "^";
    case Op::Lt: return "<";
    case Op::Gt: return ">";
    case Op::Le: return "<=";
    case Op::Ge: return ">=";
    case Op::Eq: return "==";
    case Op::Ne: return "!=";
    case Op::LAnd: return "&&";
    case Op::LOr: return "||";
    default: return "?";
    }
}

bool isUnary(Op op) { return op == Op::Neg || op == Op::Compl || op == Op::Not || op == Op::Plus; }

// This and isComparison are range tests, so they depend on the order of the enumerators in Op.
bool isBinary(Op op) { return op >= Op::Add && op <= Op::LOr; }

bool isComparison(Op op) { return op >= Op::Lt && op <= Op::Ne; }

const char *assignText(AssignOp op)
{
    static const char *const texts[] = {"=", "+=", "-=", "*=", "/=", "%=", "<<=", ">>=", "&=", "|=", "^="};
    return texts[static_cast<int>(op)];
}

Op assignBinary(AssignOp op)
{
    // Indexed by AssignOp, in its order. Plain assignment has no binary operator and gives
    // Op::Literal.
    static const Op ops[] = {Op::Literal, Op::Add, Op::Sub, Op::Mul, Op::Div, Op::Mod,
                             Op::Shl,     Op::Shr, Op::And, Op::Or,  Op::Xor};
    return ops[static_cast<int>(op)];
}

void forEachExpr(Program &p, const std::function<void(Expr &)> &fn)
{
    walkProgram<Expr>(p, fn);
}

void forEachExpr(const Program &p, const std::function<void(const Expr &)> &fn)
{
    walkProgram<const Expr>(p, fn);
}

void numberExprs(Program &p)
{
    int next = 0;
    forEachExpr(p, [&next](Expr &e) { e.id = next++; });
}

Expr *findExpr(Program &p, int id)
{
    // The pointer leads into the program's own vectors, so it holds only until an edit moves or
    // removes the node.
    Expr *found = nullptr;
    forEachExpr(p, [&](Expr &e) {
        if (e.id == id)
            found = &e;
    });
    return found;
}

const Function *functionOf(const Program &p, int id)
{
    for (const Function &fn : p.funcs) {
        bool found = false;
        // Covers the same initialisers and body as walkProgram, but one function at a time, so
        // that the owner is known.
        const std::function<void(const Expr &)> look = [&](const Expr &e) { found = found || e.id == id; };
        for (const Var &v : fn.vars)
            for (const Expr &e : v.initExpr)
                walkExpr<const Expr>(e, look);
        walkStmts<const Expr>(fn.body, look);
        if (found)
            return &fn;
    }
    return nullptr;
}

const Var &varOf(const Program &p, const Function &fn, VarRef ref)
{
    return ref.global ? p.globals[ref.index] : fn.vars[ref.index];
}

void keepLocalsOnStack(Program &p)
{
    // Parameters come first in vars, so starting at paramCount leaves them as they are.
    for (Function &fn : p.funcs)
        for (std::size_t i = static_cast<std::size_t>(fn.paramCount); i < fn.vars.size(); ++i)
            fn.vars[i].isAuto = !fn.vars[i].isStatic;
}

} // namespace randcheck
