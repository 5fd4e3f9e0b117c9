// The generator of structcheck's programs (structprogram.h).
#include "structprogram.h"

#include <algorithm>
#include <cstdio>

#include "choices.h"
#include "condreturns.h"
#include "fullframe.h"
#include "overlaps.h"
#include "records.h"

namespace structcheck {
namespace {

// The software stack of the test device is 256 bytes: the frames of a call
// chain, the arguments being pushed and the values held stay below this
// estimate (frames of 120-byte parameters leave room for little else).
constexpr unsigned kStackBudget = 200;
// A frame's bytes besides its parameters and locals (the saved frame
// pointer, and more with -ls), counted generously.
constexpr unsigned kFrameOverhead = 6;
// What one function's frame may cost, so that main can still call it.
constexpr unsigned kFunctionCap = 200;
// Data: the globals, and every function's parameters and locals together
// (static objects with -Ol+); the test device has five banks.
constexpr unsigned kGlobalBytes = 420;
constexpr unsigned kFunctionBytes = 220;
// The largest section of globals (one bank).
constexpr unsigned kSectionBytes = 240;
// C's limits of one frame: parameters and locals.
constexpr unsigned kMostParamBytes = 120;
constexpr unsigned kMostLocalBytes = 100;
// The deepest nesting of calls and operators inside one expression.
constexpr int kDepth = 3;
// Values passed or returned with --avoid large-values, and what the
// values one statement holds at once (returned or chosen by ?:) may take
// together, each with 2 bytes more.
constexpr unsigned kSmallValue = 8;
constexpr unsigned kHeldLimit = 30;
// The globals an index reads (ix0 = 0, ix1 = 1, ...): as many as the
// elements of the longest array member.
constexpr unsigned kIndexGlobals = 16;
// The structures assigned inside an expression, whose value the
// expression uses, are globals of their own (a0, a1, ...): each at most
// so large, all of one side together at most so many bytes.
constexpr unsigned kMostAssigned = 24;
constexpr unsigned kAssignedBytes = 48;
// With an interrupt routine: the routine runs on top of whatever main's
// calls take of the software stack and saves the interrupted context
// there (about 35 bytes and .tmpdata), so main's side gets less of the
// stack and of the banks, and the routine's side its own share.
constexpr unsigned kMainStackWithRoutine = 130;
constexpr unsigned kMainFunctionCapWithRoutine = 110;
constexpr unsigned kMainGlobalsWithRoutine = 240;
constexpr unsigned kMainFunctionBytesWithRoutine = 160;
constexpr unsigned kRoutineStack = 60;
constexpr unsigned kRoutineFunctionCap = 50;
constexpr unsigned kRoutineGlobals = 160;
constexpr unsigned kRoutineFunctionBytes = 80;
// The type copied through pointers past what W reaches below FSR1 (without
// an interrupt routine, whose calls would come on top of such a copy).
constexpr unsigned kLargeFirst = 129;
constexpr unsigned kLargeLast = 160;

struct Code {
    std::string t;  // tqcc's text
    std::string h;  // the host's text
};

struct Expr {
    Code c;
    unsigned cost = 0;  // the stack it needs beyond the frame it stands in
    bool place = false; // a variable, an element or a member: no call, no ?:
    unsigned heldIfRead = 0;    // a call's structure: what holding it for a member takes
};

struct Var {
    std::string name;
    int record = -1;        // a structure or union, else a scalar
    Scalar scalar;
    unsigned count = 0;     // an array of structures
    bool pointer = false;   // a pointer to the structure
    bool writable = false;
    std::string memory;     // in program memory: "rom ", "near rom " or "far rom "
    bool isVolatile = false;
    bool chainOnly = false; // written only by an assignment whose value is used, read by nothing
};

struct Func {
    std::string name;
    int record = -1;        // returns the structure, else the scalar
    Scalar scalar;
    bool procedure = false; // returns nothing; its first parameter points to a structure
    Code text;              // its definition
    std::vector<Var> params;
    unsigned paramBytes = 0;
    unsigned frameCost = 0;
    // It assigns globals kept for assignments' values (a0, ...), itself or
    // through the functions it calls.
    bool writesGlobals = false;
};

// A place that holds a structure or union: its text (the same on both
// sides) and its type.
struct Place {
    std::string text;
    int record = -1;
    bool isVolatile = false;
};

std::string hex(std::uint32_t v, const char *suffix)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%X%s", v, suffix);
    return text;
}

class Generator {
public:
    Generator(std::uint64_t seed, const Avoid &avoid, bool interrupts)
        : cChoose(seed), cAvoid(avoid), cInterrupts(interrupts)
    {
        cProgram.seed = seed;
        cProgram.interrupts = interrupts;
        if (interrupts) {
            // Main's calls and the routine's share the software stack, and
            // the routine's data sits beside main's in the banks.
            cStackBudget = kMainStackWithRoutine;
            cFunctionCap = kMainFunctionCapWithRoutine;
            cGlobalBytes = kMainGlobalsWithRoutine;
            cFunctionBytes = kMainFunctionBytesWithRoutine;
        }
    }
    StructProgram run();

private:
    unsigned sizeOf(int r) const { return cRecords[r].size; }
    unsigned valueLimit() const { return cAvoid.largeValues ? kSmallValue : kMostParamBytes; }
    // A function's parameters leave room in its share of the stack.
    unsigned paramLimit() const { return std::min(kMostParamBytes, cFunctionCap - kFrameOverhead - 8); }
    Scalar anyScalar(bool threeBytes)
    {
        Scalar s;
        static const int widths[] = {1, 2, 4, 3};
        s.width = widths[cChoose.below(threeBytes ? 4 : 3)];
        s.isSigned = cChoose.percent(40);
        return s;
    }
    template <typename T> const T &pick(const std::vector<T> &list)
    {
        return list[cChoose.below(static_cast<unsigned>(list.size()))];
    }

    void makeRecords();
    void makeGlobals();
    void makeRomGlobals();
    // The text of an index below count: a constant, or (variable) mostly
    // what an index global holds, ix2 or (ix1 + ix1).
    std::string index(unsigned count, bool variable);
    IndexText indexes(bool variable)
    {
        return [this, variable](unsigned count) { return index(count, variable); };
    }
    // An operand of ?: or of a comma: a structure value, or one in program
    // memory.
    Expr operand(int r, int depth, unsigned budget, bool partRead = false);
    // The stack a structure assignment or return takes: its value's, and
    // the copy's when it passes through the stack (a source or a target
    // reached through an address, or in the frame: counted for every copy).
    unsigned copyCost(const Expr &value, int r) const { return value.cost + sizeOf(r); }
    std::vector<Place> places(bool writable);
    std::vector<Place> placesOf(int r, bool writable);
    // partRead: a member of the value is read, so that a call's structure
    // is held in the frame (its size on top of the call's stack).
    Expr recordExpr(int r, int depth, unsigned budget, bool partRead = false);
    // A call of f within the budget; `held` bytes (a frame temporary for its
    // value) stand beside it.
    bool callExpr(const Func &f, int depth, unsigned budget, Expr &out, unsigned held = 0);
    Expr scalarExpr(Scalar t, int depth, unsigned budget);
    Expr member(Scalar t, int depth, unsigned budget);
    Expr condition(int depth, unsigned budget);
    Code statement(int depth, unsigned budget, unsigned &cost, const std::string &indent);
    Code block(unsigned count, int depth, unsigned budget, unsigned &cost, const std::string &indent);
    void makeFunction();
    // A statement of main's (or the routine's) that `write` makes, its stack
    // counted in the reference it is given: kept when that stack, beside the
    // most the statements before took (cost), fits the budget with every
    // frame temporary the body holds by then. The temporaries stand in the
    // frame all through the body, so one that a statement adds (a '?:' held)
    // counts beside the calls of the statements before it, and beside the
    // calls of its own that its budget, fixed as it began, left room for. A
    // statement that does not fit is written again from other choices, a
    // few times at most, else left out.
    template <typename Write> Code fitting(unsigned budget, unsigned &cost, Write write);
    void makeMain();
    void makeRoutine();
    Code declaration(const Var &v) const;

