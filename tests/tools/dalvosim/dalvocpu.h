// The Dalvo core of the test simulator: program memory addressed in bytes,
// data memory of 16 banks of 256 bytes with the special function registers
// of the test device's register map (sfrmap.h, generated from
// examples/dalvo/sfr.desc), the return stack with its fast-return shadow
// registers, and the execution of every instruction word of the family.
//
// The registers live in data memory at their map addresses: W is the byte at
// WREG, the flags the byte at STATUS, and so on. Instructions are decoded
// once per word (through the instruction-set table) and kept decoded until a
// table write changes the word.
//
// Choices where no document defines the device's behaviour: an executed
// second word of a two-word instruction is a NOP (as on the device); a
// two-word instruction without its second word and LFSR of FSR 3 are illegal
// words; HALT, STOP, PAUSE, LOG, TRAP and TRET stop the run as faults; RESET
// clears the registers and the return stack and starts again at 0; an
// indirect register reached through an FSR reads 0 and keeps nothing;
// reading PCL latches the upper bytes of the address after the reading
// instruction; TBLWT goes to a 64-byte holding buffer unless direct table
// writes are on; table reads beyond program memory give 0.
#ifndef DALVOCPU_H
#define DALVOCPU_H

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "sfrmap.h"

namespace dalvo {

// STATUS bits.
constexpr std::uint8_t kC = 0x01;
constexpr std::uint8_t kDC = 0x02;
constexpr std::uint8_t kZ = 0x04;
constexpr std::uint8_t kOV = 0x08;
constexpr std::uint8_t kN = 0x10;

constexpr std::uint32_t kDataSize = 4096;
constexpr unsigned kStackDepth = 31;
constexpr std::uint32_t kMaxProgramSize = 0x200000;

class AccessWatch;
class Cpu;
class InterruptSource;

// Work done natively when execution reaches a marked program address (the
// math-routine stand-ins); the instruction at the address runs after it.
class StandIns {
public:
    virtual ~StandIns() = default;
    virtual const char *name(int id) const = 0;
    virtual void perform(Cpu &cpu, int id) = 0;
};

enum class Outcome {
    Running,    // no stop yet
    Stopped,    // SLEEP or a branch to itself: the program ended
    StepLimit,  // the step limit was reached
    Fault,      // illegal word, return-stack overflow or underflow, a jump out of program memory
    OutsideStack  // the stack check saw FSR1, or a write through FSR1 or FSR2, leave the software stack
};

class Cpu {
public:
    // programBytes: the size of program memory, even, at most kMaxProgramSize.
    explicit Cpu(std::uint32_t programBytes);

    // ---- program memory ----
    std::uint32_t programSize() const { return static_cast<std::uint32_t>(cProgram.size()); }
    // A byte of program memory; 0 outside it.
    std::uint8_t programByte(std::uint32_t address) const
    {
        return address < cProgram.size() ? cProgram[address] : 0;
    }
    // Stores bytes (those outside program memory are dropped).
    void setProgramByte(std::uint32_t address, std::uint8_t value);
    void setProgramWords(std::uint32_t address, const std::vector<std::uint16_t> &words);

    // ---- data memory and registers ----
    // The bytes as they lie in data memory; no side effects.
    std::uint8_t data(std::uint32_t address) const { return cData[address & 0xFFF]; }
    // Stores a byte as a write by an instruction would (register widths are
    // kept: FSRnH 4 bits, BSR 4, STATUS 5, TBLPTRU 6, PCLATU 5), but without
    // the side effects of the indirect registers, PCL and the stack registers.
    void setData(std::uint32_t address, std::uint8_t value);
    // All of data memory (kDataSize bytes) at once, for tests that restore
    // it between runs.
    void copyData(std::uint8_t *to) const;
    void restoreData(const std::uint8_t *from);
    std::uint8_t w() const { return cData[sfr::WREG]; }
    void setW(std::uint8_t value) { cData[sfr::WREG] = value; }
    std::uint8_t status() const { return cData[sfr::STATUS]; }
    void setStatus(std::uint8_t value) { setData(sfr::STATUS, value); }
    std::uint8_t bsr() const { return cData[sfr::BSR]; }
    std::uint16_t fsr(int n) const;
    void setFsr(int n, std::uint16_t value);
    std::uint32_t tblptr() const;
    void setTblptr(std::uint32_t value);

