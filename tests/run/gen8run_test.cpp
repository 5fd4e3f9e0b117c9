// The byte sequences run against C: W shifted by constants; a byte shifted by
// the count in W, by constants, at FSR0 and in frame slots (with the copy to
// W or a variable); multiplication and division by constants, signed and
// unsigned, in place and into another variable, near and far; the byte
// switch on W; and the float increments and decrements through the float
// library, on a variable, at FSR0 and in the frame.
#include <cstring>

#include "gen8arith.h"
#include "gen8shift.h"
#include "gen8switch.h"
#include "gendalvo16.h"
#include "genfstep.h"
#include "seqtable.h"
#include "targetfloat.h"
#include "targetsymbols.h"

namespace {

// Runs byte operations and float steps and compares them with values computed on the host. The
// integer tests collect rows of a C expression and an emitting lambda and give them to runTable.
// The float test works directly on the fixture instead: it generates a routine for each case,
// builds them together, and then for each input value starts the routine, writes the operand, runs
// it and checks memory and the pointer registers. Since C computes in int, the integer expressions
// are cast back to the byte type to state what the target must hold.
class Gen8Run : public SeqTableTest {};

TEST_F(Gen8Run, ShiftsOfW)
{
    std::vector<SeqRow> rows;
    // The counts run past the width on purpose: at 8 and 9 every bit has left the byte and the
    // result must be 0.
    for (uint32_t n = 1; n <= 9; ++n) {
        const int32_t count = static_cast<int32_t>(n);
        // The cast matters because C promotes a to int: 0x81 << 1 is 0x102 there, and the byte in
        // W must be 0x02.
        rows.push_back(C1K(u8, u8, n, u8(a << k))
                           .sequence([count](const Operands &o) { gen8WShlLiteral(count, o.pos); })
                           .inW()
                           .read(Readout::W));
        rows.push_back(C1K(u8, u8, n, u8(a >> k))
                           .sequence([count](const Operands &o) { gen8WShrLiteral(count, o.pos); })
                           .inW()
                           .read(Readout::W));
    }
    runTable(rows);
}

// For the signed rows the inner u8 cast is what makes the expected shift bring in zeros: -128 is
// 0x80, and shifted right by 1 it must give 0x40, which is 64, where shifting the promoted int
// would give -64.
TEST_F(Gen8Run, ShiftsOfAByte)
{
    std::vector<SeqRow> rows;
    // 0 must leave the byte alone, while 8 and 9 must clear it.
    const std::vector<uint32_t> counts = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (bool far : {false, true}) {
        const int32_t acc = far ? BANKED : ACCESS_BANK;
        // For the shifts by W the caller selects the bank. MOVLB does not touch W, so the count
        // survives it.
        const auto byW = [far, acc](void (*shift)(SymOffset, int32_t, SourcePos)) {
            return [far, acc, shift](const Operands &o) {
                if (far)
                    emitMovlb(o.a, o.pos);
                shift(o.a, acc, o.pos);
            };
        };
        const auto mark = [far](SeqRow row) {
            if (far)
                row.far().named("far");
            return row.read(Readout::InPlace);
        };
        // The count in W (b's low byte).
        rows.push_back(mark(C2(u8, u8, u8(a << b)).values(1, counts).sequence(byW(gen8ShlW))));
        rows.push_back(mark(C2(u8, u8, u8(a >> b)).values(1, counts).sequence(byW(gen8ShrW))));
        // A signed byte shifts as a byte: zeros enter at bit 7.
        rows.push_back(mark(C2(i8, u8, i8(u8(a) >> b)).values(1, counts).sequence(byW(gen8ShrW))));
        // gen8ShrLiteral selects a far x's bank itself.
        for (uint32_t n = 1; n <= 12; ++n) {
            const int32_t count = static_cast<int32_t>(n);
            // No MOVLB is emitted ahead of this call, in contrast to byW.
            rows.push_back(mark(C1K(u8, u8, n, u8(a >> k)).sequence([acc, count](const Operands &o) {
                gen8ShrLiteral(o.a, acc, count, o.pos);
            })));
        }
    }
    // At FSR0 there is no near or far, so these rows stand outside the loop over placements. FSR0
    // must still point at the byte afterwards, also for counts of 8 and more.
    for (uint32_t n = 1; n <= 12; ++n) {
        const int32_t count = static_cast<int32_t>(n);
        rows.push_back(C1K(u8, u8, n, u8(a << k))
                           .sequence([count](const Operands &o) { gen8IndShlLiteral(count, o.pos); })
                           .read(Readout::InPlace)
                           .fsr0At(0));
        rows.push_back(C1K(u8, u8, n, u8(a >> k))
                           .sequence([count](const Operands &o) { gen8IndShrLiteral(count, o.pos); })
                           .read(Readout::InPlace)
                           .fsr0At(0));
    }
    runTable(rows);
}

TEST_F(Gen8Run, ShiftsOfAFrameByte)
{
    std::vector<SeqRow> rows;
    using Shift = void (*)(int32_t, int32_t, SymOffset, SourcePos);
    for (const FramePlace &p : kFramePlaces) {
        const int32_t off = p.offset;
        // 0 is included because a copy may be wanted even when the slot does not change; 8 and 9
        // empty the byte.
        for (uint32_t n : {0u, 1u, 3u, 7u, 8u, 9u}) {
            const int32_t count = static_cast<int32_t>(n);
            // The slot, and its copy to W and to a variable.
            const auto shift = [off, count](Shift f, int copy) {
                // copy selects the third argument: 0 passes none, 1 passes WREG, and any other
                // value the result variable. The slot is shifted in each case.
                return [off, count, f, copy](const Operands &o) {
                    f(off, count, copy == 0 ? SymOffset{} : copy == 1 ? symAt(tsWREG) : o.result, o.pos);
                };
            };
            rows.push_back(placed(C1K(u8, u8, n, u8(a << k)), p).sequence(shift(gen8FrameShlLiteral, 0))
                               .read(Readout::InPlace));
            rows.push_back(placed(C1K(u8, u8, n, u8(a >> k)), p).sequence(shift(gen8FrameShrLiteral, 0))
                               .read(Readout::InPlace));
            // The copy to W must be the last thing the sequence leaves there, since W is also the
            // register it works with.
            rows.push_back(placed(C1K(u8, u8, n, u8(a << k)), p).sequence(shift(gen8FrameShlLiteral, 1))
                               .read(Readout::W)
                               .named("copied to W"));
            // The right shift sends its copy to a variable, and the row reads that variable
            // instead of the slot.
            rows.push_back(placed(C1K(u8, u8, n, u8(a >> k)), p).sequence(shift(gen8FrameShrLiteral, 2))
                               .read(Readout::Result)
                               .named("copied"));
        }
    }
    runTable(rows);
}

TEST_F(Gen8Run, MultiplicationByAConstant)
{
    std::vector<SeqRow> rows;
    // Only the low byte of the product counts: 200 * 3 is 600, or 0x258, so 0x58 is expected. A
    // factor of -1 gives the two's complement, 1 becoming 0xFF.
    for (int32_t k : {-2, -1, 0, 1, 2, 3, 10, 16, 255})
        for (bool far : {false, true})
            for (bool inPlace : {false, true}) {
                SeqRow row = C1K(u8, i16, static_cast<uint32_t>(k), u8(a * k))
                                 .sequence([k, far, inPlace](const Operands &o) {
                                     // When source and destination are the same variable, the
                                     // sequence must not overwrite a while it still needs it. The
                                     // far rows emit no MOVLB before this call, though the
                                     // division below does so for its destination.
                                     gen8MulLiteral(inPlace ? o.a : o.result, o.a, k, far ? BANKED : ACCESS_BANK,
                                                    o.pos);
                                 })
                                 .read(inPlace ? Readout::InPlace : Readout::Result);
                if (far)
                    row.far().named("far");
                rows.push_back(row);
            }
    runTable(rows);
}

TEST_F(Gen8Run, DivisionByAConstant)
{
    std::vector<SeqRow> rows;
    // Powers of two (shifts), -1 (a negation), others through the library;
    // a promoted byte divided by a negative k is -(a / |k|), and by more
    // than 255 it is 0.
    const std::vector<int32_t> constants = {1,  2,  3,   4,   7,    8,    16,   32,  64,   100, 127, -1,  -2,
                                            -3, -4, -16, -32, -100, -128, 128,  200, 255, 256, 300, -256};
    for (int32_t k : constants)
        for (bool far : {false, true})
            for (bool inPlace : {false, true}) {
                // The signedness is a parameter of the emitter, so one lambda serves both the u8
                // and the i8 row of a constant.
                const auto gen = [k, far, inPlace](int32_t isSigned) {
                    return [k, far, inPlace, isSigned](const Operands &o) {
                        const SymOffset y = inPlace ? o.a : o.result;
                        // The bank selected is that of the destination y, which is a itself when
                        // the division is in place.
                        if (far)
                            emitMovlb(y, o.pos);
                        gen8DivLiteral(y, o.a, k, isSigned, far ? BANKED : ACCESS_BANK, o.pos);
                    };
                };
                // The row is marked as calling routines for all constants, also for those that
                // reduce to shifts, because the same wrapper serves them all.
                const auto mark = [far, inPlace](SeqRow row) {
                    if (far)
                        row.far().named("far");
                    return row.read(inPlace ? Readout::InPlace : Readout::Result).callsRoutines();
                };
                // The table takes the constant as unsigned bits, and the i16 in the row turns them
                // back into a signed number: -3 travels as 0xFFFFFFFD.
                const uint32_t bits = static_cast<uint32_t>(k);
                // The quotient is computed in int and then cut to a byte: 200 / -3 is -66, stored
                // as 0xBE, and 200 / 300 is 0.
                rows.push_back(mark(C1K(u8, i16, bits, u8(a / k)).sequence(gen(0))));
                // The signed rows are limited to constants that fit a signed byte, which leaves
                // out 128, 200, 255, 256, 300 and -256. At the edge, -128 / -1 is 128 in int and
                // comes back as -128 in the byte.
                if (k >= -128 && k <= 127)
                    rows.push_back(mark(C1K(i8, i16, bits, i8(a / k)).sequence(gen(1))));
            }
    runTable(rows);
}

TEST_F(Gen8Run, SwitchOnW)
{
    // The operands go unused because the value is already in W. Only the table is needed.
    const auto gen = [](const Operands &, const SwitchRecord *table) { gen8Switch(table, SourcePos{}); };
    // The second set of cases lies on both sides of bit 7, with 0x7F next to 0x80, so a comparison
    // that took W as signed would be noticed.
    runTable({
        switchRow<cint::u8>({5, 3, 200, 0}, true, gen).inW(),
        switchRow<cint::u8>({0xFF, 0x80, 0x7F, 0x01}, false, gen).inW(),
    });
}

// Floats: host values through the target's layout.
uint32_t targetBits(float value)
{
    // memcpy takes over the bit pattern without breaking the aliasing rules; 1.0f gives
    // 0x3F800000, which is then converted to the target's layout.
    uint32_t ieee = 0;
    std::memcpy(&ieee, &value, sizeof ieee);
    return ieeeToTargetFloat(ieee);
}

TEST_F(Gen8Run, FloatIncrementsAndDecrements)
{
    const SymOffset f = var("f", 4), old = var("old", 4);
    const SymOffset aargb2 = symAt(tsAARGB2);
    // These values and their sums with 1 or -1 are exact in a float, for example -3.25 + 1 =
    // -2.25, so the results can be compared bit for bit without a tolerance.
    const std::vector<float> values = {0.0f, 1.0f, -1.0f, 2.5f, -3.25f, 1000.0f, -0.5f};
    // Describes one generated routine: how to place its operand, what it adds, and which value its
    // copy must hold. copyNew means nothing when copy is empty.
    struct Case {
        std::string name;
        int routine;
        float step;
        char where;     // 'v' the variable f, 'i' the float at FSR0, 'f' the frame slot
        int32_t slot;
        SymOffset copy; // the copy's place, or none
        bool copyNew;   // the copy holds the new value (else the old)
    };
    std::vector<Case> cases;
    // The routine's name comes from the current number of cases, so it is unique although several
    // cases share a display name. The bodies capture n and y of the loops below by reference, so
    // they must not be run once add has returned.
    const auto add = [&](const std::string &name, float step, char where, int32_t slot, SymOffset copy, bool copyNew,
                         const std::function<void()> &body) {
        cases.push_back({name, routine("f" + std::to_string(cases.size()), body), step, where, slot, copy, copyNew});
    };
    add("genFInc", 1, 'v', 0, {}, false, [&] { genFInc(f, pos()); });
    add("genFDec", -1, 'v', 0, {}, false, [&] { genFDec(f, pos()); });
    add("genFIndPreInc", 1, 'i', 0, {}, false, [&] { genFIndPreInc(pos()); });
    add("genFIndPreDec", -1, 'i', 0, {}, false, [&] { genFIndPreDec(pos()); });
    // The postfix forms keep the value from before the step, so copyNew is false: for 2.5 the
    // float becomes 3.5 and old holds 2.5.
    add("genFIndPostInc", 1, 'i', 0, old, false, [&] { genFIndPostInc(old, pos()); });
    add("genFIndPostDec", -1, 'i', 0, old, false, [&] { genFIndPostDec(old, pos()); });
    // Slots on both sides of the frame pointer, as the offset may be negative.
    for (int32_t n : {0, 1, 5, -6}) {
        add("genFFrameInc", 1, 'f', n, {}, false, [&] { genFFrameInc(n, pos()); });
        add("genFFrameDec", -1, 'f', n, {}, false, [&] { genFFrameDec(n, pos()); });
        // The prefix forms deliver the new value, once into an ordinary variable and once into the
        // float library's own register, which the sequence uses while it works.
        for (const SymOffset &y : {old, aargb2}) {
            add("genFFramePreInc", 1, 'f', n, y, true, [&] { genFFramePreInc(n, y, pos()); });
            add("genFFramePreDec", -1, 'f', n, y, true, [&] { genFFramePreDec(n, y, pos()); });
        }
        add("genFFramePostInc", 1, 'f', n, old, false, [&] { genFFramePostInc(n, old, pos()); });
        add("genFFramePostDec", -1, 'f', n, old, false, [&] { genFFramePostDec(n, old, pos()); });
    }
    // All routines have to be generated before this single build, and none can be started if it
    // fails, so the test stops here.
    ASSERT_TRUE(build());
    for (const Case &c : cases) {
        for (float value : values) {
            start(c.routine);
            // The variable f is the default place; the other two kinds replace the address below.
            uint16_t at = address(f);
            if (c.where == 'i') {
                // A float outside every variable and the frame's slots.
                at = static_cast<uint16_t>(kFrame + 0x40);
                // The pointer forms take no operand argument, so FSR0 has to hold the address
                // before the routine runs.
                setFsr(0, at);
            } else if (c.where == 'f') {
                // Slot -6 lies six bytes below kFrame. The sum is formed in int and then narrowed
                // to an address.
                at = static_cast<uint16_t>(kFrame + c.slot);
            }
            setData(at, targetBits(value), 4);
            ASSERT_TRUE(run());
            const std::string what = c.name + " (slot " + std::to_string(c.slot) + ") of " + std::to_string(value);
            EXPECT_EQ(data(at, 4), targetBits(value + c.step)) << what << "\n" << code(c.routine);
            // A case added with {} has no symbol here, and there is no copy to look at.
            if (c.copy.sym != nullptr) {
                EXPECT_EQ(varValue(c.copy, 4), targetBits(c.copyNew ? value + c.step : value))
                    << what << ": the copy\n" << code(c.routine);
            }
            // FSR0 is checked only where it was the input: the float step must hand the pointer
            // back unchanged, even though it goes through the library.
            if (c.where == 'i') {
                EXPECT_EQ(fsr(0), at) << what;
            }
            // FSR2, the frame pointer, and FSR1, the stack pointer, must both be as they were:
            // whatever the routine pushed for the library call has to be popped again.
            EXPECT_EQ(fsr(2), kFrame) << what;
            EXPECT_EQ(fsr(1), kStackTop) << what;
        }
    }
}

} // namespace
