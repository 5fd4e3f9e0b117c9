// 16-bit increments and decrements: RAM variables, values at FSR0, frame
// variables and program-memory objects, with and without a copy.
#include "gen16incdec.h"

#include "gen16util.h"
#include "gendalvo.h"
#include "gendalvo16.h"
#include "ltinstop.h"
#include "seqhelpers.h"
#include "targetsymbols.h"
#include "tqassert.h"

using namespace gen16util;
using namespace seqhelpers;

namespace {

// The instructions of an increment or a decrement.
struct Step {
    uint8_t byOne;      // INCF or DECF
    uint8_t low;        // ADDWF or SUBWF
    uint8_t high;       // ADDWFC or SUBWFB
    bool increment;
};

const Step sInc = {INCF, ADDWF, ADDWFC, true};
const Step sDec = {DECF, SUBWF, SUBWFB, false};

// After INCF / DECF of a low byte: skip the next instruction (the step of
// the high byte) unless the low byte wrapped. INCF wraps to 0; DECF borrows
// (clears the carry) only from 0.
void skipUnlessWrapped(const Step &s, int32_t count, SourcePos pos)
{
    if (s.increment)
        ocAddBnzOffset(count, pos);
    else
        ocAddBcOffset(count, pos);
}

// MOVLW n.lo; low first,F; MOVLW n.hi; high second,F.
void stepBy(const Step &s, int32_t n, SymOffset first, SymOffset second, SourcePos pos)
{
    emitMovlw(lo(n), pos);
    fileOp(s.low, first, DEST_F, ACCESS_BANK, pos);
    emitMovlw(hi(n), pos);
    fileOp(s.high, second, DEST_F, ACCESS_BANK, pos);
}

// dst := the value at FSR0 (or frame byte 0), the pointer back on the low byte.
void copyOut(SymtblEntry *postinc, SymtblEntry *postdec, SymOffset dst, SourcePos pos)
{
    emitMovff(reg(postinc), dst, pos);
    emitMovff(reg(postdec), hiByte(dst), pos);
}

bool isFsr0(SymOffset dst)
{
    if (dst.sym != tsFSR0L)
        return false;
    const int32_t dstoff = dst.offset;
    TQ_ASSERT(dstoff == 0);
    return true;
}

// The value at FSR0 += n, FSR0 left on the high byte; the new value becomes
// the pointer.
void indPreIncIntoFsr0(int32_t n, SourcePos pos)
{
    if (n == 1) {
        emitInfsnz(reg(tsPOSTINC0), ACCESS_BANK, pos);
        emitIncf(reg(tsINDF0), ACCESS_BANK, pos);
    } else {
        stepBy(sInc, n, reg(tsPOSTINC0), reg(tsINDF0), pos);
    }
    emitMovf(reg(tsPOSTDEC0), ACCESS_BANK, pos);
    emitMovff(reg(tsINDF0), reg(tsFSR0L), pos);
    emitMovwf(reg(tsFSR0H), ACCESS_BANK, pos);
}

// The value at FSR0 += n; its old value becomes the pointer.
void indPostIncIntoFsr0(int32_t n, SourcePos pos)
{
    if (n == 1) {
        emitMovf(reg(tsPOSTINC0), ACCESS_BANK, pos);
        emitMovff(reg(tsPOSTDEC0), reg(tsPRODL), pos);
        emitInfsnz(reg(tsPOSTINC0), ACCESS_BANK, pos);
        emitIncf(reg(tsINDF0), ACCESS_BANK, pos);
        emitMovff(reg(tsPRODL), reg(tsFSR0H), pos);
        emitMovwf(reg(tsFSR0L), ACCESS_BANK, pos);
        return;
    }
    // The old value waits on the software stack; FSR1 ends where it began.
    emitMovff(reg(tsPOSTINC0), reg(tsPOSTINC1), pos);
    emitMovff(reg(tsPOSTDEC0), reg(tsINDF1), pos);
    stepBy(sInc, n, reg(tsPOSTINC0), reg(tsPOSTDEC0), pos);
    emitMovff(reg(tsPOSTDEC1), reg(tsFSR0H), pos);
    emitMovff(reg(tsINDF1), reg(tsFSR0L), pos);
}

// Frame variable at offset 0 += n / -= n by 1: the pointer walks to the
// high byte and stays there.
void frameByOneAtZero(const Step &s, SourcePos pos)
{
    if (s.increment) {
        emitInfsnz(reg(tsPOSTINC2), ACCESS_BANK, pos);
    } else {
        emitDecf(reg(tsPOSTINC2), ACCESS_BANK, pos);
        ocAddBcOffset(2, pos);
    }
    fileOp(s.byOne, reg(tsINDF2), DEST_F, ACCESS_BANK, pos);
}

void frameBy(const Step &s, int32_t off, int32_t n, SourcePos pos)
{
    if (n != 1) {
        genFrameAdvance(off, pos);
        stepBy(s, n, reg(tsPOSTINC2), reg(tsPOSTDEC2), pos);
        genFrameRetreat(off, pos);
        return;
    }
    if (atFrameZero(off)) {
        frameByOneAtZero(s, pos);
        fileOp(MOVF, reg(tsPOSTDEC2), DEST_F, ACCESS_BANK, pos);
        return;
    }
    emitMovlw(off, pos);
    fileOp(s.byOne, reg(tsPLUSW2), DEST_F, ACCESS_BANK, pos);
    skipUnlessWrapped(s, 3, pos);
    emitMovlw(off + 1, pos);
    fileOp(s.byOne, reg(tsPLUSW2), DEST_F, ACCESS_BANK, pos);
}

void framePost(const Step &s, int32_t off, SymOffset dst, int32_t n, SourcePos pos)
{
    if (n != 1) {
        genFrameAdvance(off, pos);
        copyOut(tsPOSTINC2, tsPOSTDEC2, dst, pos);
        stepBy(s, n, reg(tsPOSTINC2), reg(tsPOSTDEC2), pos);
        genFrameRetreat(off, pos);
        return;
    }
    if (atFrameZero(off)) {
        copyOut(tsPOSTINC2, tsPOSTDEC2, dst, pos);
        frameBy(s, 0, 1, pos);
        return;
    }
    // MOVLW and MOVFF between the step and the branch keep the flags.
    const SymOffset plusw2 = reg(tsPLUSW2);
    emitMovlw(off, pos);
    emitMovff(plusw2, dst, pos);
    fileOp(s.byOne, plusw2, DEST_F, ACCESS_BANK, pos);
    emitMovlw(off + 1, pos);
    emitMovff(plusw2, hiByte(dst), pos);
    skipUnlessWrapped(s, 2, pos);
    fileOp(s.byOne, plusw2, DEST_F, ACCESS_BANK, pos);
}

void framePre(const Step &s, int32_t off, SymOffset dst, int32_t n, SourcePos pos)
{
    if (n != 1) {
        genFrameAdvance(off, pos);
        stepBy(s, n, reg(tsPOSTINC2), reg(tsPOSTDEC2), pos);
        copyOut(tsPOSTINC2, tsPOSTDEC2, dst, pos);
        genFrameRetreat(off, pos);
        return;
    }
    if (atFrameZero(off)) {
        frameByOneAtZero(s, pos);
        emitMovff(reg(tsPOSTDEC2), hiByte(dst), pos);
        emitMovff(reg(tsINDF2), dst, pos);
        return;
    }
    const SymOffset plusw2 = reg(tsPLUSW2);
    emitMovlw(off, pos);
    fileOp(s.byOne, plusw2, DEST_F, ACCESS_BANK, pos);
    emitMovff(plusw2, dst, pos);
    emitMovlw(off + 1, pos);
    skipUnlessWrapped(s, 2, pos);
    fileOp(s.byOne, plusw2, DEST_F, ACCESS_BANK, pos);
    emitMovff(plusw2, hiByte(dst), pos);
}

// dst := the frame variable at off.
void frameCopy(int32_t off, SymOffset dst, SourcePos pos)
{
    if (atFrameZero(off)) {
        copyOut(tsPOSTINC2, tsPOSTDEC2, dst, pos);
        return;
    }
    emitMovlw(off, pos);
    emitMovff(reg(tsPLUSW2), dst, pos);
    emitMovlw(off + 1, pos);
    emitMovff(reg(tsPLUSW2), hiByte(dst), pos);
}

// The program-memory object += n / -= n through TABLAT; the old (post) or
// new (pre) bytes go to dst when given. Without a copy both are one form.
void romStep(const Step &s, bool pre, SymOffset dst, int32_t n, SourcePos pos)
{
    const bool copy = dst.sym != nullptr;
    const SymOffset tablat = reg(tsTABLAT);
    add(instTblrd(), pos);
    if (copy && !pre)
        emitMovff(tablat, dst, pos);
    if (n == 1) {
        fileOp(s.byOne, tablat, DEST_F, ACCESS_BANK, pos);
    } else {
        emitMovlw(lo(n), pos);
        fileOp(s.low, tablat, DEST_F, ACCESS_BANK, pos);
    }
    if (copy && pre)
        emitMovff(tablat, dst, pos);
    add(instTblwtPostinc(), pos);
    add(instTblrd(), pos);
    if (copy && !pre)
        emitMovff(tablat, hiByte(dst), pos);
    emitMovlw(hi(n), pos);
    fileOp(s.high, tablat, DEST_F, ACCESS_BANK, pos);
    add(instTblwt(), pos);
    if (copy && pre)
        emitMovff(tablat, hiByte(dst), pos);
}

} // namespace

