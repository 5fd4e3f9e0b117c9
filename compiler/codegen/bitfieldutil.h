// Small steps the bit-field sequences share: masks, the field's extraction
// from a byte in W, the sign extension, the result parked in PRODL.
#ifndef BITFIELDUTIL_H
#define BITFIELDUTIL_H

#include <cstdint>
#include <functional>

#include "gen16util.h"
#include "gendalvo16.h"
#include "ltinstop.h"
#include "targetsymbols.h"

namespace bitfieldutil {

// m: the field right-aligned.
inline int32_t fieldMask(int32_t width) { return width >= 8 ? 0xFF : (1 << width) - 1; }
// M: the field in its byte, and the byte's other bits.
inline int32_t placedMask(int32_t start, int32_t width) { return (fieldMask(width) << start) & 0xFF; }
inline int32_t clearMask(int32_t start, int32_t width) { return ~placedMask(start, width) & 0xFF; }

// ANDLW m, left out for an 8-bit field.
inline void maskW(int32_t width, SourcePos pos)
{
    if (fieldMask(width) != 0xFF)
        emitAndlw(fieldMask(width), pos);
}

// BTFSC WREG,w-1; IORLW ~m: the sign of a w-bit value in W spread over W.
inline void signExtendW(int32_t width, SourcePos pos)
{
    gen16util::add(instBtfsc(tsWREG, 0, width - 1, ACCESS_BANK), pos);
    emitIorlw(~fieldMask(width) & 0xFF, pos);
}

// count times RRNCF or RLNCF WREG,F.
inline void rotateW(uint8_t rotation, int32_t count, SourcePos pos)
{
    for (int32_t i = 0; i < count; ++i)
        gen16util::fileOp(rotation, gen16util::reg(tsWREG), DEST_F, ACCESS_BANK, pos);
}

// The low w bits of W as read: masked, sign-extended for a signed field
// narrower than a byte.
inline void fieldValueW(int32_t width, int32_t isSigned, SourcePos pos)
{
    maskW(width, pos);
    if (isSigned && width < 8)
        signExtendW(width, pos);
}

// The field's byte in W, rotated down by start and cut to its value.
inline void extractW(int32_t start, int32_t width, int32_t isSigned, SourcePos pos)
{
    rotateW(RRNCF, start, pos);
    fieldValueW(width, isSigned, pos);
}

// W right-aligned, cut to the field and rotated to its place.
inline void placeW(int32_t start, int32_t width, SourcePos pos)
{
    maskW(width, pos);
    rotateW(RLNCF, start, pos);
}

// The result of an operation kept across the store, then read back as the
// field's new value.
inline void parkResult(SourcePos pos) { emitMovwf(gen16util::reg(tsPRODL), ACCESS_BANK, pos); }
inline void reloadResult(int32_t width, int32_t isSigned, SourcePos pos)
{
    emitMovf(gen16util::reg(tsPRODL), ACCESS_BANK, pos);
    fieldValueW(width, isSigned, pos);
}

// 1 when the container symbol is declared volatile, or while a
// VolatileContainerScope (gendalvobitfields.h) says the container is.
bool isVolatileContainer(SymOffset x);

// An 8-bit field starts at bit 0: the internal assertion "bitStart==0".
void checkByteField(int32_t bitStart);

// A frame field of 2 to 7 bits read into W, changed there by `operate`, and
// stored back; with a result W then holds the new value as read. inProd:
// the new value already waits in PRODL (a product).
void frameUpdate(int32_t off, int32_t start, int32_t width, int32_t isSigned, int32_t result, bool inProd,
                 const std::function<void()> &operate, SourcePos pos);

// A frame field of 2 to 7 bits shifted left or right by the constant k
// (0 to 255) in the frame compound assignment.
void frameFieldShift(bool left, int32_t off, int32_t start, int32_t width, int32_t isSigned, int32_t k,
                     int32_t result, SourcePos pos);

} // namespace bitfieldutil

#endif
