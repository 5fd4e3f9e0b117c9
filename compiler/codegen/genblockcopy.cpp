// Block copies through the software stack or from program memory
// (genblockcopy.h).
#include "genblockcopy.h"

#include "cerror.h"
#include "gencalls.h"
#include "gendalvo16.h"
#include "gendalvoptr.h"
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

// FSR0 := the destination's address.
void loadTarget(const CopyTarget &to, SourcePos pos)
{
    if (to.inFrame) {
        genFrameAddress(to.frame, symAt(tsFSR0L), ACCESS_BANK, pos);
        return;
    }
    movff(to.pointer, symAt(tsFSR0L), pos);
    movff(symPlus(to.pointer, 1), symAt(tsFSR0H), pos);
}

}  // namespace

CopyTarget copyThroughPointer(SymOffset pointer) { return CopyTarget{false, pointer, 0}; }

CopyTarget copyIntoFrame(int32_t n) { return CopyTarget{true, SymOffset{}, n}; }

void genCopyAtFsr0ThroughStack(const CopyTarget &to, int32_t count, SourcePos pos)
{
    TQ_ASSERT(count >= 1);
    if (count > kStackCopyLimit) {
        cerror(1304);
        return;
    }
    // Push: MOVFF POSTINC0, POSTINC1 while W counts down to 0.
    emitMovlw(count, pos);
    movff(symAt(tsPOSTINC0), symAt(tsPOSTINC1), pos);
    stepW(DECF, pos);
    ocAddBnzOffset(-3, pos);
    // Read back from below FSR1, lowest byte first, while W counts up to 0.
    loadTarget(to, pos);
    emitMovlw(-count, pos);
    movff(symAt(tsPLUSW1), symAt(tsPOSTINC0), pos);
    stepW(INCF, pos);
    ocAddBnzOffset(-3, pos);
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
    loadTarget(to, pos);
    for (int32_t done = 0; done < count; done += kLoopLimit) {
        const int32_t n = count - done < kLoopLimit ? count - done : kLoopLimit;
        emitMovlw(n, pos);
        emitTblrdPostinc(pos);
        movff(symAt(tsTABLAT), symAt(tsPOSTINC0), pos);
        stepW(DECF, pos);
        ocAddBnzOffset(-4, pos);
    }
}
