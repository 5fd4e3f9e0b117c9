// Actions of the pointer rules (actpointer.h).
#include "actpointer.h"

#include "gen16seq.h"
#include "gen24seq.h"
#include "genwideseq.h"
#include "gen32seq.h"
#include "gendalvo.h"
#include "gendalvo16.h"
#include "gendalvoptr.h"
#include "instdalvo.h"
#include "ltinstop.h"
#include "olayer.h"
#include "selector.h"
#include "targetsymbols.h"
#include "templife.h"

namespace {

// The register a pointer of the space is loaded into, and its width.
SymOffset pointerRegister(int32_t space)
{
    TQ_ASSERT(space == POINTER_RAM || space == POINTER_ROM16 || space == POINTER_ROM24);
    return reg(space == POINTER_RAM ? tsFSR0L : tsTBLPTRL);
}

int32_t pointerBytes(int32_t space)
{
    return space == POINTER_ROM24 ? 3 : 2;
}

// The register of the space := the pointer at x.
void loadPointer(SymOffset x, int32_t space, SourcePos pos)
{
    genCopyBytes(x, pointerRegister(space), pointerBytes(space), pos);
    if (space == POINTER_ROM16)
        genClearTblptrUpper(pos);
}

// The low 16 bits of a member offset added in place to the register of the
// space: FSR0 and the near table pointer by the 16-bit addition (nothing for
// 0; 1 to 3 on FSR0 as POSTINC0 steps), the far table pointer by the 24-bit
// one, which adds the carry into TBLPTRU and is made even for 0.
void addMemberOffset(int32_t space, int32_t offset, SourcePos pos)
{
    const SymOffset r = pointerRegister(space);
    // A far table pointer takes the offset's upper byte too: a member past
    // 64 KB into a far structure.
    if (space == POINTER_ROM24)
        wideBinaryOpLiteral(3, ADDWF, ADDWFC, r, r, static_cast<uint32_t>(offset) & 0xFFFFFF, ACCESS_BANK, pos);
    else
        gen16BinaryOpLiteral(ADDWF, ADDWFC, r, r, offset & 0xFFFF, ACCESS_BANK, pos);
}

// Byte i of n stored through FSR0 goes to POSTINC0, the last one to `last`.
SymOffset indirectTarget(int32_t i, int32_t n, SymtblEntry *last)
{
    return reg(i < n - 1 ? tsPOSTINC0 : last);
}

// The register the last byte of an n-byte store through FSR0 goes to: a
// 16-bit statement steps back onto the first byte, the others stay on the
// last.
SymtblEntry *lastStoreRegister(int32_t n, int32_t use)
{
    return n == 2 && use == AS_STATEMENT ? tsPOSTDEC0 : tsINDF0;
}

// The n bytes of the constant through FSR0, each by CLRF, SETF or MOVLW and
// MOVWF.
void storeConstIndirect(uint32_t k, int32_t n, SymtblEntry *last, SourcePos pos)
{
    for (int32_t i = 0; i < n; ++i)
        gen8StoreLiteral(indirectTarget(i, n, last), ACCESS_BANK, static_cast<int32_t>((k >> (8 * i)) & 0xFF), pos);
}

uint32_t constWord(const ConstValue &c, int32_t n)
{
    return static_cast<uint32_t>(constOfWidth(c, n));
}

void checkWidth(int32_t n)
{
    TQ_ASSERT(n >= 1 && n <= 4);
}

}  // namespace

// ---------------------------------------------------------------------------
// Addresses as values.

void actAddressToDest(PcodellNode *p, int32_t bytes, int32_t a)
{
    TQ_ASSERT(bytes == 2 || bytes == 3);
    TQ_ASSERT(p->loc.sym != nullptr && p->dest.sym != nullptr);
    selectBank(p->dest, a, p->pos);
    genLoadAddress(p->dest, p->loc.sym, p->loc.offset, bytes, a, p->pos);
    // A member of a value held in a temporary: what reads through the
    // address is further up than the node's parent.
    tempLifeKeepAddressed(p->loc, selectorAddressReader(p));
}