    std::uint32_t pc() const { return cPc; }
    void setPc(std::uint32_t pc) { cPc = pc; }

    // ---- return stack ----
    unsigned stackDepth() const { return cStackDepth; }
    // Entry i, 0 the oldest.
    std::uint32_t stackEntry(unsigned i) const { return cStack[i]; }

    // ---- options ----
    // Table writes land in program memory at once (the device needs a
    // programming sequence; without the option they reach only the holding
    // buffer and change nothing).
    void setDirectTableWrites(bool on) { cDirectTableWrites = on; }
    // Marks a program address (even, inside program memory) for stand-in id
    // (1 and up) of the given provider.
    void setStandIn(std::uint32_t address, int id);
    void setStandIns(StandIns *provider) { cStandIns = provider; }
    // Checks the software stack, the size bytes from start up: the run
    // stops (Outcome::OutsideStack) when FSR1 leaves start .. start + size
    // (FSR1 addresses the first free byte, so start + size is a full stack),
    // when an add or subtract on FSR1L wraps inside its bank (the compiler's
    // frame step without the large stack, which leaves FSR1H behind and so
    // puts FSR1 back inside the stack), or when an instruction writes
    // through FSR1's or FSR2's indirect registers outside the stack's bytes.
    // The check begins once FSR1 lies in the stack, as the start-up code
    // points it there; RESET ends it until then again. size 0: no check.
    void setStackCheck(std::uint32_t start, std::uint32_t size);
    // The most bytes of the software stack FSR1 has stood above its start
    // since the check began (0 without a check).
    std::uint32_t stackDeepest() const { return cStackDeepest; }
    // Reports every read and write by an instruction of the plain bytes the
    // watch watches (dalvowatch.h); null: none.
    void setAccessWatch(AccessWatch *watch) { cWatch = watch; }

    // ---- interrupts (dalvointerrupt.h) ----
    // The source is asked before every instruction and may raise requests.
    void setInterruptSource(InterruptSource *source) { cInterruptSource = source; }
    // Raises the high- or low-priority request; it waits until INTCON allows
    // it (several requests of one priority before that are one).
    void requestInterrupt(bool high);
    bool interruptPending(bool high) const { return cIrqPending[high]; }
    // Interrupts of the priority taken so far, and those whose routine is
    // running (entered, RETFIE not yet reached).
    std::uint64_t interruptsTaken(bool high) const { return cIrqTaken[high]; }
    unsigned interruptsInService(bool high) const { return cIrqInService[high]; }
    // Instructions run inside interrupt routines (while one is in service),
    // out of steps().
    std::uint64_t interruptSteps() const { return cIrqSteps; }
    // Asks the source (once per instruction) and vectors to a request that
    // INTCON allows; true when it vectored. step() calls it.
    bool pollInterrupts();

    // ---- running ----
    // Executes one instruction; false when the program stopped or faulted
    // (outcome() and message() tell).
    bool step();
    // Steps until the program stops, faults or maxSteps instructions ran.
    // With a trace stream every executed instruction is printed with its
    // disassembly and W, STATUS and BSR after it.
    Outcome run(std::uint64_t maxSteps, std::ostream *trace = nullptr);
    // Makes the core run again from pc, after a stop or a fault: the return
    // stack is emptied, memory and registers stay (tests that call several
    // routines of one loaded program, one after another).
    void restartAt(std::uint32_t pc);
    Outcome outcome() const { return cOutcome; }
    const std::string &message() const { return cMessage; }
    std::uint64_t steps() const { return cSteps; }

private:
    // One decoded instruction word.
    struct Insn {
        std::uint8_t op = 0;    // identifier (ltinstop.h); 0 not decoded yet; kIllegal
        std::uint8_t size = 2;  // bytes: 4 for the two-word instructions
        std::uint8_t a = 0;     // access bit: 1 banked
        std::uint8_t d = 0;     // destination bit: 1 the file register
        std::uint8_t b = 0;     // bit number, fast-return bit, or LFSR's register
        std::uint16_t f = 0;    // file register; MOVFF's source
        std::uint16_t f2 = 0;   // MOVFF's destination
        std::uint32_t k = 0;    // literal; CALL/GOTO target (a byte address); LFSR literal
        std::int32_t n = 0;     // branch displacement in bytes
    };

