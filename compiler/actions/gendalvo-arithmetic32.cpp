// The 32-bit two-operand and compound-assignment rules: see the header.
#include "gendalvo-arithmetic32.h"

#include "gen16util.h"
#include "gen32seq.h"
#include "genwideseq.h"
#include "gendalvo.h"
#include "gendalvo16.h"
#include "gendalvoptr.h"
#include "genromassign.h"
#include "instdalvo.h"
#include "selector.h"
#include "targetsymbols.h"

// Emits PIC18 instructions for 32-bit arithmetic on a tree node, taking operand places from its
// kids' result, loc or temp and handing most byte work to shared sequence generators. Some actions
// run before or between the kids and prepare state for a later one, so order matters:
// act32CombinePushW precedes act32CombineProduct, act32CombineTempBegin precedes act32CombineTempW
// and act32CombineTempEnd, and act32PointerIntoTemp precedes act32IndAddSub when the pointer is
// not a plain copy.
void act32BinOp(PcodellNode *p, uint8_t lowOp, uint8_t carryOp, Kid f, Kid w, int32_t a)
{
    const SymOffset x = kid(p, f)->result;
    selectBank(x, a, p->pos);
    wideBinaryOp(4, lowOp, carryOp, p->dest, x, kid(p, w)->result, a, p->pos);
}

void act32AssignOp(PcodellNode *p, uint8_t lowOp, uint8_t carryOp, int32_t a)
{
    const SymOffset o = kid(p, Kid::L)->loc;
    p->result = o;
    selectBank(o, a, p->pos);
    // Passing o as both destination and file operand makes the operation in place, and keeps the
    // object as the minuend when the opcodes subtract.
    wideBinaryOp(4, lowOp, carryOp, o, o, kid(p, Kid::R)->result, a, p->pos);
}

void act32LowByteAnd(PcodellNode *p, int32_t a)
{
    const SymOffset x = kid(p, Kid::LL)->result;
    const int32_t k = constInt32(carried(kid(p, Kid::LR))) & 0xFF;
    selectBank(x, a, p->pos);
    // An all-ones mask changes nothing, so a plain load is enough: k = 0x12FF masks to 0xFF, while
    // 0x120F masks to 0x0F and needs the ANDWF.
    if (k == 0xFF) {
        emitMovf(x, a, p->pos);
        return;
    }
    emitMovlw(k, p->pos);
    gen16util::fileOp(ANDWF, x, DEST_W, a, p->pos);
}

namespace {

void clearByte(SymOffset x, int32_t a, SourcePos pos)
{
    gen16util::add(instClrf(x.sym, x.offset, a), pos);
}

// The count of the byte-combining idiom: the matcher admits only 16.
void assertShiftBy16(PcodellNode *p)
{
    TQ_ASSERT(constInt8(ownConst(kid(p, Kid::LR))) == 16);
}

} // namespace

void act32AddProduct(PcodellNode *p, int32_t toTemp, int32_t a)
{
    SymOffset x = p->dest;
    if (toTemp != 0) {
        // The node takes over the left kid's temporary, which already holds the addend, so no copy
        // is needed.
        p->temp = kid(p, Kid::L)->temp;
        p->tempSize = 4;
        x = p->temp;
    } else {
        genCopyBytes(kid(p, Kid::L)->result, x, 4, p->pos);
        selectBank(x, a, p->pos);
    }
    emitMovf(reg(tsPRODL), ACCESS_BANK, p->pos);
    gen16util::fileOp(ADDWF, x, DEST_F, a, p->pos);
    // MOVF and MOVLW leave the carry flag alone, so the carry of each addition reaches the next
    // ADDWFC.
    emitMovf(reg(tsPRODL) + 1, ACCESS_BANK, p->pos);
    gen16util::fileOp(ADDWFC, x + 1, DEST_F, a, p->pos);
    // The product has only 16 bits, so the upper bytes add zero plus carry: 0x0001FFFF + 1 ripples
    // up to 0x00020000.
    emitMovlw(0, p->pos);
    gen16util::fileOp(ADDWFC, x + 2, DEST_F, a, p->pos);
    gen16util::fileOp(ADDWFC, x + 3, DEST_F, a, p->pos);
}

void act32CombinePushW(PcodellNode *p)
{
    emitMovwf(reg(tsPOSTINC1), ACCESS_BANK, p->pos);
}

void act32CombineProduct(PcodellNode *p)
{
    assertShiftBy16(p);
    genCopyBytes(reg(tsPRODL), p->dest, 2, p->pos);
    // FSR1 steps back onto the pushed byte; W is not used.
    emitMovf(reg(tsPOSTDEC1), ACCESS_BANK, p->pos);
    // FSR1 now points at the pushed byte, which leaves the stack balanced and the slot free for
    // the next push.
    emitMovff(reg(tsINDF1), p->dest + 2, p->pos);
    clearByte(p->dest + 3, ACCESS_BANK, p->pos);
}

void act32CombineTempBegin(PcodellNode *p)
{
    allocTempForNode(p, 4);
    // Set before that kid is reduced, so its 16-bit value lands directly in bytes 0-1.
    kid(p, Kid::RL)->dest = p->temp;
}

