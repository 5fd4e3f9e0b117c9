// Actions of the 16-bit shifts: << and >> (always logical: zeros enter) by
// the count in W, in a RAM byte or by a constant; shifted copies of RAM
// values, shift assignments on named RAM objects, through FSR0, on frame
// variables and in program memory through TBLPTR; and the byte moves that a
// shift by exactly 8 comes to.
//
// The conventions of actsupport.h hold. In addition:
// - A count in W is there when the post-action runs: what an action puts
//   before the shift sequence (MOVFF, MOVLB) leaves W alone.
// - A constant count is its low byte, unsigned: from the constant a cnst8
//   kid carries, or from a bare I_CNST8 kid's own value.
//
// By W, by a byte and by constants (always logical), with the byte moves a
// shift by 8 comes to.
#ifndef GENDALVO_SHIFT16_H
#define GENDALVO_SHIFT16_H

#include <cstdint>

#include "actsupport.h"

// Where the count of a shift lies.
enum class Count16 : uint8_t { W, Carried, Own };

// The shift's value when it has one: none (stmt), the object (result :=
// loc), at p.dest, or at FSR0 (v16indf0: FSR0 on the low byte).
enum class Shifted16 : uint8_t { Stmt, Object, Dest, Indf0 };

// d := V << W / V >> W (885-888): the copy, then the loop on d (access bit a).
void act16ShiftWInto(PcodellNode *p, int32_t left, int32_t a);
// O <<= count / O >>= count on the named object at the left kid's loc; the
// value is the object.
void act16ShiftInPlace(PcodellNode *p, int32_t left, Count16 count, int32_t a);
// d := V shifted by the carried constant; sa and da are the source's and
// the destination's access bits.
void act16ShiftLitInto(PcodellNode *p, int32_t left, int32_t sa, int32_t da);
// (char)(V >> 8) into W: the high byte of the value at the path (910, 911).
void act16HighByteToW(PcodellNode *p, Kid value, int32_t a);
// (int)W << 8 into d: W to the high byte, the low byte cleared (912-915).
void act16WToHighByte(PcodellNode *p, int32_t a);
// *ptr <<= count / >>= count through FSR0. The pointer (a value at the
// kid's result) is copied into FSR0 unless preset is 1 (the pre-action
// act8PointerToFsr0 pointed the kid at FSR0).
void act16IndShift(PcodellNode *p, int32_t left, Count16 count, int32_t preset, Shifted16 yield);
// frame word <<= k / >>= k (k the right kid's own constant).
void act16FrameShift(PcodellNode *p, int32_t left);
// program-memory word <<= v / >>= v, v a RAM byte: TBLPTR from the object's
// address (object 1) or from the pointer at the left kid's left kid (object
// 0), bytes 2 or 3.
void act16RomShift(PcodellNode *p, int32_t left, int32_t object, int32_t bytes);

#endif
