// The run-time fixtures of the test device, linked and run: the register
// map, the start-up routine (initialised data, main's result), the math
// library's stand-ins, and dalvosim's command line.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "coff.h"
#include "dalvoencode.h"
#include "dalvoload.h"
#include "dalvomath.h"
#include "runtimefixture.h"

using namespace dalvoenc;
using runtime::CodeText;
using runtime::Result;
using runtime::Scratch;

namespace {

// An object holding main and what the description adds.
std::string mainObject(const CodeText &code, const std::string &rest)
{
    // The added description stands before main's symbol and may open sections of its own: the
    // symbol names .code itself, so it does not depend on which section came last.
    return "processor 1d0332\nsection .code code\n" + code.text() + rest +
           "symbol main section=.code type=0x20 class=C_EXT\n";
}

// Builds and links a program; the executable's path.
std::string linkProgram(const Scratch &dir, const std::string &description)
{
    std::string message;
    // A function that returns a value cannot use gtest's ASSERT macros, which return void. A
    // failed build or link is recorded here and the caller goes on with the path, so the first
    // message reported is the one that tells the cause.
    EXPECT_TRUE(runtime::buildObject(dir, "prog.o", description, message)) << message;
    const std::string executable = dir.path("prog.cof");
    EXPECT_TRUE(runtime::linkWithFixtures({dir.path("prog.o")}, executable, message)) << message;
    return executable;
}

// The symbols of an object file by name.
std::map<std::string, syment> symbolsOf(const std::string &path)
{
    std::map<std::string, syment> symbols;
    const std::unique_ptr<Coff> coff = Coff::make(path);
    EXPECT_TRUE(coff) << path;
    if (!coff)
        return symbols;
    for (std::size_t i = 0; i < coff->cSymbolTbl.size(); ++i) {
        // Auxiliary entries take up slots of the COFF symbol table too. Read as symbols, their
        // bytes would give false names and values.
        if (coff->cAuxType[i] != 0)
            continue;
        const syment s = coff->cSymbolTbl[i].sym();
        // A name that occurs twice keeps its last entry, so the map cannot show duplicates.
        symbols[Coff::getName(s, coff->cStringTbl)] = s;
    }
    return symbols;
}

// ---- the register map ----

// The registers the compiler names: every one is defined by sfr.o at the
// address the simulator uses, and the pairs the code generator addresses as
// "register + 1" are consecutive.
TEST(RegisterMap, ObjectAndSimulatorAgree)
{
    // The comparison goes both ways: the first loop finds registers that sfr.o lacks or puts
    // elsewhere, the second finds names in sfr.o that the simulator does not know.
    const auto symbols = symbolsOf(runtime::fixtureDir() + "/sfr.o");
    std::set<std::string> simulated;
    for (const sfr::Register &r : sfr::kRegisters) {
        simulated.insert(r.name);
        // This has to be an ASSERT: at() in the next line throws for a missing name.
        ASSERT_EQ(symbols.count(r.name), 1u) << r.name;
        EXPECT_EQ(symbols.at(r.name).n_value, r.address) << r.name;
        EXPECT_GE(r.address, sfr::kAreaStart) << r.name;
        EXPECT_LE(r.address, sfr::kAreaEnd) << r.name;
    }
    // Every symbol of sfr.o that is not an auxiliary entry counts, so a helper symbol added to
    // that object would fail here as well.
    for (const auto &s : symbols)
        EXPECT_EQ(simulated.count(s.first), 1u) << s.first << " is defined but not simulated";
    const char *const kCompilerRegisters[] = {
        "BSR", "STATUS", "WREG", "FSR0L", "FSR0H", "INDF0", "PREINC0", "POSTINC0", "POSTDEC0", "FSR1L", "FSR1H",
        "INDF1", "PREINC1", "POSTDEC1", "POSTINC1", "FSR2L", "FSR2H", "INDF2", "PREINC2", "POSTINC2", "POSTDEC2",
        "PLUSW2", "PRODL", "PRODH", "TBLPTRL", "TBLPTRH", "TBLPTRU", "TABLAT", "PCL", "PCLATH", "PCLATU"};
    for (const char *name : kCompilerRegisters)
        EXPECT_EQ(simulated.count(name), 1u) << name;
    // The table pointer has three bytes and so needs two pairs. The last pair is no low and high
    // half: POSTINC0 and INDF0 are two ways to access memory through the same pointer, and only
    // their neighbouring addresses matter here.
    const std::pair<unsigned, unsigned> kNext[] = {
        {sfr::FSR0L, sfr::FSR0H}, {sfr::FSR1L, sfr::FSR1H}, {sfr::FSR2L, sfr::FSR2H}, {sfr::PRODL, sfr::PRODH},
        {sfr::TBLPTRL, sfr::TBLPTRH}, {sfr::TBLPTRH, sfr::TBLPTRU}, {sfr::POSTINC0, sfr::INDF0}};
    for (const auto &pair : kNext)
        EXPECT_EQ(pair.first + 1, pair.second) << std::hex << pair.first;
    // Addresses that the linker refuses as MOVFF destinations hold no register
    // that code writes with MOVFF.
    for (const sfr::Register &r : sfr::kRegisters) {
        if (r.address == 0xFF9 || r.address >= 0xFFD) {
            // rfind with position 0 can match only at the start, which makes it a test for the
            // prefix TOS.
            EXPECT_TRUE(std::string(r.name) == "PCL" || std::string(r.name).rfind("TOS", 0) == 0) << r.name;
        }
    }
}

// ---- start-up and main ----

TEST(Startup, StoresMainsResultAndStops)
{
    Scratch dir;
    CodeText code;
    // The address operands are 0 because the linker fills them in. Each relocation names its word
    // by its index within this add call, so 1 and 3 are the two MOVWF. The low byte 0x34 goes to
    // PRODL and the high byte 0x12 to PRODH, which gives 0x1234 = 4660.
    code.add({op(MOVLW, {0x34}), op(MOVWF, {0, 0}), op(MOVLW, {0x12}), op(MOVWF, {0, 0}), op(RETURN, {0})},
             {{1, "sym=PRODL type=F"}, {3, "sym=PRODH type=F"}});
    const std::string exe = linkProgram(dir, mainObject(code, "symbol PRODL class=C_EXT\nsymbol PRODH class=C_EXT\n"));
    const Result r = runtime::simulate({"--print", "_main_result:2"}, exe);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "_main_result = 4660 (0x1234)\n");
}

