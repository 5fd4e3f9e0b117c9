// One-instruction emitters and the byte sequences of the Dalvo code
// generator: the lowest layer of instruction emission.
//
// Conventions of every operation here and of the sequences built on them:
// - x, y are operands (symoffset.h); a is the access bit. An emitter never
//   selects a bank: a caller passing a = 1 emits emitMovlb for the operand
//   first. Registers the generator names itself always get a = 0.
// - The statement's SourcePos comes last and goes into every record appended.
// - frame(n), the frame byte at offset n, is PLUSW2 after MOVLW n, or INDF2
//   with no MOVLW when n is 0; frame offsets and the constants of the frame
//   sequences are single bytes. Every frame operation with n not 0 destroys W.
// - A program-memory byte is addressed by TBLPTR, which the caller loaded.
// - Byte literals are masked to 8 bits by the literal emitters (not by
//   emitMullw); the constructors of instdalvo.h store literals unmasked.
// - Loops and skips inside sequences are literal branches (a signed count of
//   instructions from the branch itself), bound before optimization.
// - W, and where a sequence says so PRODL, FSR0L and INDF1, are scratch: the
//   caller holds no live value in them.
#ifndef GENDALVO16_H
#define GENDALVO16_H

#include <cstdint>

#include "sourcepos.h"
#include "symoffset.h"

struct SymtblEntry;

// One instruction (MOVFF: its two words).
void emitMovff(SymOffset src, SymOffset dst, SourcePos pos);
void emitMovf(SymOffset x, int32_t a, SourcePos pos);      // MOVF x,W,a
void emitMovwf(SymOffset x, int32_t a, SourcePos pos);
void emitMovlw(int32_t k, SourcePos pos);                  // MOVLW k&0xFF
void emitMovlb(SymOffset x, SourcePos pos);                // MOVLB high(x): the bank of x
void emitMovlwLow(SymOffset x, SourcePos pos);
void emitMovlwHigh(SymOffset x, SourcePos pos);
void emitIncf(SymOffset x, int32_t a, SourcePos pos);      // INCF x,F,a
void emitDecf(SymOffset x, int32_t a, SourcePos pos);
void emitIncfsz(SymOffset x, int32_t a, SourcePos pos);
void emitDecfsz(SymOffset x, int32_t a, SourcePos pos);
void emitInfsnz(SymOffset x, int32_t a, SourcePos pos);
void emitDcfsnz(SymOffset x, int32_t a, SourcePos pos);
void emitAddwf(SymOffset x, int32_t d, int32_t a, SourcePos pos);
void emitSubwf(SymOffset x, int32_t d, int32_t a, SourcePos pos);
void emitSubfwb(SymOffset x, int32_t d, int32_t a, SourcePos pos);
void emitAndwf(SymOffset x, int32_t d, int32_t a, SourcePos pos);
void emitIorwf(SymOffset x, int32_t d, int32_t a, SourcePos pos);
void emitXorwf(SymOffset x, int32_t d, int32_t a, SourcePos pos);
void emitComf(SymOffset x, int32_t d, int32_t a, SourcePos pos);
void emitAddlw(int32_t k, SourcePos pos);                  // k&0xFF
void emitSublw(int32_t k, SourcePos pos);
void emitAndlw(int32_t k, SourcePos pos);
void emitIorlw(int32_t k, SourcePos pos);
void emitXorlw(int32_t k, SourcePos pos);
void emitMullw(int32_t k, SourcePos pos);                  // k as given
void emitMulwf(SymOffset x, int32_t a, SourcePos pos);
void emitNegf(SymOffset x, int32_t a, SourcePos pos);
void emitNegw(SourcePos pos);                              // NEGF WREG,0
void emitTstfsz(SymOffset x, int32_t a, SourcePos pos);

// x := low byte of k: CLRF for 0, SETF for 0xFF, else MOVLW k; MOVWF x,a.
void gen8StoreLiteral(SymOffset x, int32_t a, int32_t k, SourcePos pos);

// Emits MOVLW n when n is not 0 and returns the register that then addresses
// frame(n): PLUSW2, or INDF2 for offset 0.
SymOffset genFrameSelect(int32_t n, SourcePos pos);

