// Byte shifts: W by a constant, a byte by the count in W, a byte variable,
// the byte at FSR0 and a frame byte by a constant.
#include "gen8shift.h"

#include "cerror.h"
#include "gen16util.h"
#include "gendalvo16.h"
#include "ltinstop.h"
#include "targetsymbols.h"

using namespace gen16util;

namespace {

// How W is shifted by 1 to 7 after the mask has cleared the bits a rotation
// would carry around: a nibble swap, then rotations, in the shift's own
// direction or, for 6 and 7, the shorter way round.
struct WShiftSteps {
    bool swap;
    int rotations;
    bool otherWay;
};

const WShiftSteps sWShift[8] = {
    {false, 0, false}, {false, 1, false}, {false, 2, false}, {false, 3, false},
    {true, 0, false},  {true, 1, false},  {false, 2, true},  {false, 1, true},
};

int32_t wShiftCost(int32_t count)
{
    const uint32_t c = static_cast<uint32_t>(count);
    if (c == 0)
        return 0;
    if (c > 7)
        return 1;
    return 1 + (sWShift[c].swap ? 1 : 0) + sWShift[c].rotations;
}

void wShift(bool left, int32_t count, SourcePos pos)
{
    const uint32_t c = static_cast<uint32_t>(count);
    if (c == 0) {
        cerror(2060);
        return;
    }
    if (c > 7) {
        cerror(2061);
        add(instClrf(tsWREG, 0, ACCESS_BANK), pos);
        return;
    }
    const WShiftSteps &s = sWShift[c];
    emitAndlw(left ? 0xFF >> c : 0xFF << c, pos);
    if (s.swap)
        fileOp(SWAPF, reg(tsWREG), DEST_F, ACCESS_BANK, pos);
    const uint8_t rotate = (left != s.otherWay) ? RLNCF : RRNCF;
    for (int i = 0; i < s.rotations; ++i)
        fileOp(rotate, reg(tsWREG), DEST_F, ACCESS_BANK, pos);
}

// Rotate without the carry, then clear the bit that came round: one step of
// a logical shift of the byte f.
void rotateAndClear(bool left, SymOffset f, int32_t a, SourcePos pos)
{
    fileOp(left ? RLNCF : RRNCF, f, DEST_F, a, pos);
    add(instBcf(f.sym, f.offset, left ? 0 : 7, a), pos);
}

void shiftByW(bool left, SymOffset x, int32_t a, SourcePos pos)
{
    emitXorlw(0, pos);
    ocAddBzOffset(5, pos);
    rotateAndClear(left, x, a, pos);
    emitDecfsz(reg(tsWREG), ACCESS_BANK, pos);
    ocAddBranchOffset(-3, pos);
}

void indShift(bool left, int32_t count, SourcePos pos)
{
    const int32_t c = count & 0xFF;
    const SymOffset indf = reg(tsINDF0);
    if (c == 0) {
        cerror(2060);
        return;
    }
    if (c >= 4) {
        emitMovlw(c, pos);
        shiftByW(left, indf, ACCESS_BANK, pos);
        return;
    }
    // Clear first the bit the rotation brings round.
    for (int32_t i = 0; i < c; ++i) {
        add(instBcf(tsINDF0, 0, left ? 7 : 0, ACCESS_BANK), pos);
        fileOp(left ? RLNCF : RRNCF, indf, DEST_F, ACCESS_BANK, pos);
    }
}

// loop: rotate-and-clear f; DECFSZ counter,F; BRA back to the rotation.
void rotateLoop(bool left, SymOffset f, SymOffset counter, SourcePos pos)
{
    rotateAndClear(left, f, ACCESS_BANK, pos);
    emitDecfsz(counter, ACCESS_BANK, pos);
    ocAddBranchOffset(-3, pos);
}

void frameShift(bool left, int32_t n, int32_t count, SymOffset y, SourcePos pos)
{
    const int32_t c = count & 0xFF;
    const bool atZero = (n & 0xFF) == 0;
    const SymOffset indf2 = reg(tsINDF2);
    const SymOffset plusw2 = reg(tsPLUSW2);
    const SymOffset f = atZero ? indf2 : plusw2;
    if (c == 0) {
        if (!atZero && y.sym != nullptr)
            emitMovlw(n, pos);
    } else if (c <= 2) {
        if (!atZero)
            emitMovlw(n, pos);
        for (int32_t i = 0; i < c; ++i)
            rotateAndClear(left, f, ACCESS_BANK, pos);
    } else if (c >= 8) {
        if (!atZero)
            emitMovlw(n, pos);
        add(instClrf(f.sym, f.offset, ACCESS_BANK), pos);
    } else if (!atZero) {
        // W holds n for PLUSW2, so FSR0L counts.
        emitMovlw(c, pos);
        emitMovwf(reg(tsFSR0L), ACCESS_BANK, pos);
        emitMovlw(n, pos);
        rotateLoop(left, plusw2, reg(tsFSR0L), pos);
    } else if (c == 4 && !left) {
        fileOp(SWAPF, indf2, DEST_F, ACCESS_BANK, pos);
        emitMovlw(0x0F, pos);
        emitAndwf(indf2, DEST_F, ACCESS_BANK, pos);
    } else if (c == 4 || c == 7) {
        emitMovf(indf2, ACCESS_BANK, pos);
        wShift(left, c, pos);
        emitMovwf(indf2, ACCESS_BANK, pos);
    } else {
        emitMovlw(c, pos);
        rotateLoop(left, indf2, reg(tsWREG), pos);
    }
    // W still holds n wherever n is not 0.
    if (y.sym == nullptr)
        return;
    if (y.sym == tsWREG)
        emitMovf(f, ACCESS_BANK, pos);
    else
        emitMovff(f, y, pos);
}

} // namespace