// The sum of 1 to 10 in a loop: the count comes from initialised data (copied
// by the start-up routine), the sum goes to a global and to main's result.
TEST(Startup, SumOfOneToTenPrints55)
{
    Scratch dir;
    CodeText code;
    // The loop counts down a copy, so start still holds 10 at the end and can be printed to show
    // that the start-up routine put it there. MOVFF takes two words, each with a relocation for
    // its own address.
    code.add(movff(0, 0), {{0, "sym=start type=FF1"}, {1, "sym=count type=FF2"}});
    code.add({op(CLRF, {0, 0})}, {{0, "sym=sum type=F"}});
    const std::uint32_t loop = code.here();
    // W takes the count, the sum adds W, and DECFSZ skips the branch that follows once the count
    // reaches 0. The sum is 10 + 9 + ... + 1 = 55; the count is added before it is decremented, so
    // 10 is included and 0 is not.
    code.add({op(MOVF, {0, 0, 0}), op(ADDWF, {0, 1, 0}), op(DECFSZ, {0, 1, 0})},
             {{0, "sym=count type=F"}, {1, "sym=sum type=F"}, {2, "sym=count type=F"}});
    // BRA counts in words from the instruction after it. The loop body has three words and the
    // branch one, so the distance is -8 bytes or -4 words, 0x7FC in 11 bits. The subtraction wraps
    // in unsigned arithmetic, and halving disturbs only the top bit, which the mask drops.
    const std::uint32_t back = (loop - (code.here() + 2)) / 2 & 0x7FF;
    code.add({op(BRA, {back})});
    code.add(movff(0, 0), {{0, "sym=sum type=FF1"}, {1, "sym=PRODL type=FF2"}});
    code.add({op(CLRF, {0, 0}), op(RETURN, {0})}, {{0, "sym=PRODH type=F"}});
    // sum and count share one section of two bytes, count at offset 1. It must be in the access
    // bank because the loop's instructions address it with the access bit 0 and never set BSR.
    // start may be in any bank, since only MOVFF, with its full address, reads it.
    const std::string rest =
        "section .idata_count idata\ndata 0a\n"
        "section .udata_sum udata access\nsize 2\n"
        "symbol start section=.idata_count class=C_EXT\n"
        "symbol sum section=.udata_sum class=C_EXT\n"
        "symbol count section=.udata_sum value=1 class=C_EXT\n"
        "symbol PRODL class=C_EXT\nsymbol PRODH class=C_EXT\n";
    const std::string exe = linkProgram(dir, mainObject(code, rest));
    const Result r = runtime::simulate({"--print", "sum:1", "--print", "_main_result:2", "--print", "start:1"}, exe);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "sum = 55 (0x37)\n_main_result = 55 (0x0037)\nstart = 10 (0x0A)\n");
}

