// The multi-byte sequences shared by the 24- and 32-bit members (see
// genwideseq.h).
#include "genwideseq.h"

#include <vector>

#include "gen16util.h"
#include "gendalvo.h"
#include "gendalvo16.h"
#include "instdalvo.h"
#include "ltinstop.h"
#include "olayer.h"
#include "targetsymbols.h"
#include "tqassert.h"
#include "trnswitch.h"

namespace {

using gen16util::add;
using gen16util::fileOp;
using gen16util::reg;
using gen16util::sameLocation;

constexpr int32_t kCarryBit = 0;    // C in STATUS
constexpr int32_t kSignBit = 7;

// Gives byte i of k, counted from the low end: byteOf(0x123456, 1) is 0x34. The result is in
// 0..255, ready to be a MOVLW operand.
int32_t byteOf(uint32_t k, int i) { return static_cast<int32_t>((k >> (8 * i)) & 0xFFu); }

// The opcode of byte i: the low one for byte 0, the carrying one above.
uint8_t opOf(int i, uint8_t lowOp, uint8_t carryOp) { return i == 0 ? lowOp : carryOp; }

// Byte i of the value at FSR0 while walking up: POSTINC0, the last INDF0.
SymOffset indByte(int i, int n) { return reg(i < n - 1 ? tsPOSTINC0 : tsINDF0); }
// Byte i of a frame slot while walking from byte 0: POSTINC2, the last
// POSTDEC2 (FSR2 then back on byte n-2).
SymOffset walkByte(int i, int n) { return reg(i < n - 1 ? tsPOSTINC2 : tsPOSTDEC2); }

// MOVF POSTDEC2,F count times: walks FSR2 back.
void walkBack(int count, SourcePos pos)
{
    // Each MOVF onto itself is there for the pointer move alone. It changes Z and N but keeps the
    // carry. A count of 0, as n - 2 gives for a two-byte value, emits nothing.
    for (int i = 0; i < count; ++i)
        fileOp(MOVF, reg(tsPOSTDEC2), DEST_F, ACCESS_BANK, pos);
}

// Emits a forward branch with a placeholder offset of 0. The caller must pass the record to skipTo
// once everything to be jumped over has been emitted.
OCode *addSkip(uint8_t kind, SourcePos pos)
{
    // BNZ serves the increment, where a non-zero byte means no carry goes up. BC serves the
    // decrement, where a set carry means no borrow.
    switch (kind) {
    case OC_BNZ:
        return ocAddBnzOffset(0, pos);
    case OC_BC:
        return ocAddBcOffset(0, pos);
    default:
        TQ_ASSERT(kind == OC_BNZ || kind == OC_BC);
        return nullptr;
    }
}

// Counts the instructions from the given record to the list's tail, both included. Records that
// are not real instructions are passed over, so they do not disturb branch offsets. A null start
// gives 0.
int32_t realRecordsFrom(const OCode *from)
{
    int32_t count = 0;
    for (const OCode *record = from; record != nullptr; record = record->next) {
        if (isRealInstruction(record))
            ++count;
    }
    return count;
}

// dst := left op (byte i from load(i)), in place when dst is left.
template <typename Load>
void binaryOpWith(int n, uint8_t lowOp, uint8_t carryOp, SymOffset dst, SymOffset left, int32_t a, Load load,
                  SourcePos pos)
{
    // In place the file register takes the result directly. Otherwise the result passes through W
    // and a MOVFF to dst. MOVFF changes no flag, so the carry reaches the next byte either way,
    // provided load(i) keeps the carry too.
    const bool inPlace = sameLocation(dst, left);
    for (int i = 0; i < n; ++i) {
        load(i);
        fileOp(opOf(i, lowOp, carryOp), symPlus(left, i), inPlace ? DEST_F : DEST_W, a, pos);
        if (!inPlace)
            emitMovff(reg(tsWREG), symPlus(dst, i), pos);
    }
}

// XORLW 0; BZ past the loop; loop: BCF STATUS,C; body; DECFSZ WREG,F; BRA
// back to the BCF. The count is W.
template <typename Body>
void shiftLoopW(Body body, SourcePos pos)
{
    // XORLW 0 sets Z from W without changing W. Without this test a count of 0 would wrap to 255
    // in DECFSZ and the loop would run 256 times. The body must leave W alone, since W counts the
    // passes.
    emitXorlw(0, pos);
    OCode *skip = ocAddBzOffset(0, pos);
    wideClearCarry(pos);
    // The tail is now the BCF itself, so the loop returns to it and each pass shifts in a 0
    // instead of the bit the last pass shifted out.
    OCode *head = ocListTail();
    body();
    emitDecfsz(reg(tsWREG), ACCESS_BANK, pos);
    loopBack(head, pos);
    skipTo(skip, 0);
}

void framePluswStep(int n, const WideStep &step, int32_t o, SourcePos pos)
{
    // W holds the offset here, so it cannot also be the zero operand of a carry chain. Instead
    // each byte is stepped by one only if the byte below carried or borrowed. Incrementing 0x01FF
    // turns byte 0 to 00, BNZ falls through, and byte 1 becomes 02. PLUSW2 takes W as signed, so o
    // + n - 1 may not pass 127.
    std::vector<OCode *> done;
    for (int i = 0; i < n; ++i) {
        emitMovlw(o + i, pos);
        fileOp(step.stepOp, reg(tsPLUSW2), DEST_F, ACCESS_BANK, pos);
        if (i < n - 1)
            done.push_back(addSkip(step.skipKind, pos));
    }
    for (OCode *branch : done)
        skipTo(branch, 0);
}

// MOVLW and MOVFF leave the flags alone, so a skipped step leaves the flags
// of the byte below, which skip every step above it too.
void framePluswPostStep(int n, const WideStep &step, int32_t o, SymOffset dst, SourcePos pos)
{
    // Each byte is copied to dst before it is stepped, so dst gets the old value. The upper copies
    // stand outside the skip because they are needed whether or not a carry arrives.
    emitMovlw(o, pos);
    emitMovff(reg(tsPLUSW2), dst, pos);
    fileOp(step.stepOp, reg(tsPLUSW2), DEST_F, ACCESS_BANK, pos);
    for (int i = 1; i < n; ++i) {
        emitMovlw(o + i, pos);
        emitMovff(reg(tsPLUSW2), symPlus(dst, i), pos);
        OCode *skip = addSkip(step.skipKind, pos);
        fileOp(step.stepOp, reg(tsPLUSW2), DEST_F, ACCESS_BANK, pos);
        skipTo(skip, 0);
    }
}

void framePluswPreStep(int n, const WideStep &step, int32_t o, SymOffset dst, SourcePos pos)
{
    // Here the step comes before the copy. Each skip is closed ahead of its MOVFF, so an upper
    // byte that needs no step is still copied to dst.
    emitMovlw(o, pos);
    fileOp(step.stepOp, reg(tsPLUSW2), DEST_F, ACCESS_BANK, pos);
    emitMovff(reg(tsPLUSW2), dst, pos);
    for (int i = 1; i < n; ++i) {
        emitMovlw(o + i, pos);
        OCode *skip = addSkip(step.skipKind, pos);
        fileOp(step.stepOp, reg(tsPLUSW2), DEST_F, ACCESS_BANK, pos);
        skipTo(skip, 0);
        emitMovff(reg(tsPLUSW2), symPlus(dst, i), pos);
    }
}

} // namespace