    Choices cChoose;
    Avoid cAvoid;
    bool cInterrupts = false;
    // The limits of the side being written (main's, or the routine's).
    unsigned cStackBudget = kStackBudget;
    unsigned cFunctionCap = kFunctionCap;
    unsigned cGlobalBytes = kGlobalBytes;
    unsigned cFunctionBytes = kFunctionBytes;
    // Before the names of the routine's globals, functions, locals and results.
    std::string cPrefix;
    Code cRoutineText;
    Code cPrologue;     // the first statements of main's (the routine's) body
    // The calls written so far: caller and callee, indexes into cFuncs (the
    // caller -1 in main or the routine), and the function being written.
    std::vector<std::pair<int, int>> cCalls;
    int cCaller = -1;
    StructProgram cProgram;
    Records cRecords;
    std::vector<Var> cGlobals;      // the structures and arrays of structures
    std::vector<Var> cScope;        // the parameters and locals in scope
    std::vector<Func> cFuncs;
    std::vector<Var> cResults;      // scalar globals main stores into
    std::vector<Var> cRoms;         // structures and arrays of them in program memory
    std::vector<Var> cAssigned;     // structures assigned inside expressions
    unsigned cAssignedBytes = 0;
    std::vector<Var> cMarks;        // bytes the left operands of commas set
    std::vector<std::pair<Var, std::string>> cKeeps;    // main's locals kept in globals
    bool cInMain = false;
    unsigned cHeld = 0;     // the values held in the statement being written
    // The function being written assigns globals kept for assignments'
    // values; the statement being written calls a function that does. Two
    // such calls in one statement could run in either order (arguments of
    // one call), each writing its own values: a statement makes one.
    bool cWritesGlobals = false;
    bool cGlobalsWritten = false;
    // With --avoid large-values: whether the statement may hold one more value.
    bool mayHold(int r)
    {
        if (!cAvoid.largeValues)
            return true;
        if (sizeOf(r) > kSmallValue || cHeld + sizeOf(r) + 2 > kHeldLimit)
            return false;
        cHeld += sizeOf(r) + 2;
        return true;
    }
    unsigned cFunctionBytesUsed = 0;
    int cLarge = -1;            // the type of 129 to 160 bytes, or none
    unsigned cFrameTemps = 0;   // the frame temporaries of the function being written
    // The frame temporaries stand in the frame all through the function:
    // one more must leave room for the stack the statements written before
    // take (cCostBefore, the most of them, those of enclosing blocks too)
    // within the function's budget.
    unsigned cFunctionBudget = 0;
    unsigned cCostBefore = 0;
    bool frameRoom(unsigned bytes) const { return cCostBefore + cFrameTemps + bytes <= cFunctionBudget; }
    // A '?:' of the type held in the frame (one past the frame's limit is
    // not held).
    bool conditionalRoom(int r) const { return sizeOf(r) > kMostParamBytes || frameRoom(sizeOf(r)); }
    std::vector<std::string> cChainUsed;    // the chain targets the statement writes
    Code cExtraDecls;           // pointers and the index of the chain arrays
    Expr chainedValue(int r, int depth, unsigned budget);
    Expr conditionalValue(int r, int depth, unsigned budget);
    Code cFunctionsText;
    Code cMainText;
    std::vector<std::uint8_t> cBytes;   // initial bytes
};

void Generator::makeRecords()
{
    const unsigned types = cChoose.range(3, 6);
    unsigned room = cGlobalBytes / 2;
    static const unsigned edges[] = {33, 48, 64, 100, 120, 1, 2, 3, 4};
    for (unsigned i = 0; i < types; ++i) {
        unsigned size = 0;
        // Often one byte: an element of an array of them is one byte long.
        if (i < 2)
            size = cChoose.percent(25) ? 1 : cChoose.range(1, 8);
        else if (cChoose.percent(35))
            size = edges[cChoose.below(9)];
        else
            size = cChoose.range(1, 120);
        if (size > room)
            size = room > 8 ? cChoose.range(1, room) : cChoose.range(1, 8);
        room -= std::min(room, size);
        cRecords.make(cChoose, size, cChoose.percent(25));
        if (sizeOf(cRecords.count() - 1) <= valueLimit())
            cProgram.valueSizes.push_back(sizeOf(cRecords.count() - 1));
    }
    if (!cInterrupts && !cAvoid.largeCopies && cChoose.percent(50))
        cLarge = cRecords.make(cChoose, cChoose.range(kLargeFirst, kLargeLast), cChoose.percent(25));
}

void Generator::makeGlobals()
{
    unsigned used = 0;
    for (int r = 0; r < cRecords.count(); ++r) {
        Var g;
        g.name = cPrefix + "g" + std::to_string(cGlobals.size());
        g.record = r;
        g.writable = true;
        cGlobals.push_back(g);
        used += sizeOf(r);
    }
    for (int r = 0; r < cRecords.count(); ++r) {
        const unsigned most = std::min(4u, kSectionBytes / sizeOf(r));
        if (most < 2 || !cChoose.percent(60) || used + 2 * sizeOf(r) > cGlobalBytes)
            continue;
        Var g;
        g.name = cPrefix + "ga" + std::to_string(cGlobals.size());
        g.record = r;
        g.count = cChoose.range(2, most);
        while (used + g.count * sizeOf(r) > cGlobalBytes)
            --g.count;
        g.writable = true;
        cGlobals.push_back(g);
        used += g.count * sizeOf(r);
    }
    if (cLarge >= 0) {
        // A second object of the large type, and pointers to both: copies
        // between them go through pointers.
        int second = 0;
        for (std::size_t i = 0; i < cGlobals.size(); ++i) {
            if (cGlobals[i].record == cLarge)
                second = static_cast<int>(i);
        }
        if (used + sizeOf(cLarge) <= cGlobalBytes) {
            Var g;
            g.name = cPrefix + "g" + std::to_string(cGlobals.size());
            g.record = cLarge;
            g.writable = true;
            cGlobals.push_back(g);
            used += sizeOf(cLarge);
            second = static_cast<int>(cGlobals.size()) - 1;
        }
        for (int k = 0; k < 2; ++k) {
            Var bp;
            bp.name = cPrefix + "bp" + std::to_string(k);
            bp.record = cLarge;
            bp.pointer = true;
            bp.writable = true;
            std::string at;
            for (const Var &g : cGlobals) {
                if (g.record == cLarge && at.empty() == (k == 0))
                    at = g.name;
            }
            if (k == 1)
                at = cGlobals[static_cast<std::size_t>(second)].name;
            cExtraDecls.t += cRecords.typeName(cLarge) + " *far " + bp.name + " = &" + at + ";\n";
            cExtraDecls.h += cRecords.typeName(cLarge) + " *" + bp.name + " = &" + at + ";\n";
            cGlobals.push_back(bp);
        }
    }
    bool chainArrays = false;
    for (int r = 0; r < cRecords.count(); ++r) {
        if (r == cLarge)
            continue;
        if (!cAvoid.volatileTargets && cChoose.percent(35) && used + sizeOf(r) <= cGlobalBytes) {
            Var g;
            g.name = cPrefix + "vg" + std::to_string(cGlobals.size());
            g.record = r;
            g.writable = true;
            g.isVolatile = true;
            cGlobals.push_back(g);
            used += sizeOf(r);
        }
        if (cAvoid.chainedValues || !cChoose.percent(60) || used + sizeOf(r) > cGlobalBytes)
            continue;
        // Written only by assignments whose value is used, one a statement,
        // and read by nothing before the end: no statement both writes one
        // and reads it, or writes it twice, unsequenced.
        Var g;
        g.name = cPrefix + "cg" + std::to_string(cGlobals.size());
        g.record = r;
        g.writable = true;
        g.chainOnly = true;
        g.isVolatile = !cAvoid.volatileTargets && cChoose.percent(30);
        if (cChoose.percent(40) && used + 2 * sizeOf(r) <= cGlobalBytes && 2 * sizeOf(r) <= kSectionBytes) {
            g.count = 2;
            chainArrays = true;
        }
        cGlobals.push_back(g);
        used += sizeOf(r) * (g.count > 0 ? g.count : 1);
    }
    if (chainArrays) {
        // The index of the chain arrays: a variable that nothing writes, so
        // that the element lies at a computed address.
        cExtraDecls.t += "far unsigned char " + cPrefix + "ci = 1;\n";
        cExtraDecls.h += "unsigned char " + cPrefix + "ci = 1;\n";
    }
}

// Structures in program memory, one of each type (near or far), some
// types with an array of two or three: operands of ?: and of commas.
void Generator::makeRomGlobals()
{
    for (int r = 0; r < cRecords.count(); ++r) {
        static const char *const memories[] = {"rom ", "near rom ", "far rom "};
        Var g;
        g.name = "rg" + std::to_string(r);
        g.record = r;
        g.memory = memories[cChoose.below(3)];
        cRoms.push_back(g);
        if (cChoose.percent(40)) {
            Var a;
            a.name = "rga" + std::to_string(r);
            a.record = r;
            a.count = cChoose.range(2, 3);
            a.memory = memories[cChoose.below(3)];
            cRoms.push_back(a);
        }
    }
}

std::string Generator::index(unsigned count, bool variable)
{
    const unsigned value = cChoose.below(count);
    if (!variable || cChoose.percent(40))
        return std::to_string(value);
    if (value >= kIndexGlobals) {
        // The last member fills a structure with up to 120 bytes.
        const unsigned first = cChoose.below(kIndexGlobals);
        return "(ix" + std::to_string(first) + " + " + std::to_string(value - first) + ")";
    }
    if (value > 0 && cChoose.percent(25)) {
        const unsigned first = cChoose.below(value + 1);
        return "(ix" + std::to_string(first) + " + ix" + std::to_string(value - first) + ")";
    }
    return "ix" + std::to_string(value);
}

// Every place of a structure in scope: variables, elements of arrays,
// structures behind pointers, and the structures nested in each.
std::vector<Place> Generator::places(bool writable)
{
    std::vector<Place> out;
    bool isVolatile = false;
    // The structures nested in an element of an array are reached at a
    // constant index of the array: one returned from an element at a
    // computed index takes the whole element's size in .tmpdata.
    const auto add = [&](const std::string &base, const std::string &nestedBase, int r) {
        out.push_back({base, r, isVolatile});
        for (const SubRecord &s : cRecords.subRecords(r, indexes(true)))
            out.push_back({nestedBase + s.path, s.record, isVolatile});
    };
    const auto addVar = [&](const Var &v) {
        if (v.record < 0 || (writable && !v.writable) || v.chainOnly)
            return;
        isVolatile = v.isVolatile;
        if (v.pointer) {
            // Read through a pointer, a structure of the size that
            // --avoid large-values leaves out takes its size in .tmpdata.
            if (!writable && cAvoid.pointerReads && sizeOf(v.record) > kSmallValue)
                return;
            add("(*" + v.name + ")", "(*" + v.name + ")", v.record);
        }
        else if (v.count > 0)
            add(v.name + "[" + index(v.count, true) + "]", v.name + "[" + index(v.count, false) + "]", v.record);
        else
            add(v.name, v.name, v.record);
    };
    for (const Var &v : cScope)
        addVar(v);
    if (cInMain || !writable) {
        for (const Var &v : cGlobals)
            addVar(v);
    }
    return out;
}

std::vector<Place> Generator::placesOf(int r, bool writable)
{
    std::vector<Place> out;
    for (const Place &p : places(writable)) {
        if (p.record == r)
            out.push_back(p);
    }
    return out;
}

bool Generator::callExpr(const Func &f, int depth, unsigned budget, Expr &out, unsigned beside)
{
    const unsigned held = f.record >= 0 ? sizeOf(f.record) : 0;
    if (beside + held + f.frameCost > budget || (f.writesGlobals && cGlobalsWritten))
        return false;
    budget -= beside;
    if (f.writesGlobals) {
        cGlobalsWritten = true;
        cWritesGlobals = true;
    }
    const std::size_t callsBefore = cCalls.size();
    cCalls.push_back({cCaller, static_cast<int>(&f - cFuncs.data())});
    Code c{f.name + "(", f.name + "("};
    // The arguments are computed from the last to the first: the ones after
    // an argument are pushed while it is computed.
    std::vector<unsigned> pushedAfter(f.params.size() + 1, 0);
    for (std::size_t i = f.params.size(); i-- > 0;) {
        const Var &param = f.params[i];
        pushedAfter[i] = pushedAfter[i + 1] + (param.pointer        ? 2
                                               : param.record >= 0 ? sizeOf(param.record)
                                                                   : static_cast<unsigned>(param.scalar.width));
    }
    unsigned cost = f.frameCost;
    // With --avoid large-values, no argument holds a call returning a structure.
    const int argDepth = cAvoid.largeValues ? kDepth : depth + 1;
    for (std::size_t i = 0; i < f.params.size(); ++i) {
        const Var &param = f.params[i];
        const unsigned pushed = pushedAfter[i + 1];
        const unsigned argBudget = budget - held - pushed;
        Expr arg;
        if (param.pointer) {
            std::vector<Place> targets;
            for (const Place &t : placesOf(param.record, true)) {
                if (!t.isVolatile)
                    targets.push_back(t);
            }
            if (targets.empty()) {
                cCalls.resize(callsBefore);
                return false;
            }
            arg.c.t = arg.c.h = "&" + pick(targets).text;
        } else if (param.record >= 0) {
            arg = recordExpr(param.record, argDepth, argBudget);
        } else {
            arg = scalarExpr(param.scalar, depth + 1, argBudget);
        }
        cost = std::max(cost, pushed + arg.cost);
        c.t += (i == 0 ? "" : ", ") + arg.c.t;
        c.h += (i == 0 ? "" : ", ") + arg.c.h;
    }
    out.c.t = c.t + ")";
    out.c.h = c.h + ")";
    out.cost = held + cost;
    out.heldIfRead = held;
    if (out.cost > budget)
        cCalls.resize(callsBefore);
    return out.cost <= budget;
}

Expr Generator::recordExpr(int r, int depth, unsigned budget, bool partRead)
{
    if (depth < kDepth) {
        const unsigned kind = cChoose.below(100);
        if (kind < 35) {
            std::vector<const Func *> callees;
            for (const Func &f : cFuncs) {
                if (f.record == r && !f.procedure)
                    callees.push_back(&f);
            }
            Expr e;
            if (!callees.empty() && mayHold(r) && (!partRead || frameRoom(sizeOf(r))) &&
                callExpr(*pick(callees), depth, budget, e, partRead ? sizeOf(r) : 0))
                return e;
        } else if (kind < 50) {
            // A structure nested in the value a call returns.
            std::vector<std::pair<const Func *, std::string>> choices;
            for (const Func &f : cFuncs) {
                if (f.record < 0 || f.procedure)
                    continue;
                for (const SubRecord &s : cRecords.subRecords(f.record, indexes(!cAvoid.valueIndexes))) {
                    if (s.record == r && frameRoom(sizeOf(f.record)))
                        choices.push_back({&f, s.path});
                }
            }
            Expr e;
            if (!choices.empty()) {
                const auto &choice = pick(choices);
                if (mayHold(choice.first->record) &&
                    callExpr(*choice.first, depth, budget, e, sizeOf(choice.first->record))) {
                    e.c.t += choice.second;
                    e.c.h += choice.second;
                    // Held in the frame while the member is taken.
                    cFrameTemps += e.heldIfRead;
                    e.cost += e.heldIfRead;
                    e.heldIfRead = 0;
                    return e;
                }
            }
        } else if (kind < 60 && !cAvoid.conditionalValues && budget >= sizeOf(r) && conditionalRoom(r) && mayHold(r)) {
            return conditionalValue(r, depth, budget);
        } else if (kind < 66 && cInMain && budget >= sizeOf(r)) {
            Expr e = chainedValue(r, depth, budget);
            if (!e.c.t.empty())
                return e;
        } else if (kind < 72 && sizeOf(r) <= kMostAssigned && cAssignedBytes + sizeOf(r) <= kAssignedBytes &&
                   mayHold(r)) {
            // The value of an assignment, to a global nothing else reads
            // or writes (a0, ...): it is the only side effect on it.
            Var a;
            a.name = cPrefix + "a" + std::to_string(cAssigned.size());
            cWritesGlobals = true;
            a.record = r;
            cAssigned.push_back(a);
            cAssignedBytes += sizeOf(r);
            Expr e = recordExpr(r, depth + 1, budget, partRead);
            e.c.t = "(" + a.name + " = " + e.c.t + ")";
            e.c.h = "(" + a.name + " = " + e.c.h + ")";
            e.place = false;
            return e;
        } else if (kind < 78) {
            // A comma whose left operand sets a byte of its own (m0, ...):
            // the same after every run of the routine.
            Var mark;
            mark.name = cPrefix + "m" + std::to_string(cMarks.size());
            mark.scalar.width = 1;
            cMarks.push_back(mark);
            const std::string set = "(" + mark.name + " = " + std::to_string(cChoose.range(1, 255)) + "U, ";
            Expr e = operand(r, depth + 1, budget, partRead);
            e.c.t = set + e.c.t + ")";
            e.c.h = set + e.c.h + ")";
            e.place = false;
            return e;
        }
    }
    // A place; every type has a global of its own.
    Expr e;
    e.c.t = e.c.h = pick(placesOf(r, false)).text;
    e.place = true;
    return e;
}

Expr Generator::operand(int r, int depth, unsigned budget, bool partRead)
{
    std::vector<const Var *> roms;
    for (const Var &g : cRoms) {
        if (g.record == r)
            roms.push_back(&g);
    }
    if (cAvoid.romOperands || roms.empty() || !cChoose.percent(30))
        return recordExpr(r, depth, budget, partRead);
    const Var &g = *pick(roms);
    Expr e;
    e.c.t = e.c.h = g.count > 0 ? g.name + "[" + index(g.count, true) + "]" : g.name;
    return e;
}

// c ? a : b of the type (held in the frame, as far as the estimate goes).
Expr Generator::conditionalValue(int r, int depth, unsigned budget)
{
    if (sizeOf(r) <= kMostParamBytes)
        cFrameTemps += sizeOf(r);
    const Expr c = condition(depth + 1, budget);
    const Expr a = operand(r, depth + 1, budget - sizeOf(r));
    const Expr b = operand(r, depth + 1, budget - sizeOf(r));
    Expr e;
    e.c.t = "(" + c.c.t + " ? " + a.c.t + " : " + b.c.t + ")";
    e.c.h = "(" + c.c.h + " ? " + a.c.h + " : " + b.c.h + ")";
    e.cost = std::max(c.cost, sizeOf(r) + std::max(a.cost, b.cost));
    return e;
}

// (t = v): t a chain target of the type that the statement writes no other
// time; none (empty text) when every one is written already.
Expr Generator::chainedValue(int r, int depth, unsigned budget)
{
    std::vector<std::pair<std::string, bool>> targets;
    for (const Var &v : cGlobals) {
        if (!v.chainOnly || v.record != r)
            continue;
        const std::string name = v.count > 0 ? v.name + "[" + cPrefix + "ci]" : v.name;
        if (std::find(cChainUsed.begin(), cChainUsed.end(), v.name) == cChainUsed.end() &&
            (!v.isVolatile || frameRoom(sizeOf(r))))
            targets.push_back({name, v.isVolatile});
    }
    Expr e;
    if (targets.empty())
        return e;
    const auto &target = pick(targets);
    cChainUsed.push_back(target.first.substr(0, target.first.find('[')));
    // The value: a structure in program memory now and then, as '?:' and
    // commas take them.
    const Expr value = operand(r, depth + 1, budget - sizeOf(r));
    // The value waits in the frame for a volatile target, and the copy
    // through a computed address goes through the stack.
    if (target.second)
        cFrameTemps += sizeOf(r);
    e.c.t = "(" + target.first + " = " + value.c.t + ")";
    e.c.h = "(" + target.first + " = " + value.c.h + ")";
    e.cost = sizeOf(r) + value.cost;
    return e;
}

Expr Generator::scalarExpr(Scalar t, int depth, unsigned budget)
{
    const std::string cast = "(" + targetType(t) + ")";
    const std::string wide = "(uint32_t)";
    Expr e;
    const unsigned kind = cChoose.below(100);
    if (depth < kDepth && kind < 25) {
        static const char *const ops[] = {" + ", " - ", " * ", " & ", " | ", " ^ "};
        const char *op = ops[cChoose.below(6)];
        const Expr a = scalarExpr(t, depth + 1, budget);
        const Expr b = scalarExpr(t, depth + 1, budget);
        e.c.t = "(" + a.c.t + op + b.c.t + ")";
        e.c.h = "(" + a.c.h + op + b.c.h + ")";
        e.cost = std::max(a.cost, b.cost);
        return e;
    }
    if (depth < kDepth && kind < 30) {
        const char *op = cChoose.percent(50) ? "~" : "-";
        const Expr a = scalarExpr(t, depth + 1, budget);
        // Parenthesised: "-" before "-x" must not read as "--".
        e.c.t = op + ("(" + a.c.t + ")");
        e.c.h = op + ("(" + a.c.h + ")");
        e.cost = a.cost;
        return e;
    }
    if (kind < 45) {
        std::vector<const Var *> scalars;
        for (const Var &v : cScope) {
            if (v.record < 0 && !v.pointer)
                scalars.push_back(&v);
        }
        if (!scalars.empty()) {
            const std::string name = pick(scalars)->name;
            e.c.t = cast + name;
            e.c.h = wide + name;
            return e;
        }
    }
    if (kind < 52 && depth < kDepth) {
        std::vector<const Func *> callees;
        for (const Func &f : cFuncs) {
            if (f.record < 0 && !f.procedure)
                callees.push_back(&f);
        }
        if (!callees.empty() && callExpr(*pick(callees), depth, budget, e)) {
            e.c.t = cast + e.c.t;
            e.c.h = wide + e.c.h;
            return e;
        }
    }
    if (kind < 88)
        return member(t, depth, budget);
    std::uint32_t bits = static_cast<std::uint32_t>(cChoose.next());
    if (t.width < 4)
        bits &= (1u << (8 * t.width)) - 1;
    const char *suffix = t.width == 4 ? "UL" : "U";
    e.c.t = cast + hex(bits, suffix);
    e.c.h = wide + hex(bits, "U");
    return e;
}

Expr Generator::member(Scalar t, int depth, unsigned budget)
{
    // A scalar inside a structure value: a place, or what a call returns.
    const int r = static_cast<int>(cChoose.below(static_cast<unsigned>(cRecords.count())));
    Expr value = recordExpr(r, depth, budget, true);
    Leaf leaf = cRecords.leaf(cChoose, r, indexes(value.place || !cAvoid.valueIndexes));
    if (cAvoid.valueArrays && !value.place && leaf.path.find('[') != std::string::npos) {
        const std::vector<Leaf> plain = cRecords.plainLeaves(r);
        if (plain.empty())
            value = recordExpr(r, kDepth, budget);
        else
            leaf = pick(plain);
    }
    Expr e;
    e.c.t = "(" + targetType(t) + ")(" + value.c.t + leaf.path + ")";
    e.c.h = "(uint32_t)(" + value.c.h + leaf.path + ")";
    // A call's structure is held in the frame while its member is read.
    cFrameTemps += value.heldIfRead;
    e.cost = value.cost + value.heldIfRead;
    return e;
}

Expr Generator::condition(int depth, unsigned budget)
{
    Scalar t = anyScalar(false);
    static const char *const ops[] = {" == ", " != ", " < ", " <= ", " > ", " >= "};
    const char *op = ops[cChoose.below(6)];
    // One side reads a structure, so that no condition folds to a constant.
    const Expr a = member(t, depth, budget);
    const Expr b = scalarExpr(t, depth, budget);
    const std::string cast = "(" + targetType(t) + ")";
    const std::string exact = "(" + hostType(t) + ")";
    Expr e;
    e.c.t = cast + "(" + a.c.t + ")" + op + cast + "(" + b.c.t + ")";
    e.c.h = exact + "(" + a.c.h + ")" + op + exact + "(" + b.c.h + ")";
    e.cost = std::max(a.cost, b.cost);
    return e;
}

Code Generator::statement(int depth, unsigned budget, unsigned &cost, const std::string &indent)
{
    const unsigned kind = cChoose.below(100);
    Code s;
    cHeld = 0;
    cGlobalsWritten = false;
    cChainUsed.clear();
    cCostBefore = std::max(cCostBefore, cost);
    // The frame temporaries of the statements before stay in the frame.
    budget = budget > cFrameTemps ? budget - cFrameTemps : 0;
    if (depth < 1 && kind < 10) {
        const Expr c = condition(1, budget);
        unsigned inner = 0;
        const Code yes = block(cChoose.range(1, 2), depth + 1, budget, inner, indent + "    ");
        const Code no = block(cChoose.range(0, 2), depth + 1, budget, inner, indent + "    ");
        cost = std::max(cost, std::max(c.cost, inner));
        s.t = indent + "if (" + c.c.t + ") {\n" + yes.t + indent + "} else {\n" + no.t + indent + "}\n";
        s.h = indent + "if (" + c.c.h + ") {\n" + yes.h + indent + "} else {\n" + no.h + indent + "}\n";
        return s;
    }
    if (cInMain && kind < 22) {
        std::vector<const Func *> procedures;
        for (const Func &f : cFuncs) {
            if (f.procedure)
                procedures.push_back(&f);
        }
        Expr call;
        if (!procedures.empty() && callExpr(*pick(procedures), 0, budget, call)) {
            cost = std::max(cost, call.cost);
            return Code{indent + call.c.t + ";\n", indent + call.c.h + ";\n"};
        }
    }
    if (cInMain && kind < 34) {
        Var result;
        result.name = cPrefix + "r" + std::to_string(cResults.size());
        result.scalar = anyScalar(false);
        cResults.push_back(result);
        const Expr value = scalarExpr(result.scalar, 0, budget);
        cost = std::max(cost, value.cost);
        return Code{indent + result.name + " = " + value.c.t + ";\n", indent + result.name + " = " + value.c.h + ";\n"};
    }
    const std::vector<Place> targets = places(true);
    if (targets.empty())
        return Code{};
    std::vector<Place> volatileTargets;
    for (const Place &t : targets) {
        if (t.isVolatile)
            volatileTargets.push_back(t);
    }
    // Volatile objects take whole values often, '?:' among them.
    const bool toVolatile = !volatileTargets.empty() && kind >= 60 && cChoose.percent(30);
    const Place &target = toVolatile ? pick(volatileTargets) : pick(targets);
    if (toVolatile && !cAvoid.conditionalValues && budget >= sizeOf(target.record) && conditionalRoom(target.record) &&
        cChoose.percent(40)) {
        const Expr value = conditionalValue(target.record, 0, budget);
        cost = std::max(cost, value.cost + sizeOf(target.record));
        const std::string to = indent + target.text + " = ";
        return Code{to + value.c.t + ";\n", to + value.c.h + ";\n"};
    }
    if (kind < 60) {
        const Leaf leaf = cRecords.leaf(cChoose, target.record, indexes(true));
        const Expr value = scalarExpr(leaf.scalar, 0, budget);
        cost = std::max(cost, value.cost);
        const std::string to = indent + target.text + leaf.path + " = ";
        return Code{to + value.c.t + ";\n", to + value.c.h + ";\n"};
    }
    const Expr value = recordExpr(target.record, 0, budget);
    // A copy through an address takes its size on top of the stack.
    cost = std::max(cost, copyCost(value, target.record));
    const std::string to = indent + target.text + " = ";
    return Code{to + value.c.t + ";\n", to + value.c.h + ";\n"};
}

Code Generator::block(unsigned count, int depth, unsigned budget, unsigned &cost, const std::string &indent)
{
    Code c;
    for (unsigned i = 0; i < count; ++i) {
        const Code s = statement(depth, budget, cost, indent);
        c.t += s.t;
        c.h += s.h;
    }
    return c;
}

Code Generator::declaration(const Var &v) const
{
    const std::string type = v.record >= 0 ? cRecords.typeName(v.record) : "";
    const std::string array = v.count > 0 ? "[" + std::to_string(v.count) + "]" : "";
    if (v.record < 0)
        return Code{targetType(v.scalar) + " " + v.name, hostType(v.scalar) + " " + v.name};
    const std::string text = (v.isVolatile ? "volatile " : "") + type + (v.pointer ? " *" : " ") + v.name + array;
    return Code{text, text};
}

void Generator::makeFunction()
{
    Func f;
    f.name = cPrefix + "f" + std::to_string(cFuncs.size());
    cCaller = static_cast<int>(cFuncs.size());
    cFrameTemps = 0;
    cWritesGlobals = false;
    const unsigned kind = cChoose.below(100);
    std::vector<int> values;
    std::vector<int> small;
    for (int r = 0; r < cRecords.count(); ++r) {
        if (sizeOf(r) <= valueLimit())
            values.push_back(r);
        if (sizeOf(r) <= kSmallValue)
            small.push_back(r);
    }
    f.procedure = kind < 20;
    if (kind >= 20 && kind < 38)
        f.scalar = anyScalar(false);
    else if (!f.procedure)
        f.record = pick(values);
    unsigned bytes = 0;
    if (f.procedure) {
        Var p;
        p.name = "p0";
        p.record = static_cast<int>(cChoose.below(static_cast<unsigned>(cRecords.count())));
        // The large type is copied in main alone, on a shallow stack.
        if (p.record == cLarge)
            p.record = 0;
        p.pointer = true;
        p.writable = true;
        f.params.push_back(p);
        bytes += 2;
    }
    const unsigned count = cChoose.range(f.procedure ? 0 : 1, 3);
    for (unsigned i = 0; i < count; ++i) {
        Var p;
        p.name = "p" + std::to_string(f.params.size());
        p.writable = true;
        if (cChoose.percent(70)) {
            p.record = pick(values);
            if (bytes + sizeOf(p.record) > paramLimit() ||
                cFunctionBytesUsed + bytes + sizeOf(p.record) > cFunctionBytes)
                continue;
            bytes += sizeOf(p.record);
        } else {
            p.scalar = anyScalar(false);
            if (bytes + static_cast<unsigned>(p.scalar.width) > paramLimit())
                continue;
            bytes += static_cast<unsigned>(p.scalar.width);
        }
        f.params.push_back(p);
    }
    f.paramBytes = bytes;
    // Locals: structures, at times an array of them.
    std::vector<Var> locals;
    unsigned localBytes = 0;
    const unsigned localCount = cChoose.range(0, 2);
    for (unsigned i = 0; i < localCount; ++i) {
        Var l;
        l.name = "l" + std::to_string(i);
        // A copy from one frame object to another takes the structure's
        // size in .tmpdata: --avoid large-values keeps locals small.
        l.record = cAvoid.frameCopies ? pick(small)
                                      : static_cast<int>(cChoose.below(static_cast<unsigned>(cRecords.count())));
        l.writable = true;
        if (sizeOf(l.record) <= 24 && cChoose.percent(30))
            l.count = cChoose.range(2, 3);
        const unsigned size = sizeOf(l.record) * (l.count > 0 ? l.count : 1);
        if (localBytes + size > kMostLocalBytes || cFunctionBytesUsed + bytes + localBytes + size > cFunctionBytes ||
            bytes + localBytes + size + kFrameOverhead + 8 > cFunctionCap)
            continue;
        localBytes += size;
        locals.push_back(l);
    }
    cFunctionBytesUsed += bytes + localBytes;
    const unsigned budget = cFunctionCap - std::min(cFunctionCap, bytes + localBytes + kFrameOverhead);
    cFunctionBudget = budget;
    cCostBefore = 0;

    cScope = f.params;
    Code head;
    const std::string returns = f.procedure ? "void" : f.record >= 0 ? cRecords.typeName(f.record) : "";
    head.t = (f.record < 0 && !f.procedure ? targetType(f.scalar) : returns) + " " + f.name + "(";
    head.h = (f.record < 0 && !f.procedure ? hostType(f.scalar) : returns) + " " + f.name + "(";
    for (std::size_t i = 0; i < f.params.size(); ++i) {
        const Code d = declaration(f.params[i]);
        head.t += (i == 0 ? "" : ", ") + d.t;
        head.h += (i == 0 ? "" : ", ") + d.h;
    }
    if (f.params.empty()) {
        head.t += "void";
        head.h += "void";
    }
    Code body{") {\n", ") {\n"};
    for (const Var &l : locals) {
        const Code d = declaration(l);
        body.t += "    " + d.t + ";\n";
        body.h += "    " + d.h + ";\n";
    }
    unsigned cost = 0;
    // Each local is set whole before anything reads it.
    for (const Var &l : locals) {
        for (unsigned e = 0; e < (l.count > 0 ? l.count : 1); ++e) {
            const std::string to = "    " + l.name + (l.count > 0 ? "[" + std::to_string(e) + "]" : "") + " = ";
            cHeld = 0;
            cGlobalsWritten = false;
            cCostBefore = std::max(cCostBefore, cost);
            const Expr value = recordExpr(l.record, 0, budget);
            cost = std::max(cost, copyCost(value, l.record));
            body.t += to + value.c.t + ";\n";
            body.h += to + value.c.h + ";\n";
        }
        cScope.push_back(l);
    }
    const Code statements = block(cChoose.range(1, 4), 0, budget, cost, "    ");
    body.t += statements.t;
    body.h += statements.h;
    if (!f.procedure) {
        cHeld = 0;
        cGlobalsWritten = false;
        cCostBefore = std::max(cCostBefore, cost);
        const Expr value = f.record >= 0 ? recordExpr(f.record, 0, budget) : scalarExpr(f.scalar, 0, budget);
        // A structure returned from an address passes through the stack.
        cost = std::max(cost, f.record >= 0 ? copyCost(value, f.record) : value.cost);
        body.t += "    return " + value.c.t + ";\n";
        body.h += "    return " + value.c.h + ";\n";
    }
    body.t += "}\n\n";
    body.h += "}\n\n";
    f.frameCost = bytes + localBytes + kFrameOverhead + cost + cFrameTemps;
    f.writesGlobals = cWritesGlobals;
    f.text = Code{head.t + body.t, head.h + body.h};
    cFunctionsText.t += f.text.t;
    cFunctionsText.h += f.text.h;
    cScope.clear();
    cFuncs.push_back(f);
    cCaller = -1;
}

template <typename Write> Code Generator::fitting(unsigned budget, unsigned &cost, Write write)
{
    constexpr int kAttempts = 4;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const Generator before = *this;
        unsigned own = cost;
        const Code code = write(own);
        if (own + cFrameTemps <= budget) {
            cost = own;
            return code;
        }
        *this = before;
        cChoose.next();
    }
    return Code{};
}

