// The random program generator (see generator.h).
#include "generator.h"

#include <algorithm>
#include <stdexcept>

#include "longexpr.h"
#include "model.h"
#include "printer.h"
#include "probes.h"
#include "random.h"
#include "rules.h"
#include "treebuild.h"
#include "typing.h"

namespace randcheck {

namespace {

// What a variable is for.
enum class Role : std::uint8_t {
    // The ordinary case: statements may read it, write it or point to it, within the limits of the
    // current function.
    Plain,
    Loop,       // a loop's counter: written by its loop only
    Bump,       // counts up in an index (a[(k++) & 3] op= ...): read by nothing else
    Result,     // a global that keeps a result of main's calls
    Checksum,   // csum
};

// The state of the function being made. makeFunction() and makeMain() start it afresh; roles and
// activeCount run parallel to the function's vars, so variables have to be added through
// addLocal().
struct Scope {
    int fnIndex = 0;
    // A pure function writes only its own locals, has no pointers of its own and calls only pure
    // functions. That is what lets expr() put calls to it inside expressions.
    bool pure = false;
    bool isMain = false;
    std::vector<Role> roles;            // per variable of the function
    std::vector<int> activeCount;       // per variable: the count of the loop it runs, 0 when none
    bool inLoop = false;
    bool inFor = false;                 // the innermost loop is a for: continue may end a pass
    bool inSwitch = false;
};

// The nodes of a statement's own expressions (not of the statements in
// it). Small statements keep a failing program's reduction short; the long
// profile lifts the bound (longexpr.h).
constexpr int kMaxStatementNodes = 14;

// The mask that keeps a shift count below the width.
std::uint32_t countMask(int bits) { return bits == 8 ? 7 : bits == 32 ? 31 : 15; }

// Builds one program per object: build() makes the structures, the globals, the functions and then
// main, and each stage picks from what the earlier ones left in cP. cFn and cScope describe the
// function in progress, and the statement and expression makers read them rather than taking them
// as arguments. The choices here come from cRand in sequence, so one added or removed draw changes
// everything generated after it.
class Generator {
public:
    Generator(std::uint64_t seed, Mode mode, const std::set<std::string> &avoid, bool longExpressions)
        : cRand(seed), cMode(mode), cAvoid(avoid), cLong(longExpressions)
    {
    }

    Program build();

private:
    TypeName typeName();
    Literal literal();
    Literal literalIn(IntKind k);
    Expr constant(bool allowNegated);

    void makeStructs();
    void makeGlobals();
    Var scalarVar(const std::string &name, TypeName t, bool withValue);
    void addGlobal(Var v, Role role);
    std::vector<PtrTarget> targetsFor(const VarType &ptr, bool globalsOnly) const;
    PtrTarget anyIntTarget();
    void makeFunction(int index);
    void makeMain();
    int addLocal(Var v, Role role);

    // Within the current function.
    std::vector<Stmt> block(int depth, int count);
    Stmt statement(int depth);
    Stmt anyStatement(int depth);
    Stmt assignment();
    Stmt loop(int depth, int var);
    Stmt switchStmt(int depth);
    bool callStmt(Stmt &s);
    bool pointTo(Stmt &s);
    bool copyStmt(Stmt &s);
    Expr callExpr(int callee, int depth);
    Expr expr(int depth, bool nonConst = false);
    Expr leaf(bool nonConst);
    Expr index(int count, bool mayBump, bool rom);
    bool bumpStep(Expr &out);
    bool place(Place &out, bool forWrite, bool mayBump);
    bool structPlace(Place &out, int structIndex, bool forWrite, bool rom);
    bool isBitField(const Place &pl) const;
    bool simpleRomTarget(const Place &pl) const;
    std::vector<VarRef> visible(bool forWrite) const;
    const Var &var(VarRef r) const { return r.global ? cP.globals[r.index] : cFn->vars[r.index]; }
    Role role(VarRef r) const { return r.global ? cGlobalRoles[r.index] : cScope.roles[r.index]; }
    // Needs a current function, since the kind of a local is looked up in cFn.
    IntKind kindOf(const Expr &e) const { return exprKind(cP, *cFn, e, cMode); }
    Stmt fold(const Expr &value);
    std::vector<Stmt> foldVar(VarRef r, int loopVar);
    // Constant operands kept away from folding: always in the default mode
    // (rules.h), with -Oi+ while avoiding "constant-types".
    bool strictConstants() const { return !cMode.promote || avoids("constant-types"); }
    bool avoids(const char *family) const { return cAvoid.count(family) != 0; }
    // The long profile's choices (longexpr.h); without it each gives what
    // the default profile always had and draws no number.
    int valueDepth(int usual)
    {
        // cLong is tested first so that no draw happens in the default profile. A long value
        // counts against the quota when its depth is handed out, so an attempt that statement()
        // discards uses it up as well.
        if (!cLong || cLongValues == kLongValuesPerProgram || !cRand.chance(kLongValueChance))
            return usual;
        ++cLongValues;
        return kLongMinDepth + cRand.below(kLongDepthSpread);
    }
    int sideDepth(int depth)
    {
        // In a deep tree one operand goes on at depth - 1 while its neighbours get a small depth
        // of their own. The tree then grows as a long chain instead of doubling at each level.
        return cLong && depth > kLongSideDepth ? 1 + cRand.below(kLongSideDepth) : depth - 1;
    }
    int leafChance(int depth) const { return cLong && depth > kLongSideDepth ? kLongLeafChance : 25; }
    int maxNodes() const { return cLong ? kLongStatementNodes : kMaxStatementNodes; }

