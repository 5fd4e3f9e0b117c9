// Actions of the byte arithmetic rules: + - & | ^ and their assignments
// (values in W, RAM objects, the byte at FSR0, frame bytes), single-bit
// assignments with a constant, ~ and the zero tests of if (!x) / if (!!x),
// products from the hardware multiplier, and / and % through the math
// library (FXD0808U/S) or, for a constant divisor, shifts where exact.
//
// The conventions of actsupport.h hold. In addition:
// - Kid paths with At say where an operand lies: At::W in W, At::Value at
//   the kid's result, At::Object at the kid's loc, At::Pointer at the byte
//   addressed by the two-byte pointer at the kid's result, which the action
//   copies into FSR0 after every kid is reduced and reaches through INDF0.
// - An operation's operand order follows its kids: a subtraction whose
//   variable (or constant) is the left kid computes it minus W, one whose
//   variable is the right kid computes W minus it.
// - A library division finds its divisor already in BARGB0 (the barg8 chain
//   placed it while the kids were reduced) and loads the dividend into AARGB0
//   only then, so a library call inside the divisor cannot overwrite it.
//
// Byte + - & | ^ and their assignments, single-bit assignments with a
// constant, ~, the zero tests of if (x) and if (!x), products (the hardware
// multiplier) and / % (FXD0808U/S, or shifts and negation for a constant
// divisor). An operand's place is a kid path with At (in W, at the kid's
// result, at its loc, or the byte its pointer addresses, copied into FSR0
// after every kid is reduced). /= by a constant through FSR0 leaves its
// quotient in AARGB0 also when shifts formed it in the object.
#ifndef GENDALVO_ARITHMETIC8_H
#define GENDALVO_ARITHMETIC8_H

#include <cstdint>

#include "actsupport.h"

// Where an operand lies (see above).
enum class At : uint8_t { W, Value, Object, Pointer };

// The byte operations of + - & | ^ and their assignments.
enum class Op8 : uint8_t { Add, Sub, And, Or, Xor };

// Where a rule leaves its result: nowhere (stmt), in W, at INDF0 with FSR0
// on the object (v8indf0), or stored at p.dest (rv nonterminals).
enum class Form : uint8_t { Stmt, W, Indf0, Dest };

// A result register of the multiplier or of the byte division routines.
enum class Lib : uint8_t { Prodl, Quotient, Remainder };

// What a single-bit assignment does to its bit: |= sets, ^= toggles, &=
// clears.
enum class Bit : uint8_t { Set, Toggle, Clear };

// ---------------------------------------------------------------------------
// + - & | ^ on bytes.

// W op k, k the low byte of the constant the kid carries: OPLW k; W - k is
// ADDLW -k, k - W is SUBLW k.
void act8WLit(PcodellNode *p, Kid constant, Op8 op);
// W op v, the result in W: [MOVLB v] OPWF v,W,a; W - v sets the carry
// (no borrow) and uses SUBFWB.
void act8WVar(PcodellNode *p, Kid var, At at, Op8 op, int32_t a);
// x op= W on the RAM object at the left kid's loc: [MOVLB x] OPWF x,F,a;
// p.result := x.
void act8OpInPlace(PcodellNode *p, Op8 op, int32_t a);
// *ptr op= W through FSR0 (the pointer at the left kid's left kid), leaving
// the result as the form asks (W: in W and in the object).
void act8IndOp(PcodellNode *p, Op8 op, Form form);
// Pre-action: the pointer kid at the path is computed straight into FSR0.
void act8PointerToFsr0(PcodellNode *p, Kid pointer);
// *ptr op= k with the pointer already in FSR0: MOVLW k; OPWF INDF0,F.
void act8IndOpLit(PcodellNode *p, Op8 op);
// frame byte += v (v at the right kid's result, access bit a); the Dest form
// then stores the new byte at p.dest.
void act8FrameAdd(PcodellNode *p, int32_t a, Form form);
// frame byte += sign * k, k the constant the right kid carries.
void act8FrameAddLit(PcodellNode *p, int32_t sign);
// x |= k, x ^= k, x &= k touching one bit: BSF, BTG or BCF x,b,a.
void act8BitConst(PcodellNode *p, Bit op, int32_t a);

// ---------------------------------------------------------------------------
// ~ and zero tests.

// ~x into W: COMF WREG,W or [MOVLB x] COMF x,W,a.
void act8Com(PcodellNode *p, At at, int32_t a);
// ~~x into W: the value itself (nothing when it is in W already).
void act8ComCom(PcodellNode *p, At at, int32_t a);
// if (!x) (sense 0: BZ) or if (!!x) (sense 1: BNZ) on a RAM object, to the
// I_IF's label.
void act8ZeroTest(PcodellNode *p, int32_t sense, int32_t a);
void act8FrameZeroTest(PcodellNode *p, int32_t sense);

// ---------------------------------------------------------------------------
// Products.

// W * v into PRODL: [MOVLB v] MULWF v,a (v the left kid's value).
void act8MulW(PcodellNode *p, int32_t a);
// x * 2 into W (the constant, a bare I_CNST8, at the path `constant`):
// [MOVLB x] BCF STATUS,0; RLCF x,W,a.
void act8MulBy2(PcodellNode *p, Kid constant, Kid var, At at, int32_t a);
// x *= W on a RAM object: [MOVLB x] MULWF x,a; MOVFF PRODL,x; p.result := x.
void act8MulInPlace(PcodellNode *p, int32_t a);
// x *= -1 on a RAM object: [MOVLB x] NEGF x,a; p.result := x.
void act8NegInPlace(PcodellNode *p, int32_t a);
// *ptr *= W through FSR0: MULWF INDF0; MOVFF PRODL,INDF0 (PRODL keeps it).
void act8IndMul(PcodellNode *p);
// p.dest := left value * k (gen8MulLiteral).
void act8MulLit(PcodellNode *p, int32_t a);

// ---------------------------------------------------------------------------
// Library results and division.

// Pre-action of aarg8/barg8: the value is computed into AARGB0 / BARGB0.
void act8IntoAarg(PcodellNode *p);
void act8IntoBarg(PcodellNode *p);
// A result register into W (MOVF r,W) or to p.dest (MOVFF r,dest).
void act8LibToW(PcodellNode *p, Lib r);
void act8LibToDest(PcodellNode *p, Lib r);
// dividend / BARGB0 (or %) through FXD0808S or FXD0808U. An object or a
// byte through a pointer receives the result too.
void act8Divide(PcodellNode *p, At at, int32_t isSigned, Lib r);
// dividend / k (gen8DivLiteral): into p.dest for a value, in place for an
// object (p.result := it) or the byte at FSR0, whose quotient AARGB0 holds
// as well.
void act8DivLit(PcodellNode *p, At at, int32_t isSigned, int32_t a);

// field /= BARGB0 or field %= BARGB0 (r Quotient or Remainder) on the RAM
// bit-field at the left kid's left kid, through the routine of the field's
// own signedness; a = BANKED addresses the field banked (after its MOVLB),
// and the W form leaves the new field value in W.
void act8BitfieldDivide(PcodellNode *p, Lib r, int32_t a, Form form);
// frame field /= k or %= k, k the constant the right kid carries.
void act8FrameBitfieldDivLit(PcodellNode *p, Lib r);

#endif
