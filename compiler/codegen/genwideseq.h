// The multi-byte sequences of the 24- and 32-bit operations: each takes the
// width n in bytes (3 or 4) and follows the conventions of gen24seq.h. An
// operation that differs only in its width is called here directly
// (wideClear(3, x, a, pos)); the members of gen24seq.h and gen32seq.h call
// the others with the opcodes, steps and forms they choose.
//
// Literal branch counts are never written as constants here: a branch is
// appended with a placeholder count and set once the records it skips have
// been appended (skipTo), or counted back to its loop head (loopBack), so a
// count stays right whatever the records in between turn out to be, the
// frame moves of the large stack included.
#ifndef GENWIDESEQ_H
#define GENWIDESEQ_H

#include <cstdint>

#include "sourcepos.h"
#include "symoffset.h"

struct OCode;
struct SwitchRecord;

// A change by one: the opcode of byte 0, the one that carries it upward, and
// the branch kind a PLUSW2 step takes once a byte did not wrap (BNZ after
// INCF; BC after DECF, which sets the carry when it does not borrow).
struct WideStep {
    uint8_t stepOp;
    uint8_t carryOp;
    uint8_t skipKind;
};
extern const WideStep kWideInc;
extern const WideStep kWideDec;

// Branch counts. skipTo sets the count of a forward literal branch so that
// it lands `beyond` records after the last record appended so far (0: on
// the next record appended; 1: past the caller's next instruction). loopBack
// appends BRA back to the record `head` (the record after head is the
// first counted going backward).
void skipTo(OCode *branch, int32_t beyond);
void loopBack(OCode *head, SourcePos pos);
// BCF STATUS,C: the zero that a logical shift moves in.
void wideClearCarry(SourcePos pos);

// dst := left op right through W; in place (d = F) when dst is left. lowOp
// on byte 0, carryOp above: ADDWF/ADDWFC, SUBWF/SUBWFB (left - right),
// ANDWF/ANDWF, IORWF/IORWF, XORWF/XORWF.
void wideBinaryOp(int n, uint8_t lowOp, uint8_t carryOp, SymOffset dst, SymOffset left, SymOffset right,
                  int32_t a, SourcePos pos);
// The same with the n bytes of k (an increment's step, a member's offset).
void wideBinaryOpLiteral(int n, uint8_t lowOp, uint8_t carryOp, SymOffset dst, SymOffset left, uint32_t k,
                         int32_t a, SourcePos pos);
// x := k, each byte by gen8StoreLiteral.
void wideStoreLiteral(int n, SymOffset x, int32_t a, uint32_t k, SourcePos pos);
void wideClear(int n, SymOffset x, int32_t a, SourcePos pos);
void wideSetAll(int n, SymOffset x, int32_t a, SourcePos pos);
void wideCom(int n, SymOffset x, int32_t a, SourcePos pos);
// nbool: x != 0.
void wideTest(int n, SymOffset x, int32_t a, SourcePos pos);
// MOVLW 0; the step on x, the carry through x+i.
void wideStep(int n, const WideStep &step, SymOffset x, int32_t a, SourcePos pos);
// x <<= W / x >>= W in place (logical); a count of 0 runs none of the loop.
void wideShlW(int n, SymOffset x, int32_t a, SourcePos pos);
void wideShrW(int n, SymOffset x, int32_t a, SourcePos pos);

