// Actions of the value rules: constants as values, the chain rules that move
// a value between W, RAM locations and computed destinations, the value of a
// sequence, and temporaries.
//
// A value lies at p.result (v nonterminals), is computed into p.dest, which
// the parent chose (rv nonterminals), is in W (wreg) or is a constant in
// p.operand (cnst nonterminals). Copies between RAM locations use MOVFF and
// need no bank.
#ifndef ACTVALUE_H
#define ACTVALUE_H

#include <cstdint>

#include "actsupport.h"

// p.result := the result of the node at the path: the value of (a, b) is b's.
void actValueOf(PcodellNode *p, Kid from);

// "stmt: vN...": a value thrown away. A volatile object that nothing read
// (its value still the object, p.result = p.loc) is read now, as C asks:
// MOVF of each of its n bytes into W, low byte first, through the access
// bank when the node's address is 8 bits wide (I_IND..RAM8), else after
// MOVLB. Nothing for any other value.
void actDiscardedRead(PcodellNode *p, int32_t n);
// The same for an object at FSR0: MOVF POSTINC0,W for all bytes but the
// last, MOVF INDF0,W for the last.
void actDiscardedReadAtFsr0(PcodellNode *p, int32_t n);
// p.result := p.temp: a value held in a temporary.
void actValueInTemp(PcodellNode *p);

// p.operand := p's own constant (all five bytes).
void actConstant(PcodellNode *p);
// MOVLW with the low byte of p's constant.
void actConstToW(PcodellNode *p);
// p's constant (n bytes: the low 16 bits, or the 32-bit word of which a
// 24-bit store writes three bytes) into p.dest with access bit a (MOVLB
// first when BANKED).
void actConstToDest(PcodellNode *p, int32_t n, int32_t a);
// p's float constant into p.dest in the target's float layout, access bit a
// (MOVLB first when BANKED).
void actFloatToDest(PcodellNode *p, int32_t a);

// n bytes from p.result to p.dest.
void actCopyToDest(PcodellNode *p, int32_t n);
// MOVF p.result,W (after MOVLB when a is BANKED).
void actValueToW(PcodellNode *p, int32_t a);
// W to p.dest: MOVWF dest,0 in the access bank, MOVFF WREG,dest for any
// bank (a BANKED).
void actWToDest(PcodellNode *p, int32_t a);

#endif
