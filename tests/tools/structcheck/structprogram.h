// The programs of structcheck: structures and unions of 1 to 120 bytes by
// value in every place (parameters, returned values, nested calls,
// assignments, members of returned values, `?:` of two values, arrays of
// structures, values behind pointers, volatile objects, assignments whose
// value is used), and of 129 to 160 bytes copied through pointers, written
// twice from one generator:
// the C for tqcc and the C for the host (the same statements over the
// host's fixed-width types, packed as the target lays structures out, each
// operation computed in 32 unsigned bits and cut where it is stored).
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