// The value at FSR0, byte 0 first.
void wideIndStep(int n, const WideStep &step, SourcePos pos);
// The source is read with its own access bit; a banked source gets its bank
// selected first (FSR0 does not use BSR).
void wideIndAddAssign(int n, uint8_t lowOp, uint8_t carryOp, SymOffset src, int32_t a, SourcePos pos);
// reuseW: a byte equal to the one before is not loaded again.
void wideIndAddAssignLiteral(int n, uint8_t lowOp, uint8_t carryOp, uint32_t k, bool reuseW, SourcePos pos);
// value op= src (op0 on byte 0, op above: ANDWF, IORWF or XORWF); with a
// dst (dst.sym not null) each new byte is also copied there. A banked source
// gets its bank selected here. FSR0 ends just past the value.
void wideIndBitOpAssign(int n, uint8_t op0, uint8_t op, SymOffset dst, SymOffset src, int32_t a, SourcePos pos);
// lastThroughIndf0: with a copy, the last byte is copied from INDF0, so FSR0
// ends on it.
void wideIndBitOpAssignLiteral(int n, uint8_t op0, uint8_t op, SymOffset dst, uint32_t k, bool reuseW,
                               bool lastThroughIndf0, SourcePos pos);
// value <<= W / value >>= W (logical); FSR0 ends on byte 0.
void wideIndShlW(int n, SourcePos pos);
void wideIndShrW(int n, SourcePos pos);

// Frame slots at FSR2 + o.
// The walk stores of k: bytes through POSTINC2, the last through POSTDEC2,
// FSR2 walked back to byte 0.
void wideFrameStoreLiteral(int n, int32_t o, uint32_t k, SourcePos pos);
// The slot changes by one (then dst := the new value, or dst := the old
// value first): o = 0 walks the bytes; another o steps each byte at PLUSW2
// and skips the steps above once a byte did not wrap.
void wideFrameStep(int n, const WideStep &step, int32_t o, SourcePos pos);
void wideFramePostStep(int n, const WideStep &step, int32_t o, SymOffset dst, SourcePos pos);
void wideFramePreStep(int n, const WideStep &step, int32_t o, SymOffset dst, SourcePos pos);
// The walks alone, FSR2 on the slot's byte 0: MOVLW 0; the step through
// POSTINC2, the last byte through POSTDEC2 (the pre-step: INDF2, then the new
// bytes copied to dst from the top down, back on byte 0); restore walks FSR2
// back to byte 0, else it stays on byte n-2.
void wideFrameWalkStep(int n, const WideStep &step, bool restore, SourcePos pos);
void wideFrameWalkPostStep(int n, const WideStep &step, SymOffset dst, bool restore, SourcePos pos);
void wideFrameWalkPreStep(int n, const WideStep &step, SymOffset dst, SourcePos pos);
// dst := the slot.
void wideFrameCopyOut(int n, int32_t o, SymOffset dst, SourcePos pos);
// slot op= k: 0 nothing, 1 stepByOne(o), else the walk with the bytes of k
// (FSR2 moved there and back for o not 0).
void wideFrameAddAssignLiteral(int n, uint8_t lowOp, uint8_t carryOp, int32_t o, uint32_t k,
                               void (*stepByOne)(int32_t, SourcePos), SourcePos pos);
// The same and dst := the new value: 0 copies, 1 preStep(o, dst).
void wideFrameAddAssignLiteralValue(int n, uint8_t lowOp, uint8_t carryOp, int32_t o, uint32_t k, SymOffset dst,
                                    void (*preStep)(int32_t, SymOffset, SourcePos), SourcePos pos);

// Compares ending as a bool, from the top byte down with skipOp (CPFSLT or
// CPFSGT) and CPFSEQ. y null compares with the constant k (a zero byte of an
// unsigned constant, but the last, is tested with TSTFSZ); isSigned compares
// the top bytes with their sign bits toggled, x's copied to INDF1.
void wideCmpChain(int n, uint8_t skipOp, SymOffset x, int32_t a, const SymOffset *y, uint32_t k, bool isSigned,
                  SourcePos pos);
void wideCmpEq(int n, SymOffset x, SymOffset y, int32_t a, SourcePos pos);
// The case dispatch over the table's cases in list order, then a branch to
// the default label, or to the exit label when there is none.
void wideSwitch(int n, SymOffset x, int32_t a, const SwitchRecord *table, SourcePos pos);

#endif