// Each record serves two methods. With W at 0, the first opcode steps byte 0 and the second passes
// the carry or borrow up. Where W is busy as an offset, the first opcode is used on each byte and
// the branch kind skips it when nothing is carried.
const WideStep kWideInc = {INCF, ADDWFC, OC_BNZ};
const WideStep kWideDec = {DECF, SUBWFB, OC_BC};

void skipTo(OCode *branch, int32_t beyond)
{
    // Only a branch holding a numeric offset can be patched, not one aimed at a label.
    TQ_ASSERT(isBranchPseudoInst(branch) && branch->data.branch.type == LITERAL_BRANCH);
    // The offset counts instructions from the branch itself, so 1 is the one right after it. With
    // one instruction emitted since the branch, the count is 2 and the target is whatever is
    // emitted next. Patching too early would therefore land short. A `beyond` of 1 also passes
    // over that next instruction.
    branch->data.branch.target.offset = realRecordsFrom(branch) + beyond;
}

void wideClearCarry(SourcePos pos) { add(instBcf(tsSTATUS, 0, kCarryBit, ACCESS_BANK), pos); }

void loopBack(OCode *head, SourcePos pos)
{
    // The branch is added first so that the count includes it. For a three-byte shift loop, head
    // is the BCF and after it come three rotates, DECFSZ and this branch: the count is 5, and -5
    // from the branch is the BCF.
    OCode *branch = ocAddBranchOffset(0, pos);
    branch->data.branch.target.offset = -realRecordsFrom(head->next);
}

