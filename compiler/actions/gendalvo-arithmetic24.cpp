// Actions of the 24-bit arithmetic rules (gendalvo-arithmetic24.h).
#include "gendalvo-arithmetic24.h"

#include "gen16util.h"
#include "gen24seq.h"
#include "genwideseq.h"
#include "gendalvo.h"
#include "gendalvo16.h"
#include "gendalvoptr.h"
#include "genmulconst.h"
#include "genromassign.h"
#include "instdalvo.h"
#include "olayer.h"
#include "selector.h"
#include "targetsymbols.h"

namespace {

using gen16util::fileOp;

constexpr int32_t kBytes = 3;

SymOffset blockOf(Lib24 block)
{
    switch (block) {
    case Lib24::Aarg:
        return aargOf(3);
    case Lib24::Barg:
        return bargOf(3);
    case Lib24::Rem:
        return rembOf(3);
    case Lib24::Product:
        return aargOf(6);   // AARGB5: the low byte of the 6-byte product
    }
    TQ_ASSERT(!"a library block");
    return aargOf(3);
}

SymtblEntry *routineOf(LibOp24 op)
{
    switch (op) {
    case LibOp24::MulU:
        return tsFXM2424U;
    case LibOp24::MulS:
        return tsFXM2424S;
    case LibOp24::DivU:
    case LibOp24::ModU:
        return tsFXD2424U;
    case LibOp24::DivS:
    case LibOp24::ModS:
        return tsFXD2424S;
    }
    TQ_ASSERT(!"a library operation");
    return nullptr;
}

// Where the routine of op leaves the result that op takes.
SymOffset resultOf(LibOp24 op)
{
    switch (op) {
    case LibOp24::MulU:
    case LibOp24::MulS:
        return blockOf(Lib24::Product);
    case LibOp24::DivU:
    case LibOp24::DivS:
        return blockOf(Lib24::Aarg);
    case LibOp24::ModU:
    case LibOp24::ModS:
        return blockOf(Lib24::Rem);
    }
    TQ_ASSERT(!"a library operation");
    return blockOf(Lib24::Aarg);
}

SymOffset noDest()
{
    return symAt(nullptr, 0);
}

// The 24 bits of a constant as a signed number: -4 held as 0xFFFFFFFC or as
// 0x00FFFFFC is -4.
int32_t signed24(int32_t k)
{
    const int32_t low = k & 0xFFFFFF;
    return (low ^ 0x800000) - 0x800000;
}

// The constant a cnst24 kid carries, low three bytes.
uint32_t carried24(PcodellNode *p, Kid cnst)
{
    return const_uint_value(carried(kid(p, cnst))) & 0xFFFFFFu;
}

// The pointer of a compound assignment through FSR0 into FSR0.
void pointerToFsr0(PcodellNode *p, Ptr24 pointer)
{
    const PcodellNode *ptr = kid(p, Kid::LL);
    genCopyBytes(pointer == Ptr24::Copy ? ptr->result : ptr->dest, reg(tsFSR0L), 2, p->pos);
}

// FSR0 on byte 2 of the object: the object's three bytes to dst from the top
// down, FSR0 back on byte 0.
void copyBackFromFsr0(SymOffset dst, SourcePos pos)
{
    emitMovff(reg(tsPOSTDEC0), dst + 2, pos);
    emitMovff(reg(tsPOSTDEC0), dst + 1, pos);
    emitMovff(reg(tsINDF0), dst, pos);
}

// FSR0 on byte 0 of the object: its three bytes to dst, FSR0 back on byte 0
// (MOVF POSTDEC0,W only steps the pointer).
void copyOldFromFsr0(SymOffset dst, SourcePos pos)
{
    emitMovff(reg(tsPOSTINC0), dst, pos);
    emitMovff(reg(tsPOSTINC0), dst + 1, pos);
    emitMovff(reg(tsPOSTDEC0), dst + 2, pos);
    emitMovf(reg(tsPOSTDEC0), ACCESS_BANK, pos);
}

void callRoutine(LibOp24 op, SourcePos pos)
{
    genCall(routineOf(op), pos);
}

// ++/-- of a named RAM object: by one, or by the step's three bytes (a
// pointer to objects past 64 KB steps by more than 16 bits).
void incDecNamed(PcodellNode *p, bool inc, bool prefix, Yield24 yield, int32_t a)
{
    const SymOffset x = kid(p, Kid::L)->loc;
    const uint32_t step = p->data.expr.step & 0xFFFFFFu;
    if (yield == Yield24::Object) {
        TQ_ASSERT(prefix);
        p->result = x;
    } else if (yield == Yield24::Dest) {
        // The old value, copied before the MOVLB (MOVFF reaches every bank).
        TQ_ASSERT(!prefix);
        genCopyBytes(x, p->dest, kBytes, p->pos);
    }
    selectBank(x, a, p->pos);
    if (step == 1 && inc)
        gen24Inc(x, a, p->pos);
    else if (step == 1)
        gen24Dec(x, a, p->pos);
    else if (inc)
        wideBinaryOpLiteral(3, ADDWF, ADDWFC, x, x, step, a, p->pos);
    else
        wideBinaryOpLiteral(3, SUBWF, SUBWFB, x, x, step, a, p->pos);
}

// ++/-- of the object at FSR0 (byte 0 there). A step other than 1 (a
// pointer to wider objects) adds or subtracts its three bytes.
void incDecPointer(PcodellNode *p, bool inc, bool prefix, Yield24 yield)
{
    const uint32_t step = p->data.expr.step & 0xFFFFFFu;
    TQ_ASSERT(yield != Yield24::Object);
    if (yield == Yield24::Dest && !prefix)
        copyOldFromFsr0(p->dest, p->pos);
    if (step == 1 && inc)
        gen24IndIncBy(p->pos);
    else if (step == 1)
        gen24IndDecBy(p->pos);
    else if (inc)
        gen24IndAddAssignLiteral(step, p->pos);
    else
        gen24IndSubAssignLiteral(step, p->pos);
    // FSR0 is on byte 2 now.
    if (yield == Yield24::Dest && prefix)
        copyBackFromFsr0(p->dest, p->pos);
}

// ++/-- of a frame variable. A step other than 1 goes through the frame's
// compound-assignment sequences; after the value, the old value is copied
// first.
void incDecFrame(PcodellNode *p, bool inc, bool prefix, Yield24 yield)
{
    const int32_t off = kid(p, Kid::LL)->loc.offset;
    const uint32_t step = p->data.expr.step & 0xFFFFFFu;
    TQ_ASSERT(yield != Yield24::Object);
    if (step == 1) {
        if (yield == Yield24::Stmt && inc)
            gen24FrameIncBy(off, p->pos);
        else if (yield == Yield24::Stmt)
            gen24FrameDecBy(off, p->pos);
        else if (inc && prefix)
            gen24FramePreInc(off, p->dest, p->pos);
        else if (inc)
            gen24FramePostInc(off, p->dest, p->pos);
        else if (prefix)
            gen24FramePreDec(off, p->dest, p->pos);
        else
            gen24FramePostDec(off, p->dest, p->pos);
        return;
    }
    if (yield == Yield24::Dest && prefix) {
        if (inc)
            gen24FrameAddAssignLiteralValue(off, step, p->dest, p->pos);
        else
            gen24FrameSubAssignLiteralValue(off, step, p->dest, p->pos);
        return;
    }
    if (yield == Yield24::Dest)
        genCopyFromFrame(off, p->dest, kBytes, p->pos);
    if (inc)
        gen24FrameAddAssignLiteral(off, step, p->pos);
    else
        gen24FrameSubAssignLiteral(off, step, p->pos);
}

// ++/-- of a program-memory object at TBLPTR, by the whole 32-bit step. The
// 2-byte pointer wrote TBLPTRL and TBLPTRH only.
void incDecRom(PcodellNode *p, bool inc, bool prefix, Yield24 yield, RomAddr addr)
{
    TQ_ASSERT(yield != Yield24::Object);
    loadTablePointer(p, addr);
    const SymOffset d = yield == Yield24::Dest ? p->dest : noDest();
    const uint32_t step = p->data.expr.step;
    if (inc && prefix)
        gen24RomPreInc(d, step, p->pos);
    else if (inc)
        gen24RomPostInc(d, step, p->pos);
    else if (prefix)
        gen24RomPreDec(d, step, p->pos);
    else
        gen24RomPostDec(d, step, p->pos);
}

} // namespace

