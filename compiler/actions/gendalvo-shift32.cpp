// Actions of the 32-bit shifts (gendalvo-shift32.h).
#include "gendalvo-shift32.h"

#include "gen32seq.h"
#include "genwideseq.h"
#include "gendalvo.h"
#include "gendalvo16.h"
#include "gen16util.h"
#include "genmulconst.h"
#include "instdalvo.h"
#include "targetsymbols.h"

namespace {

// W must still hold the count and the bank of x must already be selected, since neither branch
// selects it.
void shiftW(bool left, SymOffset x, int32_t a, SourcePos pos)
{
    if (left)
        wideShlW(4, x, a, pos);
    else
        wideShrW(4, x, a, pos);
}

void pointerIntoFsr0(PcodellNode *p)
{
    // Two bytes fill FSR0L and FSR0H, so whatever pointer FSR0 held before is lost.
    genCopyBytes(kid(p, Kid::LL)->result, reg(tsFSR0L), 2, p->pos);
}

} // namespace

void act32ShiftW(PcodellNode *p, int32_t left, Shift32 where, int32_t a)
{
    const SourcePos pos = p->pos;
    switch (where) {
    case Shift32::Copy:
        // The copy comes first: MOVFF leaves W (the count) alone.
        genCopyBytes(kid(p, Kid::L)->result, p->dest, 4, pos);
        // MOVFF carries full addresses, so the bank matters only from here on, for the shift
        // itself.
        selectBank(p->dest, a, pos);
        shiftW(left != 0, p->dest, a, pos);
        return;
    case Shift32::Named: {
        const SymOffset o = kid(p, Kid::L)->loc;
        // No copy is made: the node's value is the object itself, read after the shift.
        p->result = o;
        selectBank(o, a, pos);
        shiftW(left != 0, o, a, pos);
        return;
    }
    case Shift32::Pointer:
    case Shift32::PointerCopy:
        pointerIntoFsr0(p);
        if (left != 0)
            wideIndShlW(4, pos);
        else
            wideIndShrW(4, pos);
        // The sequence leaves FSR0 on byte 0.
        if (where == Shift32::PointerCopy)
            genLoadIndirect(p->dest, 4, pos);
        return;
    case Shift32::Frame: {
        const int32_t s = kid(p, Kid::LL)->loc.offset;
        if (left != 0)
            gen32FrameShlW(s, pos);
        else
            gen32FrameShrW(s, pos);
        return;
    }
    }
    // Each case above returns, so only a value outside the enumeration gets here.
    TQ_ASSERT(false);
}

void act32ShiftLit(PcodellNode *p, int32_t left, Shift32 where, int32_t own, int32_t aSrc, int32_t a)
{
    const SourcePos pos = p->pos;
    const PcodellNode *count = kid(p, Kid::R);
    const ConstValue &c = own != 0 ? ownConst(count) : carried(count);
    // The mask makes the count unsigned: -1 becomes 255, and 256 becomes 0.
    const int32_t k = constInt8(c) & 0xFF;
    switch (where) {
    case Shift32::Copy: {
        // A count of 0 copies: the destination is not the source.
        const SymOffset v = kid(p, Kid::L)->result;
        if (left != 0)
            gen32ShlLiteral(v, aSrc, p->dest, a, k, pos);
        else
            gen32ShrLiteral(v, aSrc, p->dest, a, k, pos);
        return;
    }
    case Shift32::Named: {
        const SymOffset o = kid(p, Kid::L)->loc;
        p->result = o;
        if (left != 0) {
            gen32ShlLiteral(o, a, o, a, k, pos);
        } else {
            selectBank(o, a, pos);
            gen32ShrLiteral(o, a, o, a, k, pos);
        }
        return;
    }
    case Shift32::Frame:
        TQ_ASSERT(left != 0);
        // This sequence is handed the whole 32-bit constant, not the masked k.
        gen32FrameShlLiteral(kid(p, Kid::LL)->loc.offset, constInt32(c), pos);
        return;
    case Shift32::Pointer:
    // Constant shifts through a pointer have no sequence here and end in the assertion below.
    case Shift32::PointerCopy:
        break;
    }
    TQ_ASSERT(false);
}

void act32ByteToW(PcodellNode *p, int32_t count, int32_t a)
{
    TQ_ASSERT(constInt8(ownConst(kid(p, Kid::LR))) == count);
    const SymOffset v = kid(p, Kid::LL)->result;
    selectBank(v, a, p->pos);
    // Bytes lie low first, so a count of 16 reads the byte at offset 2.
    emitMovf(v + count / 8, a, p->pos);
}

void act32ByteFromW(PcodellNode *p, int32_t count, int32_t a)
{
    TQ_ASSERT(constInt8(ownConst(kid(p, Kid::R))) == count);
    const SymOffset d = p->dest;
    selectBank(d, a, p->pos);
    // W is stored at its place, then the other three bytes are cleared under the same bank
    // selection. With count 8, byte 1 gets W and bytes 0, 2 and 3 become 0.
    emitMovwf(d + count / 8, a, p->pos);
    for (int i = 0; i < 4; ++i)
        if (i != count / 8)
            gen16util::add(instClrf(d.sym, d.offset + i, a), p->pos);
}

// FSR0 must point at byte 0 on entry. It ends on byte 3 and is not put back.
void act32IndShrBytes(PcodellNode *p, int32_t count, int32_t a)
{
    TQ_ASSERT(constInt32(ownConst(kid(p, Kid::R))) == count);
    TQ_ASSERT(count == 8 || count == 16);
    const SymOffset d = p->dest;
    const SourcePos pos = p->pos;
    if (count == 16)
        emitMovf(reg(tsPREINC0), ACCESS_BANK, pos);    // steps FSR0 over byte 1
    // PREINC0 steps before it reads, so byte 0 is never fetched. Count 8 moves bytes 1 to 3 into 0
    // to 2; count 16 moves bytes 2 and 3 into 0 and 1.
    const int moved = count == 8 ? 3 : 2;
    for (int i = 0; i < moved; ++i)
        emitMovff(reg(tsPREINC0), d + i, pos);
    // Only the clears below use the bank, and they touch byte 3 and, for count 16, byte 2.
    selectBank(d + 2, a, pos);
    for (int i = moved; i < 4; ++i)
        gen16util::add(instClrf(d.sym, d.offset + i, a), pos);
}