void wideBinaryOp(int n, uint8_t lowOp, uint8_t carryOp, SymOffset dst, SymOffset left, SymOffset right,
                  int32_t a, SourcePos pos)
{
    // MOVFF reaches the right operand in any bank, so `a` describes only the left one. With a
    // subtracting opcode the result is left minus right, since W is what gets subtracted.
    binaryOpWith(n, lowOp, carryOp, dst, left, a, [&](int i) { emitMovff(symPlus(right, i), reg(tsWREG), pos); },
                 pos);
}

void wideBinaryOpLiteral(int n, uint8_t lowOp, uint8_t carryOp, SymOffset dst, SymOffset left, uint32_t k,
                         int32_t a, SourcePos pos)
{
    binaryOpWith(n, lowOp, carryOp, dst, left, a, [&](int i) { emitMovlw(byteOf(k, i), pos); }, pos);
}

void wideStoreLiteral(int n, SymOffset x, int32_t a, uint32_t k, SourcePos pos)
{
    for (int i = 0; i < n; ++i)
        gen8StoreLiteral(symPlus(x, i), a, byteOf(k, i), pos);
}

void wideClear(int n, SymOffset x, int32_t a, SourcePos pos)
{
    for (int i = 0; i < n; ++i)
        add(instClrf(x.sym, x.offset + i, a), pos);
}

void wideSetAll(int n, SymOffset x, int32_t a, SourcePos pos)
{
    for (int i = 0; i < n; ++i)
        add(instSetf(x.sym, x.offset + i, a), pos);
}

void wideCom(int n, SymOffset x, int32_t a, SourcePos pos)
{
    for (int i = 0; i < n; ++i)
        emitComf(symPlus(x, i), DEST_F, a, pos);
}

// Acts as a wide TSTFSZ: the instruction the caller emits next is skipped when all n bytes are
// zero and runs otherwise. For 0x000100 the BNZ of byte 1 goes straight to it. W is kept.
void wideTest(int n, SymOffset x, int32_t a, SourcePos pos)
{
    // A non-zero byte branches past the TSTFSZ, to the caller's instruction.
    std::vector<OCode *> nonZero;
    for (int i = 0; i < n - 1; ++i) {
        fileOp(MOVF, symPlus(x, i), DEST_F, a, pos);
        nonZero.push_back(ocAddBnzOffset(0, pos));
    }
    emitTstfsz(symPlus(x, n - 1), a, pos);
    for (OCode *branch : nonZero)
        skipTo(branch, 0);
}

void wideStep(int n, const WideStep &step, SymOffset x, int32_t a, SourcePos pos)
{
    // W stays 0 through the whole chain, so ADDWFC adds just the carry and SUBWFB takes off just
    // the borrow. 0x01FF plus 1: INCF gives 00 with carry, then 01 + 0 + 1 gives 02.
    emitMovlw(0, pos);
    for (int i = 0; i < n; ++i)
        fileOp(opOf(i, step.stepOp, step.carryOp), symPlus(x, i), DEST_F, a, pos);
}

void wideShlW(int n, SymOffset x, int32_t a, SourcePos pos)
{
    shiftLoopW(
        [&] {
            // Going up from byte 0 lets the bit that leaves one byte enter the next through the
            // carry. A count of 8 * n or more leaves zero.
            for (int i = 0; i < n; ++i)
                fileOp(RLCF, symPlus(x, i), DEST_F, a, pos);
        },
        pos);
}

void wideShrW(int n, SymOffset x, int32_t a, SourcePos pos)
{
    shiftLoopW(
        [&] {
            // The top byte goes first, so the carry moves downward. The cleared carry enters at
            // the top, which makes this a shift for unsigned values.
            for (int i = n - 1; i >= 0; --i)
                fileOp(RRCF, symPlus(x, i), DEST_F, a, pos);
        },
        pos);
}

void wideIndStep(int n, const WideStep &step, SourcePos pos)
{
    // As in wideStep, W must stay 0 across the chain. FSR0 starts on byte 0 and ends on the top
    // byte, not past it.
    emitMovlw(0, pos);
    for (int i = 0; i < n; ++i)
        fileOp(opOf(i, step.stepOp, step.carryOp), indByte(i, n), DEST_F, ACCESS_BANK, pos);
}