void Generator::makeMain()
{
    cInMain = true;
    cFrameTemps = 0;
    Code body;
    std::vector<Var> locals;
    unsigned localBytes = 0;
    for (unsigned i = cChoose.range(0, 2); i > 0; --i) {
        Var l;
        l.name = cPrefix + "v" + std::to_string(locals.size());
        l.record = static_cast<int>(cChoose.below(static_cast<unsigned>(cRecords.count())));
        l.writable = true;
        if (sizeOf(l.record) > (cAvoid.frameCopies ? kSmallValue : 24) ||
            cFunctionBytesUsed + localBytes + sizeOf(l.record) > cFunctionBytes ||
            localBytes + sizeOf(l.record) + kFrameOverhead + 8 > cStackBudget)
            continue;
        localBytes += sizeOf(l.record);
        locals.push_back(l);
    }
    body.t = body.h = "    unsigned char i;\n";
    for (const Var &l : locals) {
        const Code d = declaration(l);
        body.t += "    " + d.t + ";\n";
        body.h += "    " + d.h + ";\n";
    }
    const unsigned budget = cStackBudget - localBytes - kFrameOverhead;
    cFunctionBudget = budget;
    cCostBefore = 0;
    unsigned cost = 0;
    body.t += cPrologue.t;
    body.h += cPrologue.h;
    for (const Var &l : locals) {
        // Every local is set: the place itself when no value fits.
        Code set = fitting(budget, cost, [&](unsigned &own) {
            cHeld = 0;
            cGlobalsWritten = false;
            cChainUsed.clear();
            cCostBefore = std::max(cCostBefore, own);
            const Expr value = recordExpr(l.record, 0, budget);
            own = std::max(own, copyCost(value, l.record));
            return Code{"    " + l.name + " = " + value.c.t + ";\n", "    " + l.name + " = " + value.c.h + ";\n"};
        });
        if (set.t.empty()) {
            const std::string place = pick(placesOf(l.record, false)).text;
            cost = std::max(cost, sizeOf(l.record));
            set = Code{"    " + l.name + " = " + place + ";\n", "    " + l.name + " = " + place + ";\n"};
        }
        body.t += set.t;
        body.h += set.h;
        cScope.push_back(l);
    }
    const unsigned statements = cChoose.range(8, 16);
    for (unsigned s = 0; s < statements; ++s) {
        std::vector<const Var *> arrays;
        for (const Var &g : cGlobals) {
            // A copy to or from an element at a computed index takes the
            // structure's size in .tmpdata.
            if (g.count > 0 && !g.chainOnly && (!cAvoid.indexedCopies || sizeOf(g.record) <= kSmallValue))
                arrays.push_back(&g);
        }
        if (!arrays.empty() && cChoose.percent(15)) {
            // A loop over an array of structures: its element at i is a place.
            const Var &array = *pick(arrays);
            const Code loop = fitting(budget, cost, [&](unsigned &own) {
                Var element;
                element.name = array.name + "[i]";
                element.record = array.record;
                element.writable = true;
                cScope.push_back(element);
                cHeld = 0;
                cGlobalsWritten = false;
                cChainUsed.clear();
                cCostBefore = std::max(cCostBefore, own);
                const Expr value = recordExpr(array.record, 0, budget > cFrameTemps ? budget - cFrameTemps : 0);
                own = std::max(own, copyCost(value, array.record));
                const Code more = block(cChoose.range(0, 1), 1, budget, own, "        ");
                cScope.pop_back();
                const std::string head = "    for (i = 0; i < " + std::to_string(array.count) + "; i++) {\n        " +
                                         element.name + " = ";
                return Code{head + value.c.t + ";\n" + more.t + "    }\n", head + value.c.h + ";\n" + more.h + "    }\n"};
            });
            body.t += loop.t;
            body.h += loop.h;
            continue;
        }
        const Code one = fitting(budget, cost, [&](unsigned &own) { return statement(0, budget, own, "    "); });
        body.t += one.t;
        body.h += one.h;
    }
    for (const Var &l : locals) {
        Var keep;
        keep.name = cPrefix + "keep" + std::to_string(cKeeps.size());
        keep.record = l.record;
        cKeeps.push_back({keep, l.name});
        body.t += "    " + keep.name + " = " + l.name + ";\n";
        body.h += "    " + keep.name + " = " + l.name + ";\n";
    }
    cScope.clear();
    cInMain = false;
    cMainText = body;
}

