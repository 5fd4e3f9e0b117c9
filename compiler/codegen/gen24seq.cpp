// 24-bit sequences (see gen24seq.h).
#include "gen24seq.h"

#include "gen16util.h"
#include "gendalvo.h"
#include "gendalvo16.h"
#include "gendalvoptr.h"
#include "genwideseq.h"
#include "instdalvo.h"
#include "ltinstop.h"
#include "olayer.h"
#include "targetsymbols.h"

namespace {

using gen16util::add;
using gen16util::fileOp;

// Width handed to the shared wide routines and the bound of the byte loops here; byte 2 is
// therefore the top byte and bit 23 the sign.
constexpr int kBytes = 3;

// Drops bits 24 to 31, so that a sign-extended -1 (0xFFFFFFFF) compares as 0xFFFFFF and 0x01000000
// counts as 0 in the special cases below.
uint32_t value24(uint32_t k) { return k & 0xFFFFFFu; }

} // namespace

// Each address byte goes through W into x in place. The order matters: lowOp sets the carry that
// the first carryOp takes in, whose own carry feeds byte 2, and the MOVLWs between them leave
// STATUS alone. All three loads use the offset from splitFarAddress; genUpperCarry gets the split
// address once byte 2 is formed.
void gen24AddAddress(uint8_t lowOp, uint8_t carryOp, SymOffset x, int32_t a, SymOffset object, SourcePos pos)
{
    const FarAddress address = splitFarAddress(object.sym, object.offset);
    emitMovlwLow(symAt(object.sym, address.offset), pos);
    fileOp(lowOp, x, DEST_F, a, pos);
    emitMovlwHigh(symAt(object.sym, address.offset), pos);
    fileOp(carryOp, symPlus(x, 1), DEST_F, a, pos);
    add(instMovlwUpper(object.sym, address.offset), pos);
    fileOp(carryOp, symPlus(x, 2), DEST_F, a, pos);
    genUpperCarry(lowOp, symPlus(x, 2), a, address, pos);
}

void gen24Inc(SymOffset x, int32_t a, SourcePos pos) { wideStep(kBytes, kWideInc, x, a, pos); }
void gen24Dec(SymOffset x, int32_t a, SourcePos pos) { wideStep(kBytes, kWideDec, x, a, pos); }

void gen24IndIncBy(SourcePos pos) { wideIndStep(kBytes, kWideInc, pos); }
void gen24IndDecBy(SourcePos pos) { wideIndStep(kBytes, kWideDec, pos); }

void gen24IndAddAssign(SymOffset src, int32_t a, SourcePos pos)
{
    wideIndAddAssign(kBytes, ADDWF, ADDWFC, src, a, pos);
}

void gen24IndSubAssign(SymOffset src, int32_t a, SourcePos pos)
{
    // SUBWF forms f - W, so the value at FSR0 is the minuend and src the subtrahend. Its borrow
    // leaves C clear, which SUBWFB takes into the next byte.
    wideIndAddAssign(kBytes, SUBWF, SUBWFB, src, a, pos);
}

void gen24IndAddAssignLiteral(uint32_t k, SourcePos pos)
{
    wideIndAddAssignLiteral(kBytes, ADDWF, ADDWFC, k, false, pos);
}

void gen24IndSubAssignLiteral(uint32_t k, SourcePos pos)
{
    wideIndAddAssignLiteral(kBytes, SUBWF, SUBWFB, k, false, pos);
}

void gen24IndBitOpAssignLiteral(uint8_t op0, uint8_t op, SymOffset dst, uint32_t k, SourcePos pos)
{
    wideIndBitOpAssignLiteral(kBytes, op0, op, dst, k, false, false, pos);
}

void gen24StoreFrame(int32_t o, SymOffset src, SourcePos pos)
{
    // PLUSW2 addresses FSR2 + W without moving FSR2, so W is loaded anew for each byte: o = -5
    // writes offsets -5, -4 and -3. MOVFF bypasses W, but src must not be WREG, which the first
    // MOVLW overwrites.
    for (int i = 0; i < kBytes; ++i) {
        emitMovlw(o + i, pos);
        emitMovff(symPlus(src, i), symAt(tsPLUSW2), pos);
    }
}

void gen24LoadFrame(SymOffset dst, SourcePos pos)
{
    for (int i = 0; i < kBytes; ++i) {
        // W already points at byte 0 on entry and is only stepped between bytes: an entry value of
        // 4 reads offsets 4, 5 and 6, and W ends at 6.
        if (i > 0)
            fileOp(INCF, symAt(tsWREG), DEST_W, ACCESS_BANK, pos);
        emitMovff(symAt(tsPLUSW2), symPlus(dst, i), pos);
    }
}

void gen24FrameClearOrSet(int32_t o, uint32_t k, SourcePos pos)
{
    // Byte i of k goes to offset o + i; 0xFFFFFF yields 0xFF three times.
    for (int i = 0; i < kBytes; ++i)
        gen8FrameClearOrSet(o + i, static_cast<int32_t>((k >> (8 * i)) & 0xFFu), pos);
}

