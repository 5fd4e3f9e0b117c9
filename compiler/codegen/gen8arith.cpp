// Byte multiplication and division by a constant.
#include "gen8arith.h"

#include "cerror.h"
#include "gen16util.h"
#include "gendalvo.h"
#include "gendalvo16.h"
#include "ltinstop.h"
#include "seqhelpers.h"
#include "targetsymbols.h"

using namespace gen16util;
using namespace seqhelpers;

namespace {

// y := x / m through the library (FXD0808S or FXD0808U).
void libraryDivide(SymOffset y, SymOffset x, int32_t m, bool isSigned, SourcePos pos)
{
    // The dividend is copied before MOVLW overwrites W. AARGB0 is only read after the call, so it
    // still holds the quotient on return.
    emitMovff(x, reg(tsAARGB0), pos);
    emitMovlw(m, pos);
    emitMovwf(reg(tsBARGB0), ACCESS_BANK, pos);
    genCall(isSigned ? tsFXD0808S : tsFXD0808U, pos);
    emitMovff(reg(tsAARGB0), y, pos);
}

} // namespace

void gen8MulLiteral(SymOffset y, SymOffset x, int32_t k, int32_t a, SourcePos pos)
{
    if (k == 1) {
        emitMovff(x, y, pos);
        return;
    }
    if (k == -1 || k == -2) {
        copyUnlessSame(x, y, 1, pos);
        selectBank(y, a, pos);
        // RLCF shifts C into bit 0, hence the clear. For x = 5 and k = -2, y becomes 0x0A, then
        // 0xF6, which is -10.
        if (k == -2) {
            clearCarry(pos);
            fileOp(RLCF, y, DEST_F, a, pos);
        }
        emitNegf(y, a, pos);
        return;
    }
    emitMovlw(k, pos);
    selectBank(x, a, pos);
    // The low product byte is the same for signed and unsigned factors: 5 * 0xFD = 0x04F1, and
    // 0xF1 is -15, as for k = -3.
    emitMulwf(x, a, pos);
    emitMovff(reg(tsPRODL), y, pos);
}

bool gen8DivLiteral(SymOffset y, SymOffset x, int32_t k, int32_t isSigned, int32_t a, SourcePos pos)
{
    if (k == 0) {
        cerror(1104);
        return false;
    }
    if (k == -1) {
        copyUnlessSame(x, y, 1, pos);
        selectBank(y, a, pos);
        emitNegf(y, a, pos);
        return false;
    }
    // Negating as unsigned avoids overflow for the smallest int32_t.
    const uint32_t m = k < 0 ? 0u - static_cast<uint32_t>(k) : static_cast<uint32_t>(k);
    const int d = log2(m);
    // The divisor keeps its sign here, so no negation follows. The shifts below bring in zeros and
    // would turn -4 (0xFC) / 2 into 126.
    if (isSigned) {
        libraryDivide(y, x, k, true, pos);
        return true;
    }
    if (m > 0xFF) {
        // A byte divided by more than 255 is 0.
        selectBank(y, a, pos);
        add(instClrf(y.sym, y.offset, a), pos);
        return false;
    }
    bool inLibrary = false;
    if (d < 0 || d > 4) {
        // The library divides by |k|; a negative k negates the quotient below.
        libraryDivide(y, x, static_cast<int32_t>(m), false, pos);
        inLibrary = true;
    } else {
        copyUnlessSame(x, y, 1, pos);
        // Swapping nibbles divides by 16 once the upper nibble is masked: 0xB7 becomes 0x7B, then
        // 0x0B.
        if (d == 4) {
            selectBank(y, a, pos);
            fileOp(SWAPF, y, DEST_F, a, pos);
            emitMovlw(0x0F, pos);
            emitAndwf(y, DEST_F, a, pos);
        } else if (d > 0) {
            selectBank(y, a, pos);
            for (int i = 0; i < d; ++i) {
                // Each rotation leaves the dropped bit in C; uncleared, 7 / 4 would go from 3 to
                // 0x81 instead of 1.
                clearCarry(pos);
                fileOp(RRCF, y, DEST_F, a, pos);
            }
        }
    }
    if (k < 0) {
        selectBank(y, a, pos);
        emitNegf(y, a, pos);
        // False even after a library call, because AARGB0 holds the quotient before negation.
        return false;
    }
    return inLibrary;
}
