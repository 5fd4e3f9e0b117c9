// Interrupt routines in the running program: a main that multiplies,
// divides, reads program memory and calls (directly, through a pointer, the
// math library) keeps its results whatever instruction boundary a high- or
// low-priority interrupt comes at, or a high one inside the low one, with
// routines that do the same, one of them only through a function of another
// file that divides and uses floats; a section of more than 255 bytes in a
// save list comes back whole; dalvosim's interrupt options.
//
// Also: a routine and main that share another file's -Ol+ function, whose
// section the routine saves, under timers; and the largest save list a stack
// of one bank holds, as the compiler's count of the routine's entry gives
// it, run with the stack check.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "dalvocpu.h"
#include "dalvointerrupt.h"
#include "dalvoload.h"
#include "dalvomath.h"
#include "runtimefixture.h"

namespace {

using runtime::Scratch;

// The program. Its arithmetic stays within unsigned ints and longs and casts
// every narrower result, so that its values are the same with and without
// C's promotions (-Oi+); the host below computes them.
const char kProgram[] = R"(
extern volatile near unsigned char INTCON;
typedef unsigned char u8;
typedef unsigned int u16;
typedef unsigned long u32;
rom const u8 btab[8] = {3, 141, 59, 26, 53, 58, 97, 93};
rom const u16 wtab[4] = {2384, 62643, 38327, 9502};
u16 m_prod, m_rom16, m_call, m_ind, m_div;
u32 m_wide;
u8 m_rom;
u16 h_acc, h_out, l_acc, l_far;
u32 h_wide;
u8 l_out;
u16 far_div(u16 a);

u16 mix(u16 a, u8 b)
{
    return (u16)(a * (u16)b) + (u16)(u8)(btab[b & 7] ^ (u8)(a >> 3));
}
u16 (*mixer)(u16, u8) = mix;

#pragma interrupt high_isr
void high_isr(void)
{
    h_acc = (u16)(h_acc * 7u) + mix(h_acc, 5) + wtab[1];
    h_wide = h_wide * 3ul + (u32)h_acc;
    h_out = (u16)(h_wide / 10ul);
}

#pragma interruptlow low_isr
void low_isr(void)
{
    l_acc = mixer(l_acc + 1u, 9) ^ wtab[2];
    l_out = (u8)((u8)(l_acc * 3u) + btab[5]);
    l_far = far_div(l_acc);
}

#pragma code high_vector=0x08
void high_vector(void)
{
    _asm goto high_isr _endasm
}
#pragma code low_vector=0x18
void low_vector(void)
{
    _asm goto low_isr _endasm
}
#pragma code

void main(void)
{
    u8 i;
    u16 a = 1234;
    INTCON = 0xC0;
    for (i = 0; i < 2; i++) {
        m_prod = a * (u16)(u8)(i + 3);
        m_wide = (u32)m_prod * 40503ul;
        m_rom = btab[i + 2];
        m_rom16 += wtab[i];
        m_call += mix(m_prod, i);
        m_ind ^= mixer(a, (u8)(i * 5));
        m_div = (u16)(m_wide / 77ul) + m_prod % 13u;
        a = a * 5u + 1u;
    }
}
)";

// The low routine's helper in a file of its own: the routine calls no math
// routine itself, the helper does (a 32-bit product and quotient, a float
// product and its conversion back).
const char kHelper[] = R"(
typedef unsigned int u16;
typedef unsigned long u32;
u16 far_div(u16 a)
{
    return (u16)((u32)a * 40503ul / 311ul) + (u16)((float)a * 0.75f);
}
)";

struct Global {
    const char *name;
    std::uint32_t size;
    std::uint32_t value;
};

