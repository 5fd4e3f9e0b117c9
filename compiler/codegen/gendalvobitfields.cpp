// Bit-field reads, stores and one-bit copies.
#include "gendalvobitfields.h"

#include "bitfieldutil.h"
#include "seqhelpers.h"
#include "symtbl.h"
#include "tqassert.h"
#include "type.h"

using namespace bitfieldutil;
using seqhelpers::atFrameZero;
using seqhelpers::selectBank;
using gen16util::add;
using gen16util::fileOp;
using gen16util::reg;
using gen16util::sameLocation;

namespace {

// Emits the sequences that read, store and copy bit-fields within one container byte, which may be
// a direct operand, a frame byte, the byte at FSR0 or a program-memory byte. Wider loads bring the
// byte into W and shift, mask and extend it there; wider stores place the value, clear the field
// in the old byte and merge the two. One-bit and eight-bit fields have shorter routes. This flag,
// raised by a scope object, and the volatile qualifier steer direct stores and copies to sequences
// that write the container once. INDF1 or PRODL holds the intermediate byte while W is busy.
bool sVolatileScope = false;

} // namespace

// An inner scope created with false inside an active one stays on. Scopes must end in the reverse
// order of their creation, because the destructor puts back the value found here.
VolatileContainerScope::VolatileContainerScope(bool on) : cOuter(sVolatileScope)
{
    sVolatileScope = sVolatileScope || on;
}

VolatileContainerScope::~VolatileContainerScope()
{
    sVolatileScope = cOuter;
}

// Outside a scope only the variable's own type qualifiers count; the offset plays no part. A null
// symbol, another kind of symbol or a variable without a type is taken as not volatile.
bool bitfieldutil::isVolatileContainer(SymOffset x)
{
    if (sVolatileScope)
        return true;
    const SymtblEntry *sym = x.sym;
    return sym != nullptr && sym->type == VARIABLE && sym->data.var.type != nullptr &&
           (sym->data.var.type->qualifiers & Q_VOLATILE) != 0;
}

// An eight-bit field fills its byte, so a start other than 0 would reach past bit 7.
void bitfieldutil::checkByteField(int32_t bitStart) { TQ_ASSERT(bitStart==0); }

namespace {

void bitSet(SymOffset x, int32_t bit, int32_t a, bool set, SourcePos pos)
{
    add(set ? instBsf(x.sym, x.offset, bit, a) : instBcf(x.sym, x.offset, bit, a), pos);
}

// MOVLW 0; BTFSC x,s; MOVLW 1 (0xFF when signed): a one-bit field as read.
void loadOneBit(SymOffset x, int32_t a, int32_t bitStart, int32_t isSigned, SourcePos pos)
{
    // W is cleared before x is tested, so x must not be WREG. MOVLW sets no flags, so Z does not
    // reflect the loaded value afterwards.
    emitMovlw(0, pos);
    add(instBtfsc(x.sym, x.offset, bitStart, a), pos);
    emitMovlw(isSigned ? 0xFF : 1, pos);
}

// BTFSS y,e or, with complement, BTFSC y,e: skips the next instruction
// when the destination bit is to stay set.
void testSource(SymOffset y, int32_t e, int32_t a, int32_t complement, SourcePos pos)
{
    add(complement ? instBtfsc(y.sym, y.offset, e, a) : instBtfss(y.sym, y.offset, e, a), pos);
}

} // namespace

void genBitfieldLoad(SymOffset x, int32_t a, int32_t bitStart, int32_t bitWidth, int32_t isSigned, SourcePos pos)
{
    // A single bit away from bit 0 is tested in place, which saves the rotation; at bit 0 there is
    // nothing to rotate.
    if (bitWidth == 1 && bitStart != 0) {
        loadOneBit(x, a, bitStart, isSigned, pos);
        return;
    }
    emitMovf(x, a, pos);
    extractW(bitStart, bitWidth, isSigned, pos);
}

void genBitfieldFrameLoad(int32_t off, int32_t bitStart, int32_t bitWidth, int32_t isSigned, SourcePos pos)
{
    // There is no one-bit shortcut here: loadOneBit starts by loading 0 into W, which would
    // destroy the index PLUSW2 needs.
    emitMovf(genFrameSelect(off, pos), ACCESS_BANK, pos);
    extractW(bitStart, bitWidth, isSigned, pos);
}

