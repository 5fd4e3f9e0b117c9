// The simulator's interrupts: the entry (return address, fast-return
// shadows for the high priority, the enable bit cleared, the vector), the
// enable bits that hold a request back, RETFIE's re-enabling, one priority
// inside the other, and the schedule of timers and step lists.
#include <sstream>

#include <gtest/gtest.h>

#include "dalvocpu.h"
#include "dalvoencode.h"
#include "dalvointerrupt.h"

using namespace dalvoenc;
using dalvo::Cpu;
using dalvo::Outcome;

namespace {

constexpr std::uint32_t kMain = 0x200;
constexpr std::uint32_t kHighRoutine = 0x300;
constexpr std::uint32_t kLowRoutine = 0x380;
constexpr std::uint16_t kMainCount = 0x20;  // access-bank bytes the code counts in
constexpr std::uint16_t kHighCount = 0x30;
constexpr std::uint16_t kLowCount = 0x31;
constexpr std::uint8_t kGieh = dalvo::kGieh, kGiel = dalvo::kGiel;
constexpr int kMainSteps = 40;

std::uint16_t incf(std::uint16_t f) { return op(INCF, {f, 1, 0}); }

// Main counts 40 steps, then stops. The high-priority routine changes W,
// STATUS and BSR and returns with RETFIE 1; the low one counts three times
// (room for a high request inside it) and keeps W changed with RETFIE 0.
class Interrupts : public ::testing::Test {
protected:
    // A fresh core with the code loaded.
    void SetUp() override
    {
        cpu = Cpu(0x8000);
        Words main(kMainSteps, incf(kMainCount));
        main.push_back(op(SLEEP));
        cpu.setProgramWords(kMain, main);
        cpu.setProgramWords(dalvo::kHighVector, gotoWords(kHighRoutine));
        cpu.setProgramWords(dalvo::kLowVector, gotoWords(kLowRoutine));
        cpu.setProgramWords(kHighRoutine, {op(MOVLW, {0x55}), op(MOVLB, {3}), op(ADDLW, {0xAB}), incf(kHighCount),
                                           op(RETFIE, {1})});
        cpu.setProgramWords(kLowRoutine, {incf(kLowCount), incf(kLowCount), incf(kLowCount), op(MOVLW, {0x66}),
                                          op(RETFIE, {0})});
        cpu.setPc(kMain);
        cpu.setData(sfr::INTCON, kGieh | kGiel);
    }
    void steps(int n)
    {
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(cpu.step()) << cpu.message();
    }
    std::uint8_t intcon() const { return cpu.data(sfr::INTCON); }

