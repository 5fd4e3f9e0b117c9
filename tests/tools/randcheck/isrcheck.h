// The run of a generated program with its interrupt routines firing
// (randcheck --interrupts, isrgen.h): after the checker's run without
// interrupts agreed, the program runs again with the routines firing at
// random points of main; main's globals must still be the model's, and
// each routine's globals the model's for the number of times it ran.
#ifndef RANDCHECK_ISRCHECK_H
#define RANDCHECK_ISRCHECK_H

#include "checker.h"
#include "isrgen.h"

namespace randcheck {

// The checker's further run (checkProgram's `more`) for the plan.
MoreRuns interruptRun(const Program &p, const InterruptPlan &plan, Mode mode, const ModelResult &expected);

// A link that failed because a routine's temporaries do not fit the access
// bank beside the program's own: the program is too large for interrupt
// routines on the test device, which says nothing of the compiler.
bool tooLargeForInterrupts(const Verdict &v);

} // namespace randcheck

#endif