// What the program leaves, computed on the host: main's globals, and the
// routines' after one run of each.
std::vector<Global> expectedGlobals()
{
    const std::uint8_t btab[8] = {3, 141, 59, 26, 53, 58, 97, 93};
    const std::uint16_t wtab[4] = {2384, 62643, 38327, 9502};
    const auto mix = [&](std::uint16_t a, std::uint8_t b) {
        return static_cast<std::uint16_t>(static_cast<std::uint16_t>(a * b) +
                                          static_cast<std::uint8_t>(btab[b & 7] ^ static_cast<std::uint8_t>(a >> 3)));
    };
    std::uint16_t prod = 0, rom16 = 0, call = 0, ind = 0, div = 0, a = 1234;
    std::uint32_t wide = 0;
    std::uint8_t rom = 0;
    for (unsigned i = 0; i < 2; ++i) {
        prod = static_cast<std::uint16_t>(a * (i + 3));
        wide = static_cast<std::uint32_t>(prod) * 40503u;
        rom = btab[i + 2];
        rom16 = static_cast<std::uint16_t>(rom16 + wtab[i]);
        call = static_cast<std::uint16_t>(call + mix(prod, static_cast<std::uint8_t>(i)));
        ind = static_cast<std::uint16_t>(ind ^ mix(a, static_cast<std::uint8_t>(i * 5)));
        div = static_cast<std::uint16_t>(wide / 77u + prod % 13u);
        a = static_cast<std::uint16_t>(a * 5u + 1u);
    }
    const std::uint16_t hAcc = static_cast<std::uint16_t>(0 + mix(0, 5) + wtab[1]);
    const std::uint32_t hWide = hAcc;
    const std::uint16_t lAcc = static_cast<std::uint16_t>(mix(1, 9) ^ wtab[2]);
    const std::uint16_t lFar = static_cast<std::uint16_t>(static_cast<std::uint32_t>(lAcc) * 40503u / 311u +
                                                          static_cast<std::uint16_t>(static_cast<float>(lAcc) * 0.75f));
    return {{"m_prod", 2, prod},
            {"m_wide", 4, wide},
            {"m_rom", 1, rom},
            {"m_rom16", 2, rom16},
            {"m_call", 2, call},
            {"m_ind", 2, ind},
            {"m_div", 2, div},
            {"h_acc", 2, hAcc},
            {"h_wide", 4, hWide},
            {"h_out", 2, static_cast<std::uint16_t>(hWide / 10u)},
            {"l_acc", 2, lAcc},
            {"l_out", 1, static_cast<std::uint8_t>(lAcc * 3u + btab[5])},
            {"l_far", 2, lFar}};
}

// Requests at absolute step counts (the core's step count goes on across
// the runs of one core).
class At : public dalvo::InterruptSource {
public:
    std::uint64_t high = kNever, low = kNever;
    void beforeStep(dalvo::Cpu &cpu) override
    {
        if (cpu.steps() == high)
            cpu.requestInterrupt(true);
        if (cpu.steps() == low)
            cpu.requestInterrupt(false);
    }
    static constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();
};

std::uint32_t read(const dalvo::Cpu &cpu, const dalvo::Executable &program, const Global &g)
{
    dalvo::Symbol symbol;
    EXPECT_TRUE(program.find(g.name, symbol)) << g.name;
    std::uint32_t value = 0;
    for (std::uint32_t b = 0; b < g.size; ++b)
        value |= static_cast<std::uint32_t>(cpu.data(symbol.value + b)) << (8 * b);
    return value;
}

// Runs the program from reset on the core (reused: data memory cleared,
// the stack check starting again, the step count going on); false when it
// did not stop.
bool runOnce(dalvo::Cpu &cpu, const dalvo::Executable &program, At &at)
{
    static const std::vector<std::uint8_t> zeros(dalvo::kDataSize, 0);
    cpu.restoreData(zeros.data());
    std::uint32_t stackStart = 0, stackSize = 0;
    program.stack(stackStart, stackSize);
    cpu.setStackCheck(stackStart, stackSize);
    cpu.restartAt(0);
    cpu.setInterruptSource(&at);
    return cpu.run(1000000) == dalvo::Outcome::Stopped;
}