    Cpu cpu{0x8000};
};

TEST_F(Interrupts, HighPriorityEntryAndFastReturn)
{
    steps(2);
    cpu.setW(0x12);
    cpu.setStatus(dalvo::kC);
    cpu.setData(sfr::BSR, 4);
    cpu.requestInterrupt(true);
    // The next step vectors and runs the vector's GOTO.
    steps(1);
    EXPECT_EQ(cpu.pc(), kHighRoutine);
    ASSERT_EQ(cpu.stackDepth(), 1u);
    EXPECT_EQ(cpu.stackEntry(0), kMain + 4) << "the address of the instruction that would have run";
    EXPECT_EQ(intcon(), kGiel) << "GIEH cleared";
    EXPECT_FALSE(cpu.interruptPending(true));
    EXPECT_EQ(cpu.interruptsInService(true), 1u);
    steps(5);
    EXPECT_EQ(cpu.pc(), kMain + 4);
    EXPECT_EQ(cpu.w(), 0x12);
    EXPECT_EQ(cpu.status(), dalvo::kC);
    EXPECT_EQ(cpu.bsr(), 4);
    EXPECT_EQ(intcon(), kGieh | kGiel) << "RETFIE sets GIEH again";
    EXPECT_EQ(cpu.interruptsInService(true), 0u);
    ASSERT_EQ(cpu.run(1000), Outcome::Stopped) << cpu.message();
    EXPECT_EQ(cpu.data(kMainCount), kMainSteps);
    EXPECT_EQ(cpu.data(kHighCount), 1);
    EXPECT_EQ(cpu.interruptsTaken(true), 1u);
    EXPECT_EQ(cpu.interruptsTaken(false), 0u);
}

TEST_F(Interrupts, LowPriorityEntryKeepsNoShadow)
{
    cpu.setW(0x12);
    cpu.requestInterrupt(false);
    steps(1);
    EXPECT_EQ(cpu.pc(), kLowRoutine);
    EXPECT_EQ(intcon(), kGieh) << "GIEL cleared";
    ASSERT_EQ(cpu.run(1000), Outcome::Stopped) << cpu.message();
    EXPECT_EQ(cpu.data(kLowCount), 3);
    EXPECT_EQ(cpu.w(), 0x66) << "RETFIE 0 keeps W as the routine left it";
    EXPECT_EQ(intcon(), kGieh | kGiel) << "RETFIE sets GIEL again";
}

TEST_F(Interrupts, EnableBitsHoldRequestsBack)
{
    struct Case {
        std::uint8_t intcon;
        bool high;
        bool taken;
    };
    const Case cases[] = {
        {0, true, false},     {0, false, false},    {kGiel, true, false}, {kGiel, false, false},
        {kGieh, true, true},  {kGieh, false, false}, {kGieh | kGiel, false, true},
    };
    for (const Case &c : cases) {
        SetUp();
        cpu.setData(sfr::INTCON, c.intcon);
        cpu.requestInterrupt(c.high);
        steps(3);
        EXPECT_EQ(cpu.interruptsTaken(c.high) == 1, c.taken) << int(c.intcon) << (c.high ? " high" : " low");
        EXPECT_EQ(cpu.interruptPending(c.high), !c.taken);
    }
    // A request held back is taken once the program sets the bits.
    SetUp();
    cpu.setData(sfr::INTCON, 0);
    cpu.setProgramWords(kMain, {op(NOP), op(MOVLW, {kGieh | kGiel}), op(MOVWF, {sfr::INTCON & 0xFF, 0}), op(SLEEP)});
    cpu.requestInterrupt(false);
    cpu.requestInterrupt(false);
    ASSERT_EQ(cpu.run(100), Outcome::Stopped) << cpu.message();
    EXPECT_EQ(cpu.interruptsTaken(false), 1u) << "two requests before the entry are one";
    EXPECT_EQ(cpu.data(kLowCount), 3);
}

TEST_F(Interrupts, HighInterruptsLowButNotTheOtherWay)
{
    cpu.requestInterrupt(false);
    steps(2);  // the low routine's first count
    cpu.requestInterrupt(true);
    steps(1);
    EXPECT_EQ(cpu.pc(), kHighRoutine);
    EXPECT_EQ(intcon(), 0) << "both bits clear inside both routines";
    EXPECT_EQ(cpu.interruptsInService(false), 1u);
    steps(5);
    EXPECT_EQ(intcon(), kGieh) << "the high RETFIE sets GIEH only";
    EXPECT_EQ(cpu.data(kLowCount), 1);
    ASSERT_EQ(cpu.run(1000), Outcome::Stopped) << cpu.message();
    EXPECT_EQ(cpu.data(kLowCount), 3);
    EXPECT_EQ(cpu.data(kHighCount), 1);
    EXPECT_EQ(intcon(), kGieh | kGiel);

    // A low request inside the high routine waits for its RETFIE; the low
    // one is entered right after it, before main's first instruction.
    SetUp();
    cpu.requestInterrupt(true);
    steps(2);
    cpu.requestInterrupt(false);
    steps(3);
    EXPECT_EQ(cpu.data(kHighCount), 1);
    EXPECT_TRUE(cpu.interruptPending(false));
    steps(2);  // RETFIE 1, then the low vector's GOTO
    EXPECT_EQ(cpu.pc(), kLowRoutine);
    ASSERT_EQ(cpu.stackDepth(), 1u);
    EXPECT_EQ(cpu.stackEntry(0), kMain);
    EXPECT_EQ(cpu.data(kMainCount), 0);
}

TEST_F(Interrupts, AnEntryOnAFullReturnStackIsAFault)
{
    // 31 nested calls of the next word, then the request.
    Words calls;
    for (std::uint32_t i = 0; i < 31; ++i)
        calls.push_back(op(RCALL, {0}));
    calls.push_back(op(SLEEP));
    cpu.setProgramWords(kMain, calls);
    steps(31);
    cpu.requestInterrupt(true);
    EXPECT_FALSE(cpu.step());
    EXPECT_EQ(cpu.outcome(), Outcome::Fault);
    EXPECT_NE(cpu.message().find("return stack overflow"), std::string::npos) << cpu.message();
}

TEST_F(Interrupts, ResetDropsRequests)
{
    cpu.setData(sfr::INTCON, 0);
    cpu.requestInterrupt(true);
    cpu.setProgramWords(kMain, {op(RESET)});
    steps(1);
    EXPECT_FALSE(cpu.interruptPending(true));
    EXPECT_EQ(intcon(), 0) << "the enables are 0 after reset";
}

// The steps at which the routines are entered, with one-instruction
// routines (RETFIE at the vectors) so that every step is counted.
std::vector<std::uint64_t> entries(dalvo::InterruptSchedule &schedule, bool high, std::uint64_t run)
{
    Cpu cpu(0x8000);
    cpu.setProgramWords(kMain, Words(200, op(NOP)));
    cpu.setProgramWords(dalvo::kHighVector, {op(RETFIE, {1})});
    cpu.setProgramWords(dalvo::kLowVector, {op(RETFIE, {0})});
    cpu.setPc(kMain);
    cpu.setData(sfr::INTCON, kGieh | kGiel);
    cpu.setInterruptSource(&schedule);
    std::vector<std::uint64_t> at;
    for (std::uint64_t i = 0; i < run; ++i) {
        const std::uint64_t before = cpu.interruptsTaken(high);
        EXPECT_TRUE(cpu.step()) << cpu.message();
        if (cpu.interruptsTaken(high) != before)
            at.push_back(i);
    }
    return at;
}

TEST(InterruptSchedule, TimersAndStepLists)
{
    dalvo::InterruptSchedule timer;
    timer.addTimer(true, 10);
    EXPECT_EQ(entries(timer, true, 45), (std::vector<std::uint64_t>{10, 20, 30, 40}));
    dalvo::InterruptSchedule list;
    list.addSteps(false, {7, 0, 3, 3});
    list.addSteps(false, {12});
    EXPECT_FALSE(list.empty());
    EXPECT_EQ(entries(list, false, 30), (std::vector<std::uint64_t>{0, 3, 7, 12}));
    // Both at one step: the high one first, the low one right after its RETFIE.
    dalvo::InterruptSchedule both;
    both.addSteps(true, {5});
    both.addSteps(false, {5});
    EXPECT_EQ(entries(both, true, 10), (std::vector<std::uint64_t>{5}));
    dalvo::InterruptSchedule both2;
    both2.addSteps(true, {5});
    both2.addSteps(false, {5});
    EXPECT_EQ(entries(both2, false, 10), (std::vector<std::uint64_t>{6}));
    EXPECT_TRUE(dalvo::InterruptSchedule().empty());
}

// A run that ends at its step limit: main counts in a loop that never ends,
// the routine at the vector runs `length` instructions (NOPs, then RETFIE)
// and the timer requests one every `period` steps. The hint comes when the
// routines took at least half of the steps, and counts them.
TEST(StepLimitHint, WhenTheRoutinesTakeTheSteps)
{
    struct Case {
        const char *name;
        bool high;
        std::uint64_t length, period;  // period 0: no timer
        const char *hint;              // "" for none
    };
    const Case cases[] = {
        {"a high routine longer than its period", true, 30, 20,
         "interrupt routines ran 980 of the 1000 steps: they may take longer than the period of their interrupts"},
        {"a low routine longer than its period", false, 30, 20,
         "interrupt routines ran 980 of the 1000 steps: they may take longer than the period of their interrupts"},
        {"routines of 60 steps every 100: more than half the steps", true, 60, 100,
         "interrupt routines ran 540 of the 1000 steps: they may take longer than the period of their interrupts"},
        {"routines of 40 steps every 100: the program's own loop", true, 40, 100, ""},
        {"short routines: the program's own loop", true, 5, 100, ""},
        {"no interrupts", true, 5, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Cpu cpu(0x8000);
        cpu.setProgramWords(kMain, {incf(kMainCount), op(BRA, {0x7FE})});
        Words routine(c.length - 1, op(NOP));
        routine.push_back(op(RETFIE, {c.high ? 1u : 0u}));
        cpu.setProgramWords(c.high ? dalvo::kHighVector : dalvo::kLowVector, routine);
        cpu.setPc(kMain);
        cpu.setData(sfr::INTCON, kGieh | kGiel);
        dalvo::InterruptSchedule timer;
        timer.addTimer(c.high, c.period);
        cpu.setInterruptSource(&timer);
        ASSERT_EQ(cpu.run(1000), Outcome::StepLimit) << cpu.message();
        EXPECT_EQ(dalvo::stepLimitHint(cpu), c.hint);
    }
}

TEST(InterruptTrace, NamesTheEntry)
{
    Cpu cpu(0x8000);
    cpu.setProgramWords(kMain, {op(NOP), op(SLEEP)});
    cpu.setProgramWords(dalvo::kLowVector, {op(RETFIE, {0})});
    cpu.setPc(kMain);
    cpu.setData(sfr::INTCON, kGieh | kGiel);
    cpu.requestInterrupt(false);
    std::ostringstream trace;
    ASSERT_EQ(cpu.run(10, &trace), Outcome::Stopped);
    EXPECT_EQ(trace.str().substr(0, 31), "------  interrupt, low priority") << trace.str();
    EXPECT_NE(trace.str().find("000018  RETFIE"), std::string::npos) << trace.str();
}

} // namespace