// The interrupt routine: main's statements over globals, functions and
// results of its own (named isr_...), of the same types. Each run first
// copies the inputs (isr_g0_in, ...), which nothing writes, into the
// globals it works on, so that its values are the same after every run,
// however often it interrupted main.
void Generator::makeRoutine()
{
    const std::vector<Var> mainGlobals = cGlobals;
    cGlobals.clear();
    cFuncs.clear();
    cCalls.clear();
    const Code mainFunctions = cFunctionsText;
    cPrefix = "isr_";
    cStackBudget = kRoutineStack;
    cFunctionCap = kRoutineFunctionCap;
    cGlobalBytes = kRoutineGlobals;
    cFunctionBytes = kRoutineFunctionBytes;
    cFunctionBytesUsed = 0;
    makeGlobals();
    for (unsigned f = cChoose.range(1, 3); f > 0; --f)
        makeFunction();
    std::vector<Var> inputs;
    cPrologue = Code{"    isr_runs++;\n", ""};
    for (const Var &g : cGlobals) {
        Var in = g;
        in.name = g.name + "_in";
        in.writable = false;
        inputs.push_back(in);
        for (unsigned e = 0; e < (g.count > 0 ? g.count : 1); ++e) {
            const std::string index = g.count > 0 ? "[" + std::to_string(e) + "]" : "";
            const std::string copy = "    " + g.name + index + " = " + in.name + index + ";\n";
            cPrologue.t += copy;
            cPrologue.h += copy;
        }
    }
    const Code mainText = cMainText;
    makeMain();
    cRoutineText = cMainText;
    cMainText = mainText;
    // Only the functions the routine reaches: with static parameters,
    // tqcc refuses a call from the routine of a function that one it
    // does not reach (and so may run in main) calls too.
    std::vector<bool> reached(cFuncs.size(), false);
    for (bool more = true; more;) {
        more = false;
        for (const std::pair<int, int> &call : cCalls) {
            if ((call.first < 0 || reached[call.first]) && !reached[call.second])
                more = reached[call.second] = true;
        }
    }
    cFunctionsText = mainFunctions;
    for (std::size_t f = 0; f < cFuncs.size(); ++f) {
        if (reached[f]) {
            cFunctionsText.t += cFuncs[f].text.t;
            cFunctionsText.h += cFuncs[f].text.h;
        }
    }
    cProgram.highPriority = cChoose.percent(50);
    cGlobals.insert(cGlobals.begin(), mainGlobals.begin(), mainGlobals.end());
    cGlobals.insert(cGlobals.end(), inputs.begin(), inputs.end());
}

