// Program-memory compound assignments of 24 and 32 bits, and of floats.
#include "genromassign.h"

#include "gen16util.h"
#include "gendalvo16.h"
#include "gendalvoptr.h"
#include "instdalvo.h"
#include "ltinstop.h"
#include "olayer.h"
#include "targetsymbols.h"

namespace {

using gen16util::add;
using gen16util::fileOp;
using gen16util::reg;

// opcode TABLAT,F (access bank).
void onTablat(uint8_t opcode, SourcePos pos) { fileOp(opcode, reg(tsTABLAT), DEST_F, ACCESS_BANK, pos); }

// TBLWT*+ for a byte that has one above it, TBLWT* for the last.
void writeUp(bool last, SourcePos pos)
{
    if (last)
        emitTblwt(pos);
    else
        emitTblwtPostinc(pos);
}

// TBLWT*- for a byte that has one below it, TBLWT* for byte 0.
void writeDown(bool first, SourcePos pos)
{
    if (first)
        emitTblwt(pos);
    else
        add(instTblwtPostdec(), pos);
}

// TBLRD*+ for a byte that has one above it, TBLRD* for the last.
void readUp(bool last, SourcePos pos)
{
    if (last)
        emitTblrd(pos);
    else
        emitTblrdPostinc(pos);
}

uint32_t byteOf(uint32_t k, int i) { return (k >> (8 * i)) & 0xFF; }

void romOpAssign(int n, uint8_t lowOp, uint8_t carryOp, SymOffset src, int32_t a, SourcePos pos)
{
    emitMovf(src, a, pos);
    emitTblrd(pos);
    onTablat(lowOp, pos);
    emitTblwtPostinc(pos);
    for (int i = 1; i < n; ++i) {
        emitTblrd(pos);
        emitMovf(symPlus(src, i), a, pos);
        onTablat(carryOp, pos);
        writeUp(i == n - 1, pos);
    }
}

// A change by the step: the opcode of a change by one, those of byte 0 and
// of the bytes above it, and the early exit once nothing reaches the byte
// above. An increment sets the carry when the byte carries out, so it leaves
// at BNC; a decrement sets it when the byte does not borrow, so it leaves at
// BC.
struct RomStep {
    uint8_t byOne;
    uint8_t lowOp;
    uint8_t carryOp;
    bool exitOnCarry;
};
const RomStep kInc = {INCF, ADDWF, ADDWFC, false};
const RomStep kDec = {DECF, SUBWF, SUBWFB, true};

// Byte 0 changed by the step: INCF (DECF) for a step of 1.
void changeLowByte(const RomStep &s, uint32_t step, SourcePos pos)
{
    if (step == 1) {
        onTablat(s.byOne, pos);
    } else {
        emitMovlw(static_cast<int32_t>(byteOf(step, 0)), pos);
        onTablat(s.lowOp, pos);
    }
}

void changeUpperByte(const RomStep &s, uint32_t step, int i, bool load, SourcePos pos)
{
    if (load)
        emitMovlw(static_cast<int32_t>(byteOf(step, i)), pos);
    onTablat(s.carryOp, pos);
}

// True when the step bytes i and above (up to byte n-1) are all 0.
bool upperStepZero(int n, uint32_t step, int i)
{
    for (int j = i; j < n; ++j) {
        if (byteOf(step, j) != 0)
            return false;
    }
    return true;
}

// The statement form: no copy; an upper byte whose step bytes from it up are
// all 0 takes only the carry, and a BNC (BC) before it leaves the sequence
// once none comes. Both kinds of upper byte are four records with the exit.
void romStepStatement(int n, const RomStep &s, uint32_t step, SourcePos pos)
{
    emitTblrd(pos);
    changeLowByte(s, step, pos);
    emitTblwtPostinc(pos);
    for (int i = 1; i < n; ++i) {
        const bool last = i == n - 1;
        if (upperStepZero(n, step, i)) {
            // The exit counts itself, this byte's three records and four for
            // each byte above.
            const int32_t count = 1 + 3 + 4 * (n - 1 - i);
            if (s.exitOnCarry)
                ocAddBcOffset(count, pos);
            else
                ocAddBncOffset(count, pos);
            emitTblrd(pos);
            onTablat(s.byOne, pos);
        } else {
            emitTblrd(pos);
            changeUpperByte(s, step, i, true, pos);
        }
        writeUp(last, pos);
    }
}

// The new value copied to dst: the step byte of the last byte is loaded only
// when it differs from the one before (W still holds that).
void romStepPre(int n, const RomStep &s, SymOffset dst, uint32_t step, SourcePos pos)
{
    emitTblrd(pos);
    changeLowByte(s, step, pos);
    emitMovff(reg(tsTABLAT), dst, pos);
    emitTblwtPostinc(pos);
    for (int i = 1; i < n; ++i) {
        const bool last = i == n - 1;
        emitTblrd(pos);
        changeUpperByte(s, step, i, !last || byteOf(step, i) != byteOf(step, i - 1), pos);
        writeUp(last, pos);
        emitMovff(reg(tsTABLAT), symPlus(dst, i), pos);
    }
}

// The old value copied to dst, each byte right after it is read.
void romStepPost(int n, const RomStep &s, SymOffset dst, uint32_t step, SourcePos pos)
{
    for (int i = 0; i < n; ++i) {
        emitTblrd(pos);
        emitMovff(reg(tsTABLAT), symPlus(dst, i), pos);
        if (i == 0)
            changeLowByte(s, step, pos);
        else
            changeUpperByte(s, step, i, true, pos);
        writeUp(i == n - 1, pos);
    }
}

void romStep(int n, const RomStep &s, bool pre, SymOffset dst, uint32_t step, SourcePos pos)
{
    if (dst.sym == nullptr)
        romStepStatement(n, s, step, pos);
    else if (pre)
        romStepPre(n, s, dst, step, pos);
    else
        romStepPost(n, s, dst, step, pos);
}

// The object's n bytes into the registers (byte 0 first), the routine
// called, and the result registers (most significant first) written back
// from the object's last byte down to byte 0.
void romCallAssign(int n, SymtblEntry *const *operand, SymtblEntry *routine, SymtblEntry *const *result,
                   SourcePos pos)
{
    for (int i = 0; i < n; ++i) {
        readUp(i == n - 1, pos);
        emitMovff(reg(tsTABLAT), reg(operand[i]), pos);
    }
    genCall(routine, pos);
    for (int i = 0; i < n; ++i) {
        emitMovff(reg(result[i]), reg(tsTABLAT), pos);
        writeDown(i == n - 1, pos);
    }
}

// Operand A, byte 0 first: the least significant register of the group up.
void romArithAssign(int n, SymtblEntry *routine, SymtblEntry *r0, SymtblEntry *r1, SymtblEntry *r2,
                    SymtblEntry *r3, SourcePos pos)
{
    SymtblEntry *const operand24[] = {tsAARGB2, tsAARGB1, tsAARGB0};
    SymtblEntry *const operand32[] = {tsAARGB3, tsAARGB2, tsAARGB1, tsAARGB0};
    SymtblEntry *const result[] = {r0, r1, r2, r3};
    romCallAssign(n, n == 3 ? operand24 : operand32, routine, result, pos);
}

// Shift by W: the bytes below the top one wait in INDF1, PRODL (and PRODH),
// the top byte stays in TABLAT; XORLW 0 with BZ skips everything for 0.
void romShiftAssign(int n, bool left, SourcePos pos)
{
    SymtblEntry *const holders[] = {tsINDF1, tsPRODL, tsPRODH};
    // Records after the BZ: the reads (MOVFF counts two), the loop (BCF, n
    // rotates, DECFSZ, BRA) and the writes.
    const int32_t reads = 3 * (n - 1) + 1;
    const int32_t loop = n + 3;
    const int32_t writes = 1 + 3 * (n - 1);
    emitXorlw(0, pos);
    ocAddBzOffset(1 + reads + loop + writes, pos);
    for (int i = 0; i < n - 1; ++i) {
        emitTblrdPostinc(pos);
        emitMovff(reg(tsTABLAT), reg(holders[i]), pos);
    }
    emitTblrd(pos);
    add(instBcf(tsSTATUS, 0, 0, ACCESS_BANK), pos);
    for (int i = 0; i < n; ++i) {
        const int byte = left ? i : n - 1 - i;
        SymtblEntry *place = byte == n - 1 ? tsTABLAT : holders[byte];
        fileOp(left ? RLCF : RRCF, reg(place), DEST_F, ACCESS_BANK, pos);
    }
    emitDecfsz(reg(tsWREG), ACCESS_BANK, pos);
    ocAddBranchOffset(-(n + 2), pos);
    add(instTblwtPostdec(), pos);
    for (int i = n - 2; i >= 0; --i) {
        emitMovff(reg(holders[i]), reg(tsTABLAT), pos);
        writeDown(i == 0, pos);
    }
}

} // namespace

