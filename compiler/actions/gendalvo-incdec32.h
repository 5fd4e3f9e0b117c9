// Actions of the 32-bit increments and decrements: ++ and -- before and
// after a value, on a named RAM object (access bank or any bank), on the
// value a data pointer in FSR0 addresses, on a frame variable and on a value
// in program memory reached through TBLPTR.
//
// The conventions of actsupport.h hold. The step is the operator node's
// data.expr.step, taken as 16 bits by the named-object sequences (a step of
// 1 uses INCF/DECF and the carry, any other MOVLW and ADDWF(C)/SUBWF(B)).
// The pointer and frame sequences step by one: the translation gives a long
// the step 1, and the actions assert it.
//
// Named longs take any 16-bit step; in program memory through TBLPTR (with
// -- there added as rules 2739-2746).
#ifndef GENDALVO_INCDEC32_H
#define GENDALVO_INCDEC32_H

#include <cstdint>

#include "actsupport.h"

// Where the changed value lies: a named RAM object (the left kid's loc), the
// value at FSR0 (the pointer kid computed into FSR0L by the pre-action), a
// frame variable (the pstk kid's loc.offset), program memory through a
// 16-bit pointer computed into TBLPTR, or through a wider value computed into
// the node's temporary (pre-action act32PointerIntoTemp), whose low three
// bytes are then copied into TBLPTR, or through a far (3-byte) pointer
// computed straight into TBLPTR.
enum class Place32 : uint8_t { Named, Pointer, Frame, Rom, RomWide, Rom24 };

// What the rule yields: nothing (stmt), the object itself (result := loc,
// the prefix forms on named objects), or a copy at p.dest (old value for the
// postfix forms, new value for the prefix ones).
enum class Yield32 : uint8_t { Stmt, Object, Dest };

// ++ (inc kInc) or -- (kDec), prefix (kPrefix) or postfix (kPostfix). a is the named
// object's access bit; the other places ignore it.
void act32IncDec(PcodellNode *p, int32_t inc, int32_t prefix, Place32 place, Yield32 yield, int32_t a);

#endif
