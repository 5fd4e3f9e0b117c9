// The switch on a byte value: compare-and-branch through W, one case at a
// time (the conventions of gendalvo16.h hold).
#ifndef GEN8SWITCH_H
#define GEN8SWITCH_H

#include "sourcepos.h"

struct SwitchRecord;

// Compares W with each case of the table (newest first), branching to the
// case's label on a match, then branches to the default label, or to the
// exit label when the switch has no default. W is left scrambled.
void gen8Switch(const SwitchRecord *table, SourcePos pos);

#endif