void gen24RomOpAssign(uint8_t lowOp, uint8_t carryOp, SymOffset src, int32_t a, SourcePos pos)
{
    romOpAssign(3, lowOp, carryOp, src, a, pos);
}

void gen32RomOpAssign(uint8_t lowOp, uint8_t carryOp, SymOffset src, int32_t a, SourcePos pos)
{
    romOpAssign(4, lowOp, carryOp, src, a, pos);
}

void gen24RomPreInc(SymOffset dst, uint32_t n, SourcePos pos) { romStep(3, kInc, true, dst, n, pos); }
void gen24RomPostInc(SymOffset dst, uint32_t n, SourcePos pos) { romStep(3, kInc, false, dst, n, pos); }
void gen24RomPreDec(SymOffset dst, uint32_t n, SourcePos pos) { romStep(3, kDec, true, dst, n, pos); }
void gen24RomPostDec(SymOffset dst, uint32_t n, SourcePos pos) { romStep(3, kDec, false, dst, n, pos); }
void gen32RomPreInc(SymOffset dst, uint32_t n, SourcePos pos) { romStep(4, kInc, true, dst, n, pos); }
void gen32RomPostInc(SymOffset dst, uint32_t n, SourcePos pos) { romStep(4, kInc, false, dst, n, pos); }
void gen32RomPreDec(SymOffset dst, uint32_t n, SourcePos pos) { romStep(4, kDec, true, dst, n, pos); }
void gen32RomPostDec(SymOffset dst, uint32_t n, SourcePos pos) { romStep(4, kDec, false, dst, n, pos); }

