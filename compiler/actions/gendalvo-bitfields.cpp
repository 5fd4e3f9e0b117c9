// Actions of the bit-field rules (see gendalvo-bitfields.h).
#include "gendalvo-bitfields.h"

#include "bitfieldutil.h"
#include "gen16seq.h"
#include "gen24seq.h"
#include "genwideseq.h"
#include "gendalvo.h"
#include "gendalvo16.h"
#include "gendalvobitfields.h"
#include "gendalvoptr.h"
#include "instdalvo.h"
#include "ltinstop.h"
#include "olayer.h"
#include "selector.h"
#include "targetsymbols.h"
#include "tqassert.h"

namespace {

void add(Instruction *ins, SourcePos pos)
{
    ocAddInst(ins, pos);
}

// The member's bits onto the node that names the field's byte.
void copyBits(PcodellNode *p)
{
    const auto &m = p->data.expr.member;
    TQ_ASSERT(m.bitWidth >= 1 && m.bitWidth <= 8 && m.bitOffset >= 0 && m.bitOffset + m.bitWidth <= 8);
    p->bits.start = static_cast<int8_t>(m.bitOffset);
    p->bits.width = static_cast<int8_t>(m.bitWidth);
    p->bits.isSigned = static_cast<int8_t>(m.isSigned);
}

int32_t bankOf(BfAt at)
{
    return at == BfAt::Ram16 ? BANKED : ACCESS_BANK;
}

// The byte of a field node: its object or, for a value form, its result.
SymOffset fieldByte(const PcodellNode *f, bool value)
{
    return value ? f->result : f->loc;
}

// The table pointer on the byte of a named program-memory field.
void loadTable(const PcodellNode *f, BfAt at, bool value, SourcePos pos)
{
    const SymOffset x = fieldByte(f, value);
    genLoadAddress(reg(tsTBLPTRL), x.sym, x.offset, at == BfAt::Rom24 ? 3 : 2, ACCESS_BANK, pos);
}

// The field f into W, its byte at x (a RAM byte, a frame offset) or at FSR0.
void loadRamField(const PcodellNode *f, SymOffset x, BfAt at, SourcePos pos)
{
    const int32_t s = f->bits.start, w = f->bits.width, sg = f->bits.isSigned;
    switch (at) {
    case BfAt::Ram8:
    case BfAt::Ram16:
        selectBank(x, bankOf(at), pos);
        genBitfieldLoad(x, bankOf(at), s, w, sg, pos);
        break;
    case BfAt::Frame: genBitfieldFrameLoad(x.offset, s, w, sg, pos); break;
    case BfAt::Fsr0: genBitfieldIndLoad(s, w, sg, pos); break;
    default: TQ_ASSERT(!"a RAM bit-field place");
    }
}

// The literal form of a file-register operation code.
uint8_t literalOf(uint8_t op)
{
    switch (op) {
    case ADDWF: return ADDLW;
    case SUBWF: return SUBLW;
    case MULWF: return MULLW;
    case ANDWF: return ANDLW;
    case IORWF: return IORLW;
    case XORWF: return XORLW;
    default: TQ_ASSERT(!"a compound operation code"); return 0;
    }
}

// The value the field holds after storing k: cut to the width and, for a
// signed field, sign-extended. The constant keeps its type code.
ConstValue fieldValue(ConstValue c, const PcodellNode *f)
{
    const uint32_t m = (1u << f->bits.width) - 1;
    uint32_t v = c.value.bytes[0] & m;
    if (f->bits.isSigned && (v & (1u << (f->bits.width - 1))) != 0)
        v |= ~m;
    c.value.int32 = static_cast<int32_t>(v);
    return c;
}

// Whether the field that p stores into (its left kid, the field's object)
// is volatile.
bool volatileField(PcodellNode *p)
{
    return isVolatileNode(kid(p, Kid::L));
}

} // namespace

