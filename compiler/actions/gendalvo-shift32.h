// Actions of the 32-bit shifts by the count in W or by a constant: a copy
// of a value shifted into a destination, shift assignments in place on a
// named object, through a pointer copied into FSR0 and on a frame object;
// and the shifts by whole bytes that only move bytes (one byte of a long
// into W, a byte from W into a long, a value read through FSR0 shifted
// right by 8 or 16).
// Every right shift is logical (a zero enters bit 31). A count is read as
// the unsigned low byte of its constant.
//
// The conventions of actsupport.h hold.
#ifndef GENDALVO_SHIFT32_H
#define GENDALVO_SHIFT32_H

#include <cstdint>

#include "actsupport.h"

// Where the shifted object lies and what the rule yields.
enum class Shift32 : uint8_t {
    Copy,      // the left kid's value copied to p.dest and shifted there
    Named,     // the named object at the left kid's loc, in place; p.result := it
    Pointer,   // the object at the pointer (LL kid's value) copied into FSR0
    PointerCopy,   // the same, then the shifted value to p.dest
    Frame,     // the frame object at the LL kid's offset
};

// Shift by the count in W, left (left 1) or right. a is the access bit of
// the destination (Copy) or of the object (Named).
void act32ShiftW(PcodellNode *p, int32_t left, Shift32 where, int32_t a);
// Shift by the right kid's constant (its own when own is 1, else the one it
// carries); aSrc, a the access bits of the source and of the destination.
// Only a banked named right shift selects the bank in the action too (the
// sequence selects it again: the optimizer's to remove).
void act32ShiftLit(PcodellNode *p, int32_t left, Shift32 where, int32_t own, int32_t aSrc, int32_t a);


// Whole-byte idioms. Each rule applies to one count, which the matcher
// checks and the action asserts.
// W := byte count/8 of the LL kid's value (a its access bit).
void act32ByteToW(PcodellNode *p, int32_t count, int32_t a);
// p.dest := W << count (byte count/8 from W, the others cleared); a is the
// destination's access bit.
void act32ByteFromW(PcodellNode *p, int32_t count, int32_t a);
// p.dest := the value at FSR0 (the pointer kid computed there by the
// pre-action act8PointerToFsr0) >> count, count 8 or 16.
void act32IndShrBytes(PcodellNode *p, int32_t count, int32_t a);

#endif
