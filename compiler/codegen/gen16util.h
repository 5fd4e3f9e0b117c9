// Small helpers of the 16-bit and pointer sequences: appending a record,
// file-register instructions by opcode, the bytes of operands and constants.
#ifndef GEN16UTIL_H
#define GEN16UTIL_H

#include <cstdint>

#include "instdalvo.h"
#include "olayer.h"
#include "sourcepos.h"
#include "symoffset.h"

namespace gen16util {

inline void add(Instruction *ins, SourcePos pos) { ocAddInst(ins, pos); }

// opcode x,d,a for any file-register opcode the caller passes.
inline void fileOp(uint8_t opcode, SymOffset x, int32_t d, int32_t a, SourcePos pos)
{
    add(instFileOp(opcode, x.sym, x.offset, d, a), pos);
}

// A register the sequence names itself, at offset 0.
inline SymOffset reg(SymtblEntry *sym) { return symAt(sym); }

inline SymOffset hiByte(SymOffset x) { return symPlus(x, 1); }

// One location: the same symbol at the same offset.
inline bool sameLocation(SymOffset x, SymOffset y) { return x.sym == y.sym && x.offset == y.offset; }

// The low and high bytes of a 16-bit constant.
inline int32_t lo(int32_t k) { return k & 0xFF; }
inline int32_t hi(int32_t k) { return (k >> 8) & 0xFF; }

} // namespace gen16util

#endif
