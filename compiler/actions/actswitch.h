// Actions of the switch statements: the statement's case table handed to the
// compare-and-branch sequence of the controlling value's width. The dispatch
// tests the cases newest first (the last case in the source first) and ends
// with a branch to the default label, or to the exit label when the switch
// has none.
#ifndef ACTSWITCH_H
#define ACTSWITCH_H

#include <cstdint>

#include "actsupport.h"

// A byte switch on the value in W.
void actSwitchW(PcodellNode *p);
// A switch on the n-byte value (2 to 4) at L.result, read with access bit a
// (MOVLB of it first for a banked value).
void actSwitchValue(PcodellNode *p, int32_t n, int32_t a);

#endif