// Several initialised-data sections, in several banks and of several sizes,
// arrive whole, and nothing beside them is written.
TEST(Startup, CopiesEveryInitialisedSection)
{
    Scratch dir;
    CodeText code;
    code.add({op(RETURN, {0})});
    std::string big;
    // The factor 7 is odd, so the 200 bytes all differ and a shifted or repeated copy shows up.
    // The first zero would come at i = 219 (219 * 7 + 3 = 1536 = 6 * 256), beyond the end, so the
    // count of non-zero bytes below sees the whole section.
    for (int i = 0; i < 200; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x", (i * 7 + 3) & 0xFF);
        big += hex;
    }
    // The empty section checks that a length of 0 copies nothing and does not upset the sections
    // around it.
    const std::string rest = "section .idata_one idata\ndata 5a\n"
                             "section .idata_three idata access\ndata 010203\n"
                             "section .idata_big idata\ndata " + big + "\n"
                             "section .idata_empty idata\n"
                             "symbol one section=.idata_one class=C_EXT\n"
                             "symbol three section=.idata_three class=C_EXT\n"
                             "symbol big section=.idata_big class=C_EXT\n";
    const std::string exe = linkProgram(dir, mainObject(code, rest));
    dalvo::Executable program;
    std::string error;
    ASSERT_TRUE(program.read(exe, error)) << error;
    dalvo::Cpu cpu(program.programSize());
    program.load(cpu);
    // The simulator is driven directly here, not through the command, so that the test can look at
    // all of data memory after the program stops.
    ASSERT_EQ(cpu.run(100000), dalvo::Outcome::Stopped) << cpu.message();
    dalvo::Symbol one, three, bigSymbol;
    ASSERT_TRUE(program.find("one", one) && program.find("three", three) && program.find("big", bigSymbol));
    EXPECT_EQ(cpu.data(one.value), 0x5A);
    EXPECT_EQ(cpu.data(three.value), 1);
    EXPECT_EQ(cpu.data(three.value + 1), 2);
    EXPECT_EQ(cpu.data(three.value + 2), 3);
    EXPECT_LT(three.value, 0x60u);
    for (std::uint32_t i = 0; i < 200; ++i)
        ASSERT_EQ(cpu.data(bigSymbol.value + i), (i * 7 + 3) & 0xFF) << i;
    // The copies wrote only their sections: outside the access bank (where
    // the start-up routine keeps its work bytes) the non-zero bytes are theirs.
    int expected = 0;
    // The linker chooses the bank of a section without the access attribute, so its bytes count
    // only if they lie in the range scanned below, which starts at 0x60. With all three sections
    // above it the total would be 204.
    expected += one.value >= 0x60 ? 1 : 0;
    expected += three.value >= 0x60 ? 3 : 0;
    expected += bigSymbol.value >= 0x60 ? 200 : 0;  // (i * 7 + 3) & 0xFF is never 0 for i < 200
    int written = 0;
    // The scan ends at 0x500, where the stack begins, so that what the start-up routine and main
    // leave on the stack is not taken for a stray copy.
    for (std::uint32_t a = 0x60; a < 0x500; ++a)
        written += cpu.data(a) != 0;
    EXPECT_EQ(written, expected);
}

// ---- the math library ----

// The fixture defines every routine the simulator stands in for, and the
// registers in their layout.
TEST(MathLibrary, DefinesEveryRoutineAndItsRegisters)
{
    Scratch dir;
    CodeText code;
    code.add({op(RETURN, {0})});
    const std::string exe = linkProgram(dir, mainObject(code, ""));
    dalvo::Executable program;
    std::string error;
    ASSERT_TRUE(program.read(exe, error)) << error;
    for (int i = 0; i < dalvo::MathStandIns::routineCount(); ++i) {
        dalvo::Symbol symbol;
        // A data symbol of the same name would not do: the routine has to lie in program memory,
        // where a CALL can reach it.
        EXPECT_TRUE(program.find(dalvo::MathStandIns::routineName(i), symbol) && symbol.inProgram)
            << dalvo::MathStandIns::routineName(i);
    }
    dalvo::Cpu cpu(program.programSize());
    dalvo::MathStandIns math;
    // attach asks for addresses by name through this function. value is assigned for a missing
    // name too, so only the returned flag tells whether it means anything.
    const auto lookup = [&program](const std::string &name, std::uint32_t &value) {
        dalvo::Symbol symbol;
        const bool found = program.find(name, symbol);
        value = symbol.value;
        return found;
    };
    EXPECT_TRUE(math.attach(cpu, lookup, error)) << error;
    dalvo::Symbol aexp, aargb0, knownZero;
    ASSERT_TRUE(program.find("AEXP", aexp) && program.find("AARGB0", aargb0));
    EXPECT_LT(aexp.value, 0x60u);  // the access bank
    EXPECT_TRUE(program.find("KnownZero", knownZero));
}

