// Actions of the 32-bit two-operand rules: addition, subtraction and the
// bitwise operations of two values into a destination, their compound
// assignments on named objects, and the low byte of a value masked with a
// constant; the hardware product added to a long and the byte-combining
// idiom; += and -= on objects in program memory, through FSR0 and in the
// frame, and every other compound assignment in program memory.
//
// Shared conventions (actsupport.h): p is the covered node, a the access bit
// of the operand the function names (BANKED: MOVLB of it right before its
// first use), opcodes are those of ltinstop.h. A 32-bit value lies low byte
// first; "in place" means the destination is the operand itself (same symbol
// and offset).
//
// Only the file operand goes through BSR; the commutative forms with an
// access-bank right operand make it the file operand; a subtraction always
// keeps the minuend there. += -= &= |= ^= on named objects work in place
// (the node's value is the object). The byte-combining idiom ((W << 16) with
// a 16-bit value) pushes W on the software stack, or stores it straight
// into the node's temporary. A value wider than a pointer used as an
// address (act32PointerIntoTemp) is computed into a 4-byte temporary and
// only the pointer register's bytes are copied from it.
#ifndef GENDALVO_ARITHMETIC32_H
#define GENDALVO_ARITHMETIC32_H

#include <cstdint>

#include "actbyte8.h"
#include "actsupport.h"
#include "gendalvo-arithmetic16.h"
#include "gendalvo-muldiv32.h"
#include "ltinstop.h"

// p.dest := f op w byte by byte (lowOp on byte 0, carryOp with the carry on
// bytes 1-3), f the value at the kid path `f` (the file operand, addressed
// with a), w the one at `w` (read into W by MOVFF, any bank).
void act32BinOp(PcodellNode *p, uint8_t lowOp, uint8_t carryOp, Kid f, Kid w, int32_t a);
// The named object at the left kid's loc op= the right kid's value, in
// place; the node's value is the object.
void act32AssignOp(PcodellNode *p, uint8_t lowOp, uint8_t carryOp, int32_t a);
// W := the low byte of (x & k), x the LL kid's value, k the LR kid's
// carried constant (only its low byte counts).
void act32LowByteAnd(PcodellNode *p, int32_t a);


// ---------------------------------------------------------------------------
// The product PRODH:PRODL and the byte-combining idiom.

// left + the product widened: into p.dest (toTemp 0; a its access bit,
// MOVLB after the copy) or in place in the left kid's temporary (toTemp 1,
// which becomes the node's).
void act32AddProduct(PcodellNode *p, int32_t toTemp, int32_t a);
// (W << 16) op the product: in-action pushes W on the software stack; the
// post-action writes the product to p.dest bytes 0-1, the pushed byte to
// byte 2 (FSR1 back where it was) and clears byte 3.
void act32CombinePushW(PcodellNode *p);
void act32CombineProduct(PcodellNode *p);
// (W << 16) op a 16-bit value: pre-action gives the node a 4-byte temporary
// into whose bytes 0-1 the 16-bit kid computes; in-action stores W to byte
// 2; post-action clears byte 3.
void act32CombineTempBegin(PcodellNode *p);
void act32CombineTempW(PcodellNode *p);
void act32CombineTempEnd(PcodellNode *p);

// ---------------------------------------------------------------------------
// += and -= on objects that are not named RAM variables.

// Compound assignments on the program-memory object of the left kid (as
// tableOnRomObject, actbyte8.h, reaches it: a named object, p.loc := it,
// or the object at a pointer, TBLPTR left on its byte 0).
// op= the right kid's value (access bit a): += -= &= |= ^=.
void act32RomOp(PcodellNode *p, uint8_t lowOp, uint8_t carryOp, RomAddr addr, int32_t a);
// *= /= %= operand B (already in BARGB3 ..) through the routine.
void act32RomLib(PcodellNode *p, RomAddr addr, Fn32 routine, Lib32 from);
// <<= >>= (logical) by the right kid's byte (any bank, brought into W by
// MOVFF).
void act32RomShift(PcodellNode *p, RomAddr addr, int32_t left);
// Pre-action of a wide value that addresses an object: computed into a
// 4-byte temporary of the node, from which the post-action takes the low
// bytes into the pointer register (a 32-bit value computed straight into
// FSR0L or TBLPTRL would overwrite the registers after them).
void act32PointerIntoTemp(PcodellNode *p, Kid pointer);
// The object at the pointer (the LL kid) += / -= the right operand; with
// Result::Copy the new value to p.dest, FSR0 ending on the object's byte 0.
void act32IndAddSub(PcodellNode *p, int32_t subtract, Pointer pointer, Rhs operand, Result result);
// The frame object at the LL kid's offset += / -= the right kid's constant,
// with Result::Copy the new value to p.dest.
void act32FrameAddSub(PcodellNode *p, int32_t subtract, Result result);

#endif
