// Actions of the rules that copy a structure or union between places reached
// through an address (a pointer, an element at a computed index, a member
// through a pointer), a frame object, the return slot, the argument being
// pushed and program memory, without a temporary of its size
// (genblockcopy.h).
#ifndef ACTBLOCKCOPY_H
#define ACTBLOCKCOPY_H

#include "actsupport.h"

// "stmt: I_MOVX(I_INDXRAMn(v16ram16),vXindf0)" and "stmt:
// I_MOVX(objXstk,vXindf0)": the structure at FSR0 through the pointer LL or
// into the frame object L.
void actCopyAtFsr0ToPointer(PcodellNode *p);
void actCopyAtFsr0ToFrame(PcodellNode *p);
// "stmt: I_MOVX(I_INDXRAMn(v16ram16),objXstk)": the frame object R through
// the pointer LL.
void actCopyFrameToPointer(PcodellNode *p);
// "stmt: I_MOVX(I_INDXRAMn(v16ram16),vXrom)" and "stmt:
// I_MOVX(objXstk,vXrom)": program memory at TBLPTR through the pointer LL or
// into the frame object L.
void actCopyTableToPointer(PcodellNode *p);
void actCopyTableToFrame(PcodellNode *p);
// "stmt: I_RETX(vXindf0)" and "stmt: I_RETX(vXrom)": the structure at FSR0
// (through the stack) or in program memory into the return slot, then the
// branch to the function's exit.
void actCopyAtFsr0ToReturn(PcodellNode *p);
void actCopyTableToReturn(PcodellNode *p);
// "args: I_ARGX(args,vXrom)": program memory at TBLPTR pushed.
void actPushFromTable(PcodellNode *p);

#endif