// A signed 16-bit division through the fixture's routine: -7 / 2.
TEST(MathLibrary, ACallRunsTheStandIn)
{
    Scratch dir;
    CodeText code;
    // The dividend -7 is 0xFFF9: 0xF9 goes to AARGB1 and SETF makes AARGB0 0xFF. The divisor
    // 0x0002 goes to BARGB1 and BARGB0 in the same way, low byte in the register numbered 1.
    code.add({op(MOVLW, {0xF9}), op(MOVWF, {0, 0}), op(SETF, {0, 0}), op(MOVLW, {2}), op(MOVWF, {0, 0}),
              op(CLRF, {0, 0})},
             {{1, "sym=AARGB1 type=F"}, {2, "sym=AARGB0 type=F"}, {4, "sym=BARGB1 type=F"},
              {5, "sym=BARGB0 type=F"}});
    code.add(call(0), {{0, "sym=FXD1616S type=CALL"}, {1, "sym=FXD1616S type=CALL2"}});
    code.add({op(RETURN, {0})});
    const std::string rest = "symbol AARGB0 class=C_EXT\nsymbol AARGB1 class=C_EXT\nsymbol BARGB0 class=C_EXT\n"
                             "symbol BARGB1 class=C_EXT\nsymbol FXD1616S class=C_EXT\n";
    const std::string exe = linkProgram(dir, mainObject(code, rest));
    const Result r = runtime::simulate({"--print", "AARGB1:2", "--print", "REMB1:2", "--print", "BARGB1:2"}, exe);
    EXPECT_EQ(r.status, 0) << r.err;
    // The quotient is cut towards zero: 0xFFFD is -3 and the remainder 0xFFFF is -1, since -3 * 2
    // - 1 = -7. The divisor does not survive the call but reads 0xA5A5, so a caller that needs it
    // again must load it again.
    EXPECT_EQ(r.out, "AARGB1 = 65533 (0xFFFD)\nREMB1 = 65535 (0xFFFF)\nBARGB1 = 42405 (0xA5A5)\n");
}

// ---- dalvosim's command line ----

struct CommandCase {
    const char *name;
    std::vector<std::uint16_t> main;  // main's words (a RETURN follows)
    std::vector<std::string> options;
    bool linked;        // false: the simulator gets the object, not the executable
    // The exit status, as the table uses it: 0 for a normal end, 1 for bad options or input, 2 for
    // the step limit, 3 for an illegal word or a return stack underflow, 4 for the stack check.
    int status;
    const char *out;    // the whole standard output, or nullptr to skip
    const char *err;    // a part of the standard error
};

// gtest finds this function by the argument's type and prints the case's name in its messages;
// without it, it would dump the bytes of the struct.
void PrintTo(const CommandCase &c, std::ostream *out) { *out << c.name; }

// main's words that return 0x012A (MOVLW 0x2A; MOVWF PRODL; MOVLW 1; MOVWF
// PRODH), which the start-up code stores in _main_result.
const std::vector<std::uint16_t> kReturns012A = {op(MOVLW, {0x2A}), op(MOVWF, {sfr::PRODL & 0xFF, 0}),
                                                 op(MOVLW, {0x01}), op(MOVWF, {sfr::PRODH & 0xFF, 0})};
// main's words that step FSR1 from the stack's start (0x500) to its last
// byte (0x5FF), then twice by one: a full stack, then one byte past it.
const std::vector<std::uint16_t> kPastTheStack = {op(MOVLW, {0xFF}), op(ADDWF, {sfr::FSR1L & 0xFF, 1, 0}),
                                                  op(MOVF, {sfr::POSTINC1 & 0xFF, 0, 0}),
                                                  op(MOVF, {sfr::POSTINC1 & 0xFF, 0, 0})};