void actBitfieldObject(PcodellNode *p)
{
    copyBits(p);
    p->loc = kid(p, Kid::L)->loc + p->data.expr.member.offset;
}

void actBitfieldValue(PcodellNode *p)
{
    copyBits(p);
    p->result = kid(p, Kid::L)->result + p->data.expr.member.offset;
}

void actBitfieldFrameValue(PcodellNode *p)
{
    // A frame value keeps its slot offset in loc (W holds it too).
    copyBits(p);
    p->result = kid(p, Kid::L)->loc + p->data.expr.member.offset;
}

void actBitfieldAsValue(PcodellNode *p)
{
    p->result = p->loc;
}

void actBitfieldAdvance(PcodellNode *p, int32_t toTable, int32_t n)
{
    copyBits(p);
    const int32_t k = p->data.expr.member.offset;
    if (n == 0) {
        TQ_ASSERT(p->data.expr.member.offset == 0);
        return;
    }
    if (n < 0) {
        if (k != 0) {
            const SymOffset r = reg(toTable ? tsTBLPTRL : tsFSR0L);
            // A far address carries into TBLPTRU and takes the offset's
            // upper byte; a near one stays in its 64 KB.
            if (toTable == 2)
                wideBinaryOpLiteral(3, ADDWF, ADDWFC, r, r, static_cast<uint32_t>(k) & 0xFFFFFF, ACCESS_BANK, p->pos);
            else
                gen16BinaryOpLiteral(ADDWF, ADDWFC, r, r, k & 0xFFFF, ACCESS_BANK, p->pos);
        }
        return;
    }
    TQ_ASSERT(k >= 0 && k < n);
    for (int32_t i = 0; i < k; ++i) {
        if (toTable)
            add(instTblrdPostinc(), p->pos);
        else
            emitMovf(reg(tsPOSTINC0), ACCESS_BANK, p->pos);
    }
}

void actBitfieldSaveFsr0(PcodellNode *p)
{
    allocTempForNode(p, 2);
    genCopyBytes(reg(tsFSR0L), p->temp, 2, p->pos);
    p->result = p->temp;
}

void actBitfieldRead(PcodellNode *p, BfAt at)
{
    const PcodellNode *f = kid(p, Kid::L);
    const int32_t s = f->bits.start, w = f->bits.width, sg = f->bits.isSigned;
    switch (at) {
    case BfAt::Ram8:
    case BfAt::Ram16:
    case BfAt::Frame:
    case BfAt::Fsr0: loadRamField(f, f->result, at, p->pos); break;
    case BfAt::Rom16:
    case BfAt::Rom24:
        loadTable(f, at, true, p->pos);
        genBitfieldRomLoad(s, w, sg, p->pos);
        break;
    case BfAt::Table:
        add(instTblrd(), p->pos);
        genBitfieldLoad(reg(tsTABLAT), ACCESS_BANK, s, w, sg, p->pos);
        break;
    default: TQ_ASSERT(!"a readable bit-field place");
    }
}

void actBitfieldStoreW(PcodellNode *p, BfAt at)
{
    const VolatileContainerScope scope(volatileField(p));
    const PcodellNode *f = kid(p, Kid::LL);
    const int32_t s = f->bits.start, w = f->bits.width;
    switch (at) {
    case BfAt::Ram8:
    case BfAt::Ram16:
        selectBank(f->loc, bankOf(at), p->pos);
        genBitfieldStoreW(f->loc, bankOf(at), s, w, p->pos);
        break;
    case BfAt::Frame: genBitfieldFrameStoreW(f->loc.offset, s, w, p->pos); break;
    case BfAt::Fsr0Saved:
        // The right operand may have moved FSR0: back onto the field's byte.
        genCopyBytes(f->result, reg(tsFSR0L), 2, p->pos);
        genBitfieldStoreW(reg(tsINDF0), ACCESS_BANK, s, w, p->pos);
        break;
    default: TQ_ASSERT(!"a W-store bit-field place");
    }
}

