// The math-routine stand-ins: a program CALLs a routine (a RETURN at a
// routine's address); every byte of the math registers afterwards is either
// the routine's result or junk, and the registers the contract keeps are
// kept.
#include <cstring>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "dalvocpu.h"
#include "dalvomath.h"
#include "dalvoencode.h"

using namespace dalvoenc;
using dalvo::Cpu;
using dalvo::kJunk;
using dalvo::MathStandIns;
using dalvo::Outcome;

namespace {

// The CALL takes two words, so the SLEEP after it sits at 0x204, the address the pc check in the
// parameterized test expects.
constexpr std::uint32_t kCallOrigin = 0x200;
// One word per routine is enough because each body is a single RETURN, so neighbouring routines
// never overlap.
constexpr std::uint32_t kRoutines = 0x400;  // routine i at 0x400 + 2i
// The register blocks: AARGB7 .. AARGB0, AEXP; BARGB3 .. BARGB0, BEXP; REMB3 .. REMB0.
constexpr std::uint16_t kA = 0x10, kB = 0x19, kR = 0x1E;
// The three blocks lie back to back without overlap: A is 0x10 to 0x18, B is 0x19 to 0x1D and REMB
// is 0x1E to 0x21. Changing a size means moving the blocks after it.
constexpr int kASize = 9, kBSize = 5, kRSize = 4;

// Builds a complete, valid symbol table that the failure tests then damage in one place. It
// returns a fresh map on each call, so a change made for one case can't reach the next.
std::map<std::string, std::uint32_t> fixtureSymbols()
{
    std::map<std::string, std::uint32_t> symbols;
    for (int i = 0; i < MathStandIns::routineCount(); ++i)
        symbols[MathStandIns::routineName(i)] = kRoutines + 2 * static_cast<std::uint32_t>(i);
    // The numbering runs against the addresses: AARGB7 is at 0x10 and AARGB0 at 0x17. With values
    // stored low byte first, AARGB0 therefore holds the most significant byte of an integer.
    for (int k = 0; k < 8; ++k)
        symbols["AARGB" + std::to_string(k)] = kA + 7u - static_cast<std::uint32_t>(k);
    symbols["AEXP"] = kA + 8;
    // BARGB and REMB follow the same descending order over four bytes, so BARGB3 is at 0x19 and
    // BARGB0 at 0x1C, while REMB3 is at 0x1E and REMB0 at 0x21.
    for (int k = 0; k < 4; ++k) {
        symbols["BARGB" + std::to_string(k)] = kB + 3u - static_cast<std::uint32_t>(k);
        symbols["REMB" + std::to_string(k)] = kR + 3u - static_cast<std::uint32_t>(k);
    }
    symbols["BEXP"] = kB + 4;
    return symbols;
}

// The returned lookup holds a reference to the map, not a copy, so the map must outlive it. A
// temporary map must not be passed.
MathStandIns::Lookup lookupIn(const std::map<std::string, std::uint32_t> &symbols)
{
    return [&symbols](const std::string &name, std::uint32_t &value) {
        const auto found = symbols.find(name);
        // A name that isn't in the map gives false and leaves the caller's value untouched.
        if (found == symbols.end())
            return false;
        value = found->second;
        return true;
    };
}

// A value in a block: width bytes, least significant first, from an offset.
struct Value {
    // Counted from the start of the block, not a data address. The block's base is added in
    // putValue and expectBlock.
    int offset = -1;  // -1: no value
    // At most 8, the size of bits. The default 0 makes putValue write nothing for an absent value.
    int width = 0;
    std::uint64_t bits = 0;
};

// An n-byte integer from AARGB(n-1) (offset 8 - n in A, 4 - n in B and REMB).
Value intA(int n, std::uint64_t v) { return {8 - n, n, v}; }
// The offset makes the most significant byte land in BARGB0 whatever the width. For n = 2 it is 2,
// so the low byte goes to BARGB1 at 0x1B and the high byte to BARGB0 at 0x1C.
Value intB(int n, std::uint64_t v) { return {4 - n, n, v}; }
Value intR(int n, std::uint64_t v) { return {4 - n, n, v}; }
// A float in the target's layout: from AARGB2 (offset 5) and BARGB2 (offset 1).
Value floatA(std::uint32_t v) { return {5, 4, v}; }
// Four bytes from offset 1 end in BEXP, so the top byte of the constant is the exponent byte and
// the sign bit is the top bit of BARGB0.
Value floatB(std::uint32_t v) { return {1, 4, v}; }
// As an input it leaves the block alone; as an expected result it demands junk in the whole block.
Value none() { return {}; }

// One row is one test: the inputs to load, the routine to call and the results to expect. The -1
// marks sit outside the range of a byte or a 16-bit product, so 0 stays usable as a real value.
struct MathCase {
    const char *name;
    const char *routine;
    Value a, b;        // inputs
    int w;             // W before (-1: leave it)
    Value resultA;     // expected in A (the other A bytes junk)
    Value resultR;     // expected in REMB (the others junk)
    int wAfter;        // -1: junk
    int prodAfter;     // PRODH:PRODL, -1: junk
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name for a
// parameter instead of its raw bytes.
void PrintTo(const MathCase &c, std::ostream *out) { *out << c.name; }

// Floats in the target's layout (exponent in the top byte, sign in bit 23).
constexpr std::uint32_t kOne = 0x7F000000, kMinusOne = 0x7F800000, kTwoAndHalf = 0x80200000;
// The exponent is biased by 127 and the leading 1 of the fraction is implied. In 0x80A00000 the
// exponent 0x80 gives a factor of 2, bit 23 gives the minus, and 0x200000 out of 0x800000 adds
// 0.25, so the value is -(1.25 * 2) = -2.5.
constexpr std::uint32_t kMinusTwoAndHalf = 0x80A00000, kOneAndHalf = 0x7F400000, kTwoAndQuarter = 0x80100000;
constexpr std::uint32_t kFour = 0x81000000, kTen = 0x82200000, kZero = 0, kMinusZero = 0x00800000;
// An exponent of 0xFF with a nonzero fraction is a NaN, and the set top fraction bit makes it
// quiet.
constexpr std::uint32_t kNan = 0xFF400000;  // a quiet NaN

// Signed operands are written as two's complement bit patterns. For FXD1616S, 0xFFF9 is -7:
// divided by 2 it gives -3 (0xFFFD) with remainder -1 (0xFFFF), and -3 * 2 - 1 is -7 again. The
// minimum divided by -1 wraps back to itself, and division by zero expects an all-ones quotient
// with the dividend as remainder. In FLO3232S, 16777217 is halfway between two floats and goes to
// the even one, 2^24, whose exponent byte is 127 + 24 = 0x97.
const MathCase kMathCases[] = {
    // Division: truncation toward zero, the remainder with the dividend's sign.
    {"unsigned 8-bit division", "FXD0808U", intA(1, 200), intB(1, 7), -1, intA(1, 28), intR(1, 4), -1, -1},
    {"signed 8-bit division of the minimum by -1", "FXD0808S", intA(1, 0x80), intB(1, 0xFF), -1, intA(1, 0x80),
     intR(1, 0), -1, -1},
    {"signed 16-bit division truncates toward zero", "FXD1616S", intA(2, 0xFFF9), intB(2, 2), -1,
     intA(2, 0xFFFD), intR(2, 0xFFFF), -1, -1},
    {"signed 16-bit division by a negative divisor", "FXD1616S", intA(2, 7), intB(2, 0xFFFE), -1,
     intA(2, 0xFFFD), intR(2, 1), -1, -1},
    {"unsigned 16-bit division of a large value", "FXD1616U", intA(2, 0xFFF9), intB(2, 2), -1, intA(2, 0x7FFC),
     intR(2, 1), -1, -1},
    {"16-bit division by zero", "FXD1616U", intA(2, 1234), intB(2, 0), -1, intA(2, 0xFFFF), intR(2, 1234), -1,
     -1},
    {"signed 24-bit division", "FXD2424S", intA(3, 0x800000), intB(3, 3), -1, intA(3, 0xD55556),
     intR(3, 0xFFFFFE), -1, -1},
    {"unsigned 24-bit division", "FXD2424U", intA(3, 0x800000), intB(3, 3), -1, intA(3, 0x2AAAAA), intR(3, 2),
     -1, -1},
    {"unsigned 32-bit division", "FXD3232U", intA(4, 0xFFFFFFFF), intB(4, 0x10), -1, intA(4, 0x0FFFFFFF),
     intR(4, 0xF), -1, -1},
    {"signed 32-bit division", "FXD3232S", intA(4, 0x80000000), intB(4, 0xFFFFFFFF), -1, intA(4, 0x80000000),
     intR(4, 0), -1, -1},
    // Multiplication: the full product from AARGB(2n-1).
    {"unsigned 8-bit product", "FXM0808U", intA(1, 0xFF), intB(1, 0xFF), -1, intA(2, 0xFE01), none(), -1, -1},
    {"signed 8-bit product", "FXM0808S", intA(1, 0xFF), intB(1, 0xFF), -1, intA(2, 0x0001), none(), -1, -1},
    {"unsigned 16-bit product", "FXM1616U", intA(2, 0xFFFF), intB(2, 0xFFFF), -1, intA(4, 0xFFFE0001), none(), -1,
     -1},
    {"signed 16-bit product", "FXM1616S", intA(2, 0xFFFE), intB(2, 3), -1, intA(4, 0xFFFFFFFA), none(), -1, -1},
    {"unsigned 24-bit product", "FXM2424U", intA(3, 0xFFFFFF), intB(3, 2), -1, intA(6, 0x1FFFFFE), none(), -1,
     -1},
    {"signed 24-bit product", "FXM2424S", intA(3, 0xFFFFFF), intB(3, 0xFFFFFF), -1, intA(6, 1), none(), -1, -1},
    {"32-bit product", "FXM3232", intA(4, 0xFFFFFFFF), intB(4, 0xFFFFFFFF), -1, intA(8, 0xFFFFFFFE00000001),
     none(), -1, -1},
    // Float arithmetic in the target layout.
    {"float addition", "FPA32", floatA(kOneAndHalf), floatB(kTwoAndQuarter), -1, floatA(0x80700000), none(), -1,
     -1},
    {"float subtraction", "FPS32", floatA(kOne), floatB(kTwoAndHalf), -1, floatA(0x7FC00000), none(), -1, -1},
    {"float multiplication", "FPM32", floatA(kTwoAndHalf), floatB(kMinusOne), -1, floatA(kMinusTwoAndHalf), none(),
     -1, -1},
    {"float division", "FPD32", floatA(kTen), floatB(kFour), -1, floatA(kTwoAndHalf), none(), -1, -1},
    // Conversions.
    {"float to 8 bits", "INT3208", floatA(kTwoAndHalf), none(), -1, intA(1, 2), none(), -1, -1},
    {"negative float to 16 bits truncates toward zero", "INT3216", floatA(kMinusTwoAndHalf), none(), -1,
     intA(2, 0xFFFE), none(), -1, -1},
    {"float to 16 bits above the signed range", "INT3216", floatA(0x8E435000), none(), -1, intA(2, 50000), none(),
     -1, -1},
    {"float to 24 bits", "INT3224", floatA(kMinusOne), none(), -1, intA(3, 0xFFFFFF), none(), -1, -1},
    {"float to 32 bits", "INT3232", floatA(0x9C6E6B28), none(), -1, intA(4, 1000000000), none(), -1, -1},
    {"signed byte to float", "FLO0832S", intA(1, 0x80), none(), -1, floatA(0x86800000), none(), -1, -1},
    {"unsigned byte to float", "FLO0832U", intA(1, 0x80), none(), -1, floatA(0x86000000), none(), -1, -1},
    {"signed 16 bits to float", "FLO1632S", intA(2, 0xFFFE), none(), -1, floatA(0x80800000), none(), -1, -1},
    {"unsigned 16 bits to float", "FLO1632U", intA(2, 0xFFFE), none(), -1, floatA(0x8E7FFE00), none(), -1, -1},
    {"signed 24 bits to float", "FLO2432S", intA(3, 0xFFFFFF), none(), -1, floatA(kMinusOne), none(), -1, -1},
    {"unsigned 24 bits to float", "FLO2432U", intA(3, 10), none(), -1, floatA(kTen), none(), -1, -1},
    {"32 bits to float rounds to even", "FLO3232S", intA(4, 16777217), none(), -1, floatA(0x97000000), none(), -1,
     -1},
    {"unsigned 32 bits to float", "FLO3232U", intA(4, 0x80000000), none(), -1, floatA(0x9E000000), none(), -1, -1},
    // Comparisons: the truth in W.
    {"less than, true", "TALTB32", floatA(kOne), floatB(kTwoAndHalf), -1, none(), none(), 1, -1},
    {"less than, equal operands", "TALTB32", floatA(kTwoAndHalf), floatB(kTwoAndHalf), -1, none(), none(), 0, -1},
    {"less or equal, equal operands", "TALEB32", floatA(kTwoAndHalf), floatB(kTwoAndHalf), -1, none(), none(), 1,
     -1},
    {"greater than with negative operands", "TAGTB32", floatA(kMinusOne), floatB(kMinusTwoAndHalf), -1, none(),
     none(), 1, -1},
    {"greater or equal, false", "TAGEB32", floatA(kMinusOne), floatB(kOne), -1, none(), none(), 0, -1},
    {"equal: -0.0 and 0.0", "TAEQB32", floatA(kMinusZero), floatB(kZero), -1, none(), none(), 1, -1},
    {"equal: different values", "TAEQB32", floatA(kOne), floatB(kMinusOne), -1, none(), none(), 0, -1},
    // A NaN is unordered: no relation holds, equality with itself neither.
    {"less than, NaN", "TALTB32", floatA(kNan), floatB(kOne), -1, none(), none(), 0, -1},
    {"less or equal, NaN", "TALEB32", floatA(kOne), floatB(kNan), -1, none(), none(), 0, -1},
    {"greater than, NaN", "TAGTB32", floatA(kNan), floatB(kMinusOne), -1, none(), none(), 0, -1},
    {"greater or equal, two NaNs", "TAGEB32", floatA(kNan), floatB(kNan), -1, none(), none(), 0, -1},
    {"equal: a NaN and itself", "TAEQB32", floatA(kNan), floatB(kNan), -1, none(), none(), 0, -1},
    // Powers of two.
    {"pow2x16 of 15", "pow2x16", none(), none(), 15, none(), none(), -1, 0x8000},
    {"pow2x16 of 0", "pow2x16", none(), none(), 0, none(), none(), -1, 0x0001},
    {"pow2x16 of 16", "pow2x16", none(), none(), 16, none(), none(), -1, 0x0000},
    {"pow2x8 of 7", "pow2x8", none(), none(), 7, none(), none(), -1, (kJunk << 8) | 0x80},
};

// Stores the low byte first. 1234 is 0x04D2, so intA(2, 1234) puts 0xD2 at 0x16 and 0x04 at 0x17.
void putValue(Cpu &cpu, std::uint16_t block, const Value &v)
{
    for (int i = 0; i < v.width; ++i)
        cpu.setData(block + static_cast<std::uint16_t>(v.offset + i), static_cast<std::uint8_t>(v.bits >> (8 * i)));
}

// Every byte of the block: the value's where it lies, junk elsewhere.
void expectBlock(const Cpu &cpu, std::uint16_t block, int size, const Value &v, const char *what)
{
    // Walks the whole block, not just the value, so a stray or missing write shows up too. For
    // intA(1, 28) only byte 7 of A may be 28; the other eight must be junk.
    for (int i = 0; i < size; ++i) {
        const bool inValue = v.offset >= 0 && i >= v.offset && i < v.offset + v.width;
        const std::uint8_t expected = inValue ? static_cast<std::uint8_t>(v.bits >> (8 * (i - v.offset))) : kJunk;
        EXPECT_EQ(cpu.data(block + static_cast<std::uint16_t>(i)), expected) << what << " byte " << i;
    }
}

class MathTest : public ::testing::TestWithParam<MathCase> {};

TEST_P(MathTest, ComputesTheContractAndJunksTheRest)
{
    const MathCase &c = GetParam();
    const auto symbols = fixtureSymbols();
    Cpu cpu(0x1000);
    for (int i = 0; i < MathStandIns::routineCount(); ++i)
        cpu.setProgramWords(kRoutines + 2 * static_cast<std::uint32_t>(i), {op(RETURN, {0})});
    cpu.setProgramWords(kCallOrigin, program({call(symbols.at(c.routine)), {op(SLEEP)}}));
    cpu.setPc(kCallOrigin);
    MathStandIns math;
    std::string error;
    // A failed attach ends the test here, as a run without resolved routines would only add
    // misleading mismatches.
    ASSERT_TRUE(math.attach(cpu, lookupIn(symbols), error)) << error;
    // The core is given a pointer, so math must stay alive while the program runs.
    cpu.setStandIns(&math);
    putValue(cpu, kA, c.a);
    putValue(cpu, kB, c.b);
    // The power-of-two rows pass their argument in W, and 0 is one of those arguments, hence the
    // test for a negative mark.
    if (c.w >= 0)
        cpu.setW(static_cast<std::uint8_t>(c.w));
    // What the routines keep.
    cpu.setFsr(0, 0x123);
    // FSR1 points at the next free byte of a stack that grows upward. The byte at 0x150 is
    // expected to be overwritten, while 0x14F below it must survive.
    cpu.setFsr(1, 0x150);
    cpu.setFsr(2, 0x140);
    // The three bytes differ, so a change or swap in any of them is noticed.
    cpu.setTblptr(0x012345);
    cpu.setData(0x14F, 0x77);  // the last pushed byte, below the free one

    // CALL, RETURN and SLEEP are all there is to run. The limit of 10 turns a program that fails
    // to come back into a failed check instead of a hang.
    ASSERT_EQ(cpu.run(10), Outcome::Stopped) << cpu.message();
    EXPECT_EQ(cpu.pc(), kCallOrigin + 4);
    expectBlock(cpu, kA, kASize, c.resultA, "A");
    // No routine returns anything in B, so its inputs must be gone afterwards, for comparisons as
    // well.
    expectBlock(cpu, kB, kBSize, none(), "B");
    expectBlock(cpu, kR, kRSize, c.resultR, "REMB");
    EXPECT_EQ(cpu.w(), c.wAfter >= 0 ? c.wAfter : kJunk);
    const int prod = cpu.data(sfr::PRODL) | (cpu.data(sfr::PRODH) << 8);
    // For pow2x8 the row itself carries junk in the high byte, because the result fills PRODL
    // alone.
    EXPECT_EQ(prod, c.prodAfter >= 0 ? c.prodAfter : (kJunk << 8 | kJunk));
    // STATUS has five flag bits and BSR four bits, so the junk is cut to the bits that exist.
    EXPECT_EQ(cpu.status(), kJunk & 0x1F);
    EXPECT_EQ(cpu.bsr(), kJunk & 0x0F);
    EXPECT_EQ(cpu.data(sfr::TABLAT), kJunk);
    EXPECT_EQ(cpu.data(0x150), kJunk);  // the free byte at FSR1
    EXPECT_EQ(cpu.data(0x14F), 0x77);
    EXPECT_EQ(cpu.fsr(0), 0x123);
    EXPECT_EQ(cpu.fsr(1), 0x150);
    EXPECT_EQ(cpu.fsr(2), 0x140);
    EXPECT_EQ(cpu.tblptr(), 0x012345u);
}

INSTANTIATE_TEST_SUITE_P(Table, MathTest, ::testing::ValuesIn(kMathCases),
                         testName<::testing::TestParamInfo<MathCase>>);

// Every routine has a case above.
TEST(MathStandIns, EveryRoutineIsCovered)
{
    // Ties the table to the routine list: a routine added to MathStandIns without a row in
    // kMathCases fails here by name.
    for (int i = 0; i < MathStandIns::routineCount(); ++i) {
        bool covered = false;
        // The names are C strings from different places, so they are compared by content; == would
        // compare pointers.
        for (const MathCase &c : kMathCases)
            covered = covered || std::strcmp(c.routine, MathStandIns::routineName(i)) == 0;
        EXPECT_TRUE(covered) << MathStandIns::routineName(i);
    }
}

// With an empty symbol table attach must succeed: the registers are demanded only once a routine
// is found.
TEST(MathStandIns, AProgramWithoutRoutinesNeedsNoRegisters)
{
    Cpu cpu(0x1000);
    MathStandIns math;
    std::string error;
    const std::map<std::string, std::uint32_t> symbols;
    EXPECT_TRUE(math.attach(cpu, lookupIn(symbols), error));
}

// Breaks one register per case in an otherwise valid table. The whole error text is compared, so
// rewording a message in attach means changing it here too.
TEST(MathStandIns, RegistersMustBeThereInTheirLayout)
{
    struct Broken {
        const char *name;
        std::string change;  // register to move (by one) or to drop
        bool drop;
        const char *message;
    };
    const Broken kBroken[] = {
        {"a missing register", "REMB2", true, "the program calls math routines but does not define REMB2"},
        {"AEXP away from AARGB0", "AEXP", false, "math register AEXP at 0x1A breaks the layout (0x18 expected)"},
        {"BARGB1 out of order", "BARGB1", false, "math register BARGB1 at 0x1D breaks the layout (0x1B expected)"},
    };
    for (const Broken &b : kBroken) {
        auto symbols = fixtureSymbols();
        // The shift is two bytes: AEXP goes from 0x18 to 0x1A, and BARGB1 from 0x1B to 0x1D, where
        // BEXP already is. These are the addresses the expected messages quote.
        if (b.drop)
            symbols.erase(b.change);
        else
            symbols[b.change] += 2;
        Cpu cpu(0x1000);
        MathStandIns math;
        std::string error;
        EXPECT_FALSE(math.attach(cpu, lookupIn(symbols), error)) << b.name;
        EXPECT_EQ(error, b.message) << b.name;
    }
}

TEST(MathStandIns, RoutineOutsideProgramMemoryIsRefused)
{
    // The registers stay in their valid layout, so the address of FPA32, which lies past the end
    // of this small core's program memory, is the one thing attach can object to.
    auto symbols = fixtureSymbols();
    symbols["FPA32"] = 0x2000;
    Cpu cpu(0x1000);
    MathStandIns math;
    std::string error;
    EXPECT_FALSE(math.attach(cpu, lookupIn(symbols), error));
    EXPECT_EQ(error, "routine FPA32 lies outside program memory");
}

} // namespace