const char *const kPrintForms = "--print takes NAME:SIZE or NAME+OFFSET:SIZE with a size of 1 or more bytes";

// Values are little-endian: main's first bytes 2A 0E F3 6E 01 0E F4 6E read as 0x6EF40E016EF30E2A,
// and the 12 00 after them is the RETURN that the test appends. The BRA of 0x7FE goes back two
// words, to the NOP, and so never ends. Of the two POPs, the first removes the return address into
// the start-up code and the second finds the stack empty. An FSR1 of 0x600 still passes as a full
// stack; only 0x601 is reported.
const CommandCase kCommands[] = {
    {"normal end", {}, {}, true, 0, "", ""},
    {"unknown symbol", {}, {"--print", "nosuch:1"}, true, 1, "", "dalvosim: no symbol 'nosuch' in '"},
    {"unknown symbol with an offset", {}, {"--print", "nosuch+1:1"}, true, 1, "", "dalvosim: no symbol 'nosuch' in '"},
    {"print size 0", {}, {"--print", "main:0"}, true, 1, "", kPrintForms},
    {"print without a size", {}, {"--print", "main"}, true, 1, "", kPrintForms},
    {"print of an offset that is no number", {}, {"--print", "main+x:2"}, true, 1, "", kPrintForms},
    {"print of an offset without a name", {}, {"--print", "+2:1"}, true, 1, "", kPrintForms},
    {"print of a size past 32 bits", {}, {"--print", "main:0x100000000"}, true, 1, "", kPrintForms},
    {"a value and its bytes", kReturns012A,
     {"--print", "_main_result:2", "--print", "_main_result+1:1", "--print", "_main_result+0x1:1"}, true, 0,
     "_main_result = 298 (0x012A)\n_main_result+1 = 1 (0x01)\n_main_result+0x1 = 1 (0x01)\n", ""},
    {"8 bytes as one value, every digit", kReturns012A, {"--print", "main:8"}, true, 0,
     "main = 7995030637808651818 (0x6EF40E016EF30E2A)\n", ""},
    {"more than 8 bytes in memory order", kReturns012A, {"--print", "main:10", "--print", "main+8:2"}, true, 0,
     "main = 2A 0E F3 6E 01 0E F4 6E 12 00\nmain+8 = 18 (0x0012)\n", ""},
    {"print past data memory", {}, {"--print", "_main_result+4095:2"}, true, 1, "",
     "dalvosim: --print _main_result+4095:2 reaches past the end of data memory (4096 bytes"},
    {"print past program memory", {}, {"--print", "main:0x8000"}, true, 1, "",
     "dalvosim: --print main:0x8000 reaches past the end of program memory (32768 bytes"},
    {"a stack overrun unchecked", kPastTheStack, {}, true, 0, "", ""},
    {"a stack overrun checked", kPastTheStack, {"--check-stack"}, true, 4, "",
     "dalvosim: stack check: FSR1 = 0x601 is past the stack 0x500..0x5FF, at 0x"},
    {"unknown option", {}, {"--fast"}, true, 1, "", "dalvosim: unknown option '--fast'"},
    {"bad step limit", {}, {"--steps", "x"}, true, 1, "", "dalvosim: bad step limit 'x'"},
    {"an object, not an executable", {}, {}, false, 1, "", "is not a linked executable"},
    {"step limit", {op(NOP), op(BRA, {0x7FE})}, {"--steps", "1000"}, true, 2, "",
     "dalvosim: step limit of 1000 reached at 0x"},
    {"illegal word", {0x0002}, {}, true, 3, "", "dalvosim: illegal instruction word 0x0002 at 0x"},
    {"return stack underflow", {op(POP), op(POP)}, {}, true, 3, "", "dalvosim: return stack underflow at 0x"},
    {"a print of program memory", {}, {"--print", "FPA32:2"}, true, 0, "FPA32 = 18 (0x0012)\n", ""},
};

class CommandTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandTest, ExitsAndReports)
{
    const CommandCase &c = GetParam();
    Scratch dir;
    CodeText code;
    std::vector<std::uint16_t> words = c.main;
    // A case with no words of its own thus becomes a main that returns at once.
    words.push_back(op(RETURN, {0}));
    code.add(words);
    const std::string exe = linkProgram(dir, mainObject(code, ""));
    // The object is linked in either case; the flag only chooses which of the two files the
    // simulator is given.
    const Result r = runtime::simulate(c.options, c.linked ? exe : dir.path("prog.o"));
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.out != nullptr) {
        EXPECT_EQ(r.out, c.out);
    }
    // Only a part is compared, because the messages go on with scratch paths or addresses that
    // depend on the link.
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
}

