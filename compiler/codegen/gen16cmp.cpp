// 16-bit compares, their branch forms and the switch (see gen16seq.h).
//
// SUBWF and SUBWFB leave the carry set when no borrow occurs, so after
// "x - y" over both bytes the carry is clear exactly when x < y unsigned. The
// signed forms toggle bit 7 of both high bytes first, which turns the signed
// order into the unsigned one: one toggled high byte waits in INDF1, the
// other is toggled in W.
#include "gen16seq.h"

#include "gen16util.h"
#include "gendalvo16.h"
#include "instdalvo.h"
#include "ltinstop.h"
#include "olayer.h"
#include "targetsymbols.h"
#include "trnswitch.h"

using namespace gen16util;

namespace {

// f - w over both bytes into W (f read with access bit a): the carry is clear
// exactly when f < w unsigned.
void subtractPair(SymOffset f, SymOffset w, int32_t a, SourcePos pos)
{
    emitMovff(w, reg(tsWREG), pos);
    emitSubwf(f, DEST_W, a, pos);
    emitMovff(hiByte(w), reg(tsWREG), pos);
    fileOp(SUBWFB, hiByte(f), DEST_W, a, pos);
}

// INDF1 := f.hi with bit 7 toggled.
void toggledHighToScratch(SymOffset f, SourcePos pos)
{
    emitMovff(hiByte(f), reg(tsINDF1), pos);
    add(instBtg(tsINDF1, 0, 7, ACCESS_BANK), pos);
}

// Signed f - w: the high bytes compared with bit 7 toggled.
void subtractSigned(SymOffset f, SymOffset w, int32_t a, SourcePos pos)
{
    toggledHighToScratch(f, pos);
    emitMovff(w, reg(tsWREG), pos);
    emitSubwf(f, DEST_W, a, pos);
    emitMovff(hiByte(w), reg(tsWREG), pos);
    add(instBtg(tsWREG, 0, 7, ACCESS_BANK), pos);
    fileOp(SUBWFB, reg(tsINDF1), DEST_W, ACCESS_BANK, pos);
}

// The constant high byte of a signed compare, (k >> 8) - 128 in 8 bits.
int32_t signedHigh(int32_t k) { return hi(k) ^ 0x80; }

} // namespace

void gen16CmpLtU(SymOffset x, SymOffset y, int32_t a, SourcePos pos) { subtractPair(x, y, a, pos); }
void gen16CmpGtU(SymOffset x, SymOffset y, int32_t a, SourcePos pos) { subtractPair(y, x, a, pos); }
void gen16CmpLtS(SymOffset x, SymOffset y, int32_t a, SourcePos pos) { subtractSigned(x, y, a, pos); }
void gen16CmpGtS(SymOffset x, SymOffset y, int32_t a, SourcePos pos) { subtractSigned(y, x, a, pos); }

void gen16CmpLtULiteral(SymOffset x, int32_t a, int32_t k, SourcePos pos)
{
    emitMovlw(lo(k), pos);
    emitSubwf(x, DEST_W, a, pos);
    emitMovlw(hi(k), pos);
    fileOp(SUBWFB, hiByte(x), DEST_W, a, pos);
}

void gen16CmpGtULiteral(SymOffset x, int32_t a, int32_t k, SourcePos pos)
{
    emitMovf(x, a, pos);
    emitSublw(lo(k), pos);
    emitMovlw(hi(k), pos);
    emitSubfwb(hiByte(x), DEST_W, a, pos);
}

void gen16CmpLtSLiteral(SymOffset x, int32_t a, int32_t k, SourcePos pos)
{
    toggledHighToScratch(x, pos);
    emitMovlw(lo(k), pos);
    emitSubwf(x, DEST_W, a, pos);
    emitMovlw(signedHigh(k), pos);
    fileOp(SUBWFB, reg(tsINDF1), DEST_W, ACCESS_BANK, pos);
}

void gen16CmpGtSLiteral(SymOffset x, int32_t k, SourcePos pos)
{
    toggledHighToScratch(x, pos);
    emitMovff(x, reg(tsWREG), pos);
    emitSublw(lo(k), pos);
    emitMovlw(signedHigh(k), pos);
    emitSubfwb(reg(tsINDF1), DEST_W, ACCESS_BANK, pos);
}

void gen16LtSLiteralBool(SymOffset x, int32_t a, int32_t k, SourcePos pos)
{
    // Below 0 is the sign bit alone.
    if ((k & 0xFFFF) == 0) {
        add(instBtfss(x.sym, x.offset + 1, 7, a), pos);
        return;
    }
    gen16CmpLtSLiteral(x, a, k, pos);
    ocAddBncOffset(2, pos);
}

void gen16GeSLiteralBool(SymOffset x, int32_t a, int32_t k, SourcePos pos)
{
    if ((k & 0xFFFF) == 0) {
        add(instBtfsc(x.sym, x.offset + 1, 7, a), pos);
        return;
    }
    gen16CmpLtSLiteral(x, a, k, pos);
    ocAddBcOffset(2, pos);
}

void gen16CmpEq(SymOffset x, SymOffset y, int32_t a, SourcePos pos)
{
    emitMovff(hiByte(y), reg(tsWREG), pos);
    add(instCpfseq(x.sym, x.offset + 1, a), pos);
    ocAddBranchOffset(4, pos);
    emitMovff(y, reg(tsWREG), pos);
    add(instCpfseq(x.sym, x.offset, a), pos);
}

void gen16CmpEqLiteral(SymOffset x, int32_t a, int32_t k, SourcePos pos)
{
    emitMovlw(lo(k), pos);
    add(instCpfseq(x.sym, x.offset, a), pos);
    ocAddBranchOffset(3, pos);
    emitMovlw(hi(k), pos);
    add(instCpfseq(x.sym, x.offset + 1, a), pos);
}

void gen16Switch(SymOffset x, int32_t a, const SwitchRecord *table, SourcePos pos)
{
    for (const CaseEntry *c = table->cases; c != nullptr; c = c->next) {
        const int32_t v = static_cast<int32_t>(c->value);
        emitMovlw(lo(v), pos);
        emitSubwf(x, DEST_W, a, pos);
        if (hi(v) == 0) {
            // The low bytes are equal and W is 0: the high byte must be 0.
            ocAddBnzOffset(2, pos);
            emitIorwf(hiByte(x), DEST_W, a, pos);
        } else {
            // No borrow left from equal low bytes.
            ocAddBnzOffset(3, pos);
            emitMovlw(hi(v), pos);
            fileOp(SUBWFB, hiByte(x), DEST_W, a, pos);
        }
        // Reached with Z clear when the low bytes differ.
        ocAddBzTo(c->label, pos);
    }
    ocAddBranchTo(table->defaultLabel != nullptr ? table->defaultLabel : table->exitLabel, pos);
}
