// Interrupt routines for the generated programs (randcheck --interrupts).
//
// addInterruptRoutines gives a program one or two interrupt routines (high
// priority, low priority, or both) of random code: multiplications of
// their own variables (through the hardware multiplier and the math
// library), reads of a table in program memory at a variable index, a
// division by a constant, calls of functions that main calls too (a shared
// function it adds: multiplications, a table read, temporaries; main calls
// it first; and the generated functions that read and write no global),
// and, in each routine at least once, calls of two functions of a second
// file that multiply and divide (irq_far) and work in floats (irq_float).
// The routines name no save= list. Each routine works on globals of its own, which main never
// touches, so what a routine leaves there depends only on how often it ran:
// runRoutinesModel gives that, for the counts of the run. The vectors and
// pragmas come after the program's own text (interruptText).
//
// The shared function irq_shared multiplies, reads a table and keeps
// temporaries. The generated functions a routine may call are pure, take
// scalars, keep a frame of at most 24 bytes and name no global. The second
// file, prog2.c (printOtherFile), holds irq_far (multiplies in 32 bits and
// divides by its parameters) and irq_float (a product, a compare, a quotient,
// a sum and the conversions both ways, on values a float holds exactly); the
// program declares them; the model runs irq_far's tree and computes irq_float
// on the host (Function::native: its C text and the host's computation). A
// routine's globals are named irqh_... and irql_.... With no save= list, a
// routine that calls a function saves by itself what the function may
// change, the math library's registers included (docs/interrupts.md).
#ifndef RANDCHECK_ISRGEN_H
#define RANDCHECK_ISRGEN_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dialect.h"
#include "model.h"
#include "program.h"

namespace randcheck {

struct InterruptRoutine {
    int func = -1;          // its function in the program
    bool high = false;      // the priority
};

struct InterruptPlan {
    std::size_t mainGlobals = 0;            // globals 0 .. mainGlobals - 1 are main's, the rest the routines'
    std::vector<InterruptRoutine> routines; // one or two
    std::uint64_t timing = 0;               // the seed of the points where they fire
};

InterruptPlan addInterruptRoutines(Program &p, std::uint64_t seed, Mode mode);

// The interrupt pragmas and the vectors at 0x08 and 0x18, as C text.
std::string interruptText(const Program &p, const InterruptPlan &plan);

// The model after routine i of the plan ran runs[i] times from the start
// (main's globals as they start).
ModelResult runRoutinesModel(const Program &p, const InterruptPlan &plan, Mode mode,
                             const std::vector<std::uint64_t> &runs);

} // namespace randcheck

#endif
