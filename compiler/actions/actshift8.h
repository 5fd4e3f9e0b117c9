// Actions of the byte shifts << and >> and their assignments <<= and >>=
// on W, named bytes, bytes through FSR0 and frame bytes. Every right shift
// is logical: zeros enter at bit 7, for signed bytes too.
//
// A constant count is the low byte of the constant: the right kid's carried
// constant for a cnst8 kid, its own for a bare I_CNST8. Counts of 0 and of 8
// or more are the sequences' business (warnings 2060 and 2061 where they
// give them).
#ifndef ACTSHIFT8_H
#define ACTSHIFT8_H

#include <cstdint>

#include "actbyte8.h"

// W shifted by the constant count of the right kid (rules 379, 380).
void act8WShiftLit(PcodellNode *p, ShiftDir dir);

// The left kid's value copied to p.dest, then shifted there by the count in
// W (rules 381-384); a is p.dest's access bit.
void act8ShiftWInto(PcodellNode *p, ShiftDir dir, int32_t a);

// W := the operand (W or the left kid's value at `from`) shifted by 1 or 4,
// the only count the rule takes (rules 385-394).
void act8ShiftBy1or4(PcodellNode *p, ShiftDir dir, int32_t count, Place8 from);

// How an in-place shift takes its count.
enum class ShiftBy : int32_t {
    W,              // the count in W: the loop
    ConstThroughW,  // a carried constant: the byte through W
    One,            // the constant 1: a rotate through the cleared carry
    Literal,        // a carried constant: the right-shift sequence on the byte
};

// The left kid's object x (at `at`, Access or Banked) shifted in place;
// p.result := x (rules 395-403).
void act8ShiftInPlace(PcodellNode *p, ShiftDir dir, ShiftBy by, Place8 at);

// Where the count of a shift through FSR0 comes from.
enum class Count8 : int32_t {
    W,          // in W
    Carried,    // the carried constant of a cnst8 kid
    Own,        // the right kid's own constant (a bare I_CNST8)
};

// How the pointer of a shift through FSR0 reaches FSR0.
enum class PtrKid : int32_t {
    Copied,     // its value (2 bytes) copied by MOVFF
    Computed,   // computed there by the kid (pre-action act8PointerToFsr0)
};

// The byte at the pointer (the left kid's kid) shifted through FSR0. With
// the count in W the rule leaves `result`: Stmt, or W (MOVF INDF0,W); with a
// constant the value stays at INDF0 (Value: v8indf0) (rules 404-413).
void act8IndShift(PcodellNode *p, ShiftDir dir, Count8 count, Result8 result, PtrKid pointer);

// The frame byte (the left kid's pstk kid) shifted in place by the right
// kid's constant; result W loads the new value into W (rules 414-417).
void act8FrameShift(PcodellNode *p, ShiftDir dir, Result8 result);

#endif
