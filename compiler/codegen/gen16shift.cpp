// 16-bit shifts: by the count in W (RAM, FSR0, program memory) and by
// constants (RAM, FSR0, frame).
#include "gen16shift.h"

#include "cerror.h"
#include "gen16util.h"
#include "gen8shift.h"
#include "gendalvo.h"
#include "gendalvo16.h"
#include "ltinstop.h"
#include "seqhelpers.h"
#include "targetsymbols.h"

using namespace gen16util;
using namespace seqhelpers;

namespace {

uint8_t rotation(bool left) { return left ? RLCF : RRCF; }

void rotate(bool left, SymOffset x, int32_t a, SourcePos pos) { fileOp(rotation(left), x, DEST_F, a, pos); }

void clearByte(SymOffset x, int32_t a, SourcePos pos) { add(instClrf(x.sym, x.offset, a), pos); }

// [XORLW 0; BZ past the loop]; loop: BCF STATUS,0; rotate first; rotate
// second; DECFSZ WREG,F; BRA back to the BCF. The first byte rotated is the
// one the zero enters: the low byte of a left shift, the high of a right.
void loopByW(bool left, bool guard, SymOffset first, SymOffset second, int32_t a, SourcePos pos)
{
    if (guard) {
        emitXorlw(0, pos);
        ocAddBzOffset(6, pos);
    }
    clearCarry(pos);
    rotate(left, first, a, pos);
    rotate(left, second, a, pos);
    emitDecfsz(reg(tsWREG), ACCESS_BANK, pos);
    ocAddBranchOffset(-4, pos);
}

void ramShiftByW(bool left, SymOffset x, int32_t a, int32_t noGuard, SourcePos pos)
{
    loopByW(left, noGuard == 0, left ? x : hiByte(x), left ? hiByte(x) : x, a, pos);
}

// The program-memory object shifted by W: the low byte waits in INDF1, the
// high byte in TABLAT.
void romShiftByW(bool left, SourcePos pos)
{
    const SymOffset tablat = reg(tsTABLAT);
    const SymOffset scratch = reg(tsINDF1);
    emitXorlw(0, pos);
    ocAddBzOffset(14, pos);
    add(instTblrdPostinc(), pos);
    emitMovff(tablat, scratch, pos);
    add(instTblrd(), pos);
    loopByW(left, false, left ? scratch : tablat, left ? tablat : scratch, ACCESS_BANK, pos);
    add(instTblwtPostdec(), pos);
    emitMovff(scratch, tablat, pos);
    add(instTblwt(), pos);
}

// W into x: MOVFF WREG,x for a banked x (whose bank is not selected), else
// MOVWF x.
void storeW(SymOffset x, int32_t a, SourcePos pos)
{
    if (a == BANKED)
        emitMovff(reg(tsWREG), x, pos);
    else
        emitMovwf(x, ACCESS_BANK, pos);
}

// count times: BCF STATUS,0; rotate first; rotate second (in place).
void unrolled(bool left, uint32_t count, SymOffset first, SymOffset second, int32_t a, SourcePos pos)
{
    shiftRounds(rotation(left), static_cast<int32_t>(count), first, second, a, pos);
}

// x <<= 7 in place: the high byte takes the low byte shifted right by one
// with the old bit 8 on top; the low byte keeps only bit 0, on top.
void shl7(SymOffset x, int32_t a, SourcePos pos)
{
    clearCarry(pos);
    fileOp(RRCF, hiByte(x), DEST_F, a, pos);
    clearByte(hiByte(x), a, pos);
    emitMovff(x, hiByte(x), pos);
    fileOp(RRCF, hiByte(x), DEST_F, a, pos);
    clearByte(x, a, pos);
    fileOp(RRCF, x, DEST_F, a, pos);
}

// dst := src >> 15: bit 15 of the source.
void shr15(SymOffset src, int32_t sa, SymOffset dst, int32_t da, SourcePos pos)
{
    const SymOffset srcHi = hiByte(src);
    if (sa == BANKED && da == BANKED) {
        emitMovlb(src, pos);
        emitMovlw(0, pos);
        add(instBtfsc(srcHi.sym, srcHi.offset, 7, sa), pos);
        emitMovlw(1, pos);
        emitMovlb(dst, pos);
        emitMovwf(dst, da, pos);
    } else {
        selectBank(dst, da, pos);
        selectBank(src, sa, pos);
        clearByte(dst, da, pos);
        add(instBtfsc(srcHi.sym, srcHi.offset, 7, sa), pos);
        emitIncf(dst, da, pos);
    }
    clearByte(hiByte(dst), da, pos);
}

void indShift(bool left, int32_t n, SourcePos pos)
{
    const uint32_t c = static_cast<uint32_t>(n) & 0xFF;
    const SymOffset postinc = reg(tsPOSTINC0);
    const SymOffset postdec = reg(tsPOSTDEC0);
    if (c == 0) {
        cerror(2060);
        return;
    }
    if (left) {
        if (c <= 3) {
            unrolled(true, c, postinc, postdec, ACCESS_BANK, pos);
        } else {
            emitMovlw(static_cast<int32_t>(c), pos);
            loopByW(true, false, postinc, postdec, ACCESS_BANK, pos);
        }
        return;
    }
    // A right shift starts from the high byte.
    fileOp(MOVF, postinc, DEST_F, ACCESS_BANK, pos);
    if (c <= 2) {
        unrolled(false, c - 1, postdec, postinc, ACCESS_BANK, pos);
        clearCarry(pos);
        rotate(false, postdec, ACCESS_BANK, pos);
        rotate(false, reg(tsINDF0), ACCESS_BANK, pos);
        return;
    }
    emitMovlw(static_cast<int32_t>(c), pos);
    loopByW(false, false, postdec, postinc, ACCESS_BANK, pos);
    // The loop ends on the high byte; the value at FSR0 is read from the low.
    fileOp(MOVF, postdec, DEST_F, ACCESS_BANK, pos);
}

// A frame variable away from offset 0, reached through PLUSW2 after MOVLW of
// the byte's offset; first is the byte a shift starts with (the low byte for
// a left shift, the high byte for a right one).
void farFrameShift(bool left, int32_t off, uint32_t c, SourcePos pos)
{
    const int32_t first = left ? off : off + 1;
    const int32_t second = left ? off + 1 : off;
    const SymOffset plusw2 = reg(tsPLUSW2);
    if (c == 1) {
        clearCarry(pos);
        emitMovlw(first, pos);
        rotate(left, plusw2, ACCESS_BANK, pos);
        emitMovlw(second, pos);
        rotate(left, plusw2, ACCESS_BANK, pos);
    } else if (c == 8) {
        // FSR0L holds the byte while W holds the offsets.
        emitMovlw(first, pos);
        emitMovff(plusw2, reg(tsFSR0L), pos);
        clearByte(plusw2, ACCESS_BANK, pos);
        emitMovlw(second, pos);
        emitMovff(reg(tsFSR0L), plusw2, pos);
    } else if (c == 15) {
        // The first byte's outer bit goes through the carry to the far end.
        emitMovlw(first, pos);
        rotate(!left, plusw2, ACCESS_BANK, pos);
        clearByte(plusw2, ACCESS_BANK, pos);
        emitMovlw(second, pos);
        clearByte(plusw2, ACCESS_BANK, pos);
        rotate(!left, plusw2, ACCESS_BANK, pos);
    } else if (c >= 16) {
        emitMovlw(first, pos);
        clearByte(plusw2, ACCESS_BANK, pos);
        emitMovlw(second, pos);
        clearByte(plusw2, ACCESS_BANK, pos);
    } else {
        // W carries the offsets, so FSR0L counts.
        emitMovlw(static_cast<int32_t>(c), pos);
        emitMovwf(reg(tsFSR0L), ACCESS_BANK, pos);
        clearCarry(pos);
        emitMovlw(first, pos);
        rotate(left, plusw2, ACCESS_BANK, pos);
        emitMovlw(second, pos);
        rotate(left, plusw2, ACCESS_BANK, pos);
        emitDecfsz(reg(tsFSR0L), ACCESS_BANK, pos);
        ocAddBranchOffset(-6, pos);
    }
}

void frameShlAtZero(uint32_t c, SourcePos pos)
{
    const SymOffset postinc = reg(tsPOSTINC2);
    const SymOffset postdec = reg(tsPOSTDEC2);
    const SymOffset indf = reg(tsINDF2);
    if (c == 1) {
        unrolled(true, 1, postinc, postdec, ACCESS_BANK, pos);
    } else if (c == 8) {
        emitMovff(postinc, postdec, pos);
        clearByte(indf, ACCESS_BANK, pos);
    } else if (c == 15) {
        fileOp(RRCF, indf, DEST_F, ACCESS_BANK, pos);
        clearByte(postinc, ACCESS_BANK, pos);
        clearByte(indf, ACCESS_BANK, pos);
        fileOp(RRCF, postdec, DEST_F, ACCESS_BANK, pos);
    } else if (c >= 16) {
        clearByte(postinc, ACCESS_BANK, pos);
        clearByte(postdec, ACCESS_BANK, pos);
    } else if (c <= 7 || c == 11) {
        emitMovlw(static_cast<int32_t>(c), pos);
        loopByW(true, false, postinc, postdec, ACCESS_BANK, pos);
    } else {
        emitMovf(indf, ACCESS_BANK, pos);
        clearByte(postinc, ACCESS_BANK, pos);
        gen8WShlLiteral(static_cast<int32_t>(c - 8), pos);
        emitMovwf(postdec, ACCESS_BANK, pos);
    }
}

void frameShrAtZero(uint32_t c, SourcePos pos)
{
    const SymOffset postinc = reg(tsPOSTINC2);
    const SymOffset postdec = reg(tsPOSTDEC2);
    const SymOffset preinc = reg(tsPREINC2);
    const SymOffset indf = reg(tsINDF2);
    if (c == 1) {
        fileOp(MOVF, postinc, DEST_F, ACCESS_BANK, pos);
        unrolled(false, 1, postdec, indf, ACCESS_BANK, pos);
    } else if (c == 8) {
        fileOp(MOVF, postinc, DEST_F, ACCESS_BANK, pos);
        emitMovff(postdec, postinc, pos);
        clearByte(postdec, ACCESS_BANK, pos);
    } else if (c == 15) {
        fileOp(RLCF, preinc, DEST_F, ACCESS_BANK, pos);
        clearByte(postdec, ACCESS_BANK, pos);
        clearByte(indf, ACCESS_BANK, pos);
        fileOp(RLCF, indf, DEST_F, ACCESS_BANK, pos);
    } else if (c >= 16) {
        clearByte(postinc, ACCESS_BANK, pos);
        clearByte(postdec, ACCESS_BANK, pos);
    } else if (c <= 7 || c == 11) {
        // The loop goes back to the MOVF that steps onto the high byte.
        emitMovlw(static_cast<int32_t>(c), pos);
        fileOp(MOVF, postinc, DEST_F, ACCESS_BANK, pos);
        unrolled(false, 1, postdec, indf, ACCESS_BANK, pos);
        emitDecfsz(reg(tsWREG), ACCESS_BANK, pos);
        ocAddBranchOffset(-5, pos);
    } else {
        emitMovf(preinc, ACCESS_BANK, pos);
        clearByte(postdec, ACCESS_BANK, pos);
        gen8WShrLiteral(static_cast<int32_t>(c - 8), pos);
        emitMovwf(indf, ACCESS_BANK, pos);
    }
}

void frameShift(bool left, int32_t off, int32_t n, SourcePos pos)
{
    const uint32_t c = static_cast<uint32_t>(n) & 0xFF;
    if (c == 0)
        return;
    if (!atFrameZero(off))
        farFrameShift(left, off, c, pos);
    else if (left)
        frameShlAtZero(c, pos);
    else
        frameShrAtZero(c, pos);
}

} // namespace