void actAddressLowToW(PcodellNode *p)
{
    const SymOffset x = kid(p, Kid::L)->loc;
    TQ_ASSERT(x.sym != nullptr);
    ocAddInst(instMovlwLow(x.sym, x.offset), p->pos);
}

void actFrameAddressToDest(PcodellNode *p, int32_t a)
{
    TQ_ASSERT(p->dest.sym != nullptr);
    selectBank(p->dest, a, p->pos);
    genFrameAddress(p->loc.offset, p->dest, a, p->pos);
}

void actMemberAddressToDest(PcodellNode *p, int32_t space)
{
    // Unlike a member chain, a member address adds nothing for offset 0,
    // through a far table pointer too.
    if (p->data.expr.member.offset != 0)
        addMemberOffset(space, p->data.expr.member.offset, p->pos);
    const SymOffset r = pointerRegister(space);
    if (p->dest != r)
        genCopyBytes(r, p->dest, pointerBytes(space), p->pos);
}

// ---------------------------------------------------------------------------
// Pointing FSR0 or the table pointer at the object.

void actPointerToRegister(PcodellNode *p, int32_t space)
{
    loadPointer(kid(p, Kid::L)->result, space, p->pos);
    if (space == POINTER_RAM)
        actReadOnceAtFsr0(p);
}

void actReadOnceAtFsr0(PcodellNode *p)
{
    if (!p->readOnce)
        return;
    // Each byte once into a temporary, FSR0 then on the temporary: the
    // consumer reads it as it would have read the object.
    allocTempForNode(p, p->size);
    for (int32_t i = 0; i < p->size; ++i)
        emitMovff(reg(tsPOSTINC0), p->temp + i, p->pos);
    genLoadAddress(reg(tsFSR0L), p->temp.sym, p->temp.offset, 2, ACCESS_BANK, p->pos);
}

void actComputePointerInto(PcodellNode *p, int32_t space, Kid from)
{
    kid(p, from)->dest = pointerRegister(space);
}

void actNearTablePointerLoaded(PcodellNode *p)
{
    genClearTblptrUpper(p->pos);
}

// ---------------------------------------------------------------------------
// Stores through a RAM pointer.

void actStoreWIndirect(PcodellNode *p)
{
    loadPointer(kid(p, Kid::LL)->result, POINTER_RAM, p->pos);
    emitMovwf(reg(tsINDF0), ACCESS_BANK, p->pos);
}

void actStoreValueIndirect(PcodellNode *p, int32_t n, int32_t use)
{
    const SymOffset src = kid(p, Kid::R)->result;
    if (n == kSizeX) {
        const int32_t size = widthOf(p, n);
        if (use == AS_VALUE)
            genCopyBytes(src, p->dest, size, p->pos);
        loadPointer(kid(p, Kid::LL)->result, POINTER_RAM, p->pos);
        genStoreIndirect(src, size, p->pos);
        return;
    }
    checkWidth(n);
    loadPointer(kid(p, Kid::LL)->result, POINTER_RAM, p->pos);
    SymtblEntry *last = lastStoreRegister(n, use);
    for (int32_t i = 0; i < n; ++i)
        emitMovff(src + i, indirectTarget(i, n, last), p->pos);
    if (use == AS_VALUE)
        genCopyBytes(src, p->dest, n, p->pos);
}

void actStoreConstIndirect(PcodellNode *p, int32_t n, int32_t use, int32_t a)
{
    TQ_ASSERT(n >= 2 && n <= 4);
    const ConstValue &k = carried(kid(p, Kid::R));
    loadPointer(kid(p, Kid::LL)->result, POINTER_RAM, p->pos);
    storeConstIndirect(constWord(k, n), n, lastStoreRegister(n, use), p->pos);
    if (use == AS_VALUE) {
        selectBank(p->dest, a, p->pos);
        storeConstant(p->dest, a, n, k, p->pos);
    }
}