// Results, most significant byte first: the low bytes of a product, the
// quotient, the remainder.
void gen24RomMulAssignS(SourcePos pos) { romArithAssign(3, tsFXM2424S, tsAARGB3, tsAARGB4, tsAARGB5, nullptr, pos); }
void gen24RomMulAssignU(SourcePos pos) { romArithAssign(3, tsFXM2424U, tsAARGB3, tsAARGB4, tsAARGB5, nullptr, pos); }
void gen24RomDivAssignS(SourcePos pos) { romArithAssign(3, tsFXD2424S, tsAARGB0, tsAARGB1, tsAARGB2, nullptr, pos); }
void gen24RomDivAssignU(SourcePos pos) { romArithAssign(3, tsFXD2424U, tsAARGB0, tsAARGB1, tsAARGB2, nullptr, pos); }
void gen24RomModAssignS(SourcePos pos) { romArithAssign(3, tsFXD2424S, tsREMB0, tsREMB1, tsREMB2, nullptr, pos); }
void gen24RomModAssignU(SourcePos pos) { romArithAssign(3, tsFXD2424U, tsREMB0, tsREMB1, tsREMB2, nullptr, pos); }
void gen32RomMulAssignS(SourcePos pos) { romArithAssign(4, tsFXM3232, tsAARGB4, tsAARGB5, tsAARGB6, tsAARGB7, pos); }
void gen32RomMulAssignU(SourcePos pos) { romArithAssign(4, tsFXM3232, tsAARGB4, tsAARGB5, tsAARGB6, tsAARGB7, pos); }
void gen32RomDivAssignS(SourcePos pos) { romArithAssign(4, tsFXD3232S, tsAARGB0, tsAARGB1, tsAARGB2, tsAARGB3, pos); }
void gen32RomDivAssignU(SourcePos pos) { romArithAssign(4, tsFXD3232U, tsAARGB0, tsAARGB1, tsAARGB2, tsAARGB3, pos); }
void gen32RomModAssignS(SourcePos pos) { romArithAssign(4, tsFXD3232S, tsREMB0, tsREMB1, tsREMB2, tsREMB3, pos); }
void gen32RomModAssignU(SourcePos pos) { romArithAssign(4, tsFXD3232U, tsREMB0, tsREMB1, tsREMB2, tsREMB3, pos); }

void gen24RomShlAssign(SourcePos pos) { romShiftAssign(3, true, pos); }
void gen24RomShrAssign(SourcePos pos) { romShiftAssign(3, false, pos); }
void gen32RomShlAssign(SourcePos pos) { romShiftAssign(4, true, pos); }
void gen32RomShrAssign(SourcePos pos) { romShiftAssign(4, false, pos); }

void genFRomCallAssign(SymtblEntry *routine, int32_t floatLayout, SourcePos pos)
{
    // A float is AARGB2 (byte 0), AARGB1, AARGB0 and the exponent AEXP.
    SymtblEntry *const floatBytes[] = {tsAARGB2, tsAARGB1, tsAARGB0, tsAEXP};
    SymtblEntry *const longBytes[] = {tsAARGB3, tsAARGB2, tsAARGB1, tsAARGB0};
    SymtblEntry *const *bytes = floatLayout ? floatBytes : longBytes;
    SymtblEntry *const back[] = {bytes[3], bytes[2], bytes[1], bytes[0]};
    romCallAssign(4, bytes, routine, back, pos);
}
