// The sequence runner itself: routines with inputs and outputs in
// variables near and far, W, FSR0 and the frame, branches bound and resolved
// as the optimizer does, case labels, and the failures it reports instead of
// crashing (a literal branch leaving its routine, a label placed nowhere, a
// routine that never returns).
#include <gtest/gtest-spi.h>

#include "gen16seq.h"
#include "gendalvo16.h"
#include "instdalvo.h"
#include "ltinstop.h"
#include "sequence_runner.h"
#include "targetsymbols.h"

namespace {

class RunnerTest : public SequenceRunTest {};

TEST_F(RunnerTest, SixteenBitAddIntoAFarVariable)
{
    const SymOffset a = var("a", 2), b = var("b", 2), r = var("r", 2, V_FAR);
    const int add = routine("add", [&] {
        emitMovlb(r, pos());
        gen16BinaryOp(ADDWF, ADDWFC, r, a, b, ACCESS_BANK, pos());
    });
    ASSERT_TRUE(build());
    // The far variable lies outside the access bank.
    EXPECT_GE(address(r), 0x60);
    for (uint32_t x : {0x0000u, 0x00FFu, 0x7FFFu, 0xFFFFu})
        for (uint32_t y : {0x0001u, 0x0100u, 0x8001u}) {
            start(add);
            setVar(a, x);
            setVar(b, y);
            ASSERT_TRUE(run());
            EXPECT_EQ(varValue(r), (x + y) & 0xFFFF) << code(add);
            EXPECT_EQ(varValue(a), x);
            const std::vector<uint16_t> changed = written();
            for (uint16_t at : changed)
                EXPECT_TRUE(at == address(r) || at == address(r) + 1) << at;
        }
}

TEST_F(RunnerTest, InputsInWFsr0AndTheFrame)
{
    const SymOffset v = var("v", 2), s = var("s", 2), d = var("d", 2);
    // The value at FSR0 += s; the frame slot whose offset is in W into d;
    // the frame slot at 4 += 0x0101.
    const int indirect = routine("indirect", [&] { gen16IndAddAssign(s, ACCESS_BANK, pos()); });
    const int load = routine("load", [&] { gen16LoadFrame(d, pos()); });
    const int frameAdd = routine("frameAdd", [&] { gen16FrameAddAssignLiteral(4, 0x0101, pos()); });
    ASSERT_TRUE(build());

    start(indirect);
    setVar(v, 0x12FF);
    setVar(s, 0x0001);
    setFsr(0, address(v));
    ASSERT_TRUE(run());
    EXPECT_EQ(varValue(v), 0x1300u);
    EXPECT_EQ(fsr(0), address(v));

    start(load);
    setFrame(-6, 0xBEEF, 2);
    setW(static_cast<uint8_t>(-6));
    ASSERT_TRUE(run());
    EXPECT_EQ(varValue(d), 0xBEEFu);
    EXPECT_EQ(fsr(2), kFrame);

    start(frameAdd);
    setFrame(4, 0x12FF, 2);
    ASSERT_TRUE(run());
    EXPECT_EQ(frame(4, 2), 0x1400u);
    EXPECT_EQ(fsr(2), kFrame);
    EXPECT_EQ(written(), (std::vector<uint16_t>{static_cast<uint16_t>(kFrame + 4), static_cast<uint16_t>(kFrame + 5)}));
}

TEST_F(RunnerTest, BranchesToLabelsAndSkips)
{
    const SymOffset x = var("x", 2);
    SymtblEntry *one = label("one");
    SymtblEntry *two = label("two");
    // A forward branch by symbol and a skip by count over the probe.
    const int pick = routine("pick", [&] {
        gen16Test(x, ACCESS_BANK, pos());
        ocAddBranchTo(one, pos());
        ocAddBranchTo(two, pos());
    }, [&] {
        caseExit(one, 1);
        caseExit(two, 2);
    });
    const int eq = routine("eq", [&] { gen16CmpEqLiteral(x, ACCESS_BANK, 0x1234, pos()); }, [&] { skipProbe(); });
    ASSERT_TRUE(build());
    // gen16Test skips the next instruction when x is 0.
    for (uint32_t value : {0x0000u, 0x0001u, 0x0100u}) {
        start(pick);
        setVar(x, value);
        ASSERT_TRUE(run());
        EXPECT_EQ(wreg(), value == 0 ? 2 : 1) << value;
    }
    for (uint32_t value : {0x1234u, 0x1235u, 0x1334u}) {
        start(eq);
        setVar(x, value);
        ASSERT_TRUE(run());
        EXPECT_EQ(varValue(probe), value == 0x1234 ? 0u : 1u) << value;
    }
}

TEST_F(RunnerTest, MathRoutinesRunAsStandIns)
{
    const auto symbol = [](const char *name) {
        for (int i = 0; i < kTargetSymbolCount; ++i) {
            if (std::string(targetSymbolName(i)) == name)
                return targetSymbol(i);
        }
        return static_cast<SymtblEntry *>(nullptr);
    };
    SymtblEntry *multiply = symbol("FXM1616U");
    ASSERT_NE(multiply, nullptr);
    const int call = routine("call", [&] { genCall(multiply, pos()); });
    ASSERT_TRUE(build());
    // A 2-byte value lies little-endian from AARGB1 (BARGB1), the 4-byte
    // product from AARGB3.
    start(call);
    setVar(symAt(symbol("AARGB1")), 0x1234, 2);
    setVar(symAt(symbol("BARGB1")), 0x0101, 2);
    ASSERT_TRUE(run());
    EXPECT_EQ(varValue(symAt(symbol("AARGB3")), 4), 0x1234u * 0x0101u);
}

TEST_F(RunnerTest, ABranchLeavingTheRoutineFailsTheBuild)
{
    routine("out", [&] { ocAddBzOffset(3, pos()); });
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(build()), "the literal branch 3 leaves the routine");
}

TEST_F(RunnerTest, ALabelPlacedNowhereFailsTheBuild)
{
    SymtblEntry *nowhere = label("nowhere");
    routine("lost", [&] { ocAddBranchTo(nowhere, pos()); });
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(build()), "the label 'nowhere' is placed nowhere");
}

TEST_F(RunnerTest, ARoutineThatNeverReturnsFailsItsRun)
{
    SymtblEntry *loop = label("loop");
    const int endless = routine("endless", [&] {
        ocAddLabel(loop, pos());
        emitMovlw(1, pos());
        ocAddBranchTo(loop, pos());
    });
    ASSERT_TRUE(build());
    start(endless);
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(run()), "step limit");
}

} // namespace
