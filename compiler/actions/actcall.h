// Actions of the argument pushes and the returns (the calls themselves are
// in actcallsite.h).
//
// An argument list is a left-nested chain (I_ARG8 .. I_ARGX over the rest of
// the list, ending in I_NOP); each push is a post-action, so the arguments go
// onto the software stack (POSTINC1, low byte first) in chain order. A return
// stores its value (1 byte in PRODL, 2 in PRODL and PRODH, more in the
// caller's return slot) and branches to the function's exit label.
#ifndef ACTCALL_H
#define ACTCALL_H

#include <cstdint>

#include "actsupport.h"

// Pushes the right kid's RAM value: n bytes (kSizeX: the argument's size).
void actPushValue(PcodellNode *p, int32_t n);
// Pushes W.
void actPushW(PcodellNode *p);
// Pushes the right kid's constant: n bytes (1 to 4).
void actPushConst(PcodellNode *p, int32_t n);
// Pushes the address of the right kid's symbol (an I_IDRAM16, I_IDROM16 or
// I_IDROM24): `bytes` bytes, 2 or 3.
void actPushAddress(PcodellNode *p, int32_t bytes);

// Returns the left kid's constant (n bytes, 1 to 4).
void actReturnConst(PcodellNode *p, int32_t n);
// Returns the left kid's RAM value: n bytes (2 to 4; kSizeX: the returned
// size).
void actReturnValue(PcodellNode *p, int32_t n);
// Returns W (MOVWF PRODL).
void actReturnW(PcodellNode *p);
// Pre-action: the left kid computes its value straight into PRODL (and
// PRODH). Post-action: the branch to the exit label.
void actReturnInProd(PcodellNode *p);
void actReturnJump(PcodellNode *p);
// "stmt: I_RET(I_NOP)": a return without value is built as a jump, so this
// rule is never reduced; reducing it is an internal fault.
void actReturnNothing(PcodellNode *p);

#endif
