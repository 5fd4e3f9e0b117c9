// Pointer access (see gendalvoptr.h).
#include "gendalvoptr.h"

#include <cstring>

#include "driver.h"
#include "gen16seq.h"
#include "gen16util.h"
#include "gendalvo.h"
#include "gendalvo16.h"
#include "gensettings.h"
#include "instdalvo.h"
#include "ltinstop.h"
#include "ltproc.h"
#include "olayer.h"
#include "symtbl.h"
#include "targetsymbols.h"
#include "tqassert.h"

using namespace gen16util;

namespace {

// The largest program memory, in bytes, that a 16-bit pointer spans.
constexpr uint32_t kNearProgramBytes = 0x10000;

// The two halves of one file select register, for setting it a byte at a time where LFSR is not
// used.
struct FsrPair {
    SymtblEntry *low;
    SymtblEntry *high;
};

FsrPair fsrRegisters(int32_t n)
{
    if (n == 1)
        return {tsFSR1L, tsFSR1H};
    if (n == 2)
        return {tsFSR2L, tsFSR2H};
    // Only 0, 1 and 2 are valid register numbers; anything else fails the assertion.
    if (n != 0)
        TQ_ASSERT(0);
    return {tsFSR0L, tsFSR0H};
}

// The offset must be 0, so a destination inside a register group, such as TBLPTRL plus 1, does not
// count as that register.
bool isRegister(SymOffset x, SymtblEntry *sym) { return x.sym == sym && x.offset == 0; }

} // namespace

int isLargeProgramMemory()
{
    // A generic core counts as large whatever its size. A part with exactly 0x10000 bytes is still
    // small, since a 16-bit pointer reaches its last byte, 0xFFFF.
    return isGenericCore() || ltprocProgramSize(getProcessor()) > kNearProgramBytes ? 1 : 0;
}

void genClearTblptrUpper(SourcePos pos)
{
    // A 16-bit pointer fills only TBLPTRL and TBLPTRH, so a value left in TBLPTRU would send the
    // access to another 64 KB block.
    if (isLargeProgramMemory())
        add(instClrf(tsTBLPTRU, 0, ACCESS_BANK), pos);
}

FarAddress splitFarAddress(SymtblEntry *sym, int32_t off)
{
    // Reduces the offset to its signed 16-bit form. 0x18000 becomes -0x8000, and the remaining
    // 0x20000 is returned as an upper carry of 2; together they give 0x18000 again.
    const int32_t cut = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(off) & 0xFFFFu));
    // As the emitter's declaration rule: an extern symbol gets no entry of its own.
    const bool elsewhere = sym != nullptr && (sym->storage == STORAGE_EXTERN ||
                                              (sym->alias != nullptr && sym->alias->storage == STORAGE_EXTERN));
    // Offsets that fit in 16 signed bits, and symbols not declared extern, keep their full offset
    // with no carry. A null symbol takes this path too.
    if (cut == off || !elsewhere)
        return {off, 0};
    const uint32_t rest = static_cast<uint32_t>(off) - static_cast<uint32_t>(cut);
    // Only the low eight bits of the carry matter, as it is added to a single byte. For -0x18000
    // it is 0xFF, which acts as -1 there.
    return {cut, static_cast<int32_t>((rest >> 16) & 0xFFu)};
}

void genMovlwUpper(SymtblEntry *sym, const FarAddress &address, SourcePos pos)
{
    // The carry is added in W, so the caller gets the finished upper byte and only has to store
    // it.
    add(instMovlwUpper(sym, address.offset), pos);
    if (address.upperCarry != 0)
        add(instAddlw(address.upperCarry), pos);
}

void genUpperCarry(uint8_t op, SymOffset x, int32_t a, const FarAddress &address, SourcePos pos)
{
    if (address.upperCarry == 0)
        return;
    // Overwrites W, but MOVLW leaves the carry flag alone, so an op of ADDWFC can still continue
    // an addition begun on the lower bytes.
    emitMovlw(address.upperCarry, pos);
    fileOp(op, x, DEST_F, a, pos);
}

void genLoadFsr(SymtblEntry *sym, int32_t off, int32_t n, SourcePos pos)
{
    const FsrPair fsr = fsrRegisters(n);
    if (isUseLfsr()) {
        // LFSR occupies two instruction words, so both must be added, one right after the other.
        // This form leaves W alone, unlike the byte-by-byte one below.
        add(instLfsr(sym, off, n), pos);
        add(instLfsrWord2(sym, off), pos);
        return;
    }
    emitMovlwLow(symAt(sym, off), pos);
    emitMovwf(reg(fsr.low), ACCESS_BANK, pos);
    emitMovlwHigh(symAt(sym, off), pos);
    emitMovwf(reg(fsr.high), ACCESS_BANK, pos);
}

void genLoadFsrSectionEnd(SymtblEntry *sym, int32_t off, int32_t n, SourcePos pos)
{
    // Only section symbols, whose names begin with a dot, are accepted here, since the address is
    // that of a section's end.
    TQ_ASSERT(!strncmp (".", sym->name, 1));
    const FsrPair fsr = fsrRegisters(n);
    if (isUseLfsr()) {
        add(instLfsrScnend(sym, off, n), pos);
        add(instLfsrScnendWord2(sym, off), pos);
        return;
    }
    add(instMovlwScnendLow(sym, off), pos);
    emitMovwf(reg(fsr.low), ACCESS_BANK, pos);
    add(instMovlwScnendHigh(sym, off), pos);
    emitMovwf(reg(fsr.high), ACCESS_BANK, pos);
}

