// Bit-field shift assignments: by the count in W and by a constant, in RAM
// and in the frame.
#include "gendalvobitfields.h"

#include "bitfieldutil.h"
#include "seqhelpers.h"
#include "gen8shift.h"

using namespace bitfieldutil;
using seqhelpers::selectBank;
using gen16util::reg;

namespace {

// W shifted by a constant count, as the byte shifts do it.
void shiftW(bool left, int32_t count, SourcePos pos)
{
    if (left)
        gen8WShlLiteral(count, pos);
    else
        gen8WShrLiteral(count, pos);
}

} // namespace

void genBitfieldShiftAssignW(int32_t left, SymOffset x, int32_t bitStart, int32_t bitWidth, int32_t isSigned,
                             int32_t result, int32_t a, SourcePos pos)
{
    const SymOffset prodl = reg(tsPRODL);
    const SymOffset indf1 = reg(tsINDF1);
    const SymOffset wreg = reg(tsWREG);
    emitMovwf(prodl, ACCESS_BANK, pos);
    emitMovlb(x, pos);
    genBitfieldLoad(x, a, bitStart, bitWidth, isSigned, pos);
    emitMovwf(indf1, ACCESS_BANK, pos);
    emitMovff(prodl, wreg, pos);
    if (left)
        gen8ShlW(indf1, ACCESS_BANK, pos);
    else
        gen8ShrW(indf1, ACCESS_BANK, pos);
    emitMovff(indf1, wreg, pos);
    if (result)
        parkResult(pos);
    genBitfieldStoreW(x, a, bitStart, bitWidth, pos);
    if (result)
        reloadResult(bitWidth, isSigned, pos);
}

void genBitfieldShiftAssignLiteral(int32_t left, SymOffset x, int32_t bitStart, int32_t bitWidth,
                                   int32_t isSigned, int32_t n, int32_t result, int32_t a, SourcePos pos)
{
    selectBank(x, a, pos);
    genBitfieldLoad(x, a, bitStart, bitWidth, isSigned, pos);
    shiftW(left != 0, n, pos);
    if (result)
        parkResult(pos);
    genBitfieldStoreW(x, a, bitStart, bitWidth, pos);
    if (result)
        reloadResult(bitWidth, isSigned, pos);
}

void bitfieldutil::frameFieldShift(bool left, int32_t off, int32_t start, int32_t width, int32_t isSigned,
                                   int32_t k, int32_t result, SourcePos pos)
{
    if (k == 0) {
        if (result)
            genBitfieldFrameLoad(off, start, width, isSigned, pos);
        return;
    }
    // Every bit leaves the field; only a signed field shifted right by less
    // than 8 takes in copies of its sign from the byte's upper bits.
    if (k >= 8 || (k >= width && (left || !isSigned))) {
        genBitfieldFrameStoreLiteral(off, start, width, 0, pos);
        if (result)
            emitMovlw(0, pos);
        return;
    }
    frameUpdate(off, start, width, isSigned, result, false, [&] { shiftW(left, k, pos); }, pos);
}