class InterruptRun : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(InterruptRun, MainKeepsItsResultsWhereverTheInterruptComes)
{
    const std::vector<std::string> &options = GetParam();
    Scratch dir;
    std::string message;
    ASSERT_TRUE(runtime::compileC(dir, "prog", kProgram, options, message)) << message;
    ASSERT_TRUE(runtime::compileC(dir, "helper", kHelper, options, message)) << message;
    ASSERT_TRUE(runtime::linkWithFixtures({dir.path("prog.o"), dir.path("helper.o")}, dir.path("prog.cof"), message))
        << message;
    dalvo::Executable program;
    ASSERT_TRUE(program.read(dir.path("prog.cof"), message)) << message;
    dalvo::Cpu cpu(program.programSize());
    program.load(cpu);
    dalvo::MathStandIns math;
    ASSERT_TRUE(math.attach(cpu, program.symbolValues(), message)) << message;
    cpu.setStandIns(&math);
    std::uint32_t stackStart = 0, stackSize = 0;
    ASSERT_TRUE(program.stack(stackStart, stackSize));
    cpu.setStackCheck(stackStart, stackSize);
    dalvo::Symbol mainSymbol;
    ASSERT_TRUE(program.find("main", mainSymbol));

    // Without interrupts: main's steps, from its first instruction to its
    // return; the routines' globals stay 0.
    const std::vector<Global> want = expectedGlobals();
    At none;
    const std::uint64_t base = cpu.steps();
    std::uint64_t first = 0, last = 0;
    cpu.restartAt(0);
    cpu.setInterruptSource(&none);
    while (cpu.step()) {
        if (first == 0 && cpu.pc() == mainSymbol.value)
            first = cpu.steps() - base;
        if (first != 0 && last == 0 && cpu.stackDepth() == 0)
            last = cpu.steps() - base;
    }
    ASSERT_EQ(cpu.outcome(), dalvo::Outcome::Stopped) << cpu.message();
    ASSERT_GT(last, first);
    for (const Global &g : want)
        EXPECT_EQ(read(cpu, program, g), g.name[0] == 'm' ? g.value : 0u) << g.name << " without interrupts";