void wideIndAddAssign(int n, uint8_t lowOp, uint8_t carryOp, SymOffset src, int32_t a, SourcePos pos)
{
    // The bank is selected once, ahead of the loop, which relies on all n source bytes lying in
    // it.
    if (a == BANKED)
        emitMovlb(src, pos);
    for (int i = 0; i < n; ++i) {
        // MOVF changes Z and N but not the carry, so it can stand between two links of the chain.
        emitMovf(symPlus(src, i), a, pos);
        fileOp(opOf(i, lowOp, carryOp), indByte(i, n), DEST_F, ACCESS_BANK, pos);
    }
}

void wideIndAddAssignLiteral(int n, uint8_t lowOp, uint8_t carryOp, uint32_t k, bool reuseW, SourcePos pos)
{
    for (int i = 0; i < n; ++i) {
        // The operations write to the file register, so W still holds the previous literal byte.
        // With reuseW, 0x000005 over three bytes loads 05 and 00 and uses the 00 twice.
        if (i == 0 || !reuseW || byteOf(k, i) != byteOf(k, i - 1))
            emitMovlw(byteOf(k, i), pos);
        fileOp(opOf(i, lowOp, carryOp), indByte(i, n), DEST_F, ACCESS_BANK, pos);
    }
}

void wideIndBitOpAssign(int n, uint8_t op0, uint8_t op, SymOffset dst, SymOffset src, int32_t a, SourcePos pos)
{
    if (a == BANKED)
        emitMovlb(src, pos);
    for (int i = 0; i < n; ++i) {
        emitMovf(symPlus(src, i), a, pos);
        // A null dst.sym means the result is not wanted elsewhere, and one access both changes the
        // byte and advances. Otherwise the byte is changed through INDF0 first, and the MOVFF that
        // copies it does the advancing. Both ways FSR0 ends one past the top byte.
        if (dst.sym == nullptr) {
            fileOp(opOf(i, op0, op), reg(tsPOSTINC0), DEST_F, ACCESS_BANK, pos);
            continue;
        }
        fileOp(opOf(i, op0, op), reg(tsINDF0), DEST_F, ACCESS_BANK, pos);
        emitMovff(reg(tsPOSTINC0), symPlus(dst, i), pos);
    }
}

void wideIndBitOpAssignLiteral(int n, uint8_t op0, uint8_t op, SymOffset dst, uint32_t k, bool reuseW,
                               bool lastThroughIndf0, SourcePos pos)
{
    for (int i = 0; i < n; ++i) {
        if (i == 0 || !reuseW || byteOf(k, i) != byteOf(k, i - 1))
            emitMovlw(byteOf(k, i), pos);
        if (dst.sym == nullptr) {
            fileOp(opOf(i, op0, op), reg(tsPOSTINC0), DEST_F, ACCESS_BANK, pos);
            continue;
        }
        fileOp(opOf(i, op0, op), reg(tsINDF0), DEST_F, ACCESS_BANK, pos);
        // With lastThroughIndf0 the final copy does not advance, so FSR0 ends on the top byte
        // instead of one past it. The flag has no effect when dst is null.
        const bool last = i == n - 1;
        emitMovff(reg(last && lastThroughIndf0 ? tsINDF0 : tsPOSTINC0), symPlus(dst, i), pos);
    }
}

void wideIndShlW(int n, SourcePos pos)
{
    // Up through the bytes, then back: MOVF moves FSR0 and keeps the carry.
    shiftLoopW(
        [&] {
            for (int i = 0; i < n - 1; ++i)
                fileOp(RLCF, reg(tsPOSTINC0), DEST_F, ACCESS_BANK, pos);
            // The top byte is rotated while stepping back, and n - 2 further moves reach byte 0,
            // where the next pass must start. For n = 4, FSR0 goes 0 to 3, then 2, then 0.
            fileOp(RLCF, reg(tsPOSTDEC0), DEST_F, ACCESS_BANK, pos);
            for (int i = 0; i < n - 2; ++i)
                fileOp(MOVF, reg(tsPOSTDEC0), DEST_F, ACCESS_BANK, pos);
        },
        pos);
}