void gen16Inc(SymOffset x, int32_t a, SourcePos pos)
{
    emitInfsnz(x, a, pos);
    emitIncf(hiByte(x), a, pos);
}

void gen16Dec(SymOffset x, int32_t a, SourcePos pos)
{
    emitDecf(x, a, pos);
    emitMovlw(0, pos);
    fileOp(SUBWFB, hiByte(x), DEST_F, a, pos);
}

void gen16IndIncBy(int32_t n, SourcePos pos)
{
    if (n == 1) {
        emitInfsnz(reg(tsPOSTINC0), ACCESS_BANK, pos);
        emitIncf(reg(tsINDF0), ACCESS_BANK, pos);
        return;
    }
    stepBy(sInc, n, reg(tsPOSTINC0), reg(tsPOSTDEC0), pos);
}

void gen16IndDecBy(int32_t n, SourcePos pos)
{
    if (n == 1) {
        emitDecf(reg(tsPOSTINC0), ACCESS_BANK, pos);
    } else {
        emitMovlw(lo(n), pos);
        emitSubwf(reg(tsPOSTINC0), DEST_F, ACCESS_BANK, pos);
    }
    emitMovlw(hi(n), pos);
    fileOp(SUBWFB, reg(tsPOSTDEC0), DEST_F, ACCESS_BANK, pos);
}

