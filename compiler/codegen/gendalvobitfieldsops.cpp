// Bit-field compound assignments, increments and decrements, division and
// remainder.
#include "gendalvobitfields.h"

#include <cstdlib>

#include "bitfieldutil.h"
#include "seqhelpers.h"
#include "cerror.h"
#include "gendalvo.h"
#include "tqassert.h"

using namespace bitfieldutil;
using seqhelpers::atFrameZero;
using seqhelpers::selectBank;
using gen16util::add;
using gen16util::fileOp;
using gen16util::reg;

namespace {

// k is 2^b with b above the width.
bool tooWideForField(int32_t k, int32_t width)
{
    // Working in 64 bits keeps the absolute value of the lowest int32_t representable, so a
    // negative k is judged by its magnitude.
    const int64_t v = std::llabs(static_cast<int64_t>(k));
    // v & (v - 1) is 0 only for a power of two, once 0 itself is excluded. The bound is strict:
    // for a 3-bit field 16 is reported, while 8 (2^3, already outside the field) and 12 (not a
    // power of two) pass without a warning.
    return v != 0 && (v & (v - 1)) == 0 && v > (int64_t{1} << width);
}

// The literal operation on W for an opcode of either form.
void operateW(uint8_t op, int32_t k, SourcePos pos)
{
    // Expects the field as read in W and leaves the new value there, not yet cut to the field; the
    // store that follows takes the low bits only.
    switch (op) {
    case ADDLW:
    case ADDWF:
        emitAddlw(k, pos);
        break;
    case SUBLW:
    case SUBWF:
        // The machine's SUBLW computes k - W, the wrong way round for field minus k, so the
        // negated literal is added. With a field of 5 and k = 3, adding 0xFD gives 0x102, whose
        // low byte is 2.
        emitAddlw(-k, pos);
        break;
    case ANDLW:
    case ANDWF:
        emitAndlw(k, pos);
        break;
    case IORLW:
    case IORWF:
        emitIorlw(k, pos);
        break;
    case XORLW:
    case XORWF:
        emitXorlw(k, pos);
        break;
    case MULLW:
    case MULWF:
        // The multiply leaves W alone and puts its product in PRODH:PRODL. The low byte is fetched
        // into W for the store, and the copy that stays in PRODL later serves as the parked
        // result.
        emitMullw(k & 0xFF, pos);
        emitMovf(reg(tsPRODL), ACCESS_BANK, pos);
        break;
    default:
        TQ_ASSERT(op == ADDLW);
    }
}

// After the operation in W: the store, and with a result W := the new value
// as read. A product is parked in PRODL already.
void storeOperated(uint8_t op, SymOffset x, int32_t a, int32_t start, int32_t width, int32_t isSigned,
                   int32_t result, SourcePos pos)
{
    // A product must not be parked again, because PRODL already holds it; for the other operations
    // the value exists in W alone at this point.
    const bool inProd = op == MULLW || op == MULWF;
    if (result && !inProd)
        parkResult(pos);
    // The store scrambles W, so parking has to come before it and the reload after it.
    genBitfieldStoreW(x, a, start, width, pos);
    if (result)
        reloadResult(width, isSigned, pos);
}

// INCF or DECF of a RAM field; pre (new value) or post (old value) result.
void ramStep(bool increment, bool pre, SymOffset x, int32_t start, int32_t width, int32_t isSigned,
             int32_t result, int32_t a, SourcePos pos)
{
    // Works along three paths by width: the whole byte in place, a single bit by toggling, and
    // other widths by load, step and store. The bank must be selected before this runs, since no
    // MOVLB is emitted here.
    const uint8_t step = increment ? INCF : DECF;
    if (width == 8) {
        checkByteField(start);
        if (result && !pre)
            emitMovf(x, a, pos);
        // With DEST_F the step leaves W untouched, so an old value loaded just before it is still
        // there as the post result.
        fileOp(step, x, DEST_F, a, pos);
        if (result && pre)
            emitMovf(x, a, pos);
        return;
    }
    if (width == 1) {
        // W starts as 0 and BTFSC skips the second MOVLW when the bit is clear, so W ends as 0, or
        // as 1 (0xFF for a signed field) when it is set.
        const auto readBit = [&] {
            emitMovlw(0, pos);
            add(instBtfsc(x.sym, x.offset, start, a), pos);
            emitMovlw(isSigned ? 0xFF : 1, pos);
        };
        if (result && !pre)
            readBit();
        // Modulo 2, adding and subtracting 1 are the same: 0 becomes 1 and 1 becomes 0. One toggle
        // therefore serves both directions, and it leaves W, with any old value in it, alone.
        add(instBtg(x.sym, x.offset, start, a), pos);
        if (result && pre)
            readBit();
        return;
    }
    genBitfieldLoad(x, a, start, width, isSigned, pos);
    if (result && !pre)
        parkResult(pos);
    // The step may carry out of the field: an unsigned 3-bit 7 becomes 8, of which the store keeps
    // the low three bits, 0. A pre result is parked uncut and cut on reload.
    fileOp(step, reg(tsWREG), DEST_F, ACCESS_BANK, pos);
    if (result && pre)
        parkResult(pos);
    // Overwrites the field's bits only; PRODL has to survive this store, because either form of
    // result is fetched from it afterwards.
    genBitfieldStoreW(x, a, start, width, pos);
    if (!result)
        return;
    // The old value was parked as read; the new one is cut to the field.
    if (pre)
        reloadResult(width, isSigned, pos);
    else
        emitMovf(reg(tsPRODL), ACCESS_BANK, pos);
}

// W := a one-bit frame field as read, with W = off already for PLUSW2.
void frameBitValue(int32_t off, int32_t start, int32_t isSigned, SourcePos pos)
{
    // At offset 0 the byte is reached through INDF2, which needs no index in W, so W can be
    // preloaded with the value itself.
    if (atFrameZero(off)) {
        emitMovlw(0, pos);
        add(instBtfsc(tsINDF2, 0, start, ACCESS_BANK), pos);
        emitMovlw(isSigned ? 0xFF : 1, pos);
        return;
    }
    const SymOffset prodl = reg(tsPRODL);
    // PLUSW2 takes its index from W, so loading 0 or 1 into W before the bit test would address
    // another byte. The value is built in bit 0 of PRODL instead, and W is replaced only once the
    // test is done.
    add(instClrf(tsPRODL, 0, ACCESS_BANK), pos);
    add(instBtfsc(tsPLUSW2, 0, start, ACCESS_BANK), pos);
    add(instBsf(tsPRODL, 0, 0, ACCESS_BANK), pos);
    emitMovf(prodl, ACCESS_BANK, pos);
    if (isSigned)
        signExtendW(1, pos);
}

// The 8-bit result of the frame operation on the value v as read (shifts
// are logical on the byte and clear it from a count of 8).
int32_t frameOperation(uint8_t op, int32_t v, int32_t k)
{
    // Computes at generation time what the emitted code would yield. v and k both lie in 0 to 255,
    // so only the sum, difference, product and left shift can leave the byte and need the mask.
    switch (op) {
    case ADDWF:
        return (v + k) & 0xFF;
    case SUBWF:
        return (v - k) & 0xFF;
    case XORWF:
        return v ^ k;
    case ANDWF:
        return v & k;
    case IORWF:
        return v | k;
    case MULWF:
        return (v * k) & 0xFF;
    case RLCF:
        return k >= 8 ? 0 : (v << k) & 0xFF;
    case RRCF:
        return k >= 8 ? 0 : v >> k;
    default:
        TQ_ASSERT(op == ADDWF);
        return 0;
    }
}

// One-bit frame field: the operation either keeps, clears, sets or toggles
// the bit, whatever it holds.
void frameOneBitOp(uint8_t op, int32_t off, int32_t start, int32_t isSigned, int32_t k, int32_t result,
                   SourcePos pos)
{
    // Tries the operation on both values the field can hold and looks at bit 0 of each outcome.
    // Adding 3 gives 3 and 4, so bit 0 turns 0 into 1 and 1 into 0: a toggle. Adding 2 keeps the
    // bit, and OR with 1 sets it.
    const int32_t whenClear = frameOperation(op, 0, k) & 1;
    // The sign-extended 0xFF matters for right shifts: by 1 it becomes 0x7F, whose bit 0 is still
    // set, so a signed field keeps its value, whereas the unsigned 1 becomes 0 and the bit is
    // cleared.
    const int32_t whenSet = frameOperation(op, isSigned ? 0xFF : 1, k) & 1;
    const bool keeps = whenClear == 0 && whenSet == 1;
    const bool toggles = whenClear == 1 && whenSet == 0;
    if (keeps || toggles) {
        // An operation that changes nothing and has no result wanted emits no code, not even the
        // frame selection.
        if (!toggles && !result)
            return;
        // Needed even when the bit is only read, because frameBitValue expects the offset to be in
        // W. BTG does not change W, so one selection serves both the toggle and the read.
        const SymOffset f = genFrameSelect(off, pos);
        if (toggles)
            add(instBtg(f.sym, f.offset, start, ACCESS_BANK), pos);
        if (result)
            frameBitValue(off, start, isSigned, pos);
        return;
    }
    // The bit becomes whenClear (== whenSet) whatever it was.
    const SymOffset f = genFrameSelect(off, pos);
    add(whenClear ? instBsf(f.sym, f.offset, start, ACCESS_BANK) : instBcf(f.sym, f.offset, start, ACCESS_BANK),
        pos);
    // The outcome is known at generation time, so the result is a literal and the frame byte is
    // not read back.
    if (result)
        emitMovlw(whenClear ? (isSigned ? 0xFF : 1) : 0, pos);
}

// 8-bit frame field, operated on in place.
void frameByteOp(uint8_t op, int32_t off, int32_t k, int32_t result, SourcePos pos)
{
    // Shifts need separate handling because W is their loop counter, while for the other
    // operations W is the operand.
    const bool isShift = op == RLCF || op == RRCF;
    if (isShift && k == 0) {
        if (result)
            genMovfFrame(off, pos);
        return;
    }
    SymOffset f = reg(tsINDF2);
    if (!atFrameZero(off)) {
        // W carries k, so FSR0 addresses the byte.
        const SymOffset fsr0l = reg(tsFSR0L);
        // FSR0 is overwritten here with FSR2 + off, so a pointer held in it does not survive an
        // operation away from offset 0.
        genCopyBytes(reg(tsFSR2L), fsr0l, 2, pos);
        emitMovlw(off & 0xFF, pos);
        emitAddwf(fsr0l, DEST_F, ACCESS_BANK, pos);
        // MOVLW leaves the carry of the low-byte addition alone, so ADDWFC can take it in. With
        // FSR2 = 0x0105 and off = -2, the low bytes 0x05 + 0xFE give 0x03 and a carry, and the
        // high bytes 0x01 + 0xFF + 1 give 0x01: address 0x0103.
        emitMovlw((off >> 8) & 0xFF, pos);
        fileOp(ADDWFC, reg(tsFSR0H), DEST_F, ACCESS_BANK, pos);
        f = reg(tsINDF0);
    }
    if (isShift) {
        // A shift by 1 is a single rotation and needs no counter; from 2 on W holds the number of
        // rotations left.
        if (k >= 2)
            emitMovlw(k, pos);
        // RLCF and RRCF rotate through the carry flag (bit 0 of STATUS), so the carry is cleared
        // for a 0 to enter the byte rather than a leftover bit.
        add(instBcf(tsSTATUS, 0, 0, ACCESS_BANK), pos);
        fileOp(op, f, DEST_F, ACCESS_BANK, pos);
        if (k >= 2) {
            // DECFSZ skips the branch back once the count in W reaches 0, which ends the loop.
            emitDecfsz(reg(tsWREG), ACCESS_BANK, pos);
            ocAddBranchOffset(-3, pos);
        }
    } else {
        emitMovlw(k, pos);
        // MULWF has no destination choice; its product lands in PRODH:PRODL, and the low byte must
        // be copied into the field separately. The other opcodes write the byte directly, SUBWF
        // computing file minus W, which is field minus k.
        if (op == MULWF) {
            emitMulwf(f, ACCESS_BANK, pos);
            emitMovff(reg(tsPRODL), f, pos);
        } else {
            fileOp(op, f, DEST_F, ACCESS_BANK, pos);
        }
    }
    if (result)
        emitMovf(f, ACCESS_BANK, pos);
}

// FXD0808S or FXD0808U by the field's signedness.
SymtblEntry *divideRoutine(int32_t isSigned) { return isSigned ? tsFXD0808S : tsFXD0808U; }

// resultReg selects the outcome: AARGB0 holds the quotient and REMB0 the remainder after the call.
// The divisor must be in BARGB0 beforehand, so nothing emitted ahead of the call may disturb it.
void ramDivide(SymtblEntry *resultReg, SymOffset x, int32_t start, int32_t width, int32_t isSigned, int32_t a,
               int32_t copy, SourcePos pos)
{
    const SymOffset r = reg(resultReg);
    emitMovlb(x, pos);
    genBitfieldLoad(x, a, start, width, isSigned, pos);
    emitMovff(reg(tsWREG), reg(tsAARGB0), pos);
    genCall(divideRoutine(isSigned), pos);
    // The library may leave another bank selected.
    selectBank(x, a, pos);
    emitMovff(r, reg(tsWREG), pos);
    genBitfieldStoreW(x, a, start, width, pos);
    if (!copy)
        return;
    // The store scrambled W, but the library's register still holds the outcome, so it is fetched
    // from there and PRODL is not needed for parking. As an example of the quotient that must be
    // cut, a signed 3-bit -4 divided by -1 is 4, binary 100, which the field reads as -4.
    emitMovff(r, reg(tsWREG), pos);
    // Only a signed quotient can leave the field's range (the lowest value
    // divided by -1).
    if (isSigned && resultReg == tsAARGB0)
        fieldValueW(width, isSigned, pos);
}

// The field's value, in W as read, divided: the quotient or remainder in W.
void divideW(int32_t isSigned, int32_t quotient, SourcePos pos)
{
    // Emits no bank selection, since its callers reach their field through FSR2 or FSR0. BARGB0
    // must already hold the divisor.
    emitMovwf(reg(tsAARGB0), ACCESS_BANK, pos);
    genCall(divideRoutine(isSigned), pos);
    emitMovf(reg(quotient ? tsAARGB0 : tsREMB0), ACCESS_BANK, pos);
}

// W's division result again, as the field holds it.
void dividedValueW(int32_t bitWidth, int32_t isSigned, int32_t quotient, SourcePos pos)
{
    // Reads the library's register a second time rather than parking the value, so it must run
    // before another division replaces it.
    emitMovf(reg(quotient ? tsAARGB0 : tsREMB0), ACCESS_BANK, pos);
    fieldValueW(bitWidth, isSigned, pos);
}

} // namespace

