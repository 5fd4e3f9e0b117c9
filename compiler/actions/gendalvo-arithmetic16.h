// Actions of the 16-bit addition, subtraction and bitwise rules: two values,
// a value and a constant, two addresses, a zero-extended byte in W, constant
// addresses added to a computed value, frame operands plus W, the compound
// assignments += and -= on named objects, through FSR0 and on the frame, the
// byte extractions and the one-byte mask tests.
//
// Shared conventions (actsupport.h): p is the covered node, a the access bit
// of the operand the function names (BANKED: MOVLB of it right before its
// first use), opcodes are those of ltinstop.h. A 16-bit value lies low byte
// first; "in place" means the destination is the operand itself (same symbol
// and offset).
//
// Only the left operand goes through BSR; the commutative forms put the
// access-bank operand on the left. Also: a zero-extended byte in W, address
// differences, constant addresses added to a computed value, frame operands
// plus W, += and -= on named objects, through FSR0 and on the frame, the low
// and high byte of an int and one-byte mask tests. An rv kid of a rule with
// a constant computes straight into the rule's own dest (pre-action
// actPassDest) and the operation works there in place; a pointer kid
// computes into FSR0 (act8PointerToFsr0).
#ifndef GENDALVO_ARITHMETIC16_H
#define GENDALVO_ARITHMETIC16_H

#include <cstdint>

#include "actsupport.h"
#include "ltinstop.h"

// Where the variable operand of a rule lies once its kid is reduced: at the
// kid's result (a v nonterminal) or at the destination the pre-action handed
// it (an rv kid computing straight into p.dest).
enum class Place : uint8_t { Result, Dest };

// ---------------------------------------------------------------------------
// Pre-actions.

// The kid at the path computes into p's own destination. (A pointer kid
// computing into FSR0 gets act8PointerToFsr0, gendalvo-arithmetic8.h.)
void actPassDest(PcodellNode *p, Kid to);

// ---------------------------------------------------------------------------
// Two values, a value and a constant, two addresses.

// p.dest := left op right (lowOp on the low bytes, highOp with the carry on
// the high bytes); only left is addressed through BSR, with a.
void act16BinOp(PcodellNode *p, uint8_t lowOp, uint8_t highOp, Kid left, Kid right, int32_t a);
// p.dest := var op k, k the constant kid's 16 bits. An addition of 0 in place
// emits nothing; FSR0 += / -= 0 to 3 steps the pointer; an AND byte of 0 in
// place is CLRF.
void act16BinOpLit(PcodellNode *p, uint8_t lowOp, uint8_t highOp, Kid var, Place at, Kid cnst, int32_t a);
// p.dest := the address in the left kid's loc minus the one in the right
// kid's, relocated by the linker; a is p.dest's.
void act16AddrDiff(PcodellNode *p, int32_t a);

// ---------------------------------------------------------------------------
// A zero-extended byte in W, addresses and frame operands.

// p.dest := x + W or x - W (x the left kid's value), with xA and dA the
// access bits of x and of the destination.
void act16WByte(PcodellNode *p, bool subtract, int32_t xA, int32_t dA);
// p.dest := the address in the left kid's loc plus W.
void act16PramPlusW(PcodellNode *p, int32_t a);
// p.dest (computed there by the other kid) += the address at the kid.
void act16AddAddress(PcodellNode *p, Kid address, int32_t a);
// p.dest := the frame variable at the LL kid's offset plus W.
void act16FrameAddW(PcodellNode *p);
// p.dest := the address of the frame object at the left kid's offset plus W.
void act16FrameAddrAddW(PcodellNode *p);
// The object at the left kid's loc op= W zero-extended (op ADDWF, SUBWF,
// ANDWF, IORWF or XORWF); p.result := the object.
void act16WByteAssign(PcodellNode *p, uint8_t op, int32_t a);

// ---------------------------------------------------------------------------
// Compound assignment in data memory.

// The object at the left kid's loc op= the right kid's value (ADDWF/ADDWFC or
// SUBWF/SUBWFB, or one of ANDWF, IORWF, XORWF for both); p.result := the object.
void act16AssignOp(PcodellNode *p, uint8_t lowOp, uint8_t highOp, int32_t a);
// The object at the left kid's loc -= the right kid's constant.
void act16SubAssignLit(PcodellNode *p, int32_t a);
// The object at the left kid's loc += / -= the 16-bit value at FSR0; the
// value at FSR0 and FSR0 itself stay as they were.
void act16AssignIndf0(PcodellNode *p, bool subtract);
// The left kid's value += the right kid's constant, as a statement.
void act16AddAssignLitStmt(PcodellNode *p, int32_t a);

// How the pointer of a compound assignment through FSR0 gets there.
enum class Pointer : uint8_t {
    Copy,   // a value at the LL kid's result, copied into FSR0 by the action
    Fsr0,   // computed into FSR0 by the LL kid (pre-action act8PointerToFsr0)
};
// The right operand of a compound assignment through FSR0.
enum class Rhs : uint8_t {
    Access,     // a value in the access bank
    Banked,     // a value in any bank
    Carried,    // a cnst16 kid
    Own,        // a bare I_CNST16 kid
};
// What the assignment leaves.
enum class Result : uint8_t {
    None,   // a statement
    Copy,   // the new value copied to p.dest; a destination FSR0L reloads
            // FSR0 with it
};
// The 16-bit object at the pointer (the left kid's kid) += or -= the right
// operand; FSR0 is back on the object's low byte before the copy.
void act16IndAddSub(PcodellNode *p, bool subtract, Pointer pointer, Rhs operand, Result result);
// The frame variable at the LL kid's offset += or -= the right kid's
// constant, as a statement (subtraction adds the negated constant).
void act16FrameAddAssign(PcodellNode *p, bool subtract);
// The same, with the new value copied to p.dest.
void act16FrameAddAssignValue(PcodellNode *p, bool subtract);

// ---------------------------------------------------------------------------
// Byte extraction and mask tests.

// W := the low byte of x & k (x the LL kid's value, k the LR kid's constant).
void act16LowByteAnd(PcodellNode *p, int32_t a);
// p.result := the high byte of x for (char)(x / 256): no code.
void act16HighByte(PcodellNode *p);
// Z clear exactly when x & k is not zero, for a mask k whose set bits all lie
// in byte `byte` (0 low, 1 high) of x.
void act16MaskTest(PcodellNode *p, int32_t byte, int32_t a);

#endif
