// Actions of the assignments I_MOV8 .. I_MOVX: to RAM objects, to
// program-memory objects and to frame slots.
//
// The left kid is the object (its loc; for a frame slot loc.offset is the
// offset f from FSR2), the right kid the value. The assignment's own value
// for an enclosing expression is the object itself (p.result := obj), the
// constant (p.operand := the right kid's), or W; a volatile object's is the
// value written (the source, or a temporary), so that the object is not
// read again.
#ifndef ACTMOVE_H
#define ACTMOVE_H

#include <cstdint>

#include "actsupport.h"

// The constant k (the right kid's, n bytes) into the object with access bit
// a (MOVLB first when BANKED); p.operand := k.
void actStoreConst(PcodellNode *p, int32_t n, int32_t a);
// MOVWF obj (after MOVLB when a is BANKED); the value stays in W.
void actStoreW(PcodellNode *p, int32_t a);
// n bytes from the right kid's value to the object by MOVFF, ascending;
// p.result := obj.
void actCopyToObject(PcodellNode *p, int32_t n);
// In-action: the right kid computes straight into the object (R.dest :=
// obj), or into a temporary of p's when the object is volatile. The
// post-action actStoreComputed then copies the temporary into the object
// (one write a byte) and p.result := the temporary; else p.result := obj.
void actComputeIntoObject(PcodellNode *p);
void actStoreComputed(PcodellNode *p);
// In-action of a structure assigned to a volatile object whose value is not
// used: the right kid computes straight into the object. Every computation
// of a structure writes each byte of its destination once and reads none
// of it, so the object sees one write a byte and no read.
void actComputeStraightIntoObject(PcodellNode *p);

// n bytes from the right kid's RAM value to the program-memory object whose
// address has `bytes` bytes (2 near, 3 far): the table pointer loaded, each
// byte through TABLAT and TBLWT*+, the last TBLWT*. p.result := the RAM
// value (the written value is never read back from program memory).
void actStoreRom(PcodellNode *p, int32_t n, int32_t bytes);
// The constant's n bytes to the program-memory object the left kid (vNrom)
// addressed with the table pointer; p.operand := the constant.
void actStoreRomConst(PcodellNode *p, int32_t n);

// A byte constant into the frame slot; keep: p.operand := the constant too.
void actFrameStoreConst(PcodellNode *p, int32_t keep);
// The byte at the right kid's value into the frame slot through PLUSW2, also
// for offset 0 (MOVLW f; MOVFF src,PLUSW2), then read back into W, or copied
// to p.dest.
void actFrameStoreByteToW(PcodellNode *p);
void actFrameStoreByteToDest(PcodellNode *p);
// n bytes (1 to 4, or kSizeX: the operand size) of the right kid's value
// into the frame slot; with toDest the value is copied to p.dest as well.
void actFrameStore(PcodellNode *p, int32_t n, int32_t toDest);
// The initial values of an automatic variable into its frame slot (the left
// kid, a pstk).
void actInitAuto(PcodellNode *p);

#endif
