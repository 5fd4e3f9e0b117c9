// Byte copies, frame access and constant helpers of the Dalvo code generator:
// the helpers above the one-instruction emitters (gendalvo16.h, whose
// conventions hold here) that every sequence family uses.
//
// The large-stack setting is setLargeStack/isLargeStack (gensettings.h): with
// it, moves of the frame pointer carry into FSR2H.
#ifndef GENDALVO_H
#define GENDALVO_H

#include <cstdint>

#include "const.h"
#include "sourcepos.h"
#include "symoffset.h"

struct Type;

// MOVFF x+i,y+i for i = 0 to n-1, lowest byte first (highest first when y
// lies inside the same object above x: the copy reads each byte before it
// writes over it); nothing for n <= 0.
void genCopyBytes(SymOffset x, SymOffset y, int32_t n, SourcePos pos);
// [MOVLW n] MOVFF frame(n),y. The frame offset is a byte; y's offset is kept
// whole.
void genCopyFrameByte(int32_t n, SymOffset y, SourcePos pos);
// [MOVLW n] MOVF frame(n),W.
void genMovfFrame(int32_t n, SourcePos pos);
// y+i := frame(n+i) for i = 0 to count-1.
void genCopyFromFrame(int32_t n, SymOffset y, int32_t count, SourcePos pos);
// Stores the n bytes of x at FSR0 upward, leaving FSR0 on the last byte.
// x = FSR0L stores the pointer itself (n 2), low byte at the lower address,
// and leaves FSR0 unchanged.
void genStoreIndirect(SymOffset x, int32_t n, SourcePos pos);
// Loads n bytes from FSR0 upward into y, leaving FSR0 on the last byte.
// y = FSR0L loads the pointer itself (n 2).
void genLoadIndirect(SymOffset y, int32_t n, SourcePos pos);
// Writes the n bytes of x to program memory at TBLPTR upward (TBLWT*+).
void genTableWriteBytes(SymOffset x, int32_t n, SourcePos pos);
// Fills the count bytes above x+e with the sign of the byte x+e (a its
// access bit); nothing for count <= 0.
void genSignExtend(SymOffset x, int32_t a, int32_t e, int32_t count, SourcePos pos);

// FSR2 += n and FSR2 -= n; with the large stack the carry reaches FSR2H.
void genFrameAdvance(int32_t n, SourcePos pos);
void genFrameRetreat(int32_t n, SourcePos pos);

// The constant converted to the width of the type: the float code for a
// float type, else the integer code of the type's size (1 to 4 bytes) with
// the type's signedness (pointers unsigned). The value is read by the
// constant's own code; a 24-bit result is cut to 24 bits (sign-extended from
// bit 23 when signed). Other sizes are internal error 100.
ConstValue convertConstant(ConstValue constant, const Type *type);

// i when the value is 2 to the power i (0 to 31, the value read as 32 bits),
// else -1 (0 included). Other integer widths must be cast: the deleted
// overload keeps them from silently reaching the math library's log2.
int log2(int32_t value);
int log2(uint32_t value);
template <typename T> int log2(T) = delete;

#endif