void gen16ShlW(SymOffset x, int32_t a, int32_t noGuard, SourcePos pos) { ramShiftByW(true, x, a, noGuard, pos); }
void gen16ShrW(SymOffset x, int32_t a, int32_t noGuard, SourcePos pos) { ramShiftByW(false, x, a, noGuard, pos); }

void gen16IndShlW(SourcePos pos) { loopByW(true, true, reg(tsPOSTINC0), reg(tsPOSTDEC0), ACCESS_BANK, pos); }

void gen16IndShrW(SourcePos pos)
{
    fileOp(MOVF, reg(tsPOSTINC0), DEST_F, ACCESS_BANK, pos);
    loopByW(false, true, reg(tsPOSTDEC0), reg(tsPOSTINC0), ACCESS_BANK, pos);
}

void gen16RomShlAssign(SourcePos pos) { romShiftByW(true, pos); }
void gen16RomShrAssign(SourcePos pos) { romShiftByW(false, pos); }

void gen16ShlLiteral(SymOffset src, int32_t sa, SymOffset dst, int32_t da, int32_t n, SourcePos pos)
{
    const uint32_t c = static_cast<uint32_t>(n);
    const SymOffset dstHi = hiByte(dst);
    if (c == 0) {
        copyUnlessSame(src, dst, 2, pos);
    } else if (c == 1 && sameLocation(src, dst)) {
        selectBank(dst, da, pos);
        unrolled(true, 1, dst, dstHi, da, pos);
    } else if (c == 1) {
        selectBank(src, sa, pos);
        clearCarry(pos);
        fileOp(RLCF, src, DEST_W, sa, pos);
        storeW(dst, da, pos);
        fileOp(RLCF, hiByte(src), DEST_W, sa, pos);
        storeW(dstHi, da, pos);
    } else if (c <= 3) {
        emitMovlb(dst, pos);
        copyUnlessSame(src, dst, 2, pos);
        unrolled(true, c, dst, dstHi, da, pos);
    } else if (c <= 6) {
        emitMovlw(static_cast<int32_t>(c), pos);
        copyUnlessSame(src, dst, 2, pos);
        selectBank(dst, da, pos);
        gen16ShlW(dst, da, 1, pos);
    } else if (c == 7) {
        copyUnlessSame(src, dst, 2, pos);
        selectBank(dst, da, pos);
        shl7(dst, da, pos);
    } else if (c <= 10) {
        emitMovff(src, dstHi, pos);
        selectBank(dst, da, pos);
        for (uint32_t i = 8; i < c; ++i) {
            clearCarry(pos);
            rotate(true, dstHi, da, pos);
        }
        clearByte(dst, da, pos);
    } else if (c <= 15) {
        // The source's low byte rotated left by c - 8 in W, with the bits
        // that came round masked off; the source is not written.
        selectBank(src, sa, pos);
        fileOp(RRNCF, src, DEST_W, sa, pos);
        for (uint32_t i = c; i < 15; ++i)
            fileOp(RRNCF, reg(tsWREG), DEST_F, ACCESS_BANK, pos);
        emitAndlw(0xFF << (c - 8), pos);
        selectBank(dst, da, pos);
        emitMovwf(dstHi, da, pos);
        clearByte(dst, da, pos);
    } else {
        selectBank(dst, da, pos);
        clearByte(dstHi, da, pos);
        clearByte(dst, da, pos);
    }
}