void actBitfieldAssignValue(PcodellNode *p, BfAt at)
{
    if (volatileField(p) && at != BfAt::Frame) {
        // A volatile field is not read back: the value stored, cut to the
        // width and sign-extended, is kept across the store.
        const PcodellNode *f = kid(p, Kid::LL);
        bitfieldutil::parkResult(p->pos);
        actBitfieldStoreW(p, at);
        bitfieldutil::reloadResult(f->bits.width, f->bits.isSigned, p->pos);
        return;
    }
    // The value of the assignment is the field's new value: read back as a
    // read of the field gives it (cut to the width, sign-extended).
    actBitfieldStoreW(p, at);
    // A store through FSR0 leaves FSR0 on the byte.
    loadRamField(kid(p, Kid::LL), kid(p, Kid::LL)->loc, at == BfAt::Fsr0Saved ? BfAt::Fsr0 : at, p->pos);
}

void actBitfieldStoreObject(PcodellNode *p, int32_t a)
{
    const VolatileContainerScope scope(volatileField(p));
    const PcodellNode *f = kid(p, Kid::LL);
    const SymOffset y = kid(p, Kid::R)->loc;
    selectBank(y, a, p->pos);
    emitMovf(y, a, p->pos);
    genBitfieldStoreW(reg(tsINDF0), ACCESS_BANK, f->bits.start, f->bits.width, p->pos);
}

void actBitfieldPushTable(PcodellNode *p, int32_t bytes)
{
    TQ_ASSERT(bytes == 2 || bytes == 3);
    emitMovff(reg(tsTBLPTRL), reg(tsPOSTINC1), p->pos);
    emitMovff(reg(tsTBLPTRH), reg(tsPOSTINC1), p->pos);
    if (bytes == 3)
        emitMovff(reg(tsTBLPTRU), reg(tsPOSTINC1), p->pos);
}

void actBitfieldPopTableStore(PcodellNode *p, int32_t bytes)
{
    TQ_ASSERT(bytes == 2 || bytes == 3);
    const PcodellNode *f = kid(p, Kid::LL);
    // Onto the last pushed byte without touching W; the last pop reads INDF1
    // so that FSR1 ends where it was before the pushes.
    add(instFileOp(MOVF, tsPOSTDEC1, 0, 1, ACCESS_BANK), p->pos);
    if (bytes == 3)
        emitMovff(reg(tsPOSTDEC1), reg(tsTBLPTRU), p->pos);
    emitMovff(reg(tsPOSTDEC1), reg(tsTBLPTRH), p->pos);
    emitMovff(reg(tsINDF1), reg(tsTBLPTRL), p->pos);
    genBitfieldRomStoreW(f->bits.start, f->bits.width, p->pos);
}

void actBitfieldPopTableStoreValue(PcodellNode *p, int32_t bytes)
{
    const PcodellNode *f = kid(p, Kid::LL);
    bitfieldutil::parkResult(p->pos);
    actBitfieldPopTableStore(p, bytes);
    bitfieldutil::reloadResult(f->bits.width, f->bits.isSigned, p->pos);
}

void actBitfieldStoreConst(PcodellNode *p, BfAt at)
{
    const VolatileContainerScope scope(volatileField(p) && at != BfAt::Frame);
    const PcodellNode *f = kid(p, Kid::LL);
    const ConstValue &c = carried(kid(p, Kid::R));
    const int32_t s = f->bits.start, w = f->bits.width;
    const int32_t k = static_cast<int32_t>(const_uint_value(c) & 0xFF);
    p->operand = fieldValue(c, f);
    switch (at) {
    case BfAt::Ram8:
    case BfAt::Ram16:
        selectBank(f->loc, bankOf(at), p->pos);
        genBitfieldStoreLiteral(f->loc, bankOf(at), s, w, k, p->pos);
        break;
    case BfAt::Frame: genBitfieldFrameStoreLiteral(f->loc.offset, s, w, k, p->pos); break;
    case BfAt::Fsr0: genBitfieldStoreLiteral(reg(tsINDF0), ACCESS_BANK, s, w, k, p->pos); break;
    case BfAt::Rom16:
    case BfAt::Rom24:
        loadTable(f, at, false, p->pos);
        genBitfieldRomStoreLiteral(s, w, k, p->pos);
        break;
    case BfAt::Table: genBitfieldRomStoreLiteral(s, w, k, p->pos); break;
    default: TQ_ASSERT(!"a constant-store bit-field place");
    }
}

