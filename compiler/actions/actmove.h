// Actions of the assignments I_MOV8 .. I_MOVX: to RAM objects, to
// program-memory objects and to frame slots.
//
// The left kid is the object (its loc; for a frame slot loc.offset is the
// offset f from FSR2), the right kid the value. The assignment's own value
// for an enclosing expression is the object itself (p.result := obj), the
// constant (p.operand := the right kid's), or W; it is never read back.
#ifndef ACTMOVE_H
#define ACTMOVE_H

#include <cstdint>

#include "actsupport.h"

// MOVWF obj (after MOVLB when a is BANKED); the value stays in W.
void actStoreW(PcodellNode *p, int32_t a);
// n bytes from the right kid's value to the object by MOVFF, ascending;
// p.result := obj.
void actCopyToObject(PcodellNode *p, int32_t n);
// In-action: the right kid computes straight into the object (R.dest :=
// obj). The post-action is actValueAtObject(Kid::L).
void actComputeIntoObject(PcodellNode *p);

// A byte constant into the frame slot; keep: p.operand := the constant too.
void actFrameStoreConst(PcodellNode *p, int32_t keep);
// The byte at the right kid's value into the frame slot.
void actFrameStoreByte(PcodellNode *p);
// The same through PLUSW2 also for offset 0 (MOVLW f; MOVFF src,PLUSW2),
// then the byte read back into W, or copied to p.dest.
void actFrameStoreByteToW(PcodellNode *p);
void actFrameStoreByteToDest(PcodellNode *p);

#endif
