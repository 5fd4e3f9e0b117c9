// What the unit's code does with its interrupt routines once every
// instruction has its final size (after the optimizer).
//
// A routine called by CALL or RCALL in inline assembly is error 1231 at the
// instruction (a call from C is the translation's, trnreentry.h). The code
// that an absolute code section of this file puts at a vector (0x08 high
// priority, 0x18 low) is followed from the vector to its first GOTO or BRA
// (for 0x08 not past 0x18, where the other vector's code begins): a
// '#pragma interrupt' routine reached from 0x18 is error 1233, a
// '#pragma interruptlow' routine reached from 0x08 warning 2097, and a
// function this file defines without an interrupt pragma and without a
// RETFIE of its own error 1234, each at the jump. A jump to another file's
// code is that file's to know.
#ifndef GENISRVECTORS_H
#define GENISRVECTORS_H

struct OCode;

void checkInterruptVectors(const OCode *head);

#endif