void actBitfieldMove(PcodellNode *p, int32_t aDst, Kid src, int32_t aSrc, int32_t complement)
{
    TQ_ASSERT(src == Kid::RL || src == Kid::RLL);
    const VolatileContainerScope scope(volatileField(p));
    const PcodellNode *d = kid(p, Kid::LL);
    const PcodellNode *s = kid(p, src);
    TQ_ASSERT(d->bits.width == 1 && s->bits.width == 1);
    genBitfieldMove(d->loc, d->bits.start, aDst, s->result, s->bits.start, aSrc, complement, p->pos);
}

void actBitfieldMoveTested(PcodellNode *p, int32_t aDst, int32_t aSrc)
{
    const VolatileContainerScope scope(volatileField(p));
    const PcodellNode *d = kid(p, Kid::LL);
    const PcodellNode *s = kid(p, Kid::RLL)->left;
    TQ_ASSERT(s != nullptr && d->bits.width == 1 && s->bits.width == 1);
    genBitfieldMove(d->loc, d->bits.start, aDst, s->loc, s->bits.start, aSrc, 1, p->pos);
}

void actBitfieldTest(PcodellNode *p, Kid f, int32_t a, int32_t skipOnSet)
{
    const PcodellNode *field = kid(p, f);
    TQ_ASSERT(field->bits.width == 1);
    selectBank(field->loc, a, p->pos);
    if (skipOnSet)
        genBitfieldTestClear(field->loc, field->bits.start, a, p->pos);
    else
        genBitfieldTestSet(field->loc, field->bits.start, a, p->pos);
}

void actBitfieldOpAssign(PcodellNode *p, uint8_t op, BfAt at, int32_t withW, int32_t result)
{
    const PcodellNode *f = kid(p, Kid::LL);
    const int32_t s = f->bits.start, w = f->bits.width, sg = f->bits.isSigned;
    const bool shift = op == RLCF || op == RRCF;
    const int32_t k = withW ? 0 : static_cast<int32_t>(const_uint_value(carried(kid(p, Kid::R))) & 0xFF);
    if (at == BfAt::Frame && !withW) {
        genBitfieldFrameOpAssignLiteral(op, f->loc.offset, s, w, sg, k, result, p->pos);
        return;
    }
    SymOffset x = f->loc;
    int32_t a = bankOf(at);
    switch (at) {
    case BfAt::Ram8:
    case BfAt::Ram16: break;
    case BfAt::Fsr0: x = reg(tsINDF0); break;
    case BfAt::Fsr0Saved:
        // The right operand may have moved FSR0: back onto the field's byte
        // (MOVFF keeps W).
        TQ_ASSERT(withW);
        genCopyBytes(f->result, reg(tsFSR0L), 2, p->pos);
        x = reg(tsINDF0);
        break;
    case BfAt::Frame:
        // W holds the operand and the frame address needs W: W waits in the
        // free byte at the stack pointer while FSR0 is pointed at the byte.
        emitMovwf(reg(tsINDF1), ACCESS_BANK, p->pos);
        genFrameAddress(f->loc.offset, reg(tsFSR0L), ACCESS_BANK, p->pos);
        emitMovf(reg(tsINDF1), ACCESS_BANK, p->pos);
        x = reg(tsINDF0);
        a = ACCESS_BANK;
        break;
    default: TQ_ASSERT(!"a compound-assignment bit-field place");
    }
    // A volatile byte is read once and written once: the sequences read it
    // for the value and again for the merge, so they work on a copy, but for
    // the one-instruction forms (BTG of one bit, XORWF of all eight), which
    // an interrupt cannot split.
    const bool oneInstruction = op == XORWF && !withW && !result && (w == 8 || (w == 1 && k == 1));
    const SymOffset container = x;
    const bool shadow = at != BfAt::Frame && volatileField(p) && !oneInstruction;
    if (shadow) {
        x = volatileShadow(p, container);
        a = ACCESS_BANK;
    }
    if (shift) {
        const int32_t left = op == RLCF ? 1 : 0;
        if (withW)
            genBitfieldShiftAssignW(left, x, s, w, sg, result, a, p->pos);
        else
            genBitfieldShiftAssignLiteral(left, x, s, w, sg, k, result, a, p->pos);
    } else if (withW) {
        genBitfieldOpAssignW(op, x, a, s, w, sg, result, p->pos);
    } else {
        genBitfieldOpAssignLiteral(literalOf(op), x, a, s, w, sg, k, result, p->pos);
    }
    if (shadow)
        volatileWriteBack(p, container);
}

