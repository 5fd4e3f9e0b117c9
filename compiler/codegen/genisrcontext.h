// The part of an interrupt function's context that depends on its body.
//
// The prologue saves W, STATUS, BSR (low priority; the high priority has
// the fast-return registers) and FSR2 for every interrupt function; what
// else the interrupted code may be in the middle of using, the function
// saves when its own code changes it:
// - FSR0, when the body changes it or calls (sPreserveFsr0);
// - PRODL and PRODH, when the body writes them (a multiplication) or calls;
// - TBLPTRL, TBLPTRH, TBLPTRU and TABLAT, when the body reads or writes
//   program memory, writes them, or calls;
// - PCLATH and PCLATU, when the body writes them, reads PCL (which loads
//   them) or calls;
// - the math library's work registers (AARGB7 .. AARGB0, AEXP, BARGB3 ..
//   BARGB0 and B's exponent above BARGB0, REMB3 .. REMB0), when the body
//   writes one of them or calls anything: a math routine, or a function of
//   this file or another, which may call math routines in turn;
// - the whole section ".tmpdata", when the body calls a function that is
//   no math routine (directly, through a pointer, or in inline assembly):
//   the called function's temporaries share it with the interrupted code's,
//   and the linker gives it its size, the largest of every unit's part. The
//   math routines leave it alone.
// A byte that the save list names already (a variable item, the item
// section(".tmpdata"), or a section item naming the section this file
// placed the register in) is not saved twice. A function whose body does
// none of this gets no code from here.
//
// The saves nest inside the context save: on the stack the context, FSR0,
// the registers above, ".tmpdata", the save list, the frame; the epilogue
// pops them in the reverse order.
#ifndef GENISRCONTEXT_H
#define GENISRCONTEXT_H

#include <cstdint>

#include "sourcepos.h"

struct InterruptInfo;
struct OCode;
struct SymtblEntry;

// The bytes of a section, counted in 16 bits with a byte of the interrupt
// function's own temporary block: save pushes them from the section's start
// up through FSR0, else they are popped back from its end down.
void genSectionLoop(SymtblEntry *section, bool save, SourcePos pos);

// What genInterruptBodySaves pushes at every entry.
struct InterruptBodySaves {
    uint32_t registerBytes = 0;     // the registers' bytes
    bool tmpdata = false;           // and the whole ".tmpdata" (not the list's item)
};

// The saves of the registers and of ".tmpdata" above for the body: the
// records after bodyAfter (the prologue's last) up to and with bodyLast
// (the last before the epilogue). The saves go right after markContext (the
// last record of the context save), the restores are appended to the list
// (after the save list's restores). Called by the epilogue before
// sPreserveFsr0, which so sees the loops' use of FSR0.
InterruptBodySaves genInterruptBodySaves(const InterruptInfo *info, OCode *markContext, OCode *bodyAfter,
                                         OCode *bodyLast, SourcePos pos);

// Inserts the FSR0 save after markContext and its restore after markRestore
// when an instruction from markBegin through markRestore changes FSR0;
// true when it did.
bool sPreserveFsr0(OCode *markBegin, OCode *markContext, OCode *markRestore);

#endif
