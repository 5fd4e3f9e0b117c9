// Actions of the temporary rules: a value that its consumer needs in RAM is
// computed into a temporary of the statement.
#ifndef ACTTEMP_H
#define ACTTEMP_H

#include <cstdint>

#include "actsupport.h"

// "tmpN: rvNram8" (pre-action): the node gets n bytes of temporary (n =
// kSizeX: its operand size) and computes straight into them.
void actIntoTemp(PcodellNode *p, int32_t n);

#endif
