// The differential-test table: C computed by the host and by code for the
// target run in the simulator, over the edge values of each width. These
// rows' target code is a sequence generator's; rows of C compiled by tqcc
// join the same table (difftable.h).
#include "difftable.h"
#include "gen16seq.h"
#include "gendalvo16.h"
#include "ltinstop.h"

namespace {

class DifferentialTest : public DiffTableTest {};

TEST_F(DifferentialTest, SixteenBitArithmeticAndLogic)
{
    const auto binary = [](uint8_t lo, uint8_t hi) {
        return [lo, hi](const Operands &o) { gen16BinaryOp(lo, hi, o.result, o.a, o.b, ACCESS_BANK, o.pos); };
    };
    runTable({
        C2(u16, u16, a + b).sequence(binary(ADDWF, ADDWFC)),
        C2(i16, i16, a + b).sequence(binary(ADDWF, ADDWFC)),
        C2(u16, u16, a - b).sequence(binary(SUBWF, SUBWFB)),
        C2(i16, i16, a - b).sequence(binary(SUBWF, SUBWFB)),
        C2(u16, u16, a & b).sequence(binary(ANDWF, ANDWF)),
        C2(u16, u16, a | b).sequence(binary(IORWF, IORWF)),
        C2(i16, i16, a ^ b).sequence(binary(XORWF, XORWF)),
    });
}

} // namespace
