// Actions of the 16-bit addition, subtraction and bitwise rules
// (gendalvo-arithmetic16.h).
#include "gendalvo-arithmetic16.h"

#include "gen16incdec.h"
#include "gen16seq.h"
#include "gendalvo.h"
#include "gendalvoptr.h"
#include "gensettings.h"
#include "instdalvo.h"
#include "olayer.h"
#include "targetsymbols.h"

namespace {

void fileOp(uint8_t op, SymOffset x, int32_t d, int32_t a, SourcePos pos)
{
    ocAddInst(instFileOp(op, x.sym, x.offset, d, a), pos);
}

void clear(SymOffset x, int32_t a, SourcePos pos)
{
    ocAddInst(instClrf(x.sym, x.offset, a), pos);
}

// The 16 bits of a carried constant, the way the two-operand rules read it.
int32_t carried16(PcodellNode *p, Kid cnst)
{
    return const_int_value(carried(kid(p, cnst))) & 0xFFFF;
}

// Where a banked location is selected: a MOVLB only when the bank in BSR may
// be another location's. The W-byte sequences switch between x and the
// destination byte by byte.
class Banks {
public:
    explicit Banks(SourcePos pos) : cPos(pos) {}
    // The access bit of x, after MOVLB of x when x is banked and another
    // location's bank was the last one selected.
    int32_t use(SymOffset x, int32_t a)
    {
        if (a == BANKED && !(cSelected && cLast == x)) {
            emitMovlb(x, cPos);
            cLast = x;
            cSelected = true;
        }
        return a;
    }

private:
    SourcePos cPos;
    SymOffset cLast{};
    bool cSelected = false;
};

} // namespace

// ---------------------------------------------------------------------------
// Pre-actions.

void actPassDest(PcodellNode *p, Kid to)
{
    kid(p, to)->dest = p->dest;
}

// ---------------------------------------------------------------------------
// Two values, a value and a constant, two addresses.

void act16BinOp(PcodellNode *p, uint8_t lowOp, uint8_t highOp, Kid left, Kid right, int32_t a)
{
    const SymOffset x = kid(p, left)->result;
    selectBank(x, a, p->pos);
    gen16BinaryOp(lowOp, highOp, p->dest, x, kid(p, right)->result, a, p->pos);
}

void act16BinOpLit(PcodellNode *p, uint8_t lowOp, uint8_t highOp, Kid var, Place at, Kid cnst, int32_t a)
{
    const PcodellNode *v = kid(p, var);
    const SymOffset x = at == Place::Dest ? v->dest : v->result;
    // An rv kid was handed p's destination and computed its value there.
    TQ_ASSERT(at == Place::Result || x == p->dest);
    selectBank(x, a, p->pos);
    gen16BinaryOpLiteral(lowOp, highOp, p->dest, x, carried16(p, cnst), a, p->pos);
}

void act16AddrDiff(PcodellNode *p, int32_t a)
{
    selectBank(p->dest, a, p->pos);
    gen16AddressDifference(kid(p, Kid::R)->loc, kid(p, Kid::L)->loc, p->dest, a, p->pos);
}

// ---------------------------------------------------------------------------
// A zero-extended byte in W, addresses and frame operands.

void act16WByte(PcodellNode *p, bool subtract, int32_t xA, int32_t dA)
{
    const SourcePos pos = p->pos;
    const SymOffset x = kid(p, Kid::L)->result;
    const SymOffset d = p->dest;
    const uint8_t lowOp = subtract ? SUBWF : ADDWF;
    // Both banked: the bank of d is selected before the in-place test when
    // subtracting, that of x when adding; the in-place form then needs no
    // other.
    Banks banks(pos);
    const bool bothBanked = xA == BANKED && dA == BANKED;
    if (bothBanked)
        banks.use(subtract ? d : x, BANKED);
    if (x == d) {
        const int32_t a = bothBanked ? BANKED : ACCESS_BANK;
        fileOp(lowOp, x, DEST_F, a, pos);
        emitMovlw(0, pos);
        fileOp(subtract ? SUBWFB : ADDWFC, x + 1, DEST_F, a, pos);
        return;
    }
    // Out of place the high byte of d is cleared and takes x's high byte
    // with the carry (ADDWFC: 0 + x.hi + C) or the borrow (SUBFWB: x.hi - 0
    // - B); nothing between the low and the high operation changes the
    // carry. When only one of x and d is banked its bank is selected once,
    // first; when both are, each change of location selects again.
    if (xA == BANKED && !bothBanked)
        banks.use(x, BANKED);
    else if (dA == BANKED && !bothBanked)
        banks.use(d, BANKED);
    // The access-bank pair clears first when adding, the banked pair when
    // subtracting; the others clear right before the high operation.
    const bool clearFirst = subtract ? bothBanked : xA == ACCESS_BANK && dA == ACCESS_BANK;
    auto at = [&](SymOffset where, int32_t a) { return bothBanked ? banks.use(where, a) : a; };
    if (clearFirst)
        clear(d + 1, at(d, dA), pos);
    fileOp(lowOp, x, DEST_W, at(x, xA), pos);
    emitMovwf(d, at(d, dA), pos);
    emitMovf(x + 1, at(x, xA), pos);
    if (!clearFirst)
        clear(d + 1, at(d, dA), pos);
    fileOp(subtract ? SUBFWB : ADDWFC, d + 1, DEST_F, at(d, dA), pos);
}

