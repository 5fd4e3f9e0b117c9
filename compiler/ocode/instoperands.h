// Where the operands of a Dalvo file-register instruction lie, by opcode:
// the passes and the interrupt-context analysis read instructions by these
// shapes (see instdalvo.h for the operand order).
#ifndef INSTOPERANDS_H
#define INSTOPERANDS_H

#include <cstdint>

// The instruction takes f, d, a: its result goes to W or back to the
// register as operand 1 says.
bool hasDestinationBit(uint8_t opcode);

// The index of the access bit a of a file-register instruction (2 after
// f, d or f, bit; 1 after f alone), or -1 for an instruction without one.
int accessBitIndex(uint8_t opcode);

#endif
