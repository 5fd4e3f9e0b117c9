// Multiplication, division and shifts by a constant (24 and 32 bits).
#include "genmulconst.h"

#include "cerror.h"
#include "gen16util.h"
#include "gen24seq.h"
#include "genwideseq.h"
#include "gen32seq.h"
#include "gendalvo.h"
#include "gendalvo16.h"
#include "instdalvo.h"
#include "ltinstop.h"
#include "olayer.h"
#include "targetsymbols.h"

namespace {

using gen16util::add;
using gen16util::fileOp;
using gen16util::reg;
using gen16util::sameLocation;

void clearByte(SymOffset x, int32_t a, SourcePos pos) { add(instClrf(x.sym, x.offset, a), pos); }

// BCF STATUS,C: the zero a logical shift moves in.
void clearCarry(SourcePos pos) { add(instBcf(tsSTATUS, 0, 0, ACCESS_BANK), pos); }

// MOVLB of dst, for a banked dst only.
void selectBank(SymOffset dst, int32_t a, SourcePos pos)
{
    if (a)
        emitMovlb(dst, pos);
}

void copyUnlessSame(SymOffset src, SymOffset dst, int n, SourcePos pos)
{
    if (!sameLocation(src, dst))
        genCopyBytes(src, dst, n, pos);
}

// |k| without overflow (INT32_MIN gives 2^31).
uint32_t magnitude(int32_t k) { return k < 0 ? 0u - static_cast<uint32_t>(k) : static_cast<uint32_t>(k); }

// x := -x in place: NEGF sets the carry exactly when the low byte was 0, and
// the ADDWFC chain adds it into the complemented upper bytes.
void negate(int n, SymOffset x, int32_t a, SourcePos pos)
{
    emitNegf(x, a, pos);
    for (int i = 1; i < n; ++i)
        emitComf(symPlus(x, i), DEST_F, a, pos);
    emitMovlw(0, pos);
    for (int i = 1; i < n; ++i)
        fileOp(ADDWFC, symPlus(x, i), DEST_F, a, pos);
}

// One pass of a one-bit rotate through the carry over all n bytes: RLCF
// from byte 0 up, RRCF from the top byte down.
void rotatePass(int n, bool left, SymOffset x, int32_t a, SourcePos pos)
{
    for (int i = 0; i < n; ++i)
        fileOp(left ? RLCF : RRCF, symPlus(x, left ? i : n - 1 - i), DEST_F, a, pos);
}

// rounds times a logical one-bit shift of x in place.
void shiftRounds(int n, int rounds, bool left, SymOffset x, int32_t a, SourcePos pos)
{
    for (int r = 0; r < rounds; ++r) {
        clearCarry(pos);
        rotatePass(n, left, x, a, pos);
    }
}

// The loop body of a shift by W: BCF and the rotate pass; the caller's loop
// end branches back over it and its own decrement, n + 2 records.
int32_t loopBackCount(int n) { return -(n + 2); }

// dst := src moved up by one byte, byte 0 cleared (top byte first).
void moveUpOneByte(int n, SymOffset dst, SymOffset src, int32_t a, SourcePos pos)
{
    for (int i = n - 1; i >= 1; --i)
        emitMovff(symPlus(src, i - 1), symPlus(dst, i), pos);
    selectBank(dst, a, pos);
    clearByte(dst, a, pos);
}

// dst := src moved down by m bytes (bottom byte first), the m top bytes
// cleared from the top down.
void moveDownBytes(int n, int m, SymOffset dst, SymOffset src, int32_t a, SourcePos pos)
{
    for (int i = 0; i + m < n; ++i)
        emitMovff(symPlus(src, i + m), symPlus(dst, i), pos);
    selectBank(dst, a, pos);
    for (int i = n - 1; i >= n - m; --i)
        clearByte(symPlus(dst, i), a, pos);
}

// Operand B := k and the routine called; operand A is loaded by the caller.
void callWithConstant(int n, uint32_t k, SymtblEntry *routine, SourcePos pos)
{
    wideStoreLiteral(n, reg(n == 3 ? tsBARGB2 : tsBARGB3), ACCESS_BANK, k, pos);
    genCall(routine, pos);
}

// dst := src op k through the math library: src to operand A, k to operand
// B, the call, the result bytes (at result upward) to dst.
void libraryPath(int n, SymOffset dst, SymOffset src, uint32_t k, SymtblEntry *routine, SymtblEntry *result,
                 SourcePos pos)
{
    genCopyBytes(src, reg(n == 3 ? tsAARGB2 : tsAARGB3), n, pos);
    callWithConstant(n, k, routine, pos);
    genCopyBytes(reg(result), dst, n, pos);
}

// Logical shift of 32 bits by a count that no short form covers: count
// passes with the count in W; shl ends with DECFSZ/BRA, shr with DECF/BNZ.
void shiftLoop(bool left, SymOffset dst, int32_t a, int32_t count, SourcePos pos)
{
    emitMovlw(count, pos);
    clearCarry(pos);
    rotatePass(4, left, dst, a, pos);
    if (left) {
        emitDecfsz(reg(tsWREG), ACCESS_BANK, pos);
        ocAddBranchOffset(loopBackCount(4), pos);
    } else {
        fileOp(DECF, reg(tsWREG), DEST_W, ACCESS_BANK, pos);
        ocAddBnzOffset(loopBackCount(4), pos);
    }
}

// dst := the 4 bytes at FSR2, walking up with POSTINC2 and back to byte 0.
void copyFrameSlotAtFsr2(SymOffset dst, SourcePos pos)
{
    for (int i = 0; i < 3; ++i)
        emitMovff(reg(tsPOSTINC2), symPlus(dst, i), pos);
    emitMovff(reg(tsPOSTDEC2), symPlus(dst, 3), pos);
    for (int i = 0; i < 2; ++i)
        fileOp(MOVF, reg(tsPOSTDEC2), DEST_F, ACCESS_BANK, pos);
}

} // namespace

