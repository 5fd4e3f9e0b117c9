// Actions of the 16-bit compound assignments that go through the table
// pointer (+= -= &= |= ^= *= /= %= on a value in program memory) or through
// the math library and the constant-multiplication sequences (*= /= %= of a
// value at a data pointer, *= of a frame variable by a constant).
//
// The conventions of actsupport.h hold. In addition:
// - Every program-memory form first points TBLPTR at the object
//   (loadTablePointer, actbyte8.h: the object's address, or the pointer at
//   the left kid's left kid copied); a named object's address also becomes
//   p.loc. TBLPTR ends on the object's low byte (the v16rom result).
// - The library's second operand (a barg16 kid) is in BARGB1/BARGB0 when the
//   post-action runs; the action loads the first operand only then, so that
//   nothing in the second operand's code overwrites it.
//
// += -= &= |= ^= *= /= %= on a word in program memory (TBLPTR loaded by
// loadTablePointer, left on the low byte), *= /= %= through FSR0 by the
// library (the second operand already in BARGB1/BARGB0, the first loaded
// after it), *= by a constant through FSR0 and on frame words.
#ifndef GENDALVO_ASSIGN16_H
#define GENDALVO_ASSIGN16_H

#include <cstdint>

#include "actbyte8.h"
#include "actsupport.h"
#include "gendalvo-arithmetic16.h"

// The library operation of a compound assignment.
enum class Lib16 : int32_t { MulS, MulU, DivS, DivU, ModS, ModU };

// The program-memory value op= v, v the right kid's value (access bit a):
// lowOp/highOp ADDWF/ADDWFC, SUBWF/SUBWFB, or ANDWF, IORWF, XORWF for both.
void act16RomOp(PcodellNode *p, uint8_t lowOp, uint8_t highOp, RomAddr addr, int32_t a);
// The program-memory value *= /= %= the value in BARGB1/BARGB0.
void act16RomLibrary(PcodellNode *p, Lib16 op, RomAddr addr);
// The value at the pointer (the LL kid's value, copied into FSR0) *= /= %=
// the value in BARGB1/BARGB0; the result stays in the library's registers
// too (mul16result, aarg16result, rem16result). FSR0 ends on the low byte.
void act16IndLibrary(PcodellNode *p, Lib16 op);
// The value at the pointer *= k in place, k the right kid's constant (a
// carried or a bare one), signed 1 for a signed product. The pointer is
// copied into FSR0 (Pointer::Copy) or was computed there (Pointer::Fsr0,
// pre-action act8PointerToFsr0). FSR0 ends on the low byte (v16indf0).
void act16IndMulLit(PcodellNode *p, int32_t isSigned, Pointer pointer, Rhs constant);
// The frame variable at the LL kid's offset *= k, k the right kid's own
// constant (its low 16 bits).
void act16FrameMulLit(PcodellNode *p, int32_t isSigned);

#endif
