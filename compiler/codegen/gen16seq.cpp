// 16-bit arithmetic and logic: operations through W and with constants, the
// value at FSR0, frame variables and program-memory objects (see gen16seq.h).
#include "gen16seq.h"

#include "gen16util.h"
#include "gendalvo.h"
#include "gendalvo16.h"
#include "gensettings.h"
#include "instdalvo.h"
#include "ltinstop.h"
#include "olayer.h"
#include "targetsymbols.h"

using namespace gen16util;

namespace {

// The FSR0 pointer itself as a 16-bit operand.
bool isFsr0(SymOffset x) { return x.sym == tsFSR0L && x.offset == 0; }

// One byte of dst := src op k: MOVLW k; op src,d,a and, out of place,
// MOVFF WREG,dst.
void literalByte(uint8_t op, SymOffset dst, SymOffset src, int32_t k, int32_t a, bool inPlace, SourcePos pos)
{
    emitMovlw(k, pos);
    fileOp(op, src, inPlace ? DEST_F : DEST_W, a, pos);
    if (!inPlace)
        emitMovff(reg(tsWREG), dst, pos);
}

// The value at ptr (POSTINC0 or POSTINC2, its POSTDEC partner next) += k.
// k = 1 increments the low byte and adds the carry, ending on the low byte
// like every other k; the high byte's MOVLW is left out when both bytes of
// k are equal, as W still holds it.
void pointedAddLiteral(SymtblEntry *postinc, SymtblEntry *postdec, int32_t k, SourcePos pos)
{
    if ((k & 0xFFFF) == 1) {
        fileOp(INCF, reg(postinc), DEST_F, ACCESS_BANK, pos);
        emitMovlw(0, pos);
    } else {
        emitMovlw(lo(k), pos);
        fileOp(ADDWF, reg(postinc), DEST_F, ACCESS_BANK, pos);
        if (hi(k) != lo(k))
            emitMovlw(hi(k), pos);
    }
    fileOp(ADDWFC, reg(postdec), DEST_F, ACCESS_BANK, pos);
}

// dst.lo += off and, with the large stack, dst.hi += the offset's sign byte
// with the carry (dst in the access bank).
void addFrameOffset(SymOffset dst, int32_t off, SourcePos pos)
{
    emitMovlw(lo(off), pos);
    fileOp(ADDWF, dst, DEST_F, ACCESS_BANK, pos);
    if (isLargeStack()) {
        emitMovlw(hi(off), pos);
        fileOp(ADDWFC, hiByte(dst), DEST_F, ACCESS_BANK, pos);
    }
}

} // namespace

void gen16BinaryOp(uint8_t opLo, uint8_t opHi, SymOffset dst, SymOffset src1, SymOffset src2, int32_t a,
                   SourcePos pos)
{
    const bool inPlace = sameLocation(dst, src1);
    const int32_t d = inPlace ? DEST_F : DEST_W;
    emitMovff(src2, reg(tsWREG), pos);
    fileOp(opLo, src1, d, a, pos);
    if (!inPlace)
        emitMovff(reg(tsWREG), dst, pos);
    emitMovff(hiByte(src2), reg(tsWREG), pos);
    fileOp(opHi, hiByte(src1), d, a, pos);
    if (!inPlace)
        emitMovff(reg(tsWREG), hiByte(dst), pos);
}

void gen16BinaryOpLiteral(uint8_t opLo, uint8_t opHi, SymOffset dst, SymOffset src, int32_t k, int32_t a,
                          SourcePos pos)
{
    const bool inPlace = sameLocation(dst, src);
    const int32_t k16 = k & 0xFFFF;
    // Out of place the destination is written even when nothing is added.
    if (inPlace && opLo == ADDWF && k16 == 0)
        return;
    // Only a step of the pointer is a dummy read: AND, OR and XOR on FSR0
    // take the general form.
    if (inPlace && isFsr0(dst) && k16 <= 3 && (opLo == ADDWF || opLo == SUBWF)) {
        SymtblEntry *step = opLo == ADDWF ? tsPOSTINC0 : tsPOSTDEC0;
        for (int32_t i = 0; i < k16; ++i)
            fileOp(MOVF, reg(step), DEST_F, ACCESS_BANK, pos);
        return;
    }
    // An AND with a zero byte clears it; CLRF only in place, since dst's own
    // access bit is not known here.
    if (inPlace && opLo == ANDWF && lo(k) == 0)
        add(instClrf(dst.sym, dst.offset, a), pos);
    else
        literalByte(opLo, dst, src, lo(k), a, inPlace, pos);
    if (inPlace && opHi == ANDWF && hi(k) == 0)
        add(instClrf(dst.sym, dst.offset + 1, a), pos);
    else
        literalByte(opHi, hiByte(dst), hiByte(src), hi(k), a, inPlace, pos);
}

