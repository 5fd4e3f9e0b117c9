// Actions of the byte increments and decrements ++ and --, prefix and
// postfix, on named bytes, program-memory bytes, bytes through FSR0 and
// frame bytes. The change is always INCF or DECF of the byte itself; a
// prefix form delivers the new value, a postfix form the old one.
#ifndef ACTINCDEC8_H
#define ACTINCDEC8_H

#include <cstdint>

#include "actbyte8.h"

enum class Step8 : int32_t { PreInc, PostInc, PreDec, PostDec };

// The byte of the left kid stepped in place (rules 438-497):
// - Access, Banked: the kid's object; a Value result is the object itself.
// - Rom16, Rom24: the pointer kid was computed into TBLPTR (pre-action
//   act8PointerIntoTblptr).
// - Fsr0: the pointer kid was computed into FSR0 (act8PointerToFsr0).
// - Frame: the byte at the offset of the pstk kid.
// The result is Stmt, W, Value or Dest (p.dest).
void act8IncDec(PcodellNode *p, Step8 step, Place8 place, Result8 result);

#endif
