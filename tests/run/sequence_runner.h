// The sequence runner: runs the code that sequence generators append, on the
// test simulator, so that tests check the values it computes.
//
//   class Gen16Run : public SequenceRunTest {};
//
//   TEST_F(Gen16Run, AddGivesTheSum)
//   {
//       SymOffset a = var("a", 2), b = var("b", 2), r = var("r", 2, V_FAR);
//       // One routine per generator call: its records, then what the test
//       // appends behind them (optional), then RETURN 0.
//       const int add = routine("add", [&] {
//           emitMovlb(r, pos());
//           gen16BinaryOp(ADDWF, ADDWFC, r, a, b, ACCESS_BANK, pos());
//       });
//       ASSERT_TRUE(build());        // once per test, after every routine
//       for (uint32_t x : {0u, 1u, 0xFFFFu})
//           for (uint32_t y : {0u, 0x8000u, 0xFFFFu}) {
//               start(add);          // data memory as after start-up
//               setVar(a, x);        // little-endian, the variable's size
//               setVar(b, y);
//               ASSERT_TRUE(run());  // to the routine's return
//               EXPECT_EQ(varValue(r), (x + y) & 0xFFFF) << code(add);
//           }
//   }
//
// Every routine of a test goes into one object (its variables defined there:
// near ones in an access section, far ones each in a banked section of its
// own), which build() turns into a program: literal branches bound and every
// branch resolved as the optimizer does, the object written by the emitter,
// linked with the run-time fixtures (tests/runtime) and loaded into the
// simulator's core in this process. Far variables lie in the banks 1 to 4,
// consecutive ones in different banks. Each start() restores data memory as
// the start-up code left it, sets BSR to a bank that holds nothing (so a
// missing bank selection shows), points FSR2 (the frame) at kFrame and FSR1
// (the software stack, whose INDF1 byte is scratch) at kStackTop; inputs go
// into variables, W, FSR0 or the frame (setFrame: bytes at FSR2 + offset,
// a parameter's offset negative); run() calls the routine and returns when it
// returns, and the outputs are read back the same ways, with the flags
// (status(), carry()); values in program memory go to romArea() with TBLPTR
// pointing at them (table writes land at once). written() lists the data bytes outside the register
// area that the run changed. A routine whose literal branch leaves it, a
// fault or the step limit is a test failure with the routine's code, and
// trace() gives the last run instruction by instruction.
//
// Compares and other bool sequences get the caller's next instruction from
// `after` (see skipProbe); a switch gets its case labels there (caseExit).
// Settings the generators read (setLargeStack) are set before routine().
#ifndef SEQUENCE_RUNNER_H
#define SEQUENCE_RUNNER_H

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sequence_fixture.h"

namespace dalvo {
class Cpu;
class Executable;
class MathStandIns;
}
namespace runtime {
class Scratch;
}

class SequenceRunTest : public SequenceTest {
protected:
    // Where start() puts the frame pointer and the software stack pointer.
    static constexpr uint16_t kFrame = 0x540;
    static constexpr uint16_t kStackTop = 0x5C0;
    // BSR on entry: a bank no variable lies in.
    static constexpr uint8_t kNoBank = 0x0E;
    // The step limit of one run: a guard against endless loops only.
    static constexpr uint64_t kStepLimit = 1000000;
    // The bytes of romArea().
    static constexpr uint32_t kRomAreaSize = 0x20;

    SequenceRunTest();
    ~SequenceRunTest() override;
    void SetUp() override;
    void TearDown() override;

    // Appends a routine: a function of that name whose body is what `body`
    // appends, then what `after` appends, then RETURN 0. Returns its number.
    int routine(const std::string &name, const std::function<void()> &body,
                const std::function<void()> &after = {});
    // Makes the program of every routine appended so far and loads it; false
    // (with the failure added) when a routine cannot be built or linked.
    bool build();

    // ---- one run ----
    void start(int routine);
    void setVar(SymOffset x, uint64_t value, unsigned size = 0);
    // size 0: from x to the end of its variable (at most 8 bytes).
    uint64_t varValue(SymOffset x, unsigned size = 0) const;
    // The data address of x (its variable's linked address plus the offset).
    uint16_t address(SymOffset x) const;
    void setW(uint8_t value);
    uint8_t wreg() const;
    void setFsr(int n, uint16_t value);
    uint16_t fsr(int n) const;
    // Bytes at FSR2 + offset, little-endian.
    void setFrame(int32_t offset, uint64_t value, unsigned size);
    uint64_t frame(int32_t offset, unsigned size) const;
    // Any data bytes.
    void setData(uint16_t address, uint64_t value, unsigned size);
    uint64_t data(uint16_t address, unsigned size) const;
    // Program memory: a free area for values that sequences read and write
    // there (table writes land at once in these runs), and TBLPTR.
    uint32_t romArea() const;
    void setProgram(uint32_t address, uint64_t value, unsigned size);
    uint64_t program(uint32_t address, unsigned size) const;
    void setTblptr(uint32_t value);
    uint32_t tblptr() const;
    // The math routines' registers (AARGB7 up to REMB0): the stand-ins leave
    // junk in them.
    std::pair<uint16_t, unsigned> mathRegisters() const;
    void setStatus(uint8_t value);
    uint8_t status() const;
    bool carry() const;
    // Runs the started routine until it returns: false (with the failure
    // added) on a fault or the step limit.
    bool run();
    // Data addresses below the register area whose bytes the last run changed.
    std::vector<uint16_t> written() const;
    // The last run again, one line per instruction (for failure messages).
    std::string trace();
    // The routine's records as the sequence harness prints them.
    std::string code(int routine) const;

    // ---- helpers for `after` ----
    // The caller's next instruction of a bool sequence: one record,
    // INCF probe,F; probe counts 1 after the run when it was not skipped.
    void skipProbe();
    SymOffset probe{};
    // The places a switch branches to: for each label, OC_LABEL then
    // MOVLW value; RETURN 0 (so W tells which label was reached).
    void caseExit(SymtblEntry *label, uint8_t value);

private:
    struct Routine {
        std::string name;
        SymtblEntry *function = nullptr;
        SymtblEntry *driver = nullptr;
        OCode *first = nullptr;     // its OC_BFUNCT
        OCode *last = nullptr;      // its OC_EFUNCT
        std::vector<std::string> lines;
        uint32_t entry = 0;         // the driver's address once built
    };

    SymtblEntry *function(const std::string &name);
    void appendFunction(SymtblEntry *function, const std::function<void()> &body);
    bool checkLiteralBranches(const Routine &r);
    void defineVariables();
    bool link();
    uint32_t symbolAddress(const std::string &name) const;

    std::unique_ptr<runtime::Scratch> cScratch;
    std::vector<Routine> cRoutines;
    std::unique_ptr<dalvo::Executable> cProgram;
    std::unique_ptr<dalvo::Cpu> cCpu;
    std::unique_ptr<dalvo::MathStandIns> cMath;
    std::vector<uint8_t> cStartImage;   // data memory after start-up
    std::vector<uint8_t> cRunImage;     // data memory when the last run began
    std::vector<uint8_t> cRunRom;       // romArea() then
    mutable std::optional<std::pair<uint16_t, unsigned>> cMathRegisters;  // mathRegisters() of the program
    int cStarted = -1;
    bool cBuilt = false;
};

#endif