// ---------------------------------------------------------------------------
// Pre-actions.

void act24LibDest(PcodellNode *p, Lib24 block)
{
    TQ_ASSERT(block == Lib24::Aarg || block == Lib24::Barg);
    p->dest = blockOf(block);
}

void act24WidePointer(PcodellNode *p)
{
    allocTempForNode(p, kBytes);
    kid(p, Kid::LL)->dest = p->temp;
}

// ---------------------------------------------------------------------------
// Values.

void act24CopyOut(PcodellNode *p, Lib24 block)
{
    genCopyBytes(blockOf(block), p->dest, kBytes, p->pos);
}

void act24BinOp(PcodellNode *p, uint8_t lowOp, uint8_t carryOp, Kid f, Kid w, int32_t a)
{
    const SymOffset x = kid(p, f)->result;
    selectBank(x, a, p->pos);
    wideBinaryOp(3, lowOp, carryOp, p->dest, x, kid(p, w)->result, a, p->pos);
}

void act24WByte(PcodellNode *p, int32_t address, int32_t xA, int32_t dA)
{
    const SourcePos pos = p->pos;
    const SymOffset d = p->dest;
    const PcodellNode *left = kid(p, Kid::L);
    if (!address && left->result == d) {
        // x = x + c: the upper bytes of x are read as they are, so they must
        // not be cleared first; only the carry goes up.
        const int32_t a = xA == ACCESS_BANK || dA == ACCESS_BANK ? ACCESS_BANK : BANKED;
        selectBank(d, a, pos);
        fileOp(ADDWF, d, DEST_F, a, pos);
        emitMovlw(0, pos);
        fileOp(ADDWFC, d + 1, DEST_F, a, pos);
        fileOp(ADDWFC, d + 2, DEST_F, a, pos);
        return;
    }
    const FarAddress far = address ? splitFarAddress(left->loc.sym, left->loc.offset) : FarAddress{0, 0};
    const SymOffset x = address ? symAt(left->loc.sym, far.offset) : left->result;
    const bool bothBanked = !address && xA == BANKED && dA == BANKED;
    // With both banked the two may lie in different banks: each switch from
    // one to the other selects again.
    auto toX = [&] {
        if (bothBanked)
            emitMovlb(x, pos);
    };
    auto toD = [&] {
        if (bothBanked)
            emitMovlb(d, pos);
    };
    selectBank(d, dA, pos);
    ocAddInst(instClrf(d.sym, d.offset + 1, dA), pos);
    ocAddInst(instClrf(d.sym, d.offset + 2, dA), pos);
    if (address) {
        ocAddInst(instAddlwLow(x.sym, x.offset), pos);
    } else {
        // One MOVLB of x serves all three bytes when d is in the access bank.
        if (xA == BANKED)
            emitMovlb(x, pos);
        fileOp(ADDWF, x, DEST_W, xA, pos);
    }
    toD();
    emitMovwf(d, dA, pos);
    if (address) {
        emitMovlwHigh(x, pos);
    } else {
        toX();
        emitMovf(x + 1, xA, pos);
    }
    toD();
    fileOp(ADDWFC, d + 1, DEST_F, dA, pos);
    if (address) {
        ocAddInst(instMovlwUpper(x.sym, x.offset), pos);
    } else {
        toX();
        emitMovf(x + 2, xA, pos);
    }
    toD();
    fileOp(ADDWFC, d + 2, DEST_F, dA, pos);
    genUpperCarry(ADDWF, d + 2, dA, far, pos);
}

