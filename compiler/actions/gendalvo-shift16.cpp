// Actions of the 16-bit shifts (gendalvo-shift16.h).
#include "gendalvo-shift16.h"

#include "gen16shift.h"
#include "gen16util.h"
#include "gendalvo.h"
#include "gendalvo16.h"
#include "gendalvoptr.h"
#include "instdalvo.h"
#include "ltinstop.h"
#include "olayer.h"
#include "targetsymbols.h"

namespace {

// Cuts the count to its low byte, so the result is 0..255: 0x108 becomes 8 and -1 becomes 255.
// Counts of 16 and more are passed on as they are. Count16::W has no constant and must not get
// here.
int32_t countOf(PcodellNode *p, Count16 count)
{
    PcodellNode *r = kid(p, Kid::R);
    if (count == Count16::Carried)
        return static_cast<int32_t>(const_uint_value(carried(r)) & 0xFFu);
    TQ_ASSERT(count == Count16::Own);
    return static_cast<int32_t>(const_uint_value(ownConst(r)) & 0xFFu);
}

void shiftW(bool left, SymOffset x, int32_t a, SourcePos pos)
{
    if (left)
        gen16ShlW(x, a, 0, pos);
    else
        gen16ShrW(x, a, 0, pos);
}

void shiftLiteral(bool left, SymOffset src, int32_t sa, SymOffset dst, int32_t da, int32_t k, SourcePos pos)
{
    if (left)
        gen16ShlLiteral(src, sa, dst, da, k, pos);
    else
        gen16ShrLiteral(src, sa, dst, da, k, pos);
}

} // namespace

// Shifts the copy, so the source keeps its value. The loop needs the bank of dest selected, and
// the count must still be in W when it starts, so the copy before it may not use W.
void act16ShiftWInto(PcodellNode *p, int32_t left, int32_t a)
{
    genCopyBytes(kid(p, Kid::L)->result, p->dest, 2, p->pos);
    selectBank(p->dest, a, p->pos);
    shiftW(left != 0, p->dest, a, p->pos);
}

void act16ShiftInPlace(PcodellNode *p, int32_t left, Count16 count, int32_t a)
{
    const SymOffset x = kid(p, Kid::L)->loc;
    p->result = x;
    if (count == Count16::W) {
        // Unlike the literal sequences, the loop by W expects the bank to be selected already.
        selectBank(x, a, p->pos);
        shiftW(left != 0, x, a, p->pos);
        return;
    }
    // The literal sequences select the banks they need.
    shiftLiteral(left != 0, x, a, x, a, countOf(p, count), p->pos);
}

void act16ShiftLitInto(PcodellNode *p, int32_t left, int32_t sa, int32_t da)
{
    shiftLiteral(left != 0, kid(p, Kid::L)->result, sa, p->dest, da, countOf(p, Count16::Carried), p->pos);
}

// Stands for a shift right by 8 with the result cut to a byte, so no shifting is needed: 0x1234 >>
// 8 is 0x12, the byte at x + 1. The assertion guards this, as another count would need a real
// shift.
void act16HighByteToW(PcodellNode *p, Kid value, int32_t a)
{
    TQ_ASSERT(const_uint_value(ownConst(kid(p, Kid::LR))) == 8);
    const SymOffset x = kid(p, value)->result;
    // The bank is taken from the low byte but used for the high one, so both must lie in the same
    // bank.
    selectBank(x, a, p->pos);
    emitMovf(x + 1, a, p->pos);
}

// The mirror case of act16HighByteToW: with 0x12 in W the result is 0x1200. Both bytes of dest are
// reached with the one bank selected from its low byte.
void act16WToHighByte(PcodellNode *p, int32_t a)
{
    TQ_ASSERT(const_uint_value(ownConst(kid(p, Kid::R))) == 8);
    selectBank(p->dest, a, p->pos);
    emitMovwf(p->dest + 1, a, p->pos);
    ocAddInst(instClrf(p->dest.sym, p->dest.offset, a), p->pos);
}

void act16IndShift(PcodellNode *p, int32_t left, Count16 count, int32_t preset, Shifted16 yield)
{
    // With a preset pointer FSR0 is already loaded, and the kid's result is not read. A count in W
    // has to survive this copy.
    if (preset == 0)
        genCopyBytes(kid(p, Kid::LL)->result, reg(tsFSR0L), 2, p->pos);
    if (count != Count16::W) {
        // The literal sequences are used only where the value is wanted at FSR0, so nothing is
        // copied to dest on this path.
        TQ_ASSERT(yield == Shifted16::Indf0);
        if (left != 0)
            gen16IndShlLiteral(countOf(p, count), p->pos);
        else
            gen16IndShrLiteral(countOf(p, count), p->pos);
        return;
    }
    if (left != 0)
        gen16IndShlW(p->pos);
    else
        gen16IndShrW(p->pos);
    if (yield != Shifted16::Dest)
        return;
    // The left loop ends with FSR0 on the low byte, the right one on the
    // high byte.
    if (left != 0) {
        // POSTINC0 reads the low byte and steps up, then POSTDEC0 reads the high byte and steps
        // back, so FSR0 ends on the low byte again.
        emitMovff(reg(tsPOSTINC0), p->dest, p->pos);
        emitMovff(reg(tsPOSTDEC0), p->dest + 1, p->pos);
    } else {
        // Starting on the high byte, the copy runs downwards. INDF0 does not move the pointer, so
        // this branch also ends on the low byte.
        emitMovff(reg(tsPOSTDEC0), p->dest + 1, p->pos);
        emitMovff(reg(tsINDF0), p->dest, p->pos);
    }
}

// The variable is known only by its frame offset, so there is no symbol or bank to handle, and the
// sequence gets just the offset and the count.
void act16FrameShift(PcodellNode *p, int32_t left)
{
    const int32_t off = kid(p, Kid::LL)->loc.offset;
    const int32_t k = countOf(p, Count16::Own);
    if (left != 0)
        gen16FrameShlLiteral(off, k, p->pos);
    else
        gen16FrameShrLiteral(off, k, p->pos);
}

// Sets up TBLPTR first and the count second, then runs the read, shift and write sequence for
// program memory.
void act16RomShift(PcodellNode *p, int32_t left, int32_t object, int32_t bytes)
{
    TQ_ASSERT(bytes == 2 || bytes == 3);
    if (object != 0) {
        const SymOffset o = kid(p, Kid::L)->loc;
        genLoadAddress(reg(tsTBLPTRL), o.sym, o.offset, bytes, ACCESS_BANK, p->pos);
    } else {
        genCopyBytes(kid(p, Kid::LL)->result, reg(tsTBLPTRL), bytes, p->pos);
        // A near pointer leaves TBLPTRU as it was: clear it on devices
        // whose program memory reaches above 64 KB.
        if (bytes == 2)
            genClearTblptrUpper(p->pos);
    }
    // The count is loaded into W last, so the pointer set-up above is free to use W. MOVFF reaches
    // the RAM byte in any bank without a MOVLB.
    emitMovff(kid(p, Kid::R)->result, reg(tsWREG), p->pos);
    if (left != 0)
        gen16RomShlAssign(p->pos);
    else
        gen16RomShrAssign(p->pos);
}
