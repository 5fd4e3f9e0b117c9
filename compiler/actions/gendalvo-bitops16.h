// Actions of the 16-bit bitwise assignments in data memory, the complement,
// the single-bit assignments with a constant, the byte merges and the
// single-bit masks built from a count in W.
//
// The conventions of actsupport.h hold. In addition:
// - op is ANDWF, IORWF or XORWF (ltinstop.h), the same for both bytes.
// - A mask 1 << W (or its complement) lives in PRODH:PRODL (`prod`) or in
//   p.dest; the loops that build one in RAM count in INDF1, the free byte at
//   the software stack pointer, and need neither W nor a temporary.
// - The compound assignments on named objects with a value operand are
//   act16AssignOp (gendalvo-arithmetic16.h) with op for both bytes.
//
// &= and ^= with a constant on a named word (^= of a single bit by BTG);
// |= with a constant has no form here but for a single bit (below): the
// constant goes into a temporary and act16AssignOp ORs it in
// (gendalvo-arithmetic16.h). &= |= ^= through FSR0, ~, one bit set, cleared
// or toggled by a constant (BSF/BCF/BTG on the byte that holds it, MOVLB of
// that byte), words merged from a value and a widened byte (a negative
// sign-extended byte also fills the high byte), and the masks of a count in
// W: k << W and ~(1 << W) built in RAM by loops counting in INDF1, 1 << W in
// PROD through pow2x16, and AND, OR and bit tests with PROD.
#ifndef GENDALVO_BITOPS16_H
#define GENDALVO_BITOPS16_H

#include <cstdint>

#include "actsupport.h"
#include "gendalvo-arithmetic8.h"

// ---------------------------------------------------------------------------
// Bitwise assignments and the complement.

// The named object at the left kid's loc &= k (op ANDWF: MOVLB of the object
// whatever a, CLRF for a zero byte) or ^= k (op XORWF: BTG for a single bit,
// nothing for a zero byte), k the right kid's carried constant; p.result :=
// the object.
void act16BitOpAssignLit(PcodellNode *p, uint8_t op, int32_t a);
// *ptr op= v through FSR0: the pointer (the LL kid's value) copied into
// FSR0, v the right kid's value (access bit a). copy 1: the new value also
// into p.dest (FSR0 back on the low byte; a destination FSR0L reloads FSR0
// with it).
void act16IndBitOp(PcodellNode *p, uint8_t op, int32_t a, int32_t copy);
// p.dest := ~v. copy 1: v (the left kid's value) is copied there first
// (unless it is p.dest itself);
// copy 0: the left kid computed into p.dest (pre-action actPassDest). a is
// p.dest's access bit.
void act16Com(PcodellNode *p, int32_t copy, int32_t a);
// One bit of the named object at the left kid's loc set, toggled or cleared
// (BSF, BTG, BCF): the bit of the right kid's own constant, or for Clear the
// one bit it clears. A banked object selects the bank of the byte holding
// the bit.
void act16SingleBit(PcodellNode *p, Bit op, int32_t a);

// ---------------------------------------------------------------------------
// Byte merges.

// p.dest := k | W (W a byte zero-extended, k the left kid's own constant).
void act16OrConstW(PcodellNode *p, int32_t a);
// p.dest (holding the left operand, computed there by the pre-action
// actPassDest) |= the byte at the RL kid's loc widened: byteA is the byte's
// access bit, destA p.dest's. signExtend 1: a negative byte also sets the
// high byte of p.dest, as its widening to 16 bits does.
void act16OrByte(PcodellNode *p, int32_t byteA, int32_t destA, int32_t signExtend);

// ---------------------------------------------------------------------------
// Masks from a count in W.

// p.dest := k << (W & 15), k the left kid's carried constant.
void act16ShlConstW(PcodellNode *p, int32_t a);
// prod := 1 << W through the library's pow2x16; complement 1: its
// complement (the mask with one bit clear). The constant 1 is at the path.
void act16Pow2(PcodellNode *p, Kid one, int32_t complement);
// prod := ~prod.
void act16ComProd(PcodellNode *p);
// p.dest := ~(1 << (W & 15)) without the library (the LL kid is the 1).
void act16ComPow2Into(PcodellNode *p, int32_t a);
// p.dest (access bank) := v op prod, v the left kid's value (access bit a).
void act16ProdOp(PcodellNode *p, uint8_t op, int32_t a);
// The named object at the left kid's loc op= prod; p.result := the object.
void act16ProdAssign(PcodellNode *p, uint8_t op, int32_t a);
// Z clear exactly when the LL kid's value and prod have a common bit; the
// low bytes decide when they do.
void act16ProdTest(PcodellNode *p, int32_t a);

#endif
