// 32-bit sequences (see gen32seq.h).
#include "gen32seq.h"

#include "gen16util.h"
#include "gendalvo.h"
#include "gendalvo16.h"
#include "gensettings.h"
#include "genwideseq.h"
#include "instdalvo.h"
#include "ltinstop.h"
#include "olayer.h"
#include "targetsymbols.h"

namespace {

using gen16util::add;
using gen16util::fileOp;
using gen16util::reg;

constexpr int kBytes = 4;

// genFrameAdvance and genFrameRetreat load W for every offset but 0 and 1.
bool frameMoveUsesW(int32_t o) { return o != 0 && o != 1; }

// The increments and decrements: at a non-zero offset with the small stack
// FSR2 goes to the slot, walks up to the last byte (the post- and plain
// steps leave it on byte 2) and goes back; otherwise the common forms.
void frameStep(int32_t o, const WideStep &step, SourcePos pos)
{
    if (o == 0 || isLargeStack()) {
        wideFrameStep(kBytes, step, o, pos);
        return;
    }
    genFrameAdvance(o, pos);
    wideFrameWalkStep(kBytes, step, false, pos);
    genFrameRetreat(o + 2, pos);
}

void framePostStep(int32_t o, const WideStep &step, SymOffset dst, SourcePos pos)
{
    if (o == 0 || isLargeStack()) {
        wideFramePostStep(kBytes, step, o, dst, pos);
        return;
    }
    genFrameAdvance(o, pos);
    wideFrameWalkPostStep(kBytes, step, dst, false, pos);
    genFrameRetreat(o + 2, pos);
}

void framePreStep(int32_t o, const WideStep &step, SymOffset dst, SourcePos pos)
{
    if (o == 0 || isLargeStack()) {
        wideFramePreStep(kBytes, step, o, dst, pos);
        return;
    }
    genFrameAdvance(o, pos);
    wideFrameWalkPreStep(kBytes, step, dst, pos);
    genFrameRetreat(o, pos);
}

// x - y into W only, byte 0 up; the final carry is clear when x < y. Then
// the caller's instruction is skipped on a borrow.
void subtractChainBool(SymOffset x, SymOffset y, int32_t a, SourcePos pos)
{
    for (int i = 0; i < kBytes; ++i) {
        emitMovff(symPlus(y, i), reg(tsWREG), pos);
        fileOp(i == 0 ? SUBWF : SUBWFB, symPlus(x, i), DEST_W, a, pos);
    }
    skipTo(ocAddBncOffset(0, pos), 1);
}

// The left shift of the slot with FSR2 on its byte 0, counting down counter.
void frameShlLoop(SymtblEntry *counter, SourcePos pos)
{
    wideClearCarry(pos);
    OCode *head = ocListTail();
    for (int i = 0; i < kBytes - 1; ++i)
        fileOp(RLCF, reg(tsPOSTINC2), DEST_F, ACCESS_BANK, pos);
    fileOp(RLCF, reg(tsPOSTDEC2), DEST_F, ACCESS_BANK, pos);
    for (int i = 0; i < kBytes - 2; ++i)
        fileOp(MOVF, reg(tsPOSTDEC2), DEST_F, ACCESS_BANK, pos);
    emitDecfsz(reg(counter), ACCESS_BANK, pos);
    loopBack(head, pos);
}

} // namespace

void gen32Inc(SymOffset x, int32_t a, SourcePos pos) { wideStep(kBytes, kWideInc, x, a, pos); }
void gen32Dec(SymOffset x, int32_t a, SourcePos pos) { wideStep(kBytes, kWideDec, x, a, pos); }

void gen32IndIncBy(SourcePos pos) { wideIndStep(kBytes, kWideInc, pos); }
void gen32IndDecBy(SourcePos pos) { wideIndStep(kBytes, kWideDec, pos); }

void gen32IndAddAssign(SymOffset src, int32_t a, SourcePos pos)
{
    wideIndAddAssign(kBytes, ADDWF, ADDWFC, src, a, pos);
}

void gen32IndSubAssign(SymOffset src, int32_t a, SourcePos pos)
{
    wideIndAddAssign(kBytes, SUBWF, SUBWFB, src, a, pos);
}

void gen32IndAddAssignLiteral(uint32_t k, SourcePos pos)
{
    wideIndAddAssignLiteral(kBytes, ADDWF, ADDWFC, k, true, pos);
}

void gen32IndSubAssignLiteral(uint32_t k, SourcePos pos)
{
    wideIndAddAssignLiteral(kBytes, SUBWF, SUBWFB, k, true, pos);
}

void gen32IndBitOpAssignLiteral(uint8_t op0, uint8_t op, SymOffset dst, uint32_t k, SourcePos pos)
{
    wideIndBitOpAssignLiteral(kBytes, op0, op, dst, k, true, true, pos);
}

void gen32StoreFrame(int32_t o, SymOffset src, SourcePos pos)
{
    for (int i = 0; i < kBytes; ++i) {
        if (o == 0 && i < 2) {
            emitMovff(symPlus(src, i), reg(i == 0 ? tsPOSTINC2 : tsPOSTDEC2), pos);
            continue;
        }
        emitMovlw(o + i, pos);
        emitMovff(symPlus(src, i), reg(tsPLUSW2), pos);
    }
}

