// The run of a generated program with its interrupt routines firing
// (randcheck --interrupts, isrgen.h): after the checker's run without
// interrupts agreed, the program runs again with the routines firing at
// random points of main; main's globals must still be the model's, and
// each routine's globals the model's for the number of times it ran.
//
// The run enables the routines when main begins; each priority's next
// request comes 1 to 3039 instructions after its last, counted while its
// routine could be entered, so that the high-priority routine also comes
// inside the low one. Each routine must give FSR1 back as it found it. When
// two nested routines overflow the test device's 256-byte stack on top of
// main's frames (the stack check tells), the run is made again with the high
// priority waiting for the low one's end. --reduce does not take
// --interrupts, nor do --options with -Ol+: the routines call functions that
// main calls, whose static parameters they would overwrite (tqcc refuses
// that, error 1230).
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
