// Actions of the 16-bit increments and decrements: ++ and -- before and
// after a value, on a named RAM object (access bank or any bank), on the
// value a data pointer in FSR0 addresses, on a frame variable and on a
// value in program memory reached through TBLPTR; and the decrement-and-test
// of a loop counting a 16-bit variable down (while (n--)).
//
// The conventions of actsupport.h hold. The step is the operator node's
// data.expr.step, taken as 16 bits: a step of 1 uses INFSNZ/INCF or
// DECF/SUBWFB, any other step MOVLW and ADDWF(C)/SUBWF(B).
//
// The forms: the step of the node, named words, through FSR0, frame words,
// program memory; decrement-and-test.
#ifndef GENDALVO_INCDEC16_H
#define GENDALVO_INCDEC16_H

#include <cstdint>

#include "actsupport.h"

// Where the changed value lies: a named RAM object (the left kid's loc), the
// value at FSR0 (the pointer kid computed into FSR0L by the pre-action), a
// frame variable (the pstk kid's loc.offset), or program memory (the pointer
// kid computed into TBLPTRL).
enum class Place16 : uint8_t { Named, Pointer, Frame, Rom };

// What the rule yields: nothing (stmt), the object itself (result := loc,
// the prefix forms on named objects), or a copy at p.dest (old value for the
// postfix forms, new value for the prefix ones).
enum class Yield16 : uint8_t { Stmt, Object, Dest };

// ++ (inc kInc) or -- (kDec), prefix (kPrefix) or postfix (kPostfix). a is the named
// object's access bit; the other places ignore it.
void act16IncDec(PcodellNode *p, int32_t inc, int32_t prefix, Place16 place, Yield16 yield, int32_t a);
// while (n--): n -= 1 and the zero flag clear exactly when n was not 0.
void act16DecTest(PcodellNode *p, int32_t a);
// Pre-action: the program-memory pointer at the path is computed straight
// into TBLPTR.
void act16PointerToTblptr(PcodellNode *p, Kid pointer);

#endif
