// Interrupts of the test simulator, as the device raises them.
//
// Two priorities. A request waits until the enable bits in INTCON (the test
// device's register map) allow it: a high-priority request needs GIEH
// (bit 7), a low-priority one GIEH and GIEL (bit 6); both bits are 0 after
// reset, so a program enables interrupts itself once its stack is set up.
// Between two instructions the core takes the high request first: it
// pushes the address of the next instruction on the return stack, for the
// high priority copies W, STATUS and BSR into the fast-return shadow
// registers, clears GIEH (high) or GIEL (low), and continues at the vector,
// 0x08 (high) or 0x18 (low). A high request can so interrupt a low-priority
// routine, nothing interrupts a high-priority one. RETFIE sets GIEH again
// when it is clear, else GIEL, so it re-enables what the entry cleared.
//
// Requests come from an InterruptSource, which the core asks before every
// instruction (Cpu::setInterruptSource), or from Cpu::requestInterrupt.
// InterruptSchedule is the source of dalvosim's command line (irqoptions.h):
// timers and lists of steps.
//
// Requests of one priority that come before it is taken are one. A full
// return stack at the entry is a fault, as for a CALL. A step count S means
// once S instructions have run (a math stand-in counts as one; the routines'
// instructions count too); a timer of period N raises a request after N, 2N,
// ... instructions, so a routine that takes longer than N leaves the program
// no progress, as on the device: the core counts the instructions run inside
// routines (Cpu::interruptSteps), and stepLimitHint gives dalvosim's second
// line when a run ends at its step limit with at least half of its steps
// there. --trace prints "------  interrupt, high priority" (or low) where one
// is taken. Tests read how many of each priority the core took
// (interruptsTaken) and how many routines are running (interruptsInService).
#ifndef DALVOINTERRUPT_H
#define DALVOINTERRUPT_H

#include <cstdint>
#include <string>
#include <vector>

#include "dalvocpu.h"

namespace dalvo {

constexpr std::uint32_t kHighVector = 0x08;
constexpr std::uint32_t kLowVector = 0x18;
constexpr std::uint8_t kGieh = 0x80;  // INTCON: every interrupt
constexpr std::uint8_t kGiel = 0x40;  // INTCON: the low priority too

class InterruptSource {
public:
    virtual ~InterruptSource() = default;
    // Called before each instruction, once cpu.steps() instructions have
    // run; may call cpu.requestInterrupt.
    virtual void beforeStep(Cpu &cpu) = 0;
};

// Requests at fixed steps: a timer of a priority raises one every `period`
// instructions (after period, 2 * period, ... have run), a list raises one
// once each of its step counts has run (0: before the first instruction).
class InterruptSchedule : public InterruptSource {
public:
    void addTimer(bool high, std::uint64_t period);
    void addSteps(bool high, const std::vector<std::uint64_t> &steps);
    bool empty() const;
    void beforeStep(Cpu &cpu) override;

private:
    struct Priority {
        std::vector<std::uint64_t> periods;
        std::vector<std::uint64_t> steps;  // ascending
        std::size_t next = 0;              // the first step not reached yet
    };
    Priority cPriority[2];  // index 1: high
};

// What to add when a run ends at its step limit: when the interrupt routines
// ran at least half of its steps, that they may take longer than the period
// of their interrupts (the program between them gets no further), with the
// count; else nothing ("").
std::string stepLimitHint(const Cpu &cpu);

} // namespace dalvo

#endif
