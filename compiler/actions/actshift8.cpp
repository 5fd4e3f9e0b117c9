// Actions of the byte shifts (actshift8.h).
#include "actshift8.h"

#include "gen16util.h"
#include "gen8shift.h"
#include "gendalvo.h"
#include "ltinstop.h"
#include "targetsymbols.h"

using gen16util::add;
using gen16util::fileOp;

namespace {

bool isLeft(ShiftDir dir)
{
    return dir == ShiftDir::Left;
}

// The count a shift takes from a constant: its low byte.
int32_t countOf(const ConstValue &c)
{
    // Masking before the conversion keeps the count within 0 to 255, never negative: a constant of
    // 0x103 counts as 3.
    return static_cast<int32_t>(const_uint_value(c) & 0xFF);
}

// For a cnst8 kid, whose constant has been passed up to it; a bare constant node needs ownCount.
int32_t carriedCount(PcodellNode *p)
{
    return countOf(carried(kid(p, Kid::R)));
}

int32_t ownCount(PcodellNode *p)
{
    return countOf(ownConst(kid(p, Kid::R)));
}

// The caller must have the count in W and, for a banked x, the bank selected: only x and its
// access bit are passed on.
void shiftByW(ShiftDir dir, SymOffset x, int32_t a, SourcePos pos)
{
    if (isLeft(dir))
        gen8ShlW(x, a, pos);
    else
        gen8ShrW(x, a, pos);
}

void shiftW(ShiftDir dir, int32_t count, SourcePos pos)
{
    if (isLeft(dir))
        gen8WShlLiteral(count, pos);
    else
        gen8WShrLiteral(count, pos);
}

}  // namespace

void act8WShiftLit(PcodellNode *p, ShiftDir dir)
{
    shiftW(dir, carriedCount(p), p->pos);
}

void act8ShiftWInto(PcodellNode *p, ShiftDir dir, int32_t a)
{
    // MOVFF leaves the count in W alone.
    emitMovff(kid(p, Kid::L)->result, p->dest, p->pos);
    // The bank is selected for the destination, not the source, because the shift runs on the copy
    // and the left operand keeps its value. MOVLB changes only BSR, so the count in W survives.
    selectBank(p->dest, a, p->pos);
    shiftByW(dir, p->dest, a, p->pos);
}

void act8ShiftBy1or4(PcodellNode *p, ShiftDir dir, int32_t count, Place8 from)
{
    if (count == 4)
        TQ_ASSERT(kid(p, Kid::R)->data.expr.cnst.value.value.int8 == 4);
    else
        TQ_ASSERT(kid(p, Kid::R)->data.expr.cnst.value.value.int8 == 1);
    if (from == Place8::W && isLeft(dir)) {
        fileOp(ADDWF, reg(tsWREG), DEST_W, ACCESS_BANK, p->pos);
        return;
    }
    // WREG lies in the access bank, so only an operand outside W may need a bank selected.
    SymOffset x = reg(tsWREG);
    int32_t a = ACCESS_BANK;
    if (from != Place8::W) {
        x = kid(p, Kid::L)->result;
        a = accessOf(from);
        selectBank(x, a, p->pos);
    }
    // A nibble swap or a rotation into W, then the bits that came round
    // cleared.
    const uint8_t opcode = count == 4 ? SWAPF : isLeft(dir) ? RLNCF : RRNCF;
    // With 0xA5 shifted right by 4, SWAPF gives 0x5A and the mask 0x0F leaves 0x0A. With 0x81
    // shifted right by 1, RRNCF gives 0xC0 and the mask 0x7F leaves 0x40. The result goes to W, so
    // the operand itself is unchanged.
    fileOp(opcode, x, DEST_W, a, p->pos);
    emitAndlw(isLeft(dir) ? 0xFF << count : 0xFF >> count, p->pos);
}

void act8ShiftInPlace(PcodellNode *p, ShiftDir dir, ShiftBy by, Place8 at)
{
    const SymOffset x = kid(p, Kid::L)->loc;
    const int32_t a = accessOf(at);
    // Every form leaves the new value in the object itself, so the node's result is that object
    // whichever way the count arrives.
    p->result = x;
    switch (by) {
    case ShiftBy::W:
        selectBank(x, a, p->pos);
        shiftByW(dir, x, a, p->pos);
        return;
    case ShiftBy::ConstThroughW:
        selectBank(x, a, p->pos);
        // The one bank selection above serves both this read and the write back to x.
        emitMovf(x, a, p->pos);
        shiftW(dir, carriedCount(p), p->pos);
        emitMovwf(x, a, p->pos);
        return;
    case ShiftBy::One:
        TQ_ASSERT(kid(p, Kid::R)->data.expr.cnst.value.value.int8 == 1);
        TQ_ASSERT(isLeft(dir));
        selectBank(x, a, p->pos);
        // RLCF moves the carry into bit 0, so the carry must be cleared first or a stale 1 would
        // enter the byte. With it clear, 0x81 becomes 0x02 and the old bit 7 ends in the carry.
        add(instBcf(tsSTATUS, 0, 0, ACCESS_BANK), p->pos);
        fileOp(RLCF, x, DEST_F, a, p->pos);
        return;
    case ShiftBy::Literal:
        // The sequence selects the bank itself.
        TQ_ASSERT(!isLeft(dir));
        gen8ShrLiteral(x, a, carriedCount(p), p->pos);
        return;
    }
    TQ_ASSERT(!"an in-place shift form");
}

void act8IndShift(PcodellNode *p, ShiftDir dir, Count8 count, Result8 result, PtrKid pointer)
{
    // A computed pointer is already in FSR0 when this action runs. The copy is made by MOVFF, so a
    // count waiting in W is not lost.
    if (pointer == PtrKid::Copied)
        copyPointerToFsr0(p);
    // Access through INDF0 leaves FSR0 where it is, so the sequence can read and write the same
    // byte repeatedly. INDF0 is in the access bank and needs no bank selected.
    const SymOffset indf0 = reg(tsINDF0);
    if (count == Count8::W) {
        shiftByW(dir, indf0, ACCESS_BANK, p->pos);
        if (result == Result8::W)
            emitMovf(indf0, ACCESS_BANK, p->pos);
        else
            TQ_ASSERT(result == Result8::Stmt);
        return;
    }
    // With a constant count nothing is loaded into W; the parent reads the shifted byte through
    // FSR0.
    TQ_ASSERT(result == Result8::Value);
    const int32_t k = count == Count8::Own ? ownCount(p) : carriedCount(p);
    if (isLeft(dir))
        gen8IndShlLiteral(k, p->pos);
    else
        gen8IndShrLiteral(k, p->pos);
}

void act8FrameShift(PcodellNode *p, ShiftDir dir, Result8 result)
{
    TQ_ASSERT(result == Result8::Stmt || result == Result8::W);
    const int32_t offset = kid(p, Kid::LL)->loc.offset;
    // The statement form passes a null symbol in place of a destination, as the new value is
    // wanted only in the frame slot.
    const SymOffset into = result == Result8::W ? reg(tsWREG) : symAt(nullptr);
    if (isLeft(dir))
        gen8FrameShlLiteral(offset, ownCount(p), into, p->pos);
    else
        gen8FrameShrLiteral(offset, ownCount(p), into, p->pos);
}
