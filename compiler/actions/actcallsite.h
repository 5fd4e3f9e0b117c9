// Actions of the calls: direct calls of a function and indirect calls through
// a function pointer held in RAM, with or without a result.
//
// The in-action (after the called address, before the arguments) saves the
// live temporaries on the software stack, leaving out the call's own result
// temporary, and makes room for a result wider than the arguments. The
// post-action emits the call, copies the result (1 byte from PRODL, 2 from
// PRODL and PRODH, wider ones from the stack through FSR0) to the
// destination, pops the call's stack bytes, then restores the temporaries:
// the copy comes first, so a destination that is a temporary keeps the
// result.
//
// A call whose value is unused saves and restores the live temporaries too:
// it may sit inside an expression (the left operand of a comma) while a
// temporary of the same statement holds a value, and the called function
// shares the temporary-data block.
#ifndef ACTCALLSITE_H
#define ACTCALLSITE_H

#include <cstdint>

#include "actsupport.h"

// The result width of a call statement: none.
constexpr int32_t kNoResult = -1;

// Where the result goes: left in PRODL (and PRODH) for the parent, copied
// to the node's destination, or left on the stack with the call's area and
// the saved temporaries for the parent to take (actstackresult.h).
enum : int32_t {
    RESULT_IN_PROD = 0,
    RESULT_TO_DEST = 1,
    RESULT_ON_STACK = 2,
};

// In-action: the temporaries saved and the room for an n-byte result made (n
// 1 to 4, kSizeX: the node's operand size, kNoResult: no result).
void actCallBegin(PcodellNode *p, int32_t n);
// Post-action of a direct call of L's function (L.loc).
void actCallDirect(PcodellNode *p, int32_t n, int32_t result);
// Post-action of a call through the pointer at L.result: `bytes` 2 (a near
// code address; PCLATU is not loaded) or 3.
void actCallIndirect(PcodellNode *p, int32_t bytes, int32_t n, int32_t result);

#endif