// The case names contain spaces, which gtest does not accept in test names, so a function makes
// the names.
INSTANTIATE_TEST_SUITE_P(Table, CommandTest, ::testing::ValuesIn(kCommands),
                         testName<::testing::TestParamInfo<CommandCase>>);

// An executable without a STACK directive has no stack to check.
TEST(Command, CheckStackNeedsAStack)
{
    Scratch dir;
    std::string message;
    // The file is marked executable and built without the linker, so no linker command file can
    // give it a stack. Its only word, 0x0003 stored low byte first, is a SLEEP at address 0, where
    // execution starts.
    ASSERT_TRUE(runtime::buildObject(dir, "nostack.cof",
                                     "processor 1d0332\nflags F_EXEC\nsection .code code abs paddr=0\ndata 0300\n",
                                     message))
        << message;
    // The run without the option shows that the program itself ends normally, so the failure of
    // the second run comes from --check-stack alone.
    Result r = runtime::simulate({}, dir.path("nostack.cof"));
    EXPECT_EQ(r.status, 0) << r.err;
    r = runtime::simulate({"--check-stack"}, dir.path("nostack.cof"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("dalvosim: --check-stack: '"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("' has no software stack (its linker command file has no STACK directive)"),
              std::string::npos)
        << r.err;
}

TEST(Command, TraceShowsEachInstructionAndTheStandIns)
{
    Scratch dir;
    CodeText code;
    // main only calls and returns, so the register values expected in the trace are not set by any
    // instruction of its own.
    code.add(call(0), {{0, "sym=pow2x16 type=CALL"}, {1, "sym=pow2x16 type=CALL2"}});
    code.add({op(RETURN, {0})});
    const std::string exe = linkProgram(dir, mainObject(code, "symbol pow2x16 class=C_EXT\n"));
    const Result r = runtime::simulate({"--trace"}, exe);
    EXPECT_EQ(r.status, 0) << r.err;
    // Each text is searched for from the start of the output, so the test requires the lines to be
    // present but not in this order.
    EXPECT_NE(r.out.find("000000  GOTO "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[stand-in pow2x16]\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  RETURN "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("W=A5 STATUS=05 BSR=5\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("SLEEP"), std::string::npos) << r.out;
}

// A byte written with TBLWT lands in program memory only with
// --direct-table-writes.
TEST(Command, DirectTableWrites)
{
    Scratch dir;
    CodeText code;
    // The three relocated MOVLW load the low, high and upper byte of the table's address into the
    // table pointer, and TBLWT then writes the 0x99 in TABLAT to the byte it points at, the first
    // of the table.
    code.add({op(MOVLW, {0}), op(MOVWF, {0, 0}), op(MOVLW, {0}), op(MOVWF, {0, 0}), op(MOVLW, {0}),
              op(MOVWF, {0, 0}), op(MOVLW, {0x99}), op(MOVWF, {0, 0}), op(TBLWT), op(RETURN, {0})},
             {{0, "sym=table type=LOW"}, {1, "sym=TBLPTRL type=F"}, {2, "sym=table type=HIGH"},
              {3, "sym=TBLPTRH type=F"}, {4, "sym=table type=UPPER"}, {5, "sym=TBLPTRU type=F"},
              {7, "sym=TABLAT type=F"}});
    const std::string rest = "section .table romdata\ndata 1122\n"
                             "symbol table section=.table class=C_EXT\n"
                             "symbol TBLPTRL class=C_EXT\nsymbol TBLPTRH class=C_EXT\nsymbol TBLPTRU class=C_EXT\n"
                             "symbol TABLAT class=C_EXT\n";
    const std::string exe = linkProgram(dir, mainObject(code, rest));
    // The table's bytes 11 22 read as 0x2211 = 8721 while the write has no effect on program
    // memory. With the option only the low byte changes, giving 0x2299 = 8857. Each run loads the
    // executable afresh, so the first leaves nothing behind for the second.
    Result r = runtime::simulate({"--print", "table:2"}, exe);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "table = 8721 (0x2211)\n");
    r = runtime::simulate({"--direct-table-writes", "--print", "table:2"}, exe);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "table = 8857 (0x2299)\n");
}

} // namespace