    Program cP;
    // Runs parallel to cP.globals; addGlobal() extends both, and build() evens them out after the
    // probes.
    std::vector<Role> cGlobalRoles;
    int cChecksum = -1;
    Random cRand;
    Mode cMode;
    std::set<std::string> cAvoid;
    // Points into cP.funcs, so it has to be set again whenever a function is appended, because the
    // vector may move its elements.
    Function *cFn = nullptr;
    Scope cScope;
    bool cBumpUsed = false;     // the counter is stepped in the statement being made
    bool cLong = false;         // the long-expression profile
    int cLongValues = 0;        // long values made so far
};

TypeName Generator::typeName()
{
    TypeName t;
    t.kind = static_cast<IntKind>(cRand.below(kKindCount));
    // Drawn after the kind, since kinds differ in how many spellings they have.
    t.spelling = static_cast<std::uint8_t>(cRand.below(spellingCount(t.kind)));
    return t;
}

Literal Generator::literal()
{
    static const std::vector<std::uint32_t> edges = {
        0x7F, 0x80, 0xFF, 0x100, 0x7FFF, 0x8000, 0xFFFF, 0x10000, 0x7FFFFF, 0x800000, 0xFFFFFF,
        0x1000000, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu};
    Literal l;
    const int r = cRand.below(100);
    // About a third are small numbers from 0 to 10, a quarter lie on or next to a boundary between
    // kinds, and the rest are random bits cut to one of four widths.
    if (r < 35) {
        l.magnitude = static_cast<std::uint32_t>(cRand.below(11));
    } else if (r < 60) {
        // Gives the edge itself or a direct neighbour: 0x80 becomes 0x7F, 0x80 or 0x81. At
        // 0xFFFFFFFF the sum may wrap to 0, which is harmless in unsigned arithmetic.
        l.magnitude = cRand.pick(edges) + static_cast<std::uint32_t>(cRand.below(3)) - 1u;
    } else {
        static const std::uint32_t masks[] = {0xFF, 0xFFFF, 0xFFFFFF, 0xFFFFFFFFu};
        l.magnitude = static_cast<std::uint32_t>(cRand.next()) & masks[cRand.below(4)];
    }
    const int b = cRand.below(10);
    l.base = b < 6 ? Literal::Base::Dec : b < 9 ? Literal::Base::Hex : Literal::Base::Oct;
    const int s = cRand.below(100);
    // Of 100 draws, 60 give no suffix, 15 give U, 15 give L and the last 10 give UL; s = 80, for
    // instance, sets L alone.
    l.suffixU = s >= 60 && s < 75 ? true : s >= 90;
    l.suffixL = (s >= 75 && s < 90) || s >= 90;
    // A decimal constant this large fits no signed type of 32 bits, so the suffix settles that it
    // is unsigned.
    if (l.base == Literal::Base::Dec && l.magnitude > 0x7FFFFFFFu)
        l.suffixU = true;
    return l;
}

// A literal whose value (in either mode) lies within the kind.
Literal Generator::literalIn(IntKind k)
{
    Literal l;
    // Values are drawn from the part of the kind's range within 1000 of zero: 0 to 255 for U8,
    // -1000 to 1000 for S16. Half the draws are 0 to 7 instead, and the step after this replaces
    // one in ten with an end of the full range.
    const std::int64_t lo = std::max<std::int64_t>(kindMin(k), -1000), hi = std::min<std::int64_t>(kindMax(k), 1000);
    std::int64_t n = cRand.chance(50) ? cRand.below(8) : lo + static_cast<std::int64_t>(cRand.next() % static_cast<std::uint64_t>(hi - lo + 1));
    // The lowest value stops at -0x7FFFFFFF because a literal is a magnitude with a minus sign,
    // and the magnitude 0x80000000 would already be unsigned before the sign applies.
    if (cRand.chance(10))
        n = cRand.chance(50) ? std::max<std::int64_t>(kindMin(k), -0x7FFFFFFF) : kindMax(k);
    l.negated = n < 0;
    l.magnitude = static_cast<std::uint32_t>(n < 0 ? -n : n);
    // Reached only for a positive number, the top of U32, as negative magnitudes stop at
    // 0x7FFFFFFF.
    if (l.magnitude > 0x7FFFFFFFu)
        l.suffixU = true;
    return l;
}

Expr Generator::constant(bool allowNegated)
{
    Literal l = literal();
    // Beyond 0x80000000 the negated number would lie below the range of a 32-bit signed kind.
    if (allowNegated && l.magnitude <= 0x80000000u && cRand.chance(20))
        l.negated = true;
    return constantExpr(l, cMode, cMode.promote && avoids("constant-types"));
}

void Generator::makeStructs()
{
    // At least one structure: the later draws below structs.size() need a list that is not empty.
    const int n = 1 + cRand.below(2);
    static const std::vector<TypeName> bitTypes = {
        {IntKind::U8, 0}, {IntKind::S8, 0}, {IntKind::S8, 1}, {IntKind::S16, 0},
        {IntKind::S16, 2}, {IntKind::U16, 0}, {IntKind::U16, 1}};
    for (int i = 0; i < n; ++i) {
        StructDef s;
        s.tag = "S" + std::to_string(i);
        const int fields = 2 + cRand.below(4);
        for (int f = 0; f < fields; ++f) {
            Field field;
            field.name = "m" + std::to_string(f);
            if (cRand.chance(45)) {
                field.declared = cRand.pick(bitTypes);
                // Widths run from 1 to 8 even under an int type, in keeping with bit-fields that
                // read as chars.
                field.bits = 1 + cRand.below(8);
            } else {
                field.declared = typeName();
            }
            s.fields.push_back(field);
        }
        // The layout needs the complete list of fields, so it comes after the loop and before the
        // structure is copied into the program.
        layoutStruct(s);
        cP.structs.push_back(s);
    }
}

Var Generator::scalarVar(const std::string &name, TypeName t, bool withValue)
{
    Var v;
    v.name = name;
    v.type.elem = t;
    if (withValue)
        v.values.push_back(literal());
    return v;
}

void Generator::addGlobal(Var v, Role role)
{
    cP.globals.push_back(std::move(v));
    cGlobalRoles.push_back(role);
}

// Lists what a pointer of this type may hold. In a target, -1 means no element or no field is
// selected: for an array of four structures with a fitting field 1, the results are {r, 0, 1} to
// {r, 3, 1}. An empty result means the pointer cannot be set, and callers must check for it.
std::vector<PtrTarget> Generator::targetsFor(const VarType &ptr, bool globalsOnly) const
{
    std::vector<PtrTarget> out;
    const auto consider = [&](VarRef r, const Var &v) {
        // globalsOnly is for pointers that may outlive the function, where a local's address would
        // dangle. Loop and index counters are kept out in either case, since a write through a
        // pointer would change them behind the code that relies on them.
        if (!r.global && (globalsOnly || cScope.roles[r.index] != Role::Plain))
            return;
        // Keeps csum from being changed through a pointer.
        if (r.global && cGlobalRoles[r.index] == Role::Checksum)
            return;
        const VarType &t = v.type;
        // Pointers to data and to program memory are distinct types, and pointers to pointers are
        // not generated.
        if (t.rom != ptr.rom || t.shape == Shape::Pointer || t.shape == Shape::StructPointer)
            return;
        if (ptr.shape == Shape::StructPointer) {
            if (t.shape == Shape::Struct && t.structIndex == ptr.structIndex)
                out.push_back({r, -1, -1});
            if (t.shape == Shape::StructArray && t.structIndex == ptr.structIndex)
                for (int i = 0; i < t.count; ++i)
                    out.push_back({r, i, -1});
            return;
        }
        // Such a pointer is indexed from 0 to count - 1, so it must start at the first element of
        // an array at least that long. A pointer with count 8 cannot take an array of 4.
        if (ptr.count > 1) {
            if (t.shape == Shape::Array && t.elem == ptr.elem && t.count >= ptr.count)
                out.push_back({r, -1, -1});
            return;
        }
        if (t.shape == Shape::Scalar && t.elem == ptr.elem)
            out.push_back({r, -1, -1});
        if (t.shape == Shape::Array && t.elem == ptr.elem)
            for (int i = 0; i < t.count; ++i)
                out.push_back({r, i, -1});
        if (t.shape == Shape::Struct || t.shape == Shape::StructArray) {
            const StructDef &s = cP.structs[t.structIndex];
            for (std::size_t f = 0; f < s.fields.size(); ++f) {
                // C has no address for a bit-field, and the field's declared type must equal the
                // pointer's, spelling included, or the two would not be the same C type name.
                if (s.fields[f].bits != 0 || !(s.fields[f].declared == ptr.elem))
                    continue;
                for (int i = 0; i < (t.shape == Shape::StructArray ? t.count : 1); ++i)
                    out.push_back({r, t.shape == Shape::StructArray ? i : -1, static_cast<int>(f)});
            }
        }
    };
    for (std::size_t g = 0; g < cP.globals.size(); ++g)
        consider({true, static_cast<int>(g)}, cP.globals[g]);
    if (cFn != nullptr)
        for (std::size_t i = 0; i < cFn->vars.size(); ++i)
            if (static_cast<int>(i) >= cFn->paramCount)
                consider({false, static_cast<int>(i)}, cFn->vars[i]);
    return out;
}

// A global integer object anything may point to.
PtrTarget Generator::anyIntTarget()
{
    std::vector<PtrTarget> all;
    for (std::size_t g = 0; g < cP.globals.size(); ++g) {
        const Var &v = cP.globals[g];
        if (cGlobalRoles[g] != Role::Plain)
            continue;
        if (v.type.shape == Shape::Scalar)
            all.push_back({{true, static_cast<int>(g)}, -1, -1});
        if (v.type.shape == Shape::Array)
            all.push_back({{true, static_cast<int>(g)}, cRand.below(v.type.count), -1});
    }
    // With nothing to point to, the default target is returned; callers recognise it by its
    // negative var.index.
    return all.empty() ? PtrTarget{} : cRand.pick(all);
}

void Generator::makeGlobals()
{
    {
        Var v = scalarVar("csum", {IntKind::U32, 0}, true);
        // csum is the first global, so its index is fixed before any statement can refer to it.
        cChecksum = static_cast<int>(cP.globals.size());
        addGlobal(v, Role::Checksum);
    }
    int n = 0;
    const auto name = [&n] { return "g" + std::to_string(n++); };
    const int scalars = 5 + cRand.below(5);
    for (int i = 0; i < scalars; ++i) {
        Var v = scalarVar(name(), typeName(), cRand.chance(70));
        v.isStatic = cRand.chance(20);
        v.type.rom = cRand.chance(20);
        addGlobal(v, Role::Plain);
    }
    const int arrays = 1 + cRand.below(2);
    for (int i = 0; i < arrays; ++i) {
        Var v;
        v.name = name();
        v.type.shape = Shape::Array;
        v.type.elem = typeName();
        // 2, 4 or 8 elements. The count must be a power of two because index() keeps subscripts in
        // range by masking with count - 1.
        v.type.count = 2 << cRand.below(3);
        v.type.rom = cRand.chance(20);
        if (cRand.chance(70))
            for (int e = 0; e < v.type.count; ++e)
                v.values.push_back(literal());
        addGlobal(v, Role::Plain);
    }
    for (std::size_t s = 0; s < cP.structs.size(); ++s) {
        Var v;
        v.name = name();
        // Each structure type gets one global object here, so that copies and pointers have
        // something of that type to work on.
        v.type.shape = cRand.chance(40) ? Shape::StructArray : Shape::Struct;
        v.type.structIndex = static_cast<int>(s);
        v.type.count = v.type.shape == Shape::StructArray ? 2 << cRand.below(2) : 1;
        v.type.rom = cRand.chance(20);
        if (cRand.chance(70))
            for (int e = 0; e < cellCount(cP, v); ++e)
                v.values.push_back(literal());
        addGlobal(v, Role::Plain);
    }
    // Pointers to globals, set from the start.
    const int pointers = cRand.below(3);
    for (int i = 0; i < pointers; ++i) {
        PtrTarget t = anyIntTarget();
        if (t.var.index < 0)
            break;
        Var v;
        v.name = name();
        v.type.shape = Shape::Pointer;
        v.type.elem = cP.globals[t.var.index].type.elem;
        v.type.rom = cP.globals[t.var.index].type.rom;
        const Var &target = cP.globals[t.var.index];
        // Half the pointers to arrays take the whole array and its count, so place() will index
        // through them. The others keep the element already picked and are only dereferenced.
        if (target.type.shape == Shape::Array && cRand.chance(50)) {
            t.element = -1;     // the array's first element, indexed through the pointer
            v.type.count = target.type.count;
        }
        v.target = t;
        addGlobal(v, Role::Plain);
    }
    if (cRand.chance(60)) {
        Var v;
        v.name = name();
        v.type.shape = Shape::StructPointer;
        v.type.structIndex = cRand.below(static_cast<int>(cP.structs.size()));
        v.type.rom = cRand.chance(25);
        // The random choice of memory may leave no object of this type there; the pointer is then
        // dropped rather than left without a target.
        const std::vector<PtrTarget> t = targetsFor(v.type, true);
        if (!t.empty()) {
            v.target = cRand.pick(t);
            addGlobal(v, Role::Plain);
        }
    }
}

// Extends the three parallel lists together and returns the index that a VarRef to the new
// variable needs.
int Generator::addLocal(Var v, Role role)
{
    cFn->vars.push_back(std::move(v));
    cScope.roles.push_back(role);
    cScope.activeCount.push_back(0);
    return static_cast<int>(cFn->vars.size()) - 1;
}

// Lists the variables a statement may use, locals first. The callers rely on this filter to keep
// loops finite, pure functions pure and csum in the hands of fold().
std::vector<VarRef> Generator::visible(bool forWrite) const
{
    std::vector<VarRef> out;
    for (std::size_t i = 0; i < cFn->vars.size(); ++i) {
        const Role r = cScope.roles[i];
        // An index counter is hidden from reads as well, because reading k next to k++ in one
        // expression has no defined result in C. A loop counter may be read, but writing it could
        // keep its loop from ending.
        if (r == Role::Bump || (forWrite && r == Role::Loop))
            continue;
        if (cScope.pure && (cFn->vars[i].type.shape == Shape::Pointer || cFn->vars[i].type.shape == Shape::StructPointer))
            continue;
        out.push_back({false, static_cast<int>(i)});
    }
    // Pure functions and main stop at their locals when writing.
    if (forWrite && (cScope.pure || cScope.isMain))
        return out;
    for (std::size_t g = 0; g < cP.globals.size(); ++g) {
        const Role r = cGlobalRoles[g];
        // For writing, this leaves out csum and the results of main's calls.
        if (forWrite && r != Role::Plain)
            continue;
        out.push_back({true, static_cast<int>(g)});
    }
    return out;
}

// Makes a subscript that lies between 0 and count - 1 whatever the variables hold. It is a masked
// counter step, a running loop's counter, a literal, or a masked variable.
Expr Generator::index(int count, bool mayBump, bool rom)
{
    if (mayBump && cRand.chance(25)) {
        Expr bump;
        if (bumpStep(bump))
            return binaryExpr(Op::And, std::move(bump), literalExpr(smallLiteral(static_cast<std::uint32_t>(count - 1))));
    }
    std::vector<int> loops;
    // A counter qualifies if its loop makes no more passes than there are elements: a loop of 4
    // may index 8 elements, but a loop of 5 may not index 4. Idle counters (0) and those counting
    // down (-1) fail the first test.
    for (std::size_t i = 0; i < cFn->vars.size(); ++i)
        if (cScope.activeCount[i] > 0 && cScope.activeCount[i] <= count)
            loops.push_back(static_cast<int>(i));
    const int r = cRand.below(100);
    if (!loops.empty() && r < 40)
        return readExpr(varPlace({false, cRand.pick(loops)}));
    if (r < 70 || (rom && avoids("rom-index")))
        return literalExpr(smallLiteral(static_cast<std::uint32_t>(cRand.below(count))));
    // For 8 elements the mask is 7, and even a negative value stays in range: -3 & 7 is 5.
    return binaryExpr(Op::And, leaf(true), literalExpr(smallLiteral(static_cast<std::uint32_t>(count - 1))));
}

// k++, ++k, k-- or --k of the function's counter, once in a statement:
// nothing else in the statement reads it.
bool Generator::bumpStep(Expr &out)
{
    // A second step of the same counter in one statement could be unsequenced with the first.
    // statement() clears the flag for each new attempt.
    if (cBumpUsed)
        return false;
    for (std::size_t i = 0; i < cFn->vars.size(); ++i) {
        if (cScope.roles[i] != Role::Bump)
            continue;
        out = Expr{};
        out.op = Op::Step;
        out.step = static_cast<StepOp>(cRand.below(4));
        out.place = varPlace({false, static_cast<int>(i)});
        cBumpUsed = true;
        return true;
    }
    return false;
}

// A scalar to read or write: a variable, an element, a member, or through a
// pointer.
bool Generator::place(Place &out, bool forWrite, bool mayBump)
{
    // Fails only when nothing is visible. A read therefore always finds something, since csum at
    // least can be read; leaf(true) depends on that.
    const std::vector<VarRef> vars = visible(forWrite);
    if (vars.empty())
        return false;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const VarRef r = cRand.pick(vars);
        const Var &v = var(r);
        Place p = varPlace(r);
        switch (v.type.shape) {
        case Shape::Scalar:
            break;
        case Shape::Array:
            p.kind = Place::Kind::Index;
            p.index.push_back(index(v.type.count, mayBump, v.type.rom));
            break;
        case Shape::Struct:
            p.kind = Place::Kind::Member;
            p.field = cRand.below(static_cast<int>(cP.structs[v.type.structIndex].fields.size()));
            break;
        case Shape::StructArray:
            p.kind = Place::Kind::IndexMember;
            p.field = cRand.below(static_cast<int>(cP.structs[v.type.structIndex].fields.size()));
            p.index.push_back(index(v.type.count, mayBump, v.type.rom));
            break;
        case Shape::Pointer:
            // A count above 1 means the pointer stands at the start of an array of that length, so
            // the usual subscript rule applies. Otherwise it has a single object to reach.
            if (v.type.count > 1) {
                p.kind = Place::Kind::PtrIndex;
                p.index.push_back(index(v.type.count, mayBump, v.type.rom));
            } else {
                p.kind = Place::Kind::Deref;
            }
            break;
        case Shape::StructPointer:
            p.kind = Place::Kind::PtrMember;
            p.field = cRand.below(static_cast<int>(cP.structs[v.type.structIndex].fields.size()));
            break;
        }
        out = std::move(p);
        return true;
    }
    return false;
}

// A whole structure of the type in data or program memory: a variable, an
// element, or through a pointer.
bool Generator::structPlace(Place &out, int structIndex, bool forWrite, bool rom)
{
    std::vector<Place> all;
    for (VarRef r : visible(forWrite)) {
        const Var &v = var(r);
        // Variables that are no structures have a negative structIndex and drop out here too.
        if (v.type.structIndex != structIndex || v.type.rom != rom)
            continue;
        Place p = varPlace(r);
        if (v.type.shape == Shape::StructArray) {
            p.kind = Place::Kind::Index;
            // The subscript is a plain literal, so working out either side of a copy has no side
            // effects.
            p.index.push_back(literalExpr(smallLiteral(static_cast<std::uint32_t>(cRand.below(v.type.count)))));
        } else if (v.type.shape == Shape::StructPointer) {
            p.kind = Place::Kind::Deref;
        }
        all.push_back(p);
    }
    if (all.empty())
        return false;
    out = cRand.pick(all);
    return true;
}

bool Generator::isBitField(const Place &pl) const
{
    // A place without a member has field -1, and the test for that must come before the lookup.
    return pl.field >= 0 && cP.structs[var(pl.var).type.structIndex].fields[pl.field].bits != 0;
}

// Not in program memory, or a named 8- or 16-bit object there that is no
// bit-field (not reached through a pointer).
bool Generator::simpleRomTarget(const Place &pl) const
{
    if (!var(pl.var).type.rom)
        return true;
    const bool throughPointer = pl.kind == Place::Kind::Deref || pl.kind == Place::Kind::PtrIndex ||
                                pl.kind == Place::Kind::PtrMember;
    return !isBitField(pl) && kindBits(placeKind(cP, *cFn, pl)) <= 16 && !throughPointer;
}

Expr Generator::leaf(bool nonConst)
{
    Expr step;
    if (cRand.chance(4) && bumpStep(step))
        return step;
    Place p;
    // When nonConst is set the draw is skipped and a variable is read, so the constant below is
    // reached only by callers that accept one.
    if ((nonConst || cRand.chance(70)) && place(p, false, false))
        return readExpr(p);
    return constant(true);
}

Expr Generator::callExpr(int callee, int depth)
{
    // The reference stays valid while the arguments are made, because expr() adds no functions.
    const Function &f = cP.funcs[callee];
    Expr e;
    e.op = Op::Call;
    e.func = callee;
    for (int i = 0; i < f.paramCount; ++i) {
        const Var &param = f.vars[i];
        if (param.type.shape == Shape::Scalar) {
            e.kids.push_back(expr(depth));
            continue;
        }
        const std::vector<PtrTarget> t = targetsFor(param.type, false);
        // makeFunction() gives a function a pointer parameter only if some global suits it. An
        // empty list here means that rule was broken, so generation stops.
        if (t.empty())
            throw std::logic_error("randcheck: no target for a pointer parameter");
        Expr a;
        a.op = Op::Address;
        a.target = cRand.pick(t);
        e.kids.push_back(a);
    }
    return e;
}

// Grows an expression from the top down, with depth as the bound on nesting. nonConst asks for a
// result that does not fold to a constant. Operands that would fold to a forbidden value are
// replaced on the spot; what depends on values at run time is left for makeDefined().
Expr Generator::expr(int depth, bool nonConst)
{
    if (depth <= 0 || cRand.chance(leafChance(depth)))
        return leaf(nonConst);
    const int r = cRand.below(100);
    if (r < 10) {
        static const std::vector<Op> ops = {Op::Neg, Op::Compl, Op::Not, Op::Plus};
        Expr e;
        e.op = cRand.pick(ops);
        // An operator over a lone constant would be folded, so strict mode asks for something
        // variable below it.
        e.kids.push_back(expr(depth - 1, strictConstants()));
        return e;
    }
    if (r < 22) {
        Expr e;
        e.op = Op::Cast;
        e.castTo = typeName();
        e.kids.push_back(expr(depth - 1, nonConst));
        // Avoids folded casts that would have to cut the number: 0x900000 exceeds the S24 maximum
        // of 0x7FFFFF, so a variable takes its place. Constants within the range stay.
        if (strictConstants() && e.castTo.kind == IntKind::S24)
            if (auto v = constantValue(e.kids[0], cMode);
                v && (v->number() < kindMin(IntKind::S24) || v->number() > kindMax(IntKind::S24)))
                e.kids[0] = leaf(true);
        return e;
    }
    if (r < 28) {
        Expr e;
        e.op = Op::Cond;
        e.kids.push_back(expr(sideDepth(depth), strictConstants()));
        e.kids.push_back(expr(depth - 1));
        e.kids.push_back(expr(sideDepth(depth)));
        return e;
    }
    if (r < 36) {
        std::vector<int> callees;
        // Only functions with a lower index can be called, which rules out recursion and forward
        // calls. If none of them is pure, control falls through to the binary operators.
        for (int f = 0; f < cScope.fnIndex; ++f)
            if (cP.funcs[f].pure)
                callees.push_back(f);
        if (!callees.empty())
            return callExpr(cRand.pick(callees), sideDepth(depth));
    }
    // An operator listed twice is twice as likely: arithmetic, shifts and Xor have 2 chances in
    // 26, while And, Or, the comparisons and the logical operators have 1.
    static const std::vector<Op> ops = {
        Op::Add, Op::Add, Op::Sub, Op::Sub, Op::Mul, Op::Mul, Op::Div, Op::Div, Op::Mod, Op::Mod,
        Op::Shl, Op::Shl, Op::Shr, Op::Shr, Op::And, Op::Or, Op::Xor, Op::Xor,
        Op::Lt, Op::Gt, Op::Le, Op::Ge, Op::Eq, Op::Ne, Op::LAnd, Op::LOr};
    const Op op = cRand.pick(ops);
    const bool logical = op == Op::LAnd || op == Op::LOr;
    Expr a = expr(depth - 1, nonConst || (strictConstants() && logical));
    const bool constA = isConstant(a);
    Expr b;
    // Half the shifts get a literal count below the promoted width: for a char that is 0 to 7 in
    // the default mode and 0 to 15 with -Oi+. A constant left operand in strict mode is excluded,
    // since both sides would then be constant.
    if ((op == Op::Shl || op == Op::Shr) && !(strictConstants() && constA) && cRand.chance(50))
        b = literalExpr(smallLiteral(static_cast<std::uint32_t>(cRand.below(kindBits(promoted(kindOf(a), cMode))))));
    else
        b = expr(sideDepth(depth), (strictConstants() && (constA || logical)) || (nonConst && constA));
    Expr e = binaryExpr(op, std::move(a), std::move(b));
    // References into e, so the replacements below change the finished expression in place.
    Expr &x = e.kids[0];
    Expr &y = e.kids[1];
    if (op == Op::Shl || op == Op::Shr) {
        // Checks counts that came from expr(): an expression such as 3 * 9 folds to 27, too large
        // for a 16-bit operand. Counts that do not fold are checked when the model runs.
        const int bits = kindBits(promoted(kindOf(x), cMode));
        if (isFoldedBadCount(cP, *cFn, y, bits, cMode))
            y = literalExpr(smallLiteral(static_cast<std::uint32_t>(cRand.below(bits))));
    }
    if ((op == Op::Div || op == Op::Mod) && isFoldedZeroDivisor(cP, *cFn, y, cMode))
        y = literalExpr(smallLiteral(1 + static_cast<std::uint32_t>(cRand.below(9))));
    if (strictConstants()) {
        // A factor that folds to zero would let the whole product fold, so it becomes 1 to 9.
        if (op == Op::Mul)
            for (Expr *k : {&x, &y})
                if (auto n = constantValue(*k, cMode); n && n->isZero())
                    *k = literalExpr(smallLiteral(1 + static_cast<std::uint32_t>(cRand.below(9))));
        // In strict mode a bit-field is not tested for equality against a constant; the constant
        // side is exchanged for a variable.
        if ((op == Op::Eq || op == Op::Ne) && (isConstant(x) || isConstant(y)) &&
            (readsBitField(cP, *cFn, x) || readsBitField(cP, *cFn, y)))
            (isConstant(x) ? x : y) = leaf(true);
        // Must come last, since the replacements above may just have put a constant into y. The
        // variable put there may hold zero or a bad count at run time, which makeDefined() then
        // finds.
        if (isConstant(x) && isConstant(y))
            y = leaf(true);
    }
    return e;
}

// Builds csum = csum * 31 + value. The multiplication makes order count: from 0, folding 1 then 2
// gives 33, while 2 then 1 gives 63. Swapped values therefore show up as well as wrong ones.
Stmt Generator::fold(const Expr &value)
{
    Stmt s;
    s.kind = Stmt::Kind::Assign;
    s.place = varPlace({true, cChecksum});
    s.value.push_back(binaryExpr(Op::Add, binaryExpr(Op::Mul, readExpr(s.place), literalExpr(smallLiteral(31))), value));
    return s;
}

// Statements that fold every scalar of a variable into csum (a loop over
// an array with loopVar).
std::vector<Stmt> Generator::foldVar(VarRef r, int loopVar)
{
    std::vector<Stmt> out;
    const Var &v = var(r);
    // Reads one element, or one member of an element, with the loop's counter as subscript.
    const auto element = [&](Place::Kind kind, int field, Expr idx) {
        Place p = varPlace(r);
        p.kind = kind;
        p.field = field;
        p.index.push_back(std::move(idx));
        return readExpr(p);
    };
    const int fields = v.type.structIndex >= 0 ? static_cast<int>(cP.structs[v.type.structIndex].fields.size()) : 0;
    switch (v.type.shape) {
    case Shape::Scalar:
        out.push_back(fold(readExpr(varPlace(r))));
        break;
    case Shape::Struct:
        for (int f = 0; f < fields; ++f) {
            Place p = varPlace(r);
            p.kind = Place::Kind::Member;
            p.field = f;
            out.push_back(fold(readExpr(p)));
        }
        break;
    case Shape::Array:
    case Shape::StructArray: {
        Stmt loop;
        loop.kind = Stmt::Kind::For;
        loop.loopVar = {false, loopVar};
        // The loop makes as many passes as there are elements, so loopVar has to be a counter that
        // no enclosing loop is using.
        loop.count = v.type.count;
        const Expr i = readExpr(varPlace({false, loopVar}));
        if (v.type.shape == Shape::Array)
            loop.body.push_back(fold(element(Place::Kind::Index, -1, i)));
        for (int f = 0; f < (v.type.shape == Shape::StructArray ? fields : 0); ++f)
            loop.body.push_back(fold(element(Place::Kind::IndexMember, f, i)));
        out.push_back(loop);
        break;
    }
    case Shape::Pointer:
        // Other pointers add nothing to csum. Global pointers are only ever aimed at globals, so
        // main folds the memory they point to under its own name anyway.
        if (v.type.count == 1) {
            Place p = varPlace(r);
            p.kind = Place::Kind::Deref;
            out.push_back(fold(readExpr(p)));
        }
        break;
    case Shape::StructPointer:
        break;
    }
    return out;
}

std::vector<Stmt> Generator::block(int depth, int count)
{
    std::vector<Stmt> out;
    for (int i = 0; i < count; ++i)
        out.push_back(statement(depth));
    return out;
}

Stmt Generator::assignment()
{
    Stmt s;
    s.kind = Stmt::Kind::Assign;
    // Cannot fail in a generated function, because makeFunction() declares at least two scalar
    // locals before any statement is made.
    if (!place(s.place, true, true))
        throw std::logic_error("randcheck: a function without a local to write");
    s.assign = cRand.chance(35) ? AssignOp::Set : static_cast<AssignOp>(1 + cRand.below(10));
    const IntKind target = placeKind(cP, *cFn, s.place);
    if (avoids("compound-mixed")) {
        // With this family avoided, these forms become ^=, which keeps a compound assignment
        // without the right shift or division.
        if ((s.assign == AssignOp::Shr && cMode.promote && target == IntKind::S8) ||
            ((s.assign == AssignOp::Div || s.assign == AssignOp::Mod) && isBitField(s.place)))
            s.assign = AssignOp::Xor;
    }
    // Follows the change above so that a plain assignment has the last word for targets in program
    // memory.
    if (avoids("rom-compound") && !simpleRomTarget(s.place))
        s.assign = AssignOp::Set;
    const Op op = assignBinary(s.assign);
    // The count is drawn below the promoted width of the target, 0 to 23 for a U24, so it needs
    // none of the checks that follow and the function returns early.
    if ((op == Op::Shl || op == Op::Shr) && cRand.chance(60)) {
        const int bits = kindBits(promoted(placeKind(cP, *cFn, s.place), cMode));
        s.value.push_back(literalExpr(smallLiteral(static_cast<std::uint32_t>(cRand.below(bits)))));
        return s;
    }
    s.value.push_back(expr(valueDepth(1 + cRand.below(3))));
    Expr &v = s.value[0];
    if (op == Op::Shl || op == Op::Shr) {
        const int bits = kindBits(promoted(placeKind(cP, *cFn, s.place), cMode));
        // In a compound shift the target is the left operand, so its width sets the limit, not
        // that of the value.
        if (isFoldedBadCount(cP, *cFn, v, bits, cMode))
            v = literalExpr(smallLiteral(static_cast<std::uint32_t>(cRand.below(bits))));
    }
    if ((op == Op::Div || op == Op::Mod) && isFoldedZeroDivisor(cP, *cFn, v, cMode))
        v = literalExpr(smallLiteral(1 + static_cast<std::uint32_t>(cRand.below(9))));
    // Gives the right side the target's kind, so both sides of the compound operator agree. Shifts
    // are left out because a count does not take part in finding the common kind.
    if (avoids("compound-mixed") && s.assign != AssignOp::Set && op != Op::Shl && op != Op::Shr &&
        kindOf(v) != target) {
        // A constant is first redrawn within the target's range, so that the cast around it does
        // not change the number.
        if (isConstant(v))
            v = literalExpr(literalIn(target));
        Expr cast;
        cast.op = Op::Cast;
        cast.castTo = {target, 0};
        cast.kids.push_back(std::move(v));
        v = std::move(cast);
        // Checked again because the value is new: literalIn() may have drawn 0, and a cast can cut
        // a constant to zero.
        if ((op == Op::Div || op == Op::Mod) && isFoldedZeroDivisor(cP, *cFn, v, cMode))
            v = literalExpr(smallLiteral(1 + static_cast<std::uint32_t>(cRand.below(9))));
    }
    return s;
}

Stmt Generator::loop(int depth, int var)
{
    Stmt s;
    const int r = cRand.below(10);
    s.kind = r < 6 ? Stmt::Kind::For : r < 8 ? Stmt::Kind::While : Stmt::Kind::DoWhile;
    s.loopVar = {false, var};
    s.count = 1 + cRand.below(5);
    // Only a for loop counts down.
    s.down = s.kind == Stmt::Kind::For && cRand.chance(25);
    const Scope saved = cScope;
    // Set before the body is made: it keeps a nested loop from taking the same counter and tells
    // index() how far the counter runs.
    cScope.activeCount[var] = s.down ? -1 : s.count;    // -1: busy, but no index (it counts down to 1)
    cScope.inLoop = true;
    // In a for loop C still steps the counter after a continue. In the other loops no continue is
    // generated, so a pass cannot skip the step.
    cScope.inFor = s.kind == Stmt::Kind::For;
    s.body = block(depth + 1, 1 + cRand.below(3));
    // Frees the counter again. Without this, later loops in the function would find no idle
    // counter.
    cScope.activeCount[var] = 0;
    cScope.inLoop = saved.inLoop;
    cScope.inFor = saved.inFor;
    return s;
}

Stmt Generator::switchStmt(int depth)
{
    Stmt s;
    s.kind = Stmt::Kind::Switch;
    Expr control = expr(1 + cRand.below(2), true);
    // Masking with 7 brings the value into the range most labels are drawn from, so that cases are
    // often taken and not just compiled.
    if (cRand.chance(60))
        control = binaryExpr(Op::And, std::move(control), literalExpr(smallLiteral(7)));
    // Taken before the expression is moved away in the next step. Labels are drawn within this
    // promoted kind, so converting them to it does not make two of them equal.
    const IntKind k = promoted(kindOf(control), cMode);
    s.value.push_back(std::move(control));
    std::vector<std::int64_t> used;
    const int cases = 1 + cRand.below(4);
    const bool savedSwitch = cScope.inSwitch;
    cScope.inSwitch = true;
    for (int c = 0; c < cases; ++c) {
        SwitchCase sc;
        const int labels = 1 + cRand.below(2);
        for (int l = 0; l < labels; ++l) {
            std::int64_t v = cRand.below(8);
            if (cRand.chance(20)) {
                const Literal lit = literalIn(k);
                v = lit.negated ? -static_cast<std::int64_t>(lit.magnitude) : lit.magnitude;
            }
            // C forbids a repeated label, so a duplicate is dropped. A case left with no label at
            // all is dropped too, body included.
            if (std::find(used.begin(), used.end(), v) == used.end()) {
                used.push_back(v);
                sc.labels.push_back(v);
            }
        }
        sc.body = block(depth + 1, cRand.below(3));
        // One case in five has no break and runs on into the next.
        sc.breaks = cRand.chance(80);
        if (!sc.labels.empty())
            s.cases.push_back(std::move(sc));
    }
    if (cRand.chance(60)) {
        SwitchCase d;
        d.isDefault = true;
        d.body = block(depth + 1, 1 + cRand.below(2));
        // The default may stand anywhere, from before the first case to after the last, so
        // fall-through into and out of it occurs too.
        s.cases.insert(s.cases.begin() + cRand.below(static_cast<int>(s.cases.size()) + 1), std::move(d));
    }
    cScope.inSwitch = savedSwitch;
    return s;
}

bool Generator::callStmt(Stmt &s)
{
    std::vector<int> callees;
    // As in expr(), only earlier functions are called. A pure caller is held to pure callees, or
    // it could change globals through them.
    for (int f = 0; f < cScope.fnIndex; ++f)
        if (!cScope.pure || cP.funcs[f].pure)
            callees.push_back(f);
    if (callees.empty())
        return false;
    const int callee = cRand.pick(callees);
    s.kind = Stmt::Kind::Call;
    s.value.push_back(callExpr(callee, 1 + cRand.below(2)));
    // Three in ten results are thrown away on purpose, so that calls used as bare statements occur
    // as well.
    if (!cP.funcs[callee].returns || cRand.chance(30))
        return true;
    // The result goes to a plain local scalar, which the callee cannot write.
    std::vector<int> locals;
    for (std::size_t i = 0; i < cFn->vars.size(); ++i)
        if (cScope.roles[i] == Role::Plain && cFn->vars[i].type.shape == Shape::Scalar)
            locals.push_back(static_cast<int>(i));
    if (!locals.empty()) {
        s.hasResult = true;
        s.place = varPlace({false, cRand.pick(locals)});
    }
    return true;
}

bool Generator::pointTo(Stmt &s)
{
    std::vector<VarRef> pointers;
    for (VarRef r : visible(true))
        if (var(r).type.shape == Shape::Pointer || var(r).type.shape == Shape::StructPointer)
            pointers.push_back(r);
    if (pointers.empty())
        return false;
    const VarRef p = cRand.pick(pointers);
    // A global pointer outlives the function, so it gets globals only, and pointer parameters
    // follow the same rule. Local pointers may be aimed at locals.
    const std::vector<PtrTarget> targets = targetsFor(var(p).type, p.global || p.index < cFn->paramCount);
    if (targets.empty())
        return false;
    s.kind = Stmt::Kind::PointTo;
    s.place = varPlace(p);
    s.target = cRand.pick(targets);
    return true;
}

bool Generator::copyStmt(Stmt &s)
{
    if (cP.structs.empty())
        return false;
    const int st = cRand.below(static_cast<int>(cP.structs.size()));
    const bool rom = cRand.chance(25);
    // Both sides need the same structure type and the same memory. Two independent draws may
    // choose the same object.
    if (!structPlace(s.place, st, true, rom) || !structPlace(s.source, st, false, rom))
        return false;
    s.kind = Stmt::Kind::Copy;
    return true;
}

Stmt Generator::statement(int depth)
{
    // Tries until the statement is small enough, and accepts the 21st attempt at any size so that
    // the loop ends. The counter flag is cleared on each pass, since a step in a discarded attempt
    // was never emitted.
    for (int attempt = 0;; ++attempt) {
        cBumpUsed = false;
        Stmt s = anyStatement(depth);
        if (statementNodes(s) <= maxNodes() || attempt == 20)
            return s;
    }
}

Stmt Generator::anyStatement(int depth)
{
    Stmt s;
    // One draw selects the form. A maker that finds nothing to work on returns false and the same
    // r goes on to the tests below, down to the assignment at the end. With r = 12 and no idle
    // counter, for example, a switch is made instead of a loop.
    const int r = cRand.below(100);
    // Statements with blocks stop at depth 2, which bounds both the recursion and the nesting of
    // the program.
    if (depth < 2 && r < 9) {
        s.kind = Stmt::Kind::If;
        s.value.push_back(expr(valueDepth(1 + cRand.below(3))));
        s.body = block(depth + 1, 1 + cRand.below(3));
        if (cRand.chance(40))
            s.orElse = block(depth + 1, 1 + cRand.below(2));
        return s;
    }
    if (depth < 2 && r < 16) {
        // Takes the first idle counter. A function has two, so loops nest at most two deep.
        for (std::size_t i = 0; i < cFn->vars.size(); ++i)
            if (cScope.roles[i] == Role::Loop && cScope.activeCount[i] == 0)
                return loop(depth, static_cast<int>(i));
    }
    if (depth < 2 && r < 20)
        return switchStmt(depth);
    if (r < 27 && callStmt(s))
        return s;
    if (r < 30 && pointTo(s))
        return s;
    if (r < 32 && copyStmt(s))
        return s;
    if (r < 37 && place(s.place, true, false) && (!avoids("rom-compound") || simpleRomTarget(s.place))) {
        s.kind = Stmt::Kind::Step;
        s.step = static_cast<StepOp>(cRand.below(4));
        return s;
    }
    // Jumps are wrapped in an If, so the statements after them are not cut off outright.
    if (r < 41 && (cScope.inLoop || cScope.inSwitch)) {
        s.kind = Stmt::Kind::If;
        s.value.push_back(expr(1 + cRand.below(2)));
        Stmt jump;
        jump.kind = cScope.inFor && cRand.chance(40) ? Stmt::Kind::Continue : Stmt::Kind::Break;
        s.body.push_back(jump);
        return s;
    }
    // Early returns appear inside blocks only, not in the function's outermost list.
    if (r < 43 && depth > 0) {
        s.kind = Stmt::Kind::If;
        s.value.push_back(expr(1 + cRand.below(2)));
        Stmt ret;
        ret.kind = Stmt::Kind::Return;
        if (cFn->returns)
            ret.value.push_back(expr(2));
        s.body.push_back(ret);
        return s;
    }
    return assignment();
}

void Generator::makeFunction(int index)
{
    Function f;
    f.name = "f" + std::to_string(index);
    f.pure = cRand.chance(40);
    // A pure function must return something, because expressions use its value.
    f.returns = f.pure || cRand.chance(70);
    f.result = typeName();
    f.isStatic = cRand.chance(30);
    cP.funcs.push_back(f);
    // Taken after the push, so it addresses the stored function; f is only a copy from here on.
    cFn = &cP.funcs.back();
    cScope = Scope{};
    cScope.fnIndex = index;
    cScope.pure = f.pure;
    int n = 0;
    const auto name = [&n](const char *prefix) { return prefix + std::to_string(n++); };

    // Parameters: scalars, and pointers to globals for functions that write.
    const int params = cRand.below(4);
    for (int i = 0; i < params; ++i)
        addLocal(scalarVar(name("p"), typeName(), false), Role::Plain);
    if (!f.pure && cRand.chance(35)) {
        const PtrTarget t = anyIntTarget();
        if (t.var.index >= 0) {
            Var v;
            v.name = name("p");
            v.type.shape = Shape::Pointer;
            v.type.elem = cP.globals[t.var.index].type.elem;
            v.type.rom = cP.globals[t.var.index].type.rom;
            addLocal(v, Role::Plain);
        }
    }
    if (!f.pure && cRand.chance(25)) {
        Var v;
        v.name = name("p");
        v.type.shape = Shape::StructPointer;
        v.type.structIndex = cRand.below(static_cast<int>(cP.structs.size()));
        v.type.rom = cRand.chance(25);
        // callExpr() must find a target for this parameter at every call, so the parameter exists
        // only if some global already fits.
        if (!targetsFor(v.type, true).empty())
            addLocal(v, Role::Plain);
    }
    // Everything added so far is a parameter. Locals follow behind, and code elsewhere tells the
    // two apart by comparing an index with this count.
    cFn->paramCount = static_cast<int>(cFn->vars.size());

    // Locals, each with its first value.
    const int locals = 2 + cRand.below(3);
    for (int i = 0; i < locals; ++i) {
        Var v = scalarVar(name("l"), typeName(), false);
        // Made before the variable itself is added, so the first value can read only variables
        // declared earlier, not the one being set.
        v.initExpr.push_back(expr(cRand.below(3)));
        addLocal(v, Role::Plain);
    }
    // Two counters, matching the depth to which loops may nest.
    for (int i = 0; i < 2; ++i) {
        Var v = scalarVar(name("i"), typeName(), false);
        v.initExpr.push_back(literalExpr(smallLiteral(0)));
        addLocal(v, Role::Loop);
    }
    {
        Var v = scalarVar(name("k"), typeName(), false);
        // The start value can be anywhere in the kind, even negative, because subscripts mask the
        // counter.
        v.initExpr.push_back(literalExpr(literalIn(v.type.elem.kind)));
        addLocal(v, Role::Bump);
    }
    if (cRand.chance(40)) {
        Var v;
        v.name = name("a");
        v.type.shape = Shape::Array;
        v.type.elem = typeName();
        v.type.count = 2 << cRand.below(2);
        for (int e = 0; e < v.type.count; ++e)
            v.values.push_back(literal());
        addLocal(v, Role::Plain);
    }
    if (cRand.chance(30)) {
        Var v;
        v.name = name("s");
        v.type.shape = Shape::Struct;
        v.type.structIndex = cRand.below(static_cast<int>(cP.structs.size()));
        for (int e = 0; e < cellCount(cP, v); ++e)
            v.values.push_back(literal());
        addLocal(v, Role::Plain);
    }
    if (!f.pure && cRand.chance(35)) {
        // A static local starts from constants in C, so it uses values where the other scalars use
        // initExpr.
        Var v = scalarVar(name("t"), typeName(), cRand.chance(70));
        v.isStatic = true;
        addLocal(v, Role::Plain);
    }
    if (!f.pure && cRand.chance(40)) {
        Var v;
        v.name = name("q");
        v.type.shape = Shape::Pointer;
        const PtrTarget any = anyIntTarget();
        if (any.var.index >= 0) {
            v.type.elem = cP.globals[any.var.index].type.elem;
            v.type.rom = cP.globals[any.var.index].type.rom;
            // Never empty: the global found above has this very type, so it is among the targets
            // itself.
            const std::vector<PtrTarget> t = targetsFor(v.type, false);
            v.target = cRand.pick(t);
            addLocal(v, Role::Plain);
        }
    }

    // Made last, once every variable is declared, so all of them can appear in any statement.
    cFn->body = block(0, 4 + cRand.below(6));
    // Folding the local scalars makes a wrong local visible in csum, even if the program never
    // stored it in a global. Pure functions skip this because it writes a global.
    if (!f.pure) {
        for (std::size_t i = 0; i < cFn->vars.size(); ++i)
            if (cFn->vars[i].type.shape == Shape::Scalar)
                cFn->body.push_back(fold(readExpr(varPlace({false, static_cast<int>(i)}))));
    }
    if (cFn->returns) {
        std::vector<int> scalars;
        // The index counter is left out because the returned expression may contain k++, and
        // reading k beside it would be undefined.
        for (std::size_t i = 0; i < cFn->vars.size(); ++i)
            if (cFn->vars[i].type.shape == Shape::Scalar && cScope.roles[i] != Role::Bump)
                scalars.push_back(static_cast<int>(i));
        Stmt ret;
        ret.kind = Stmt::Kind::Return;
        // Mixes up to three scalars into the value so that their final contents reach the caller.
        // If twenty attempts are all too large, the last one is used.
        for (int attempt = 0; attempt < 20; ++attempt) {
            cBumpUsed = false;
            Expr value = expr(valueDepth(2));
            for (int i = 0; i < 3 && !scalars.empty(); ++i)
                value = binaryExpr(Op::Xor, std::move(value), readExpr(varPlace({false, cRand.pick(scalars)})));
            ret.value.assign(1, std::move(value));
            if (statementNodes(ret) <= maxNodes())
                break;
        }
        cFn->body.push_back(std::move(ret));
    }
}

void Generator::makeMain()
{
    const int index = static_cast<int>(cP.funcs.size());
    // The result globals first: main's calls fill them.
    std::vector<int> results;
    int r = 0;
    for (int f = 0; f < index; ++f) {
        if (!cP.funcs[f].returns)
            continue;
        // The type is drawn independently of the function's, so storing the result often converts
        // it.
        Var v = scalarVar("r" + std::to_string(r++), typeName(), false);
        results.push_back(static_cast<int>(cP.globals.size()));
        addGlobal(v, Role::Result);
    }
    Function m;
    m.name = "main";
    cP.funcs.push_back(m);
    cFn = &cP.funcs.back();
    cScope = Scope{};
    cScope.fnIndex = index;
    cScope.isMain = true;
    // One char counter serves all of main's folding loops, whose generated arrays have at most 8
    // elements.
    const int i = addLocal(scalarVar("i", {IntKind::U8, 0}, false), Role::Loop);
    cFn->vars[i].initExpr.push_back(literalExpr(smallLiteral(0)));

    // Moves along results only at a function's first call, and only if it returns something. If f0
    // returns nothing and f1 does, f1 takes results[0].
    std::size_t next = 0;
    for (int f = 0; f < index; ++f) {
        const int calls = 1 + cRand.below(2);
        for (int c = 0; c < calls; ++c) {
            Stmt s;
            s.kind = Stmt::Kind::Call;
            for (int attempt = 0; attempt < 20; ++attempt) {
                s.value.assign(1, callExpr(f, 1 + cRand.below(2)));
                // main's calls keep the small bound in the long profile too.
                if (statementNodes(s) <= kMaxStatementNodes)
                    break;
            }
            if (cP.funcs[f].returns && c == 0) {
                s.hasResult = true;
                s.place = varPlace({true, results[next++]});
            }
            cFn->body.push_back(std::move(s));
        }
    }
    // After all calls, so the folds see the final contents of the globals, main's results among
    // them. csum is skipped because it is what they are folded into.
    for (std::size_t g = 0; g < cP.globals.size(); ++g)
        if (static_cast<int>(g) != cChecksum)
            for (Stmt &s : foldVar({true, static_cast<int>(g)}, i))
                cFn->body.push_back(std::move(s));
}

// The order matters: globals need the structures, functions need globals to use and earlier
// functions to call, and main comes last because it calls and folds whatever exists by then.
Program Generator::build()
{
    makeStructs();
    makeGlobals();
    const int functions = 2 + cRand.below(4);
    for (int f = 0; f < functions; ++f)
        makeFunction(f);
    // The probes get a seed of their own from a single draw, so how many numbers they use does not
    // shift the choices made for main.
    addProbes(cP, cRand.next(), cMode, cAvoid);
    // Globals added by the probes have no role yet. Without this, the roles that makeMain()
    // appends would land on the wrong variables.
    cGlobalRoles.resize(cP.globals.size(), Role::Plain);
    makeMain();
    cFn = nullptr;
    return cP;
}

// Makes the expression the model found undefined defined.
// The mended operand keeps its kind (a cast constant), so that the kinds
// around it, and the checks made with them, stay as they were.
bool mend(Program &p, Mode mode, const ModelResult &r, std::uint64_t salt)
{
    // The id comes from the model's run and is valid only while the numbering of that run stands.
    // False means the problem is not one that can be repaired here.
    Expr *e = findExpr(p, r.exprId);
    const Function *fn = functionOf(p, r.exprId);
    if (e == nullptr || fn == nullptr)
        return false;
    Random rand(salt);
    const auto castConstant = [](IntKind k, std::uint32_t n) {
        Expr cast;
        cast.op = Op::Cast;
        cast.castTo = {k, 0};
        cast.kids.push_back(literalExpr(smallLiteral(n)));
        return cast;
    };
    if (r.inAssignment) {
        // A compound assignment's divisor or count: 1 to 7 suits both.
        *e = castConstant(exprKind(p, *fn, *e, mode), 1 + static_cast<std::uint32_t>(rand.below(7)));
        return true;
    }
    if (e->op == Op::Div || e->op == Op::Mod) {
        // Replacing the divisor under a constant dividend would leave a division of two constants,
        // so the operator changes to Xor instead.
        if (isConstant(e->kids[0]))
            e->op = Op::Xor;
        else
            e->kids[1] = castConstant(exprKind(p, *fn, e->kids[1], mode), 2 + static_cast<std::uint32_t>(rand.below(9)));
        return true;
    }
    if (e->op == Op::Shl || e->op == Op::Shr) {
        const int bits = kindBits(promoted(exprKind(p, *fn, e->kids[0], mode), mode));
        if (isConstant(e->kids[1])) {
            e->kids[1] = literalExpr(smallLiteral(static_cast<std::uint32_t>(rand.below(bits))));
            return true;
        }
        Expr count = std::move(e->kids[1]);
        // The count stays variable but is held in range: for 16 bits a count of 40 becomes 40 & 15
        // = 8. For 24 bits the mask is 15 as well, because 23 is not all ones in binary and 31
        // would let 24 to 31 through.
        e->kids[1] = binaryExpr(Op::And, std::move(count), literalExpr(smallLiteral(countMask(bits))));
        return true;
    }
    return false;
}

// Keeps every divisor from folding to a constant zero and every shift count
// from folding out of range, in code that runs and code that does not (the
// model meets only the first; the compiler refuses a constant divisor 0
// wherever it stands). A mend or a replaced operand may make an enclosing
// divisor fold to zero, so the whole program is looked at after each run of
// the model; the operands are looked at before the operators that hold them.
class FoldGuard {
public:
    FoldGuard(Program &p, Mode mode, std::uint64_t salt) : cP(p), cMode(mode), cRand(salt) {}

