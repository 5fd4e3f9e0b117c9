// Small steps the shift, multiply, divide and increment sequences share.
#ifndef SEQHELPERS_H
#define SEQHELPERS_H

#include <cstdint>

#include "gen16util.h"
#include "gendalvo.h"
#include "gendalvo16.h"
#include "targetsymbols.h"

namespace seqhelpers {

// MOVLB for x when a is 1 (banked).
inline void selectBank(SymOffset x, int32_t a, SourcePos pos)
{
    if (a == BANKED)
        emitMovlb(x, pos);
}

// BCF STATUS,0: the next rotation through the carry brings in a zero.
inline void clearCarry(SourcePos pos) { gen16util::add(instBcf(tsSTATUS, 0, 0, ACCESS_BANK), pos); }

// dst := src for n bytes, left out when they are one location.
inline void copyUnlessSame(SymOffset src, SymOffset dst, int32_t n, SourcePos pos)
{
    if (!gen16util::sameLocation(src, dst))
        genCopyBytes(src, dst, n, pos);
}

// count times: BCF STATUS,0; rotation first,F,a; rotation second,F,a: a
// shift of a 16-bit value by one bit per round, the zero entering at first.
inline void shiftRounds(uint8_t rotation, int32_t count, SymOffset first, SymOffset second, int32_t a,
                        SourcePos pos)
{
    for (int32_t i = 0; i < count; ++i) {
        clearCarry(pos);
        gen16util::fileOp(rotation, first, DEST_F, a, pos);
        gen16util::fileOp(rotation, second, DEST_F, a, pos);
    }
}

// Frame offsets are bytes: offset 0 is reached through INDF2.
inline bool atFrameZero(int32_t off) { return (off & 0xFF) == 0; }

} // namespace seqhelpers

#endif