void genBitfieldIndLoad(int32_t bitStart, int32_t bitWidth, int32_t isSigned, SourcePos pos)
{
    const SymOffset indf0 = reg(tsINDF0);
    if (bitWidth == 1 && bitStart != 0) {
        loadOneBit(indf0, ACCESS_BANK, bitStart, isSigned, pos);
        return;
    }
    emitMovf(indf0, ACCESS_BANK, pos);
    // The rotation brings the field down to bit 0 and the mask drops its neighbours. Byte 0xB4
    // with start 2 and width 3 rotates to 0x2D and masks to 5, or 0xFD (-3) when signed.
    rotateW(RRNCF, bitStart, pos);
    maskW(bitWidth, pos);
    if (isSigned)
        signExtendW(bitWidth, pos);
}

void genBitfieldRomLoad(int32_t bitStart, int32_t bitWidth, int32_t isSigned, SourcePos pos)
{
    const SymOffset tablat = reg(tsTABLAT);
    add(instTblrd(), pos);
    if (bitWidth == 1 && bitStart != 0) {
        loadOneBit(tablat, ACCESS_BANK, bitStart, isSigned, pos);
        return;
    }
    if (bitStart == 0) {
        emitMovf(tablat, ACCESS_BANK, pos);
    } else {
        // This fetches TABLAT and does the first rotation in one instruction, so extractW gets one
        // position less: with start 3, two rotations remain.
        fileOp(RRNCF, tablat, DEST_W, ACCESS_BANK, pos);
    }
    extractW(bitStart == 0 ? 0 : bitStart - 1, bitWidth, isSigned, pos);
}

void genBitfieldTestSet(SymOffset x, int32_t bit, int32_t a, SourcePos pos)
{
    // The next instruction runs only when the bit is set, so the caller must emit the conditional
    // instruction directly after this.
    add(instBtfsc(x.sym, x.offset, bit, a), pos);
}

// The opposite sense: the next instruction runs only when the bit is clear.
void genBitfieldTestClear(SymOffset x, int32_t bit, int32_t a, SourcePos pos)
{
    add(instBtfss(x.sym, x.offset, bit, a), pos);
}

void genBitfieldStoreW(SymOffset x, int32_t a, int32_t bitStart, int32_t bitWidth, SourcePos pos)
{
    const bool isVolatile = isVolatileContainer(x);
    // Only bit 0 of W counts. Without the extra test the bit is cleared first and then set again
    // if needed, so a 1 stored over a 1 briefly reads as 0.
    if (bitWidth == 1) {
        // A volatile bit is cleared only when it is to end clear.
        if (isVolatile)
            add(instBtfss(tsWREG, 0, 0, ACCESS_BANK), pos);
        bitSet(x, bitStart, a, false, pos);
        add(instBtfsc(tsWREG, 0, 0, ACCESS_BANK), pos);
        bitSet(x, bitStart, a, true, pos);
        return;
    }
    if (bitWidth == 8) {
        checkByteField(bitStart);
        emitMovwf(x, a, pos);
        return;
    }
    placeW(bitStart, bitWidth, pos);
    const int32_t keep = clearMask(bitStart, bitWidth);
    if (isVolatile) {
        // The merge happens in W with the placed field in INDF1, so x is read once and written
        // once.
        emitMovwf(reg(tsINDF1), ACCESS_BANK, pos);
        emitMovf(x, a, pos);
        emitAndlw(keep, pos);
        emitIorwf(reg(tsINDF1), DEST_W, ACCESS_BANK, pos);
        emitMovwf(x, a, pos);
        return;
    }
    // W and x exchanged by three XORs: x holds the placed field, W the old
    // byte, whose other bits are merged back.
    emitXorwf(x, DEST_W, a, pos);
    // Example with start 2, width 3, value 5 over an old byte of 0xFF: the placed field is 0x14, W
    // becomes 0xEB, x 0x14, W 0xFF, then 0xE3 after the mask, and the final OR leaves 0xF7. In
    // between, x holds only the new field, which a volatile container must not show.
    emitXorwf(x, DEST_F, a, pos);
    emitXorwf(x, DEST_W, a, pos);
    emitAndlw(keep, pos);
    emitIorwf(x, DEST_F, a, pos);
}