StructProgram Generator::run()
{
    makeRecords();
    makeRomGlobals();
    makeGlobals();
    const unsigned functions = cChoose.range(3, 7);
    for (unsigned f = 0; f < functions; ++f)
        makeFunction();
    makeMain();
    if (cInterrupts)
        makeRoutine();

    // The globals, in sections of at most a bank, every byte initialised.
    std::vector<std::pair<Var, std::string>> all;
    for (const Var &g : cGlobals) {
        if (g.pointer)
            continue;   // the pointers to the large type (cExtraDecls)
        const unsigned size = sizeOf(g.record) * (g.count > 0 ? g.count : 1);
        std::string init;
        if (g.count == 0) {
            std::vector<std::uint8_t> bytes(size);
            for (std::uint8_t &b : bytes)
                b = static_cast<std::uint8_t>(cChoose.next());
            init = cRecords.initializer(g.record, bytes, 0);
        } else {
            init = "{";
            for (unsigned e = 0; e < g.count; ++e) {
                std::vector<std::uint8_t> bytes(sizeOf(g.record));
                for (std::uint8_t &b : bytes)
                    b = static_cast<std::uint8_t>(cChoose.next());
                init += (e == 0 ? "" : ", ") + cRecords.initializer(g.record, bytes, 0);
            }
            init += "}";
        }
        all.push_back({g, init});
    }
    for (const auto &keep : cKeeps) {
        const std::vector<std::uint8_t> zeros(sizeOf(keep.first.record));
        all.push_back({keep.first, cRecords.initializer(keep.first.record, zeros, 0)});
    }
    for (const Var &r : cResults)
        all.push_back({r, "0"});
    for (const Var &a : cAssigned) {
        const std::vector<std::uint8_t> zeros(sizeOf(a.record));
        all.push_back({a, cRecords.initializer(a.record, zeros, 0)});
    }
    for (const Var &m : cMarks)
        all.push_back({m, "0"});

    StructProgram &p = cProgram;
    p.target = "/* structcheck: seed " + std::to_string(p.seed) + (cAvoid.text().empty() ? "" : ", --avoid " + cAvoid.text()) +
               (cInterrupts ? ", --interrupts" : "") +
               " */\n" + cRecords.targetDefinitions() + "\n";
    p.host = "#include <stdint.h>\n#include <stdio.h>\n" + cRecords.hostDefinitions() + "\n";
    // What the indexes read, and the structures in program memory; neither
    // changes, so neither is compared.
    p.target += "#pragma idata sdix\n";
    for (unsigned i = 0; i < kIndexGlobals; ++i) {
        p.target += "far unsigned char ix" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
        p.host += "uint8_t ix" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
    }
    for (const Var &g : cRoms) {
        std::string init = "{";
        for (unsigned e = 0; e < (g.count > 0 ? g.count : 1); ++e) {
            std::vector<std::uint8_t> bytes(sizeOf(g.record));
            for (std::uint8_t &b : bytes)
                b = static_cast<std::uint8_t>(cChoose.next());
            init += (e == 0 ? "" : ", ") + cRecords.initializer(g.record, bytes, 0);
        }
        init = g.count > 0 ? init + "}" : init.substr(1);
        const Code d = declaration(g);
        p.target += g.memory + d.t + " = " + init + ";\n";
        p.host += "const " + d.h + " = " + init + ";\n";
    }
    unsigned sectionUsed = kSectionBytes;
    int sections = 0;
    for (const auto &entry : all) {
        const Var &g = entry.first;
        const unsigned size =
            g.record >= 0 ? sizeOf(g.record) * (g.count > 0 ? g.count : 1) : static_cast<unsigned>(g.scalar.width);
        if (sectionUsed + size > kSectionBytes) {
            p.target += "#pragma idata sd" + std::to_string(sections++) + "\n";
            sectionUsed = 0;
        }
        sectionUsed += size;
        const Code d = declaration(g);
        p.target += "far " + d.t + " = " + entry.second + ";\n";
        p.host += d.h + " = " + entry.second + ";\n";
        p.globals.push_back({g.name, size});
    }
    if (!cExtraDecls.t.empty()) {
        p.target += "#pragma idata sd" + std::to_string(sections++) + "\n" + cExtraDecls.t;
        p.host += cExtraDecls.h;
    }
    // Without a routine (whose calls would come on top of their frames),
    // functions whose frame has no room for a call's structure, called last.
    FullFrame full;
    if (!cInterrupts && !cAvoid.valueIndexes && !cAvoid.valueArrays) {
        full = makeFullFrame(p.seed, cAvoid.volatileTargets);
        p.target += full.target;
        p.host += full.host;
        for (const auto &g : full.globals)
            p.globals.push_back({g.first, g.second});
        for (const auto &b : full.tmpdataBounds)
            p.tmpdataBounds[b.first] = b.second;
    }
    // Functions returning a '?:' of structures, each within its budget of
    // the stack.
    CondReturns returns;
    if (!cAvoid.conditionalReturns) {
        returns = makeCondReturns(p.seed, cInterrupts);
        p.target += returns.target;
        p.host += returns.host;
        for (const auto &g : returns.globals)
            p.globals.push_back({g.first, g.second});
        for (const auto &b : returns.budgets)
            p.stackBudgets.push_back({b.first, b.second});
    }
    // Copies onto the same bytes, and between parts that overlap.
    Overlaps overlaps;
    if (!cAvoid.overlappingCopies) {
        overlaps = makeOverlaps(p.seed);
        p.target += overlaps.target;
        p.host += overlaps.host;
        for (const auto &g : overlaps.globals)
            p.globals.push_back({g.first, g.second});
    }
    std::string routine;
    if (cInterrupts) {
        // No save= list: the routine calls only functions of its own, and
        // saves by itself what a call may change.
        const std::string vector = p.highPriority ? "isr_vector=0x08" : "isr_vector=0x18";
        // The count in a section of its own stays in the banks with -Oa+.
        routine = std::string("#pragma udata isr_count\nfar unsigned int isr_runs;\n#pragma udata\n\n#pragma ") +
                  (p.highPriority ? "interrupt" : "interruptlow") + " isr\nvoid isr(void)\n{\n" + cRoutineText.t +
                  "}\n\n#pragma code " + vector +
                  "\nvoid isr_vector(void)\n{\n    _asm goto isr _endasm\n}\n#pragma code\n\n";
    }
    p.target += "#pragma idata\n\n" + cFunctionsText.t + routine + "int main(void)\n{\n" + cMainText.t + full.call + returns.call + overlaps.call +
                "    return 0;\n}\n";
    p.host += "\n" + cFunctionsText.h +
              (cInterrupts ? "static void isr(void)\n{\n" + cRoutineText.h + "}\n\n" : "") +
              "static void dump(const char *name, const void *at, unsigned size)\n{\n"
              "    const unsigned char *b = (const unsigned char *)at;\n    unsigned n;\n"
              "    printf(\"%s =\", name);\n    for (n = 0; n < size; n++)\n        printf(\" %02X\", b[n]);\n"
              "    printf(\"\\n\");\n}\n\nint main(void)\n{\n" +
              cMainText.h + full.call + returns.call + overlaps.call + (cInterrupts ? "    isr();\n" : "");
    for (const Global &g : p.globals)
        p.host += "    dump(\"" + g.name + "\", (const void *)&" + g.name + ", sizeof " + g.name + ");\n";
    p.host += "    return 0;\n}\n";
    return p;
}

} // namespace