void gen24FrameIncBy(int32_t o, SourcePos pos) { wideFrameStep(kBytes, kWideInc, o, pos); }
void gen24FrameDecBy(int32_t o, SourcePos pos) { wideFrameStep(kBytes, kWideDec, o, pos); }
void gen24FramePostInc(int32_t o, SymOffset dst, SourcePos pos) { wideFramePostStep(kBytes, kWideInc, o, dst, pos); }
void gen24FramePostDec(int32_t o, SymOffset dst, SourcePos pos) { wideFramePostStep(kBytes, kWideDec, o, dst, pos); }
void gen24FramePreInc(int32_t o, SymOffset dst, SourcePos pos) { wideFramePreStep(kBytes, kWideInc, o, dst, pos); }
void gen24FramePreDec(int32_t o, SymOffset dst, SourcePos pos) { wideFramePreStep(kBytes, kWideDec, o, dst, pos); }

void gen24FrameAddAssignLiteral(int32_t o, uint32_t k, SourcePos pos)
{
    // The step function passed along must match the direction of the opcodes: the increment with
    // ADDWF, the decrement with SUBWF.
    wideFrameAddAssignLiteral(kBytes, ADDWF, ADDWFC, o, k, gen24FrameIncBy, pos);
}

void gen24FrameSubAssignLiteral(int32_t o, uint32_t k, SourcePos pos)
{
    wideFrameAddAssignLiteral(kBytes, SUBWF, SUBWFB, o, k, gen24FrameDecBy, pos);
}

void gen24FrameAddAssignLiteralValue(int32_t o, uint32_t k, SymOffset dst, SourcePos pos)
{
    // The pre-increment is passed, not the post-increment, because dst has to receive the new
    // value.
    wideFrameAddAssignLiteralValue(kBytes, ADDWF, ADDWFC, o, k, dst, gen24FramePreInc, pos);
}

void gen24FrameSubAssignLiteralValue(int32_t o, uint32_t k, SymOffset dst, SourcePos pos)
{
    wideFrameAddAssignLiteralValue(kBytes, SUBWF, SUBWFB, o, k, dst, gen24FramePreDec, pos);
}

void gen24CmpLtU(SymOffset x, SymOffset y, int32_t a, SourcePos pos)
{
    // CPFSLT skips when the file register, here a byte of x, is below W. The constant 0 is only a
    // filler: y is given by pointer, while the literal compares pass nullptr and a constant.
    wideCmpChain(kBytes, CPFSLT, x, a, &y, 0, false, pos);
}

void gen24CmpGtU(SymOffset x, SymOffset y, int32_t a, SourcePos pos)
{
    wideCmpChain(kBytes, CPFSGT, x, a, &y, 0, false, pos);
}

void gen24CmpLtS(SymOffset x, int32_t a, SymOffset y, SourcePos pos)
{
    // CPFSLT compares bytes as unsigned, so the signed compares differ from the unsigned ones by
    // passing true.
    wideCmpChain(kBytes, CPFSLT, x, a, &y, 0, true, pos);
}

void gen24CmpGtS(SymOffset x, int32_t a, SymOffset y, SourcePos pos)
{
    wideCmpChain(kBytes, CPFSGT, x, a, &y, 0, true, pos);
}

// No value is below 0: nothing, so the caller's instruction always runs.
void gen24CmpLtULiteral(SymOffset x, int32_t a, uint32_t k, SourcePos pos)
{
    if (value24(k) != 0)
        wideCmpChain(kBytes, CPFSLT, x, a, nullptr, value24(k), false, pos);
}

// Above 0 is non-zero: the zero test, whose non-zero exit skips the BRA.
void gen24CmpGtULiteral(SymOffset x, int32_t a, uint32_t k, SourcePos pos)
{
    if (value24(k) != 0) {
        wideCmpChain(kBytes, CPFSGT, x, a, nullptr, value24(k), false, pos);
        return;
    }
    wideTest(kBytes, x, a, pos);
    // A taken BRA passes over one further record, the caller's instruction, as a bool compare must
    // when x > 0.
    skipTo(ocAddBranchOffset(0, pos), 1);
}

// Below 0 is the sign bit.
void gen24CmpLtSLiteral(SymOffset x, int32_t a, uint32_t k, SourcePos pos)
{
    if (value24(k) == 0) {
        // BTFSS skips on a set bit 7 of byte 2: 0x800000 skips the caller's instruction, 0x7FFFFF
        // lets it run.
        add(instBtfss(x.sym, x.offset + 2, 7, a), pos);
        return;
    }
    wideCmpChain(kBytes, CPFSLT, x, a, nullptr, value24(k), true, pos);
}

void gen24CmpGtSLiteral(SymOffset x, int32_t a, uint32_t k, SourcePos pos)
{
    // Zero gets no short form here: a clear sign bit does not tell 0 from a positive value.
    wideCmpChain(kBytes, CPFSGT, x, a, nullptr, value24(k), true, pos);
}

