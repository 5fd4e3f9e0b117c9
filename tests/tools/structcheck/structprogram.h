// The programs of structcheck: structures and unions of 1 to 120 bytes by
// value in every place (parameters, returned values, nested calls,
// assignments, members of returned values, `?:` of two values, arrays of
// structures, values behind pointers, volatile objects, assignments whose
// value is used), and of 129 to 160 bytes copied through pointers, written
// twice from one generator:
// the C for tqcc and the C for the host (the same statements over the
// host's fixed-width types, packed as the target lays structures out, each
// operation computed in 32 unsigned bits and cut where it is stored).
//
// Globals: every type has one, most an array of two to four, with initial
// bytes in '#pragma idata' sections of at most 240 bytes, declared far (so
// -Oa+ keeps them in the banks); every type a structure in program memory
// (rg0: plain, near or far rom), some an array of two or three (rga0).
//
// Functions: three to seven, each calling only earlier ones. Pure ones
// return a structure or a scalar and take structures and scalars by value
// (they change their parameters, which must not reach the caller);
// procedures take a pointer and write through it (*p = f(...),
// (*p).inner = g(...), a member). Statements: a structure assigned from a
// variable, an element, a nested member, a call, a structure in a call's
// value (f(x).inner, f(x).arr[ix1]), c ? a : b (an operand at times in
// program memory), an assignment's value ((a0 = v), a0 a global nothing
// else touches) or a comma's ((m0 = 7U, v)); a scalar member from members of
// such values, constants and + - * & | ^ ~; if/else on a comparison.
// Indexes are constants or globals holding them (ix2, (ix1 + ix1),
// (ix3 + 40)) at every depth. Main does the same on globals and its own
// locals, stores scalars into r0, ..., calls the procedures, and runs loops
// over arrays (ga[i] = f(ga[i], ...)); its locals go to keep0, ... at the end.
//
// Volatile globals (vg6) are assigned whole, often from a '?:', and read
// (never through a procedure's pointer). Main's used assignments (cg7 = v)
// go into globals kept for them (cg7, cg9[ci], some volatile), each written
// at most once a statement, so nothing is written and read unsequenced.
// Without --interrupts half the seeds add a type of 129 to 160 bytes, its
// global (two when the data has room) and pointers bp0, bp1: main copies it
// through them (from '?:' too), every function reads members through them;
// no call passes or returns it and no frame holds it.
//
// Scalars: each operand is cast to the type of the place the value goes, the
// host computes in 32 unsigned bits and the store cuts both to the place's
// width; comparisons cast both sides to one type of 1, 2 or 4 bytes. The
// host's structures are packed (pack(1), a short long a 24-bit bit-field),
// checked by _Static_assert against the generator's sizes.
//
// Frames stay within the test device: at most 120 bytes of parameters and
// 100 of locals a function, an estimate of a call chain's stack below 200 of
// its 256 bytes, at most 220 bytes of parameters and locals over all
// functions (static objects with -Ol+). The estimate counts the frames, the
// pushed arguments, a call's structure for its area and once more for a
// frame temporary while a member is read, each '?:' and volatile assignment
// value in the frame, and a copy through an address on top of the stack. It
// still falls short: about one seed in ten ends in "stack overflow" without
// --avoid (with a 512-byte stack and -ls they agree).
//
// With --interrupts: a routine isr (#pragma interrupt or interruptlow, half
// the seeds each, its vector a goto at 0x08 or 0x18) does what main does on
// globals, functions, locals and results of its own (isr_g0, isr_f0,
// isr_r0, ...), first copying its inputs (isr_g0_in, ...) so its values are
// the same after every run; the host runs main, then the routine once. The
// routine's functions are only those it reaches, so -Ol+ takes the program.
// Main's side gets 130 bytes of calls and the routine 60, since the routine
// runs on top of main's calls.
#ifndef STRUCTCHECK_STRUCTPROGRAM_H
#define STRUCTCHECK_STRUCTPROGRAM_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace structcheck {

// What a program keeps away from, to look past a known limit of the
// compiler (--avoid).
struct Avoid {
    // Values passed to calls and returned by them are at most 8 bytes, a
    // call's arguments hold no further call returning a structure, and
    // the values one statement holds at once (returned or chosen by ?:)
    // take at most 30 bytes, 2 more each.
    bool largeValues = false;
    // Locals of structures are at most 8 bytes: a copy between two frame
    // objects takes the structure's size in .tmpdata.
    bool frameCopies = false;
    // Loops run over arrays of structures of at most 8 bytes: a copy to or
    // from an element at a computed index takes its size in .tmpdata.
    bool indexedCopies = false;
    // Nothing larger than 8 bytes is read through a pointer: a member read
    // so takes the whole pointed-to structure's size in .tmpdata.
    bool pointerReads = false;
    // No `?:` of two structures.
    bool conditionalValues = false;
    // No element of an array member is read from a value that is no
    // variable (what a call or a `?:` gives): tqcc answers error 1190.
    bool valueArrays = false;
    // Every index into a value that is no variable (what a call, a `?:`,
    // an assignment or a comma gives) is a constant: an element at a
    // variable index behind a one-byte element read wrong.
    bool valueIndexes = false;
    // No structure in program memory is an operand of `?:` or of a comma:
    // tqcc answered error 1190 for a member of such a value.
    bool romOperands = false;
    // No volatile globals of structures (assigned whole, from `?:` too,
    // and read).
    bool volatileTargets = false;
    // No assignment whose value the expression uses (`a = (b = f(x))`,
    // `(b = c ? x : y).m`), into globals kept for them.
    bool chainedValues = false;
    // No type of 129 to 160 bytes, copied through pointers.
    bool largeCopies = false;
    // No functions returning a '?:' of structures within a budget of the
    // stack (condreturns.h).
    bool conditionalReturns = false;
    // No copies onto the same bytes or between parts that overlap
    // (overlaps.h).
    bool overlappingCopies = false;

    // Reads a comma list of family names; false with the unknown one.
    bool parse(const std::string &list, std::string &unknown);
    // The families as --avoid writes them ("" when none).
    std::string text() const;
    // Every family's name, as parse reads them.
    static const char *const names[];
};

// A global whose bytes both sides compare after the run.
struct Global {
    std::string name;
    unsigned size = 0;
};

// A function whose stack the run measures: from its entry on it may take
// at most `bytes` of the software stack (its frame, the values it moves
// through the stack and its calls).
struct StackBudget {
    std::string function;
    unsigned bytes = 0;
};

struct StructProgram {
    std::uint64_t seed = 0;
    std::vector<Global> globals;
    bool interrupts = false;    // an interrupt routine `isr` runs while main does
    bool highPriority = false;  // the routine's priority
    std::vector<unsigned> valueSizes;   // the sizes of the types that may be passed or returned by value
    std::vector<StackBudget> stackBudgets;
    // The most bytes of .tmpdata one function may take; 0 when not checked.
    // The functions named in tmpdataBounds have a bound of their own.
    unsigned tmpdataBound = 0;
    std::map<std::string, unsigned> tmpdataBounds;
    std::string target;     // the C for tqcc
    std::string host;       // the C for the host compiler, printing every global's bytes
};

// The program of the seed: the same on every host for a seed, Avoid and
// interrupts. With interrupts, an interrupt routine does what main does on
// data of its own; it counts its runs in `isr_runs` (the target's only).
StructProgram generateProgram(std::uint64_t seed, const Avoid &avoid, bool interrupts = false);

} // namespace structcheck

#endif