void wideIndShrW(int n, SourcePos pos)
{
    // To the top byte first, then down through the bytes to byte 0.
    shiftLoopW(
        [&] {
            for (int i = 0; i < n - 2; ++i)
                fileOp(MOVF, reg(tsPOSTINC0), DEST_F, ACCESS_BANK, pos);
            // For n = 4 the moves above leave FSR0 on byte 2. PREINC0 rotates byte 3, the MOVF
            // returns to byte 2, bytes 2 and 1 are rotated on the way down, and INDF0 rotates byte
            // 0 without leaving it.
            fileOp(RRCF, reg(tsPREINC0), DEST_F, ACCESS_BANK, pos);
            fileOp(MOVF, reg(tsPOSTDEC0), DEST_F, ACCESS_BANK, pos);
            for (int i = 0; i < n - 2; ++i)
                fileOp(RRCF, reg(tsPOSTDEC0), DEST_F, ACCESS_BANK, pos);
            fileOp(RRCF, reg(tsINDF0), DEST_F, ACCESS_BANK, pos);
        },
        pos);
}

void wideFrameStoreLiteral(int n, int32_t o, uint32_t k, SourcePos pos)
{
    // FSR2 is the frame base, so each move has to be undone. For n = 3 the walk goes from byte 0
    // to 2 and back to 1, walkBack reaches 0, and the retreat takes off o. Each store must access
    // its operand exactly once, because the access itself moves FSR2.
    genFrameAdvance(o, pos);
    for (int i = 0; i < n; ++i)
        gen8StoreLiteral(walkByte(i, n), ACCESS_BANK, byteOf(k, i), pos);
    walkBack(n - 2, pos);
    genFrameRetreat(o, pos);
}

void wideFrameWalkStep(int n, const WideStep &step, bool restore, SourcePos pos)
{
    emitMovlw(0, pos);
    for (int i = 0; i < n; ++i)
        fileOp(opOf(i, step.stepOp, step.carryOp), walkByte(i, n), DEST_F, ACCESS_BANK, pos);
    // Without restore, FSR2 is left on byte n - 2 and the caller has to account for it.
    if (restore)
        walkBack(n - 2, pos);
}

void wideFrameWalkPostStep(int n, const WideStep &step, SymOffset dst, bool restore, SourcePos pos)
{
    emitMovlw(0, pos);
    for (int i = 0; i < n; ++i) {
        // The old byte is read through INDF2 before the step, whose own access moves FSR2 on.
        // MOVFF leaves both the carry and the 0 in W intact for the chain.
        emitMovff(reg(tsINDF2), symPlus(dst, i), pos);
        fileOp(opOf(i, step.stepOp, step.carryOp), walkByte(i, n), DEST_F, ACCESS_BANK, pos);
    }
    if (restore)
        walkBack(n - 2, pos);
}

void wideFrameWalkPreStep(int n, const WideStep &step, SymOffset dst, SourcePos pos)
{
    emitMovlw(0, pos);
    // The last step uses INDF2, so FSR2 stays on the top byte and the copy can run downward from
    // there. That copy ends on byte 0, so no walk back is needed.
    for (int i = 0; i < n; ++i)
        fileOp(opOf(i, step.stepOp, step.carryOp), reg(i < n - 1 ? tsPOSTINC2 : tsINDF2), DEST_F, ACCESS_BANK, pos);
    for (int i = n - 1; i > 0; --i)
        emitMovff(reg(tsPOSTDEC2), symPlus(dst, i), pos);
    emitMovff(reg(tsINDF2), dst, pos);
}

void wideFrameStep(int n, const WideStep &step, int32_t o, SourcePos pos)
{
    // At offset 0 the slot can be walked with FSR2 itself, which is shorter: for four bytes 7
    // instructions against 11 through PLUSW2.
    if (o == 0)
        wideFrameWalkStep(n, step, true, pos);
    else
        framePluswStep(n, step, o, pos);
}

void wideFramePostStep(int n, const WideStep &step, int32_t o, SymOffset dst, SourcePos pos)
{
    if (o == 0)
        wideFrameWalkPostStep(n, step, dst, true, pos);
    else
        framePluswPostStep(n, step, o, dst, pos);
}

void wideFramePreStep(int n, const WideStep &step, int32_t o, SymOffset dst, SourcePos pos)
{
    if (o == 0)
        wideFrameWalkPreStep(n, step, dst, pos);
    else
        framePluswPreStep(n, step, o, dst, pos);
}