// Frame bytes at offset n.
void gen8FrameStoreLiteral(int32_t n, int32_t k, SourcePos pos);   // may use INDF1
// CLRF or SETF frame(n); any k but 0 and 0xFF is fatal internal error 100
// (after the MOVLW n).
void gen8FrameClearOrSet(int32_t n, int32_t k, SourcePos pos);
void gen8StoreFrame(int32_t n, SymOffset src, SourcePos pos);
void gen8FrameInc(int32_t n, SourcePos pos);
void gen8FrameDec(int32_t n, SourcePos pos);
// frame(n) += 1 (-= 1), then the new value to y (W when y is WREG).
void gen8FramePreInc(int32_t n, SymOffset y, SourcePos pos);
void gen8FramePreDec(int32_t n, SymOffset y, SourcePos pos);
// The old value to y, then frame(n) += 1 (-= 1); uses FSR0L for y = WREG.
void gen8FramePostInc(int32_t n, SymOffset y, SourcePos pos);
void gen8FramePostDec(int32_t n, SymOffset y, SourcePos pos);
// frame(n) += x (x read with access bit a); uses PRODL.
void gen8FrameAddAssign(int32_t n, SymOffset x, int32_t a, SourcePos pos);
void gen8FrameAddAssignLiteral(int32_t n, int32_t k, SourcePos pos);
// MOVF frame(n),W, then BNZ (sense non-zero) or BZ to the label.
void gen8FrameTestBranch(int32_t n, SymtblEntry *label, int32_t sense, SourcePos pos);
void gen8TestBranch(SymOffset x, SymtblEntry *label, int32_t sense, int32_t a, SourcePos pos);

// The byte FSR0 addresses: the old value to y, then the byte += 1 (-= 1).
void gen8IndPostInc(SymOffset y, SourcePos pos);
void gen8IndPostDec(SymOffset y, SourcePos pos);

// The program-memory byte TBLPTR addresses, read into TABLAT and written back.
// opcode is ADDWF, SUBWF, ANDWF, IORWF or XORWF.
void gen8RomOpAssign(uint8_t opcode, SymOffset x, SourcePos pos);
void gen8RomOpAssignLiteral(uint8_t opcode, int32_t k, SourcePos pos);
void gen8RomMulAssign(SymOffset x, SourcePos pos);
void gen8RomMulAssignLiteral(int32_t k, SourcePos pos);
// Division and remainder by the divisor already in BARGB0.
void gen8RomDivAssignU(SourcePos pos);
void gen8RomDivAssignS(SourcePos pos);
void gen8RomModAssignU(SourcePos pos);
void gen8RomModAssignS(SourcePos pos);
// Increments; a non-zero copy leaves the new (pre) or old (post) value in W.
void gen8RomPreInc(int32_t copy, SourcePos pos);
void gen8RomPostInc(int32_t copy, SourcePos pos);
void gen8RomPreDec(int32_t copy, SourcePos pos);
void gen8RomPostDec(int32_t copy, SourcePos pos);
// Logical shifts by the count in W; a count of 0 leaves the byte alone.
void gen8RomShlAssign(SourcePos pos);
void gen8RomShrAssign(SourcePos pos);

// CALL routine,0 (both words). Every call of a library routine goes here.
void genCall(SymtblEntry *routine, SourcePos pos);
// Loads operand A from FSR0 (kind 0 nothing, 1 to 4 that many bytes), copies
// the n bytes of y into BARGB0 downward (most significant byte first) and
// calls the routine. Any other kind is internal error 100.
void genMathCallIndirect(int32_t kind, SymOffset y, int32_t n, SymtblEntry *routine, SourcePos pos);

// Byte compares with W, leaving the outcome in the carry or as a skip.
void gen8CmpLtU(SymOffset x, int32_t a, SourcePos pos);    // C when x >= W, unsigned
void gen8CmpGtU(SymOffset x, int32_t a, SourcePos pos);    // C when W >= x, unsigned
void gen8CmpLtS(SymOffset x, SourcePos pos);               // C when x >= W, signed; uses INDF1
void gen8CmpGtS(SymOffset x, SourcePos pos);               // C when W >= x, signed; uses INDF1
void gen8CmpLiteral(int32_t k, SourcePos pos);             // C when k >= W, unsigned
void gen8CmpEq(SymOffset x, int32_t a, SourcePos pos);     // skips the next instruction when x == W

// Skip the next instruction when the masked bits of W (of x) are all clear
// (non-zero sense) or not all clear (sense 0).
void gen8TestMaskW(int32_t mask, int32_t sense, SourcePos pos);
void gen8TestMask(SymOffset x, int32_t a, int32_t mask, int32_t sense, SourcePos pos);

#endif