void gen24MulLiteral(SymOffset dst, SymOffset src, int32_t k, int32_t a, SourcePos pos)
{
    if (k == -1) {
        copyUnlessSame(src, dst, 3, pos);
        selectBank(dst, a, pos);
        negate(3, dst, a, pos);
        return;
    }
    int n = log2(magnitude(k));
    if (n >= 24) {
        selectBank(dst, a, pos);
        for (int i = 0; i < 3; ++i)
            clearByte(symPlus(dst, i), a, pos);
        return;
    }
    if (n == 0) {
        copyUnlessSame(src, dst, 3, pos);
        return;
    }
    if (n == 1 || n == 2) {
        copyUnlessSame(src, dst, 3, pos);
        selectBank(dst, a, pos);
        shiftRounds(3, n, true, dst, a, pos);
    } else if (n == 8) {
        moveUpOneByte(3, dst, src, a, pos);
    } else {
        libraryPath(3, dst, src, static_cast<uint32_t>(k), tsFXM2424S, tsAARGB5, pos);
        return;
    }
    if (k < 0)
        negate(3, dst, a, pos);
}

void gen32MulLiteral(SymOffset dst, SymOffset src, int32_t k, int32_t a, SourcePos pos)
{
    if (k == -1) {
        copyUnlessSame(src, dst, 4, pos);
        selectBank(dst, a, pos);
        negate(4, dst, a, pos);
        return;
    }
    int n = log2(magnitude(k));
    if (n == 0) {
        copyUnlessSame(src, dst, 4, pos);
        return;
    }
    if (n >= 1 && n <= 3) {
        copyUnlessSame(src, dst, 4, pos);
        selectBank(dst, a, pos);
        shiftRounds(4, n, true, dst, a, pos);
    } else if (n == 8) {
        moveUpOneByte(4, dst, src, a, pos);
    } else {
        libraryPath(4, dst, src, static_cast<uint32_t>(k), tsFXM3232, tsAARGB7, pos);
        return;
    }
    if (k < 0)
        negate(4, dst, a, pos);
}

void gen32DivLiteral(SymOffset dst, SymOffset src, int32_t k, int32_t a, int32_t isSigned, SourcePos pos)
{
    // A constant divisor of 0 is an error in the source, as for the narrower
    // divisions: no code, not even the library call.
    if (k == 0) {
        cerror(1104);
        return;
    }
    if (isSigned) {
        if (k == -1) {
            copyUnlessSame(src, dst, 4, pos);
            selectBank(dst, a, pos);
            negate(4, dst, a, pos);
        } else {
            libraryPath(4, dst, src, static_cast<uint32_t>(k), tsFXD3232S, tsAARGB3, pos);
        }
        return;
    }
    // An unsigned divisor is an unsigned number: one with the top bit set is
    // not -1 or minus a power of two (the quotient is 0 or 1).
    const uint32_t divisor = static_cast<uint32_t>(k);
    const int n = log2(divisor);
    switch (n) {
    case 0:
        copyUnlessSame(src, dst, 4, pos);
        break;
    case 1:
    case 2:
        copyUnlessSame(src, dst, 4, pos);
        selectBank(dst, a, pos);
        shiftRounds(4, n, false, dst, a, pos);
        break;
    case 3:
        // MOVFF leaves W alone, so the count may be loaded before the copy.
        emitMovlw(3, pos);
        copyUnlessSame(src, dst, 4, pos);
        selectBank(dst, a, pos);
        clearCarry(pos);
        rotatePass(4, false, dst, a, pos);
        emitDecfsz(reg(tsWREG), ACCESS_BANK, pos);
        ocAddBranchOffset(loopBackCount(4), pos);
        break;
    case 8:
        moveDownBytes(4, 1, dst, src, a, pos);
        break;
    default:
        libraryPath(4, dst, src, divisor, tsFXD3232U, tsAARGB3, pos);
        break;
    }
}

