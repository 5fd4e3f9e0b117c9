// Interrupts of the test simulator: requests, their acceptance by INTCON's
// enable bits, the vectoring and RETFIE's re-enabling (see dalvointerrupt.h).
#include "dalvointerrupt.h"

#include <algorithm>

namespace dalvo {

namespace {

constexpr int kLow = 0;
constexpr int kHigh = 1;

} // namespace

void Cpu::requestInterrupt(bool high) { cIrqPending[high ? kHigh : kLow] = true; }

void Cpu::clearInterrupts()
{
    cIrqPending[kLow] = cIrqPending[kHigh] = false;
    cIrqInService[kLow] = cIrqInService[kHigh] = 0;
}

bool Cpu::pollInterrupts()
{
    if (cInterruptSource != nullptr && cIrqAskedAt != cSteps) {
        cIrqAskedAt = cSteps;
        cInterruptSource->beforeStep(*this);
    }
    const std::uint8_t intcon = cData[sfr::INTCON];
    if ((intcon & kGieh) == 0)
        return false;
    if (cIrqPending[kHigh])
        return takeInterrupt(true);
    if (cIrqPending[kLow] && (intcon & kGiel) != 0)
        return takeInterrupt(false);
    return false;
}

// The entry: the return address (the instruction that would have run next)
// on the return stack, the fast-return shadows for the high priority, the
// enable bit cleared, the vector. An overflow of the return stack is a
// fault, as a CALL's would be.
bool Cpu::takeInterrupt(bool high)
{
    cInsnPc = cPc;
    cIrqPending[high ? kHigh : kLow] = false;
    if (!push(cPc))
        return true;
    if (high) {
        cShadowW = cData[sfr::WREG];
        cShadowStatus = cData[sfr::STATUS];
        cShadowBsr = cData[sfr::BSR];
    }
    cData[sfr::INTCON] = static_cast<std::uint8_t>(cData[sfr::INTCON] & ~(high ? kGieh : kGiel));
    ++cIrqTaken[high ? kHigh : kLow];
    ++cIrqInService[high ? kHigh : kLow];
    cPc = high ? kHighVector : kLowVector;
    return true;
}

// RETFIE: GIEH again when it is clear (a high-priority routine ends), else
// GIEL (a low-priority one).
void Cpu::endInterrupt()
{
    const bool high = (cData[sfr::INTCON] & kGieh) == 0;
    cData[sfr::INTCON] = static_cast<std::uint8_t>(cData[sfr::INTCON] | (high ? kGieh : kGiel));
    unsigned &inService = cIrqInService[high ? kHigh : kLow];
    if (inService != 0)
        --inService;
}

std::string stepLimitHint(const Cpu &cpu)
{
    const std::uint64_t inRoutines = cpu.interruptSteps();
    if (cpu.steps() == 0 || inRoutines < cpu.steps() - inRoutines)
        return "";
    return "interrupt routines ran " + std::to_string(inRoutines) + " of the " + std::to_string(cpu.steps()) +
           " steps: they may take longer than the period of their interrupts";
}

void InterruptSchedule::addTimer(bool high, std::uint64_t period)
{
    if (period != 0)
        cPriority[high ? kHigh : kLow].periods.push_back(period);
}

void InterruptSchedule::addSteps(bool high, const std::vector<std::uint64_t> &steps)
{
    Priority &p = cPriority[high ? kHigh : kLow];
    p.steps.insert(p.steps.end(), steps.begin(), steps.end());
    std::sort(p.steps.begin(), p.steps.end());
    p.next = 0;
}

bool InterruptSchedule::empty() const
{
    for (const Priority &p : cPriority)
        if (!p.periods.empty() || !p.steps.empty())
            return false;
    return true;
}

void InterruptSchedule::beforeStep(Cpu &cpu)
{
    const std::uint64_t now = cpu.steps();
    for (int high = kLow; high <= kHigh; ++high) {
        Priority &p = cPriority[high];
        bool raise = false;
        for (std::uint64_t period : p.periods)
            raise = raise || (now != 0 && now % period == 0);
        while (p.next < p.steps.size() && p.steps[p.next] <= now) {
            raise = raise || p.steps[p.next] == now;
            ++p.next;
        }
        if (raise)
            cpu.requestInterrupt(high == kHigh);
    }
}

} // namespace dalvo
