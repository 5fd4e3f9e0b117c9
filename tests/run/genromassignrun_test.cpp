// Compound assignments, increments and decrements of 24- and 32-bit objects
// in program memory run against C: the object at TBLPTR (table writes land at
// once), the bytes before and after it kept; the operations with a variable
// near and far, the steps with and without a copy (the early exits of the
// statement forms), multiplication, division and remainder through the
// library with the second operand in BARGB, shifts by W (0 runs nothing),
// and the float multiply and divide assignments.
#include <cstring>

#include "gendalvo16.h"
#include "genromassign.h"
#include "ltinstop.h"
#include "seqtable.h"
#include "targetfloat.h"
#include "targetsymbols.h"

namespace {

class GenRomAssignRun : public SeqTableTest {};

using OpAssign = void (*)(uint8_t, uint8_t, SymOffset, int32_t, SourcePos);
using Step = void (*)(SymOffset, uint32_t, SourcePos);
using Call = void (*)(SourcePos);

// Opcodes for a's lowest byte and for the bytes above it. Addition and subtraction need the form
// that takes the carry or borrow from the byte below, while a bitwise operation passes nothing
// between bytes and so has the same opcode twice.
struct RomOp {
    uint8_t low, carry;
};
constexpr RomOp kRomAdd{ADDWF, ADDWFC}, kRomSub{SUBWF, SUBWFB}, kRomAnd{ANDWF, ANDWF}, kRomIor{IORWF, IORWF},
    kRomXor{XORWF, XORWF};

// Makes the object in program memory both the operand and the place where the result is read. Rows
// that check a copied value call the row's own inRom() instead, so that their readout is not
// turned to the object.
SeqRow inRom(SeqRow row) { return row.inRom().read(Readout::InPlace); }

// Pairs cs[i] with ops[i] by position, so both lists must have the same order and ops must be at
// least as long as cs. Each expression gives one row with b near and one with b far.
void opRows(std::vector<SeqRow> &rows, OpAssign f, const std::vector<SeqRow> &cs, const std::vector<RomOp> &ops)
{
    for (bool far : {false, true})
        for (std::size_t i = 0; i < cs.size(); ++i) {
            const RomOp op = ops[i];
            SeqRow row = inRom(cs[i]).sequence([f, op, far](const Operands &o) {
                // A BANKED access takes its bank from the bank select register, and f is told only
                // the access mode. The bank of b therefore has to be selected before f emits its
                // instructions.
                if (far)
                    emitMovlb(o.b, o.pos);
                f(op.low, op.carry, o.b, far ? BANKED : ACCESS_BANK, o.pos);
            });
            if (far)
                row.far().named("far source");
            rows.push_back(row);
        }
}

TEST_F(GenRomAssignRun, OperationsWithAVariable)
{
    std::vector<SeqRow> rows;
    opRows(rows, gen24RomOpAssign,
           {C2(u24, u24, a + b), C2(u24, u24, a - b), C2(u24, u24, a & b), C2(u24, u24, a | b), C2(u24, u24, a ^ b)},
           {kRomAdd, kRomSub, kRomAnd, kRomIor, kRomXor});
    opRows(rows, gen32RomOpAssign,
           {C2(u32, u32, a + b), C2(u32, u32, a - b), C2(u32, u32, a & b), C2(u32, u32, a | b), C2(u32, u32, a ^ b)},
           {kRomAdd, kRomSub, kRomAnd, kRomIor, kRomXor});
    runTable(rows);
}

// Adds twelve rows for one step constant n. row(up, old) supplies the C expression to expect: the
// stepped value, or the untouched a when old is true. Eight rows check the object itself, without
// and with a copy requested, and the last four check what the copy received.
template <class Row>
void stepRows(std::vector<SeqRow> &rows, uint32_t n, Row row, Step preInc, Step postInc, Step preDec, Step postDec)
{
    const auto gen = [n](Step f, bool copy) {
        // An empty SymOffset as destination stands for a step whose value is not used. The closure
        // captures f, copy and n by value because it runs only later, from runTable.
        return [n, f, copy](const Operands &o) { f(copy ? o.result : SymOffset{}, n, o.pos); };
    };
    // The pre and post forms expect the same here, since the object ends up stepped either way.
    // Only the copy tells them apart.
    for (bool copy : {false, true}) {
        const char *note = copy ? "with a copy" : "no copy";
        rows.push_back(inRom(row(true, false)).sequence(gen(preInc, copy)).named(std::string("++a, ") + note));
        rows.push_back(inRom(row(true, false)).sequence(gen(postInc, copy)).named(std::string("a++, ") + note));
        rows.push_back(inRom(row(false, false)).sequence(gen(preDec, copy)).named(std::string("--a, ") + note));
        rows.push_back(inRom(row(false, false)).sequence(gen(postDec, copy)).named(std::string("a--, ") + note));
    }
    // The copies: the new value (pre), the old one (post).
    rows.push_back(row(true, false).inRom().sequence(gen(preInc, true)).named("++a, the copy"));
    // The copy has to hold a as it was before the step. With a = 0x000001 and n = 0x0000FF the
    // object becomes 0x000100 while the copy stays 0x000001.
    rows.push_back(row(true, true).inRom().sequence(gen(postInc, true)).named("a++, the copy"));
    rows.push_back(row(false, false).inRom().sequence(gen(preDec, true)).named("--a, the copy"));
    rows.push_back(row(false, true).inRom().sequence(gen(postDec, true)).named("a--, the copy"));
}

TEST_F(GenRomAssignRun, IncrementsAndDecrements)
{
    std::vector<SeqRow> rows;
    // The constants vary which bytes are zero, 0x01 or 0xFF, since those decide where a carry
    // starts and how far it runs. 0xFFFFFF acts as -1 in 24 bits: adding it to 0x000100 gives
    // 0x0000FF.
    for (uint32_t n : {0x000001u, 0x000002u, 0x0000FFu, 0x000100u, 0x010000u, 0x0100FFu, 0x123456u, 0xFFFFFFu}) {
        stepRows(rows, n,
                 [n](bool up, bool old) {
                     return old ? C1K(u24, u24, n, a) : up ? C1K(u24, u24, n, a + k) : C1K(u24, u24, n, a - k);
                 },
                 gen24RomPreInc, gen24RomPostInc, gen24RomPreDec, gen24RomPostDec);
    }
    for (uint32_t n : {0x00000001u, 0x000000FFu, 0x00000100u, 0x00010000u, 0x01000000u, 0x01010101u, 0x000100FFu,
                       0xFFFFFFFFu}) {
        stepRows(rows, n,
                 [n](bool up, bool old) {
                     return old ? C1K(u32, u32, n, a) : up ? C1K(u32, u32, n, a + k) : C1K(u32, u32, n, a - k);
                 },
                 gen32RomPreInc, gen32RomPostInc, gen32RomPreDec, gen32RomPostDec);
    }
    runTable(rows);
}

TEST_F(GenRomAssignRun, ThroughTheLibrary)
{
    // b goes into operand B (lowest byte first from BARGB2 / BARGB3).
    const auto lib = [](unsigned size, Call f) {
        // The table starts at the register for the lowest byte of a 4-byte operand, and a shorter
        // operand enters it further on. With size 3 the index is 1 + i, so bytes 0, 1 and 2 of b
        // go to BARGB2, BARGB1 and BARGB0.
        return [size, f](const Operands &o) {
            SymtblEntry *const bytes[4] = {tsBARGB3, tsBARGB2, tsBARGB1, tsBARGB0};
            for (unsigned i = 0; i < size; ++i)
                emitMovff(symPlus(o.b, static_cast<int32_t>(i)), symAt(bytes[4 - size + i]), o.pos);
            f(o.pos);
        };
    };
    // Zero is left out because the host evaluates a / b and a % b with these values. In the signed
    // rows 0x800000 is the most negative divisor and 0xFFFFFF is -1.
    const std::vector<uint32_t> divisors24 = {0x000001, 0x000002, 0x000003, 0x0000FF, 0x000100, 0x012345,
                                              0x7FFFFF, 0x800000, 0xFFFFFF};
    const std::vector<uint32_t> divisors32 = {0x00000001, 0x00000002, 0x00000003, 0x000000FF, 0x00010000,
                                              0x01234567, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
    // Gives operand b the list that fits its size in place of the row's own values. The
    // multiplication rows go through here too, so they use the same nonzero values of b.
    const auto row = [&](SeqRow r, unsigned size, Call f) {
        return inRom(r)
            .values(1, size == 3 ? divisors24 : divisors32)
            .sequence(lib(size, f))
            .tblptrAt(0)
            .callsRoutines();
    };
    runTable({
        row(C2(i24, i24, a * b), 3, gen24RomMulAssignS),
        row(C2(u24, u24, a * b), 3, gen24RomMulAssignU),
        row(C2(i24, i24, a / b), 3, gen24RomDivAssignS),
        row(C2(u24, u24, a / b), 3, gen24RomDivAssignU),
        row(C2(i24, i24, a % b), 3, gen24RomModAssignS),
        row(C2(u24, u24, a % b), 3, gen24RomModAssignU),
        row(C2(i32, i32, a * b), 4, gen32RomMulAssignS),
        row(C2(u32, u32, a * b), 4, gen32RomMulAssignU),
        row(C2(i32, i32, a / b), 4, gen32RomDivAssignS),
        row(C2(u32, u32, a / b), 4, gen32RomDivAssignU),
        row(C2(i32, i32, a % b), 4, gen32RomModAssignS),
        row(C2(u32, u32, a % b), 4, gen32RomModAssignU),
    });
}

TEST_F(GenRomAssignRun, ShiftsByW)
{
    // The counts lie on both sides of whole-byte moves and of the two widths, and go up to the
    // largest that W can hold. The closures below pass no count because runTable loads W with the
    // low byte of b before each run.
    const std::vector<uint32_t> counts = {0, 1, 2, 7, 8, 9, 16, 23, 24, 31, 32, 40, 255};
    const auto shift = [&](SeqRow r, Call f) {
        return inRom(r).values(1, counts).sequence([f](const Operands &o) { f(o.pos); });
    };
    // The host expressions test b against the width first, since a C++ shift of a built-in integer
    // by its width or more is undefined. From that count on 0 is expected, for signed objects as
    // well: a 24-bit value shifted right by 24 gives 0, not copies of its sign. Signed and
    // unsigned right shifts run the same routine.
    runTable({
        shift(C2(u24, u8, b < 24 ? a << b : u24(0)), gen24RomShlAssign),
        shift(C2(u24, u8, b < 24 ? a >> b : u24(0)), gen24RomShrAssign),
        shift(C2(i24, u8, b < 24 ? a >> b : i24(0)), gen24RomShrAssign),
        shift(C2(u32, u8, b < 32 ? a << b : u32(0)), gen32RomShlAssign),
        shift(C2(u32, u8, b < 32 ? a >> b : u32(0)), gen32RomShrAssign),
        shift(C2(i32, u8, b < 32 ? a >> b : i32(0)), gen32RomShrAssign),
    });
}

// Takes the host float's bits with memcpy, which reads the representation without breaking the
// aliasing rules, then converts them to the target's layout. Operands and expected results both
// pass through here, so they can be compared as integers.
uint32_t romFloatBits(float value)
{
    uint32_t ieee = 0;
    std::memcpy(&ieee, &value, sizeof ieee);
    return ieeeToTargetFloat(ieee);
}

// Searches the target symbols by name and returns null when there is no match, so callers have to
// check the result before generating a call with it.
SymtblEntry *routineSymbol(const char *name)
{
    for (int i = 0; i < kTargetSymbolCount; ++i) {
        if (std::string(targetSymbolName(i)) == name)
            return targetSymbol(i);
    }
    return nullptr;
}

// The float object *= / /= operand B (the target's layout, bytes 0 to 3 from
// BARGB2 up to BEXP).
TEST_F(GenRomAssignRun, FloatMultiplyAndDivideAssignments)
{
    SymtblEntry *multiply = routineSymbol("FPM32");
    SymtblEntry *divide = routineSymbol("FPD32");
    ASSERT_NE(multiply, nullptr);
    ASSERT_NE(divide, nullptr);
    // Both routines are generated once and built together. The loops below change only their
    // inputs.
    const int mul = routine("fmul", [&] { genFRomCallAssign(multiply, 1, pos()); });
    const int div = routine("fdiv", [&] { genFRomCallAssign(divide, 1, pos()); });
    ASSERT_TRUE(build());
    // Starting four bytes into the area leaves room for the guard byte at rom - 1.
    const uint32_t rom = romArea() + 4;
    const uint16_t operandB = address(symAt(tsBARGB2));
    // y has no zero, so each quotient is finite. The comparison is of exact bits, so an inexact
    // quotient such as 1000 / 3 must also round as the host's does.
    for (float x : {0.0f, 1.0f, -2.5f, 1000.0f, 0.375f})
        for (float y : {1.0f, -4.0f, 0.5f, 3.0f}) {
            for (const int r : {mul, div}) {
                // The object is overwritten in place, so each run has to write it and its guard
                // bytes again, and point TBLPTR at it, before running.
                start(r);
                setProgram(rom - 1, 0xA5, 1);
                setProgram(rom, romFloatBits(x), 4);
                setProgram(rom + 4, 0x5A, 1);
                setTblptr(rom);
                setData(operandB, romFloatBits(y), 4);
                ASSERT_TRUE(run());
                const float expected = r == mul ? x * y : x / y;
                EXPECT_EQ(program(rom, 4), romFloatBits(expected)) << x << (r == mul ? " * " : " / ") << y << "\n"
                                                                 << code(r);
                // The guard bytes show that table writes stayed within the four bytes of the
                // object.
                EXPECT_EQ(program(rom - 1, 1), 0xA5u);
                EXPECT_EQ(program(rom + 4, 1), 0x5Au);
            }
        }
}

} // namespace
