// Actions of the 16-bit bitwise assignments, the complement, single bits,
// byte merges and single-bit masks (gendalvo-bitops16.h).
#include "gendalvo-bitops16.h"

#include "gen16seq.h"
#include "gendalvo.h"
#include "gendalvo16.h"
#include "instdalvo.h"
#include "ltinstop.h"
#include "olayer.h"
#include "targetsymbols.h"

namespace {

void add(Instruction *ins, SourcePos pos)
{
    ocAddInst(ins, pos);
}

void fileOp(uint8_t op, SymOffset x, int32_t d, int32_t a, SourcePos pos)
{
    add(instFileOp(op, x.sym, x.offset, d, a), pos);
}

bool isBitOp(uint8_t op)
{
    return op == ANDWF || op == IORWF || op == XORWF;
}

// The low 16 bits of a constant, unsigned.
uint32_t low16(const ConstValue &k)
{
    return constU16(k);
}

// The 16-bit value at FSR0 (FSR0 on its low byte) into d; FSR0 ends on the
// high byte. When d is FSR0 itself the low byte waits in W until the high
// byte has been read through the old pointer: a plain copy would change
// FSR0L between its two reads.
void copyFromFsr0(SymOffset d, SourcePos pos)
{
    if (d.sym == tsFSR0L) {
        TQ_ASSERT(d.offset == 0);
        emitMovf(reg(tsPOSTINC0), ACCESS_BANK, pos);
        emitMovff(reg(tsINDF0), d + 1, pos);
        emitMovwf(d, ACCESS_BANK, pos);
        return;
    }
    // POSTINC0 + 1 is INDF0: the low byte is read stepping to the high byte.
    genCopyBytes(reg(tsPOSTINC0), d, 2, pos);
}

// COMF PRODL,F; COMF PRODH,F.
void comProd(SourcePos pos)
{
    emitComf(reg(tsPRODL), DEST_F, ACCESS_BANK, pos);
    emitComf(reg(tsPRODH), DEST_F, ACCESS_BANK, pos);
}

// The constant 1 that 1 << W shifts: the matcher offers the mask rules only
// for it.
void assertShiftsOne(PcodellNode *p, Kid one)
{
    TQ_ASSERT(low16(ownConst(kid(p, one))) == 1);
}

} // namespace

// ---------------------------------------------------------------------------
// Bitwise assignments and the complement.

void act16BitOpAssignLit(PcodellNode *p, uint8_t op, int32_t a)
{
    TQ_ASSERT(op == ANDWF || op == XORWF);
    const SymOffset o = kid(p, Kid::L)->loc;
    const int32_t k = static_cast<int32_t>(low16(carried(kid(p, Kid::R))));
    p->result = o;
    if (op == ANDWF) {
        // The AND selects the object's bank in the access form too.
        emitMovlb(o, p->pos);
        gen16BinaryOpLiteral(ANDWF, ANDWF, o, o, k, a, p->pos);
        return;
    }
    selectBank(o, a, p->pos);
    gen16XorAssignLiteral(o, k, a, p->pos);
}

void act16IndBitOp(PcodellNode *p, uint8_t op, int32_t a, int32_t copy)
{
    TQ_ASSERT(isBitOp(op));
    const SymOffset v = kid(p, Kid::R)->result;
    genCopyBytes(kid(p, Kid::LL)->result, reg(tsFSR0L), 2, p->pos);
    selectBank(v, a, p->pos);
    gen16IndBitOpAssign(op, op, v, a, p->pos);
    if (copy != 0)
        copyFromFsr0(p->dest, p->pos);
}

void act16Com(PcodellNode *p, int32_t copy, int32_t a)
{
    const SymOffset d = p->dest;
    const SymOffset v = kid(p, Kid::L)->result;
    selectBank(d, a, p->pos);
    // x = ~x complements in place: no copy of x onto itself.
    if (copy != 0 && v != d)
        genCopyBytes(v, d, 2, p->pos);
    else if (copy == 0)
        TQ_ASSERT(kid(p, Kid::L)->dest == d);
    gen16Com(d, a, p->pos);
}

void act16SingleBit(PcodellNode *p, Bit op, int32_t a)
{
    const uint32_t k = low16(ownConst(kid(p, Kid::R)));
    // The rule is chosen only when one bit changes: the bit of k, or for &=
    // the one bit that k clears.
    const int b = bitOf(op == Bit::Clear ? ~k & 0xFFFFu : k);
    const SymOffset x = kid(p, Kid::L)->loc + (b < 8 ? 0 : 1);
    const int bit = b & 7;
    selectBank(x, a, p->pos);
    switch (op) {
    case Bit::Set:
        add(instBsf(x.sym, x.offset, bit, a), p->pos);
        return;
    case Bit::Toggle:
        add(instBtg(x.sym, x.offset, bit, a), p->pos);
        return;
    case Bit::Clear:
        add(instBcf(x.sym, x.offset, bit, a), p->pos);
        return;
    }
}

// ---------------------------------------------------------------------------
// Byte merges.

void act16OrConstW(PcodellNode *p, int32_t a)
{
    const uint32_t k = low16(ownConst(kid(p, Kid::L)));
    const SymOffset d = p->dest;
    selectBank(d, a, p->pos);
    // The zero-extended byte has nothing in the high byte: that is k's alone.
    if ((k & 0xFF) != 0)
        emitIorlw(static_cast<int32_t>(k & 0xFF), p->pos);
    emitMovwf(d, a, p->pos);
    emitMovlw(static_cast<int32_t>(k >> 8), p->pos);
    emitMovwf(d + 1, a, p->pos);
}