    // True when something changed.
    bool run()
    {
        for (Function &fn : cP.funcs) {
            for (Var &v : fn.vars)
                for (Expr &e : v.initExpr)
                    expr(fn, e);
            stmts(fn, fn.body);
        }
        return cChanged;
    }

private:
    void divisor(const Function &fn, Expr &d)
    {
        if (!isFoldedZeroDivisor(cP, fn, d, cMode))
            return;
        Expr cast;
        cast.op = Op::Cast;
        // The kind is read from the old divisor before it is overwritten, so the replacement
        // leaves the kinds of the enclosing expressions alone.
        cast.castTo = {exprKind(cP, fn, d, cMode), 0};
        cast.kids.push_back(literalExpr(smallLiteral(1 + static_cast<std::uint32_t>(cRand.below(9)))));
        d = std::move(cast);
        cChanged = true;
    }

    void count(const Function &fn, Expr &c, IntKind shifted)
    {
        // shifted is the kind of the left operand before promotion; an S8 allows counts up to 7 in
        // the default mode and up to 15 with -Oi+.
        const int bits = kindBits(promoted(shifted, cMode));
        if (!isFoldedBadCount(cP, fn, c, bits, cMode))
            return;
        c = literalExpr(smallLiteral(static_cast<std::uint32_t>(cRand.below(bits))));
        cChanged = true;
    }