void genBitfieldStoreLiteral(SymOffset x, int32_t a, int32_t bitStart, int32_t bitWidth, int32_t k,
                             SourcePos pos)
{
    if (bitWidth == 8) {
        checkByteField(bitStart);
        gen8StoreLiteral(x, a, k, pos);
        return;
    }
    // Bit by bit, unless that would show a volatile container a value that is
    // half old, half new.
    if (bitWidth == 1 || (bitWidth <= 5 && !isVolatileContainer(x))) {
        // Bit instructions leave W untouched, and up to five of them are no longer than the five
        // or six instructions of the masked path.
        for (int32_t i = 0; i < bitWidth; ++i)
            bitSet(x, bitStart + i, a, ((k >> i) & 1) != 0, pos);
        return;
    }
    const SymOffset indf1 = reg(tsINDF1);
    // Masking before the shift keeps surplus bits of k out of the neighbours: k = -1 with width 3
    // and start 2 gives 0x1C, not 0xFC.
    gen8StoreLiteral(indf1, ACCESS_BANK, ((k & fieldMask(bitWidth)) << bitStart) & 0xFF, pos);
    emitMovf(x, a, pos);
    emitAndlw(clearMask(bitStart, bitWidth), pos);
    emitIorwf(indf1, DEST_W, ACCESS_BANK, pos);
    emitMovwf(x, a, pos);
}

void genBitfieldFrameStoreLiteral(int32_t off, int32_t bitStart, int32_t bitWidth, int32_t k, SourcePos pos)
{
    const SymOffset prodl = reg(tsPRODL);
    if (bitWidth <= 4) {
        // One select serves the whole loop, since BSF and BCF do not change W and PLUSW2 keeps
        // addressing the same byte.
        const SymOffset f = genFrameSelect(off, pos);
        for (int32_t i = 0; i < bitWidth; ++i)
            bitSet(f, bitStart + i, ACCESS_BANK, ((k >> i) & 1) != 0, pos);
        return;
    }
    if (bitWidth == 8) {
        checkByteField(bitStart);
        const int32_t v = k & 0xFF;
        if (v == 0 || v == 0xFF) {
            gen8FrameClearOrSet(off, v, pos);
            return;
        }
        emitMovlw(v, pos);
        if (atFrameZero(off)) {
            emitMovwf(reg(tsINDF2), ACCESS_BANK, pos);
            return;
        }
        // W must become the index, so the value waits in PRODL.
        emitMovwf(prodl, ACCESS_BANK, pos);
        emitMovlw(off, pos);
        emitMovff(prodl, reg(tsPLUSW2), pos);
        return;
    }
    // The literal is prepared first because storing it may use W, which the frame select then
    // takes over.
    gen8StoreLiteral(prodl, ACCESS_BANK, ((k & fieldMask(bitWidth)) << bitStart) & 0xFF, pos);
    emitMovf(genFrameSelect(off, pos), ACCESS_BANK, pos);
    emitAndlw(clearMask(bitStart, bitWidth), pos);
    emitIorwf(prodl, DEST_F, ACCESS_BANK, pos);
    // The AND and the load have replaced the index in W, so the frame byte is selected a second
    // time for the write.
    emitMovff(prodl, genFrameSelect(off, pos), pos);
}

void genBitfieldFrameStoreW(int32_t off, int32_t bitStart, int32_t bitWidth, SourcePos pos)
{
    const SymOffset indf1 = reg(tsINDF1);
    const SymOffset plusw2 = reg(tsPLUSW2);
    if (bitWidth == 8) {
        // The whole byte: one write, through INDF1 where W must hold off.
        checkByteField(bitStart);
        if (atFrameZero(off)) {
            emitMovwf(reg(tsINDF2), ACCESS_BANK, pos);
            return;
        }
        emitMovwf(indf1, ACCESS_BANK, pos);
        emitMovlw(off, pos);
        emitMovff(indf1, plusw2, pos);
        return;
    }
    placeW(bitStart, bitWidth, pos);
    // The placed field has to leave W before W takes the offset. An offset of 0 needs no special
    // case here, since PLUSW2 with W = 0 addresses the same byte as INDF2.
    emitMovwf(indf1, ACCESS_BANK, pos);
    emitMovlw(off, pos);
    emitMovf(plusw2, ACCESS_BANK, pos);
    emitAndlw(clearMask(bitStart, bitWidth), pos);
    emitIorwf(indf1, DEST_F, ACCESS_BANK, pos);
    // W holds the masked old byte at this point and must be the index again before the write.
    emitMovlw(off, pos);
    emitMovff(indf1, plusw2, pos);
}

