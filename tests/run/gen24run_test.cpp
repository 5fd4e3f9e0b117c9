// The 24-bit sequences run against C: every compare (the caller's next
// instruction passed over exactly when the relation holds) over the edge
// values and constants with zero bytes; the switch with cases that differ in
// one byte; the shifts by W for counts 0, 1, 7, 8, 23 (and 31, which shifts
// everything out); the arithmetic on variables and at FSR0; the frame
// members at every place of kFramePlaces.
#include "seqtable.h"
#include "widerows.h"
#include "gen24seq.h"
#include "genwideseq.h"
#include "gendalvo16.h"
#include "ltinstop.h"

namespace {

// Builds table rows that pair a C expression, the expected answer, with a lambda that emits the
// sequence under test. Each test fills its rows and ends in one runTable call. The calls chained
// on a row choose the operand values, the operand's place (near, far, at FSR0, in a frame slot)
// and what is read back: the skipped instruction, the operand itself or a separate result. The
// emitting lambdas capture their constants and offsets by value, because the table runs only after
// the loops that made them have ended.
class Gen24Run : public SeqTableTest {};

// Constants with zero bytes in every position, the limits and neighbours.
const std::vector<uint32_t> kConstants24 = {0x000000, 0x000001, 0x000005, 0x0000FF, 0x000100, 0x000500, 0x00FFFF,
                                          0x010000, 0x050005, 0x123456, 0x7FFFFF, 0x800000, 0x800001, 0xFFFFFF};
// The counts stay below the width of 24 bits, so the plain C shift can serve as the expected
// value. 23 is the last count that still leaves one bit of the operand; larger counts need the
// guarded expression at the end of ShiftsByW.
const std::vector<uint32_t> kCounts24 = {0, 1, 7, 8, 23};

using Compare = void (*)(SymOffset, SymOffset, int32_t, SourcePos);
using SignedCompare = void (*)(SymOffset, int32_t, SymOffset, SourcePos);

// x == y at this width, taken as the other compares are.
void cmpEq24(SymOffset x, SymOffset y, int32_t a, SourcePos pos) { wideCmpEq(3, x, y, a, pos); }
using LiteralCompare = void (*)(SymOffset, int32_t, uint32_t, SourcePos);

// Five relations, each with x near and with x far, give ten rows. The compares leave no value
// behind, so the only thing to read is whether the following instruction was skipped.
TEST_F(Gen24Run, ComparesOfTwoVariables)
{
    std::vector<SeqRow> rows;
    for (bool far : {false, true}) {
        // The access bit and the bank select go together: with BANKED the instruction addresses
        // through BSR, with ACCESS_BANK it ignores BSR. Changing one without the other would make
        // the sequence read a different byte.
        const int32_t acc = far ? BANKED : ACCESS_BANK;
        const auto u = [far, acc](Compare cmp) {
            return [far, acc, cmp](const Operands &o) {
                // The compare receives only the access bit, so the bank has to be in BSR before
                // its first instruction. At this width it is a's bank for both unsigned orders,
                // unlike the greater-than compare of the 32-bit tests.
                if (far)
                    emitMovlb(o.a, o.pos);
                cmp(o.a, o.b, acc, o.pos);
            };
        };
        // The signed compares take the access bit between the operands instead of after them,
        // which is why they need a wrapper and a pointer type of their own.
        const auto s = [far, acc](SignedCompare cmp) {
            return [far, acc, cmp](const Operands &o) {
                if (far)
                    emitMovlb(o.a, o.pos);
                cmp(o.a, acc, o.b, o.pos);
            };
        };
        // The row arrives by value, so far() and named() change this local copy and leave the
        // caller's row alone. The name tells a failing far row from its near twin.
        const auto mark = [far](SeqRow row) {
            if (far)
                row.far().named("far");
            return row.read(Readout::Skipped);
        };
        rows.push_back(mark(C2(u24, u24, a < b).sequence(u(gen24CmpLtU))));
        rows.push_back(mark(C2(u24, u24, a > b).sequence(u(gen24CmpGtU))));
        // The operand types carry the signedness of the expected answer. 0xFFFFFF against 0x000001
        // is greater as u24, but as i24 it is -1 and therefore less.
        rows.push_back(mark(C2(i24, i24, a < b).sequence(s(gen24CmpLtS))));
        rows.push_back(mark(C2(i24, i24, a > b).sequence(s(gen24CmpGtS))));
        // Equality has no signed twin, since two values of one width are equal exactly when their
        // bytes are.
        rows.push_back(mark(C2(u24, u24, a == b).sequence(u(cmpEq24))));
    }
    runTable(rows);
}

// Fourteen constants by four relations give 56 near rows, and one far row follows.
TEST_F(Gen24Run, ComparesWithAConstant)
{
    std::vector<SeqRow> rows;
    // Binds the constant into the emitter, because it becomes part of the instructions and is not
    // an operand in memory.
    const auto with = [](LiteralCompare cmp, uint32_t k) {
        return [cmp, k](const Operands &o) { cmp(o.a, ACCESS_BANK, k, o.pos); };
    };
    // The limits give relations that cannot hold: no u24 is below 0x000000 or above 0xFFFFFF.
    // Those rows check that the next instruction is then executed for each value of a.
    for (uint32_t k : kConstants24) {
        rows.push_back(C1K(u24, u24, k, a < k).sequence(with(gen24CmpLtULiteral, k)).read(Readout::Skipped));
        rows.push_back(C1K(u24, u24, k, a > k).sequence(with(gen24CmpGtULiteral, k)).read(Readout::Skipped));
        // The same bit patterns are read as signed here: 0x800000 is -8388608, the smallest i24,
        // so a < k never holds for it, and 0xFFFFFF is -1.
        rows.push_back(C1K(i24, i24, k, a < k).sequence(with(gen24CmpLtSLiteral, k)).read(Readout::Skipped));
        rows.push_back(C1K(i24, i24, k, a > k).sequence(with(gen24CmpGtSLiteral, k)).read(Readout::Skipped));
    }
    // A far x (the caller selects its bank).
    rows.push_back(C1K(i24, i24, 0x800100, a > k)
                       .sequence([](const Operands &o) {
                           // As an i24, 0x800100 is -8388352, just 256 above the minimum, with a
                           // zero low byte under a nonzero middle byte.
                           emitMovlb(o.a, o.pos);
                           gen24CmpGtSLiteral(o.a, BANKED, 0x800100, o.pos);
                       })
                       .far()
                       .read(Readout::Skipped));
    runTable(rows);
}

TEST_F(Gen24Run, SwitchReachesTheCaseOfTheValue)
{
    // Returns the emitter for one placement of x. The case table is not captured but handed in on
    // each call, so the same emitter serves rows with different cases.
    const auto gen = [](bool far) {
        return [far](const Operands &o, const SwitchRecord *table) {
            if (far)
                emitMovlb(o.a, o.pos);
            // The 3 is the width in bytes. The access bit must agree with the MOVLB above it, as
            // in the compares.
            wideSwitch(3, o.a, far ? BANKED : ACCESS_BANK, table, o.pos);
        };
    };
    // In the first row 0x123457, 0x123556 and 0x133456 differ from 0x123456 in the low, middle and
    // high byte, so a switch that failed to test one of them would take the wrong case. The signed
    // row has the two limits next to each other in bit pattern.
    runTable({
        // Each case differs from the first in one byte.
        switchRow<cint::u24>({0x123456, 0x123457, 0x123556, 0x133456, 0x000000}, true, gen(false)),
        switchRow<cint::u24>({0x00FFFF, 0xFF0000, 0x0000FF, 0xFFFFFF}, false, gen(false)),
        switchRow<cint::i24>({0x800000, 0x7FFFFF, 0x800001}, true, gen(true)).far(),
    });
}

TEST_F(Gen24Run, ShiftsByW)
{
    std::vector<SeqRow> rows;
    // Index 1 is operand b, the count; a keeps the table's own values.
    const auto counts = [](SeqRow row) { return row.values(1, kCounts24); };
    // These shifts serve several widths and take the byte count first, so the wrapper fixes it at
    // 3 and leaves only the direction to the caller.
    const auto inPlace = [](void (*shift)(int, SymOffset, int32_t, SourcePos)) {
        return [shift](const Operands &o) { shift(3, o.a, ACCESS_BANK, o.pos); };
    };
    // Bits that pass bit 23 are lost: 0x800001 shifted left by 1 gives 0x000002.
    rows.push_back(counts(C2(u24, u8, a << b)).sequence(inPlace(wideShlW)).read(Readout::InPlace));
    rows.push_back(counts(C2(u24, u8, a >> b)).sequence(inPlace(wideShrW)).read(Readout::InPlace));
    // A negative value shifted right fills with zeros.
    rows.push_back(counts(C2(i24, u8, a >> b)).sequence(inPlace(wideShrW)).read(Readout::InPlace));
    rows.push_back(counts(C2(u24, u8, a << b))
                       .sequence([](const Operands &o) {
                           // BSR is set before the shift sequence, and setting it must leave W
                           // alone, since W already holds the count. MOVLB does.
                           emitMovlb(o.a, o.pos);
                           wideShlW(3, o.a, BANKED, o.pos);
                       })
                       .far()
                       .read(Readout::InPlace));
    // The value at FSR0; FSR0 ends on byte 0.
    rows.push_back(counts(C2(u24, u8, a << b))
                       .sequence([](const Operands &o) { wideIndShlW(3, o.pos); })
                       .read(Readout::InPlace)
                       .fsr0At(0));
    rows.push_back(counts(C2(u24, u8, a >> b))
                       .sequence([](const Operands &o) { wideIndShrW(3, o.pos); })
                       .read(Readout::InPlace)
                       .fsr0At(0));
    // A count of 31 is beyond C's shifts of a short long; the loop shifts
    // every bit out.
    rows.push_back(C2(u24, u8, b < 24 ? a << b : u24(0))
                       .values(1, {24, 31})
                       .sequence(inPlace(wideShlW))
                       .read(Readout::InPlace));
    // The same limit for the right shift at FSR0. 24 is the first count that leaves nothing, and
    // the conditional gives 0 without evaluating a C shift of that size.
    rows.push_back(C2(u24, u8, b < 24 ? a >> b : u24(0))
                       .values(1, {24, 31})
                       .sequence([](const Operands &o) { wideIndShrW(3, o.pos); })
                       .read(Readout::InPlace)
                       .fsr0At(0));
    runTable(rows);
}

TEST_F(Gen24Run, Arithmetic)
{
    std::vector<SeqRow> rows;
    // The rows common to the wide widths come from a template. Only the step by one is added
    // below.
    addWideArithmeticRows<cint::u24, cint::i24>(rows);
    const auto self = [](void (*op)(SymOffset, int32_t, SourcePos)) {
        return [op](const Operands &o) { op(o.a, ACCESS_BANK, o.pos); };
    };
    // The carry has to run through all the bytes: 0x00FFFF becomes 0x010000, and 0xFFFFFF wraps to
    // 0.
    rows.push_back(C1(u24, a + 1).sequence(self(gen24Inc)).read(Readout::InPlace));
    // The borrow mirrors this: 0x010000 becomes 0x00FFFF, and 0 wraps to 0xFFFFFF.
    rows.push_back(C1(u24, a - 1).sequence(self(gen24Dec)).read(Readout::InPlace));
    runTable(rows);
}

TEST_F(Gen24Run, ValueAtFsr0)
{
    std::vector<SeqRow> rows;
    // The list is positional: increment, decrement, add, subtract. Two entries of the same
    // signature could be exchanged without a compile error and would fail only when the rows run.
    addWideIndRows<cint::u24>(rows, {gen24IndIncBy, gen24IndDecBy, gen24IndAddAssign, gen24IndSubAssign});
    // Constants: the adds leave FSR0 on byte 2, the bit operations past the
    // value.
    for (uint32_t k : {0x000001u, 0x0000FFu, 0x000100u, 0x010000u, 0x123456u, 0xFFFFFFu}) {
        // Constants such as 0x000100 and 0x010000 have zero low bytes. Whatever the sequence does
        // for a zero byte, FSR0 must still finish on byte 2.
        rows.push_back(C1K(u24, u24, k, a + k).sequence([k](const Operands &o) { gen24IndAddAssignLiteral(k, o.pos); })
                           .read(Readout::InPlace)
                           .fsr0At(2));
        rows.push_back(C1K(u24, u24, k, a - k).sequence([k](const Operands &o) { gen24IndSubAssignLiteral(k, o.pos); })
                           .read(Readout::InPlace)
                           .fsr0At(2));
        // An empty SymOffset asks for no copy. With k = 0x0000FF a value of 0x123456 becomes
        // 0x000056, and FSR0 ends at offset 3, one past the top byte.
        rows.push_back(C1K(u24, u24, k, a & k)
                           .sequence([k](const Operands &o) {
                               gen24IndBitOpAssignLiteral(ANDWF, ANDWF, SymOffset{}, k, o.pos);
                           })
                           .read(Readout::InPlace)
                           .fsr0At(3));
        // With a destination given, the new value is also written there, and this row reads that
        // copy instead of the operand. It states no final position for FSR0.
        rows.push_back(C1K(u24, u24, k, a | k)
                           .sequence([k](const Operands &o) {
                               gen24IndBitOpAssignLiteral(IORWF, IORWF, o.result, k, o.pos);
                           })
                           .read(Readout::Result)
                           .named("the copy"));
    }
    runTable(rows);
}

TEST_F(Gen24Run, FrameSlots)
{
    std::vector<SeqRow> rows;
    for (const FramePlace &p : kFramePlaces) {
        const int32_t off = p.offset;
        // Two readouts for a row placed at p: slot reads the frame slot after the sequence, copy
        // reads the variable the sequence wrote to.
        const auto slot = [&p](SeqRow row) { return placed(row, p).read(Readout::InPlace); };
        const auto copy = [&p](SeqRow row) { return placed(row, p).read(Readout::Result).named("the copy"); };
        // The expected value is b alone; a only supplies the slot's earlier contents, which must
        // be overwritten completely.
        rows.push_back(slot(C2(u24, u24, b)).sequence([off](const Operands &o) { gen24StoreFrame(off, o.b, o.pos); }));
        // The load takes no offset argument: it expects the offset in W, so the row presets W. The
        // cast keeps the low byte, which turns a negative offset such as -6 into 0xFA.
        rows.push_back(copy(C1(u24, a)).sequence([](const Operands &o) { gen24LoadFrame(o.result, o.pos); })
                           .w(static_cast<uint8_t>(off)));
        // The slot starts as 0x5AA55A, which differs from each of these constants in all three
        // bytes, so a byte left unwritten shows up.
        for (uint32_t k : {0x000000u, 0x0000FFu, 0x123456u, 0xFFFFFFu})
            rows.push_back(slot(C1K(u24, u24, k, k)).values(0, {0x5AA55A}).sequence([off, k](const Operands &o) {
                wideFrameStoreLiteral(3, off, k, o.pos);
            }));
        // Only the two patterns this sequence is made for, all bits clear and all bits set, are
        // passed to it.
        for (uint32_t k : {0x000000u, 0xFFFFFFu})
            rows.push_back(slot(C1K(u24, u24, k, k)).values(0, {0x5AA55A}).sequence([off, k](const Operands &o) {
                gen24FrameClearOrSet(off, k, o.pos);
            }));
        // The ten functions are matched by position, so their order must follow the helper's list.
        // The step 0x0100FF has a zero byte between two nonzero ones, which a carry out of the low
        // byte still has to cross.
        addWideFrameStepRows<cint::u24>(rows, p,
                                        {gen24FrameIncBy, gen24FrameDecBy, gen24FramePostInc, gen24FramePostDec,
                                         gen24FramePreInc, gen24FramePreDec, gen24FrameAddAssignLiteral,
                                         gen24FrameSubAssignLiteral, gen24FrameAddAssignLiteralValue,
                                         gen24FrameSubAssignLiteralValue},
                                        {0x000001u, 0x000100u, 0x0100FFu, 0xFFFFFFu});
    }
    runTable(rows);
}

} // namespace