void genLoadAddress(SymOffset dst, SymtblEntry *sym, int32_t off, int32_t size, int32_t a, SourcePos pos)
{
    // FSR0 is loaded whole whatever size says, which lets genLoadFsr choose LFSR.
    if (isRegister(dst, tsFSR0L)) {
        genLoadFsr(sym, off, 0, pos);
        return;
    }
    if (isRegister(dst, tsWREG)) {
        TQ_ASSERT(size==1);
        emitMovlwLow(symAt(sym, off), pos);
        return;
    }
    // Only a 3-byte address has an upper byte to take the carry, so the offset is split for that
    // size alone. The low and middle bytes must then use the same cut offset as the upper one.
    const FarAddress address = size == 3 ? splitFarAddress(sym, off) : FarAddress{off, 0};
    emitMovlwLow(symAt(sym, address.offset), pos);
    emitMovwf(dst, a, pos);
    if (size >= 2) {
        emitMovlwHigh(symAt(sym, address.offset), pos);
        emitMovwf(symPlus(dst, 1), a, pos);
    }
    if (size == 3) {
        genMovlwUpper(sym, address, pos);
        emitMovwf(symPlus(dst, 2), a, pos);
    }
    if (size == 2 && isRegister(dst, tsTBLPTRL))
        genClearTblptrUpper(pos);
}

void genLoadIndirectInc(SymOffset dst, int32_t n, SourcePos pos)
{
    if (isRegister(dst, tsFSR0L)) {
        // The pointer's low byte waits in W until its high byte is read.
        TQ_ASSERT(n <= 2);
        // FSR0 is both the address and the destination, so neither half may change before both
        // bytes have been read. It ends as the loaded pointer, not advanced past the source.
        emitMovf(reg(tsPOSTINC0), ACCESS_BANK, pos);
        emitMovff(reg(tsPOSTDEC0), reg(tsFSR0H), pos);
        emitMovwf(reg(tsFSR0L), ACCESS_BANK, pos);
        return;
    }
    // Copies upward and leaves FSR0 n bytes further on, so a following access can continue from
    // there.
    for (int32_t i = 0; i < n; ++i)
        emitMovff(reg(tsPOSTINC0), symPlus(dst, i), pos);
}

void genStoreIndirectInc(SymOffset src, int32_t n, SourcePos pos)
{
    for (int32_t i = 0; i < n; ++i)
        emitMovff(symPlus(src, i), reg(tsPOSTINC0), pos);
}

void genTableReadBytes(SymOffset dst, int32_t n, SourcePos pos)
{
    if (isRegister(dst, tsTBLPTRL) && n >= 2) {
        // The low byte waits in W and the middle byte in PRODL: TBLPTR is
        // overwritten only after every byte is read.
        emitTblrdPostinc(pos);
        emitMovf(reg(tsTABLAT), ACCESS_BANK, pos);
        emitTblrdPostinc(pos);
        if (n == 2) {
            emitMovff(reg(tsTABLAT), reg(tsTBLPTRH), pos);
            emitMovwf(reg(tsTBLPTRL), ACCESS_BANK, pos);
            // Only two bytes were loaded, so the upper byte still belongs to the old address.
            genClearTblptrUpper(pos);
            return;
        }
        TQ_ASSERT(n == 3);
        // W is taken by the low byte, so the middle one goes through PRODL, whose former content
        // is lost.
        emitMovff(reg(tsTABLAT), reg(tsPRODL), pos);
        emitTblrdPostinc(pos);
        emitMovff(reg(tsTABLAT), reg(tsTBLPTRU), pos);
        emitMovff(reg(tsPRODL), reg(tsTBLPTRH), pos);
        emitMovwf(reg(tsTBLPTRL), ACCESS_BANK, pos);
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        // The last read does not increment, so TBLPTR ends on the last byte read, n - 1 past the
        // start.
        if (i < n - 1)
            emitTblrdPostinc(pos);
        else
            emitTblrd(pos);
        emitMovff(reg(tsTABLAT), symPlus(dst, i), pos);
    }
}

void emitTblrd(SourcePos pos) { add(instTblrd(), pos); }
void emitTblrdPostinc(SourcePos pos) { add(instTblrdPostinc(), pos); }
void emitTblwt(SourcePos pos) { add(instTblwt(), pos); }
void emitTblwtPostinc(SourcePos pos) { add(instTblwtPostinc(), pos); }

void genFrameAddress(int32_t off, SymOffset dst, int32_t a, SourcePos pos)
{
    genCopyBytes(reg(tsFSR2L), dst, 2, pos);
    if (off == 0)
        return;
    // A large stack needs the 16-bit addition with carry. The short form below changes the low
    // byte alone, so it holds only while the sum does not carry into the high byte.
    if (isLargeStack()) {
        gen16BinaryOpLiteral(ADDWF, ADDWFC, dst, dst, off, a, pos);
        return;
    }
    emitMovlw(off, pos);
    emitAddwf(dst, DEST_F, a, pos);
}

void gen16AddressDifference(SymOffset right, SymOffset left, SymOffset dst, int32_t a, SourcePos pos)
{
    // The carry of the low bytes' subtraction is the borrow of the high bytes'.
    emitMovlwLow(right, pos);
    // SUBLW takes W from the literal, giving left minus right. With left at 0x0210 and right at
    // 0x0120, 0x10 - 0x20 leaves 0xF0 and a borrow.
    add(instSublwLow(left.sym, left.offset), pos);
    emitMovwf(dst, a, pos);
    emitMovlwHigh(right, pos);
    emitMovwf(symPlus(dst, 1), a, pos);
    emitMovlwHigh(left, pos);
    // SUBFWB computes W minus the file byte minus the borrow, which the moves in between have not
    // disturbed. In the same example 0x02 - 0x01 - 1 is 0, so the difference is 0x00F0.
    emitSubfwb(symPlus(dst, 1), DEST_F, a, pos);
}
