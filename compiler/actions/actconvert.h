// Actions of the conversions between integer widths, and of the conversions
// of constants (floats included).
//
// Values are little-endian, so a narrowed value or object is the operand's
// own location: its low bytes. A widened value is written into the
// destination the parent chose (p.dest): the operand's s bytes, then the d-s
// bytes above them, zeros for an unsigned operand and copies of its sign bit
// for a signed one. A constant is folded into p.operand for the conversion's
// target type; nothing is emitted.
//
// Constants fold through convertConstant (code generator), which reads the
// value by the constant's own code and gives the result the code of the
// target type's width and signedness.
#ifndef ACTCONVERT_H
#define ACTCONVERT_H

#include <cstdint>

#include "actsupport.h"

// Where a widening's operand is: a value in RAM to be copied (L.result), or
// computed by the kid straight into the low bytes of the destination.
enum class WidenFrom : uint8_t { Value, Computed };

// p.loc := L.loc: a narrowed object; a wide volatile object marked readOnce
// (pcodell.h) is copied whole into a temporary first, p.loc := the
// temporary.
void actNarrowObject(PcodellNode *p);
// p.result := L.result: a narrowed value.
void actNarrowValue(PcodellNode *p);

// Pre-action of a widening of a computed operand: L.dest := p.dest.
void actWidenIntoDest(PcodellNode *p);
// The s-byte operand widened to d bytes at p.dest, signed or not; a is the
// destination's access bit (MOVLB of it first when BANKED).
void actWiden(PcodellNode *p, WidenFrom from, int32_t s, int32_t d, int32_t isSigned, int32_t a);

// p.operand := L's constant converted to p's type: the value read by the
// constant's own type code, stored with the code of the type's width and
// signedness (floats as floats).
void actFoldConstant(PcodellNode *p);

#endif