void genBitfieldRomStoreLiteral(int32_t bitStart, int32_t bitWidth, int32_t k, SourcePos pos)
{
    const SymOffset tablat = reg(tsTABLAT);
    // A full byte replaces the old one, so no table read is needed; the other widths must read
    // first to keep the neighbouring bits.
    if (bitWidth == 8) {
        checkByteField(bitStart);
        emitMovlw(k, pos);
        emitMovwf(tablat, ACCESS_BANK, pos);
    } else if (bitWidth == 1) {
        add(instTblrd(), pos);
        bitSet(tablat, bitStart, ACCESS_BANK, (k & 1) != 0, pos);
    } else {
        add(instTblrd(), pos);
        emitMovlw(clearMask(bitStart, bitWidth), pos);
        emitAndwf(tablat, DEST_F, ACCESS_BANK, pos);
        emitMovlw(((k & fieldMask(bitWidth)) << bitStart) & 0xFF, pos);
        emitIorwf(tablat, DEST_F, ACCESS_BANK, pos);
    }
    add(instTblwt(), pos);
}

void genBitfieldRomStoreW(int32_t bitStart, int32_t bitWidth, SourcePos pos)
{
    const SymOffset tablat = reg(tsTABLAT);
    if (bitWidth == 8) {
        checkByteField(bitStart);
        emitMovwf(tablat, ACCESS_BANK, pos);
    } else if (bitWidth == 1) {
        add(instTblrd(), pos);
        // The bit is set first and cleared again if bit 0 of W is 0. The change stays in TABLAT
        // until the table write, so program memory never receives the interim value.
        bitSet(tablat, bitStart, ACCESS_BANK, true, pos);
        add(instBtfss(tsWREG, 0, 0, ACCESS_BANK), pos);
        bitSet(tablat, bitStart, ACCESS_BANK, false, pos);
    } else {
        const SymOffset indf1 = reg(tsINDF1);
        add(instTblrd(), pos);
        placeW(bitStart, bitWidth, pos);
        // W is needed for the clear mask, so the placed field is kept in INDF1 until the merge.
        emitMovwf(indf1, ACCESS_BANK, pos);
        emitMovlw(clearMask(bitStart, bitWidth), pos);
        emitAndwf(tablat, DEST_F, ACCESS_BANK, pos);
        emitMovf(indf1, ACCESS_BANK, pos);
        emitIorwf(tablat, DEST_F, ACCESS_BANK, pos);
    }
    add(instTblwt(), pos);
}

void genBitfieldMove(SymOffset x, int32_t b, int32_t aDst, SymOffset y, int32_t e, int32_t aSrc,
                     int32_t complement, SourcePos pos)
{
    const bool sameByte = sameLocation(x, y);
    // Copying a bit onto itself needs no code, and its complement is a single toggle.
    if (sameByte && b == e) {
        if (complement) {
            selectBank(x, aDst, pos);
            add(instBtg(x.sym, x.offset, b, aDst), pos);
        }
        return;
    }
    // With two banked operands one bank selection cannot serve both, so the direct form requires
    // at least one of them to be in the access bank. It also sets the bit before the source is
    // tested, which a volatile x must not show. Within one byte this is still correct, because b
    // and e differ here.
    if (!isVolatileContainer(x) && !(aDst == BANKED && aSrc == BANKED)) {
        selectBank(x, aDst, pos);
        selectBank(y, aSrc, pos);
        bitSet(x, b, aDst, true, pos);
        testSource(y, e, aSrc, complement, pos);
        bitSet(x, b, aDst, false, pos);
        return;
    }
    // Through W, so that x is written once.
    const SymOffset wreg = reg(tsWREG);
    selectBank(x, aDst, pos);
    emitMovf(x, aDst, pos);
    bitSet(wreg, b, ACCESS_BANK, true, pos);
    // Two bits of the same byte share the bank already selected for x.
    const bool otherBank = !sameByte && aSrc == BANKED;
    if (otherBank)
        emitMovlb(y, pos);
    testSource(y, e, aSrc, complement, pos);
    bitSet(wreg, b, ACCESS_BANK, false, pos);
    // MOVLB leaves W alone, so the bank of x can be restored between the merge and the write.
    if (otherBank && aDst == BANKED)
        emitMovlb(x, pos);
    emitMovwf(x, aDst, pos);
}