void gen16ShrLiteral(SymOffset src, int32_t sa, SymOffset dst, int32_t da, int32_t n, SourcePos pos)
{
    const uint32_t c = static_cast<uint32_t>(n);
    const SymOffset dstHi = hiByte(dst);
    if (c == 0) {
        copyUnlessSame(src, dst, 2, pos);
    } else if (c == 8) {
        emitMovff(hiByte(src), dst, pos);
        selectBank(dst, da, pos);
        clearByte(dstHi, da, pos);
    } else if (c == 15) {
        shr15(src, sa, dst, da, pos);
    } else if (c <= 3) {
        copyUnlessSame(src, dst, 2, pos);
        selectBank(dst, da, pos);
        if (c < 3) {
            unrolled(false, c, dstHi, dst, da, pos);
            return;
        }
        // The carry rotates junk into the top three bits; the mask removes it.
        for (int i = 0; i < 3; ++i) {
            rotate(false, dstHi, da, pos);
            rotate(false, dst, da, pos);
        }
        emitMovlw(0x1F, pos);
        emitAndwf(dstHi, DEST_F, da, pos);
    } else {
        copyUnlessSame(src, dst, 2, pos);
        selectBank(dst, da, pos);
        emitMovlw(static_cast<int32_t>(c), pos);
        clearCarry(pos);
        rotate(false, dstHi, da, pos);
        rotate(false, dst, da, pos);
        fileOp(DECF, reg(tsWREG), DEST_W, ACCESS_BANK, pos);
        ocAddBnzOffset(-4, pos);
    }
}

void gen16IndShlLiteral(int32_t n, SourcePos pos) { indShift(true, n, pos); }
void gen16IndShrLiteral(int32_t n, SourcePos pos) { indShift(false, n, pos); }
void gen16FrameShlLiteral(int32_t off, int32_t n, SourcePos pos) { frameShift(true, off, n, pos); }
void gen16FrameShrLiteral(int32_t off, int32_t n, SourcePos pos) { frameShift(false, off, n, pos); }
