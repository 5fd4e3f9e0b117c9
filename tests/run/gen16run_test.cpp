// The 16-bit sequences run against C: arithmetic and logic on variables near
// and far, in place and out of place, with variables and constants; the
// compares (carry clear exactly when the relation holds) and their branch
// forms; the switch; the operations on the value at FSR0 (which stays on its
// low byte) and on frame slots at offset 0, a positive offset and a
// parameter's negative offset, with the small and the large stack.
#include "seqtable.h"
#include "gen16seq.h"
#include "gendalvo16.h"
#include "ltinstop.h"

namespace {

// The fixture adds no members of its own. Most tests fill a list of rows and hand it to
// runTable(); the last two build their routines and drive each run step by step.
class Gen16Run : public SeqTableTest {};

// Constants around the byte boundaries and the special cases of the literal
// forms (0 to 3, single bits, equal bytes).
const std::vector<uint32_t> kConstants = {0x0000, 0x0001, 0x0002, 0x0003, 0x0080, 0x00FF, 0x0100, 0x0101,
                                          0x1234, 0x7FFF, 0x8000, 0xFF00, 0xFFFE, 0xFFFF};

// A 16-bit operation takes two byte instructions, one for the low byte and one for the high byte.
struct Op {
    uint8_t lo, hi;
};
// Add and subtract need the carry-taking form for the high byte: 0x00FF + 0x0001 leaves 0x00 and a
// carry in the low byte, and the high byte becomes 0 + 0 + 1, giving 0x0100. The logic operations
// pass nothing between bytes, so both halves use the same instruction.
constexpr Op kAdd{ADDWF, ADDWFC}, kSub{SUBWF, SUBWFB}, kAnd{ANDWF, ANDWF}, kIor{IORWF, IORWF}, kXor{XORWF, XORWF};

TEST_F(Gen16Run, TwoOperandArithmeticAndLogic)
{
    std::vector<SeqRow> rows;
    // Finishes one row: the C expression in the row says what to expect, and the sequence added
    // here must produce it. The inner lambda copies op, far and inPlace because the row outlives
    // this call.
    const auto add = [&rows](SeqRow row, Op op, bool far, bool inPlace) {
        row.sequence([op, far, inPlace](const Operands &o) {
            // A BANKED access takes its bank from BSR, so the bank of a has to be selected before
            // the sequence starts.
            if (far)
                emitMovlb(o.a, o.pos);
            // In place, a is both source and destination, so a sequence that wrote a byte of the
            // destination before it had finished reading it would show up here.
            gen16BinaryOp(op.lo, op.hi, inPlace ? o.a : o.result, o.a, o.b, far ? BANKED : ACCESS_BANK, o.pos);
        });
        // The row's placement has to agree with the BANKED flag given to the sequence above.
        if (far)
            row.far();
        // The outcome is then in a itself, since o.result is not written by the in-place form.
        if (inPlace)
            row.read(Readout::InPlace);
        rows.push_back(row.named(std::string(far ? "far" : "near") + (inPlace ? ", in place" : "")));
    };
    for (bool far : {false, true})
        for (bool inPlace : {false, true}) {
            add(C2(u16, u16, a + b), kAdd, far, inPlace);
            // Subtraction runs on signed operands, but the two bytes come out the same as for
            // unsigned ones: 0x0000 - 0x0001 is 0xFFFF either way.
            add(C2(i16, i16, a - b), kSub, far, inPlace);
            add(C2(u16, u16, a & b), kAnd, far, inPlace);
            add(C2(u16, u16, a | b), kIor, far, inPlace);
            add(C2(u16, u16, a ^ b), kXor, far, inPlace);
        }
    runTable(rows);
}

TEST_F(Gen16Run, OperationsWithAConstant)
{
    std::vector<SeqRow> rows;
    for (uint32_t k : kConstants)
        for (bool inPlace : {false, true}) {
            // Takes an operation and returns the row's sequence for it, so the five rows below
            // differ only in the operation and the expected expression. k and inPlace are copied
            // because the rows are run after these loops have ended.
            const auto gen = [k, inPlace](Op op) {
                return [k, inPlace, op](const Operands &o) {
                    gen16BinaryOpLiteral(op.lo, op.hi, inPlace ? o.a : o.result, o.a, static_cast<int32_t>(k),
                                         ACCESS_BANK, o.pos);
                };
            };
            // Has to follow the same choice as the destination picked in gen, or the check would
            // look at a variable the sequence did not write.
            const Readout read = inPlace ? Readout::InPlace : Readout::Result;
            rows.push_back(C1K(u16, u16, k, a + k).sequence(gen(kAdd)).read(read));
            rows.push_back(C1K(u16, u16, k, a - k).sequence(gen(kSub)).read(read));
            rows.push_back(C1K(u16, u16, k, a & k).sequence(gen(kAnd)).read(read));
            rows.push_back(C1K(u16, u16, k, a | k).sequence(gen(kIor)).read(read));
            rows.push_back(C1K(u16, u16, k, a ^ k).sequence(gen(kXor)).read(read));
        }
    for (uint32_t k : kConstants) {
        // The cast does not sign-extend: 0xFFFF is passed as 65535, not as -1.
        const int32_t kk = static_cast<int32_t>(k);
        // The assign forms take no separate destination, so they are read in place only.
        rows.push_back(C1K(u16, u16, k, a + k)
                           .sequence([kk](const Operands &o) { gen16AddAssignLiteral(o.a, kk, ACCESS_BANK, o.pos); })
                           .read(Readout::InPlace));
        rows.push_back(C1K(u16, u16, k, a ^ k)
                           .sequence([kk](const Operands &o) { gen16XorAssignLiteral(o.a, kk, ACCESS_BANK, o.pos); })
                           .read(Readout::InPlace));
        // The expected value does not depend on a, so one start value is enough. Neither byte of
        // 0x5AA5 occurs in kConstants, so a byte the store failed to write cannot pass for a
        // correct one.
        rows.push_back(C1K(u16, u16, k, k)
                           .sequence([kk](const Operands &o) { gen16StoreLiteral(o.a, ACCESS_BANK, kk, o.pos); })
                           .read(Readout::InPlace)
                           .values(0, {0x5AA5}));
    }
    // Member offsets: small constants.
    for (uint32_t k : {0u, 1u, 0x7Fu, 0x100u})
        for (bool inPlace : {false, true}) {
            // Offset 0 must leave the value as it is, 1 and 0x7F can carry out of the low byte,
            // and 0x100 changes the high byte alone.
            const int32_t kk = static_cast<int32_t>(k);
            rows.push_back(C1K(u16, u16, k, a + k)
                               .sequence([kk, inPlace](const Operands &o) {
                                   gen16AddMemberOffset(inPlace ? o.a : o.result, o.a, kk, ACCESS_BANK, o.pos);
                               })
                               .read(inPlace ? Readout::InPlace : Readout::Result)
                               .named("member offset"));
        }
    // A far variable in place (the caller selects its bank).
    rows.push_back(C1K(u16, u16, 0x01FF, a + k)
                       .sequence([](const Operands &o) {
                           // 0x01FF has something to add in both bytes and easily carries between
                           // them: a = 0x0001 gives 0x0200.
                           emitMovlb(o.a, o.pos);
                           gen16AddAssignLiteral(o.a, 0x01FF, BANKED, o.pos);
                       })
                       .far()
                       .read(Readout::InPlace));
    runTable(rows);
}

TEST_F(Gen16Run, ComplementClearSetAndTest)
{
    // Each operation appears in place on a. The expected value of clear and set-all is a constant,
    // whatever a held before. The two gen16Test rows leave a result in no variable, so they are
    // judged by whether the next instruction was skipped.
    runTable({
        C1(u16, ~a).sequence([](const Operands &o) { gen16Com(o.a, ACCESS_BANK, o.pos); }).read(Readout::InPlace),
        C1(i16, ~a)
            .sequence([](const Operands &o) {
                emitMovlb(o.a, o.pos);
                gen16Com(o.a, BANKED, o.pos);
            })
            .far()
            .read(Readout::InPlace),
        C1(u16, u16(0)).sequence([](const Operands &o) { gen16Clear(o.a, ACCESS_BANK, o.pos); }).read(Readout::InPlace),
        C1(u16, u16(0xFFFF))
            .sequence([](const Operands &o) { gen16SetAll(o.a, ACCESS_BANK, o.pos); })
            .read(Readout::InPlace),
        // gen16Test passes over the next instruction exactly when a is 0.
        C1(u16, a == 0).sequence([](const Operands &o) { gen16Test(o.a, ACCESS_BANK, o.pos); }).read(Readout::Skipped),
        C1(u16, a == 0)
            .sequence([](const Operands &o) {
                // MOVLB comes before the test, not after it: the instruction that follows
                // gen16Test is the one it may skip.
                emitMovlb(o.a, o.pos);
                gen16Test(o.a, BANKED, o.pos);
            })
            .far()
            .read(Readout::Skipped),
    });
}

TEST_F(Gen16Run, ComparesLeaveTheRelationInTheCarry)
{
    std::vector<SeqRow> rows;
    for (bool far : {false, true}) {
        // The access flag and the bank selection in the lambdas below both come from far and must
        // stay in step.
        const int32_t acc = far ? BANKED : ACCESS_BANK;
        // a belongs to x for the "less" forms, to y for the "greater" ones.
        const auto lt = [far, acc](void (*cmp)(SymOffset, SymOffset, int32_t, SourcePos)) {
            // cmp is copied along with the flags, so one wrapper serves the signed and the
            // unsigned compare.
            return [far, acc, cmp](const Operands &o) {
                if (far)
                    emitMovlb(o.a, o.pos);
                cmp(o.a, o.b, acc, o.pos);
            };
        };
        const auto gt = [far, acc](void (*cmp)(SymOffset, SymOffset, int32_t, SourcePos)) {
            return [far, acc, cmp](const Operands &o) {
                if (far)
                    emitMovlb(o.a, o.pos);
                // The operands are swapped here, so b > a is asked where lt asks a < b. With a = 1
                // and b = 2 both relations hold and both must leave the carry clear. The bank
                // selected is still that of a.
                cmp(o.b, o.a, acc, o.pos);
            };
        };
        // Gives the compare rows their common placement, name and readout, so that the readout
        // cannot differ between near and far.
        const auto mark = [far](SeqRow row) {
            if (far)
                row.far().named("far");
            return row.read(Readout::CarryClear);
        };
        rows.push_back(mark(C2(u16, u16, a < b).sequence(lt(gen16CmpLtU))));
        rows.push_back(mark(C2(u16, u16, b > a).sequence(gt(gen16CmpGtU))));
        // Signed and unsigned order part ways at the top bit: 0x8000 is above 0x7FFF as u16 (32768
        // against 32767) but below it as i16 (-32768 against 32767).
        rows.push_back(mark(C2(i16, i16, a < b).sequence(lt(gen16CmpLtS))));
        rows.push_back(mark(C2(i16, i16, b > a).sequence(gt(gen16CmpGtS))));
    }
    // The constants include the ends of both ranges, where a relation can never hold: a < 0 and a
    // > 0xFFFF unsigned, a < 0x8000 and a > 0x7FFF signed. There the carry has to be set for every
    // a.
    for (uint32_t k : kConstants) {
        const int32_t kk = static_cast<int32_t>(k);
        rows.push_back(C1K(u16, u16, k, a < k)
                           .sequence([kk](const Operands &o) { gen16CmpLtULiteral(o.a, ACCESS_BANK, kk, o.pos); })
                           .read(Readout::CarryClear));
        rows.push_back(C1K(u16, u16, k, a > k)
                           .sequence([kk](const Operands &o) {
                               emitMovlb(o.a, o.pos);
                               gen16CmpGtULiteral(o.a, BANKED, kk, o.pos);
                           })
                           .far()
                           .read(Readout::CarryClear));
        // The signed forms get the constant as a bit pattern: 0xFFFF arrives as 65535 but stands
        // for -1 as an i16, so a = -2 is less than it.
        rows.push_back(C1K(i16, i16, k, a < k)
                           .sequence([kk](const Operands &o) { gen16CmpLtSLiteral(o.a, ACCESS_BANK, kk, o.pos); })
                           .read(Readout::CarryClear));
        // This form takes no access flag, so it has no far row.
        rows.push_back(C1K(i16, i16, k, a > k)
                           .sequence([kk](const Operands &o) { gen16CmpGtSLiteral(o.a, kk, o.pos); })
                           .read(Readout::CarryClear));
    }
    runTable(rows);
}

// Here the answer is not a flag but the flow of control: the instruction after the sequence is
// skipped when the relation holds and executed when it does not.
TEST_F(Gen16Run, BranchFormsPassOverTheNextInstruction)
{
    std::vector<SeqRow> rows;
    for (uint32_t k : kConstants) {
        const int32_t kk = static_cast<int32_t>(k);
        rows.push_back(C1K(i16, i16, k, a < k)
                           .sequence([kk](const Operands &o) { gen16LtSLiteralBool(o.a, ACCESS_BANK, kk, o.pos); })
                           .read(Readout::Skipped));
        // The complement of the row above: for the same a and k exactly one of the two sequences
        // skips, also at the ends of the range, where a >= 0x8000 holds for every i16.
        rows.push_back(C1K(i16, i16, k, a >= k)
                           .sequence([kk](const Operands &o) { gen16GeSLiteralBool(o.a, ACCESS_BANK, kk, o.pos); })
                           .read(Readout::Skipped));
        rows.push_back(C1K(u16, u16, k, a == k)
                           .sequence([kk](const Operands &o) { gen16CmpEqLiteral(o.a, ACCESS_BANK, kk, o.pos); })
                           .read(Readout::Skipped));
    }
    // A constant above 16 bits is read as its low 16 bits.
    rows.push_back(C1K(i16, i16, 0x10000, a < k)
                       .sequence([](const Operands &o) { gen16LtSLiteralBool(o.a, ACCESS_BANK, 0x10000, o.pos); })
                       .read(Readout::Skipped)
                       .named("k passed as 0x10000"));
    // Equality needs both bytes to match: 0x1234 and 0x1334 agree in the low byte but must not
    // skip.
    rows.push_back(C2(u16, u16, a == b).sequence([](const Operands &o) { gen16CmpEq(o.a, o.b, ACCESS_BANK, o.pos); })
                       .read(Readout::Skipped));
    rows.push_back(C2(u16, u16, a == b)
                       .sequence([](const Operands &o) {
                           // The bank is selected ahead of the compare, so the skip still applies
                           // to the instruction after the whole sequence.
                           emitMovlb(o.a, o.pos);
                           gen16CmpEq(o.a, o.b, BANKED, o.pos);
                       })
                       .far()
                       .read(Readout::Skipped));
    runTable(rows);
}

TEST_F(Gen16Run, SwitchReachesTheCaseOfTheValue)
{
    // Returns a generator for a near or a far switch variable. Unlike the other sequences it also
    // receives the row's table of switch records, which it passes on to gen16Switch.
    const auto gen = [](bool far) {
        return [far](const Operands &o, const SwitchRecord *table) {
            if (far)
                emitMovlb(o.a, o.pos);
            gen16Switch(o.a, far ? BANKED : ACCESS_BANK, table, o.pos);
        };
    };
    // A match on one byte alone would go wrong here: 0x1234 and 0x1235 share the high byte,
    // 0x1234, 0x1334 and 0x0034 the low one. gen(true) has to be paired with .far() on the row, as
    // the flag only steers the generated code.
    runTable({
        // Cases that differ in one byte, high bytes of 0 among them.
        switchRow<cint::u16>({0x1234, 0x1235, 0x1334, 0x0034, 0x0000}, true, gen(false)),
        switchRow<cint::u16>({0x00FF, 0xFF00, 0xFFFF, 0x0001}, false, gen(false)),
        switchRow<cint::i16>({0x8000, 0x7FFF, 0x0100}, true, gen(true)).far(),
    });
}

// The sequences are never given the symbol of a: they reach it through FSR0 alone. Near and far
// therefore concern the source b, the one operand that is named.
TEST_F(Gen16Run, ValueAtFsr0)
{
    std::vector<SeqRow> rows;
    for (bool far : {false, true}) {
        const int32_t acc = far ? BANKED : ACCESS_BANK;
        const auto ind = [far, acc](Op op) {
            return [far, acc, op](const Operands &o) {
                // The bank selected is that of b; an access through FSR0 carries its full address
                // and does not use BSR.
                if (far)
                    emitMovlb(o.b, o.pos);
                gen16IndBitOpAssign(op.lo, op.hi, o.b, acc, o.pos);
            };
        };
        // Common to all two-operand rows: the result is read from a, where FSR0 pointed, and FSR0
        // is held to offset 0, so code that follows can use the same pointer again.
        const auto mark = [far](SeqRow row) {
            if (far)
                row.far().named("far source");
            return row.read(Readout::InPlace).fsr0At(0);
        };
        rows.push_back(mark(C2(u16, u16, a + b).sequence([far, acc](const Operands &o) {
            if (far)
                emitMovlb(o.b, o.pos);
            gen16IndAddAssign(o.b, acc, o.pos);
        })));
        // The value at FSR0 is the minuend and b the subtrahend; with the order reversed, 5 - 3
        // would give 0xFFFE instead of 2.
        rows.push_back(mark(C2(u16, u16, a - b).sequence([far, acc](const Operands &o) {
            if (far)
                emitMovlb(o.b, o.pos);
            gen16IndSubAssign(o.b, acc, o.pos);
        })));
        rows.push_back(mark(C2(u16, u16, a & b).sequence(ind(kAnd))));
        rows.push_back(mark(C2(u16, u16, a | b).sequence(ind(kIor))));
        rows.push_back(mark(C2(u16, u16, a ^ b).sequence(ind(kXor))));
    }
    // With a constant there is no named operand left, so neither an access flag nor a far variant
    // is needed. Adding or subtracting 0 must keep both the value and FSR0.
    for (uint32_t k : kConstants) {
        const int32_t kk = static_cast<int32_t>(k);
        rows.push_back(C1K(u16, u16, k, a + k)
                           .sequence([kk](const Operands &o) { gen16IndAddAssignLiteral(kk, o.pos); })
                           .read(Readout::InPlace)
                           .fsr0At(0));
        // Subtracting 0xFFFF is the same as adding 1 modulo 0x10000: 0x00FF becomes 0x0100.
        rows.push_back(C1K(u16, u16, k, a - k)
                           .sequence([kk](const Operands &o) { gen16IndSubAssignLiteral(kk, o.pos); })
                           .read(Readout::InPlace)
                           .fsr0At(0));
    }
    runTable(rows);
}

TEST_F(Gen16Run, FrameSlots)
{
    std::vector<SeqRow> rows;
    for (const FramePlace &p : kFramePlaces) {
        // A copy for the lambdas, which run after this loop has moved on.
        const int32_t off = p.offset;
        for (uint32_t k : {0x0001u, 0x00FFu, 0x0100u, 0x1234u, 0xFFFFu}) {
            const int32_t kk = static_cast<int32_t>(k);
            // Away from offset 0 FSR0 is left on the slot.
            SeqRow add = placed(C1K(u16, u16, k, a + k), p)
                              .sequence([off, kk](const Operands &o) { gen16FrameAddAssignLiteral(off, kk, o.pos); })
                              .read(Readout::InPlace);
            // The position of FSR0 is checked only for slots away from offset 0; at offset 0
            // nothing is claimed about it.
            rows.push_back(off != 0 ? add.fsr0At(0) : add);
            rows.push_back(placed(C1K(u16, u16, k, k), p)
                               .sequence([off, kk](const Operands &o) { gen16FrameStoreLiteral(off, kk, o.pos); })
                               .read(Readout::InPlace)
                               .values(0, {0x5AA5}));
        }
        // Each byte of these constants is either 0x00 or 0xFF, so a byte is cleared or set as a
        // whole; 0x00FF sets the low byte and clears the high one. The start value 0x5AA5 differs
        // from both in each byte.
        for (uint32_t k : {0x0000u, 0xFFFFu, 0x00FFu, 0xFF00u}) {
            const int32_t kk = static_cast<int32_t>(k);
            rows.push_back(placed(C1K(u16, u16, k, k), p)
                               .sequence([off, kk](const Operands &o) { gen16FrameClearOrSet(off, kk, o.pos); })
                               .read(Readout::InPlace)
                               .values(0, {0x5AA5}));
        }
        // The slot is the destination and b the source, so the old value of the slot does not
        // enter the expected result. The load that follows goes the other way and takes the offset
        // as a byte in W, where a negative one wraps: -2 is passed as 0xFE.
        rows.push_back(placed(C2(u16, u16, b), p)
                           .sequence([off](const Operands &o) { gen16StoreFrame(off, o.b, o.pos); })
                           .read(Readout::InPlace));
        // The slot's offset in W.
        rows.push_back(placed(C1(u16, a), p)
                           .sequence([](const Operands &o) { gen16LoadFrame(o.result, o.pos); })
                           .w(static_cast<uint8_t>(off)));
        // The slot plus the unsigned byte in W.
        rows.push_back(placed(C2(u16, u8, a + b), p).sequence([off](const Operands &o) {
            // b is not passed to the sequence because it is already in W. It counts as unsigned: W
            // = 0x80 adds 128, and a slot of 0x00FF with W = 0x01 must carry to 0x0100.
            gen16FrameAddW(o.result, off, o.pos);
        }));
    }
    runTable(rows);
}

// gen16FrameAddrAddW: the address of the frame object plus the unsigned byte
// in W, against the address the run's FSR2 gives.
TEST_F(Gen16Run, FrameAddressPlusW)
{
    const SymOffset d = var("d", 2);
    // Holds one routine for each entry of kFramePlaces, in the same order; the run loop below
    // relies on the shared index.
    std::vector<int> routines;
    for (const FramePlace &p : kFramePlaces) {
        // The stack setting has to be in force while the routine's code is generated, so it is
        // chosen before routine() is called.
        setLargeStack(p.large ? 1 : 0);
        routines.push_back(routine("addr" + std::to_string(routines.size()),
                                   [&] { gen16FrameAddrAddW(d, p.offset, pos()); }));
    }
    // Puts the setting back, so that the choice for the last place does not linger after the loop.
    setLargeStack(0);
    ASSERT_TRUE(build());
    for (std::size_t i = 0; i < kFramePlaces.size(); ++i) {
        const FramePlace &p = kFramePlaces[i];
        for (uint8_t w : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
            start(routines[i]);
            // A base of 0 means that the place asks for no particular frame address, and FSR2
            // keeps the value it has after start().
            if (p.base != 0)
                setFsr(2, p.base);
            // Read back rather than taken from p.base, so the expected address is right in both
            // cases.
            const uint16_t base = fsr(2);
            // The small stack's frame lies in one page, so only those runs
            // whose sum stays in the page are the small stack's to get right.
            const uint32_t expected = (base + p.offset + w) & 0xFFFF;
            // For example, with FSR2 = 0x0450 and offset -2, W = 0x01 gives 0x044F and is checked,
            // while W = 0xFF gives 0x054D, which is in the next page and is passed over. The large
            // stack is checked for every W.
            if (!p.large && (expected >> 8) != (base >> 8u))
                continue;
            setW(w);
            ASSERT_TRUE(run());
            EXPECT_EQ(varValue(d), expected) << "offset " << p.offset << ", W " << int(w) << ", FSR2 " << base
                                            << "\n"
                                            << code(routines[i]);
            // The address is computed from FSR2 but must not move it.
            EXPECT_EQ(fsr(2), base);
        }
    }
}

// gen16AddAddress: x op= the address of an object, against its linked address.
TEST_F(Gen16Run, AddressArithmetic)
{
    // The object is 40 bytes long, so the offset of 33 used below stays inside it.
    const SymOffset x = var("x", 2), obj = var("obj", 40, V_FAR);
    const int add = routine("add", [&] { gen16AddAddress(ADDWF, ADDWFC, x, ACCESS_BANK, obj.sym, 33, pos()); });
    const int sub = routine("sub", [&] { gen16AddAddress(SUBWF, SUBWFB, x, ACCESS_BANK, obj.sym, 33, pos()); });
    ASSERT_TRUE(build());
    // The address exists only once the program is linked, so it is asked for after build().
    const uint32_t at = address(symPlus(obj, 33));
    // The sums and differences wrap at 16 bits like the two-byte variable: with v = 0 and an
    // address of 0x0221 the subtraction must leave 0xFDDF.
    for (uint32_t v : {0x0000u, 0x00FFu, 0x7FFFu, 0xFF00u, 0xFFFFu}) {
        start(add);
        setVar(x, v);
        ASSERT_TRUE(run());
        EXPECT_EQ(varValue(x), (v + at) & 0xFFFF) << code(add);
        start(sub);
        // The add run has overwritten x, so the start value is set again before subtracting.
        setVar(x, v);
        ASSERT_TRUE(run());
        EXPECT_EQ(varValue(x), (v - at) & 0xFFFF) << code(sub);
    }
}

} // namespace