void gen16IndPreInc(SymOffset dst, int32_t n, SourcePos pos)
{
    if (isFsr0(dst)) {
        indPreIncIntoFsr0(n, pos);
        return;
    }
    gen16IndIncBy(n, pos);
    if (n == 1) {
        // FSR0 is on the high byte.
        emitMovff(reg(tsPOSTDEC0), hiByte(dst), pos);
        emitMovff(reg(tsINDF0), dst, pos);
    } else {
        copyOut(tsPOSTINC0, tsPOSTDEC0, dst, pos);
    }
}

void gen16IndPostInc(SymOffset dst, int32_t n, SourcePos pos)
{
    if (isFsr0(dst)) {
        indPostIncIntoFsr0(n, pos);
        return;
    }
    copyOut(tsPOSTINC0, tsPOSTDEC0, dst, pos);
    gen16IndIncBy(n, pos);
}

void gen16IndPreDec(SymOffset dst, int32_t n, SourcePos pos)
{
    if (isFsr0(dst)) {
        stepBy(sDec, n, reg(tsPOSTINC0), reg(tsPOSTDEC0), pos);
        genLoadIndirect(dst, 2, pos);
        return;
    }
    gen16IndDecBy(n, pos);
    copyOut(tsPOSTINC0, tsPOSTDEC0, dst, pos);
}

void gen16IndPostDec(SymOffset dst, int32_t n, SourcePos pos)
{
    if (isFsr0(dst)) {
        // The old value waits in PRODL/PRODH.
        emitMovff(reg(tsPOSTINC0), reg(tsPRODL), pos);
        emitMovff(reg(tsPOSTDEC0), reg(tsPRODH), pos);
        stepBy(sDec, n, reg(tsPOSTINC0), reg(tsPOSTDEC0), pos);
        genCopyBytes(reg(tsPRODL), dst, 2, pos);
        return;
    }
    copyOut(tsPOSTINC0, tsPOSTDEC0, dst, pos);
    gen16IndDecBy(n, pos);
}

void gen16FrameIncBy(int32_t off, int32_t n, SourcePos pos) { frameBy(sInc, off, n, pos); }
void gen16FrameDecBy(int32_t off, int32_t n, SourcePos pos) { frameBy(sDec, off, n, pos); }

void gen16FramePostInc(int32_t off, SymOffset dst, int32_t n, SourcePos pos) { framePost(sInc, off, dst, n, pos); }
void gen16FramePostDec(int32_t off, SymOffset dst, int32_t n, SourcePos pos) { framePost(sDec, off, dst, n, pos); }
void gen16FramePreInc(int32_t off, SymOffset dst, int32_t n, SourcePos pos) { framePre(sInc, off, dst, n, pos); }
void gen16FramePreDec(int32_t off, SymOffset dst, int32_t n, SourcePos pos) { framePre(sDec, off, dst, n, pos); }

void gen16FrameAddAssignLiteralValue(int32_t off, int32_t k, SymOffset dst, SourcePos pos)
{
    if ((k & 0xFFFF) != 0)
        gen16FramePreInc(off, dst, k, pos);
    else
        frameCopy(off, dst, pos);
}

void gen16FrameSubAssignLiteralValue(int32_t off, int32_t k, SymOffset dst, SourcePos pos)
{
    if ((k & 0xFFFF) != 0)
        gen16FramePreDec(off, dst, k, pos);
    else
        frameCopy(off, dst, pos);
}

void gen16RomPostInc(SymOffset dst, int32_t n, SourcePos pos) { romStep(sInc, false, dst, n, pos); }
void gen16RomPreInc(SymOffset dst, int32_t n, SourcePos pos) { romStep(sInc, true, dst, n, pos); }
void gen16RomPostDec(SymOffset dst, int32_t n, SourcePos pos) { romStep(sDec, false, dst, n, pos); }
void gen16RomPreDec(SymOffset dst, int32_t n, SourcePos pos) { romStep(sDec, true, dst, n, pos); }
