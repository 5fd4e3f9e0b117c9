// Compound assignments, increments and decrements of 24- and 32-bit objects
// in program memory, and the float multiply and divide assignments there.
//
// On entry TBLPTR addresses byte 0 of the object (the caller loaded it with
// genLoadAddress or a pointer copy); each member leaves TBLPTR where its last
// table instruction leaves it. Every byte is read with a TBLRD into TABLAT,
// changed there and written back with a TBLWT. Table instructions, MOVF,
// MOVLW and MOVFF leave the carry alone, so a carry chain runs across them.
//
// Scratch: W, TABLAT, PRODL, PRODH and INDF1 (the free byte at the software
// stack pointer). The members select no bank: a banked source is read with
// the caller's access bit after the caller's MOVLB.
#ifndef GENROMASSIGN_H
#define GENROMASSIGN_H

#include <cstdint>

#include "sourcepos.h"
#include "symoffset.h"

struct SymtblEntry;

// object op= src: lowOp on byte 0, carryOp above (ADDWF/ADDWFC,
// SUBWF/SUBWFB giving object - src, ANDWF, IORWF or XORWF twice).
void gen24RomOpAssign(uint8_t lowOp, uint8_t carryOp, SymOffset src, int32_t a, SourcePos pos);
void gen32RomOpAssign(uint8_t lowOp, uint8_t carryOp, SymOffset src, int32_t a, SourcePos pos);

// object += n (-= n for the decrements). With a dst (dst.sym not null) the
// new value (pre) or the old value (post) is copied there byte by byte.
// Without one the pre and post forms are the same: the carry (the borrow)
// reaches the upper bytes whose step bytes are all 0 only as far as it goes,
// a BNC (BC) leaving the sequence once it stops.
void gen24RomPreInc(SymOffset dst, uint32_t n, SourcePos pos);
void gen24RomPostInc(SymOffset dst, uint32_t n, SourcePos pos);
void gen24RomPreDec(SymOffset dst, uint32_t n, SourcePos pos);
void gen24RomPostDec(SymOffset dst, uint32_t n, SourcePos pos);
void gen32RomPreInc(SymOffset dst, uint32_t n, SourcePos pos);
void gen32RomPostInc(SymOffset dst, uint32_t n, SourcePos pos);
void gen32RomPreDec(SymOffset dst, uint32_t n, SourcePos pos);
void gen32RomPostDec(SymOffset dst, uint32_t n, SourcePos pos);

// object *=, /=, %= the second operand, already in BARGB: the object is read
// into operand A, the routine called and its result written back from the
// most significant byte down (TBLPTR ends on byte 0).
void gen24RomMulAssignS(SourcePos pos);
void gen24RomMulAssignU(SourcePos pos);
void gen24RomDivAssignS(SourcePos pos);
void gen24RomDivAssignU(SourcePos pos);
void gen24RomModAssignS(SourcePos pos);
void gen24RomModAssignU(SourcePos pos);
void gen32RomMulAssignS(SourcePos pos);
void gen32RomMulAssignU(SourcePos pos);
void gen32RomDivAssignS(SourcePos pos);
void gen32RomDivAssignU(SourcePos pos);
void gen32RomModAssignS(SourcePos pos);
void gen32RomModAssignU(SourcePos pos);

// object <<= W / >>= W (logical); a count of 0 runs none of the sequence.
void gen24RomShlAssign(SourcePos pos);
void gen24RomShrAssign(SourcePos pos);
void gen32RomShlAssign(SourcePos pos);
void gen32RomShrAssign(SourcePos pos);

// The 4-byte float object op= operand B through the routine (FPM32, FPD32):
// floatLayout not 0 reads bytes 0 to 3 into AARGB2, AARGB1, AARGB0 and AEXP,
// 0 into AARGB3 down to AARGB0; the same registers are written back.
void genFRomCallAssign(SymtblEntry *routine, int32_t floatLayout, SourcePos pos);

#endif