    void expr(const Function &fn, Expr &e)
    {
        for (Expr &i : e.place.index)
            expr(fn, i);
        // Operands come first because a change inside one can make the divisor or count above it
        // fold to a bad value, which the tests below then catch.
        for (Expr &k : e.kids)
            expr(fn, k);
        if (e.op == Op::Div || e.op == Op::Mod)
            divisor(fn, e.kids[1]);
        if (e.op == Op::Shl || e.op == Op::Shr)
            count(fn, e.kids[1], exprKind(cP, fn, e.kids[0], cMode));
    }

    void stmts(const Function &fn, std::vector<Stmt> &list)
    {
        for (Stmt &s : list) {
            for (Expr &i : s.place.index)
                expr(fn, i);
            for (Expr &i : s.source.index)
                expr(fn, i);
            for (Expr &v : s.value)
                expr(fn, v);
            // A compound assignment has no operator node of its own, so expr() cannot see its
            // division or shift. The target acts as the left operand.
            if (s.kind == Stmt::Kind::Assign && !s.value.empty()) {
                const Op op = assignBinary(s.assign);
                if (op == Op::Div || op == Op::Mod)
                    divisor(fn, s.value[0]);
                if (op == Op::Shl || op == Op::Shr)
                    count(fn, s.value[0], placeKind(cP, fn, s.place));
            }
            stmts(fn, s.body);
            stmts(fn, s.orElse);
            for (SwitchCase &c : s.cases)
                stmts(fn, c.body);
        }
    }

