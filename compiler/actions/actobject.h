// Actions of the addressing rules: address constants, objects and members at
// known locations, frame slots, members of values and of temporaries, and the
// reads of program-memory and frame objects.
//
// Most of them emit nothing: a location known at compile time goes into the
// node (loc for addresses and objects, result for values, temp for members of
// temporaries), so a member of a named structure costs no more than a named
// variable. A frame object has no symbol; loc.offset is its offset from FSR2.
#ifndef ACTOBJECT_H
#define ACTOBJECT_H

#include <cstdint>

#include "actsupport.h"

// p.loc := the identifier's symbol at offset 0.
void actAddressOf(PcodellNode *p);
// p.loc := L.loc plus R's constant, its low 16 bits taken unsigned (also for
// 24-bit program-memory addresses and frame slots).
void actAddressPlus(PcodellNode *p);
// p.loc := the node's loc at the path (a dereferenced address).
void actObjectOf(PcodellNode *p, Kid from);
// p.loc := L.loc plus p's member offset (all 32 bits).
void actMemberOf(PcodellNode *p);
// p.loc := L.result plus p's member offset: a member of a RAM value.
void actMemberOfValue(PcodellNode *p);
// p.result := the node's loc at the path: a RAM object is also a value. A
// chain rule's node marked readOnce (a wide volatile object, pcodell.h) is
// copied into a temporary of its own instead, p.result := the temporary.
void actValueAtObject(PcodellNode *p, Kid from);
// p.loc.offset := the frame offset of the identifier's symbol.
void actFrameSlot(PcodellNode *p);
// p.temp := LL.temp plus L's member offset; p.tempSize stays 0.
void actMemberOfTemp(PcodellNode *p);

// MOVLW with the low byte of p's frame offset: W addresses the slot through
// PLUSW2 for the read that follows.
void actFrameOffsetToW(PcodellNode *p);
// The frame byte at p's offset into W, or into p.dest.
void actFrameByteToW(PcodellNode *p);
void actFrameByteToDest(PcodellNode *p);
// n bytes of the frame object at p's offset into p.dest: 2 and 3 with W
// already holding the offset (actFrameOffsetToW), 4 and kSizeX loading W
// themselves.
void actFrameToDest(PcodellNode *p, int32_t n);

// The table pointer loaded with p's program-memory address of `bytes` bytes
// (2 near, 3 far).
void actLoadTablePointer(PcodellNode *p, int32_t bytes);
// The program-memory byte at the table pointer into W: TBLRD*; MOVF TABLAT,W.
void actTableByteToW(PcodellNode *p);
// n bytes from the table pointer upward into p.dest; the table pointer ends
// on the last byte. A destination TBLPTRL reads a program-memory pointer into
// the table pointer itself.
void actTableToDest(PcodellNode *p, int32_t n);

#endif