// The common path for frame fields that cannot be changed in place. The operate callback runs
// while code is being generated and must emit code that takes the field as read from W and leaves
// the new value in W; inProd promises that the same value is in PRODL too.
void bitfieldutil::frameUpdate(int32_t off, int32_t start, int32_t width, int32_t isSigned, int32_t result,
                               bool inProd, const std::function<void()> &operate, SourcePos pos)
{
    genBitfieldFrameLoad(off, start, width, isSigned, pos);
    operate();
    if (result && !inProd)
        parkResult(pos);
    genBitfieldFrameStoreW(off, start, width, pos);
    if (result)
        reloadResult(width, isSigned, pos);
}

// The operand arrives in W, which the field load needs, so it waits in INDF1, the free byte at the
// software stack pointer. After the load W holds the field and INDF1 the operand.
void genBitfieldOpAssignW(uint8_t op, SymOffset x, int32_t a, int32_t bitStart, int32_t bitWidth,
                          int32_t isSigned, int32_t result, SourcePos pos)
{
    const SymOffset indf1 = reg(tsINDF1);
    emitMovwf(indf1, ACCESS_BANK, pos);
    emitMovlb(x, pos);
    genBitfieldLoad(x, a, bitStart, bitWidth, isSigned, pos);
    switch (op) {
    case MULWF:
        emitMulwf(indf1, ACCESS_BANK, pos);
        // storeOperated relies on the product staying in PRODL, so this copies it to W without
        // moving it.
        emitMovf(reg(tsPRODL), ACCESS_BANK, pos);
        break;
    case SUBWF:
        // The field minus the operand: -operand + field.
        emitNegf(indf1, ACCESS_BANK, pos);
        // With a field of 5 and an operand of 3, NEGF makes 0xFD in the scratch byte, and adding
        // the field gives 0x02.
        emitAddwf(indf1, DEST_F, ACCESS_BANK, pos);
        emitMovf(indf1, ACCESS_BANK, pos);
        break;
    default:
        TQ_ASSERT(op == ADDWF || op == ANDWF || op == IORWF || op == XORWF);
        // These operations are commutative, so it does not matter that the operand is in the file
        // register and the field in W.
        fileOp(op, indf1, DEST_F, ACCESS_BANK, pos);
        emitMovf(indf1, ACCESS_BANK, pos);
        break;
    }
    storeOperated(op, x, a, bitStart, bitWidth, isSigned, result, pos);
}