    Program &cP;
    Mode cMode;
    Random cRand;
    bool cChanged = false;
};

} // namespace

// Repairs p in place until a model run ends normally and FoldGuard finds nothing to change. Each
// round makes one mend or one sweep of the guard, and 400 rounds is the limit. On failure p is
// left partly mended and problem tells why.
bool makeDefined(Program &p, Mode mode, std::string &problem)
{
    for (int round = 0; round < 400; ++round) {
        // Renumbered in each round, because a mend adds or removes expressions and the ids of the
        // last run no longer fit.
        numberExprs(p);
        const ModelResult r = runModel(p, mode, kStepLimit);
        if (r.status == ModelResult::Status::Done) {
            // A replacement can change values, and with them which operations are undefined, so
            // the model has to run again. Mixing the round into the salt varies the replacements
            // from round to round.
            if (FoldGuard(p, mode, static_cast<std::uint64_t>(round) * 104729u + 3).run())
                continue;
            return true;
        }
        problem = r.problem;
        // Running into the step limit points to no single expression that could be mended, so it
        // ends the attempt.
        if (r.status == ModelResult::Status::Limit || !mend(p, mode, r, static_cast<std::uint64_t>(round) * 7919u + 1))
            return false;
    }
    problem = "too many undefined operations";
    return false;
}