void act24AddAddress(PcodellNode *p, Kid address, int32_t a)
{
    selectBank(p->dest, a, p->pos);
    gen24AddAddress(ADDWF, ADDWFC, p->dest, a, kid(p, address)->loc, p->pos);
}

void act24Com(PcodellNode *p, int32_t copy, int32_t a)
{
    selectBank(p->dest, a, p->pos);
    if (copy)
        genCopyBytes(kid(p, Kid::L)->result, p->dest, kBytes, p->pos);
    wideCom(3, p->dest, a, p->pos);
}

// ---------------------------------------------------------------------------
// Compound assignments.

void act24AssignOp(PcodellNode *p, uint8_t lowOp, uint8_t carryOp, int32_t a)
{
    const SymOffset o = kid(p, Kid::L)->loc;
    p->result = o;
    selectBank(o, a, p->pos);
    wideBinaryOp(3, lowOp, carryOp, o, o, kid(p, Kid::R)->result, a, p->pos);
}

void act24IndAddSub(PcodellNode *p, int32_t subtract, Ptr24 pointer, Operand24 operand, Yield24 yield)
{
    TQ_ASSERT(yield != Yield24::Object);
    pointerToFsr0(p, pointer);
    if (operand == Operand24::Cnst) {
        const uint32_t k = carried24(p, Kid::R);
        if (subtract)
            gen24IndSubAssignLiteral(k, p->pos);
        else
            gen24IndAddAssignLiteral(k, p->pos);
    } else {
        // The generators select a banked operand's bank themselves.
        const SymOffset y = kid(p, Kid::R)->result;
        const int32_t a = operand == Operand24::Banked ? BANKED : ACCESS_BANK;
        if (subtract)
            gen24IndSubAssign(y, a, p->pos);
        else
            gen24IndAddAssign(y, a, p->pos);
    }
    if (yield == Yield24::Dest)
        copyBackFromFsr0(p->dest, p->pos);
}

