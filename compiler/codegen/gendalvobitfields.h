// Bit-field sequences: reads, stores, one-bit copies, compound assignments,
// increments and decrements, division and remainder of C bit-fields.
//
// A field lies inside one container byte: a RAM byte x with its access bit a
// (INDF0 with a = 0 for a field reached through FSR0), a frame byte at offset
// off from FSR2 (INDF2 for offset 0, else MOVLW off and PLUSW2), or the
// program-memory byte TBLPTR addresses, which the caller has loaded. The
// field's first bit is bitStart (0 to 7), its width bitWidth (1 to 8, with
// bitStart + bitWidth at most 8, so an 8-bit field starts at bit 0), and
// isSigned tells whether a read sign-extends it.
//
// - Masks: m = 2^w - 1 (the field right-aligned), M = m << s (the field in
//   its byte); an ANDLW m is left out when m is 0xFF.
// - Values travel in W, right-aligned. "As read" means what genBitfieldLoad
//   leaves: the low w bits, zero-extended, or sign-extended to the byte for a
//   signed field narrower than 8 bits.
// - Volatile containers (the container symbol's type carries the volatile
//   qualifier, or a VolatileContainerScope is alive: a field reached through
//   FSR0, a volatile member) are read once and written once per store, with
//   the final value.
// - INDF1 (the free byte at the software stack pointer) and PRODL are scratch.
// - A member selects a bank (MOVLB) only where its comment says so; else the
//   caller has selected the container's bank when a is 1.
// - A result flag (or copy) of 1 asks for the expression's value in W: the
//   field's new value as read (old value for the post forms). Without it W
//   is left scrambled.
// - An 8-bit field that does not start at bit 0 is a broken invariant: the
//   internal assertion "bitStart==0".
// - The compound assignments take the operation as an instruction opcode
//   (ltinstop.h): the literal forms ADDLW, SUBLW (field minus k), MULLW,
//   ANDLW, IORLW, XORLW; the file forms ADDWF, SUBWF (field minus operand),
//   MULWF, ANDWF, IORWF, XORWF; RLCF and RRCF for <<= and >>= by a constant
//   on frame fields. Signed and unsigned *= share MULWF/MULLW.
#ifndef GENDALVOBITFIELDS_H
#define GENDALVOBITFIELDS_H

#include <cstdint>

#include "sourcepos.h"
#include "symoffset.h"

// While alive, the container the sequences below store into is volatile,
// whatever its symbol says (on: the caller knows it from the field's type).
class VolatileContainerScope {
public:
    explicit VolatileContainerScope(bool on);
    ~VolatileContainerScope();
    VolatileContainerScope(const VolatileContainerScope &) = delete;
    VolatileContainerScope &operator=(const VolatileContainerScope &) = delete;

private:
    bool cOuter;
};

// Reads into W. One-bit fields above bit 0 in RAM or at FSR0: MOVLW 0;
// BTFSC x,s; MOVLW 1 (0xFF when signed). Otherwise the byte, s rotations
// right, ANDLW m and the sign extension (BTFSC WREG,w-1; IORLW ~m).
void genBitfieldLoad(SymOffset x, int32_t a, int32_t bitStart, int32_t bitWidth, int32_t isSigned,
                     SourcePos pos);
void genBitfieldFrameLoad(int32_t off, int32_t bitStart, int32_t bitWidth, int32_t isSigned, SourcePos pos);
// The byte at FSR0; a signed 8-bit field still gets its (empty) extension.
void genBitfieldIndLoad(int32_t bitStart, int32_t bitWidth, int32_t isSigned, SourcePos pos);
// TBLRD* first; the first rotation reads TABLAT directly.
void genBitfieldRomLoad(int32_t bitStart, int32_t bitWidth, int32_t isSigned, SourcePos pos);

// BTFSC x,bit,a and BTFSS x,bit,a: skip the next instruction when the bit is
// clear (set).
void genBitfieldTestSet(SymOffset x, int32_t bit, int32_t a, SourcePos pos);
void genBitfieldTestClear(SymOffset x, int32_t bit, int32_t a, SourcePos pos);

// Stores. W's low w bits (or k's) go into the field; the container's other
// bits are kept.
void genBitfieldStoreW(SymOffset x, int32_t a, int32_t bitStart, int32_t bitWidth, SourcePos pos);
void genBitfieldStoreLiteral(SymOffset x, int32_t a, int32_t bitStart, int32_t bitWidth, int32_t k,
                             SourcePos pos);
void genBitfieldFrameStoreLiteral(int32_t off, int32_t bitStart, int32_t bitWidth, int32_t k, SourcePos pos);
// Through INDF1; the frame byte is written once.
void genBitfieldFrameStoreW(int32_t off, int32_t bitStart, int32_t bitWidth, SourcePos pos);
// TBLRD* (unless the field is the whole byte), the merge in TABLAT, TBLWT*.
void genBitfieldRomStoreLiteral(int32_t bitStart, int32_t bitWidth, int32_t k, SourcePos pos);
void genBitfieldRomStoreW(int32_t bitStart, int32_t bitWidth, SourcePos pos);

