// The interrupt requests of a structcheck run with an interrupt routine
// (--interrupts): once main has begun (the start-up code has set up the
// stack; the source then sets INTCON's enables as main would), a request of
// the routine's priority comes a random number of main's instructions after
// the routine last returned (1 to 10 for a quarter of the requests, else
// 10 to 90), so that the routine lands on many instruction boundaries of
// main however long it takes itself. A request is taken at once, so FSR1 at
// the request is FSR1 on entry: the source checks that the routine gives it
// back as it found it.
#ifndef STRUCTCHECK_ISRREQUESTS_H
#define STRUCTCHECK_ISRREQUESTS_H

#include <cstdint>
#include <random>
#include <string>

#include "dalvointerrupt.h"

namespace structcheck {

class RoutineRequests : public dalvo::InterruptSource {
public:
    // seed: the points of the requests; main: main's address.
    RoutineRequests(std::uint64_t seed, std::uint32_t main, bool high);

    // Empty, or how the routine left FSR1.
    const std::string &fault() const { return cFault; }

    void beforeStep(dalvo::Cpu &cpu) override;

private:
    std::uint64_t gap();

    std::mt19937_64 cEngine;    // the standard's numbers: the same points on every host
    std::uint32_t cMain;
    bool cHigh;
    bool cStarted = false;
    bool cIn = false;
    std::uint16_t cEntry = 0;
    std::uint64_t cLeft = 0;
    std::string cFault;
};

} // namespace structcheck

#endif