void genBitfieldOpAssignLiteral(uint8_t op, SymOffset x, int32_t a, int32_t bitStart, int32_t bitWidth,
                                int32_t isSigned, int32_t k, int32_t result, SourcePos pos)
{
    if (tooWideForField(k, bitWidth)) {
        // The warning has to come before the cut, or it would show the reduced value: 16 on a
        // 3-bit field is reported as 16 and then becomes 0.
        cerror(2070, static_cast<int>(k & 0xFF));
        k &= fieldMask(bitWidth);
    }
    k &= 0xFF;
    // Multiplying by 1 leaves the field as it is, so nothing is written, and without a result not
    // even MOVLB is emitted. The test follows the cut to a byte, so k = 257 also ends up here.
    if (op == MULLW && k == 1) {
        if (result) {
            emitMovlb(x, pos);
            genBitfieldLoad(x, a, bitStart, bitWidth, isSigned, pos);
        }
        return;
    }
    emitMovlb(x, pos);
    // Flipping a one-bit field takes a single BTG; the result is then read back from the
    // container.
    if (op == XORLW && bitWidth == 1 && k == 1) {
        add(instBtg(x.sym, x.offset, bitStart, a), pos);
        if (result)
            genBitfieldLoad(x, a, bitStart, bitWidth, isSigned, pos);
        return;
    }
    // The field is the whole byte, so there are no neighbouring bits to keep and XORWF can work on
    // the container directly.
    if (op == XORLW && bitWidth == 8) {
        checkByteField(bitStart);
        emitMovlw(k, pos);
        emitXorwf(x, DEST_F, a, pos);
        if (result)
            emitMovf(x, a, pos);
        return;
    }
    genBitfieldLoad(x, a, bitStart, bitWidth, isSigned, pos);
    operateW(op, k, pos);
    storeOperated(op, x, a, bitStart, bitWidth, isSigned, result, pos);
}

