// 16-bit sequences: two-operand arithmetic and logic through W, operations
// with a constant, compound assignments on the value at FSR0, on frame
// variables and on program-memory objects, constant stores, complements, the
// zero test, frame loads and stores, address arithmetic, the compares and the
// switch.
//
// The conventions of gendalvo16.h hold, and for 16-bit values:
// - x.lo is x, x.hi is symPlus(x, 1): (FSR0L, 1) is FSR0H, (PRODL, 1) PRODH.
// - a is the access bit of the operand the caller passes (the row says
//   which); the caller has selected its bank. Registers a sequence names
//   itself (WREG, INDF1, POSTINC0, FSR2L, TABLAT, ...) always get a = 0.
// - In place: a destination and a source are one location when both symbol
//   and offset are equal; the in-place form works with d = F and leaves out
//   the moves through W.
// - k is a 16-bit constant passed as 32 bits: k.lo = k & 0xFF,
//   k.hi = (k >> 8) & 0xFF.
// - A frame variable at offset off is reached through INDF2, POSTINC2 and
//   POSTDEC2 at offset 0 and through MOVLW off; PLUSW2 elsewhere; sequences
//   that step through it with POSTINC2/POSTDEC2 leave FSR2 as they found it.
// - The value at FSR0 is the 16-bit value whose low byte FSR0 addresses;
//   sequences leave FSR0 there unless a row says otherwise.
// - INDF1, the first free byte of the software stack, is one byte of scratch.
// - The compares leave the carry clear exactly when the relation holds; the
//   branch forms skip or branch over the instruction the caller appends next.
#ifndef GEN16SEQ_H
#define GEN16SEQ_H

#include <cstdint>

#include "sourcepos.h"
#include "symoffset.h"

struct SwitchRecord;
struct SymtblEntry;

// dst := src1 op src2, opLo on the low bytes and opHi (with the carry) on
// the high bytes: ADDWF/ADDWFC, SUBWF/SUBWFB (src1 - src2), ANDWF, IORWF or
// XORWF for both. a is src1's access bit; dst is written with MOVFF.
void gen16BinaryOp(uint8_t opLo, uint8_t opHi, SymOffset dst, SymOffset src1, SymOffset src2, int32_t a,
                   SourcePos pos);
// dst := src op k. In place an addition of 0 emits nothing, FSR0 += or -= 0
// to 3 is that many dummy reads through POSTINC0 / POSTDEC0, and an AND byte
// of 0 is CLRF; out of place every byte goes through W into dst.
void gen16BinaryOpLiteral(uint8_t opLo, uint8_t opHi, SymOffset dst, SymOffset src, int32_t k, int32_t a,
                          SourcePos pos);
// dst := src + k for a member offset; nothing in place when k is 0.
void gen16AddMemberOffset(SymOffset dst, SymOffset src, int32_t k, int32_t a, SourcePos pos);
// dst op= the address sym+off (ADDWF/ADDWFC with the low and high bytes).
void gen16AddAddress(uint8_t opLo, uint8_t opHi, SymOffset dst, int32_t a, SymtblEntry *sym, int32_t off,
                     SourcePos pos);
void gen16AddAssignLiteral(SymOffset dst, int32_t k, int32_t a, SourcePos pos);
// dst ^= k: one BTG for a single bit, else an XORWF per non-zero byte.
void gen16XorAssignLiteral(SymOffset dst, int32_t k, int32_t a, SourcePos pos);
void gen16Com(SymOffset x, int32_t a, SourcePos pos);
void gen16StoreLiteral(SymOffset dst, int32_t a, int32_t k, SourcePos pos);
void gen16Clear(SymOffset x, int32_t a, SourcePos pos);
void gen16SetAll(SymOffset x, int32_t a, SourcePos pos);
// Skips the instruction that follows exactly when x is zero.
void gen16Test(SymOffset x, int32_t a, SourcePos pos);

// The value at FSR0 op= src (src read with access bit a).
void gen16IndAddAssign(SymOffset src, int32_t a, SourcePos pos);
void gen16IndSubAssign(SymOffset src, int32_t a, SourcePos pos);
// opLo/opHi: ANDWF, IORWF or XORWF.
void gen16IndBitOpAssign(uint8_t opLo, uint8_t opHi, SymOffset src, int32_t a, SourcePos pos);
void gen16IndAddAssignLiteral(int32_t k, SourcePos pos);
void gen16IndSubAssignLiteral(int32_t k, SourcePos pos);

// The frame variable at off += k as a statement (x -= k passes -k). Away
// from offset 0 FSR0 is pointed at the variable and keeps its address.
void gen16FrameAddAssignLiteral(int32_t off, int32_t k, SourcePos pos);
void gen16FrameStoreLiteral(int32_t off, int32_t k, SourcePos pos);
// CLRF or SETF of each byte; a byte other than 0 and 0xFF is fatal.
void gen16FrameClearOrSet(int32_t off, int32_t k, SourcePos pos);
void gen16StoreFrame(int32_t off, SymOffset src, SourcePos pos);
// dst := the frame slot whose offset is in W.
void gen16LoadFrame(SymOffset dst, SourcePos pos);
// dst := the address of the frame object at off plus the unsigned byte in
// W; dst in the access bank.
void gen16FrameAddrAddW(SymOffset dst, int32_t off, SourcePos pos);
// dst := the frame variable at off plus the unsigned byte in W.
void gen16FrameAddW(SymOffset dst, int32_t off, SourcePos pos);

// The 16-bit program-memory object at TBLPTR op= src (ADDWF/ADDWFC,
// SUBWF/SUBWFB, ANDWF, IORWF, XORWF); TBLPTR ends where it began.
void gen16RomOpAssign(uint8_t opLo, uint8_t opHi, SymOffset src, int32_t a, SourcePos pos);

// Compares: the carry is clear exactly when the relation holds. a belongs to
// the operand the row names; the signed forms use INDF1.
void gen16CmpLtU(SymOffset x, SymOffset y, int32_t a, SourcePos pos);     // x < y, a for x
void gen16CmpGtU(SymOffset x, SymOffset y, int32_t a, SourcePos pos);     // x > y, a for y
void gen16CmpLtS(SymOffset x, SymOffset y, int32_t a, SourcePos pos);     // x < y, a for x
void gen16CmpGtS(SymOffset x, SymOffset y, int32_t a, SourcePos pos);     // x > y, a for y
void gen16CmpLtULiteral(SymOffset x, int32_t a, int32_t k, SourcePos pos);
void gen16CmpGtULiteral(SymOffset x, int32_t a, int32_t k, SourcePos pos);
void gen16CmpLtSLiteral(SymOffset x, int32_t a, int32_t k, SourcePos pos);
void gen16CmpGtSLiteral(SymOffset x, int32_t k, SourcePos pos);           // x read with MOVFF

// Branch forms: the next instruction is passed over exactly when the
// relation holds (x < k, x >= k, x == y, x == k; k as unsigned 16 bits).
void gen16LtSLiteralBool(SymOffset x, int32_t a, int32_t k, SourcePos pos);
void gen16GeSLiteralBool(SymOffset x, int32_t a, int32_t k, SourcePos pos);
void gen16CmpEq(SymOffset x, SymOffset y, int32_t a, SourcePos pos);
void gen16CmpEqLiteral(SymOffset x, int32_t a, int32_t k, SourcePos pos);

// Compares x with every case of the table (newest first), branching to the
// case's label on a match, then branches to the default label, or to the
// exit label when the switch has no default.
void gen16Switch(SymOffset x, int32_t a, const SwitchRecord *table, SourcePos pos);

#endif
