// Actions of the pointer rules: addresses as values, FSR0 or the table
// pointer aimed at an object through a pointer, reads of what they address,
// member chains through them, and stores through a pointer.
//
// A value in RAM reached through a pointer is addressed by FSR0 (INDF0,
// POSTINC0, POSTDEC0); a value in program memory by the table pointer
// (TBLPTRL, TBLPTRH and, for far pointers, TBLPTRU) and read or written
// through TABLAT. The node derived as such a value carries nothing: the
// register addresses its first byte when its code ends. A pointer held in RAM
// is copied into the register with MOVFF; a computed pointer is computed
// straight into it (the parent makes the register the kid's destination).
//
// On devices whose program memory passes 64 KB a near (2-byte) load of the
// table pointer also clears TBLPTRU (genClearTblptrUpper), computed pointers
// included; elsewhere TBLPTRU keeps what it holds.
#ifndef ACTPOINTER_H
#define ACTPOINTER_H

#include <cstdint>

#include "actsupport.h"

// Where a pointer leads, and so which register it is loaded into.
enum : int32_t {
    POINTER_RAM = 0,      // RAM, near or far: FSR0 (2 bytes)
    POINTER_ROM16 = 1,    // near program memory: TBLPTRL, TBLPTRH
    POINTER_ROM24 = 2,    // far program memory: TBLPTRL .. TBLPTRU
};

// Whether a store's value is used: a statement form, or a form that also
// hands the value to its parent.
enum : int32_t {
    AS_STATEMENT = 0,
    AS_VALUE = 1,
};

// p's address constant or member address (p.loc, `bytes` 2 or 3 bytes) into
// p.dest, with access bit a (MOVLB first for a banked destination). A
// destination FSR0L or TBLPTRL loads the register itself.
void actAddressToDest(PcodellNode *p, int32_t bytes, int32_t a);
// The low byte of L's address into W: MOVLW low(L.loc).
void actAddressLowToW(PcodellNode *p);
// The address FSR2 + p.loc.offset of a frame slot into p.dest.
void actFrameAddressToDest(PcodellNode *p, int32_t a);

// p is a member of the aggregate the register of `space` addresses: the
// member offset's low 16 bits added to the register in place, then the
// register (2 bytes, 3 for far program memory) copied to p.dest.
void actMemberAddressToDest(PcodellNode *p, int32_t space);

// Indirection through a pointer value in RAM (L.result): the pointer copied
// into the register of `space`. For a RAM pointer, then actReadOnceAtFsr0.
void actPointerToRegister(PcodellNode *p, int32_t space);
// A wide volatile object at FSR0 marked readOnce (pcodell.h): its bytes
// copied once into a temporary of p's, FSR0 pointed at the temporary.
// Nothing for any other node.
void actReadOnceAtFsr0(PcodellNode *p);
// Indirection through a computed pointer: the pre-action makes the register
// of `space` the pointer kid's destination (`from`: L, or LL under an
// assignment); the post-action of a near program-memory form only clears
// TBLPTRU where the device needs it.
void actComputePointerInto(PcodellNode *p, int32_t space, Kid from);
void actNearTablePointerLoaded(PcodellNode *p);

// Stores through the RAM pointer LL.result, byte by byte through FSR0.
// W (the value stays in W):
void actStoreWIndirect(PcodellNode *p);
// R's value, n bytes (1 to 4, kSizeX: the operand size); AS_VALUE also
// copies it to p.dest (the X-sized form before FSR0 is loaded). A 16-bit
// statement leaves FSR0 on the first byte, the others on the last.
void actStoreValueIndirect(PcodellNode *p, int32_t n, int32_t use);
// R's carried constant, n bytes (2 to 4); AS_VALUE also stores the whole
// constant into p.dest with access bit a.
void actStoreConstIndirect(PcodellNode *p, int32_t n, int32_t use, int32_t a);
// The address R.loc through the pointer computed into FSR0: both bytes of
// that one address.
void actStoreAddressIndirect(PcodellNode *p);
// R's own constant (n bytes, 1 to 4) through the pointer computed into FSR0;
// p carries the constant up. toW: W ends holding the low byte.
void actStoreOwnConstIndirect(PcodellNode *p, int32_t n, int32_t toW);
// The n bytes of the RAM object R.loc through the pointer computed into FSR0.
void actStoreObjectIndirect(PcodellNode *p, int32_t n);
// R's own constant (n bytes, 2 to 4) into the frame slot LL.loc.offset; p
// carries the constant up.
void actStoreConstToFrameSlot(PcodellNode *p, int32_t n);

// Stores to program memory through the pointer LL.result (`bytes` 2 near or
// 3 far) loaded into the table pointer.
// A byte of R's RAM value, left in W too:
void actStoreByteToRom(PcodellNode *p, int32_t bytes);
// A byte that R computed into TABLAT (the pre-action makes TABLAT R's
// destination), left in W too:
void actComputeIntoTablat(PcodellNode *p);
void actWriteTablatToRom(PcodellNode *p, int32_t bytes);
// R's value, n bytes (2 to 4, kSizeX), each by TBLWT*+; AS_VALUE first copies
// it to p.dest.
void actStoreValueToRom(PcodellNode *p, int32_t n, int32_t bytes, int32_t use);

// Reads of the value FSR0 addresses: a byte into W, n bytes (1 to 4, kSizeX)
// into p.dest, FSR0 ending one past the value. A destination FSR0L reads a
// RAM pointer into FSR0 itself.
void actIndirectByteToW(PcodellNode *p);
void actIndirectToDest(PcodellNode *p, int32_t n);

// An indirection of a member (L) of the aggregate the register of `space`
// addresses: L's member offset (low 16 bits) added to the register in place.
// Through FSR0 an offset of 1 to 3 is that many MOVF POSTINC0,F; through a
// far table pointer the addition is made for every offset, 0 included.
void actMemberChain(PcodellNode *p, int32_t space);

#endif