void act16PramPlusW(PcodellNode *p, int32_t a)
{
    const SymOffset s = kid(p, Kid::L)->loc;
    const SymOffset d = p->dest;
    selectBank(d, a, p->pos);
    clear(d + 1, a, p->pos);
    ocAddInst(instAddlwLow(s.sym, s.offset), p->pos);
    emitMovwf(d, a, p->pos);
    emitMovlwHigh(s, p->pos);
    fileOp(ADDWFC, d + 1, DEST_F, a, p->pos);
}

void act16AddAddress(PcodellNode *p, Kid address, int32_t a)
{
    const SymOffset s = kid(p, address)->loc;
    selectBank(p->dest, a, p->pos);
    gen16AddAddress(ADDWF, ADDWFC, p->dest, a, s.sym, s.offset, p->pos);
}

void act16FrameAddW(PcodellNode *p)
{
    gen16FrameAddW(p->dest, kid(p, Kid::LL)->loc.offset, p->pos);
}

void act16FrameAddrAddW(PcodellNode *p)
{
    gen16FrameAddrAddW(p->dest, kid(p, Kid::L)->loc.offset, p->pos);
}

void act16WByteAssign(PcodellNode *p, uint8_t op, int32_t a)
{
    const SymOffset o = kid(p, Kid::L)->loc;
    p->result = o;
    selectBank(o, a, p->pos);
    fileOp(op, o, DEST_F, a, p->pos);
    switch (op) {
    case ADDWF:
    case SUBWF:
        emitMovlw(0, p->pos);
        fileOp(op == ADDWF ? ADDWFC : SUBWFB, o + 1, DEST_F, a, p->pos);
        return;
    case ANDWF:
        // The zero-extended byte has no bit in the high byte.
        clear(o + 1, a, p->pos);
        return;
    default:
        // OR and XOR with a high byte of 0 leave it alone.
        TQ_ASSERT(op == IORWF || op == XORWF);
        return;
    }
}

// ---------------------------------------------------------------------------
// Compound assignment in data memory.

void act16AssignOp(PcodellNode *p, uint8_t lowOp, uint8_t highOp, int32_t a)
{
    const SymOffset o = kid(p, Kid::L)->loc;
    p->result = o;
    selectBank(o, a, p->pos);
    gen16BinaryOp(lowOp, highOp, o, o, kid(p, Kid::R)->result, a, p->pos);
}

void act16SubAssignLit(PcodellNode *p, int32_t a)
{
    const SymOffset o = kid(p, Kid::L)->loc;
    const int32_t k = carried16(p, Kid::R);
    p->result = o;
    selectBank(o, a, p->pos);
    emitMovlw(k & 0xFF, p->pos);
    fileOp(SUBWF, o, DEST_F, a, p->pos);
    emitMovlw(k >> 8, p->pos);
    fileOp(SUBWFB, o + 1, DEST_F, a, p->pos);
}

void act16AssignIndf0(PcodellNode *p, bool subtract)
{
    // Each byte at FSR0 into W, FSR0 stepping to the high byte and back.
    const SymOffset o = kid(p, Kid::L)->loc;
    p->result = o;
    emitMovf(reg(tsPOSTINC0), ACCESS_BANK, p->pos);
    fileOp(subtract ? SUBWF : ADDWF, o, DEST_F, ACCESS_BANK, p->pos);
    emitMovf(reg(tsPOSTDEC0), ACCESS_BANK, p->pos);
    fileOp(subtract ? SUBWFB : ADDWFC, o + 1, DEST_F, ACCESS_BANK, p->pos);
}