    // One interrupt at each boundary of main: high, low, and every third
    // boundary a low one with a high one inside it, at a point that moves
    // through the low routine.
    int wrong = 0;
    for (std::uint64_t k = first; k <= last && wrong < 5; ++k) {
        for (int kind = 0; kind < 3; ++kind) {
            if (kind == 2 && k % 3 != 0)
                continue;
            At at;
            const std::uint64_t start = cpu.steps();
            if (kind == 0 || kind == 2)
                at.high = start + k + (kind == 2 ? 1 + k % 97 : 0);
            if (kind == 1 || kind == 2)
                at.low = start + k;
            const std::uint64_t highBefore = cpu.interruptsTaken(true), lowBefore = cpu.interruptsTaken(false);
            const char *what[] = {"high", "low", "low, then high inside it"};
            if (!runOnce(cpu, program, at)) {
                ADD_FAILURE() << what[kind] << " at main's step " << k << ": " << cpu.message();
                ++wrong;
                continue;
            }
            EXPECT_EQ(cpu.interruptsTaken(true) - highBefore, kind != 1 ? 1u : 0u) << k;
            EXPECT_EQ(cpu.interruptsTaken(false) - lowBefore, kind != 0 ? 1u : 0u) << k;
            for (const Global &g : want) {
                const bool routineRan = (g.name[0] == 'h' && kind != 1) || (g.name[0] == 'l' && kind != 0);
                const std::uint32_t expected = g.name[0] == 'm' || routineRan ? g.value : 0u;
                if (read(cpu, program, g) != expected) {
                    ADD_FAILURE() << g.name << " = " << read(cpu, program, g) << ", not " << expected << ", with "
                                  << what[kind] << " at main's step " << k;
                    ++wrong;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Options, InterruptRun,
                         ::testing::Values(std::vector<std::string>{}, std::vector<std::string>{"-O-"},
                                           std::vector<std::string>{"-ls"}, std::vector<std::string>{"-Oi+"},
                                           std::vector<std::string>{"-Oi+", "-O-", "-ls"},
                                           std::vector<std::string>{"-Oa+"}, std::vector<std::string>{"-k"}),
                         [](const ::testing::TestParamInfo<std::vector<std::string>> &info) {
                             std::string name = info.param.empty() ? "default" : "";
                             for (const std::string &o : info.param)
                                 for (char c : o)
                                     name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// A routine that overwrites a user section of 300 bytes and names it in its
// save list: the section comes back whole, the 44 bytes above 256 too. The
// bytes go through the software stack, which must hold them: a stack of two
// banks, so -ls.
TEST(InterruptRunSaveList, ASectionOfMoreThan255BytesComesBackWhole)
{
    const char source[] = R"(
extern volatile near unsigned char INTCON;
#pragma udata bigtable
unsigned char table[300];
#pragma udata
unsigned int total, hits;

#pragma interrupt isr save=section("bigtable")
void isr(void)
{
    unsigned int j;
    for (j = 0; j < 300; j++)
        table[j] = 0xAA;
    hits++;
}
#pragma code high_vector=0x08
void high_vector(void)
{
    _asm goto isr _endasm
}
#pragma code

void main(void)
{
    unsigned int j;
    for (j = 0; j < 300; j++)
        table[j] = (unsigned char)j;
    INTCON = 0xC0;
    for (j = 0; j < 300; j++)
        total += table[j];
}
)";
    const char linkerFile[] = "CODEPAGE   NAME=vectors   START=0x0    END=0x29   PROTECTED\n"
                              "CODEPAGE   NAME=page      START=0x2A   END=0x7FFF\n"
                              "ACCESSBANK NAME=accessram START=0x0    END=0x5F\n"
                              "DATABANK   NAME=gpr0      START=0x60   END=0xFF\n"
                              "DATABANK   NAME=gpr12     START=0x100  END=0x2FF  PROTECTED\n"
                              "DATABANK   NAME=gpr3      START=0x300  END=0x3FF\n"
                              "DATABANK   NAME=stack     START=0x400  END=0x5FF  PROTECTED\n"
                              "ACCESSBANK NAME=accesssfr START=0xF60  END=0xFFF  PROTECTED\n"
                              "STACK SIZE=0x200 RAM=stack\n"
                              "SECTION    NAME=bigtable  RAM=gpr12\n";
    Scratch dir;
    std::string message;
    ASSERT_TRUE(runtime::compileC(dir, "big", source, {"-ls"}, message)) << message;
    dir.write("big.lkr", linkerFile);
    ASSERT_TRUE(runtime::linkWithFixtures({dir.path("big.o")}, dir.path("big.cof"), message, dir.path("big.lkr")))
        << message;
    // Interrupts in main's sum; the routine takes some 12000 instructions.
    const runtime::Result r = runtime::simulate(
        {"--check-stack", "--irq-high", "4000,7000,20000,21000", "--print", "total:2", "--print", "hits:2"},
        dir.path("big.cof"));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    unsigned total = 0;
    for (unsigned j = 0; j < 300; ++j)
        total += j & 0xFF;
    EXPECT_NE(r.out.find("total = " + std::to_string(total) + " "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("hits = 3 "), std::string::npos) << "the requests inside the routine wait as one\n"
                                                          << r.out;
}

// The routine and main call a function of another file compiled with -Ol+,
// whose parameters and locals are that file's static objects: without
// save= a timer's routine overwrites main's arguments in the middle of its
// calls, so the compiler refuses the routine's call (1230); saving the
// other file's section that holds them gives every result right, whatever
// the timer's period.
TEST(InterruptRunStaticParameters, TheRoutineSavesTheSectionOfAnotherFilesFunction)
{
    const std::string helper = R"(
unsigned int scale(unsigned int a, unsigned int b)
{
    unsigned int r;
    r = a * 7u + b;
    return r;
}
)";
    const std::string program = R"(
extern volatile near unsigned char INTCON;
unsigned int scale(unsigned int a, unsigned int b);
unsigned int wrong, ticks, acc;
#pragma interrupt tick SAVE
void tick(void)
{
    ticks++;
    acc = scale(ticks, 3u);
}
#pragma code high_vector=0x08
void high_vector(void)
{
    _asm goto tick _endasm
}
#pragma code
int main(void)
{
    unsigned int i, k;
    INTCON = 0xC0;
    for (k = 0; k < 6; k++)
        for (i = 0; i < 40; i++)
            if (scale(i, k) != i * 7u + k)
                wrong++;
    INTCON = 0;
    return 0;
}
)";
    const auto with = [&](const std::string &save) {
        std::string text = program;
        text.replace(text.find("SAVE"), 4, save);
        return text;
    };
    Scratch dir;
    std::string message;
    ASSERT_TRUE(runtime::compileC(dir, "scale", helper, {"-Ol+"}, message)) << message;
    EXPECT_FALSE(runtime::compileC(dir, "prog", with(""), {"-Ol+"}, message));
    EXPECT_NE(message.find("prog.c:9:Error [1230] 'scale' keeps parameter 1, parameter 2 in static objects"),
              std::string::npos)
        << message;
    ASSERT_TRUE(runtime::compileC(dir, "prog", with("save=section(\".udata_scale.o\")"), {"-Ol+"}, message))
        << message;
    ASSERT_TRUE(runtime::linkWithFixtures({dir.path("prog.o"), dir.path("scale.o")}, dir.path("prog.cof"), message))
        << message;
    for (const char *period : {"311", "400", "997"}) {
        const runtime::Result r = runtime::simulate(
            {"--check-stack", "--timer-high", period, "--print", "wrong:2", "--print", "ticks:2"}, dir.path("prog.cof"));
        ASSERT_EQ(r.status, 0) << period << "\n" << r.out << r.err;
        EXPECT_NE(r.out.find("wrong = 0 "), std::string::npos) << period << "\n" << r.out;
        EXPECT_EQ(r.out.find("ticks = 0 "), std::string::npos) << period << "\n" << r.out;
    }
}

// Without -ls the stack is one bank: a routine's entry that needs more than
// 256 bytes of it is refused (1232), one that needs 256 runs with the
// stack check on when the interrupt comes as main starts (its stack
// empty), and its save list comes back whole. The count the refusal names
// gives the largest list that fits.
TEST(InterruptRunSaveList, TheEntryThatFillsTheBankRunsOneByteMoreIsRefused)
{
    struct Case {
        const char *what;
        const char *pragma;
        const char *body;
        const char *vector;
    };
    const Case cases[] = {
        {"high priority, a byte counted", "#pragma interrupt isr save=big", "big[0]++;", "high_vector=0x08"},
        {"low priority, a product and a table read", "#pragma interruptlow isr save=big",
         "big[0] = (unsigned char)(big[1] * t[big[2] & 3]);", "low_vector=0x18"},
    };
    for (const Case &c : cases) {
        const auto source = [&](unsigned size) {
            return "extern volatile near unsigned char INTCON;\n"
                   "rom const unsigned char t[4] = {3, 5, 7, 9};\n"
                   "unsigned char big[" + std::to_string(size) + "];\n" + c.pragma + "\n"
                   "void isr(void)\n{\n    " + c.body + "\n}\n"
                   "#pragma code " + c.vector + "\nvoid vector(void)\n{\n    _asm goto isr _endasm\n}\n"
                   "#pragma code\n"
                   "void main(void)\n{\n    big[1] = 6;\n    big[2] = 1;\n    INTCON = 0xC0;\n    INTCON = 0;\n}\n";
        };
        Scratch dir;
        std::string message;
        ASSERT_FALSE(runtime::compileC(dir, "big", source(300), {}, message)) << c.what;
        unsigned long needs = 0, list = 0;
        const std::size_t at = message.find("Error [1232] interrupt routine 'isr' needs ");
        ASSERT_NE(at, std::string::npos) << c.what << "\n" << message;
        ASSERT_EQ(std::sscanf(message.c_str() + at, "Error [1232] interrupt routine 'isr' needs %lu bytes of the "
                                                     "software stack on entry (%lu",
                              &needs, &list),
                  2)
            << message;
        ASSERT_EQ(list, 300u) << message;
        const unsigned fits = static_cast<unsigned>(256 - (needs - list));
        EXPECT_FALSE(runtime::compileC(dir, "big", source(fits + 1), {}, message)) << c.what;
        EXPECT_NE(message.find("[1232]"), std::string::npos) << c.what << "\n" << message;
        ASSERT_TRUE(runtime::compileC(dir, "big", source(fits), {}, message)) << c.what << "\n" << message;
        ASSERT_TRUE(runtime::linkWithFixtures({dir.path("big.o")}, dir.path("big.cof"), message)) << message;
        const std::string high = std::string(c.vector).find("high") == 0 ? "--irq-high" : "--irq-low";
        const runtime::Result r =
            runtime::simulate({"--check-stack", high, "1", "--print", "big:3"}, dir.path("big.cof"));
        ASSERT_EQ(r.status, 0) << c.what << " with a list of " << fits << " bytes\n" << r.out << r.err;
        EXPECT_NE(r.out.find("(0x010600)"), std::string::npos) << c.what << "\n" << r.out;
    }
}

// dalvosim's options: timers and step lists, and the refusals.
TEST(InterruptRunCommand, OptionsRaiseTheInterrupts)
{
    Scratch dir;
    std::string message;
    ASSERT_TRUE(runtime::compileC(dir, "prog", kProgram, {}, message)) << message;
    ASSERT_TRUE(runtime::compileC(dir, "helper", kHelper, {}, message)) << message;
    ASSERT_TRUE(runtime::linkWithFixtures({dir.path("prog.o"), dir.path("helper.o")}, dir.path("prog.cof"), message))
        << message;
    const std::vector<Global> want = expectedGlobals();
    const std::vector<std::string> prints = {"--print", "m_ind:2", "--print", "h_acc:2", "--print", "l_acc:2"};
    const auto run = [&](std::vector<std::string> options) {
        options.insert(options.end(), prints.begin(), prints.end());
        return runtime::simulate(options, dir.path("prog.cof"));
    };
    const std::string mInd = "m_ind = " + std::to_string(want[5].value) + " ";
    // Requests before main enables them wait; a low one at step 0 runs once.
    runtime::Result r = run({"--irq-low", "0,1,2", "--irq-high", "300"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(mInd), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("h_acc = " + std::to_string(want[7].value) + " "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("l_acc = " + std::to_string(want[10].value) + " "), std::string::npos) << r.out;
    // A timer (the high routine takes some 300 of every 350 instructions).
    r = run({"--timer-high", "350", "--irq-low", "200"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(mInd), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("h_acc = 0 "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("h_acc = " + std::to_string(want[7].value) + " "), std::string::npos) << "more than once\n"
                                                                                            << r.out;
    EXPECT_NE(r.out.find("l_acc = " + std::to_string(want[10].value) + " "), std::string::npos) << r.out;
    for (const std::vector<std::string> &bad :
         {std::vector<std::string>{"--timer-high", "0"}, {"--timer-low", "x"}, {"--irq-high", "5,,6"},
          {"--irq-low", "-1"}, {"--irq-low"}}) {
        r = runtime::simulate(bad, bad.size() == 1 ? "" : dir.path("prog.cof"));
        EXPECT_EQ(r.status, 1) << bad[0];
        EXPECT_NE(r.err.find("dalvosim: " + bad[0]), std::string::npos) << r.err;
    }
}

} // namespace
