// What the unit's code does with its interrupt routines once every
// instruction has its final size (after the optimizer).
//
// The code that an absolute code section of this file puts at a vector
// (0x08 high priority, 0x18 low) is followed from the vector (for 0x08 not
// past 0x18, where the other vector's code begins) up to its first GOTO,
// BRA, CALL, RETURN or RETFIE that no skip instruction stands before,
// through the conditional branches on the way: its jumps are the
// vector's. A '#pragma interrupt'
// routine reached so from 0x18 is error 1233, a '#pragma interruptlow'
// routine from 0x08 warning 2097, and a function this file defines without
// an interrupt pragma and without a RETFIE of its own error 1234, each at
// the jump. A CALL or RCALL on that way is error 1238 when it calls a
// function this file defines (warning 2100 for other code, which the file
// cannot see; a routine's call is 1231): a vector must jump. Code made
// from C on the way (a frame's set-up, a statement), which changes the
// interrupted code's registers and stack before a routine saves them, and
// a RETURN there, which leaves the interrupts off, are error 1239. A jump
// to another file's code is that file's to know.
//
// Elsewhere, a routine is reached as a function: a CALL or RCALL of one in
// inline assembly is error 1231 (a call from C is the translation's,
// trnreentry.h), a GOTO, BRA or conditional branch to one in inline
// assembly error 1236, and any other instruction that names one (its
// address loaded, from C or inline assembly) or an initial value that
// holds its address error 1237, once per line. The routines of other files
// are the link's to see.
#ifndef GENISRVECTORS_H
#define GENISRVECTORS_H

struct OCode;

void checkInterruptVectors(const OCode *head);

#endif