void act24IndBitOp(PcodellNode *p, uint8_t op, Operand24 operand, Yield24 yield)
{
    TQ_ASSERT(yield != Yield24::Object);
    pointerToFsr0(p, Ptr24::Copy);
    const SymOffset d = yield == Yield24::Dest ? p->dest : noDest();
    if (operand == Operand24::Cnst) {
        gen24IndBitOpAssignLiteral(op, op, d, carried24(p, Kid::R), p->pos);
        return;
    }
    const int32_t a = operand == Operand24::Banked ? BANKED : ACCESS_BANK;
    wideIndBitOpAssign(3, op, op, d, kid(p, Kid::R)->result, a, p->pos);
}

void act24FrameAddSub(PcodellNode *p, int32_t subtract, Yield24 yield)
{
    const int32_t off = kid(p, Kid::LL)->loc.offset;
    const uint32_t k = carried24(p, Kid::R);
    TQ_ASSERT(yield != Yield24::Object);
    if (yield == Yield24::Dest) {
        if (subtract)
            gen24FrameSubAssignLiteralValue(off, k, p->dest, p->pos);
        else
            gen24FrameAddAssignLiteralValue(off, k, p->dest, p->pos);
        return;
    }
    if (subtract)
        gen24FrameSubAssignLiteral(off, k, p->pos);
    else
        gen24FrameAddAssignLiteral(off, k, p->pos);
}

void act24RomOp(PcodellNode *p, uint8_t lowOp, uint8_t carryOp, RomAddr addr, int32_t a)
{
    tableOnRomObject(p, addr);
    const SymOffset y = kid(p, Kid::R)->result;
    selectBank(y, a, p->pos);
    gen24RomOpAssign(lowOp, carryOp, y, a, p->pos);
    tableBackOnPointedObject(p, addr);
}

void act24RomLib(PcodellNode *p, LibOp24 op, RomAddr addr)
{
    tableOnRomObject(p, addr);
    // Each sequence ends with TBLPTR on byte 0.
    switch (op) {
    case LibOp24::MulU:
        gen24RomMulAssignU(p->pos);
        return;
    case LibOp24::MulS:
        gen24RomMulAssignS(p->pos);
        return;
    case LibOp24::DivU:
        gen24RomDivAssignU(p->pos);
        return;
    case LibOp24::DivS:
        gen24RomDivAssignS(p->pos);
        return;
    case LibOp24::ModU:
        gen24RomModAssignU(p->pos);
        return;
    case LibOp24::ModS:
        gen24RomModAssignS(p->pos);
        return;
    }
    TQ_ASSERT(!"a library operation");
}

void act24RomShift(PcodellNode *p, ShiftDir dir, RomAddr addr)
{
    tableOnRomObject(p, addr);
    emitMovff(kid(p, Kid::R)->result, reg(tsWREG), p->pos);
    if (dir == ShiftDir::Left)
        gen24RomShlAssign(p->pos);
    else
        gen24RomShrAssign(p->pos);
    tableBackOnPointedObject(p, addr);
}

// ---------------------------------------------------------------------------
// Products, quotients, remainders.