void act32CombineTempW(PcodellNode *p)
{
    emitMovwf(p->temp + 2, ACCESS_BANK, p->pos);
}

void act32CombineTempEnd(PcodellNode *p)
{
    assertShiftBy16(p);
    clearByte(p->temp + 3, ACCESS_BANK, p->pos);
}

void act32RomOp(PcodellNode *p, uint8_t lowOp, uint8_t carryOp, RomAddr addr, int32_t a)
{
    tableOnRomObject(p, addr);
    const SymOffset r = kid(p, Kid::R)->result;
    selectBank(r, a, p->pos);
    gen32RomOpAssign(lowOp, carryOp, r, a, p->pos);
    tableBackOnPointedObject(p, addr);
}

void act32RomLib(PcodellNode *p, RomAddr addr, Fn32 routine, Lib32 from)
{
    // Only a multiplication leaves a product; a division routine may be paired with either the
    // quotient or the remainder.
    TQ_ASSERT((routine == Fn32::Mul) == (from == Lib32::Product));
    tableOnRomObject(p, addr);
    // Both products are FXM3232's: the low 32 bits do not depend on
    // signedness. Each sequence ends with TBLPTR on byte 0.
    void (*const sequence)(SourcePos) =
        from == Lib32::Product    ? gen32RomMulAssignU
        : from == Lib32::Quotient ? (routine == Fn32::DivS ? gen32RomDivAssignS : gen32RomDivAssignU)
                                  : (routine == Fn32::DivS ? gen32RomModAssignS : gen32RomModAssignU);
    sequence(p->pos);
}

void act32RomShift(PcodellNode *p, RomAddr addr, int32_t left)
{
    tableOnRomObject(p, addr);
    // The count is loaded after the table pointer is set up, so that setup cannot disturb W.
    emitMovff(kid(p, Kid::R)->result, reg(tsWREG), p->pos);
    if (left != 0)
        gen32RomShlAssign(p->pos);
    else
        gen32RomShrAssign(p->pos);
    tableBackOnPointedObject(p, addr);
}

void act32PointerIntoTemp(PcodellNode *p, Kid pointer)
{
    allocTempForNode(p, 4);
    kid(p, pointer)->dest = p->temp;
}

void act32IndAddSub(PcodellNode *p, int32_t subtract, Pointer pointer, Rhs operand, Result result)
{
    const SourcePos pos = p->pos;
    if (pointer == Pointer::Copy) {
        genCopyBytes(kid(p, Kid::LL)->result, reg(tsFSR0L), 2, pos);
    } else {
        // Holds only if act32PointerIntoTemp ran on the LL kid; the upper two bytes of the
        // temporary are ignored.
        TQ_ASSERT(kid(p, Kid::LL)->dest == p->temp);
        genCopyBytes(p->temp, reg(tsFSR0L), 2, pos);
    }
    const PcodellNode *right = kid(p, Kid::R);
    switch (operand) {
    case Rhs::Access:
    case Rhs::Banked: {
        // The sequence selects a banked operand's bank itself.
        const int32_t a = operand == Rhs::Banked ? BANKED : ACCESS_BANK;
        if (subtract != 0)
            gen32IndSubAssign(right->result, a, pos);
        else
            gen32IndAddAssign(right->result, a, pos);
        break;
    }
    case Rhs::Carried:
    case Rhs::Own: {
        // Unsigned arithmetic wraps modulo 2^32, so a constant of -1 becomes 0xFFFFFFFF and adding
        // it subtracts 1.
        const uint32_t k = static_cast<uint32_t>(constInt32(operand == Rhs::Own ? ownConst(right) : carried(right)));
        if (subtract != 0)
            gen32IndSubAssignLiteral(k, pos);
        else
            gen32IndAddAssignLiteral(k, pos);
        break;
    }
    }
    if (result == Result::None)
        return;
    // FSR0 is on byte 3: the new value walks back down to byte 0.
    for (int i = 3; i > 0; --i)
        emitMovff(reg(tsPOSTDEC0), p->dest + i, pos);
    // INDF0 does not move the pointer, so FSR0 stays on byte 0 after the copy.
    emitMovff(reg(tsINDF0), p->dest, pos);
}

void act32FrameAddSub(PcodellNode *p, int32_t subtract, Result result)
{
    const int32_t s = kid(p, Kid::LL)->loc.offset;
    const uint32_t k = const_uint_value(carried(kid(p, Kid::R)));
    if (result == Result::None) {
        if (subtract != 0)
            gen32FrameSubAssignLiteral(s, k, p->pos);
        else
            gen32FrameAddAssignLiteral(s, k, p->pos);
        return;
    }
    // Here the sequence receives p->dest and delivers the new value itself, so no copy loop
    // follows as in act32IndAddSub.
    if (subtract != 0)
        gen32FrameSubAssignLiteralValue(s, k, p->dest, p->pos);
    else
        gen32FrameAddAssignLiteralValue(s, k, p->dest, p->pos);
}