void actBitfieldStep(PcodellNode *p, int32_t inc, int32_t pre, BfAt at, int32_t result)
{
    const PcodellNode *f = kid(p, Kid::LL);
    const int32_t s = f->bits.start, w = f->bits.width, sg = f->bits.isSigned;
    if (at == BfAt::Frame) {
        TQ_ASSERT(pre && !inc);
        genBitfieldFramePreDec(f->loc.offset, s, w, sg, result, p->pos);
        return;
    }
    const SymOffset container = at == BfAt::Fsr0 ? reg(tsINDF0) : f->loc;
    SymOffset x = container;
    int32_t a = bankOf(at);
    // A volatile byte is read once and written once (see
    // actBitfieldOpAssign): on a copy, but for BTG of one bit and INCF or
    // DECF of all eight whose value is not wanted.
    const bool shadow = volatileField(p) && (result || (w != 1 && w != 8));
    if (shadow) {
        x = volatileShadow(p, container);
        a = ACCESS_BANK;
    }
    if (!pre)
        selectBank(x, a, p->pos);
    if (inc && pre)
        genBitfieldPreInc(x, s, w, sg, result, a, p->pos);
    else if (inc)
        genBitfieldPostInc(x, s, w, sg, result, a, p->pos);
    else if (pre)
        genBitfieldPreDec(x, s, w, sg, result, a, p->pos);
    else
        genBitfieldPostDec(x, s, w, sg, result, a, p->pos);
    if (shadow)
        volatileWriteBack(p, container);
}

void actBitfieldDivide(PcodellNode *p, int32_t quotient, BfAt at, int32_t result)
{
    const PcodellNode *f = kid(p, Kid::LL);
    const int32_t s = f->bits.start, w = f->bits.width, sg = f->bits.isSigned;
    switch (at) {
    case BfAt::Frame:
        gen8FrameBitfieldDivide(f->loc.offset, s, w, sg, result, quotient, p->pos);
        return;
    case BfAt::Fsr0Saved:
        // The divisor's code may have moved FSR0: back onto the field's byte.
        genCopyBytes(f->result, reg(tsFSR0L), 2, p->pos);
        if (volatileField(p)) {
            // Read once and written once, through a copy (the library keeps
            // FSR0).
            const SymOffset copy = volatileShadow(p, reg(tsINDF0));
            if (quotient)
                gen8BitfieldDivAssign(copy, s, w, sg, ACCESS_BANK, result, p->pos);
            else
                gen8BitfieldModAssign(copy, s, w, sg, ACCESS_BANK, result, p->pos);
            volatileWriteBack(p, reg(tsINDF0));
            return;
        }
        gen8IndBitfieldDivide(s, w, sg, result, quotient, p->pos);
        return;
    default:
        TQ_ASSERT(!"a frame or pointer bit-field");
    }
}