void act24LibValue(PcodellNode *p, LibOp24 op, Lib24 into)
{
    TQ_ASSERT(into == Lib24::Aarg || into == Lib24::Barg);
    genCopyBytes(kid(p, Kid::L)->result, blockOf(into), kBytes, p->pos);
    callRoutine(op, p->pos);
}

void act24LibAssign(PcodellNode *p, LibOp24 op)
{
    const SymOffset o = kid(p, Kid::L)->loc;
    p->result = o;
    genCopyBytes(o, blockOf(Lib24::Aarg), kBytes, p->pos);
    callRoutine(op, p->pos);
    genCopyBytes(resultOf(op), o, kBytes, p->pos);
}

void act24IndLibAssign(PcodellNode *p, LibOp24 op)
{
    pointerToFsr0(p, Ptr24::Copy);
    const SymOffset a = blockOf(Lib24::Aarg);
    emitMovff(reg(tsPOSTINC0), a, p->pos);
    emitMovff(reg(tsPOSTINC0), a + 1, p->pos);
    emitMovff(reg(tsINDF0), a + 2, p->pos);
    callRoutine(op, p->pos);
    // FSR0 is on byte 2: the result goes back from its top byte down.
    const SymOffset r = resultOf(op);
    emitMovff(r + 2, reg(tsPOSTDEC0), p->pos);
    emitMovff(r + 1, reg(tsPOSTDEC0), p->pos);
    emitMovff(r, reg(tsINDF0), p->pos);
}

void act24MulConst(PcodellNode *p)
{
    const int32_t c = signed24(const_int_value(ownConst(kid(p, Kid::R))));
    gen24MulLiteral(p->dest, kid(p, Kid::L)->result, c, BANKED, p->pos);
}

void act24MulConstAssign(PcodellNode *p)
{
    const SymOffset o = kid(p, Kid::L)->loc;
    p->result = o;
    const int32_t c = signed24(const_int_value(ownConst(kid(p, Kid::R))));
    gen24MulLiteral(o, o, c, BANKED, p->pos);
}

// ---------------------------------------------------------------------------
// Increments and decrements.

void act24IncDec(PcodellNode *p, int32_t inc, int32_t prefix, Place24 place, Yield24 yield, int32_t a)
{
    switch (place) {
    case Place24::Named:
        incDecNamed(p, inc != 0, prefix != 0, yield, a);
        return;
    case Place24::Pointer:
        incDecPointer(p, inc != 0, prefix != 0, yield);
        return;
    case Place24::Frame:
        incDecFrame(p, inc != 0, prefix != 0, yield);
        return;
    case Place24::Rom16:
        incDecRom(p, inc != 0, prefix != 0, yield, RomAddr::Computed16);
        return;
    case Place24::Rom24:
        incDecRom(p, inc != 0, prefix != 0, yield, RomAddr::Computed24);
        return;
    }
    TQ_ASSERT(!"an increment place");
}

// ---------------------------------------------------------------------------
// Shifts by W.

void act24ShiftW(PcodellNode *p, ShiftDir dir, ShiftAt24 at, Yield24 yield, int32_t a)
{
    const bool left = dir == ShiftDir::Left;
    switch (at) {
    case ShiftAt24::Value: {
        TQ_ASSERT(yield == Yield24::Dest);
        // MOVFF and MOVLB leave the count in W alone.
        genCopyBytes(kid(p, Kid::L)->result, p->dest, kBytes, p->pos);
        selectBank(p->dest, a, p->pos);
        if (left)
            wideShlW(3, p->dest, a, p->pos);
        else
            wideShrW(3, p->dest, a, p->pos);
        return;
    }
    case ShiftAt24::Object: {
        TQ_ASSERT(yield == Yield24::Object);
        const SymOffset o = kid(p, Kid::L)->loc;
        p->result = o;
        selectBank(o, a, p->pos);
        if (left)
            wideShlW(3, o, a, p->pos);
        else
            wideShrW(3, o, a, p->pos);
        return;
    }
    case ShiftAt24::Pointer:
        pointerToFsr0(p, Ptr24::Copy);
        if (left)
            wideIndShlW(3, p->pos);
        else
            wideIndShrW(3, p->pos);
        // The loop leaves FSR0 on byte 0.
        if (yield == Yield24::Dest)
            genLoadIndirect(p->dest, kBytes, p->pos);
        return;
    }
    TQ_ASSERT(!"a shift place");
}