const std::vector<std::string> &avoidableFamilies()
{
    // These names have to match the strings passed to avoids() letter for letter; one that does
    // not match would simply switch nothing off.
    static const std::vector<std::string> families = {"compound-mixed", "constant-types", "rom-compound",
                                                      "rom-index"};
    return families;
}

Program generateProgram(std::uint64_t seed, Mode mode, const std::set<std::string> &avoid, bool longExpressions)
{
    for (std::uint64_t attempt = 0;; ++attempt) {
        // The attempt is part of the seed, so a rejected program leads to a different one, and in
        // the same order on each run. Seed 2, attempt 1 with -Oi+ gives 2000006 + 7777 + 1 =
        // 2007784; the final 1 sets the two modes apart.
        Program p = Generator(seed * 1000003u + attempt * 7777u + (mode.promote ? 1 : 0), mode, avoid,
                              longExpressions)
                        .build();
        std::string problem;
        if (!makeDefined(p, mode, problem))
            continue;
        const std::string broken = brokenRule(p, mode);
        // A broken rule is an error in the generator, not bad luck with the numbers, so it is
        // reported with the program's text and not hidden by another attempt.
        if (!broken.empty())
            throw std::logic_error("randcheck: generated program breaks a rule: " + broken + "\n" + printProgram(p, ""));
        return p;
    }
}

} // namespace randcheck