void wideFrameCopyOut(int n, int32_t o, SymOffset dst, SourcePos pos)
{
    // Through PLUSW2 the frame pointer does not move, so this path has nothing to restore.
    if (o != 0) {
        for (int i = 0; i < n; ++i) {
            emitMovlw(o + i, pos);
            emitMovff(reg(tsPLUSW2), symPlus(dst, i), pos);
        }
        return;
    }
    for (int i = 0; i < n; ++i)
        emitMovff(walkByte(i, n), symPlus(dst, i), pos);
    walkBack(n - 2, pos);
}

void wideFrameAddAssignLiteral(int n, uint8_t lowOp, uint8_t carryOp, int32_t o, uint32_t k,
                               void (*stepByOne)(int32_t, SourcePos), SourcePos pos)
{
    // Bits above the operand's width are dropped before the tests for 0 and 1: with n = 3,
    // 0xFF000001 counts as 1. Four bytes take k as it is, since a shift by 32 would be undefined.
    const uint32_t value = n < 4 ? k & ((1u << (8 * n)) - 1) : k;
    if (value == 0)
        return;
    // stepByOne must step in the same direction as lowOp and carryOp, because it replaces them
    // here.
    if (value == 1) {
        stepByOne(o, pos);
        return;
    }
    genFrameAdvance(o, pos);
    for (int i = 0; i < n; ++i) {
        emitMovlw(byteOf(value, i), pos);
        fileOp(opOf(i, lowOp, carryOp), walkByte(i, n), DEST_F, ACCESS_BANK, pos);
    }
    walkBack(n - 2, pos);
    genFrameRetreat(o, pos);
}

void wideFrameAddAssignLiteralValue(int n, uint8_t lowOp, uint8_t carryOp, int32_t o, uint32_t k, SymOffset dst,
                                    void (*preStep)(int32_t, SymOffset, SourcePos), SourcePos pos)
{
    const uint32_t value = n < 4 ? k & ((1u << (8 * n)) - 1) : k;
    // Adding 0 changes nothing in the frame, but the caller still expects the value in dst.
    if (value == 0) {
        wideFrameCopyOut(n, o, dst, pos);
        return;
    }
    if (value == 1) {
        preStep(o, dst, pos);
        return;
    }
    genFrameAdvance(o, pos);
    for (int i = 0; i < n; ++i) {
        emitMovlw(byteOf(value, i), pos);
        fileOp(opOf(i, lowOp, carryOp), reg(i < n - 1 ? tsPOSTINC2 : tsINDF2), DEST_F, ACCESS_BANK, pos);
    }
    // FSR2 is on the top byte after the chain. Copying downward brings it to byte 0, so only the
    // offset o is left to undo.
    for (int i = n - 1; i > 0; --i)
        emitMovff(reg(tsPOSTDEC2), symPlus(dst, i), pos);
    emitMovff(reg(tsINDF2), dst, pos);
    genFrameRetreat(o, pos);
}