void gen32FrameMulLiteral(SymOffset dst, int32_t o, int32_t k, int32_t a, SourcePos pos)
{
    if (k == -1) {
        if (o != 0) {
            emitMovlw(o, pos);
            emitMovff(reg(tsPLUSW2), dst, pos);
            for (int i = 1; i < 4; ++i) {
                fileOp(INCF, reg(tsWREG), DEST_W, ACCESS_BANK, pos);
                emitMovff(reg(tsPLUSW2), symPlus(dst, i), pos);
            }
        } else {
            copyFrameSlotAtFsr2(dst, pos);
        }
        selectBank(dst, a, pos);
        // -x = ~x + 1; INCF sets the carry exactly when byte 0 wraps.
        for (int i = 0; i < 4; ++i)
            emitComf(symPlus(dst, i), DEST_F, a, pos);
        emitIncf(dst, a, pos);
        emitMovlw(0, pos);
        for (int i = 1; i < 4; ++i)
            fileOp(ADDWFC, symPlus(dst, i), DEST_F, a, pos);
        return;
    }
    const SymOffset operand = reg(tsAARGB3);
    if (o != 0) {
        // FSR0 := FSR2 + o, the whole offset (a parameter's is negative).
        genCopyBytes(reg(tsFSR2L), reg(tsFSR0L), 2, pos);
        emitMovlw(o, pos);
        emitAddwf(reg(tsFSR0L), DEST_F, ACCESS_BANK, pos);
        emitMovlw(static_cast<int32_t>((static_cast<uint32_t>(o) >> 8) & 0xFF), pos);
        fileOp(ADDWFC, reg(tsFSR0H), DEST_F, ACCESS_BANK, pos);
        for (int i = 0; i < 3; ++i)
            emitMovff(reg(tsPOSTINC0), symPlus(operand, i), pos);
        emitMovff(reg(tsINDF0), symPlus(operand, 3), pos);
    } else {
        copyFrameSlotAtFsr2(operand, pos);
    }
    callWithConstant(4, static_cast<uint32_t>(k), tsFXM3232, pos);
    genCopyBytes(reg(tsAARGB7), dst, 4, pos);
}

void gen32ShlLiteral(SymOffset src, int32_t aSrc, SymOffset dst, int32_t a, int32_t count, SourcePos pos)
{
    (void)aSrc;
    switch (count) {
    case 0:
        copyUnlessSame(src, dst, 4, pos);
        return;
    case 1:
    case 2:
        copyUnlessSame(src, dst, 4, pos);
        selectBank(dst, a, pos);
        shiftRounds(4, count, true, dst, a, pos);
        return;
    case 8:
        moveUpOneByte(4, dst, src, a, pos);
        return;
    default:
        copyUnlessSame(src, dst, 4, pos);
        selectBank(dst, a, pos);
        shiftLoop(true, dst, a, count, pos);
        return;
    }
}

void gen32ShrLiteral(SymOffset src, int32_t aSrc, SymOffset dst, int32_t a, int32_t count, SourcePos pos)
{
    (void)aSrc;
    switch (count) {
    case 0:
        copyUnlessSame(src, dst, 4, pos);
        return;
    case 1:
    case 2:
        copyUnlessSame(src, dst, 4, pos);
        selectBank(dst, a, pos);
        shiftRounds(4, count, false, dst, a, pos);
        return;
    case 8:
    case 16:
    case 24:
        moveDownBytes(4, count / 8, dst, src, a, pos);
        return;
    default:
        copyUnlessSame(src, dst, 4, pos);
        selectBank(dst, a, pos);
        shiftLoop(false, dst, a, count, pos);
        return;
    }
}
