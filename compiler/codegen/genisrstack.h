// What an interrupt routine pushes onto the software stack at every entry,
// against the one bank that holds the stack without -ls.
//
// On entry a routine leaves the byte at the stack pointer alone (the
// interrupted code may be using it), then pushes W, STATUS and BSR (low
// priority), FSR2H (without -ls), what its body needs saved (FSR0, the
// product, the table pointer and latch, the code latches, the math
// registers, the whole ".tmpdata"), the bytes of every item of its save
// list, the frame pointer and its locals; its code and its epilogue write
// the free byte above them (INDF1). Without -ls the stack is one bank of
// 256 bytes, so a routine whose entry needs more runs past the bank's end
// wherever the interrupt comes: error 1232 at its pragma. The sections
// count with this file's part of them (other files may add to a section,
// the linker makes ".tmpdata" as large as the largest part), so the count
// is the least the entry pushes; the calls the routine makes push more.
#ifndef GENISRSTACK_H
#define GENISRSTACK_H

#include <cstdint>

struct InterruptInfo;
struct OCode;

// The bytes of the stack a routine's entry needs besides its save list and
// a ".tmpdata" saved for its body (the epilogue knows them: the two bytes
// it leaves alone and writes included), and whether it saves ".tmpdata".
void noteInterruptEntry(const InterruptInfo *info, uint32_t fixedBytes, bool savesTmpdata);

// Over the unit's whole output-code list, once the trees are generated:
// error 1232 for each routine noted whose entry needs more than a bank
// holds (nothing with -ls). Forgets the routines noted.
void checkInterruptStackBound(const OCode *head);

// Forgets the routines noted (a compilation that ended early).
void resetInterruptStackNotes();

#endif