void genBitfieldFrameOpAssignLiteral(uint8_t op, int32_t off, int32_t bitStart, int32_t bitWidth,
                                     int32_t isSigned, int32_t k, int32_t result, SourcePos pos)
{
    // Later steps, shift counts included, see only the low byte: a count of 256 acts as 0.
    k &= 0xFF;
    if (bitWidth == 8) {
        checkByteField(bitStart);
        frameByteOp(op, off, k, result, pos);
        return;
    }
    if (bitWidth == 1) {
        frameOneBitOp(op, off, bitStart, isSigned, k, result, pos);
        return;
    }
    // Only widths 2 to 7 get here. Shifts are split off first because operateW has no case for
    // RLCF and RRCF.
    if (op == RLCF || op == RRCF) {
        frameFieldShift(op == RLCF, off, bitStart, bitWidth, isSigned, k, result, pos);
        return;
    }
    frameUpdate(off, bitStart, bitWidth, isSigned, result, op == MULWF, [&] { operateW(op, k, pos); }, pos);
}

void genBitfieldPreInc(SymOffset x, int32_t bitStart, int32_t bitWidth, int32_t isSigned, int32_t result,
                       int32_t a, SourcePos pos)
{
    selectBank(x, a, pos);
    ramStep(true, true, x, bitStart, bitWidth, isSigned, result, a, pos);
}

