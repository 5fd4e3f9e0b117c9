// Functions that return a '?:' of structures: nested, with arms that are
// objects named, members, structures in program memory, reached through a
// pointer or at a computed index, parameters, locals, calls (of a function
// that builds a value and of the other such functions) and commas ending
// in any of these, and a comma around the whole '?:'. Each function has a
// budget of the software stack, from the value sizes it moves: its saved
// frame pointer, its locals, and for the return the copy of one arm's value
// (through the stack) or the call that gives it (the room for the call's
// result and arguments, and the callee's own budget). The run measures what
// each takes (stackpeaks.h), so that a return that holds the chosen value
// in the frame, or copies it twice, shows even where the stack does not
// overflow. Written once for both sides, from the seed's own sequence of
// choices, so that the rest of the seed's program stays as it was.
//
// The type struct crv has 1 to 12 bytes (8 with --interrupts); crf0 to crf4
// return a '?:' up to three deep whose arms are named objects (cra[1]), a
// member (crw0.v), program memory (crr), *crp, cra[crk], an auto parameter
// or local, a call of crmk or of an earlier crf, and commas ending in any of
// them. Main calls each with every pair of its conditions and sums the
// values into crsum. The budget: the saved frame pointer (2 bytes, the large
// stack's), the locals (and their copy), and for the return the largest of
// its arms': an object's copy through the stack, or a call's room for result
// and arguments beside the callee's budget. Over budget is "stack over
// budget" (crf2: 43 bytes of the stack, budget 28).
#ifndef STRUCTCHECK_CONDRETURNS_H
#define STRUCTCHECK_CONDRETURNS_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace structcheck {

struct CondReturns {
    std::string target;     // types, globals and functions for tqcc
    std::string host;       // the same for the host
    std::string call;       // main's statements that call them (both sides)
    // The globals both sides compare: names and sizes.
    std::vector<std::pair<std::string, unsigned>> globals;
    // Each function and the most of the software stack it may take.
    std::vector<std::pair<std::string, unsigned>> budgets;
};

// With interrupts, the values stay small: the routine's calls and its
// context come on top of main's.
CondReturns makeCondReturns(std::uint64_t seed, bool interrupts);

} // namespace structcheck

#endif