void gen16AddMemberOffset(SymOffset dst, SymOffset src, int32_t k, int32_t a, SourcePos pos)
{
    if ((k & 0xFFFF) == 0 && sameLocation(dst, src))
        return;
    gen16BinaryOpLiteral(ADDWF, ADDWFC, dst, src, k, a, pos);
}

void gen16AddAddress(uint8_t opLo, uint8_t opHi, SymOffset dst, int32_t a, SymtblEntry *sym, int32_t off,
                     SourcePos pos)
{
    emitMovlwLow(symAt(sym, off), pos);
    fileOp(opLo, dst, DEST_F, a, pos);
    emitMovlwHigh(symAt(sym, off), pos);
    fileOp(opHi, hiByte(dst), DEST_F, a, pos);
}

void gen16AddAssignLiteral(SymOffset dst, int32_t k, int32_t a, SourcePos pos)
{
    emitMovlw(lo(k), pos);
    fileOp(ADDWF, dst, DEST_F, a, pos);
    emitMovlw(hi(k), pos);
    fileOp(ADDWFC, hiByte(dst), DEST_F, a, pos);
}

void gen16XorAssignLiteral(SymOffset dst, int32_t k, int32_t a, SourcePos pos)
{
    const int bit = log2(static_cast<uint32_t>(k & 0xFFFF));
    if (bit >= 0) {
        const SymOffset byte = bit < 8 ? dst : hiByte(dst);
        add(instBtg(byte.sym, byte.offset, bit & 7, a), pos);
        return;
    }
    if (lo(k) != 0) {
        emitMovlw(lo(k), pos);
        emitXorwf(dst, DEST_F, a, pos);
    }
    if (hi(k) != 0) {
        emitMovlw(hi(k), pos);
        emitXorwf(hiByte(dst), DEST_F, a, pos);
    }
}

void gen16Com(SymOffset x, int32_t a, SourcePos pos)
{
    emitComf(x, DEST_F, a, pos);
    emitComf(hiByte(x), DEST_F, a, pos);
}

void gen16StoreLiteral(SymOffset dst, int32_t a, int32_t k, SourcePos pos)
{
    gen8StoreLiteral(dst, a, lo(k), pos);
    gen8StoreLiteral(hiByte(dst), a, hi(k), pos);
}

void gen16Clear(SymOffset x, int32_t a, SourcePos pos)
{
    add(instClrf(x.sym, x.offset, a), pos);
    add(instClrf(x.sym, x.offset + 1, a), pos);
}

void gen16SetAll(SymOffset x, int32_t a, SourcePos pos)
{
    add(instSetf(x.sym, x.offset, a), pos);
    add(instSetf(x.sym, x.offset + 1, a), pos);
}

void gen16Test(SymOffset x, int32_t a, SourcePos pos)
{
    fileOp(MOVF, x, DEST_F, a, pos);
    ocAddBnzOffset(2, pos);
    emitTstfsz(hiByte(x), a, pos);
}

void gen16IndAddAssign(SymOffset src, int32_t a, SourcePos pos)
{
    gen16IndBitOpAssign(ADDWF, ADDWFC, src, a, pos);
}

void gen16IndSubAssign(SymOffset src, int32_t a, SourcePos pos)
{
    gen16IndBitOpAssign(SUBWF, SUBWFB, src, a, pos);
}

void gen16IndBitOpAssign(uint8_t opLo, uint8_t opHi, SymOffset src, int32_t a, SourcePos pos)
{
    emitMovf(src, a, pos);
    fileOp(opLo, reg(tsPOSTINC0), DEST_F, ACCESS_BANK, pos);
    emitMovf(hiByte(src), a, pos);
    fileOp(opHi, reg(tsPOSTDEC0), DEST_F, ACCESS_BANK, pos);
}

void gen16IndAddAssignLiteral(int32_t k, SourcePos pos) { pointedAddLiteral(tsPOSTINC0, tsPOSTDEC0, k, pos); }

