// The 16-bit increments, shifts, multiplications and divisions run against
// C: on variables near and far, in place and into another variable, at FSR0
// (where FSR0 ends), in frame slots at every place of kFramePlaces, and in
// program memory (TBLPTR on the value, the bytes around it kept); shifts by
// W over the counts 0 to 17 and by constants over 0 to 16, 20 and 255;
// products and quotients by the edge constants, with the library's routines
// where the sequences call them.
#include "gen16incdec.h"
#include "gen16muldiv.h"
#include "gen16shift.h"
#include "gendalvo16.h"
#include "seqtable.h"
#include "targetsymbols.h"

namespace {

// Runs generators of 16-bit code against the same operation written in C. Most tests collect
// SeqRow entries, which pair a C expression over a, b or k with a lambda that appends the code for
// the operands in o, and hand them to runTable at the end. The readout chooses whether the changed
// operand or a separate result is compared, and further marks state where FSR0 or TBLPTR must end
// and which extra byte may be written. The lambdas are stored in the rows past the loop iteration
// that made them, so they capture their settings by value. The test of a pointer stepped into FSR0
// drives the simulator itself.
class Gen16IncMulRun : public SeqTableTest {};

// Steps that stress the byte boundary: 0xFF fills the low byte, 0x100 has a zero low byte, 0x1234
// uses both, and 0xFFFF equals -1 modulo 0x10000, so adding it to 5 gives 4.
const std::vector<uint32_t> kSteps = {1, 2, 0x80, 0xFF, 0x100, 0x1234, 0xFFFF};

// The end is included: countsUpTo(17) gives 18 counts, 0 to 17, in ascending order. ShiftsByW
// relies on 0 coming first.
std::vector<uint32_t> countsUpTo(uint32_t last)
{
    std::vector<uint32_t> counts;
    for (uint32_t n = 0; n <= last; ++n)
        counts.push_back(n);
    return counts;
}

// The product in PRODL/PRODH copied to the result after the sequence.
void prodToResult(const Operands &o)
{
    // MOVFF carries full data addresses, so the copy works for a near or far result without a bank
    // being selected.
    emitMovff(symAt(tsPRODL), o.result, o.pos);
    emitMovff(symAt(tsPRODH), symPlus(o.result, 1), o.pos);
}

// a copied into PRODL/PRODH before the sequence (W kept).
void aToProd(const Operands &o)
{
    // MOVFF moves memory to memory and leaves W alone, which the rows that also hold a factor in W
    // depend on.
    emitMovff(o.a, symAt(tsPRODL), o.pos);
    emitMovff(symPlus(o.a, 1), symAt(tsPRODH), o.pos);
}

TEST_F(Gen16IncMulRun, IncrementsAndDecrements)
{
    std::vector<SeqRow> rows;
    for (bool far : {false, true}) {
        // The access flag has to agree with the far() mark set on the row below: BANKED code
        // reaches the variable through BSR, near code through the access bank.
        const int32_t acc = far ? BANKED : ACCESS_BANK;
        // Adapts a generator that takes a variable to a row's sequence. In the far case the bank
        // is selected first, as part of the same sequence.
        const auto self = [far, acc](void (*f)(SymOffset, int32_t, SourcePos)) {
            return [far, acc, f](const Operands &o) {
                if (far)
                    emitMovlb(o.a, o.pos);
                f(o.a, acc, o.pos);
            };
        };
        SeqRow inc = C1(u16, a + 1).sequence(self(gen16Inc)).read(Readout::InPlace);
        SeqRow dec = C1(u16, a - 1).sequence(self(gen16Dec)).read(Readout::InPlace);
        if (far) {
            inc.far().named("far");
            dec.far().named("far");
        }
        rows.push_back(inc);
        rows.push_back(dec);
    }
    using Step = void (*)(SymOffset, int32_t, SourcePos);
    for (uint32_t n : kSteps) {
        const int32_t step = static_cast<int32_t>(n);
        // At FSR0: an increment by 1 leaves FSR0 on the high byte.
        rows.push_back(C1K(u16, u16, n, a + k)
                           .sequence([step](const Operands &o) { gen16IndIncBy(step, o.pos); })
                           .read(Readout::InPlace)
                           .fsr0At(n == 1 ? 1 : 0));
        // Unlike the increment, the decrement must leave FSR0 on the low byte for a step of 1 as
        // well.
        rows.push_back(C1K(u16, u16, n, a - k)
                           .sequence([step](const Operands &o) { gen16IndDecBy(step, o.pos); })
                           .read(Readout::InPlace)
                           .fsr0At(0));
        // Passes o.result as the place for the copied value. The generators run twice below, once
        // with the stepped variable read back and once with the copy, because a row compares one
        // of them.
        const auto ind = [step](Step f) { return [step, f](const Operands &o) { f(o.result, step, o.pos); }; };
        rows.push_back(C1K(u16, u16, n, a + k).sequence(ind(gen16IndPreInc)).read(Readout::InPlace).named("++a"));
        rows.push_back(C1K(u16, u16, n, a + k).sequence(ind(gen16IndPreInc)).named("++a, the copy"));
        rows.push_back(C1K(u16, u16, n, a + k).sequence(ind(gen16IndPostInc)).read(Readout::InPlace).named("a++"));
        // A post-increment copies the value from before the step, so the expression is plain a:
        // from 0x00FF with step 1 the variable becomes 0x0100 and the copy stays 0x00FF.
        rows.push_back(C1K(u16, u16, n, a).sequence(ind(gen16IndPostInc)).named("a++, the copy"));
        rows.push_back(C1K(u16, u16, n, a - k).sequence(ind(gen16IndPreDec)).read(Readout::InPlace).named("--a"));
        rows.push_back(C1K(u16, u16, n, a - k).sequence(ind(gen16IndPreDec)).named("--a, the copy"));
        rows.push_back(C1K(u16, u16, n, a - k).sequence(ind(gen16IndPostDec)).read(Readout::InPlace).named("a--"));
        rows.push_back(C1K(u16, u16, n, a).sequence(ind(gen16IndPostDec)).named("a--, the copy"));
    }
    runTable(rows);
}

// A pointer stepped through itself: the value at FSR0 is a pointer, stepped,
// and FSR0 is loaded from its old (post) or new (pre) value.
TEST_F(Gen16IncMulRun, PointerAtFsr0SteppedIntoFsr0)
{
    using Step = void (*)(SymOffset, int32_t, SourcePos);
    // sign gives the direction of the step, and pre tells whether FSR0 receives the new value or
    // the old one.
    struct Case {
        const char *name;
        Step step;
        int sign;
        bool pre;
    };
    const std::vector<Case> cases = {{"gen16IndPreInc", gen16IndPreInc, 1, true},
                                     {"gen16IndPostInc", gen16IndPostInc, 1, false},
                                     {"gen16IndPreDec", gen16IndPreDec, -1, true},
                                     {"gen16IndPostDec", gen16IndPostDec, -1, false}};
    const SymOffset p = var("p", 2);
    // Filled in the order of the nested loops over cases and kSteps; the second pair of loops must
    // keep that order, since r just counts along. The lambda refers to c and n of the current
    // iteration, so routine() has to be done with it before the iteration ends.
    std::vector<int> routines;
    for (const Case &c : cases)
        for (uint32_t n : kSteps)
            routines.push_back(routine(std::string(c.name) + std::to_string(n),
                                       [&] { c.step(symAt(tsFSR0L), static_cast<int32_t>(n), pos()); }));
    ASSERT_TRUE(build());
    std::size_t r = 0;
    for (const Case &c : cases)
        for (uint32_t n : kSteps) {
            const int routine = routines[r++];
            // The values fit the 12 bits of an FSR and include carries out of the low byte as well
            // as both ends of the range.
            for (uint32_t value : {0x000u, 0x001u, 0x0FFu, 0x100u, 0x5FFu, 0xFFFu}) {
                start(routine);
                setVar(p, value);
                // FSR0 is both the address of p and the destination. A sequence that wrote it
                // before finishing with p would lose its way to the other byte.
                setFsr(0, address(p));
                ASSERT_TRUE(run());
                // With sign -1 the unsigned product is -n modulo 2 to the 32nd, so one formula
                // serves both directions. Value 0 stepped down by 1 gives 0xFFFF.
                const uint32_t stepped = (value + static_cast<uint32_t>(c.sign) * n) & 0xFFFF;
                EXPECT_EQ(varValue(p), stepped) << c.name << " by " << n << " of " << value << "\n" << code(routine);
                // An FSR holds 12 bits, so the expected pointer is cut further than the variable:
                // after 0 is stepped down by 1, p holds 0xFFFF, while FSR0 holds 0xFFF for the pre
                // form and 0 for the post form.
                EXPECT_EQ(fsr(0), (c.pre ? stepped : value) & 0xFFF)
                    << c.name << " by " << n << " of " << value << "\n" << code(routine);
                // FSR1 must be back at kStackTop, so a sequence that moves it has to undo the
                // move.
                EXPECT_EQ(fsr(1), kStackTop);
            }
        }
}

TEST_F(Gen16IncMulRun, FrameSteps)
{
    std::vector<SeqRow> rows;
    using Step = void (*)(int32_t, SymOffset, int32_t, SourcePos);
    for (const FramePlace &p : kFramePlaces) {
        const int32_t off = p.offset;
        // slot checks the frame variable after the step, copy the value delivered to o.result.
        // Both take p by reference, which is fine as they are called within this iteration.
        const auto slot = [&p](SeqRow row) { return placed(row, p).read(Readout::InPlace); };
        const auto copy = [&p](SeqRow row) { return placed(row, p).read(Readout::Result).named("the copy"); };
        for (uint32_t n : kSteps) {
            const int32_t step = static_cast<int32_t>(n);
            // Adapts the pre and post generators, which share the order offset, destination, step,
            // position.
            const auto with = [off, step](Step f) {
                return [off, step, f](const Operands &o) { f(off, o.result, step, o.pos); };
            };
            rows.push_back(slot(C1K(u16, u16, n, a + k)).sequence([off, step](const Operands &o) {
                gen16FrameIncBy(off, step, o.pos);
            }));
            rows.push_back(slot(C1K(u16, u16, n, a - k)).sequence([off, step](const Operands &o) {
                gen16FrameDecBy(off, step, o.pos);
            }));
            rows.push_back(slot(C1K(u16, u16, n, a + k)).sequence(with(gen16FramePreInc)).named("++a"));
            rows.push_back(copy(C1K(u16, u16, n, a + k)).sequence(with(gen16FramePreInc)).named("++a"));
            rows.push_back(slot(C1K(u16, u16, n, a + k)).sequence(with(gen16FramePostInc)).named("a++"));
            // The post form delivers the old value, so the expected copy is a although the slot
            // itself has moved by k, as the row before checks.
            rows.push_back(copy(C1K(u16, u16, n, a)).sequence(with(gen16FramePostInc)).named("a++"));
            rows.push_back(slot(C1K(u16, u16, n, a - k)).sequence(with(gen16FramePreDec)).named("--a"));
            rows.push_back(copy(C1K(u16, u16, n, a - k)).sequence(with(gen16FramePreDec)).named("--a"));
            rows.push_back(slot(C1K(u16, u16, n, a - k)).sequence(with(gen16FramePostDec)).named("a--"));
            rows.push_back(copy(C1K(u16, u16, n, a)).sequence(with(gen16FramePostDec)).named("a--"));
            // The add-assign generator also delivers a value, the new one, so it is read twice
            // like the pre-increment. For the subtraction below just the delivered value is
            // compared.
            rows.push_back(slot(C1K(u16, u16, n, a + k)).sequence([off, step](const Operands &o) {
                gen16FrameAddAssignLiteralValue(off, step, o.result, o.pos);
            }));
            rows.push_back(copy(C1K(u16, u16, n, a + k)).sequence([off, step](const Operands &o) {
                gen16FrameAddAssignLiteralValue(off, step, o.result, o.pos);
            }));
            rows.push_back(copy(C1K(u16, u16, n, a - k)).sequence([off, step](const Operands &o) {
                gen16FrameSubAssignLiteralValue(off, step, o.result, o.pos);
            }));
        }
        // A k whose low 16 bits are 0 only copies.
        rows.push_back(copy(C1(u16, a)).sequence([off](const Operands &o) {
            gen16FrameAddAssignLiteralValue(off, 0x10000, o.result, o.pos);
        }).named("k = 0x10000"));
    }
    runTable(rows);
}

TEST_F(Gen16IncMulRun, ProgramMemorySteps)
{
    std::vector<SeqRow> rows;
    using Step = void (*)(SymOffset, int32_t, SourcePos);
    for (uint32_t n : kSteps) {
        const int32_t step = static_cast<int32_t>(n);
        // Without a destination, and with the old or new value copied.
        const auto rom = [step](Step f, bool copy) {
            // An empty SymOffset asks the generator for no copy. The captures are by value because
            // the row outlives this call.
            return [step, f, copy](const Operands &o) { f(copy ? o.result : SymOffset{}, step, o.pos); };
        };
        // The pre and post forms must end with TBLPTR on the high byte, offset 1, whether or not a
        // copy is made.
        const auto slot = [](SeqRow row) { return row.inRom().read(Readout::InPlace).tblptrAt(1); };
        // Reads o.result, so it is to be combined with rom(f, true); without a copy the sequence
        // would have no reason to write it.
        const auto copied = [](SeqRow row) { return row.inRom().read(Readout::Result).named("the copy"); };
        // The object must change in the same way with and without a destination, so the same four
        // rows are run in both modes.
        for (bool copy : {false, true}) {
            const char *note = copy ? "with a copy" : "no copy";
            rows.push_back(slot(C1K(u16, u16, n, a + k)).sequence(rom(gen16RomPreInc, copy)).named(note));
            rows.push_back(slot(C1K(u16, u16, n, a + k)).sequence(rom(gen16RomPostInc, copy)).named(note));
            rows.push_back(slot(C1K(u16, u16, n, a - k)).sequence(rom(gen16RomPreDec, copy)).named(note));
            rows.push_back(slot(C1K(u16, u16, n, a - k)).sequence(rom(gen16RomPostDec, copy)).named(note));
        }
        rows.push_back(copied(C1K(u16, u16, n, a + k)).sequence(rom(gen16RomPreInc, true)).named("++a"));
        // The old value is wanted here: an object at 0x01FF stepped by 1 becomes 0x0200, but the
        // copy is 0x01FF.
        rows.push_back(copied(C1K(u16, u16, n, a)).sequence(rom(gen16RomPostInc, true)).named("a++"));
        rows.push_back(copied(C1K(u16, u16, n, a - k)).sequence(rom(gen16RomPreDec, true)).named("--a"));
        rows.push_back(copied(C1K(u16, u16, n, a)).sequence(rom(gen16RomPostDec, true)).named("a--"));
    }
    runTable(rows);
}

TEST_F(Gen16IncMulRun, ProgramMemoryThroughTheLibrary)
{
    // b goes into BARGB1 (low) and BARGB0 before the sequence.
    const auto lib = [](void (*f)(SourcePos)) {
        // The library forms take no operands, just a position: a is reached through TBLPTR and b
        // through the BARG bytes, so b has to be in place before f's code runs.
        return [f](const Operands &o) {
            emitMovff(o.b, symAt(tsBARGB1), o.pos);
            emitMovff(symPlus(o.b, 1), symAt(tsBARGB0), o.pos);
            f(o.pos);
        };
    };
    // No zero, because quotient and remainder in cint.h assert a nonzero divisor. The
    // multiplications use the same list. As i16, 0x8000 and 0xFFFF are -32768 and -1, so the list
    // has negative divisors too.
    const std::vector<uint32_t> divisors = {0x0001, 0x0002, 0x0007, 0x00FF, 0x0100, 0x0703, 0x7FFF, 0x8000, 0xFFFF};
    // The marks the six rows share: values(1, ...) sets b, the result is read back from program
    // memory, and TBLPTR must end on the low byte.
    const auto row = [&](SeqRow r, void (*f)(SourcePos)) {
        return r.values(1, divisors).sequence(lib(f)).inRom().read(Readout::InPlace).tblptrAt(0).callsRoutines();
    };
    // The signed and unsigned rows differ in how equal bits divide: 0xFFF9 / 2 is -3 (0xFFFD) as
    // i16, truncated toward zero, and 0x7FFC as u16.
    runTable({
        row(C2(i16, i16, a * b), gen16RomMulAssignS),
        row(C2(u16, u16, a * b), gen16RomMulAssignU),
        row(C2(i16, i16, a / b), gen16RomDivAssignS),
        row(C2(u16, u16, a / b), gen16RomDivAssignU),
        row(C2(i16, i16, a % b), gen16RomModAssignS),
        row(C2(u16, u16, a % b), gen16RomModAssignU),
    });
}

TEST_F(Gen16IncMulRun, ShiftsByW)
{
    std::vector<SeqRow> rows;
    // C shifts an int by less than 16; the sequences shift everything out
    // from 16 on.
    const std::vector<uint32_t> counts = countsUpTo(17);
    for (bool far : {false, true})
        for (bool noGuard : {false, true}) {
            const int32_t acc = far ? BANKED : ACCESS_BANK;
            // noGuard becomes the generator's third argument. Selecting the bank with MOVLB
            // changes BSR and not W, so the count survives it.
            const auto shift = [far, acc, noGuard](void (*f)(SymOffset, int32_t, int32_t, SourcePos)) {
                return [far, acc, noGuard, f](const Operands &o) {
                    if (far)
                        emitMovlb(o.a, o.pos);
                    f(o.a, acc, noGuard ? 1 : 0, o.pos);
                };
            };
            // Without the guard the caller knows the count is not 0.
            std::vector<uint32_t> these = counts;
            // The list ascends from 0, so dropping its first entry drops count 0 and keeps 1 to
            // 17.
            if (noGuard)
                these.erase(these.begin());
            // The condition keeps the C side within its rules, as shiftLeft and shiftRight in
            // cint.h assert a count below 16. For a = 0x8001 the left shift by 1 gives 0x0002 and
            // the right shift 0x4000; counts 16 and 17 give 0.
            SeqRow left = C2(u16, u8, b < 16 ? a << b : u16(0)).values(1, these).sequence(shift(gen16ShlW));
            SeqRow right = C2(u16, u8, b < 16 ? a >> b : u16(0)).values(1, these).sequence(shift(gen16ShrW));
            // Goes through pointers so that the marks change the rows themselves; push_back then
            // stores copies.
            for (SeqRow *r : {&left, &right}) {
                r->read(Readout::InPlace);
                if (far)
                    r->far().named("far");
                if (noGuard)
                    r->named("no guard");
                rows.push_back(*r);
            }
        }
    rows.push_back(C2(u16, u8, b < 16 ? a << b : u16(0))
                       .values(1, counts)
                       .sequence([](const Operands &o) { gen16IndShlW(o.pos); })
                       .read(Readout::InPlace)
                       .fsr0At(0));
    // The right shift leaves FSR0 on the high byte.
    rows.push_back(C2(u16, u8, b < 16 ? a >> b : u16(0))
                       .values(1, counts)
                       .sequence([](const Operands &o) { gen16IndShrW(o.pos); })
                       .read(Readout::InPlace)
                       .fsr0At(1));
    // In program memory (W = 0 skips everything); TBLPTR back on byte 0.
    rows.push_back(C2(u16, u8, b < 16 ? a << b : u16(0))
                       .values(1, counts)
                       .sequence([](const Operands &o) { gen16RomShlAssign(o.pos); })
                       .inRom()
                       .read(Readout::InPlace)
                       .tblptrAt(0));
    // The right shift in program memory must end on byte 0 like the left one, unlike the FSR0 form
    // above, which ends on the high byte.
    rows.push_back(C2(u16, u8, b < 16 ? a >> b : u16(0))
                       .values(1, counts)
                       .sequence([](const Operands &o) { gen16RomShrAssign(o.pos); })
                       .inRom()
                       .read(Readout::InPlace)
                       .tblptrAt(0));
    runTable(rows);
}

TEST_F(Gen16IncMulRun, ShiftsByConstants)
{
    std::vector<SeqRow> rows;
    std::vector<uint32_t> counts = countsUpTo(16);
    // Two counts well past the width, the second being the largest that fits a byte, check that
    // larger constants also give 0.
    counts.push_back(20);
    counts.push_back(255);
    using Shift = void (*)(SymOffset, int32_t, SymOffset, int32_t, int32_t, SourcePos);
    for (uint32_t n : counts) {
        const int32_t count = static_cast<int32_t>(n);
        // In place and into another variable, near and far; the sequences
        // select the banks they need.
        for (bool far : {false, true})
            for (bool inPlace : {false, true}) {
                const int32_t acc = far ? BANKED : ACCESS_BANK;
                // Both variables get the same access flag, and no MOVLB is put in front, unlike in
                // ShiftsByW.
                const auto shift = [acc, inPlace, count](Shift f) {
                    return [acc, inPlace, count, f](const Operands &o) {
                        f(o.a, acc, inPlace ? o.a : o.result, acc, count, o.pos);
                    };
                };
                // k < 16 guards the C side as in the shifts by W: for n = 20 the expected value is
                // 0 and the shift isn't evaluated.
                SeqRow left = C1K(u16, u16, n, k < 16 ? a << k : u16(0)).sequence(shift(gen16ShlLiteral));
                SeqRow right = C1K(u16, u16, n, k < 16 ? a >> k : u16(0)).sequence(shift(gen16ShrLiteral));
                for (SeqRow *r : {&left, &right}) {
                    r->read(inPlace ? Readout::InPlace : Readout::Result);
                    if (far)
                        r->far().named("far");
                    rows.push_back(*r);
                }
            }
        // The FSR0 generators are run for counts from 1 up, so these rows tell nothing of count 0.
        if (n != 0) {
            rows.push_back(C1K(u16, u16, n, k < 16 ? a << k : u16(0))
                               .sequence([count](const Operands &o) { gen16IndShlLiteral(count, o.pos); })
                               .read(Readout::InPlace)
                               .fsr0At(0));
            // By a constant, the right shift must leave FSR0 on the low byte, whereas the right
            // shift by W leaves it on the high byte.
            rows.push_back(C1K(u16, u16, n, k < 16 ? a >> k : u16(0))
                               .sequence([count](const Operands &o) { gen16IndShrLiteral(count, o.pos); })
                               .read(Readout::InPlace)
                               .fsr0At(0));
        }
    }
    runTable(rows);
}

TEST_F(Gen16IncMulRun, FrameShiftsByConstants)
{
    std::vector<SeqRow> rows;
    for (const FramePlace &p : kFramePlaces)
        for (uint32_t n : {0u, 1u, 2u, 3u, 7u, 8u, 9u, 15u, 16u, 20u, 255u}) {
            // Local copies for the lambdas to capture by value, as the sequences are kept in rows
            // beyond this iteration. Count 0 is among the frame counts and must leave the slot as
            // it was.
            const int32_t off = p.offset, count = static_cast<int32_t>(n);
            rows.push_back(placed(C1K(u16, u16, n, k < 16 ? a << k : u16(0)), p)
                               .sequence([off, count](const Operands &o) { gen16FrameShlLiteral(off, count, o.pos); })
                               .read(Readout::InPlace));
            rows.push_back(placed(C1K(u16, u16, n, k < 16 ? a >> k : u16(0)), p)
                               .sequence([off, count](const Operands &o) { gen16FrameShrLiteral(off, count, o.pos); })
                               .read(Readout::InPlace));
        }
    runTable(rows);
}

// Zero, powers of two and mixed patterns, with both signs. Some entries have equal low words, such
// as 0xFFFF and -1 or 0x8000 and -32768, and must give equal products although the generator is
// handed different numbers.
const std::vector<int32_t> kMultipliers = {0,    1,    2,    3,     4,      5,    8,  10, 16, 32, 100, 128, 256,
                                           512,  0x1234, 0x7FFF, 0x8000, 0xFFFF, -1, -2, -3, -4, -8, -16, -256,
                                           -1000, -32768};

TEST_F(Gen16IncMulRun, MultiplicationByAConstant)
{
    std::vector<SeqRow> rows;
    for (int32_t k : kMultipliers) {
        // The C side takes k as a u16 while the generator gets the signed number. The low word of
        // the product is the same either way: with k = -3 bits is 0xFFFD, and 2 * 0xFFFD = 0x1FFFA
        // wraps to 0xFFFA, which is -6.
        const uint32_t bits = static_cast<uint32_t>(k) & 0xFFFF;
        for (bool far : {false, true})
            for (bool inPlace : {false, true}) {
                const int32_t acc = far ? BANKED : ACCESS_BANK;
                SeqRow row = C1K(u16, u16, bits, a * k)
                                 .sequence([k, acc, inPlace](const Operands &o) {
                                     // In place, the destination is also the factor, so the
                                     // sequence must not overwrite a byte of it that a later
                                     // partial product still needs.
                                     gen16MulLiteral(inPlace ? o.a : o.result, o.a, k, acc, o.pos);
                                 })
                                 .read(inPlace ? Readout::InPlace : Readout::Result);
                if (far)
                    row.far().named("far");
                rows.push_back(row);
            }
        // Into PRODL/PRODH (the product gathered at FSR1).
        rows.push_back(C1K(u16, u16, bits, a * k)
                           .sequence([k](const Operands &o) { gen16MulLiteral(symAt(tsPRODL), o.a, k, ACCESS_BANK, o.pos); })
                           .after(prodToResult)
                           .named("into PRODL")
                           .mayWrite(static_cast<uint16_t>(kStackTop + 1), 1));
        // Here the product replaces the value at FSR0, and FSR0 must be back on its low byte. The
        // row may call routines and may write the byte just above kStackTop.
        rows.push_back(C1K(u16, u16, bits, a * k)
                           .sequence([k](const Operands &o) { gen16IndMulAssignLiteral(k, 1, o.pos); })
                           .read(Readout::InPlace)
                           .fsr0At(0)
                           .callsRoutines()
                           .mayWrite(static_cast<uint16_t>(kStackTop + 1), 1));
        // The operand in PRODL/PRODH, where every multiplication writes:
        // the product in place there (a returned value) or into a variable.
        rows.push_back(C1K(u16, u16, bits, a * k)
                           .sequence([k](const Operands &o) {
                               aToProd(o);
                               // Source and destination are both PRODL, and a multiply instruction
                               // overwrites the pair, so the factor has to be saved or used up
                               // before its bytes are lost.
                               gen16MulLiteral(symAt(tsPRODL), symAt(tsPRODL), k, ACCESS_BANK, o.pos);
                           })
                           .after(prodToResult)
                           .named("PRODL in place"));
        rows.push_back(C1K(u16, u16, bits, a * k)
                           .sequence([k](const Operands &o) {
                               aToProd(o);
                               // The same hazard as above for the factor, but the product goes to
                               // a variable, so nothing is copied from PROD afterwards.
                               gen16MulLiteral(o.result, symAt(tsPRODL), k, ACCESS_BANK, o.pos);
                           })
                           .named("from PRODL"));
        // W times k, into a variable and into PRODL/PRODH.
        rows.push_back(C1K(u8, u16, bits, a * k)
                           .sequence([k](const Operands &o) { gen16MulWLiteral(o.result, ACCESS_BANK, k, o.pos); })
                           .inW());
        // The byte in W is unsigned: with a = 0xFF and k = -1 the product is 0xFF * 0xFFFF =
        // 0xFEFF01, so PROD must hold 0xFF01, which is -255.
        rows.push_back(C1K(u8, u16, bits, a * k)
                           .sequence([k](const Operands &o) { gen16MulWLiteral(symAt(tsPRODL), ACCESS_BANK, k, o.pos); })
                           .inW()
                           .after(prodToResult)
                           .named("into PRODL"));
    }
    runTable(rows);
}

TEST_F(Gen16IncMulRun, FrameMultiplicationByAConstant)
{
    std::vector<SeqRow> rows;
    for (const FramePlace &p : kFramePlaces)
        for (int32_t k : {0, 1, 2, 3, 10, 256, 0x1234, 0xFFFF, -1, -3}) {
            const int32_t off = p.offset;
            // The word the C side multiplies by; the generator is given k itself, so -1 and 0xFFFF
            // are separate inputs with the same expected product.
            const uint32_t bits = static_cast<uint32_t>(k) & 0xFFFF;
            rows.push_back(placed(C1K(u16, u16, bits, a * k), p)
                               .sequence([off, k](const Operands &o) { gen16FrameMulAssignLiteral(off, k, 1, o.pos); })
                               .read(Readout::InPlace)
                               .callsRoutines()
                               .mayWrite(static_cast<uint16_t>(kStackTop + 1), 1));
        }
    runTable(rows);
}

TEST_F(Gen16IncMulRun, DivisionByAConstant)
{
    std::vector<SeqRow> rows;
    // Divisors up to 0xFFFF are passed as positive 32-bit numbers, so 0x8000 and 0xFFFF stay large
    // here, while the signed list writes those bit patterns as -32768 and -1. Neither list has 0,
    // which cint.h would refuse.
    const std::vector<int32_t> unsignedDivisors = {1, 2, 3, 4, 5, 8, 10, 16, 32, 100, 128, 256, 512, 0x1234, 0x7FFF,
                                                   0x8000, 0xFFFF};
    const std::vector<int32_t> signedDivisors = {1, 2, 3, 4, 8, 16, 256, 0x7FFF, -1, -2, -3, -4, -8, -256, -32768};
    for (bool far : {false, true})
        for (bool inPlace : {false, true}) {
            const int32_t acc = far ? BANKED : ACCESS_BANK;
            // Binds the divisor and the signedness flag and picks the destination, which for the
            // in-place rows is the dividend itself.
            const auto gen = [acc, far, inPlace](int32_t k, int32_t isSigned) {
                return [acc, far, inPlace, k, isSigned](const Operands &o) {
                    const SymOffset dst = inPlace ? o.a : o.result;
                    // The bank selected is that of the destination, not of the dividend; near
                    // variables need none.
                    if (far)
                        emitMovlb(dst, o.pos);
                    gen16DivLiteral(dst, o.a, k, isSigned, acc, o.pos);
                };
            };
            // Takes the row by value and returns the marked copy, so it can wrap a row expression
            // directly. Library calls are permitted for the whole table.
            const auto mark = [far, inPlace](SeqRow row) {
                if (far)
                    row.far().named("far");
                return row.read(inPlace ? Readout::InPlace : Readout::Result).callsRoutines();
            };
            for (int32_t k : unsignedDivisors)
                rows.push_back(mark(C1K(u16, u16, static_cast<uint32_t>(k), a / k).sequence(gen(k, 0))));
            // Masking to 16 bits keeps the divisor's value, since i16 reads 0xFFFD as -3 again.
            // Quotients truncate toward zero: -7 / 2 is -3, where rounding down would give -4.
            for (int32_t k : signedDivisors)
                rows.push_back(
                    mark(C1K(i16, i16, static_cast<uint32_t>(k) & 0xFFFF, a / k).sequence(gen(k, 1))));
        }
    runTable(rows);
}

TEST_F(Gen16IncMulRun, MultiplicationOfTwoValues)
{
    std::vector<SeqRow> rows;
    // The product gathered at FSR1 uses the byte above the scratch byte.
    const uint16_t above = static_cast<uint16_t>(kStackTop + 1);
    for (bool far : {false, true}) {
        const int32_t acc = far ? BANKED : ACCESS_BANK;
        // The caller selects src1's bank.
        const auto mul = [acc](int dst, bool same) {
            // dst chooses the target: 0 the result, 1 PRODL/PRODH, 2 the operand a itself. With
            // same set, a is both factors and b is not used.
            return [acc, dst, same](const Operands &o) {
                const SymOffset src2 = same ? o.a : o.b;
                const SymOffset target = dst == 0 ? o.result : dst == 1 ? symAt(tsPRODL) : o.a;
                emitMovlb(o.a, o.pos);
                // PRODL is a special function register in the access bank, so it is reached with
                // ACCESS_BANK even when the variables are banked.
                gen16Mul(target, dst == 1 ? ACCESS_BANK : acc, o.a, src2, o.pos);
            };
        };
        // Shared marks: the far placement, and leave to write the single byte above the scratch
        // byte.
        const auto mark = [far, above](SeqRow row) {
            if (far)
                row.far().named("far");
            return row.mayWrite(above, 1);
        };
        rows.push_back(mark(C2(u16, u16, a * b).sequence(mul(0, false))));
        rows.push_back(mark(C2(u16, u16, a * b).sequence(mul(1, false)).after(prodToResult).named("into PRODL")));
        // The target is also the first factor. The low word needs three byte products, so both
        // bytes of a factor are wanted beyond the first one: 0x0102 * 0x0203 takes 2 * 3 = 6 for
        // the low byte and 1 * 3 + 2 * 2 = 7 for the high byte, giving 0x0706.
        rows.push_back(mark(C2(u16, u16, a * b).sequence(mul(2, false)).read(Readout::InPlace).named("a *= b")));
        rows.push_back(mark(C1(u16, a * a).sequence(mul(2, true)).read(Readout::InPlace).named("a *= a")));
        // dst = src2: a = b * a.
        rows.push_back(mark(C2(u16, u16, b * a)
                                .sequence([acc](const Operands &o) {
                                    // b is the first factor here, so its bank is the one to
                                    // select, although the product goes to a.
                                    emitMovlb(o.b, o.pos);
                                    gen16Mul(o.a, acc, o.b, o.a, o.pos);
                                })
                                .read(Readout::InPlace)
                                .named("a = b * a")));
        // Times the unsigned byte in W (b's low byte).
        const auto mulW = [far, acc](bool inPlace) {
            // The bank is selected while the factor sits in W; MOVLB doesn't touch W, so the order
            // is harmless.
            return [far, acc, inPlace](const Operands &o) {
                if (far)
                    emitMovlb(o.a, o.pos);
                gen16MulW(inPlace ? o.a : o.result, acc, o.a, acc, o.pos);
            };
        };
        rows.push_back(mark(C2(u16, u8, a * b).sequence(mulW(false)).named("times W")));
        rows.push_back(mark(C2(u16, u8, a * b).sequence(mulW(true)).read(Readout::InPlace).named("times W")));
        // Into PRODL/PRODH, and with a factor there.
        const SymOffset prod = symAt(tsPRODL);
        rows.push_back(mark(C2(u16, u8, a * b)
                                .sequence([far, acc, prod](const Operands &o) {
                                    if (far)
                                        emitMovlb(o.a, o.pos);
                                    gen16MulW(prod, ACCESS_BANK, o.a, acc, o.pos);
                                })
                                .after(prodToResult)
                                .named("times W into PRODL")));
        for (bool intoProd : {false, true}) {
            // When the product is left in PROD it has to be copied to the result before the row
            // can compare it; otherwise the sequence has written the result itself.
            const auto named = [intoProd](SeqRow row, const char *what) {
                return intoProd ? row.after(prodToResult).named(what) : row.named(what);
            };
            // Evaluated when the sequence is generated, because o.result is known just then.
            const auto target = [intoProd, prod](const Operands &o) { return intoProd ? prod : o.result; };
            // a goes into PROD by MOVFF, so b is still in W when the multiplication starts.
            rows.push_back(mark(named(C2(u16, u8, a * b).sequence([target, prod](const Operands &o) {
                aToProd(o);
                gen16MulW(target(o), ACCESS_BANK, prod, ACCESS_BANK, o.pos);
            }),
                                      "PRODL times W")));
            // The first factor is in PROD, so no bank is selected for it here, unlike in the next
            // row, where b comes first.
            rows.push_back(mark(named(C2(u16, u16, a * b).sequence([acc, target, prod](const Operands &o) {
                aToProd(o);
                gen16Mul(target(o), acc, prod, o.b, o.pos);
            }),
                                      "PRODL times b")));
            // With the factors exchanged, PROD is the second one and must still survive the first
            // multiply instruction, which writes it.
            rows.push_back(mark(named(C2(u16, u16, b * a).sequence([acc, target, prod](const Operands &o) {
                aToProd(o);
                emitMovlb(o.b, o.pos);
                gen16Mul(target(o), acc, o.b, prod, o.pos);
            }),
                                      "b times PRODL")));
            // Both factors are in PROD, so the first multiply instruction destroys the two of them
            // at once and both bytes must have been kept elsewhere.
            rows.push_back(mark(named(C1(u16, a * a).sequence([acc, target, prod](const Operands &o) {
                aToProd(o);
                gen16Mul(target(o), acc, prod, prod, o.pos);
            }),
                                      "PRODL squared")));
        }
    }
    runTable(rows);
}

} // namespace