void gen32LoadFrame(int32_t o, SymOffset dst, SourcePos pos)
{
    for (int i = 0; i < kBytes; ++i) {
        if (o == 0 && i < 2) {
            emitMovff(reg(i == 0 ? tsPOSTINC2 : tsPOSTDEC2), symPlus(dst, i), pos);
            continue;
        }
        emitMovlw(o + i, pos);
        emitMovff(reg(tsPLUSW2), symPlus(dst, i), pos);
    }
}

void gen32FrameIncBy(int32_t o, SourcePos pos) { frameStep(o, kWideInc, pos); }
void gen32FrameDecBy(int32_t o, SourcePos pos) { frameStep(o, kWideDec, pos); }
void gen32FramePostInc(int32_t o, SymOffset dst, SourcePos pos) { framePostStep(o, kWideInc, dst, pos); }
void gen32FramePostDec(int32_t o, SymOffset dst, SourcePos pos) { framePostStep(o, kWideDec, dst, pos); }
void gen32FramePreInc(int32_t o, SymOffset dst, SourcePos pos) { framePreStep(o, kWideInc, dst, pos); }
void gen32FramePreDec(int32_t o, SymOffset dst, SourcePos pos) { framePreStep(o, kWideDec, dst, pos); }

void gen32FrameAddAssignLiteral(int32_t o, uint32_t k, SourcePos pos)
{
    wideFrameAddAssignLiteral(kBytes, ADDWF, ADDWFC, o, k, gen32FrameIncBy, pos);
}

void gen32FrameSubAssignLiteral(int32_t o, uint32_t k, SourcePos pos)
{
    wideFrameAddAssignLiteral(kBytes, SUBWF, SUBWFB, o, k, gen32FrameDecBy, pos);
}

void gen32FrameAddAssignLiteralValue(int32_t o, uint32_t k, SymOffset dst, SourcePos pos)
{
    wideFrameAddAssignLiteralValue(kBytes, ADDWF, ADDWFC, o, k, dst, gen32FramePreInc, pos);
}

void gen32FrameSubAssignLiteralValue(int32_t o, uint32_t k, SymOffset dst, SourcePos pos)
{
    wideFrameAddAssignLiteralValue(kBytes, SUBWF, SUBWFB, o, k, dst, gen32FramePreDec, pos);
}

// The count stays in W for the loop; where the frame move loads W it waits
// in PRODL meanwhile. A zero count skips the moves as well.
void gen32FrameShlW(int32_t o, SourcePos pos)
{
    const bool saveCount = frameMoveUsesW(o);
    if (saveCount)
        emitMovwf(reg(tsPRODL), ACCESS_BANK, pos);
    emitXorlw(0, pos);
    OCode *skip = ocAddBzOffset(0, pos);
    genFrameAdvance(o, pos);
    if (saveCount)
        emitMovf(reg(tsPRODL), ACCESS_BANK, pos);
    frameShlLoop(tsWREG, pos);
    genFrameRetreat(o, pos);
    skipTo(skip, 0);
}

void gen32FrameShlLiteral(int32_t o, int32_t count, SourcePos pos)
{
    if (count == 0)
        return;
    emitMovlw(count, pos);
    emitMovwf(reg(tsPRODL), ACCESS_BANK, pos);
    genFrameAdvance(o, pos);
    frameShlLoop(tsPRODL, pos);
    genFrameRetreat(o, pos);
}

// FSR2 goes to byte 3 and the loop rotates down to byte 0 and walks back up.
// The loop returns to the reload of W, which is harmless.
void gen32FrameShrW(int32_t o, SourcePos pos)
{
    emitXorlw(0, pos);
    OCode *skip = ocAddBzOffset(0, pos);
    emitMovwf(reg(tsPRODL), ACCESS_BANK, pos);
    genFrameAdvance(o + 3, pos);
    emitMovf(reg(tsPRODL), ACCESS_BANK, pos);
    OCode *head = ocListTail();
    wideClearCarry(pos);
    for (int i = 0; i < kBytes - 1; ++i)
        fileOp(RRCF, reg(tsPOSTDEC2), DEST_F, ACCESS_BANK, pos);
    fileOp(RRCF, reg(tsPOSTINC2), DEST_F, ACCESS_BANK, pos);
    for (int i = 0; i < kBytes - 2; ++i)
        fileOp(MOVF, reg(tsPOSTINC2), DEST_F, ACCESS_BANK, pos);
    emitDecfsz(reg(tsPRODL), ACCESS_BANK, pos);
    loopBack(head, pos);
    genFrameRetreat(o + 3, pos);
    skipTo(skip, 0);
}

void gen32CmpLtU(SymOffset x, SymOffset y, int32_t a, SourcePos pos) { subtractChainBool(x, y, a, pos); }
void gen32CmpGtU(SymOffset x, SymOffset y, int32_t a, SourcePos pos) { subtractChainBool(y, x, a, pos); }

void gen32CmpLtS(SymOffset x, int32_t a, SymOffset y, SourcePos pos)
{
    wideCmpChain(kBytes, CPFSLT, x, a, &y, 0, true, pos);
}

void gen32CmpGtS(SymOffset x, int32_t a, SymOffset y, SourcePos pos)
{
    wideCmpChain(kBytes, CPFSGT, x, a, &y, 0, true, pos);
}

