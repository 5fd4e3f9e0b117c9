// A generated C program as the checker holds it: the structures, globals
// and functions, with every expression and statement as a tree. The printer
// (printer.h) writes it as C for the compiler; the model (model.h) runs it
// on the host. Everything is held by value, so a copy of a Program is a
// deep copy (the reducer edits copies).
#ifndef RANDCHECK_PROGRAM_H
#define RANDCHECK_PROGRAM_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dialect.h"
#include "intvalue.h"

namespace randcheck {

// One way to write a kind: "int", "short", "signed int" all name s16.
struct TypeName {
    IntKind kind = IntKind::S16;
    std::uint8_t spelling = 0;

    bool operator==(const TypeName &o) const { return kind == o.kind && spelling == o.spelling; }
};
int spellingCount(IntKind k);
const char *spell(TypeName t);

// A member of a structure: an integer, or a bit-field of 1 to 8 bits, which
// is a char of its declared type's signedness.
struct Field {
    std::string name;
    TypeName declared;
    int bits = 0;           // 0: not a bit-field
    int offset = 0;         // byte offset, from layoutStruct
    int bitOffset = 0;

    IntKind kind() const;   // the kind a read gives
};

struct StructDef {
    std::string tag;
    std::vector<Field> fields;
    int size = 0;
};

// The layout of the target's structures: no padding, bit-fields packed into
// bytes, a partly used byte closed before a member that is no bit-field or
// a bit-field that does not fit in it.
void layoutStruct(StructDef &s);

enum class Shape : std::uint8_t {
    Scalar,
    Array,          // count elements of elem
    Struct,         // structIndex
    StructArray,    // count structures
    Pointer,        // to elem; count > 1: to the first of count elements
    StructPointer,  // to one structure
};

struct VarType {
    Shape shape = Shape::Scalar;
    TypeName elem;
    int structIndex = -1;
    int count = 1;
    bool rom = false;   // the object (a pointer: what it points to) lies in program memory
};

struct VarRef {
    bool global = true;
    int index = 0;

