// The 32-bit sequences run against C: every compare (the caller's next
// instruction passed over exactly when the relation holds) over the edge
// values; the switch with cases that differ in one byte; the shifts by W
// (variable, FSR0, frame slot) for counts 0, 1, 7, 8, 23 and 31 and by a
// constant; the arithmetic on variables and at FSR0; the frame members at
// every place of kFramePlaces.
#include "seqtable.h"
#include "widerows.h"
#include "gen32seq.h"
#include "genwideseq.h"
#include "gendalvo16.h"
#include "ltinstop.h"

namespace {

// Checks four-byte sequences by setting each beside the C expression it must agree with. A test
// gathers rows of expected expression, emitting lambda, operand placement and readout, then passes
// them all to runTable. Far rows first emit a MOVLB for the operand whose bank the access bit
// refers to, and frame rows go through placed, which ties them to one place of the frame. Rows for
// pointer forms also state where FSR0 must end, since code that follows may continue from that
// byte.
class Gen32Run : public SeqTableTest {};

// 31 is the largest count for which C defines a shift of a 32-bit value, so none of these rows
// needs a guarded expression. At 31 a single bit of the operand survives.
const std::vector<uint32_t> kCounts32 = {0, 1, 7, 8, 23, 31};

using Compare = void (*)(SymOffset, SymOffset, int32_t, SourcePos);
using SignedCompare = void (*)(SymOffset, int32_t, SymOffset, SourcePos);

// x == y at this width, taken as the other compares are.
void cmpEq32(SymOffset x, SymOffset y, int32_t a, SourcePos pos) { wideCmpEq(4, x, y, a, pos); }

// Near and far rows for five relations, ten in all, read through the skipped instruction.
TEST_F(Gen32Run, Compares)
{
    std::vector<SeqRow> rows;
    for (bool far : {false, true}) {
        const int32_t acc = far ? BANKED : ACCESS_BANK;
        // bank: the operand the access bit belongs to.
        const auto u = [far, acc](Compare cmp, bool bankOfY) {
            // BSR holds one bank at a time, so the wrapper must know which operand the sequence
            // addresses with the access bit. Selecting the other operand's bank would make the far
            // row read the wrong memory.
            return [far, acc, cmp, bankOfY](const Operands &o) {
                if (far)
                    emitMovlb(bankOfY ? o.b : o.a, o.pos);
                // The operands keep their x, y order whichever bank was selected; bankOfY changes
                // only the MOVLB.
                cmp(o.a, o.b, acc, o.pos);
            };
        };
        // No bank choice is needed here: both signed compares take the access bit straight after
        // x, and x's bank is the one selected.
        const auto s = [far, acc](SignedCompare cmp) {
            return [far, acc, cmp](const Operands &o) {
                if (far)
                    emitMovlb(o.a, o.pos);
                cmp(o.a, acc, o.b, o.pos);
            };
        };
        // Works on its own copy of the row, so the far marking cannot leak into another row.
        const auto mark = [far](SeqRow row) {
            if (far)
                row.far().named("far");
            return row.read(Readout::Skipped);
        };
        rows.push_back(mark(C2(u32, u32, a < b).sequence(u(gen32CmpLtU, false))));
        // gen32CmpGtU subtracts x from y: its access bit is y's.
        rows.push_back(mark(C2(u32, u32, a > b).sequence(u(gen32CmpGtU, true))));
        // Signed and unsigned rows disagree as soon as the top bits differ: 0x80000000 is above
        // 0x7FFFFFFF as u32 and below it as i32.
        rows.push_back(mark(C2(i32, i32, a < b).sequence(s(gen32CmpLtS))));
        rows.push_back(mark(C2(i32, i32, a > b).sequence(s(gen32CmpGtS))));
        // Equality does not depend on signedness, so one row per placement is enough.
        rows.push_back(mark(C2(u32, u32, a == b).sequence(u(cmpEq32, false))));
    }
    runTable(rows);
}

TEST_F(Gen32Run, SwitchReachesTheCaseOfTheValue)
{
    // far is captured by value in the returned lambda, because gen has returned by the time the
    // emitter is called with its table.
    const auto gen = [](bool far) {
        return [far](const Operands &o, const SwitchRecord *table) {
            if (far)
                emitMovlb(o.a, o.pos);
            // The first argument is the width in bytes, so all four must match before a case is
            // taken.
            wideSwitch(4, o.a, far ? BANKED : ACCESS_BANK, table, o.pos);
        };
    };
    // 0x12345679, 0x12345778, 0x12355678 and 0x13345678 change one byte of 0x12345678 each, from
    // the lowest to the highest. In the second row 0x0000FFFF and 0x000000FF share three bytes,
    // and the signed row places x in a far bank.
    runTable({
        // Each case differs from the first in one byte.
        switchRow<cint::u32>({0x12345678, 0x12345679, 0x12345778, 0x12355678, 0x13345678, 0x00000000}, true,
                             gen(false)),
        switchRow<cint::u32>({0x0000FFFF, 0xFFFF0000, 0x000000FF, 0xFFFFFFFF}, false, gen(false)),
        switchRow<cint::i32>({0x80000000, 0x7FFFFFFF, 0x80000001}, true, gen(true)).far(),
    });
}

TEST_F(Gen32Run, ShiftsByW)
{
    std::vector<SeqRow> rows;
    // Replaces the values of operand b, the count in W, and leaves those of a as they are.
    const auto counts = [](SeqRow row) { return row.values(1, kCounts32); };
    // Fixes the width at 4 and x in the access bank, so the rows differ only in the shift they
    // name.
    const auto inPlace = [](void (*shift)(int, SymOffset, int32_t, SourcePos)) {
        return [shift](const Operands &o) { shift(4, o.a, ACCESS_BANK, o.pos); };
    };
    // The result keeps 32 bits: 0x80000001 shifted left by 1 is 0x00000002.
    rows.push_back(counts(C2(u32, u8, a << b)).sequence(inPlace(wideShlW)).read(Readout::InPlace));
    rows.push_back(counts(C2(u32, u8, a >> b)).sequence(inPlace(wideShrW)).read(Readout::InPlace));
    // A negative value shifted right fills with zeros.
    rows.push_back(counts(C2(i32, u8, a >> b)).sequence(inPlace(wideShrW)).read(Readout::InPlace));
    // The far row uses the right shift. MOVLB changes only BSR, so the count already in W reaches
    // the shift unharmed.
    rows.push_back(counts(C2(u32, u8, a >> b))
                       .sequence([](const Operands &o) {
                           emitMovlb(o.a, o.pos);
                           wideShrW(4, o.a, BANKED, o.pos);
                       })
                       .far()
                       .read(Readout::InPlace));
    // The value at FSR0; FSR0 ends on byte 0.
    rows.push_back(counts(C2(u32, u8, a << b))
                       .sequence([](const Operands &o) { wideIndShlW(4, o.pos); })
                       .read(Readout::InPlace)
                       .fsr0At(0));
    // The right shift has the same end position as the left one, so a caller can treat FSR0 alike
    // after either.
    rows.push_back(counts(C2(u32, u8, a >> b))
                       .sequence([](const Operands &o) { wideIndShrW(4, o.pos); })
                       .read(Readout::InPlace)
                       .fsr0At(0));
    // A frame slot, by W and by a constant.
    for (const FramePlace &p : kFramePlaces) {
        // The offset is copied out of p, so that the emitters hold a plain number.
        const int32_t off = p.offset;
        // The count is still in W here, so the sequence must reach the slot without losing it.
        rows.push_back(placed(counts(C2(u32, u8, a << b)), p)
                           .sequence([off](const Operands &o) { gen32FrameShlW(off, o.pos); })
                           .read(Readout::InPlace));
        rows.push_back(placed(counts(C2(u32, u8, a >> b)), p)
                           .sequence([off](const Operands &o) { gen32FrameShrW(off, o.pos); })
                           .read(Readout::InPlace));
        // With a constant count there is one row per count, since the count shapes the emitted
        // code. A count of 0 must leave the slot unchanged, and 31 moves bit 0 to bit 31: 1
        // becomes 0x80000000.
        for (uint32_t n : kCounts32) {
            const int32_t count = static_cast<int32_t>(n);
            rows.push_back(placed(C1K(u32, u8, n, a << k), p)
                               .sequence([off, count](const Operands &o) { gen32FrameShlLiteral(off, count, o.pos); })
                               .read(Readout::InPlace));
        }
    }
    runTable(rows);
}

TEST_F(Gen32Run, Arithmetic)
{
    std::vector<SeqRow> rows;
    addWideArithmeticRows<cint::u32, cint::i32>(rows);
    // The starting value 0x5AA55AA5 shares no byte with the constant in the same position, so each
    // byte must really be written for the row to pass.
    for (uint32_t k : {0x00000000u, 0x000000FFu, 0x12345678u, 0xFFFFFFFFu})
        rows.push_back(C1K(u32, u32, k, k)
                           .values(0, {0x5AA55AA5})
                           .sequence([k](const Operands &o) { wideStoreLiteral(4, o.a, ACCESS_BANK, k, o.pos); })
                           .read(Readout::InPlace));
    // Two wrappers, because the increments are written for this width alone while the clear and
    // the set take the byte count as their first argument.
    const auto self = [](void (*op)(SymOffset, int32_t, SourcePos)) {
        return [op](const Operands &o) { op(o.a, ACCESS_BANK, o.pos); };
    };
    const auto whole = [](void (*op)(int, SymOffset, int32_t, SourcePos)) {
        return [op](const Operands &o) { op(4, o.a, ACCESS_BANK, o.pos); };
    };
    // The carry must pass through all four bytes: 0x00FFFFFF becomes 0x01000000, and 0xFFFFFFFF
    // wraps to 0.
    rows.push_back(C1(u32, a + 1).sequence(self(gen32Inc)).read(Readout::InPlace));
    rows.push_back(C1(u32, a - 1).sequence(self(gen32Dec)).read(Readout::InPlace));
    // The expected value ignores a, so the row demands the same result from whatever the variable
    // held before.
    rows.push_back(C1(u32, u32(0)).sequence(whole(wideClear)).read(Readout::InPlace));
    rows.push_back(C1(u32, u32(0xFFFFFFFF)).sequence(whole(wideSetAll)).read(Readout::InPlace));
    runTable(rows);
}

TEST_F(Gen32Run, ValueAtFsr0)
{
    std::vector<SeqRow> rows;
    // The functions are matched by position: increment, decrement, add, subtract.
    addWideIndRows<cint::u32>(rows, {gen32IndIncBy, gen32IndDecBy, gen32IndAddAssign, gen32IndSubAssign});
    // Constants: the adds leave FSR0 on byte 3, the bit operations past the
    // value but the one with a copy, on byte 3.
    for (uint32_t k : {0x00000001u, 0x000000FFu, 0x00000100u, 0x00010000u, 0x01000000u, 0x12121212u, 0xFFFFFFFFu}) {
        // 0x01000000 has three zero bytes below its only nonzero one, and 0x12121212 repeats one
        // byte four times. FSR0 must end on byte 3 for both, as for the other constants.
        rows.push_back(C1K(u32, u32, k, a + k).sequence([k](const Operands &o) { gen32IndAddAssignLiteral(k, o.pos); })
                           .read(Readout::InPlace)
                           .fsr0At(3));
        rows.push_back(C1K(u32, u32, k, a - k).sequence([k](const Operands &o) { gen32IndSubAssignLiteral(k, o.pos); })
                           .read(Readout::InPlace)
                           .fsr0At(3));
        // No copy is requested, so FSR0 runs one past the value, to offset 4.
        rows.push_back(C1K(u32, u32, k, a & k)
                           .sequence([k](const Operands &o) {
                               gen32IndBitOpAssignLiteral(ANDWF, ANDWF, SymOffset{}, k, o.pos);
                           })
                           .read(Readout::InPlace)
                           .fsr0At(4));
        // Here a copy is requested, and the row reads the operand itself: producing the copy must
        // not disturb the result in place. The end position is one lower than in the row without a
        // copy.
        rows.push_back(C1K(u32, u32, k, a ^ k)
                           .sequence([k](const Operands &o) {
                               gen32IndBitOpAssignLiteral(XORWF, XORWF, o.result, k, o.pos);
                           })
                           .read(Readout::InPlace)
                           .fsr0At(3));
        // The counterpart of the row above: it reads the copy, which must hold the new value and
        // not the old one. With k = 0x000000FF, 0x12345678 gives 0x123456FF.
        rows.push_back(C1K(u32, u32, k, a | k)
                           .sequence([k](const Operands &o) {
                               gen32IndBitOpAssignLiteral(IORWF, IORWF, o.result, k, o.pos);
                           })
                           .read(Readout::Result)
                           .named("the copy"));
    }
    runTable(rows);
}

TEST_F(Gen32Run, FrameSlots)
{
    std::vector<SeqRow> rows;
    for (const FramePlace &p : kFramePlaces) {
        const int32_t off = p.offset;
        // slot reads the place in the frame, copy reads the separate variable; both put the row at
        // p first.
        const auto slot = [&p](SeqRow row) { return placed(row, p).read(Readout::InPlace); };
        const auto copy = [&p](SeqRow row) { return placed(row, p).read(Readout::Result).named("the copy"); };
        // a is only what the slot held before, and b must replace all four bytes of it.
        rows.push_back(slot(C2(u32, u32, b)).sequence([off](const Operands &o) { gen32StoreFrame(off, o.b, o.pos); }));
        // The offset is an argument of this load and fixed in the emitted code, whereas the 24-bit
        // load takes it in W.
        rows.push_back(copy(C1(u32, a)).sequence([off](const Operands &o) { gen32LoadFrame(off, o.result, o.pos); }));
        // The known start value makes an unwritten byte visible, as in the row for a near variable
        // in Arithmetic.
        for (uint32_t k : {0x00000000u, 0x000000FFu, 0x12345678u, 0xFFFFFFFFu})
            rows.push_back(slot(C1K(u32, u32, k, k)).values(0, {0x5AA55AA5}).sequence([off, k](const Operands &o) {
                wideFrameStoreLiteral(4, off, k, o.pos);
            }));
        // Ten functions in the order the helper's list expects, then the steps. 0x010000FF has two
        // zero bytes between its nonzero ones, so a carry out of the low byte has to travel
        // through both.
        addWideFrameStepRows<cint::u32>(rows, p,
                                        {gen32FrameIncBy, gen32FrameDecBy, gen32FramePostInc, gen32FramePostDec,
                                         gen32FramePreInc, gen32FramePreDec, gen32FrameAddAssignLiteral,
                                         gen32FrameSubAssignLiteral, gen32FrameAddAssignLiteralValue,
                                         gen32FrameSubAssignLiteralValue},
                                        {0x00000001u, 0x00000100u, 0x010000FFu, 0xFFFFFFFFu});
    }
    runTable(rows);
}

} // namespace
