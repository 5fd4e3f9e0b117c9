// 24-bit sequences: the code of one 24-bit operation on variables, on the
// value at FSR0 and on frame slots, the compares, the switch and the shifts
// by W. The 32-bit members (gen32seq.h) follow the same conventions:
//
// - A value is 3 (4) consecutive bytes, least significant first; byte i of
//   x is symPlus(x, i). The sequences work from byte 0 up, carrying through
//   STATUS C, unless a member says otherwise.
// - a is the access bit of the operand it belongs to; the caller selects a
//   banked operand's bank (emitMovlb) unless a member says it does. Target
//   registers (WREG, INDF0, POSTINC0, PLUSW2, STATUS, PRODL ...) are always
//   addressed with a = 0.
// - A member with a destination and a left operand works in place (d = F,
//   no copy) when the two are the same location, else through W (d = W)
//   with MOVFF WREG,dst+i after each byte.
// - Bytes of variables are loaded into W with MOVFF x+i,WREG in the
//   arithmetic and compare members, with MOVF x+i,W,a in the FSR0 members.
// - Skips and loops are literal branches (counts of records from the branch
//   itself, a MOVFF counting two).
// - A compare is a bool: it ends so that the caller's next instruction (one
//   record) is skipped exactly when the relation holds. A zero test is an
//   nbool: the next instruction is skipped when the value is 0.
// - Frame members address the slot at FSR2 + o (o the slot's byte offset, a
//   parameter's negative): o = 0 walks the bytes with POSTINC2/POSTDEC2 and
//   leaves FSR2 as it found it; another o uses PLUSW2 with W = o + i, or
//   moves FSR2 there and back (genFrameAdvance / genFrameRetreat).
// - W and STATUS are clobbered; INDF1 (the free byte at the software stack
//   pointer) is scratch; FSR1 and FSR2 are kept; FSR0 ends where a member
//   says. The statement's SourcePos comes last and goes into every record.
//
// The operations that differ only in their width are the routines of
// genwideseq.h, called with the width in bytes, 3 (4): the binary
// operations, the stores of constants, clear, set, complement, the zero
// test, the bit operations and shifts at FSR0, the frame store of a
// constant, ==, the switch and the shifts by W. This header has the members
// that also choose their opcodes, steps or forms.
#ifndef GEN24SEQ_H
#define GEN24SEQ_H

#include <cstdint>

#include "sourcepos.h"
#include "symoffset.h"

// x := x op the address of object (its low, high and upper bytes).
void gen24AddAddress(uint8_t lowOp, uint8_t carryOp, SymOffset x, int32_t a, SymOffset object, SourcePos pos);

void gen24Inc(SymOffset x, int32_t a, SourcePos pos);
void gen24Dec(SymOffset x, int32_t a, SourcePos pos);

// The value at FSR0 (byte 0 there on entry). Each leaves FSR0 on byte 2
// except the bit operations (past the value) and the shifts (on byte 0).
void gen24IndIncBy(SourcePos pos);
void gen24IndDecBy(SourcePos pos);
// value += src / value -= src; a banked source (a = 1) gets its bank
// selected here, once, before it is read.
void gen24IndAddAssign(SymOffset src, int32_t a, SourcePos pos);
void gen24IndSubAssign(SymOffset src, int32_t a, SourcePos pos);
void gen24IndAddAssignLiteral(uint32_t k, SourcePos pos);
void gen24IndSubAssignLiteral(uint32_t k, SourcePos pos);
void gen24IndBitOpAssignLiteral(uint8_t op0, uint8_t op, SymOffset dst, uint32_t k, SourcePos pos);

// Frame slots.
void gen24StoreFrame(int32_t o, SymOffset src, SourcePos pos);
// W holds the slot offset on entry.
void gen24LoadFrame(SymOffset dst, SourcePos pos);
// k is 0 or 0xFFFFFF: CLRF or SETF of each byte (gen8FrameClearOrSet).
void gen24FrameClearOrSet(int32_t o, uint32_t k, SourcePos pos);
void gen24FrameIncBy(int32_t o, SourcePos pos);
void gen24FrameDecBy(int32_t o, SourcePos pos);
// dst := the old value, then the slot changes by one.
void gen24FramePostInc(int32_t o, SymOffset dst, SourcePos pos);
void gen24FramePostDec(int32_t o, SymOffset dst, SourcePos pos);
// The slot changes by one, then dst := the new value.
void gen24FramePreInc(int32_t o, SymOffset dst, SourcePos pos);
void gen24FramePreDec(int32_t o, SymOffset dst, SourcePos pos);
void gen24FrameAddAssignLiteral(int32_t o, uint32_t k, SourcePos pos);
void gen24FrameSubAssignLiteral(int32_t o, uint32_t k, SourcePos pos);
// The same, and dst := the new value.
void gen24FrameAddAssignLiteralValue(int32_t o, uint32_t k, SymOffset dst, SourcePos pos);
void gen24FrameSubAssignLiteralValue(int32_t o, uint32_t k, SymOffset dst, SourcePos pos);

// bool compares; a belongs to x.
void gen24CmpLtU(SymOffset x, SymOffset y, int32_t a, SourcePos pos);
void gen24CmpGtU(SymOffset x, SymOffset y, int32_t a, SourcePos pos);
void gen24CmpLtS(SymOffset x, int32_t a, SymOffset y, SourcePos pos);
void gen24CmpGtS(SymOffset x, int32_t a, SymOffset y, SourcePos pos);
void gen24CmpLtULiteral(SymOffset x, int32_t a, uint32_t k, SourcePos pos);
void gen24CmpGtULiteral(SymOffset x, int32_t a, uint32_t k, SourcePos pos);
void gen24CmpLtSLiteral(SymOffset x, int32_t a, uint32_t k, SourcePos pos);
void gen24CmpGtSLiteral(SymOffset x, int32_t a, uint32_t k, SourcePos pos);

#endif
