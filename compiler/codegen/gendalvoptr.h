// Pointer access: addresses into data-memory operands and into FSR0, FSR1
// and FSR2; reads and writes through FSR0 and through the table pointer; the
// address of a frame object; the difference of two addresses.
//
// The conventions of gen16seq.h hold. Data-memory pointers are 16 bits and
// are used through FSR0; program-memory pointers are 16 or 24 bits and are
// used through TBLPTRL/TBLPTRH/TBLPTRU with TABLAT. FSR numbers 0, 1 and 2
// name FSR0 (data pointer), FSR1 (software stack pointer) and FSR2 (frame
// pointer). The "-lfsr" setting (isUseLfsr, gensettings.h) chooses LFSR or
// MOVLW/MOVWF pairs for FSR loads.
//
// Program memory above 64 KB: a near (2-byte) program-memory pointer leaves
// TBLPTRU as it was, so on devices whose program memory passes 64 KB every
// near load of the table pointer also clears TBLPTRU. genLoadAddress and
// genTableReadBytes do it where they load TBLPTR with 2 bytes; a sequence that
// copies a 2-byte pointer into TBLPTRL/TBLPTRH itself calls
// genClearTblptrUpper after the copy.
//
// Broken preconditions are internal assertions: an FSR number other than 0
// to 2, a section-end load of a symbol whose name does not begin with ".", an
// address wider than a byte into W, a load of FSR0 through itself of more than
// 2 bytes, a table-pointer load from program memory of other than 2 or 3
// bytes.
#ifndef GENDALVOPTR_H
#define GENDALVOPTR_H

#include <cstdint>

#include "sourcepos.h"
#include "symoffset.h"

struct SymtblEntry;

// 1 when near table-pointer loads must clear TBLPTRU: the device's program
// memory passes 64 KB, or the unit is compiled for the core family alone and
// may be linked for such a device.
int isLargeProgramMemory();
// CLRF TBLPTRU on such devices, nothing on the others.
void genClearTblptrUpper(SourcePos pos);

// A 24-bit program-memory address sym+off in code, off being past what a
// relocation entry's signed 16 bits hold, of a symbol that this file does
// not define (the emitter gives the others a label nearer the address,
// emitterwide.cpp): the relocations of all three bytes carry the offset cut
// to 16 bits (which leaves the low and high bytes right, and names one
// symbol and offset for the linker's pairing of the bytes), and code adds
// upperCarry, the rest of the offset's upper byte, to the upper byte. For
// any other address the offset stays and upperCarry is 0.
struct FarAddress {
    int32_t offset;
    int32_t upperCarry;
};
FarAddress splitFarAddress(SymtblEntry *sym, int32_t off);
// W := the upper byte of the address: MOVLW, then ADDLW of the carry when
// there is one (which changes STATUS).
void genMovlwUpper(SymtblEntry *sym, const FarAddress &address, SourcePos pos);
// After a chain that added (or subtracted, op SUBWF) the upper byte of such
// an address into x: the carry added (subtracted) too.
void genUpperCarry(uint8_t op, SymOffset x, int32_t a, const FarAddress &address, SourcePos pos);

// FSRn := the address sym+off: LFSR n (two records) with "-lfsr", else
// MOVLW low/high with MOVWF FSRnL/FSRnH.
void genLoadFsr(SymtblEntry *sym, int32_t off, int32_t n, SourcePos pos);
// FSRn := the end address of the section whose symbol is sym.
void genLoadFsrSectionEnd(SymtblEntry *sym, int32_t off, int32_t n, SourcePos pos);
// size bytes (1 to 3) of the address sym+off into dst (access bit a). FSR0L
// is loaded through genLoadFsr whatever the size; WREG keeps a 1-byte
// address; TBLPTR is loaded as (TBLPTRL, 0) with a = 0.
void genLoadAddress(SymOffset dst, SymtblEntry *sym, int32_t off, int32_t size, int32_t a, SourcePos pos);
// n bytes at FSR0 upward into dst (FSR0 ends n bytes further). dst = FSR0L
// loads the pointer at FSR0 into FSR0 itself.
void genLoadIndirectInc(SymOffset dst, int32_t n, SourcePos pos);
// n bytes of src to FSR0 upward (FSR0 ends n bytes further).
void genStoreIndirectInc(SymOffset src, int32_t n, SourcePos pos);
// n bytes of program memory at TBLPTR upward into dst (TBLPTR ends on the
// last byte). dst = TBLPTRL reads a 2- or 3-byte program-memory pointer into
// TBLPTR itself, overwriting it only after every byte is read; with n = 1 the
// byte at TBLPTR goes into TBLPTRL (an index that the consumer widens).
void genTableReadBytes(SymOffset dst, int32_t n, SourcePos pos);
void emitTblrd(SourcePos pos);          // TBLRD*
void emitTblrdPostinc(SourcePos pos);   // TBLRD*+
void emitTblwt(SourcePos pos);          // TBLWT*
void emitTblwtPostinc(SourcePos pos);   // TBLWT*+
// dst := the address of the frame object at off (FSR2 + off); with the large
// stack the offset's sign reaches the high byte.
void genFrameAddress(int32_t off, SymOffset dst, int32_t a, SourcePos pos);
// dst := (left) - (right), two addresses, as a 16-bit value.
void gen16AddressDifference(SymOffset right, SymOffset left, SymOffset dst, int32_t a, SourcePos pos);

#endif