const char *const Avoid::names[] = {"large-values",     "frame-copies",   "indexed-copies", "pointer-reads",
                                    "conditional-values", "value-arrays", "value-indexes",  "rom-operands",
                                    "volatile-targets",   "chained-values", "large-copies",
                                    "conditional-returns", "overlapping-copies", nullptr};

namespace {

bool *family(Avoid &avoid, int index)
{
    bool *const flags[] = {&avoid.largeValues,     &avoid.frameCopies,       &avoid.indexedCopies,
                           &avoid.pointerReads,    &avoid.conditionalValues, &avoid.valueArrays,
                           &avoid.valueIndexes,    &avoid.romOperands,       &avoid.volatileTargets,
                           &avoid.chainedValues,   &avoid.largeCopies,       &avoid.conditionalReturns,
                           &avoid.overlappingCopies};
    return flags[index];
}

} // namespace

bool Avoid::parse(const std::string &list, std::string &unknown)
{
    std::string word;
    for (char c : list + ",") {
        if (c != ',') {
            word += c;
            continue;
        }
        bool known = word.empty();
        for (int i = 0; names[i] != nullptr; ++i) {
            if (word == names[i]) {
                *family(*this, i) = true;
                known = true;
            }
        }
        if (!known) {
            unknown = word;
            return false;
        }
        word.clear();
    }
    return true;
}

std::string Avoid::text() const
{
    Avoid copy = *this;
    std::string text;
    for (int i = 0; names[i] != nullptr; ++i) {
        if (*family(copy, i))
            text += std::string(text.empty() ? "" : ",") + names[i];
    }
    return text;
}

StructProgram generateProgram(std::uint64_t seed, const Avoid &avoid, bool interrupts)
{
    return Generator(seed, avoid, interrupts).run();
}

} // namespace structcheck