void wideCmpChain(int n, uint8_t skipOp, SymOffset x, int32_t a, const SymOffset *y, uint32_t k, bool isSigned,
                  SourcePos pos)
{
    // A decided byte branches to one of two exits: past the caller's next
    // instruction when the relation holds, onto it when it does not.
    std::vector<OCode *> holds;
    std::vector<OCode *> fails;
    // The chain acts as one wide CPFSGT or CPFSLT: the caller's next instruction is skipped when x
    // is greater (or less) than y, or than k when y is null. Bytes are compared from the top, as
    // the highest differing byte decides.
    const bool greater = skipOp == CPFSGT;
    for (int j = n - 1; j >= 0; --j) {
        SymOffset f = symPlus(x, j);
        int32_t fa = a;
        if (isSigned && j == n - 1) {
            // Flipping the sign bit on both sides makes an unsigned compare order signed bytes: -1
            // (FF) becomes 7F and 1 becomes 81, so -1 is below 1. The flip is done on a copy at
            // FSR1, so x keeps its value.
            emitMovff(f, reg(tsINDF1), pos);
            add(instBtg(tsINDF1, 0, kSignBit, ACCESS_BANK), pos);
            if (y != nullptr) {
                emitMovff(symPlus(*y, j), reg(tsWREG), pos);
                add(instBtg(tsWREG, 0, kSignBit, ACCESS_BANK), pos);
            } else {
                // The literal's sign bit is flipped while generating, so no BTG is needed for it.
                emitMovlw(byteOf(k, j) ^ 0x80, pos);
            }
            f = reg(tsINDF1);
            fa = ACCESS_BANK;
        } else if (y != nullptr) {
            emitMovff(symPlus(*y, j), reg(tsWREG), pos);
        } else if (!isSigned && j > 0 && byteOf(k, j) == 0) {
            // A non-zero byte of x above a zero byte of k decides: x > k.
            emitTstfsz(f, fa, pos);
            (greater ? holds : fails).push_back(ocAddBranchOffset(0, pos));
            // This takes two instructions where the full comparison of a literal byte takes six.
            // Byte 0 is excluded because the chain must end in the compare that skips the caller's
            // instruction.
            continue;
        } else {
            emitMovlw(byteOf(k, j), pos);
        }
        add(skipOp == CPFSGT ? instCpfsgt(f.sym, f.offset, fa) : instCpfslt(f.sym, f.offset, fa), pos);
        if (j == 0)
            break;
        // When the relation holds, the compare skips this branch and runs the one to `holds`.
        // Otherwise CPFSEQ, with W unchanged, separates equal from failed. For 0x0205 > 0x0203 the
        // top bytes are equal, so control falls to byte 0, where 05 > 03 skips the caller's
        // instruction.
        OCode *notDecided = ocAddBranchOffset(0, pos);
        holds.push_back(ocAddBranchOffset(0, pos));
        skipTo(notDecided, 0);
        add(instCpfseq(f.sym, f.offset, fa), pos);
        fails.push_back(ocAddBranchOffset(0, pos));
    }
    // Patched only now, because the offsets are counted to the end of the finished chain.
    for (OCode *branch : holds)
        skipTo(branch, 1);
    for (OCode *branch : fails)
        skipTo(branch, 0);
}

void wideCmpEq(int n, SymOffset x, SymOffset y, int32_t a, SourcePos pos)
{
    // Works as a wide CPFSEQ: the caller's next instruction is skipped when all bytes match. A
    // mismatch in an upper byte branches onto that instruction, and byte 0 decides by its own
    // skip.
    std::vector<OCode *> differ;
    for (int j = n - 1; j >= 0; --j) {
        emitMovff(symPlus(y, j), reg(tsWREG), pos);
        add(instCpfseq(x.sym, x.offset + j, a), pos);
        if (j > 0)
            differ.push_back(ocAddBranchOffset(0, pos));
    }
    for (OCode *branch : differ)
        skipTo(branch, 0);
}

void wideSwitch(int n, SymOffset x, int32_t a, const SwitchRecord *table, SourcePos pos)
{
    // Byte 0 by SUBWF leaves W 0 and the carry set when it matches, so a zero
    // case byte above is tested by IORWF and another by SUBWFB.
    for (const CaseEntry *entry = table->cases; entry != nullptr; entry = entry->next) {
        // Cases are tried in list order, so the first match wins. Each value is compared without
        // changing x, and a mismatch in any byte but the last branches to the start of the next
        // case.
        std::vector<OCode *> nextCase;
        emitMovlw(byteOf(entry->value, 0), pos);
        emitSubwf(x, DEST_W, a, pos);
        for (int i = 1; i < n; ++i) {
            nextCase.push_back(ocAddBnzOffset(0, pos));
            const int32_t c = byteOf(entry->value, i);
            if (c == 0) {
                // With W 0, the OR gives zero only if this byte of x is zero, and it leaves the
                // carry set. For the case 0x010002, byte 1 is tested this way, and byte 2 by
                // SUBWFB still finds the carry set, so no stray borrow is taken off.
                emitIorwf(symPlus(x, i), DEST_W, a, pos);
            } else {
                emitMovlw(c, pos);
                fileOp(SUBWFB, symPlus(x, i), DEST_W, a, pos);
            }
        }
        // Z now reflects the top byte, reached only if the lower ones matched. If it is clear,
        // control simply falls into the next case.
        ocAddBzTo(entry->label, pos);
        for (OCode *branch : nextCase)
            skipTo(branch, 0);
    }
    // Reached when no case matched, or at once when the list is empty. Without a default the
    // switch is left.
    ocAddBranchTo(table->defaultLabel != nullptr ? table->defaultLabel : table->exitLabel, pos);
}