void genBitfieldPreDec(SymOffset x, int32_t bitStart, int32_t bitWidth, int32_t isSigned, int32_t result,
                       int32_t a, SourcePos pos)
{
    selectBank(x, a, pos);
    ramStep(false, true, x, bitStart, bitWidth, isSigned, result, a, pos);
}

void genBitfieldPostInc(SymOffset x, int32_t bitStart, int32_t bitWidth, int32_t isSigned, int32_t result,
                        int32_t a, SourcePos pos)
{
    ramStep(true, false, x, bitStart, bitWidth, isSigned, result, a, pos);
}

void genBitfieldPostDec(SymOffset x, int32_t bitStart, int32_t bitWidth, int32_t isSigned, int32_t result,
                        int32_t a, SourcePos pos)
{
    ramStep(false, false, x, bitStart, bitWidth, isSigned, result, a, pos);
}

void genBitfieldFramePreDec(int32_t off, int32_t bitStart, int32_t bitWidth, int32_t isSigned, int32_t result,
                            SourcePos pos)
{
    if (bitWidth == 1) {
        // Toggling is the decrement modulo 2. The selection leaves the offset in W, which
        // frameBitValue still needs after the toggle.
        const SymOffset f = genFrameSelect(off, pos);
        add(instBtg(f.sym, f.offset, bitStart, ACCESS_BANK), pos);
        if (result)
            frameBitValue(off, bitStart, isSigned, pos);
        return;
    }
    if (bitWidth == 8) {
        checkByteField(bitStart);
        const SymOffset f = genFrameSelect(off, pos);
        // DECF writes back to the byte without touching W, so f stays valid for the read that
        // follows, even when it is PLUSW2.
        emitDecf(f, ACCESS_BANK, pos);
        if (result)
            emitMovf(f, ACCESS_BANK, pos);
        return;
    }
    // Going below 0 wraps within the field: 0 becomes 0xFF, and a 3-bit field stores 7, read as 7
    // when unsigned and as -1 when signed.
    frameUpdate(off, bitStart, bitWidth, isSigned, result, false,
                [&] { fileOp(DECF, reg(tsWREG), DEST_F, ACCESS_BANK, pos); }, pos);
}