    const Insn &decoded(std::uint32_t index);
    void decode(std::uint32_t index);
    void invalidate(std::uint32_t address);
    std::uint16_t word(std::uint32_t address) const;
    std::uint32_t sizeAt(std::uint32_t address);

    std::uint16_t fileAddress(std::uint16_t f, bool banked) const;
    std::uint16_t resolve(std::uint16_t address);
    std::uint8_t read(std::uint16_t address);
    void write(std::uint16_t address, std::uint8_t value);
    void flags(std::uint8_t mask, std::uint8_t bits);
    static std::uint8_t add(std::uint8_t x, std::uint8_t y, unsigned carry, std::uint8_t &bits);
    void logic(std::uint8_t result);

    bool push(std::uint32_t address);
    bool pop(std::uint32_t &address);
    bool jump(std::uint32_t target);
    bool fault(const std::string &text);
    bool stop(const std::string &text);
    bool inStack(std::uint32_t address, std::uint32_t end) const
    {
        return address >= cStackStart && address < end;
    }
    bool outsideStack(const std::string &event);
    std::string stackText() const;
    void checkStackPointer(const Insn *in);
    void tableRead(int mode);
    void tableWrite(int mode);
    void reset();
    bool execute(const Insn &in);
    bool takeInterrupt(bool high);
    void endInterrupt();
    void clearInterrupts();

    std::vector<std::uint8_t> cProgram;
    std::vector<Insn> cInsns;
    std::vector<std::uint8_t> cStandInAt;  // per word: stand-in id, 0 for none
    std::uint8_t cData[kDataSize + 1] = {};  // the last byte stands for "no register"
    std::uint8_t cKind[kDataSize + 1] = {};
    std::uint8_t cMask[kDataSize + 1] = {};
    std::uint32_t cStack[kStackDepth] = {};
    unsigned cStackDepth = 0;
    std::uint8_t cShadowW = 0, cShadowStatus = 0, cShadowBsr = 0;
    std::uint8_t cHolding[64] = {};
    std::uint32_t cPc = 0;
    std::uint32_t cNextPc = 0;    // of the instruction being executed
    std::uint32_t cInsnPc = 0;
    bool cPclWritten = false;
    bool cDirectTableWrites = false;
    std::uint32_t cStackStart = 0;
    std::uint32_t cStackSize = 0;  // 0: no stack check
    bool cStackArmed = false;      // FSR1 has been inside the stack
    std::uint32_t cStackDeepest = 0;
    // The FSR (0 to 2) through which the last resolve() reached its byte,
    // -1 for a direct address, and that byte.
    int cViaFsr = -1;
    std::uint16_t cViaTarget = 0;
    StandIns *cStandIns = nullptr;
    AccessWatch *cWatch = nullptr;
    InterruptSource *cInterruptSource = nullptr;
    std::uint64_t cIrqAskedAt = ~std::uint64_t{0};  // the step at which the source was last asked
    bool cIrqPending[2] = {};                        // index 1: high priority
    std::uint64_t cIrqTaken[2] = {};
    unsigned cIrqInService[2] = {};
    std::uint64_t cIrqSteps = 0;
    Outcome cOutcome = Outcome::Running;
    std::string cMessage;
    std::uint64_t cSteps = 0;
};

} // namespace dalvo

#endif
