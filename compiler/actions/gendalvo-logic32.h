// Actions of the 32-bit complement, the bitwise operations with a constant,
// the compound assignments whose right operand is an unsigned byte or word
// widened to 32 bits, and the bitwise compound assignments through a
// pointer in FSR0.
//
// The conventions of actsupport.h hold. A constant is looked at one byte at
// a time: a byte of 0xFF or 0 often needs no operation (or a CLRF, SETF,
// COMF, or a plain copy).
//
// With a constant byte by byte: a byte of 0xFF or 0 needs nothing, a CLRF,
// SETF, COMF or a plain copy. With an unsigned byte or word widened, only
// the operand's own bytes are read; the carry goes on with MOVLW 0, an AND
// clears the upper bytes.
#ifndef GENDALVO_LOGIC32_H
#define GENDALVO_LOGIC32_H

#include <cstdint>

#include "actsupport.h"
#include "gendalvo-arithmetic16.h"

// p.dest := ~x: x the left kid's value copied first (copy 1; MOVLB of a
// banked destination before the copy) or already computed into p.dest by
// the kid (copy 0, pre-action actPassDest).
void act32Com(PcodellNode *p, int32_t copy, int32_t a);

// Where a bitwise operation with a constant reads its left operand: p.dest
// itself (computed there by the kid, pre-action actPassDest), or a banked
// variable (the left kid's value) left unchanged.
enum class From32 : uint8_t { InPlace, Variable };
// p.dest := left op the right kid's own constant, op ANDWF, IORWF or XORWF;
// a is the destination's access bit.
void act32BitOpLit(PcodellNode *p, uint8_t op, From32 from, int32_t a);

// The 32-bit object op= an unsigned byte or word widened (width 1 or 2 of
// the operand X, the RL kid's value; width 0: a byte already in W). op is
// ADDWF, SUBWF, ANDWF, IORWF or XORWF. Named (pointer 0): the left kid's
// object with access bit objA, p.result := it. Through a pointer (pointer
// 1): the LL kid's value copied into FSR0, the object's bytes by POSTINC0.
void act32WidenedAssign(PcodellNode *p, uint8_t op, int32_t width, int32_t pointer, int32_t objA, int32_t xA);

// The object at the pointer (the LL kid's value, copied into FSR0) op= the
// right operand (ANDWF, IORWF or XORWF); Result::Copy also leaves the new
// value at p.dest.
void act32IndBitOp(PcodellNode *p, uint8_t op, Rhs operand, Result result);

#endif
