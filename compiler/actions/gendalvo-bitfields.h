// Actions of the bit-field rules: naming the byte that holds a field (and
// moving FSR0 or the table pointer onto it), reads into W, stores of W and of
// constants, one-bit copies and truth tests, compound assignments, shifts,
// increments and decrements.
//
// The conventions of actsupport.h hold. In addition:
// - A rule that names a field's byte copies the member's first bit, width and
//   signedness into bits and leaves the byte's location in loc (an object:
//   bitfram8, bitfram16, bitfstk, bitfrom16, bitfrom24 and the _one forms) or
//   in result (a value: vbitfram8, vbitfram16, vbitfstk, vbitfrom16,
//   vbitfrom24, bitfaddr's temporary). A frame location is an offset from
//   FSR2 without symbol.
// - bitfindf0 leaves FSR0 on the byte, bitfromp the table pointer.
// - An assignment whose value is a constant (left side cnst8) carries up the
//   value the field holds afterwards: the constant cut to the width and, for
//   a signed field, sign-extended.
// - The users hand the byte and bits to the code generator's bit-field
//   sequences (gendalvobitfields.h), one family function by operation code,
//   place and result flag. Division and remainder of fields are in the
//   byte arithmetic file.
// - Rules 2826-2832 and 2838-2893: reads through near and far program-memory
//   pointers (a far pointer's X-sized object advances TBLPTR by a 24-bit
//   addition), compound assignments through RAM pointers (a constant at
//   FSR0; W with FSR0 saved in a temporary while W is computed, restored
//   before the operation) and on frame fields with W (W parked in INDF1
//   while FSR0 is pointed at the frame byte). The value of an assignment of
//   W to a field in RAM, on the frame or through a pointer (2895-2898) is
//   the field read back after the store.
// - A field of a volatile object (the left kid's type, by name, through a
//   pointer or a volatile member) is read once and written once per store:
//   the stores run under a VolatileContainerScope (a one-bit store is one
//   BCF or BSF, a wider one merges in W); compound assignments, steps and
//   divisions work on a copy of the byte (volatileShadow,
//   volatileWriteBack) but for BTG of one bit and XORWF, INCF or DECF of all
//   eight whose value is not wanted; an assignment's value is the value
//   stored, not the field read back.
#ifndef GENDALVO_BITFIELDS_H
#define GENDALVO_BITFIELDS_H

#include <cstdint>

#include "actsupport.h"

// Where a field's byte lies for the rule that uses it.
enum class BfAt : uint8_t {
    Ram8,     // access byte at the kid's loc or result
    Ram16,    // banked byte at the kid's loc or result (MOVLB first)
    Frame,    // frame byte, offset in the kid's loc or result
    Fsr0,     // the byte at FSR0
    Fsr0Saved,// the byte at the FSR0 saved in the kid's temporary
    Rom16,    // program memory, 2-byte address at the kid's result
    Rom24,    // program memory, 3-byte address at the kid's result
    Table     // program memory, the table pointer already on the byte
};

// Naming the byte. Object kid (loc + member offset) and value kids (result +
// member offset; a frame value's slot offset is in its loc).
void actBitfieldObject(PcodellNode *p);
void actBitfieldValue(PcodellNode *p);
void actBitfieldFrameValue(PcodellNode *p);
// Chain to the value forms: result = loc.
void actBitfieldAsValue(PcodellNode *p);
// FSR0 (toTable 0) or the table pointer (toTable 1 for a near address, 2 for
// a far one) advanced by the member offset: n > 0 one dummy read per byte (at
// most n - 1 of them), n = 0 for a one-byte object (offset 0 asserted), n < 0
// an addition (16 bits; 24 bits for a far address).
void actBitfieldAdvance(PcodellNode *p, int32_t toTable, int32_t n);
// bitfaddr: FSR0 saved in a 2-byte temporary.
void actBitfieldSaveFsr0(PcodellNode *p);

// Reads into W of the field under kid L.
void actBitfieldRead(PcodellNode *p, BfAt at);
// Stores of W into the field under kid LL.
void actBitfieldStoreW(PcodellNode *p, BfAt at);
// The same, the assignment's value wanted: the field read back into W.
void actBitfieldAssignValue(PcodellNode *p, BfAt at);
// Stores of a RAM byte (right kid's loc; ACCESS_BANK or BANKED) into the
// field at FSR0.
void actBitfieldStoreObject(PcodellNode *p, int32_t a);
// Rules 2249, 2250: the table pointer pushed on the software stack while the
// right operand is computed (in-action), popped before the store.
void actBitfieldPushTable(PcodellNode *p, int32_t bytes);
void actBitfieldPopTableStore(PcodellNode *p, int32_t bytes);
// The same, the assignment's value wanted: W (the value stored) kept in
// PRODL across the store, then read back cut to the field as a read gives it.
void actBitfieldPopTableStoreValue(PcodellNode *p, int32_t bytes);
// Stores of the constant the right kid carries; the node carries the field's
// new value.
void actBitfieldStoreConst(PcodellNode *p, BfAt at);

// One-bit copies: destination under LL, source the vbitfram value at src,
// complemented or not; the Tested form copies the complement of the
// bitfram_one object under I_LNOT(I_TST8(..)).
void actBitfieldMove(PcodellNode *p, int32_t aDst, Kid src, int32_t aSrc, int32_t complement);
void actBitfieldMoveTested(PcodellNode *p, int32_t aDst, int32_t aSrc);
// Truth tests of a one-bit field at path f: skip the next record when the bit
// is set (skipOnSet 1) or clear.
void actBitfieldTest(PcodellNode *p, Kid f, int32_t a, int32_t skipOnSet);

// field op= operand (kid R: cnst8 or W). op is the file-register form
// (ADDWF, SUBWF, MULWF, ANDWF, IORWF, XORWF) or RLCF / RRCF for <<= / >>=;
// withW: the right kid is W; result 1 for the wreg forms. A field at FSR0
// (Fsr0, or Fsr0Saved with W: FSR0 restored from the kid's temporary) works
// through INDF0; a frame field with W is reached through FSR0 too.
void actBitfieldOpAssign(PcodellNode *p, uint8_t op, BfAt at, int32_t withW, int32_t result);
// field /= (quotient 1) or %= (quotient 0) the divisor in BARGB0 (kid R,
// barg8), for a frame field or one through a pointer (Fsr0Saved: FSR0
// restored from the kid's temporary); result 1 for the wreg forms.
void actBitfieldDivide(PcodellNode *p, int32_t quotient, BfAt at, int32_t result);
// ++ and --: inc kInc or kDec, pre kPrefix or kPostfix (actflags.h).
void actBitfieldStep(PcodellNode *p, int32_t inc, int32_t pre, BfAt at, int32_t result);

#endif
