// Actions of the 32-bit two-operand rules: addition, subtraction and the
// bitwise operations of two values into a destination, their compound
// assignments on named objects, and the low byte of a value masked with a
// constant.
//
// Shared conventions (actsupport.h): p is the covered node, a the access bit
// of the operand the function names (BANKED: MOVLB of it right before its
// first use), opcodes are those of ltinstop.h. A 32-bit value lies low byte
// first; "in place" means the destination is the operand itself (same symbol
// and offset).
#ifndef GENDALVO_ARITHMETIC32_H
#define GENDALVO_ARITHMETIC32_H

#include <cstdint>

#include "actsupport.h"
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

#endif
