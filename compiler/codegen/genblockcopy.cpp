// Block copies through the software stack or from program memory
// (genblockcopy.h).
#include "genblockcopy.h"

#include "cerror.h"
#include "gencalls.h"
#include "gendalvo16.h"
#include "gendalvoptr.h"
#include "genframe.h"
#include "instdalvo.h"
#include "ltinstop.h"
#include "olayer.h"
#include "targetsymbols.h"
#include "tqassert.h"

namespace {

void movff(SymOffset src, SymOffset dst, SourcePos pos)
{
    ocAddInst(instMovff(src.sym, src.offset, dst.sym, dst.offset), pos);
    ocAddInst(instMovffWord2(src.sym, src.offset, dst.sym, dst.offset), pos);
}

// W := W + step, Z set when it reaches 0.
void stepW(uint8_t opcode, SourcePos pos) { ocAddInst(instFileOp(opcode, tsWREG, 0, DEST_W, ACCESS_BANK), pos); }

// The largest count of one loop: W from 255 down.
constexpr int32_t kLoopLimit = 255;

// FSR0 -= k (16 bits).
void lowerFsr0(int32_t k, SourcePos pos)
{
    emitMovlw(k & 0xFF, pos);
    ocAddInst(instFileOp(SUBWF, tsFSR0L, 0, DEST_F, ACCESS_BANK), pos);
    emitMovlw((k >> 8) & 0xFF, pos);
    ocAddInst(instFileOp(SUBWFB, tsFSR0H, 0, DEST_F, ACCESS_BANK), pos);
}

// FSR0 += k (16 bits).
void raiseFsr0(int32_t k, SourcePos pos)
{
    emitMovlw(k & 0xFF, pos);
    ocAddInst(instFileOp(ADDWF, tsFSR0L, 0, DEST_F, ACCESS_BANK), pos);
    emitMovlw((k >> 8) & 0xFF, pos);
    ocAddInst(instFileOp(ADDWFC, tsFSR0H, 0, DEST_F, ACCESS_BANK), pos);
}

// FSR0 := the address of the destination's first byte (of count bytes).
void loadTarget(const CopyTarget &to, int32_t count, SourcePos pos)
{
    switch (to.kind) {
    case CopyTarget::AtFsr0:
        TQ_ASSERT(count <= kStackCopyLimit);
        return;
    case CopyTarget::Named:
        genLoadFsr(to.pointer.sym, to.pointer.offset, 0, pos);
        return;
    case CopyTarget::Frame:
        genFrameAddress(to.frame, symAt(tsFSR0L), ACCESS_BANK, pos);
        return;
    case CopyTarget::ReturnSlot:
        genLoadReturnSlot(pos);
        if (count > 1)
            lowerFsr0(count - 1, pos);
        return;
    case CopyTarget::Pointer:
        movff(to.pointer, symAt(tsFSR0L), pos);
        movff(symPlus(to.pointer, 1), symAt(tsFSR0H), pos);
        return;
    }
}

// MOVFF from -> to while W counts `count` bytes down to 0, in loops of at
// most kLoopLimit bytes.
void countedLoops(SymtblEntry *from, SymtblEntry *to, int32_t count, SourcePos pos)
{
    for (int32_t done = 0; done < count; done += kLoopLimit) {
        emitMovlw(count - done < kLoopLimit ? count - done : kLoopLimit, pos);
        movff(symAt(from), symAt(to), pos);
        stepW(DECF, pos);
        ocAddBnzOffset(-3, pos);
    }
}

// A copy past W's reach below FSR1: every byte pushed, then popped back
// from the top into the target's bytes from its last down. A byte popped is
// read while FSR1 is on it: an interrupt pushes above FSR1 (its context
// save pre-increments), so it overwrites only bytes already read. The last
// byte is read through INDF1, so that FSR1 never goes below where the copy
// found it.
void copyLargeThroughStack(const CopyTarget &to, int32_t count, SourcePos pos)
{
    countedLoops(tsPOSTINC0, tsPOSTINC1, count, pos);
    loadTarget(to, count, pos);
    emitMovlw((count - 1) & 0xFF, pos);
    ocAddInst(instFileOp(ADDWF, tsFSR0L, 0, DEST_F, ACCESS_BANK), pos);
    emitMovlw(((count - 1) >> 8) & 0xFF, pos);
    ocAddInst(instFileOp(ADDWFC, tsFSR0H, 0, DEST_F, ACCESS_BANK), pos);
    ocAddInst(instFileOp(MOVF, tsPOSTDEC1, 0, DEST_W, ACCESS_BANK), pos);
    countedLoops(tsPOSTDEC1, tsPOSTDEC0, count - 1, pos);
    movff(symAt(tsINDF1), symAt(tsINDF0), pos);
}

// The top count bytes below FSR1 (at most kStackCopyLimit) into the bytes
// FSR0 is on, lowest first, while W counts up to 0.
void readBackBelowFsr1(int32_t count, SourcePos pos)
{
    emitMovlw(-count, pos);
    movff(symAt(tsPLUSW1), symAt(tsPOSTINC0), pos);
    stepW(INCF, pos);
    ocAddBnzOffset(-3, pos);
}

}  // namespace

CopyTarget copyThroughPointer(SymOffset pointer) { return CopyTarget{CopyTarget::Pointer, pointer, 0}; }

