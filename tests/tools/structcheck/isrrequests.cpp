// The interrupt requests of a run with an interrupt routine (isrrequests.h).
#include "isrrequests.h"

#include <cstdio>

namespace structcheck {

// Counts down main's instructions to each request, then checks at the first step after the routine
// returns that FSR1 is as it was at the request.
RoutineRequests::RoutineRequests(std::uint64_t seed, std::uint32_t main, bool high)
    : cEngine(seed), cMain(main), cHigh(high)
{
    cLeft = gap();
}

std::uint64_t RoutineRequests::gap()
{
    // At least 1: the countdown decrements before it tests, so 0 would wrap to a huge wait.
    return cEngine() % 4 == 0 ? 1 + cEngine() % 10 : 10 + cEngine() % 80;
}

void RoutineRequests::beforeStep(dalvo::Cpu &cpu)
{
    if (!cStarted) {
        if (cpu.pc() != cMain)
            return;
        cpu.setData(sfr::INTCON, dalvo::kGieh | dalvo::kGiel);
        cStarted = true;
    }
    const bool in = cpu.interruptsInService(cHigh) != 0;
    // Compared before main's next instruction can change FSR1 itself; the first mismatch is kept.
    if (cIn && !in && cpu.fsr(1) != cEntry && cFault.empty()) {
        char text[96];
        std::snprintf(text, sizeof text, "the routine entered with FSR1 = 0x%03X returned with 0x%03X", cEntry,
                      cpu.fsr(1));
        cFault = text;
    }
    cIn = in;
    // In service, the short circuit leaves cLeft alone, so the routine's own instructions don't
    // count.
    if (in || --cLeft != 0)
        return;
    cpu.requestInterrupt(cHigh);
    cEntry = cpu.fsr(1);
    cLeft = gap();
}

} // namespace structcheck