// Bit b of x := bit e of y, or its complement. Selects the banks itself
// (aDst, aSrc 1: banked); a volatile x, or two banked operands, go through W
// so that x is written once.
void genBitfieldMove(SymOffset x, int32_t b, int32_t aDst, SymOffset y, int32_t e, int32_t aSrc,
                     int32_t complement, SourcePos pos);

// field op= W (ADDWF, SUBWF, MULWF, ANDWF, IORWF, XORWF). Selects x's bank.
void genBitfieldOpAssignW(uint8_t op, SymOffset x, int32_t a, int32_t bitStart, int32_t bitWidth,
                          int32_t isSigned, int32_t result, SourcePos pos);
// field op= k (ADDLW, SUBLW, MULLW, ANDLW, IORLW, XORLW; k 0 to 255). A
// power of two 2^b (of |k|) with b above the width is warning 2070 with the
// low byte of k, and k is cut to the width. Selects x's bank.
void genBitfieldOpAssignLiteral(uint8_t op, SymOffset x, int32_t a, int32_t bitStart, int32_t bitWidth,
                                int32_t isSigned, int32_t k, int32_t result, SourcePos pos);
// field <<= (left 1) or >>= (left 0) the count in W; logical shift of the
// value as read. Selects x's bank.
void genBitfieldShiftAssignW(int32_t left, SymOffset x, int32_t bitStart, int32_t bitWidth, int32_t isSigned,
                             int32_t result, int32_t a, SourcePos pos);
// The same by the constant count n (warning 2060 for 0, 2061 from 8, as the
// byte shifts report). Selects x's bank when a is 1.
void genBitfieldShiftAssignLiteral(int32_t left, SymOffset x, int32_t bitStart, int32_t bitWidth,
                                   int32_t isSigned, int32_t n, int32_t result, int32_t a, SourcePos pos);
// field op= k on a frame field (ADDWF, SUBWF, XORWF, MULWF, ANDWF, IORWF,
// RLCF for <<=, RRCF for >>=; k the low byte). 8-bit fields work on the byte
// in place (through FSR0 away from offset 0); one-bit fields clear, set or
// toggle the bit or leave it; other widths read, operate and store back.
// Shifts by 0 leave the field; shifts by 8 or more clear it.
void genBitfieldFrameOpAssignLiteral(uint8_t op, int32_t off, int32_t bitStart, int32_t bitWidth,
                                     int32_t isSigned, int32_t k, int32_t result, SourcePos pos);

// ++ and -- in the field's width. The pre forms select x's bank when a is 1;
// before the post forms the caller does.
void genBitfieldPreInc(SymOffset x, int32_t bitStart, int32_t bitWidth, int32_t isSigned, int32_t result,
                       int32_t a, SourcePos pos);
void genBitfieldPreDec(SymOffset x, int32_t bitStart, int32_t bitWidth, int32_t isSigned, int32_t result,
                       int32_t a, SourcePos pos);
void genBitfieldPostInc(SymOffset x, int32_t bitStart, int32_t bitWidth, int32_t isSigned, int32_t result,
                        int32_t a, SourcePos pos);
void genBitfieldPostDec(SymOffset x, int32_t bitStart, int32_t bitWidth, int32_t isSigned, int32_t result,
                        int32_t a, SourcePos pos);
void genBitfieldFramePreDec(int32_t off, int32_t bitStart, int32_t bitWidth, int32_t isSigned, int32_t result,
                            SourcePos pos);

// field /= and %= the divisor already in BARGB0, through FXD0808S (signed
// field) or FXD0808U. MOVLB x first, and again after the call when a is 1
// (the library may change BSR).
void gen8BitfieldDivAssign(SymOffset x, int32_t bitStart, int32_t bitWidth, int32_t isSigned, int32_t a,
                           int32_t copy, SourcePos pos);
void gen8BitfieldModAssign(SymOffset x, int32_t bitStart, int32_t bitWidth, int32_t isSigned, int32_t a,
                           int32_t copy, SourcePos pos);
// Frame field /= k (quotient 1) or %= k (quotient 0), k the low byte: the
// field read, divided through the library, the quotient or remainder stored
// back into the field's bits. A divisor of 0 is error 1104 and no code.
void gen8FrameBitfieldDivModLiteral(int32_t off, int32_t k, int32_t isSigned, int32_t bitWidth,
                                    int32_t bitStart, int32_t copy, int32_t quotient, SourcePos pos);
// Frame field and the field at FSR0 /= (quotient 1) or %= (quotient 0) the
// divisor already in BARGB0, through FXD0808S (signed field) or FXD0808U;
// the library keeps FSR0 and FSR2.
void gen8FrameBitfieldDivide(int32_t off, int32_t bitStart, int32_t bitWidth, int32_t isSigned, int32_t copy,
                             int32_t quotient, SourcePos pos);
void gen8IndBitfieldDivide(int32_t bitStart, int32_t bitWidth, int32_t isSigned, int32_t copy, int32_t quotient,
                           SourcePos pos);

#endif