void gen16IndSubAssignLiteral(int32_t k, SourcePos pos)
{
    if ((k & 0xFFFF) == 1) {
        emitDecf(reg(tsPOSTINC0), ACCESS_BANK, pos);
        emitMovlw(0, pos);
    } else {
        emitMovlw(lo(k), pos);
        emitSubwf(reg(tsPOSTINC0), DEST_F, ACCESS_BANK, pos);
        if (hi(k) != lo(k))
            emitMovlw(hi(k), pos);
    }
    fileOp(SUBWFB, reg(tsPOSTDEC0), DEST_F, ACCESS_BANK, pos);
}

void gen16FrameAddAssignLiteral(int32_t off, int32_t k, SourcePos pos)
{
    if (off == 0) {
        pointedAddLiteral(tsPOSTINC2, tsPOSTDEC2, k, pos);
        return;
    }
    genCopyBytes(reg(tsFSR2L), reg(tsFSR0L), 2, pos);
    addFrameOffset(reg(tsFSR0L), off, pos);
    gen16IndAddAssignLiteral(k, pos);
}

void gen16FrameStoreLiteral(int32_t off, int32_t k, SourcePos pos)
{
    genFrameAdvance(off, pos);
    gen8StoreLiteral(reg(tsPOSTINC2), ACCESS_BANK, lo(k), pos);
    gen8StoreLiteral(reg(tsPOSTDEC2), ACCESS_BANK, hi(k), pos);
    genFrameRetreat(off, pos);
}

void gen16FrameClearOrSet(int32_t off, int32_t k, SourcePos pos)
{
    gen8FrameClearOrSet(off, lo(k), pos);
    gen8FrameClearOrSet(off + 1, hi(k), pos);
}

void gen16StoreFrame(int32_t off, SymOffset src, SourcePos pos)
{
    emitMovff(src, genFrameSelect(off, pos), pos);
    emitMovlw(off + 1, pos);
    emitMovff(hiByte(src), reg(tsPLUSW2), pos);
}

void gen16LoadFrame(SymOffset dst, SourcePos pos)
{
    emitMovff(reg(tsPLUSW2), dst, pos);
    fileOp(INCF, reg(tsWREG), DEST_W, ACCESS_BANK, pos);
    emitMovff(reg(tsPLUSW2), hiByte(dst), pos);
}

void gen16FrameAddrAddW(SymOffset dst, int32_t off, SourcePos pos)
{
    emitMovwf(reg(tsINDF1), ACCESS_BANK, pos);
    genCopyBytes(reg(tsFSR2L), dst, 2, pos);
    if (off != 0)
        addFrameOffset(dst, off, pos);
    emitMovf(reg(tsINDF1), ACCESS_BANK, pos);
    emitAddwf(dst, DEST_F, ACCESS_BANK, pos);
    if (isLargeStack()) {
        emitMovlw(0, pos);
        fileOp(ADDWFC, hiByte(dst), DEST_F, ACCESS_BANK, pos);
    }
}

void gen16FrameAddW(SymOffset dst, int32_t off, SourcePos pos)
{
    emitMovwf(reg(tsINDF1), ACCESS_BANK, pos);
    emitMovff(genFrameSelect(off, pos), dst, pos);
    emitMovlw(off + 1, pos);
    emitMovff(reg(tsPLUSW2), hiByte(dst), pos);
    emitMovf(reg(tsINDF1), ACCESS_BANK, pos);
    emitAddwf(dst, DEST_F, ACCESS_BANK, pos);
    emitMovlw(0, pos);
    fileOp(ADDWFC, hiByte(dst), DEST_F, ACCESS_BANK, pos);
}

void gen16RomOpAssign(uint8_t opLo, uint8_t opHi, SymOffset src, int32_t a, SourcePos pos)
{
    emitMovf(src, a, pos);
    add(instTblrd(), pos);
    fileOp(opLo, reg(tsTABLAT), DEST_F, ACCESS_BANK, pos);
    add(instTblwtPostinc(), pos);
    add(instTblrd(), pos);
    add(instNop(), pos);
    emitMovf(hiByte(src), a, pos);
    fileOp(opHi, reg(tsTABLAT), DEST_F, ACCESS_BANK, pos);
    add(instTblwtPostdec(), pos);
}
