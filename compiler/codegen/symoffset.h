// Operands of the sequence generators.
//
// Every code-generation operation names a data-memory operand as a symbol (a
// variable, a temporary or a target register) with a signed byte offset, the
// SymOffset of the p-code nodes. Multi-byte values are little-endian: byte i
// of x is symPlus(x, i).
#ifndef SYMOFFSET_H
#define SYMOFFSET_H

#include <cstdint>

#include "pcodell.h"

inline SymOffset symAt(SymtblEntry *sym, int32_t offset = 0)
{
    SymOffset x;
    x.sym = sym;
    x.offset = offset;
    return x;
}

inline SymOffset symPlus(SymOffset x, int32_t i)
{
    x.offset += i;
    return x;
}

// The destination bit d of a file-register instruction.
enum : int32_t {
    DEST_W = 0,     // the result goes to W
    DEST_F = 1,     // the result goes back to the file register
};

// The access bit a of a file-register instruction.
enum : int32_t {
    ACCESS_BANK = 0,    // the access bank
    BANKED = 1,         // the bank BSR selects (the caller emits MOVLB first)
};

#endif