void act16AddAssignLitStmt(PcodellNode *p, int32_t a)
{
    const SymOffset x = kid(p, Kid::L)->result;
    selectBank(x, a, p->pos);
    gen16AddAssignLiteral(x, carried16(p, Kid::R), a, p->pos);
}

void act16IndAddSub(PcodellNode *p, bool subtract, Pointer pointer, Rhs operand, Result result)
{
    const SourcePos pos = p->pos;
    const PcodellNode *ptr = kid(p, Kid::LL);
    if (pointer == Pointer::Copy)
        genCopyBytes(ptr->result, reg(tsFSR0L), 2, pos);
    else
        TQ_ASSERT(ptr->dest == reg(tsFSR0L));
    PcodellNode *right = kid(p, Kid::R);
    switch (operand) {
    case Rhs::Access:
    case Rhs::Banked: {
        const int32_t a = operand == Rhs::Banked ? BANKED : ACCESS_BANK;
        selectBank(right->result, a, pos);
        if (subtract)
            gen16IndSubAssign(right->result, a, pos);
        else
            gen16IndAddAssign(right->result, a, pos);
        break;
    }
    case Rhs::Carried:
    case Rhs::Own: {
        const int32_t k = (operand == Rhs::Own ? constInt16(ownConst(right)) : constInt16(carried(right))) & 0xFFFF;
        if (subtract)
            gen16IndSubAssignLiteral(k, pos);
        else
            gen16IndAddAssignLiteral(k, pos);
        break;
    }
    }
    if (result == Result::None)
        return;
    if (p->dest.sym == tsFSR0L) {
        // FSR0 takes the value it points at (the new value is itself a
        // pointer being loaded): the low byte waits in W until the high byte
        // has been read through the old pointer. A plain copy would change
        // FSR0L between its two reads.
        TQ_ASSERT(p->dest.offset == 0);
        emitMovf(reg(tsPOSTINC0), ACCESS_BANK, pos);
        emitMovff(reg(tsINDF0), p->dest + 1, pos);
        emitMovwf(p->dest, ACCESS_BANK, pos);
        return;
    }
    // POSTINC0 + 1 is INDF0: the low byte is read stepping to the high byte.
    genCopyBytes(reg(tsPOSTINC0), p->dest, 2, pos);
}

void act16FrameAddAssign(PcodellNode *p, bool subtract)
{
    const uint32_t k = const_uint_value(carried(kid(p, Kid::R)));
    const int32_t step = subtract ? -static_cast<int32_t>(k) : static_cast<int32_t>(k);
    gen16FrameAddAssignLiteral(kid(p, Kid::LL)->loc.offset, step, p->pos);
}

void act16FrameAddAssignValue(PcodellNode *p, bool subtract)
{
    const int32_t o = kid(p, Kid::LL)->loc.offset;
    const int32_t k = static_cast<int32_t>(const_uint_value(carried(kid(p, Kid::R))));
    if (subtract)
        gen16FrameSubAssignLiteralValue(o, k, p->dest, p->pos);
    else
        gen16FrameAddAssignLiteralValue(o, k, p->dest, p->pos);
}

// ---------------------------------------------------------------------------
// Byte extraction and mask tests.

void act16LowByteAnd(PcodellNode *p, int32_t a)
{
    const SymOffset x = kid(p, Kid::LL)->result;
    const int32_t k = constInt16(carried(kid(p, Kid::LR))) & 0xFF;
    selectBank(x, a, p->pos);
    if (k == 0xFF) {
        emitMovf(x, a, p->pos);
        return;
    }
    emitMovlw(k, p->pos);
    fileOp(ANDWF, x, DEST_W, a, p->pos);
}

void act16HighByte(PcodellNode *p)
{
    TQ_ASSERT(constU16(ownConst(kid(p, Kid::LR))) == 256);
    p->result = kid(p, Kid::LL)->result + 1;
}

void act16MaskTest(PcodellNode *p, int32_t byte, int32_t a)
{
    const uint32_t k = constU16(ownConst(kid(p, Kid::LR)));
    TQ_ASSERT(byte == 0 || byte == 1);
    TQ_ASSERT((k & (byte == 0 ? 0xFF00u : 0x00FFu)) == 0);
    const SymOffset x = kid(p, Kid::LL)->result;
    const uint32_t mask = byte == 0 ? k : k >> 8;
    selectBank(x, a, p->pos);
    emitMovf(x + byte, a, p->pos);
    // MOVF sets Z from the whole byte: a mask of all its bits needs no ANDLW.
    if (mask != 0xFF)
        emitAndlw(static_cast<int32_t>(mask), p->pos);
}
