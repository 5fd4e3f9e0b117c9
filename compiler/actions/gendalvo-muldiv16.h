// Actions of the 16-bit multiplication, division and modulo: the chains
// that place an operand in the math library's registers and move a library
// result on, products with the hardware multiplier (two values, a value and
// a constant, a zero-extended byte in W), division by a constant, and the
// library routines for the rest and for the compound assignments on named
// RAM objects.
//
// The conventions of actsupport.h hold. In addition:
// - Library registers: a first operand and a quotient in AARGB1 (low byte)
//   and AARGB0, a second operand in BARGB1/BARGB0, a remainder in
//   REMB1/REMB0, the low 16 bits of a product in AARGB3 (low) and AARGB2.
// - A second operand (barg16) is placed by its own chain while the right kid
//   is reduced; the first is copied into AARGB1 by the post-action, after
//   every kid, so a library call inside the right operand cannot overwrite
//   it.
// - A constant factor or divisor is read at the operator's signedness and
//   cut to 16 bits: an unsigned division by 0xFFFF divides by 65535, never
//   by -1.
//
// The chains aarg16/barg16 compute an operand straight into AARGB1/BARGB1
// (pre-actions); the library results (aarg16result, rem16result,
// mul16result) are copied on by their chains. A division of a value by a
// barg16 copies the dividend into AARGB1 only after every kid is reduced, so
// a library call in the divisor cannot overwrite it. Products use the
// hardware multiplier (three partial products for two values, a MULWF per
// byte for a byte in W, shifts, byte moves or partial products for a
// constant); *=, /=, %= on named words call the library unless the operand
// is a constant.
#ifndef GENDALVO_MULDIV16_H
#define GENDALVO_MULDIV16_H

#include <cstdint>

#include "actsupport.h"

// Which result of a library routine a rule takes.
enum class LibResult16 : uint8_t { Quotient, Remainder, Product };

// Where the operand of a product or quotient by a constant lies: at the
// kid's result, or computed by the kid into the node's own dest (the
// pre-action actPassDest pointed it there), which the operation then works
// on in place.
enum class Operand16 : uint8_t { Result, Dest };

// Pre-actions of aarg16/barg16: the value is computed into AARGB1 (second
// 0) or BARGB1 (second 1).
void act16IntoLibArg(PcodellNode *p, int32_t second);
// A library result (quotient, remainder, product) copied to the node's dest.
void act16LibToDest(PcodellNode *p, LibResult16 r);
// The low byte of a quotient into W.
void act16QuotientLowToW(PcodellNode *p);
// V / B, V % B: V (the left kid's result) into AARGB1, then the routine
// (isSigned picks FXD1616S or FXD1616U); the result stays in the library's
// registers.
void act16Divide(PcodellNode *p, int32_t isSigned);
// d := V / k (constant of the right kid), in place when from is Dest; a is
// the access bit of d.
void act16DivLit(PcodellNode *p, Operand16 from, int32_t isSigned, int32_t a);
// d := V * k; var and k are the kids of the operand and of the constant,
// isSigned the signedness the constant is read at.
void act16MulLit(PcodellNode *p, Kid var, Operand16 from, Kid k, int32_t isSigned, int32_t a);
// d := L * R, two values; the left one read banked after its MOVLB.
void act16Mul(PcodellNode *p, int32_t a);
// d := V * W (W the zero-extended byte the right kid left there); sa is the
// access bit of V.
void act16MulW(PcodellNode *p, int32_t sa, int32_t a);
// d := W * k, k the right I_CNST16 kid's own constant.
void act16MulWLit(PcodellNode *p, int32_t isSigned, int32_t a);
// PRODH:PRODL := byte * W (the left kid's byte, access bit a).
void act16ByteProduct(PcodellNode *p, int32_t a);
// A zero-extended byte variable: its value is its kid's.
void act16ZeroExtendedByte(PcodellNode *p);
// The product in PRODH:PRODL copied to the node's dest.
void act16ProductToDest(PcodellNode *p);
// O op= B through the library on the named object at the left kid's loc:
// O into AARGB1, the routine, the result r back into O. The node's value is
// O (and for a remainder also REMB1).
void act16LibAssign(PcodellNode *p, LibResult16 r, int32_t isSigned);
// O *= k / O /= k on the named object, in place (a the object's access
// bit).
void act16MulAssignLit(PcodellNode *p, int32_t isSigned, int32_t a);
void act16DivAssignLit(PcodellNode *p, int32_t isSigned, int32_t a);

#endif