CopyTarget copyIntoObject(SymOffset object) { return CopyTarget{CopyTarget::Named, object, 0}; }

CopyTarget copyAtFsr0() { return CopyTarget{CopyTarget::AtFsr0, SymOffset{}, 0}; }

void genFsr0FromFsr1(int32_t distance, SourcePos pos)
{
    emitMovlw(distance & 0xFF, pos);
    ocAddInst(instFileOp(ADDWF, tsFSR1L, 0, DEST_W, ACCESS_BANK), pos);
    emitMovwf(symAt(tsFSR0L), ACCESS_BANK, pos);
    emitMovlw((distance >> 8) & 0xFF, pos);
    ocAddInst(instFileOp(ADDWFC, tsFSR1H, 0, DEST_W, ACCESS_BANK), pos);
    emitMovwf(symAt(tsFSR0H), ACCESS_BANK, pos);
}

void genCopyBelowFsr1(const CopyTarget &to, int32_t count, SourcePos pos) { genCopyBelowFsr1(to, count, count, pos); }

void genCopyBelowFsr1(const CopyTarget &to, int32_t count, int32_t depth, SourcePos pos)
{
    TQ_ASSERT(count >= 1 && depth >= count);
    // The parts from the top down: one that ends right below FSR1 is read
    // where it lies, any other (FSR0 on it, depth - start bytes below FSR1)
    // pushed again on top first and dropped after.
    for (int32_t end = count; end > 0;) {
        const int32_t start = end > kStackCopyLimit ? end - kStackCopyLimit : 0;
        const int32_t n = end - start;
        const bool onTop = depth - end == 0;
        if (!onTop) {
            genFsr0FromFsr1(start - depth, pos);
            countedLoops(tsPOSTINC0, tsPOSTINC1, n, pos);
        }
        loadTarget(to, count, pos);
        if (start > 0)
            raiseFsr0(start, pos);
        readBackBelowFsr1(n, pos);
        if (!onTop)
            genStackRetreat(n, pos);
        end = start;
    }
}

CopyTarget copyIntoFrame(int32_t n) { return CopyTarget{CopyTarget::Frame, SymOffset{}, n}; }

CopyTarget copyIntoReturnSlot() { return CopyTarget{CopyTarget::ReturnSlot, SymOffset{}, 0}; }

void genCopyAtFsr0ThroughStack(const CopyTarget &to, int32_t count, SourcePos pos)
{
    TQ_ASSERT(count >= 1);
    if (count > kStackCopyLimit) {
        copyLargeThroughStack(to, count, pos);
        return;
    }
    // Push: MOVFF POSTINC0, POSTINC1 while W counts down to 0.
    emitMovlw(count, pos);
    movff(symAt(tsPOSTINC0), symAt(tsPOSTINC1), pos);
    stepW(DECF, pos);
    ocAddBnzOffset(-3, pos);
    // Read back from below FSR1, lowest byte first, while W counts up to 0.
    loadTarget(to, count, pos);
    readBackBelowFsr1(count, pos);
    if (count <= 3) {
        for (int32_t i = 0; i < count; ++i)
            ocAddInst(instFileOp(MOVF, tsPOSTDEC1, 0, DEST_W, ACCESS_BANK), pos);
        return;
    }
    genStackRetreat(count, pos);
}

void genCopyFrameThroughStack(int32_t n, const CopyTarget &to, int32_t count, SourcePos pos)
{
    genFrameAddress(n, symAt(tsFSR0L), ACCESS_BANK, pos);
    genCopyAtFsr0ThroughStack(to, count, pos);
}

void genCopyFromTable(const CopyTarget &to, int32_t count, SourcePos pos)
{
    TQ_ASSERT(count >= 1);
    loadTarget(to, count, pos);
    for (int32_t done = 0; done < count; done += kLoopLimit) {
        const int32_t n = count - done < kLoopLimit ? count - done : kLoopLimit;
        emitMovlw(n, pos);
        emitTblrdPostinc(pos);
        movff(symAt(tsTABLAT), symAt(tsPOSTINC0), pos);
        stepW(DECF, pos);
        ocAddBnzOffset(-4, pos);
    }
}

void genReturnAtFsr0ThroughStack(int32_t count, SymtblEntry *label, SourcePos pos)
{
    genCopyAtFsr0ThroughStack(copyIntoReturnSlot(), count, pos);
    // The read back from below FSR1 leaves FSR0 past the slot; the pops of a
    // larger copy leave it on the first byte.
    if (count <= kStackCopyLimit)
        lowerFsr0(count, pos);
    genJump(label, pos);
}

void genReturnFromTable(int32_t count, SymtblEntry *label, SourcePos pos)
{
    genCopyFromTable(copyIntoReturnSlot(), count, pos);
    lowerFsr0(count, pos);
    genJump(label, pos);
}

void genPushFromTable(int32_t count, SourcePos pos)
{
    TQ_ASSERT(count >= 1);
    for (int32_t done = 0; done < count; done += kLoopLimit) {
        emitMovlw(count - done < kLoopLimit ? count - done : kLoopLimit, pos);
        emitTblrdPostinc(pos);
        movff(symAt(tsTABLAT), symAt(tsPOSTINC1), pos);
        stepW(DECF, pos);
        ocAddBnzOffset(-4, pos);
    }
}