int32_t gen8WShrLiteralCost(int32_t count) { return wShiftCost(count); }
int32_t gen8WShlLiteralCost(int32_t count) { return wShiftCost(count); }
void gen8WShrLiteral(int32_t count, SourcePos pos) { wShift(false, count, pos); }
void gen8WShlLiteral(int32_t count, SourcePos pos) { wShift(true, count, pos); }
void gen8ShlW(SymOffset x, int32_t a, SourcePos pos) { shiftByW(true, x, a, pos); }
void gen8ShrW(SymOffset x, int32_t a, SourcePos pos) { shiftByW(false, x, a, pos); }

void gen8ShrLiteral(SymOffset x, int32_t a, int32_t count, SourcePos pos)
{
    if (count == 0) {
        cerror(2060);
        return;
    }
    if (a == BANKED)
        emitMovlb(x, pos);
    if (count == 4) {
        fileOp(SWAPF, x, DEST_W, a, pos);
        emitAndlw(0x0F, pos);
        emitMovwf(x, a, pos);
        return;
    }
    if (count == 1 || count == 2) {
        for (int32_t i = 0; i < count; ++i) {
            add(instBcf(tsSTATUS, 0, 0, ACCESS_BANK), pos);
            fileOp(RRCF, x, DEST_F, a, pos);
        }
        return;
    }
    emitMovlw(count, pos);
    add(instBcf(tsSTATUS, 0, 0, ACCESS_BANK), pos);
    fileOp(RRCF, x, DEST_F, a, pos);
    emitDecfsz(reg(tsWREG), ACCESS_BANK, pos);
    ocAddBranchOffset(-3, pos);
}

void gen8IndShlLiteral(int32_t count, SourcePos pos) { indShift(true, count, pos); }
void gen8IndShrLiteral(int32_t count, SourcePos pos) { indShift(false, count, pos); }

void gen8FrameShlLiteral(int32_t n, int32_t count, SymOffset y, SourcePos pos)
{
    frameShift(true, n, count, y, pos);
}

void gen8FrameShrLiteral(int32_t n, int32_t count, SymOffset y, SourcePos pos)
{
    frameShift(false, n, count, y, pos);
}