void actStoreAddressIndirect(PcodellNode *p)
{
    const SymOffset x = kid(p, Kid::R)->loc;
    TQ_ASSERT(x.sym != nullptr);
    emitMovlwLow(x, p->pos);
    emitMovwf(reg(tsPOSTINC0), ACCESS_BANK, p->pos);
    emitMovlwHigh(x, p->pos);
    emitMovwf(reg(tsPOSTDEC0), ACCESS_BANK, p->pos);
}

void actStoreOwnConstIndirect(PcodellNode *p, int32_t n, int32_t toW)
{
    checkWidth(n);
    p->operand = ownConst(kid(p, Kid::R));
    const uint32_t k = constWord(p->operand, n);
    storeConstIndirect(k, n, tsINDF0, p->pos);
    // CLRF and SETF leave W alone; any other byte went through W already.
    const uint32_t low = k & 0xFF;
    if (toW != 0 && (low == 0 || low == 0xFF))
        emitMovlw(static_cast<int32_t>(low), p->pos);
}

void actStoreObjectIndirect(PcodellNode *p, int32_t n)
{
    checkWidth(n);
    const SymOffset src = kid(p, Kid::R)->loc;
    // A single byte stays on INDF0; wider objects step back off their last
    // byte onto the one before it.
    SymtblEntry *last = n == 1 ? tsINDF0 : tsPOSTDEC0;
    for (int32_t i = 0; i < n; ++i)
        emitMovff(src + i, indirectTarget(i, n, last), p->pos);
}

void actStoreConstToFrameSlot(PcodellNode *p, int32_t n)
{
    p->operand = ownConst(kid(p, Kid::R));
    const int32_t f = kid(p, Kid::LL)->loc.offset;
    switch (n) {
    case 2:
        gen16FrameStoreLiteral(f, constOfWidth(p->operand, 2), p->pos);
        return;
    case 3:
    case 4:
        wideFrameStoreLiteral(n, f, constWord(p->operand, n), p->pos);
        return;
    }
    TQ_ASSERT(n >= 2 && n <= 4);
}

// ---------------------------------------------------------------------------
// Stores to program memory.

void actStoreByteToRom(PcodellNode *p, int32_t bytes)
{
    loadPointer(kid(p, Kid::LL)->result, bytes == 3 ? POINTER_ROM24 : POINTER_ROM16, p->pos);
    emitMovff(kid(p, Kid::R)->result, reg(tsTABLAT), p->pos);
    emitTblwt(p->pos);
    emitMovf(reg(tsTABLAT), ACCESS_BANK, p->pos);
}

void actComputeIntoTablat(PcodellNode *p)
{
    kid(p, Kid::R)->dest = reg(tsTABLAT);
}

void actWriteTablatToRom(PcodellNode *p, int32_t bytes)
{
    loadPointer(kid(p, Kid::LL)->result, bytes == 3 ? POINTER_ROM24 : POINTER_ROM16, p->pos);
    emitTblwt(p->pos);
    emitMovf(reg(tsTABLAT), ACCESS_BANK, p->pos);
}

void actStoreValueToRom(PcodellNode *p, int32_t n, int32_t bytes, int32_t use)
{
    TQ_ASSERT(bytes == 2 || bytes == 3);
    const int32_t size = widthOf(p, n);
    const SymOffset src = kid(p, Kid::R)->result;
    if (use == AS_VALUE)
        genCopyBytes(src, p->dest, size, p->pos);
    loadPointer(kid(p, Kid::LL)->result, bytes == 3 ? POINTER_ROM24 : POINTER_ROM16, p->pos);
    genTableWriteBytes(src, size, p->pos);
}

// ---------------------------------------------------------------------------
// Reads through FSR0 and member chains.

void actIndirectByteToW(PcodellNode *p)
{
    emitMovf(reg(tsINDF0), ACCESS_BANK, p->pos);
}

void actIndirectToDest(PcodellNode *p, int32_t n)
{
    genLoadIndirectInc(p->dest, widthOf(p, n), p->pos);
}

void actMemberChain(PcodellNode *p, int32_t space)
{
    addMemberOffset(space, kid(p, Kid::L)->data.expr.member.offset, p->pos);
}