void gen8BitfieldDivAssign(SymOffset x, int32_t bitStart, int32_t bitWidth, int32_t isSigned, int32_t a,
                           int32_t copy, SourcePos pos)
{
    ramDivide(tsAARGB0, x, bitStart, bitWidth, isSigned, a, copy, pos);
}

void gen8BitfieldModAssign(SymOffset x, int32_t bitStart, int32_t bitWidth, int32_t isSigned, int32_t a,
                           int32_t copy, SourcePos pos)
{
    ramDivide(tsREMB0, x, bitStart, bitWidth, isSigned, a, copy, pos);
}

void gen8FrameBitfieldDivModLiteral(int32_t off, int32_t k, int32_t isSigned, int32_t bitWidth,
                                    int32_t bitStart, int32_t copy, int32_t quotient, SourcePos pos)
{
    // The test is on the low byte because that is what reaches BARGB0; k = 256 is therefore
    // rejected as well.
    if ((k & 0xFF) == 0) {
        cerror(1104);
        return;
    }
    const SymOffset r = reg(quotient ? tsAARGB0 : tsREMB0);
    const SymOffset aarg = reg(tsAARGB0);
    const SymOffset barg = reg(tsBARGB0);
    if (bitWidth == 8) {
        checkByteField(bitStart);
        emitMovlw(k, pos);
        emitMovwf(barg, ACCESS_BANK, pos);
        genCopyFrameByte(off, aarg, pos);
        genCall(divideRoutine(isSigned), pos);
        // genFrameSelect runs while the arguments are evaluated, so its offset load is emitted
        // before the MOVFF that depends on it.
        emitMovff(r, genFrameSelect(off, pos), pos);
        if (copy)
            emitMovf(r, ACCESS_BANK, pos);
        return;
    }
    // A one-bit field is divided as 0 or 1: bit 0 of the quotient and of the
    // remainder is the same for -1.
    genBitfieldFrameLoad(off, bitStart, bitWidth, bitWidth == 1 ? 0 : isSigned, pos);
    // The dividend must leave W before the next MOVLW puts the divisor there.
    emitMovwf(aarg, ACCESS_BANK, pos);
    emitMovlw(k, pos);
    emitMovwf(barg, ACCESS_BANK, pos);
    genCall(divideRoutine(isSigned), pos);
    if (bitWidth == 1) {
        const SymOffset f = genFrameSelect(off, pos);
        // Clears the bit, then sets it again if bit 0 of the outcome is 1. None of the three
        // instructions changes W, so the offset loaded by genFrameSelect holds for both writes.
        add(instBcf(f.sym, f.offset, bitStart, ACCESS_BANK), pos);
        add(instBtfsc(r.sym, r.offset, 0, ACCESS_BANK), pos);
        add(instBsf(f.sym, f.offset, bitStart, ACCESS_BANK), pos);
    } else {
        emitMovf(r, ACCESS_BANK, pos);
        genBitfieldFrameStoreW(off, bitStart, bitWidth, pos);
    }
    if (copy) {
        emitMovf(r, ACCESS_BANK, pos);
        // Applies the real signedness even where the field was loaded as unsigned: a signed
        // one-bit -1 divided by 1 is computed as 1 / 1 and comes back as 0xFF.
        fieldValueW(bitWidth, isSigned, pos);
    }
}

void gen8FrameBitfieldDivide(int32_t off, int32_t bitStart, int32_t bitWidth, int32_t isSigned, int32_t copy,
                             int32_t quotient, SourcePos pos)
{
    // The load may use W freely, because the divisor is already waiting in BARGB0.
    genBitfieldFrameLoad(off, bitStart, bitWidth, isSigned, pos);
    divideW(isSigned, quotient, pos);
    genBitfieldFrameStoreW(off, bitStart, bitWidth, pos);
    if (copy)
        dividedValueW(bitWidth, isSigned, quotient, pos);
}

void gen8IndBitfieldDivide(int32_t bitStart, int32_t bitWidth, int32_t isSigned, int32_t copy, int32_t quotient,
                           SourcePos pos)
{
    genBitfieldIndLoad(bitStart, bitWidth, isSigned, pos);
    divideW(isSigned, quotient, pos);
    // INDF0 is passed as an ordinary access-bank byte, so the RAM store can merge the field. FSR0
    // must still point to the container after the call.
    genBitfieldStoreW(reg(tsINDF0), ACCESS_BANK, bitStart, bitWidth, pos);
    if (copy)
        dividedValueW(bitWidth, isSigned, quotient, pos);
}