void act16OrByte(PcodellNode *p, int32_t byteA, int32_t destA, int32_t signExtend)
{
    const SymOffset b = kid(p, Kid::RL)->loc;
    const SymOffset d = p->dest;
    TQ_ASSERT(kid(p, Kid::L)->dest == d);
    selectBank(b, byteA, p->pos);
    emitMovf(b, byteA, p->pos);
    selectBank(d, destA, p->pos);
    emitIorwf(d, DEST_F, destA, p->pos);
    if (signExtend == 0)
        return;
    // A negative byte widens to 0xFF in the high byte, and x | 0xFF is 0xFF.
    // W still holds the byte.
    add(instBtfsc(tsWREG, 0, 7, ACCESS_BANK), p->pos);
    add(instSetf(d.sym, d.offset + 1, destA), p->pos);
}

// ---------------------------------------------------------------------------
// Masks from a count in W.

void act16ShlConstW(PcodellNode *p, int32_t a)
{
    const uint32_t k = low16(carried(kid(p, Kid::L)));
    const SymOffset d = p->dest;
    const SymOffset counter = reg(tsINDF1);
    selectBank(d, a, p->pos);
    // The count modulo 16; ANDLW sets Z for a count of 0, and the stores
    // of k that follow leave Z alone.
    emitAndlw(0x0F, p->pos);
    emitMovwf(counter, ACCESS_BANK, p->pos);
    emitMovlw(static_cast<int32_t>(k & 0xFF), p->pos);
    emitMovwf(d, a, p->pos);
    emitMovlw(static_cast<int32_t>(k >> 8), p->pos);
    emitMovwf(d + 1, a, p->pos);
    ocAddBzOffset(6, p->pos);   // past the loop
    add(instBcf(tsSTATUS, 0, 0, ACCESS_BANK), p->pos);
    fileOp(RLCF, d, DEST_F, a, p->pos);
    fileOp(RLCF, d + 1, DEST_F, a, p->pos);
    emitDecf(counter, ACCESS_BANK, p->pos);
    ocAddBnzOffset(-4, p->pos);   // back to the BCF
}

void act16Pow2(PcodellNode *p, Kid one, int32_t complement)
{
    assertShiftsOne(p, one);
    genCall(tspow2x16, p->pos);
    if (complement != 0)
        comProd(p->pos);
}

void act16ComProd(PcodellNode *p)
{
    comProd(p->pos);
}

void act16ComPow2Into(PcodellNode *p, int32_t a)
{
    assertShiftsOne(p, Kid::LL);
    const SymOffset d = p->dest;
    const SymOffset counter = reg(tsINDF1);
    selectBank(d, a, p->pos);
    // 0xFFFE: the mask of a count of 0. W still holds the count.
    add(instSetf(d.sym, d.offset, a), p->pos);
    add(instSetf(d.sym, d.offset + 1, a), p->pos);
    fileOp(DECF, d, DEST_F, a, p->pos);
    emitAndlw(0x0F, p->pos);
    ocAddBzOffset(7, p->pos);   // past the counter store and the loop
    emitMovwf(counter, ACCESS_BANK, p->pos);
    // Rotating d+1:d left with a one entering bit 0 moves the zero up.
    add(instBsf(tsSTATUS, 0, 0, ACCESS_BANK), p->pos);
    fileOp(RLCF, d, DEST_F, a, p->pos);
    fileOp(RLCF, d + 1, DEST_F, a, p->pos);
    emitDecf(counter, ACCESS_BANK, p->pos);
    ocAddBnzOffset(-4, p->pos);   // back to the BSF
}

void act16ProdOp(PcodellNode *p, uint8_t op, int32_t a)
{
    TQ_ASSERT(op == ANDWF || op == IORWF);
    const SymOffset v = kid(p, Kid::L)->result;
    const SymOffset d = p->dest;
    selectBank(v, a, p->pos);
    const SymOffset prod[] = {reg(tsPRODL), reg(tsPRODH)};
    for (int i = 0; i < 2; ++i) {
        emitMovf(v + i, a, p->pos);
        fileOp(op, prod[i], DEST_W, ACCESS_BANK, p->pos);
        emitMovwf(d + i, ACCESS_BANK, p->pos);
    }
}

void act16ProdAssign(PcodellNode *p, uint8_t op, int32_t a)
{
    TQ_ASSERT(op == ANDWF || op == IORWF);
    const SymOffset o = kid(p, Kid::L)->loc;
    p->result = o;
    selectBank(o, a, p->pos);
    emitMovf(reg(tsPRODL), ACCESS_BANK, p->pos);
    fileOp(op, o, DEST_F, a, p->pos);
    emitMovf(reg(tsPRODH), ACCESS_BANK, p->pos);
    fileOp(op, o + 1, DEST_F, a, p->pos);
}

void act16ProdTest(PcodellNode *p, int32_t a)
{
    const SymOffset x = kid(p, Kid::LL)->result;
    selectBank(x, a, p->pos);
    emitMovf(x, a, p->pos);
    fileOp(ANDWF, reg(tsPRODL), DEST_W, ACCESS_BANK, p->pos);
    ocAddBnzOffset(3, p->pos);   // a common bit in the low bytes decides
    emitMovf(x + 1, a, p->pos);
    fileOp(ANDWF, reg(tsPRODH), DEST_W, ACCESS_BANK, p->pos);
}