    bool operator==(const VarRef &o) const { return global == o.global && index == o.index; }
};

// Where a pointer points when it is set: &v, &a[i], &s.f, &sa[i], &sa[i].f,
// or an array's first element; null when var.index < 0.
struct PtrTarget {
    VarRef var{true, -1};
    int element = -1;   // -1: the whole variable (or an array's first element)
    int field = -1;
};

enum class StepOp : std::uint8_t { PreInc, PreDec, PostInc, PostDec };

struct Expr;

// An object an expression reads or a statement writes.
struct Place {
    enum class Kind : std::uint8_t {
        Var,          // v
        Index,        // a[i]
        Member,       // s.f
        IndexMember,  // sa[i].f
        Deref,        // *p
        PtrIndex,     // p[i]
        PtrMember,    // p->f
    };
    Kind kind = Kind::Var;
    VarRef var;
    int field = -1;
    std::vector<Expr> index;    // one expression for the indexed kinds
};

enum class Op : std::uint8_t {
    Literal, Read, Step, Call, Address,
    Neg, Compl, Not, Plus, Cast,
    Add, Sub, Mul, Div, Mod, Shl, Shr, And, Or, Xor,
    Lt, Gt, Le, Ge, Eq, Ne, LAnd, LOr,
    Cond,
};

const char *opText(Op op);
bool isUnary(Op op);
bool isBinary(Op op);
bool isComparison(Op op);

struct Expr {
    Op op = Op::Literal;
    int id = 0;             // numbered by numberExprs
    Literal lit;            // Literal
    Place place;            // Read (of a pointer variable too: a pointer argument), Step (a scalar variable)
    StepOp step = StepOp::PostInc;  // Step: ++k, --k, k++, k--
    PtrTarget target;       // Address: a pointer argument
    TypeName castTo;        // Cast
    int func = -1;          // Call
    std::vector<Expr> kids; // operands, or a call's arguments
};

enum class AssignOp : std::uint8_t { Set, Add, Sub, Mul, Div, Mod, Shl, Shr, And, Or, Xor };
const char *assignText(AssignOp op);
// The binary operator of a compound assignment.
Op assignBinary(AssignOp op);

struct Stmt;

struct SwitchCase {
    std::vector<std::int64_t> labels;   // values within the controlling kind
    bool isDefault = false;
    std::vector<Stmt> body;
    bool breaks = true;                 // ends with break (else falls through)
};

struct Stmt {
    enum class Kind : std::uint8_t {
        Assign,     // place op= value
        Step,       // ++place, place--, ...
        PointTo,    // pointer variable (place) = &target
        Copy,       // structure place = structure source
        If,         // if (value) body else orElse
        For,        // for (loopVar = 0; loopVar < count; loopVar++) body (down: from count to 1)
        While,      // loopVar = 0; while (loopVar < count) { body loopVar++; }
        DoWhile,    // loopVar = 0; do { body loopVar++; } while (loopVar < count);
        Switch,     // switch (value) cases
        Return,     // return value (none in a void function)
        Call,       // value (a call); with hasResult: place = value
        Break,
        Continue,
    };
    Kind kind = Kind::Assign;
    Place place;
    AssignOp assign = AssignOp::Set;
    StepOp step = StepOp::PostInc;
    std::vector<Expr> value;
    PtrTarget target;
    Place source;
    std::vector<Stmt> body;
    std::vector<Stmt> orElse;
    VarRef loopVar;
    int count = 0;
    bool down = false;
    std::vector<SwitchCase> cases;
    bool hasResult = false;
};

struct Var {
    std::string name;
    VarType type;
    bool isStatic = false;
    bool isAuto = false;   // a local declared auto: on the stack with -Ol+ too
    // Initial values: globals and local aggregates a literal per scalar
    // (elements, then members, in order); empty for zeros. A local scalar
    // starts with initExpr; a pointer with target.
    std::vector<Literal> values;
    std::vector<Expr> initExpr;
    PtrTarget target;
};

// A function written as C text rather than as a tree (it may use what the
// trees leave out, such as floats): the text of its body, and the host's
// computation of its result from its parameters' values.
struct NativeBody {
    std::string text;
    std::function<std::int64_t(const std::vector<std::int64_t> &)> compute;
};

struct Function {
    std::string name;
    bool returns = false;
    TypeName result;
    bool isStatic = false;
    bool pure = false;      // writes no global and nothing through a pointer: may be called inside expressions
    bool otherFile = false; // defined in the second file (printOtherFile); the program declares it
    int paramCount = 0;
    std::vector<Var> vars;  // the parameters, then the locals
    std::vector<Stmt> body;
    NativeBody native;      // used when its text is not empty (then body is empty)
};

struct Program {
    std::vector<StructDef> structs;
    std::vector<Var> globals;
    std::vector<Function> funcs;    // the last one is main
};

// Calls fn on every expression of the program (pre-order, kids before
// their parents' next siblings), mutable or not.
void forEachExpr(Program &p, const std::function<void(Expr &)> &fn);
void forEachExpr(const Program &p, const std::function<void(const Expr &)> &fn);
// Gives every expression a number of its own, in forEachExpr's order.
void numberExprs(Program &p);
// The expression numbered id, or nullptr; the function it lies in.
Expr *findExpr(Program &p, int id);
const Function *functionOf(const Program &p, int id);

// The variable a reference names, in the function fn (locals) or globals.
const Var &varOf(const Program &p, const Function &fn, VarRef ref);

// Declares every local that is not static auto. With -Ol+ the locals and
// the parameters are static by default and a local's initialiser runs once,
// at start-up; auto keeps the locals as the model has them (initialised at
// each call), so that only the parameters pass in static objects.
void keepLocalsOnStack(Program &p);

} // namespace randcheck

#endif
